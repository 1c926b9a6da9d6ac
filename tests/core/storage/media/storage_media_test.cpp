/*
 * Checks the import, replacement and removal of headshots, backgrounds, images and fonts in the
 * active show's folders. Each test writes source files into a folder of its own, passes them to
 * StorageMedia and waits for the returned future, then looks at the files that are there and, in
 * places, at the log. Two rules run through the tests: a failed import leaves nothing behind, and
 * a failed replacement or deletion leaves the old picture in place. Folder imports differ from
 * single ones, since a bad photo becomes an event in the results instead of an error.
 */
#include "core/image_compressor/image_processing_error.h"
#include "core/storage/media/storage_media.h"
#include "core/storage/storage_exception.h"

#include "core/image_compressor/image_fixtures.h"
#include "core/storage/storage_test_support.h"

#include <gtest/gtest.h>

namespace tavrel::testing {
namespace {

// Adds a folder of source files to the storage fixture, along with helpers that create those files
// and wait for an expected failure.
class StorageMediaTest : public StorageTest
{
protected:
    void SetUp() override
    {
        StorageTest::SetUp();
        fs::create_directories(sources());
    }

    // Lies outside the active show's root, so tests can demand that the root holds no files
    // although sources exist.
    fs::path sources() const { return temporaryDirectory() / "sources"; }
    StorageMedia media() const { return StorageMedia::of(*m_storage); }

    // Writes the bytes as given and returns the path, so a name may claim a type that the content
    // does not have.
    fs::path source(const std::string &name, const QByteArray &bytes) const
    {
        writeFile(sources() / name, bytes);
        return sources() / name;
    }

    // The format is chosen by the argument and not by the name. A PNG or BMP source has to say so,
    // or JPEG data is written.
    fs::path photo(const std::string &name, int width, int height, const char *format = "jpeg")
    {
        return source(name, encodeImage(quarterImage(width, height), format));
    }

    // Waits for the future and returns the text of its error when that is of type E. The other
    // outcomes give marked texts in angle brackets, so a failed comparison shows whether the work
    // hung, succeeded or raised something else.
    template <class E, class T> std::string failure(QFuture<T> future)
    {
        // The wait keeps processing events, so work that depends on the event loop can finish, and
        // its limit of 60 seconds stops a hung future from blocking the whole run.
        if (!QTest::qWaitFor([&] { return future.isFinished(); }, 60'000))
            return "<still running>";
        // The handler for E has to come first, because the one for std::exception would otherwise
        // take an E derived from it.
        try {
            waitForResult(future);
        } catch (const E &error) {
            return error.what();
        } catch (const std::exception &error) {
            return std::string("<other error> ") + error.what();
        }
        return "<no error>";
    }
};

TEST_F(StorageMediaTest, AHeadshotIsStoredWithItsThumbnail)
{
    struct Row
    {
        const char *name;
        fs::path source;
        bool keepsBytes;
        QSize stored;
    };
    // The limit shown here is a height of 1080. The third photo is scaled by 1080 / 2000 = 0.54,
    // which makes its width 1500 * 0.54 = 810.
    const std::vector<Row> rows = {
        {"under the limit", photo("small.jpg", 600, 800), true, {600, 800}},
        {"png under the limit", photo("small.png", 600, 800, "png"), true, {600, 800}},
        {"over the limit", photo("large.jpg", 1500, 2000), false, {810, 1080}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        LogTail log;
        // The first two letters of the row's name keep the uids apart: uid-un, uid-pn and uid-ov.
        const std::string uid = std::string("uid-") + row.name[0] + row.name[1];
        const fs::path stored = await(media().addHeadshot(uid, row.source));
        // The stored name ends in .jpg whatever the source was. The PNG row keeps its PNG bytes
        // under that name.
        EXPECT_EQ(stored, active().headshots / (uid + ".jpg"));
        const QByteArray bytes = readBytes(stored);
        // A photo within the limit is stored byte for byte, with no loss from a second encoding.
        // Only a larger one is encoded again.
        if (row.keepsBytes)
            EXPECT_EQ(bytes, readBytes(row.source));
        else
            EXPECT_EQ(firstQuantizer(bytes), 8); // a JPEG of quality 75
        EXPECT_EQ(decodeBytes(bytes).size(), row.stored);
        const QImage thumb = decodeBytes(readBytes(active().thumbs / (uid + ".png")));
        // Thumbnails are 64 wide and keep the proportions. For 600 by 800 the height is 64 * 800 /
        // 600, which integer division cuts to 85.
        EXPECT_EQ(thumb.size(), QSize(64, 64 * row.stored.height() / row.stored.width()));
        EXPECT_TRUE(log.contains("Adding headshot from " + row.source.string()));
    }
}

TEST_F(StorageMediaTest, AHeadshotThatCannotBeImportedWritesNothing)
{
    // Three ways to fail: no source, a source that is not a picture, and a uid that would lead out
    // of the headshots folder. The last is refused by name even though its photo is good.
    EXPECT_EQ(failure<StorageException>(media().addHeadshot("u1", sources() / "missing.jpg")),
              "Source Photo File does not exist");
    EXPECT_EQ(failure<ImageProcessingError>(
                  media().addHeadshot("u1", source("notes.jpg", "Act one, scene two"))),
              "Failed to decode image.");
    EXPECT_EQ(
        failure<StorageException>(media().addHeadshot("../outside", photo("p.jpg", 100, 100))),
        "\"../outside.jpg\" is not a valid name for a media file.");
    // Looks below the whole root, so a stray thumbnail or partial file would be found as well.
    EXPECT_TRUE(filesBelow(active().root).empty());
}

// Qt's readers would fill in the missing part of these files with grey or black.
TEST_F(StorageMediaTest, DamagedPhotosAreNotStored)
{
    const QByteArray jpeg = encodeImage(quarterImage(1200, 1600), "jpeg");
    const QByteArray gif = encodeGif(quarterImage(300, 400));
    const QByteArray bmp = encodeImage(quarterImage(300, 400), "bmp");
    struct Row
    {
        const char *name;
        QByteArray bytes;
    };
    // The first file loses its second half but keeps its last two bytes, the marker that ends a
    // JPEG. It therefore looks finished, and only its picture data shows the gap.
    const std::vector<Row> rows = {
        {"gap.jpg", jpeg.left(jpeg.size() / 2) + jpeg.right(2)},
        {"half.gif", gif.left(gif.size() / 2)},
        {"half.bmp", bmp.left(bmp.size() / 2)},
        // A few hundred bytes claiming 60000 by 60000 pixels.
        {"claiming.jpg", flatJpeg(60000, 60000, 500)},
    };
    // Collects the same damaged files, so that the folder import after the loop has to refuse what
    // the single imports refused.
    OrderedMap<std::string, fs::path> batch;
    QList<HeadshotProgress> expected;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const fs::path damaged = source(row.name, row.bytes);
        // Headshots report a decoding failure in other words than backgrounds and images do, so
        // the texts below differ on purpose.
        EXPECT_EQ(failure<ImageProcessingError>(media().addHeadshot("h", damaged)),
                  "Failed to decode image.");
        EXPECT_EQ(failure<ImageProcessingError>(media().addBackground("bg", damaged)),
                  "Image decoding returned a null image.");
        EXPECT_EQ(failure<ImageProcessingError>(media().addImage(ImageRef{"i", ".jpg"}, damaged)),
                  "Image decoding returned a null image.");
        batch.insert(row.name, damaged);
        // The number is taken before the append, so the first file becomes 1 of 4.
        expected.append(HeadshotProgress{int(expected.size()) + 1, int(rows.size()),
                                         HeadshotProcessingError{row.name, damaged.string()}});
    }
    QFuture<HeadshotProgress> events = media().addHeadshots(batch);
    await(events);
    // The future itself succeeds: each damaged photo arrives as an event that carries its key and
    // its path.
    EXPECT_EQ(events.results(), expected);
    EXPECT_TRUE(filesBelow(active().root).empty());
}

// The old photo stays whole when the new one cannot be written over it.
TEST_F(StorageMediaTest, AFailedWriteKeepsThePhotoThatWasThere)
{
    const fs::path first = photo("first.jpg", 300, 400);
    await(media().addHeadshot("u1", first));
    // A folder with something in it occupies the name u1.jpg.part, which makes the second write
    // fail.
    fs::create_directories(active().headshots / "u1.jpg.part" / "blocked");
    EXPECT_NE(
        failure<fs::filesystem_error>(media().addHeadshot("u1", photo("second.jpg", 500, 400))),
        "<no error>");
    EXPECT_EQ(readBytes(active().headshots / "u1.jpg"), readBytes(first));
}

// A mix of good, missing and cut-off photos in one import. The missing one produces no event at
// all, while the cut-off one produces an event with an error.
TEST_F(StorageMediaTest, AFolderImportReportsEachPhotoItHandled)
{
    OrderedMap<std::string, fs::path> photos;
    photos.insert("a", photo("a.jpg", 400, 500));
    photos.insert("missing", sources() / "missing.jpg");
    photos.insert("broken",
                  source("broken.jpg", encodeImage(quarterImage(400, 300), "jpeg").left(900)));
    photos.insert("b", photo("b.png", 1200, 1600, "png"));
    photos.insert("c", photo("c.jpg", 200, 100));

    QFuture<HeadshotProgress> events = media().addHeadshots(photos);
    await(events);
    const QList<HeadshotProgress> progress = events.results();
    // Five photos give four events. The total still counts the missing photo, but the running
    // number skips it without leaving a gap.
    const QList<HeadshotProgress> expected = {
        {1, 5, std::nullopt},
        {2, 5, HeadshotProcessingError{"broken", (sources() / "broken.jpg").string()}},
        {3, 5, std::nullopt},
        {4, 5, std::nullopt},
    };
    EXPECT_EQ(progress, expected);
    const auto headshots = filesBelow(active().headshots);
    EXPECT_EQ(headshots.size(), 3u);
    // The source was a PNG of 1200 by 1600, so it was scaled by 1080 / 1600 to 810 by 1080 and
    // stored as .jpg.
    EXPECT_EQ(decodeBytes(headshots.at("b.jpg")).size(), QSize(810, 1080));
    EXPECT_EQ(headshots.at("c.jpg"), readBytes(sources() / "c.jpg"));
    // Unlike a single import, a folder import makes no thumbnails. StorageMedia::addThumbnails
    // does that as a separate step.
    EXPECT_TRUE(filesBelow(active().thumbs).empty());
}

// A photo that cannot be read fails alone, like one that does not decode; a failed write still
// ends the batch.
TEST_F(StorageMediaTest, AFolderImportGoesOnPastAPhotoThatCannotBeRead)
{
    // A folder with the name of a photo exists but cannot be read as a file. That sets it apart
    // from a missing source, so it gets an event.
    const fs::path unreadable = sources() / "folder.jpg";
    fs::create_directories(unreadable);
    OrderedMap<std::string, fs::path> photos;
    photos.insert("a", photo("a.jpg", 1500, 2000));
    photos.insert("unreadable", unreadable);
    photos.insert("b", photo("b.jpg", 300, 400));

    QFuture<HeadshotProgress> events = media().addHeadshots(photos);
    await(events);
    const QList<HeadshotProgress> expected = {
        {1, 3, std::nullopt},
        {2, 3, HeadshotProcessingError{"unreadable", unreadable.string()}},
        {3, 3, std::nullopt},
    };
    EXPECT_EQ(events.results(), expected);
    const auto headshots = filesBelow(active().headshots);
    EXPECT_EQ(headshots.size(), 2u);
    EXPECT_EQ(decodeBytes(headshots.at("a.jpg")).size(), QSize(810, 1080));

    // Blocks the write of c.jpg. A write that fails concerns the show's own folder and not the
    // photo, so the future ends with the error instead of an event.
    fs::create_directories(active().headshots / "c.jpg.part" / "blocked");
    OrderedMap<std::string, fs::path> blocked;
    blocked.insert("c", photo("c.jpg", 300, 400));
    EXPECT_NE(failure<fs::filesystem_error>(media().addHeadshots(blocked)), "<no error>");
    EXPECT_FALSE(fs::exists(active().headshots / "c.jpg"));
}

// Many photos go through the workers at once; the events still come in map order.
TEST_F(StorageMediaTest, ALargeFolderImportReportsInMapOrder)
{
    OrderedMap<std::string, fs::path> photos;
    QList<HeadshotProgress> expected;
    const int total = 24;
    for (int i = 0; i < total; ++i) {
        const std::string name = "p" + std::to_string(i);
        // True for 3, 8, 13, 18 and 23, which makes five broken photos out of 24 and leaves 19
        // files to be stored.
        const bool broken = i % 5 == 3;
        // The widths grow by 40 from photo to photo, so no two good ones have the same size.
        photos.insert(name, broken ? source(name + ".jpg", "not a picture")
                                   : photo(name + ".jpg", 1200 + 40 * i, 1600));
        expected.append(HeadshotProgress{i + 1, total,
                                         broken ? std::optional(HeadshotProcessingError{
                                                      name, (sources() / (name + ".jpg")).string()})
                                                : std::nullopt});
    }
    QFuture<HeadshotProgress> events = media().addHeadshots(photos);
    await(events);
    EXPECT_EQ(events.results(), expected);
    const auto headshots = filesBelow(active().headshots);
    EXPECT_EQ(headshots.size(), std::size_t(total - 5));
    // Photo 10 is 1200 + 40 * 10 = 1600 wide and 1600 high, so it shrinks to a square of 1080.
    EXPECT_EQ(decodeBytes(headshots.at("p10.jpg")).size(), QSize(1080, 1080));
}

// An update stores the new photo and removes the old one with its thumbnail. The source is missing
// the first time, and then the old files must both still be there.
TEST_F(StorageMediaTest, UpdatingAHeadshotReplacesTheOldFiles)
{
    await(media().addHeadshot("old", photo("old.jpg", 300, 400)));
    EXPECT_EQ(failure<StorageException>(media().updateHeadshot(ImageRef{"old", ".jpg"}, "new",
                                                               sources() / "missing.jpg")),
              "Source Photo File does not exist");
    EXPECT_TRUE(fs::exists(active().headshots / "old.jpg"));
    EXPECT_TRUE(fs::exists(active().thumbs / "old.png"));

    LogTail log;
    await(media().updateHeadshot(ImageRef{"old", ".jpg"}, "new", photo("new.jpg", 500, 400)));
    EXPECT_TRUE(log.contains("Updating headshot old to new"));
    const auto headshots = filesBelow(active().headshots);
    // One file in each folder means that the old pair is gone and not merely joined by the new
    // one.
    EXPECT_EQ(headshots.size(), 1u);
    EXPECT_TRUE(headshots.contains("new.jpg"));
    EXPECT_EQ(filesBelow(active().thumbs).size(), 1u);

    // Under the same uid the new photo is the one that stays.
    const fs::path again = photo("again.jpg", 200, 100);
    // Old and new names are the same here, so removing the old files after the import would delete
    // the photo just stored.
    await(media().updateHeadshot(ImageRef{"new", ".jpg"}, "new", again));
    EXPECT_EQ(readBytes(active().headshots / "new.jpg"), readBytes(again));
    EXPECT_TRUE(fs::exists(active().thumbs / "new.png"));
}

TEST_F(StorageMediaTest, DeletingAHeadshotRemovesItsThumbnailFirst)
{
    // An empty reference and one whose file does not exist both finish without an error, so
    // deleting needs no check beforehand.
    await(media().deleteHeadshot(ImageRef{}));
    await(media().deleteHeadshot(ImageRef{"never-there", ".jpg"}));

    await(media().addHeadshot("u1", photo("p.jpg", 300, 400)));
    await(media().deleteHeadshot(ImageRef{"u1", ".jpg"}));
    // Nothing may be left below the root, neither the headshot nor its thumbnail.
    EXPECT_TRUE(filesBelow(active().root).empty());

    // A thumbnail that cannot be deleted keeps the headshot, so the artist's record stays valid.
    await(media().addHeadshot("u2", photo("q.jpg", 300, 400)));
    // Puts a folder that is not empty in the thumbnail's place, which cannot be removed like a
    // file. Because the thumbnail goes first, the error comes before the headshot is touched.
    fs::remove(active().thumbs / "u2.png");
    fs::create_directories(active().thumbs / "u2.png" / "stuck");
    EXPECT_NE(failure<fs::filesystem_error>(media().deleteHeadshot(ImageRef{"u2", ".jpg"})),
              "<no error>");
    EXPECT_TRUE(fs::exists(active().headshots / "u2.jpg"));
}

// Each kind of picture has its own limit, and scaling keeps the proportions.
TEST_F(StorageMediaTest, PicturesAreScaledToTheirLimits)
{
    // The background comes out 7680 wide, a factor of 0.96, so its height goes from 4000 to 3840.
    // It is stored as .jpg although the source is a BMP.
    const fs::path huge = photo("wide.bmp", 8000, 4000, "bmp");
    const fs::path background = await(media().addBackground("bg", huge));
    EXPECT_EQ(background, active().backgrounds / "bg.jpg");
    EXPECT_EQ(decodeBytes(readBytes(background)).size(), QSize(7680, 3840));

    // The extension in the reference decides the stored format, here PNG. The picture is within
    // the limit and keeps its size.
    const fs::path png =
        await(media().addImage(ImageRef{"i1", ".png"}, photo("p.png", 800, 600, "png")));
    EXPECT_EQ(png, active().images / "i1.png");
    EXPECT_TRUE(isPng(readBytes(png)));
    EXPECT_EQ(decodeBytes(readBytes(png)).size(), QSize(800, 600));

    // The source is a PNG but the reference asks for .jpg, so a JPEG is written. The height goes
    // from 1200 to 1080, a factor of 0.9, and the width from 2000 to 1800.
    const fs::path big =
        await(media().addImage(ImageRef{"i2", ".jpg"}, photo("b.png", 2000, 1200, "png")));
    EXPECT_TRUE(isJpeg(readBytes(big)));
    EXPECT_EQ(decodeBytes(readBytes(big)).size(), QSize(1800, 1080));
}

// A JPEG holds no alpha: what was transparent is stored white, not the colour under it.
TEST_F(StorageMediaTest, TransparentPixelsStoredAsJpegAreWhite)
{
    QImage picture(400, 200, QImage::Format_RGBA8888);
    // Red with an alpha of 0: simply dropping the alpha would bring out the red. The right half is
    // then painted opaque blue as a control.
    picture.fill(QColor(255, 0, 0, 0));
    for (int y = 0; y < 200; ++y)
        for (int x = 200; x < 400; ++x)
            picture.setPixelColor(x, y, QColor(0, 0, 255));
    const fs::path png = source("logo.png", encodeImage(picture, "png"));

    for (const fs::path &stored : {await(media().addImage(ImageRef{"i", ".jpg"}, png)),
                                   await(media().addBackground("bg", png))}) {
        SCOPED_TRACE(stored.string());
        const QByteArray bytes = readBytes(stored);
        ASSERT_TRUE(isJpeg(bytes));
        const QImage image = decodeBytes(bytes);
        const QColor clear = image.pixelColor(100, 100);
        // JPEG is lossy, so the white is checked with a margin and not for exactly 255. The points
        // at 100 and 300 lie in the middle of their halves, far from the border at 200.
        EXPECT_GE(clear.red(), 250);
        EXPECT_GE(clear.green(), 250);
        EXPECT_GE(clear.blue(), 250);
        // Blue has no red in it, so a low value shows that the opaque half was not washed out to
        // white.
        EXPECT_LE(image.pixelColor(300, 100).red(), 10);
    }
    // A PNG keeps its transparency.
    const QImage kept = decodeBytes(readBytes(await(media().addImage(ImageRef{"p", ".png"}, png))));
    EXPECT_EQ(kept.pixelColor(100, 100).alpha(), 0);
}

TEST_F(StorageMediaTest, PicturesThatCannotBeImportedWriteNothing)
{
    // A missing source is reported with a message for its kind, before any decoding. A source that
    // exists but holds no picture fails in the decoder instead.
    EXPECT_EQ(failure<StorageException>(media().addBackground("bg", sources() / "none.jpg")),
              "Source Background File does not exist");
    EXPECT_EQ(
        failure<StorageException>(media().addImage(ImageRef{"i", ".jpg"}, sources() / "none")),
        "Source Image File does not exist");
    const fs::path text = source("text.png", "not a picture");
    EXPECT_EQ(failure<ImageProcessingError>(media().addImage(ImageRef{"i", ".png"}, text)),
              "Image decoding returned a null image.");
    EXPECT_EQ(failure<ImageProcessingError>(media().addBackground("bg", text)),
              "Image decoding returned a null image.");
    // Checked once at the end, which covers all the attempts above.
    EXPECT_TRUE(filesBelow(active().root).empty());
}

TEST_F(StorageMediaTest, FontsKeepTheirBytesAndExtension)
{
    LogTail log;
    // The content is no real font. The import takes the bytes as they are and does not look into
    // them.
    const fs::path font = source("Playbill.TTF", "font bytes \x01\x02");
    const fs::path stored = await(media().addFont("f1", font));
    // The extension keeps its capital letters, so a later reference has to use ".TTF" as well.
    EXPECT_EQ(stored, active().fonts / "f1.TTF");
    EXPECT_EQ(readBytes(stored), readBytes(font));
    EXPECT_TRUE(log.contains("] Adding font from " + font.string()));
    EXPECT_TRUE(log.contains("[SERVER]"));

    EXPECT_EQ(failure<StorageException>(media().addFont("f2", sources() / "none.ttf")),
              "Source Font file does not exist");
    // An extension that no show file could name again is refused.
    EXPECT_NE(failure<StorageException>(media().addFont("f3", source("odd.t t f", "x")))
                  .find("not a valid name"),
              std::string::npos);

    await(media().deleteFont(FontRef{"f1", ".TTF"}));
    // The second deletion finds no file and still succeeds, as does the one with an empty
    // reference.
    await(media().deleteFont(FontRef{"f1", ".TTF"}));
    await(media().deleteFont(FontRef{}));
    EXPECT_TRUE(filesBelow(active().fonts).empty());
    // Deleting the last font leaves the folder itself, ready for the next import.
    EXPECT_TRUE(fs::is_directory(active().fonts));
}

TEST_F(StorageMediaTest, DeletingABackgroundRemovesItsFile)
{
    // Stored as bg.jpg, the name that the reference below puts together from uid and extension.
    await(media().addBackground("bg", photo("b.jpg", 640, 480)));
    LogTail log;
    await(media().deleteBackground(ImageRef{"bg", ".jpg"}));
    // An empty reference names no file and is passed over without an error.
    await(media().deleteBackground(ImageRef{}));
    EXPECT_TRUE(log.contains("Deleting background bg"));
    EXPECT_TRUE(filesBelow(active().backgrounds).empty());
}

// The call is static and takes the root of a show, so thumbnails can be written into a show that
// is not the active one.
TEST_F(StorageMediaTest, ThumbnailsGoIntoTheGivenShow)
{
    const ShowStoragePaths other(temporaryDirectory() / "other-show");
    other.createDirectories();
    // Uids and sources are matched by position: x goes with x.jpg and y with y.png.
    await(StorageMedia::addThumbnails(
        {"x", "y"}, {photo("x.jpg", 100, 50), photo("y.png", 50, 100, "png")}, other.root));
    const auto thumbs = filesBelow(other.thumbs);
    ASSERT_EQ(thumbs.size(), 2u);
    EXPECT_EQ(decodeBytes(thumbs.at("x.png")).size(), QSize(64, 32));
    // The width is 64 even for a narrower source, so 50 by 100 is enlarged to 64 by 128.
    EXPECT_EQ(decodeBytes(thumbs.at("y.png")).size(), QSize(64, 128));
    EXPECT_TRUE(filesBelow(active().thumbs).empty());
}

} // namespace
} // namespace tavrel::testing
