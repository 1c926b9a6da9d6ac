#include "core/image_compressor/image_codec.h"
#include "core/image_compressor/image_processing_error.h"

#include "image_fixtures.h"

#include <QBuffer>
#include <QImageWriter>

#include <gtest/gtest.h>

namespace tavrel {
namespace {

using namespace tavrel::testing;

TEST(ImageCodecTest, DecodesEachFormatByItsContent)
{
    const QImage source = quarterImage(80, 40);
    struct Row
    {
        const char *name;
        QByteArray bytes;
    };
    const std::vector<Row> rows = {
        {"jpeg", encodeImage(source, "jpeg", 95)},
        {"png", encodeImage(source, "png")},
        {"bmp", encodeImage(source, "bmp")},
        {"webp", encodeImage(source, "webp", 100)},
        {"gif", encodeGif(source)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const DecodeResult decoded = codec::decodeImageBytes(row.bytes);
        ASSERT_TRUE(decoded.success);
        EXPECT_EQ(decoded.width, 80);
        EXPECT_EQ(decoded.height, 40);
        EXPECT_EQ(decoded.originalWidth, 80);
        EXPECT_EQ(decoded.originalHeight, 40);
        ASSERT_EQ(decoded.bytes.size(), 80 * 40 * 4);
        const QImage image = imageFromRgba(decoded.bytes, 80, 40);
        EXPECT_EQ(redQuarter(image), 0);
        EXPECT_EQ(image.pixelColor(60, 30).alpha(), 255);
    }
}

TEST(ImageCodecTest, KeepsTheAlphaOfAPng)
{
    QImage source(4, 2, QImage::Format_RGBA8888);
    source.fill(QColor(10, 20, 30, 40));
    const DecodeResult decoded = codec::decodeImageBytes(encodeImage(source, "png"));
    ASSERT_TRUE(decoded.success);
    EXPECT_EQ(decoded.bytes, rgbaBytes(source));
}

// A JPEG is turned upright by its EXIF orientation, also when it decodes at a reduced scale.
TEST(ImageCodecTest, AppliesEachExifOrientation)
{
    const QByteArray jpeg = encodeImage(quarterImage(80, 40), "jpeg", 95);
    struct Row
    {
        int orientation;
        bool turned;
        int redQuarter;
    };
    const Row rows[] = {{1, false, 0}, {2, false, 1}, {3, false, 3}, {4, false, 2},
                        {5, true, 0},  {6, true, 1},  {7, true, 3},  {8, true, 2}};
    for (const Row &row : rows) {
        for (bool reduced : {false, true}) {
            SCOPED_TRACE("orientation " + std::to_string(row.orientation) +
                         (reduced ? ", reduced" : ""));
            const DecodeOptions options = reduced ? DecodeOptions{15, 15} : DecodeOptions{};
            const DecodeResult decoded =
                codec::decodeImageBytes(withExifOrientation(jpeg, row.orientation), options);
            ASSERT_TRUE(decoded.success);
            const int scale = reduced ? 2 : 1; // a quarter would leave 10 of the 15 pixels
            const int width = (row.turned ? 40 : 80) / scale;
            const int height = (row.turned ? 80 : 40) / scale;
            EXPECT_EQ(decoded.width, width);
            EXPECT_EQ(decoded.height, height);
            EXPECT_EQ(decoded.originalWidth, row.turned ? 40 : 80);
            EXPECT_EQ(decoded.originalHeight, row.turned ? 80 : 40);
            EXPECT_EQ(redQuarter(imageFromRgba(decoded.bytes, width, height)), row.redQuarter);
        }
    }
}

TEST(ImageCodecTest, DecodesALargeJpegAtTheSmallestScaleThatCoversTheMinimum)
{
    const QByteArray jpeg = encodeImage(quarterImage(4000, 3000), "jpeg", 90);
    struct Row
    {
        DecodeOptions options;
        int width;
    };
    const Row rows[] = {
        {{std::nullopt, 1080}, 2000}, // 1500 high; 750 would be too few
        {{64, std::nullopt}, 500},    // 1/8 is the smallest scale
        {{2000, 1500}, 2000},         {{2001, std::nullopt}, 4000}, {{}, 4000},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.width);
        const DecodeResult decoded = codec::decodeImageBytes(jpeg, row.options);
        ASSERT_TRUE(decoded.success);
        EXPECT_EQ(decoded.width, row.width);
        EXPECT_EQ(decoded.height, row.width * 3 / 4);
        EXPECT_EQ(decoded.originalWidth, 4000);
        EXPECT_EQ(decoded.originalHeight, 3000);
    }
    // Other formats ignore the options and decode at full size.
    const DecodeResult png = codec::decodeImageBytes(encodeImage(quarterImage(400, 300), "png"),
                                                     DecodeOptions{std::nullopt, 10});
    EXPECT_EQ(png.width, 400);
}

TEST(ImageCodecTest, RefusesWhatIsNoWholePicture)
{
    const QByteArray jpeg = encodeImage(quarterImage(200, 100), "jpeg", 90);
    const QByteArray exifJpeg = withExifOrientation(jpeg, 6);
    struct Row
    {
        const char *name;
        QByteArray bytes;
    };
    const std::vector<Row> rows = {
        {"empty", QByteArray()},
        {"text", QByteArray("name,track\nAda,Lead\n")},
        {"jpeg header only", jpeg.left(20)},
        {"jpeg cut in its pixels", jpeg.left(jpeg.size() / 2)},
        {"jpeg without its end marker", jpeg.left(jpeg.size() - 2)},
        {"exif jpeg cut", exifJpeg.left(exifJpeg.size() - 40)},
        {"png cut", encodeImage(quarterImage(200, 100), "png").left(100)},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const DecodeResult decoded = codec::decodeImageBytes(row.bytes);
        EXPECT_FALSE(decoded.success);
        EXPECT_EQ(decoded.width, 0);
        EXPECT_EQ(decoded.height, 0);
        EXPECT_TRUE(decoded.bytes.isEmpty());
    }
    // Data after the end marker (some cameras append it) is no damage.
    EXPECT_TRUE(codec::decodeImageBytes(jpeg + QByteArray(30, '\0')).success);
    EXPECT_TRUE(codec::decodeImageBytes(exifJpeg).success);
}

TEST(ImageCodecTest, FindsTheEndOfAProgressiveJpeg)
{
    QByteArray progressive;
    {
        QBuffer buffer(&progressive);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        writer.setProgressiveScanWrite(true);
        ASSERT_TRUE(writer.write(quarterImage(300, 200)));
    }
    EXPECT_FALSE(codec::isTruncatedJpeg(progressive));
    EXPECT_TRUE(codec::isTruncatedJpeg(progressive.left(progressive.size() * 2 / 3)));
}

// Qt's default would refuse anything above 128 MB of pixels, about 33 megapixels.
TEST(ImageCodecTest, DecodesA100MegapixelPhotoButRefusesFarLargerClaims)
{
    QImage photo(10000, 10000, QImage::Format_RGB32);
    photo.fill(QColor(30, 60, 90));
    const QByteArray jpeg = encodeImage(photo, "jpeg", 80);
    photo = QImage();
    const DecodeResult decoded = codec::decodeImageBytes(jpeg);
    ASSERT_TRUE(decoded.success);
    EXPECT_EQ(decoded.width, 10000);
    EXPECT_EQ(decoded.height, 10000);

    // A tiny file that claims 576 MB of pixels is refused before anything is allocated.
    EXPECT_FALSE(codec::decodeImageBytes(bmpHeaderClaiming(12000, 12000)).success);
}

TEST(ImageCodecTest, TargetSizeFollowsTheAspectRatio)
{
    struct Row
    {
        QSize source;
        std::optional<int> width;
        std::optional<int> height;
        QSize expected;
    };
    const Row rows[] = {
        {{3000, 4000}, std::nullopt, 1080, {810, 1080}},
        {{1000, 500}, 64, std::nullopt, {64, 32}},
        {{1000, 333}, 64, std::nullopt, {64, 21}}, // 21.3 cut toward zero
        {{333, 1000}, std::nullopt, 64, {21, 64}},
        {{100, 100}, 30, 40, {30, 40}},
        {{640, 480}, std::nullopt, std::nullopt, {640, 480}},
        {{10000, 10}, 64, std::nullopt, {64, 1}}, // never shrinks to nothing
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.expected.width());
        EXPECT_EQ(codec::targetSize(row.source, row.width, row.height), row.expected);
    }
}

TEST(ImageCodecTest, ResamplesWithEachKind)
{
    // Black and white columns, 4 by 1, halved: average mixes the pairs, nearest picks one.
    QByteArray stripes;
    for (int x = 0; x < 4; ++x)
        stripes +=
            x % 2 == 0 ? QByteArray("\x00\x00\x00\xff", 4) : QByteArray("\xff\xff\xff\xff", 4);
    const QByteArray averaged =
        codec::resizeRgba(stripes, QSize(4, 1), QSize(2, 1), codec::Resampling::average);
    EXPECT_NEAR(static_cast<unsigned char>(averaged[0]), 128, 1);
    const QByteArray nearest =
        codec::resizeRgba(stripes, QSize(4, 1), QSize(2, 1), codec::Resampling::nearest);
    const int picked = static_cast<unsigned char>(nearest[0]);
    EXPECT_TRUE(picked == 0 || picked == 255) << picked;

    // Enlarged 2 to 8: nearest keeps only the two values, linear and cubic blend between them.
    const QByteArray pair = stripes.left(8);
    for (auto kind : {codec::Resampling::linear, codec::Resampling::cubic}) {
        const QByteArray out = codec::resizeRgba(pair, QSize(2, 1), QSize(8, 1), kind);
        bool blended = false;
        for (int x = 0; x < 8; ++x) {
            const int v = static_cast<unsigned char>(out[x * 4]);
            blended = blended || (v > 20 && v < 235);
        }
        EXPECT_TRUE(blended);
    }
    const QByteArray sharp =
        codec::resizeRgba(pair, QSize(2, 1), QSize(8, 1), codec::Resampling::nearest);
    for (int x = 0; x < 8; ++x) {
        const int v = static_cast<unsigned char>(sharp[x * 4]);
        EXPECT_TRUE(v == 0 || v == 255);
    }
    EXPECT_THROW(codec::resizeRgba(pair, QSize(3, 1), QSize(8, 1), codec::Resampling::linear),
                 ImageCompressorError);
}

TEST(ImageCodecTest, EncodesJpegWithItsQualityAndPngExactly)
{
    QImage source = quarterImage(300, 200);
    for (int i = 0; i < 300; ++i)
        source.setPixelColor(i, i % 200, QColor(i % 256, (i * 7) % 256, 40));
    const QByteArray pixels = rgbaBytes(source);

    const QByteArray low = codec::encodeRgba(pixels, source.size(), ImageType::jpeg, 10);
    const QByteArray high = codec::encodeRgba(pixels, source.size(), ImageType::jpeg, 95);
    EXPECT_TRUE(isJpeg(low));
    EXPECT_LT(low.size(), high.size());
    EXPECT_EQ(decodeBytes(high).size(), source.size());

    const QByteArray png = codec::encodeRgba(pixels, source.size(), ImageType::png, 100);
    ASSERT_TRUE(isPng(png));
    EXPECT_EQ(rgbaBytes(decodeBytes(png)), pixels);
}

TEST(ImageCodecTest, EncodingFailuresAreErrors)
{
    // JPEG cannot hold a side above 65500 pixels.
    const QByteArray wide(70000 * 4, '\x40');
    EXPECT_THROW(codec::encodeRgba(wide, QSize(70000, 1), ImageType::jpeg, 75),
                 ImageCompressorError);
    EXPECT_THROW(codec::encodeRgba(QByteArray(12, 'x'), QSize(2, 2), ImageType::png, 100),
                 ImageCompressorError);
    EXPECT_THROW(codec::encodeRgba(QByteArray(16, 'x'), QSize(2, 2), ImageType::jpeg, 0),
                 ImageCompressorError);
}

} // namespace
} // namespace tavrel
