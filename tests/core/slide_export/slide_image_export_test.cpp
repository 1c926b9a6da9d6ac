/*
 * Runs whole exports into a temporary folder and judges them by what is on disk afterwards: the
 * set of file names, sampled pixels or the exact bytes. A test builds a request, adjusts it and
 * passes it to the fixture's run(), which waits and turns a failure into text, so an empty string
 * means success. For exact bytes the expected picture is rendered in one piece beforehand, because
 * the request is then moved into the run. Image sources are lent to the request by pointer and
 * have to outlive the export.
 */
#include "core/elements/simple_element_models.h"
#include "core/elements/text_element_models.h"
#include "core/image_compressor/image_codec.h"
#include "slide_export_test_support.h"
#include "support/element_fixtures.h"
#include "support/file_size_limit.h"
#include "support/jpeg_probe.h"

#include <QImageReader>

#include <atomic>
#include <fstream>

namespace tavrel::testing {
namespace {

// Each test gets a fixture of its own and so starts with an empty folder, which is removed along
// with it.
class SlideImageExportTest : public ::testing::Test
{
protected:
    fs::path folder() const { return fs::path(m_temp.path().toStdString()); }

    // Runs the export to its end; the error text when it failed, "" when not.
    std::string run(SlideExportRequest request)
    {
        QFuture<void> future = exportSlideImages(std::move(request));
        if (!finishes(future))
            return "the export did not finish";
        // waitForFinished() rethrows on the test's thread what the export threw. Only
        // SlideExportError becomes text here; another exception leaves run() and fails the test.
        try {
            future.waitForFinished();
        } catch (const SlideExportError &error) {
            return error.what();
        }
        return "";
    }

private:
    QTemporaryDir m_temp;
};

TEST_F(SlideImageExportTest, ALandscapeDeckIsWrittenAsNumberedJpegsOfTheSlideSize)
{
    SlideExportRequest request = requestFor(
        {boxSlide("a", 0, "Intro"), boxSlide("b", 1, ""), boxSlide("c", 2, "a/b:c")}, folder());
    request.quality = 90;
    ASSERT_EQ(run(std::move(request)), "");

    EXPECT_EQ(filesIn(folder()),
              (std::set<std::string>{"001_Intro.jpeg", "002.jpeg", "003_a_b_c.jpeg"}));
    const QByteArray bytes = bytesOf(folder() / "001_Intro.jpeg");
    QImage image = QImage::fromData(bytes, "JPEG");
    ASSERT_EQ(image.size(), QSize(1920, 1080));
    // The box covers the top-left quarter, the background the rest.
    expectNear(image.pixel(480, 270), kBoxBlue);
    expectNear(image.pixel(1440, 810), kSlideRed);
    expectNear(image.pixel(1440, 270), kSlideRed);
    // A JPEG does not state its quality as a number; what the encoder made of it is seen in the
    // quantisation table.
    EXPECT_EQ(sortedQuantisationTable(bytes), expectedLuminanceTable(90));
}

TEST_F(SlideImageExportTest, APortraitShowIsWrittenUpright)
{
    // The orientation is given twice, to the slide through its size and to the show through the
    // request. The box then covers 540 by 960, with (270, 480) at its centre.
    const SlideSizeModel portrait =
        SlideSizeModel::standard().orientated(SlideOrientation::portrait);
    ASSERT_EQ(run(requestFor({boxSlide("a", 0, "Intro", portrait)}, folder(),
                             SlideOrientation::portrait)),
              "");
    const QImage image(QString::fromStdString((folder() / "001_Intro.jpeg").string()));
    ASSERT_EQ(image.size(), QSize(1080, 1920));
    expectNear(image.pixel(270, 480), kBoxBlue);
    expectNear(image.pixel(810, 480), kSlideRed);
    expectNear(image.pixel(270, 1440), kSlideRed);
}

TEST_F(SlideImageExportTest, TheQualityIsTheEncodersQuality)
{
    for (const int quality : {10, 50, 100}) {
        SCOPED_TRACE(quality);
        // A folder for each quality, as the three exports write the same file name.
        const fs::path sub = folder() / std::to_string(quality);
        fs::create_directories(sub);
        SlideExportRequest request = requestFor({boxSlide("a", 0, "Intro")}, sub);
        request.quality = quality;
        ASSERT_EQ(run(std::move(request)), "");
        EXPECT_EQ(sortedQuantisationTable(bytesOf(sub / "001_Intro.jpeg")),
                  expectedLuminanceTable(quality));
    }
}

TEST_F(SlideImageExportTest, ExistingFilesAreKeptOrReplacedAsAsked)
{
    std::ofstream(folder() / "001_Intro.jpeg") << "not a picture";
    SlideExportRequest keep = requestFor({boxSlide("a", 0, "Intro")}, folder());
    keep.overwriteExisting = false;
    // run() takes its request by value, so keep stays whole for the second run and as the base of
    // replace.
    ASSERT_EQ(run(keep), "");
    EXPECT_EQ(filesIn(folder()), (std::set<std::string>{"001_Intro.jpeg", "001_Intro copy.jpeg"}));
    EXPECT_EQ(bytesOf(folder() / "001_Intro.jpeg"), "not a picture");

    ASSERT_EQ(run(keep), "");
    EXPECT_TRUE(fs::exists(folder() / "001_Intro copy copy.jpeg"));

    SlideExportRequest replace = keep;
    replace.overwriteExisting = true;
    ASSERT_EQ(run(replace), "");
    // The file held text before and is a picture of the slide size now, so it was replaced. The
    // count of three shows that no further copy was made.
    EXPECT_EQ(QImage::fromData(bytesOf(folder() / "001_Intro.jpeg")).size(), QSize(1920, 1080));
    EXPECT_EQ(filesIn(folder()).size(), 3u);
}

TEST_F(SlideImageExportTest, OnlyTheChosenSlidesAreWrittenUnderTheirPositionsInTheShow)
{
    SlideExportRequest request =
        requestFor({boxSlide("a", 0, "One"), boxSlide("b", 1, "Two"), boxSlide("c", 2, "Three"),
                    boxSlide("d", 3, "Four"), boxSlide("e", 4, "Five")},
                   folder());
    // The player keeps all five slides; only the jobs are cut down. The number comes from the
    // slide's index, not from its place among the jobs: index 4 gives 005 although it is the
    // second job.
    request.jobs = {request.jobs[1], request.jobs[4]};
    ASSERT_EQ(run(std::move(request)), "");
    EXPECT_EQ(filesIn(folder()), (std::set<std::string>{"002_Two.jpeg", "005_Five.jpeg"}));
}

TEST_F(SlideImageExportTest, ANameLongerThanTheFileSystemTakesIsShortened)
{
    // "0012_" and ".jpeg" add 10 bytes to these 255, so where the limit is 255 ten L are dropped:
    // 5 + 245 + 5.
    const std::string name(255, 'L');
    ASSERT_EQ(run(requestFor({boxSlide("a", 11, name)}, folder())), "");
    const std::set<std::string> files = filesIn(folder());
    ASSERT_EQ(files.size(), 1u);
    const std::string &file = *files.begin();
    EXPECT_EQ(file.size(), maxFileNameBytes(folder()));
    EXPECT_TRUE(file.starts_with("0012_LLL"));
    EXPECT_TRUE(file.ends_with("L.jpeg"));
}

// Whatever name an export wrote, the next export that overwrites writes it again, also where the
// name is at the file system's limit.
TEST_F(SlideImageExportTest, EveryNameWrittenCanBeWrittenAgainOverItself)
{
    const std::size_t limit = maxFileNameBytes(folder());
    std::vector<SlideModel> slides;
    std::set<std::string> expected;
    // "00N_" + the name + ".jpeg": file names of the limit and a few bytes below it.
    for (const std::size_t below : {0, 1, 6, 7, 8}) {
        // The 9 are the 4 bytes of the number with its underscore and the 5 of the extension. At a
        // limit of 255 the first name gets 246 letters and just fits, so none of the five may be
        // shortened.
        const std::string name(limit - below - 9, 'L');
        slides.push_back(
            boxSlide("s" + std::to_string(slides.size()), std::int64_t(slides.size()), name));
        expected.insert(getSlideFileName(&slides.back()) + ".jpeg");
    }
    SlideExportRequest request = requestFor(slides, folder());
    request.overwriteExisting = true;
    ASSERT_EQ(run(request), "");
    ASSERT_EQ(filesIn(folder()), expected);
    // The pictures are turned into text, so that one the second export passed over fails to decode
    // below.
    for (const std::string &file : expected)
        std::ofstream(folder() / file) << "the last export";

    ASSERT_EQ(run(request), "");
    EXPECT_EQ(filesIn(folder()), expected);
    for (const std::string &file : expected) {
        SCOPED_TRACE(file.size());
        EXPECT_EQ(QImage::fromData(bytesOf(folder() / file)).size(), QSize(1920, 1080));
    }
}

TEST_F(SlideImageExportTest, AFolderThatCannotBeWrittenEndsTheExportWithItsError)
{
    // Even root cannot make a folder inside a plain file.
    std::ofstream(folder() / "plain") << "x";
    SlideExportRequest request =
        requestFor({boxSlide("a", 0, "Intro"), boxSlide("b", 1, "Two")}, folder() / "plain");
    const std::string error = run(std::move(request));
    EXPECT_NE(error.find("could not be written to " + (folder() / "plain").string()),
              std::string::npos)
        << error;
    EXPECT_EQ(filesIn(folder()), (std::set<std::string>{"plain"}));
}

TEST_F(SlideImageExportTest, AFullDiskLeavesNoPictureCutShort)
{
    std::ofstream(folder() / "001_Intro.jpeg") << "the picture of the last export";
    std::string error;
    {
        // The block ends the limit's life before the folder is looked at.
        const FileSizeLimit limit(4096);
        error = run(requestFor({boxSlide("a", 0, "Intro")}, folder()));
    }
    EXPECT_NE(error.find("could not be written"), std::string::npos) << error;
    // No unfinished file stays beside the old one, and the old one keeps its bytes: the failed
    // picture neither replaced nor emptied it.
    EXPECT_EQ(filesIn(folder()), (std::set<std::string>{"001_Intro.jpeg"}));
    EXPECT_EQ(bytesOf(folder() / "001_Intro.jpeg"), "the picture of the last export");
}

// An export cut off by the program's end leaves the temporary files of the pictures it was
// writing in the user's folder; the next export there removes them, and nothing else.
TEST_F(SlideImageExportTest, AnExportRemovesTheTemporaryFilesAnEarlierOneWasCutOffIn)
{
    // The pattern is ".slide-", twelve lower-case hex digits and ".part".
    const std::vector<std::string> leftovers{".slide-0123456789ab.part",
                                             ".slide-fedcba987654.part"};
    // Near misses that must survive, among them capital digits, eleven digits instead of twelve,
    // no leading dot and an ending after ".part".
    const std::vector<std::string> others{"notes.part",
                                          ".slide-0123456789AB.part",
                                          ".slide-0123456789a.part",
                                          "slide-0123456789ab.part",
                                          ".slide-0123456789ab.part.txt",
                                          "001_Intro.jpeg.part"};
    for (const std::string &name : leftovers)
        std::ofstream(folder() / name) << "half a picture";
    for (const std::string &name : others)
        std::ofstream(folder() / name) << "the user's";
    // A folder or a link of that naming is no picture of ours.
    fs::create_directory(folder() / ".slide-00000000000a.part");
    fs::create_symlink(folder() / "notes.part", folder() / ".slide-00000000000b.part");

    ASSERT_EQ(run(requestFor({boxSlide("a", 0, "Intro")}, folder())), "");

    std::set<std::string> expected(others.begin(), others.end());
    expected.insert({"001_Intro.jpeg", ".slide-00000000000a.part", ".slide-00000000000b.part"});
    EXPECT_EQ(filesIn(folder()), expected);
    // One of the links points at this file, so a removal or a write that followed the link would
    // show here.
    EXPECT_EQ(bytesOf(folder() / "notes.part"), "the user's");
}

TEST_F(SlideImageExportTest, ProgressCountsTheWrittenSlidesAndNamesTheNextOne)
{
    std::vector<SlideModel> slides;
    for (int i = 0; i < 6; ++i)
        slides.push_back(boxSlide("s" + std::to_string(i), i, "Slide name " + std::to_string(i)));
    SlideExportRequest request = requestFor(slides, folder());
    request.parallelSlides = 3;
    QFuture<void> future = exportSlideImages(std::move(request));
    // Read right after the start, so the total has to be set before the future is handed over.
    EXPECT_EQ(future.progressMaximum(), 6);
    ASSERT_TRUE(finishes(future));
    EXPECT_EQ(future.progressValue(), 6);
    // No slide comes after the last one, so its name stays, whichever of the three workers ends
    // last.
    EXPECT_EQ(future.progressText(), "Slide name 5");
    EXPECT_EQ(filesIn(folder()).size(), 6u);
}

// A picture whose red, green and blue vary apart, so that any change of the order or the
// arithmetic of the shrinking shows.
class GradientImages final : public SlideImageSource
{
public:
    // Kind and reference are ignored, so each picture asked for is the same. No state is kept,
    // which lets several workers call this at once.
    QImage loadImage(SlideImageKind, const ImageRef &) const override
    {
        // Neither the size nor the shape of the slide, so that painting it has to scale.
        QImage image(997, 601, QImage::Format_RGB32);
        for (int y = 0; y < image.height(); ++y) {
            // The remainders keep each channel within 0 to 255. At (300, 250) red is 300 % 251 =
            // 49, green 250 % 241 = 9 and blue 2850 % 256 = 34.
            for (int x = 0; x < image.width(); ++x)
                image.setPixel(x, y, qRgb(x % 251, y % 241, (x * 7 + y * 3) % 256));
        }
        return image;
    }
};

// The picture the request should write of its player's slide `uid`: the whole frame rendered,
// shrunk and encoded.
QByteArray wholeFramePicture(const SlideExportRequest &request, const std::string &uid,
                             const SlideImageSource &images)
{
    // A copy, because currentSlideId picks the slide to render and the request must stay as it is
    // for the export.
    Player player = request.player;
    player.currentSlideId = uid;
    const QImage frame = renderPlayerImage(player, &images);
    // Reads from the inside out: the frame's bytes, the shrinking to the output size, the
    // encoding. Only width and height go along with the bytes, so the frame needs rows without
    // padding, as four bytes a pixel give.
    return codec::encodeRgba(
        codec::resizeRgba(
            QByteArray(reinterpret_cast<const char *>(frame.constBits()), frame.sizeInBytes()),
            frame.size(), request.outputSize, codec::resamplingFor(request.interpolation)),
        request.outputSize, ImageType::jpeg, request.quality);
}

TEST_F(SlideImageExportTest, TheWrittenPictureIsTheRenderedSlideShrunkAndEncoded)
{
    SlideModel slide = boxSlide("a", 0, "");
    slide.backgroundRef = ImageRef{"stage", ".jpg"};
    GradientImages images;
    for (const ImageInterpolationType interpolation :
         {ImageInterpolationType::average, ImageInterpolationType::linear,
          ImageInterpolationType::nearest, ImageInterpolationType::cubic}) {
        SCOPED_TRACE(int(interpolation));
        const fs::path out = folder() / std::to_string(int(interpolation));
        fs::create_directories(out);
        SlideExportRequest request = requestFor({slide}, out);
        request.images = &images;
        request.interpolation = interpolation;
        // Has to come before the run, which takes the request's contents away.
        const QByteArray expected = wholeFramePicture(request, "a", images);
        ASSERT_EQ(run(std::move(request)), "");
        // Byte for byte, without the tolerance of the pixel checks. Comparing inside EXPECT_TRUE
        // keeps a mismatch from printing both pictures.
        EXPECT_TRUE(bytesOf(out / "001.jpeg") == expected);
    }
}

// A slide over the stage picture with a turned and a flat photo and a turned shadowed line, all
// moved right by `shift` slide units.
SlideModel turnedSlide(const std::string &uid, int index, double shift = 0.0)
{
    SlideModel slide = boxSlide(uid, index, "");
    slide.backgroundRef = ImageRef{"stage", ".jpg"};
    // The fractions put the edges between whole units, so that a different rounding of the
    // position shows.
    LayoutElementModel picture = element("picture", ImageElementModel{ImageRef{"photo", ".jpg"}},
                                         700.3 + shift, 150.6, 410.7, 333.1);
    picture.rotation = 0.2;
    slide.elements.insert(picture.uid, picture);
    // Names the same photo as the turned element, so one picture is needed at two angles. The uid
    // has to differ, as the elements are keyed by it.
    LayoutElementModel flat = picture;
    flat.uid = ElementRef::fromString("flat");
    flat.yPos = 640.25;
    flat.rotation = 0.0;
    slide.elements.insert(flat.uid, flat);
    TextElementModel words;
    words.text = "Tonight";
    words.style.fontSize = 90.0;
    words.style.shadowXOffset = 4.0;
    words.style.shadowYOffset = 5.0;
    words.style.shadowBlurRadius = 7.0;
    // The shift is subtracted here, so the line goes left while the photos go right: 50.25 puts
    // the line at 1150.25 and the photos at 750.55.
    LayoutElementModel line = element("line", words, 1200.5 - shift, 520.4, 600.0, 140.0);
    line.rotation = -0.15;
    slide.elements.insert(line.uid, line);
    return slide;
}

TEST_F(SlideImageExportTest, TurnedElementsAndScaledPicturesAreWrittenAsTheWholeFrameShrinks)
{
    // The frame is painted and shrunk a band at a time, the bands higher where a turned element
    // stands: the picture is still the whole frame's, shrunk and encoded.
    const SlideModel slide = turnedSlide("a", 0);
    GradientImages images;
    SlideExportRequest request = requestFor({slide}, folder());
    request.images = &images;
    // Rendered in one piece, so that a seam between two bands, or a row shrunk from the wrong
    // neighbours, makes the bytes differ.
    const QByteArray expected = wholeFramePicture(request, "a", images);
    ASSERT_EQ(run(std::move(request)), "");
    EXPECT_TRUE(bytesOf(folder() / "001.jpeg") == expected);
}

TEST_F(SlideImageExportTest, WorkersSharingWhatTheyKeepWriteEachSlideAsItsWholeFrameShrinks)
{
    // Three workers start together on slides that repeat and move the same pictures and shadowed
    // text, making what the caches keep for each other, the first slides from different bands
    // on: every picture is still its whole frame's, shrunk and encoded.
    std::vector<SlideModel> slides;
    // Slides 0, 2 and 4 look alike, and so do 1, 3 and 5 with their elements shifted. The caches
    // thus meet exact repeats as well as the same pictures in other places.
    for (int i = 0; i < 6; ++i)
        slides.push_back(turnedSlide("s" + std::to_string(i), i, i % 2 == 0 ? 0.0 : 50.25));
    GradientImages images;
    SlideExportRequest request = requestFor(slides, folder());
    request.images = &images;
    request.parallelSlides = 3;
    std::vector<QByteArray> expected;
    // The references are made one after the other on this thread, before the export starts its
    // workers.
    for (const SlideModel &slide : slides)
        expected.push_back(wholeFramePicture(request, slide.uid, images));
    ASSERT_EQ(run(std::move(request)), "");
    for (std::size_t i = 0; i < slides.size(); ++i) {
        SCOPED_TRACE(slides[i].uid);
        EXPECT_TRUE(bytesOf(folder() / ("00" + std::to_string(i + 1) + ".jpeg")) == expected[i]);
    }
}

// Counts how many threads are inside it at once.
class WatchedImages final : public SlideImageSource
{
public:
    QImage loadImage(SlideImageKind, const ImageRef &) const override
    {
        // The increment returns the count with this call included, so a value above 1 means that
        // another thread is inside too.
        const int inside = ++m_inside;
        m_mostAtOnce = std::max(m_mostAtOnce.load(), inside);
        ++m_calls;
        // Holds the call open long enough for other workers to come in, if nothing keeps them out.
        QThread::msleep(20);
        QImage image(64, 64, QImage::Format_RGB32);
        image.fill(Qt::green);
        --m_inside;
        return image;
    }
    int mostAtOnce() const { return m_mostAtOnce; }
    int calls() const { return m_calls; }

private:
    // The counters are mutable because loadImage() is const, and atomic because workers may call
    // it from several threads.
    mutable std::atomic<int> m_inside{0};
    mutable std::atomic<int> m_mostAtOnce{0};
    mutable std::atomic<int> m_calls{0};
};

TEST_F(SlideImageExportTest, ThePicturesOfTheShowAreAskedForOneAtATimeAndOncePerExport)
{
    std::vector<SlideModel> slides;
    for (int i = 0; i < 4; ++i) {
        SlideModel slide = boxSlide("s" + std::to_string(i), i, "");
        slide.backgroundRef = ImageRef{"stage", ".jpg"};
        slides.push_back(slide);
    }
    WatchedImages images;
    SlideExportRequest request = requestFor(slides, folder());
    request.images = &images;
    // As many workers as slides, so that all four may want the picture at the start.
    request.parallelSlides = 4;
    ASSERT_EQ(run(std::move(request)), "");
    EXPECT_EQ(images.mostAtOnce(), 1);
    // Four slides name the same reference and one call serves them all, so the loaded picture is
    // kept and shared.
    EXPECT_EQ(images.calls(), 1);
    // The green background picture, fitted in the middle of the slide.
    const QImage image(QString::fromStdString((folder() / "004.jpeg").string()));
    // Fitted to the height, 64 by 64 grows to 1080 by 1080 and reaches from x = 420 to 1500. The
    // point lies on it and outside the box, which ends at (960, 540).
    expectNear(image.pixel(1200, 800), 0xff00ff00, 16);
}

} // namespace
} // namespace tavrel::testing
