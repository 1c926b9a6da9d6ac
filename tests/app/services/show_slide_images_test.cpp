/*
 * Writes real PNG files into a temporary show and reads them back through ShowSlideImages, which
 * keeps decoded pictures in memory. A kept picture is told from a fresh decode by decodeCount, and
 * what has been dropped by count and bytes. ShrunkSlideImages reads through the same object, so
 * its decodes and kept pictures appear in the same figures. The limits are passed to the
 * constructor as a number of bytes and a number of pictures.
 */
#include "app/services/show_slide_images.h"

#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace tavrel {
namespace {

// An unpacked show with pictures written into its media folders.
class ShowSlideImagesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dir.isValid());
        // The kinds' folders have to exist before write saves into them.
        show.createDirectories();
    }

    // A solid picture of width by height saved as PNG under the kind's folder.
    ImageRef write(SlideImageKind kind, const std::string &uid, int width, int height,
                   QRgb colour = qRgb(200, 40, 10))
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        const ImageRef ref{uid, ".png"};
        // The path comes from the class under test, so writing and reading agree on where a
        // picture lies.
        const ShowSlideImages paths(show);
        EXPECT_TRUE(image.save(QString::fromStdString(paths.pathOf(kind, ref).string()), "PNG"));
        return ref;
    }

    // The memory of a decoded picture at four bytes a pixel: 100 by 100 takes 40,000 bytes. The
    // size of the PNG file plays no part.
    static std::size_t bytesOf(int width, int height)
    {
        return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4u;
    }

    // Declared before show, whose initialiser reads its path; members are set up in the order they
    // are declared.
    QTemporaryDir m_dir;
    ShowStoragePaths show{std::filesystem::path(m_dir.path().toStdString()) / "show"};
};

TEST_F(ShowSlideImagesTest, EachKindIsReadFromItsFolderAndWhatCannotBeReadIsNull)
{
    const ImageRef photo = write(SlideImageKind::headshot, "h1", 30, 40);
    const ImageRef background = write(SlideImageKind::background, "b1", 64, 36);
    const ImageRef picture = write(SlideImageKind::image, "i1", 10, 10);
    ShowSlideImages images(show);
    EXPECT_EQ(images.loadImage(SlideImageKind::headshot, photo).size(), QSize(30, 40));
    EXPECT_EQ(images.loadImage(SlideImageKind::background, background).size(), QSize(64, 36));
    EXPECT_EQ(images.loadImage(SlideImageKind::image, picture).size(), QSize(10, 10));

    // A folder with a picture's name: the path exists but there is no file to decode.
    std::filesystem::create_directories(show.images / "folder.png");
    {
        // The inner block closes the file, so its contents are on the disk before it is read.
        QFile garbage(QString::fromStdString((show.images / "garbage.png").string()));
        ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
        garbage.write("not a picture");
    }
    struct Case
    {
        SlideImageKind kind;
        ImageRef ref;
    };
    // Besides files that are missing or hold no picture, the rows try an empty uid and a slash in
    // the uid or in the extension. The answer is a null image in each case.
    const Case unreadable[] = {
        {SlideImageKind::image, {"missing", ".png"}},
        // Present, but in another kind's folder.
        {SlideImageKind::image, photo},
        {SlideImageKind::image, {"", ".png"}},
        {SlideImageKind::image, {"../images/i1", ".png"}},
        {SlideImageKind::image, {"i1", ".p/ng"}},
        {SlideImageKind::image, {"folder", ".png"}},
        {SlideImageKind::image, {"garbage", ".png"}},
    };
    for (const Case &c : unreadable)
        EXPECT_TRUE(images.loadImage(c.kind, c.ref).isNull()) << c.ref.uid << c.ref.ext;
    // Only the three good pictures are kept; a failed read takes no place.
    EXPECT_EQ(images.count(), 3u);
}

TEST_F(ShowSlideImagesTest, APictureIsDecodedOnceUntilItsFileChanges)
{
    const ImageRef ref = write(SlideImageKind::image, "i1", 20, 20);
    ShowSlideImages images(show);
    const QImage first = images.loadImage(SlideImageKind::image, ref);
    const QImage second = images.loadImage(SlideImageKind::image, ref);
    EXPECT_EQ(images.decodeCount(), 1u);
    // Equal cache keys mean that both images share the same pixels, so the second is not a copy
    // decoded again.
    EXPECT_EQ(first.cacheKey(), second.cacheKey());

    // Rewritten under the same name with other contents: decoded again.
    write(SlideImageKind::image, "i1", 40, 10, qRgb(0, 0, 255));
    const QImage third = images.loadImage(SlideImageKind::image, ref);
    EXPECT_EQ(images.decodeCount(), 2u);
    EXPECT_EQ(third.size(), QSize(40, 10));
    EXPECT_EQ(third.pixel(0, 0), qRgb(0, 0, 255));

    // Gone from the disk: nothing is drawn for it, whatever was kept.
    std::filesystem::remove(images.pathOf(SlideImageKind::image, ref));
    // The file is looked for even when its picture is in memory, so a kept one does not outlive
    // it.
    EXPECT_TRUE(images.loadImage(SlideImageKind::image, ref).isNull());
}

TEST_F(ShowSlideImagesTest, ShrunkPicturesAreDecodedToFitTheirBoxAndKeptApartFromFullOnes)
{
    const ImageRef wide = write(SlideImageKind::background, "wide", 400, 200);
    const ImageRef small = write(SlideImageKind::image, "small", 40, 30);
    ShowSlideImages images(show);
    const ShrunkSlideImages miniatures(images, 100);
    // The longer side is brought down to 100: 400 by 200 is scaled by 0.25 to 100 by 50. A picture
    // already inside the box, 40 by 30, is not enlarged.
    EXPECT_EQ(miniatures.loadImage(SlideImageKind::background, wide).size(), QSize(100, 50));
    EXPECT_EQ(images.loadImage(SlideImageKind::background, wide).size(), QSize(400, 200));
    EXPECT_EQ(miniatures.loadImage(SlideImageKind::image, small).size(), QSize(40, 30));
    // Three decodes: the wide picture shrunk, the same one in full, and the small one.
    EXPECT_EQ(images.decodeCount(), 3u);
    // Each size is kept: asking again decodes nothing.
    miniatures.loadImage(SlideImageKind::background, wide);
    images.loadImage(SlideImageKind::background, wide);
    EXPECT_EQ(images.decodeCount(), 3u);
    EXPECT_EQ(images.count(), 3u);
    // A third size of the same file, 150 by 75; the solid colour has to come through the scaling
    // unchanged.
    EXPECT_EQ(images.loadImageWithin(SlideImageKind::background, wide, 150).pixel(10, 10),
              qRgb(200, 40, 10));
}

TEST_F(ShowSlideImagesTest, KeptPicturesStayWithinTheBudgetAndTheCountLeastRecentlyUsedFirst)
{
    const ImageRef a = write(SlideImageKind::image, "a", 100, 100);
    const ImageRef b = write(SlideImageKind::image, "b", 100, 100);
    const ImageRef c = write(SlideImageKind::image, "c", 100, 100);
    const ImageRef huge = write(SlideImageKind::background, "huge", 400, 400);
    // Room for 80,000 bytes, which is two of the small pictures, so the bytes run out long before
    // the limit of ten.
    ShowSlideImages images(show, bytesOf(100, 100) * 2, 10);
    images.loadImage(SlideImageKind::image, a);
    images.loadImage(SlideImageKind::image, b);
    images.loadImage(SlideImageKind::image, a); // a is now the most recent
    images.loadImage(SlideImageKind::image, c); // evicts b
    EXPECT_EQ(images.count(), 2u);
    EXPECT_LE(images.bytes(), bytesOf(100, 100) * 2);
    // Four reads but three decodes, as the second read of a found it kept.
    EXPECT_EQ(images.decodeCount(), 3u);
    images.loadImage(SlideImageKind::image, a);
    EXPECT_EQ(images.decodeCount(), 3u);
    images.loadImage(SlideImageKind::image, b);
    // b was the one dropped, so it is decoded again. Had the order been by first use, a would have
    // gone in its place.
    EXPECT_EQ(images.decodeCount(), 4u);

    // One picture over the whole budget is still kept, alone.
    EXPECT_FALSE(images.loadImage(SlideImageKind::background, huge).isNull());
    // 400 by 400 takes 640,000 bytes against a budget of 80,000: the others are dropped and this
    // one stays.
    EXPECT_EQ(images.count(), 1u);
    images.loadImage(SlideImageKind::background, huge);
    // The second read found it kept; if oversized pictures were thrown away, this would be 6.
    EXPECT_EQ(images.decodeCount(), 5u);

    // Now the bytes allow a hundred pictures and the count of two is what limits.
    ShowSlideImages fewer(show, bytesOf(100, 100) * 100, 2);
    for (const ImageRef &ref : {a, b, c})
        fewer.loadImage(SlideImageKind::image, ref);
    EXPECT_EQ(fewer.count(), 2u);
    fewer.clear();
    EXPECT_EQ(fewer.count(), 0u);
    EXPECT_EQ(fewer.bytes(), 0u);
}

TEST_F(ShowSlideImagesTest, ReadersOnSeveralThreadsShareTheKeptPictures)
{
    std::vector<ImageRef> refs;
    // The widths run from 50 to 55, so a picture's width tells which one a reader was given.
    for (int i = 0; i < 6; ++i)
        refs.push_back(write(SlideImageKind::image, "p" + std::to_string(i), 50 + i, 50));
    // Room for four: the threads evict each other's pictures as they go.
    ShowSlideImages images(show, bytesOf(60, 50) * 4, 4);
    // Atomic because the readers add to it at the same time; it is checked once they have
    // finished.
    std::atomic<int> wrong = 0;
    std::vector<std::thread> readers;
    for (int t = 0; t < 6; ++t) {
        readers.emplace_back([&, t] {
            for (int round = 0; round < 30; ++round) {
                // Each thread starts at a different picture and goes round all six, five times in
                // 30 rounds. With room for four, pictures are dropped and decoded again while
                // others read.
                const int i = (t + round) % 6;
                const QImage image = images.loadImage(SlideImageKind::image, refs[i]);
                if (image.width() != 50 + i)
                    ++wrong;
            }
        });
    }
    // The readers use refs, images and wrong by reference, so they must end before the checks and
    // before those go out of scope.
    for (std::thread &reader : readers)
        reader.join();
    EXPECT_EQ(wrong.load(), 0);
    EXPECT_LE(images.count(), 4u);
    // The largest picture, 55 by 50, takes 11,000 bytes, so four of them stay below the 48,000
    // allowed and the count is the limit reached first.
    EXPECT_LE(images.bytes(), bytesOf(60, 50) * 4);
}

} // namespace
} // namespace tavrel
