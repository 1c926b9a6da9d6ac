/*
 * Feeds small generated pictures, in memory or from a temporary folder, through the import and
 * thumbnail calls and checks the size, format, JPEG quality and orientation that come out. The
 * calls return futures, which the tests wait on with awaitResult for success and awaitError for
 * failure. The import tests share a running ImageCompressor, which has to be spun up before a
 * picture is handed to it and which a failed import leaves spun down. The thumbnail tests need no
 * compressor, but they read back what was written to disk.
 */
#include "core/image_compressor/compression_config.h"
#include "core/image_compressor/image_compressor.h"
#include "core/image_compressor/image_import.h"
#include "core/image_compressor/image_processing_error.h"
#include "core/image_compressor/thumbnails.h"

#include "image_fixtures.h"
#include "support/file_size_limit.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>

namespace tavrel {
namespace {

using namespace tavrel::testing;
namespace fs = std::filesystem;

// The side left empty follows from the picture's proportions, which is how 3000 by 1000 ends up as
// 1920 by 640 in the scaling test further down.
TEST(OutputParametersForLimitsTest, FixesTheSideNearerToItsLimit)
{
    struct Row
    {
        // The height limit comes before the width limit, here and in the calls under test. All
        // four are plain ints, so a swapped pair would still compile.
        int width, height, maxHeight, maxWidth;
        ImageSize expected;
    };
    // In these rows the fixed side is the one with the larger absolute distance from its limit.
    // 2000 by 1200 is 80 from 1920 and 120 from 1080, so the height is fixed; 1000 by 1100 is 920
    // and 20 away, so the width is. 8000 by 4000 is 320 from both limits, which is the tie.
    const Row rows[] = {
        {3000, 1000, 1080, 1920, {1920, std::nullopt}},
        {2000, 1200, 1080, 1920, {std::nullopt, 1080}},
        {1000, 1100, 1080, 1920, {1920, std::nullopt}}, // scaled up to the full width
        {8000, 4000, 4320, 7680, {7680, std::nullopt}}, // a tie fixes the width
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
        const ImageOutputParameters p =
            outputParametersForLimits(row.width, row.height, row.maxHeight, row.maxWidth);
        EXPECT_EQ(p.size, row.expected);
        EXPECT_EQ(p.quality, 75);
        EXPECT_EQ(p.interpolation, ImageInterpolationType::average);
        EXPECT_EQ(p.imageType, ImageType::jpeg);
    }
}

class ImageImportTest : public ::testing::Test
{
protected:
    void SetUp() override { awaitResult(compressor.spinUp()); }
    // Also runs after a test whose failed import has already stopped the compressor, so spinDown
    // must finish without an error on one that is not running.
    void TearDown() override { awaitResult(compressor.spinDown()); }

    ImageCompressor compressor;
};

TEST_F(ImageImportTest, PicturesWithinTheLimitsKeepTheirSizeAndType)
{
    const QImage picture = quarterImage(800, 600);
    const QByteArray png = awaitResult(
        maybeCompressImage(compressor, 1080, 1920, ImageType::png, encodeImage(picture, "png")));
    ASSERT_TRUE(isPng(png));
    // PNG is lossless, so the pixels can be compared exactly; the JPEG below is checked by size
    // and quantiser instead.
    EXPECT_EQ(rgbaBytes(decodeBytes(png)), rgbaBytes(picture));

    // A JPEG within the limits is re-encoded at quality 100, so it stays close to the source.
    const QByteArray jpegSource = encodeImage(picture, "jpeg", 75);
    const QByteArray jpeg =
        awaitResult(maybeCompressImage(compressor, 1080, 1920, ImageType::jpeg, jpegSource));
    ASSERT_TRUE(isJpeg(jpeg));
    EXPECT_EQ(decodeBytes(jpeg).size(), QSize(800, 600));
    // Pins the source at 8, so the 1 in the result cannot come from bytes that were passed through
    // unchanged.
    EXPECT_EQ(firstQuantizer(jpegSource), 8);
    EXPECT_EQ(firstQuantizer(jpeg), 1);
}

TEST_F(ImageImportTest, PicturesOverTheLimitsAreScaledToJpeg)
{
    struct Row
    {
        QSize source;
        int maxHeight, maxWidth;
        QSize expected;
    };
    // The free side is scaled by the factor of the fixed one: 1080 / 1200 = 0.9 gives 1800, 1920 /
    // 3000 = 0.64 gives 640, and 7680 / 8000 = 0.96 gives 3840.
    const Row rows[] = {
        {{2000, 1200}, 1080, 1920, {1800, 1080}},
        {{3000, 1000}, 1080, 1920, {1920, 640}},
        {{8000, 4000}, 4320, 7680, {7680, 3840}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.expected.width());
        // The type given is png while the bytes are BMP: the call must cope with the mismatch, and
        // over the limits the result is a JPEG whatever type was named.
        const QByteArray out = awaitResult(maybeCompressImage(
            compressor, row.maxHeight, row.maxWidth, ImageType::png,
            encodeImage(quarterImage(row.source.width(), row.source.height()), "bmp")));
        ASSERT_TRUE(isJpeg(out));
        EXPECT_EQ(firstQuantizer(out), 8);
        const QImage image = decodeBytes(out);
        EXPECT_EQ(image.size(), row.expected);
        EXPECT_EQ(redQuarter(image), 0);
    }
    // A JPEG decodes at half its size here; the stored size still follows the size in the file
    // (by the decoded 1950 by 1450 it would be 1452 by 1080).
    const QByteArray out =
        awaitResult(maybeCompressImage(compressor, 1080, 1920, ImageType::jpeg,
                                       encodeImage(quarterImage(3900, 2900), "jpeg", 90)));
    // By the size in the file the width is 1980 over and the height 1820, so the width is fixed
    // and 2900 * 1920 / 3900 = 1427.69 is cut to 1427. By the decoded size the distances would be
    // 30 and 370, and the height would be fixed instead.
    EXPECT_EQ(decodeBytes(out).size(), QSize(1920, 1427));
}

TEST_F(ImageImportTest, AFileThatIsNoPictureFailsAndSpinsTheCompressorDown)
{
    // The bytes start with a genuine GIF signature, so a look at the first bytes is not enough to
    // reject them; the decoder has to fail.
    const auto error = awaitError(
        maybeCompressImage(compressor, 1080, 1920, ImageType::jpeg, "GIF87a but not really"));
    EXPECT_EQ(errorMessage<ImageProcessingError>(error), "Image decoding returned a null image.");
    EXPECT_FALSE(compressor.isRunning());

    // The first compressor is down by now, so the headshot call needs a running one. The fixture
    // does not know this one, and nothing here stops it except the failing call.
    ImageCompressor other;
    awaitResult(other.spinUp());
    const auto headshotError = awaitError(maybeCompressHeadshot(other, QByteArray(300, 'z')));
    EXPECT_EQ(errorMessage<ImageProcessingError>(headshotError),
              "Image decoding returned a null image.");
    EXPECT_FALSE(other.isRunning());
}

TEST_F(ImageImportTest, AHeadshotBecomesA1080HighJpeg)
{
    // Stored turned: the camera's 4000 by 3000 frame with orientation 6 is a 3000 by 4000
    // portrait, decoded at a reduced scale and still 810 by 1080 with the red quarter top-right.
    const QByteArray portrait =
        withExifOrientation(encodeImage(quarterImage(4000, 3000), "jpeg", 90), 6);
    struct Row
    {
        const char *name;
        QByteArray bytes;
        QSize expected;
        int redQuarter;
    };
    // The width follows from the height of 1080: 3000 * 1080 / 4000 = 810, and 2999 * 1080 / 4001
    // = 809.5, which is cut to 809. Had the orientation been ignored, the turned JPEG would come
    // out 1440 wide with its red quarter still top-left.
    const std::vector<Row> rows = {
        {"bmp portrait", encodeImage(quarterImage(3000, 4000), "bmp"), {810, 1080}, 0},
        {"turned jpeg", portrait, {810, 1080}, 1},
        {"odd size", encodeImage(quarterImage(2999, 4001), "jpeg", 90), {809, 1080}, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const QByteArray out = awaitResult(maybeCompressHeadshot(compressor, row.bytes));
        ASSERT_TRUE(isJpeg(out));
        EXPECT_EQ(firstQuantizer(out), 8); // quality 75
        const QImage image = decodeBytes(out);
        EXPECT_EQ(image.size(), row.expected);
        EXPECT_EQ(redQuarter(image), row.redQuarter);
    }
    EXPECT_EQ(CompressionConfig::instance().headshotQuality, 75);
}

// gtest builds a new fixture for each test, so each gets its own empty folder, removed again with
// m_dir, and file names can repeat between tests.
class ThumbnailTest : public ::testing::Test
{
protected:
    fs::path dir() const { return fs::path(m_dir.path().toStdString()); }

    fs::path writePicture(const std::string &name, const QByteArray &bytes) const
    {
        const fs::path path = dir() / name;
        writeFile(path, bytes);
        return path;
    }

    QTemporaryDir m_dir;
};

TEST_F(ThumbnailTest, IsA64PixelWidePngInProportion)
{
    const fs::path photo = writePicture("photo.jpg", encodeImage(quarterImage(1000, 500), "jpeg"));
    // The target is given without an extension; the call adds .png, whatever the format of the
    // source.
    awaitResult(createThumbnail(photo, dir() / "thumb"));
    const QByteArray png = readFile(dir() / "thumb.png");
    ASSERT_TRUE(isPng(png));
    const QImage thumb = decodeBytes(png);
    EXPECT_EQ(thumb.size(), QSize(64, 32));
    EXPECT_EQ(redQuarter(thumb), 0);

    // Upright, and replacing the thumbnail that was there.
    const fs::path turned = writePicture(
        "turned.jpg", withExifOrientation(encodeImage(quarterImage(1000, 500), "jpeg"), 6));
    awaitResult(createThumbnail(turned, dir() / "thumb"));
    const QImage upright = decodeBytes(readFile(dir() / "thumb.png"));
    // Orientation 6 makes the stored 1000 by 500 an upright 500 by 1000, so a width of 64 gives a
    // height of 128.
    EXPECT_EQ(upright.size(), QSize(64, 128));
    EXPECT_EQ(redQuarter(upright), 1);
}

TEST_F(ThumbnailTest, ABatchWritesEachThumbnailToItsTarget)
{
    // Each picture has its own colour and its own height, so a thumbnail written to another
    // picture's target shows in both checks below.
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue};
    std::vector<fs::path> files;
    std::vector<fs::path> targets;
    for (int i = 0; i < 3; ++i) {
        QImage image(200, 100 + 50 * i, QImage::Format_RGBA8888);
        image.fill(colours[i]);
        files.push_back(writePicture("p" + std::to_string(i) + ".png", encodeImage(image, "png")));
        targets.push_back(dir() / ("t" + std::to_string(i)));
    }
    awaitResult(createThumbnails(files, targets));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const QImage thumb = decodeBytes(readFile(targets[i].string() + ".png"));
        // Heights of 100, 150 and 200 become 32, 48 and 64, all without a remainder, so rounding
        // plays no part.
        EXPECT_EQ(thumb.size(), QSize(64, (100 + 50 * i) * 64 / 200));
        EXPECT_EQ(thumb.pixelColor(10, 10), colours[i]);
    }
}

// The caller is never left waiting: a file that cannot be read or decoded fails the call, and in a
// batch the other thumbnails are still written.
TEST_F(ThumbnailTest, AFileThatCannotBeDecodedFailsTheCallWithAnError)
{
    const fs::path text = writePicture("notes.jpg", "call time 19:30");
    // The cut file still begins as a real JPEG. It has to be refused rather than turned into a
    // thumbnail of the part that could be read.
    const fs::path cut =
        writePicture("cut.jpg", encodeImage(quarterImage(400, 300), "jpeg").left(2000));
    const fs::path good = writePicture("good.png", encodeImage(quarterImage(100, 50), "png"));

    for (const fs::path &bad : {text, cut, dir() / "missing.jpg"}) {
        SCOPED_TRACE(bad.string());
        const auto error = awaitError(createThumbnail(bad, dir() / "single"));
        EXPECT_NE(errorMessage<ImageProcessingError>(error).find(bad.string()), std::string::npos)
            << errorMessage<ImageProcessingError>(error);
        EXPECT_FALSE(fs::exists(dir() / "single.png"));
    }

    // The good file stands between two bad ones, so the batch must carry on after the first
    // failure and still report the last.
    const auto error = awaitError(createThumbnails({text, good, dir() / "missing.jpg"},
                                                   {dir() / "a", dir() / "b", dir() / "c"}));
    const std::string message = errorMessage<ImageProcessingError>(error);
    EXPECT_NE(message.find("Could not make 2 of 3 thumbnails"), std::string::npos) << message;
    EXPECT_NE(message.find("missing.jpg"), std::string::npos) << message;
    EXPECT_FALSE(fs::exists(dir() / "a.png"));
    EXPECT_EQ(decodeBytes(readFile(dir() / "b.png")).size(), QSize(64, 32));
    EXPECT_FALSE(fs::exists(dir() / "c.png"));
}

TEST_F(ThumbnailTest, WriteFailuresAndMismatchedListsAreErrors)
{
    const fs::path good = writePicture("good.png", encodeImage(quarterImage(100, 50), "png"));
    // The picture itself is fine and the missing folder is not created. A write failure has its
    // own exception type, apart from the ImageProcessingError of a bad picture.
    const auto writeError = awaitError(createThumbnail(good, dir() / "no-such-folder" / "t"));
    EXPECT_NE(errorMessage<fs::filesystem_error>(writeError).find("Could not write the thumbnail"),
              std::string::npos);

    // A thumbnail stays buffered until its commit, where a full disk makes it fail.
    std::exception_ptr fullDisk;
    {
        // The limit holds for this scope, and the wait is inside it so that the write happens
        // while it is in force. good.png has to be written beforehand, or the limit could hit the
        // source as well.
        const testing::FileSizeLimit limit(64);
        fullDisk = awaitError(createThumbnail(good, dir() / "small"));
    }
    EXPECT_NE(errorMessage<fs::filesystem_error>(fullDisk).find("Could not write the thumbnail"),
              std::string::npos);
    EXPECT_FALSE(fs::exists(dir() / "small.png"));

    // awaitError receives a finished call's future, so the mismatch has to be reported through the
    // future; an exception thrown by createThumbnails directly would escape it.
    const auto listError = awaitError(createThumbnails({good, good}, {dir() / "x"}));
    EXPECT_NE(errorMessage<std::invalid_argument>(listError).find("one target per file"),
              std::string::npos);
    // The counts are compared before any work: even the file that does have a target gets no
    // thumbnail.
    EXPECT_FALSE(fs::exists(dir() / "x.png"));
}

} // namespace
} // namespace tavrel
