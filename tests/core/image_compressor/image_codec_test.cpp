/*
 * Checks the codec that turns image files into RGBA bytes and back, along with resizing and the
 * arithmetic of target sizes. Most source pictures have one red quarter, whose place after
 * decoding shows whether the picture was turned or mirrored. Decoding reports damaged or oversized
 * files through the success flag of its result, whereas resizing and encoding throw
 * ImageCompressorError. Much of the work is in telling damaged files from whole ones, since Qt's
 * readers accept many of the former.
 */
#include "core/image_compressor/image_codec.h"
#include "core/image_compressor/image_processing_error.h"

#include "image_fixtures.h"

#include <QBuffer>
#include <QImageWriter>
#include <QLoggingCategory>
#include <QScopeGuard>
#include <QtConcurrent/QtConcurrentMap>

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

namespace tavrel {
namespace {

using namespace tavrel::testing;

TEST(ImageCodecTest, DecodesEachFormatByItsContent)
{
    // The sides differ, so a decoder that swapped width and height would be noticed.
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
        // 80 * 40 * 4 = 12800 bytes, rows without padding. Asserted because the picture built
        // below reads that many.
        ASSERT_EQ(decoded.bytes.size(), 80 * 40 * 4);
        const QImage image = imageFromRgba(decoded.bytes, 80, 40);
        EXPECT_EQ(redQuarter(image), 0);
        // This point lies in the quarter opposite the red one. Formats without an alpha channel
        // must come out fully opaque.
        EXPECT_EQ(image.pixelColor(60, 30).alpha(), 255);
    }
}

TEST(ImageCodecTest, KeepsTheAlphaOfAPng)
{
    QImage source(4, 2, QImage::Format_RGBA8888);
    // A low alpha makes premultiplying visible: 10 * 40 / 255 rounds to 2, and back again that
    // gives about 13 instead of 10. The bytes must come through unchanged.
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
    // The quarters count from 0 at the top left, 1 top right, 2 bottom left, 3 bottom right.
    // Orientation 6 turns the picture clockwise by 90 degrees, which moves red from 0 to 1;
    // orientations 5 to 8 swap the sides.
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
            // Sizes are those of the upright picture. Orientation 6 at the reduced scale gives 40
            // / 2 = 20 wide and 80 / 2 = 40 high.
            const int width = (row.turned ? 40 : 80) / scale;
            const int height = (row.turned ? 80 : 40) / scale;
            EXPECT_EQ(decoded.width, width);
            EXPECT_EQ(decoded.height, height);
            // The original size is upright too, but stays that of the full picture when the decode
            // is reduced.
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
    // The scales are 1, 1/2, 1/4 and 1/8, so the width can be 4000, 2000, 1000 or 500. A minimum
    // met exactly is enough: 2000 by 1500 takes 1/2, while a width of 2001 needs the full size.
    // Limits of 1000 by 500 make the target 666 by 500, which 1/4 covers with 1000 by 750 and 1/8
    // does not.
    const Row rows[] = {
        {{std::nullopt, 1080}, 2000}, // 1500 high; 750 would be too few
        {{64, std::nullopt}, 500},    // 1/8 is the smallest scale
        {{2000, 1500}, 2000},
        {{2001, std::nullopt}, 4000},
        {{}, 4000},
        // Scaled to the limits, 1440 by 1080: 1/2 covers it, 1/4 would not.
        {{std::nullopt, std::nullopt, ImageLimits{1920, 1080}}, 2000},
        // 666 by 500.
        {{std::nullopt, std::nullopt, ImageLimits{1000, 500}}, 1000},
        // Within the limits: stored at its own size.
        {{std::nullopt, std::nullopt, ImageLimits{7680, 4320}}, 4000},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.width);
        const DecodeResult decoded = codec::decodeImageBytes(jpeg, row.options);
        ASSERT_TRUE(decoded.success);
        EXPECT_EQ(decoded.width, row.width);
        // Holds for all the rows because the picture is 4 to 3 and 4000 and 3000 both divide by 8.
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
    const QByteArray bmp = encodeImage(quarterImage(200, 100), "bmp");
    const QByteArray gif = encodeGif(quarterImage(200, 100));
    struct Row
    {
        const char *name;
        QByteArray bytes;
    };
    // Qt's readers fill in the missing part of the damaged files below with grey or black and
    // report success.
    const std::vector<Row> rows = {
        {"empty", QByteArray()},
        {"text", QByteArray("name,track\nAda,Lead\n")},
        {"jpeg header only", jpeg.left(20)},
        {"jpeg cut in its pixels", jpeg.left(jpeg.size() / 2)},
        {"jpeg without its end marker", jpeg.left(jpeg.size() - 2)},
        {"jpeg with a gap in its scan", jpeg.left(jpeg.size() / 2) + jpeg.right(2)},
        {"jpeg with garbage in its scan",
         jpeg.left(jpeg.size() / 2) + QByteArray(60, '\x55') + jpeg.mid(jpeg.size() / 2 + 60)},
        {"jpeg claiming more than it holds", flatJpeg(400, 400, 100)},
        {"exif jpeg cut", exifJpeg.left(exifJpeg.size() - 40)},
        {"png cut", encodeImage(quarterImage(200, 100), "png").left(100)},
        {"bmp cut in its pixels", bmp.left(bmp.size() / 2)},
        {"bmp one byte short", bmp.chopped(1)},
        {"gif cut in its pixels", gif.left(gif.size() / 2)},
        {"gif without its trailer", gif.chopped(1)},
    };
    for (const Row &row : rows) {
        // The second options let a JPEG take the reduced path, which must notice damage as well.
        // At 100 pixels high, a minimum of 20 allows 1/4, which leaves 25.
        for (const DecodeOptions &options : {DecodeOptions{}, DecodeOptions{std::nullopt, 20}}) {
            SCOPED_TRACE(std::string(row.name) + (options.minimumHeight ? ", reduced" : ""));
            const DecodeResult decoded = codec::decodeImageBytes(row.bytes, options);
            EXPECT_FALSE(decoded.success);
            // A refused file leaves no size and no bytes behind, so a caller cannot pick up half a
            // picture.
            EXPECT_EQ(decoded.width, 0);
            EXPECT_EQ(decoded.height, 0);
            EXPECT_TRUE(decoded.bytes.isEmpty());
        }
    }
    // Data after the end marker (some cameras append it) is no damage.
    EXPECT_TRUE(codec::decodeImageBytes(jpeg + QByteArray(30, '\0')).success);
    // The uncut file decodes, so the cut one above was refused for the cut and not for its EXIF
    // data.
    EXPECT_TRUE(codec::decodeImageBytes(exifJpeg).success);
    EXPECT_TRUE(codec::decodeImageBytes(gif + QByteArray(5, '\0')).success);
}

// Damage is told by the decoder, not by the warnings it prints: with Qt's warnings turned off (a
// common logging rule) a damaged JPEG is still no picture, and a sound one still is.
TEST(ImageCodecTest, RefusesDamagedJpegsWithQtsWarningsTurnedOff)
{
    QLoggingCategory::setFilterRules(QStringLiteral("*.warning=false"));
    // The rules hold for the whole process. The guard resets them however the test ends, so later
    // tests get their warnings back.
    const auto restoreRules = qScopeGuard([] { QLoggingCategory::setFilterRules(QString()); });
    const QByteArray jpeg = encodeImage(quarterImage(200, 100), "jpeg", 90);
    const QByteArray exifJpeg = withExifOrientation(jpeg, 6);
    // Takes the bytes by value, so the caller's picture stays whole. Inverting all the bits
    // changes each byte for certain, which a fixed filler would not.
    const auto flipped = [](QByteArray bytes, qsizetype from, qsizetype count) {
        for (qsizetype i = from; i < from + count; ++i)
            bytes[i] = char(~bytes[i]);
        return bytes;
    };
    struct Row
    {
        const char *name;
        QByteArray bytes;
        // Whether the file must decode. The sound rows matter as much as the damaged ones: a check
        // that refused everything while warnings are off would fail on them.
        bool picture;
    };
    const std::vector<Row> rows = {
        {"sound", jpeg, true},
        {"sound, exif orientation", exifJpeg, true},
        {"sound, data after its end", jpeg + QByteArray(30, '\0'), true},
        {"flipped bytes in its scan", flipped(jpeg, jpeg.size() / 2, 8), false},
        {"exif jpeg with flipped bytes", flipped(exifJpeg, exifJpeg.size() / 2, 8), false},
        {"garbage in its scan",
         jpeg.left(jpeg.size() / 2) + QByteArray(60, '\x55') + jpeg.mid(jpeg.size() / 2 + 60),
         false},
        {"gap in its scan", jpeg.left(jpeg.size() / 2) + jpeg.right(2), false},
        {"claiming more than it holds", flatJpeg(400, 400, 100), false},
    };
    for (const Row &row : rows) {
        for (const DecodeOptions &options : {DecodeOptions{}, DecodeOptions{std::nullopt, 20}}) {
            SCOPED_TRACE(std::string(row.name) + (options.minimumHeight ? ", reduced" : ""));
            const DecodeResult decoded = codec::decodeImageBytes(row.bytes, options);
            EXPECT_EQ(decoded.success, row.picture);
            EXPECT_EQ(decoded.bytes.isEmpty(), !row.picture);
        }
    }
}

// The layouts the structure checks read: padded rows, palettes, top-down rows, extension blocks.
TEST(ImageCodecTest, DecodesWholeFilesOfEveryLayout)
{
    // An odd width makes the BMP rows need padding to a multiple of 4: 81 pixels of 3 bytes are
    // 243, stored as 244.
    const QImage odd = quarterImage(81, 41);
    const QImage indexed = odd.convertToFormat(QImage::Format_Indexed8);
    const QImage mono = odd.convertToFormat(QImage::Format_Mono);
    QByteArray topDown = encodeImage(quarterImage(80, 40), "bmp");
    // The height negated: rows from the top, so the file's picture is upside down.
    const qint32 negative = -40;
    // The height stands at byte 22 of a BMP: 14 bytes of file header, then 4 for the size of the
    // next header and 4 for the width.
    std::memcpy(topDown.data() + 22, &negative, 4);
    QByteArray gifWithExtension = encodeGif(odd);
    // Inserted right after the 13 bytes at the start and the colour table of 256 entries of 3
    // bytes, where a block may stand before the picture. The length is given because the literal
    // contains zero bytes.
    gifWithExtension.insert(13 + 256 * 3, QByteArray("\x21\xF9\x04\x00\x00\x00\x00\x00", 8));
    struct Row
    {
        const char *name;
        QByteArray bytes;
        QSize size;
        int redQuarter;
    };
    // The -1 is expected where no quarter is red: the 1-bit picture has lost its colours and the
    // flat one has a single colour. In the top-down file red moves from the top left to the bottom
    // left, which is 2.
    const std::vector<Row> rows = {
        {"24-bit bmp with padded rows", encodeImage(odd, "bmp"), {81, 41}, 0},
        {"8-bit bmp", encodeImage(indexed, "bmp"), {81, 41}, 0},
        {"1-bit bmp", encodeImage(mono, "bmp"), {81, 41}, -1},
        {"top-down bmp", topDown, {80, 40}, 2},
        {"gif with an extension block", gifWithExtension, {81, 41}, 0},
        {"flat jpeg", flatJpeg(300, 200), {300, 200}, -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const DecodeResult decoded = codec::decodeImageBytes(row.bytes);
        ASSERT_TRUE(decoded.success);
        ASSERT_EQ(QSize(decoded.width, decoded.height), row.size);
        EXPECT_EQ(redQuarter(imageFromRgba(decoded.bytes, decoded.width, decoded.height)),
                  row.redQuarter);
    }
}

// The warnings of one worker's damaged JPEG must not fail the good JPEG another worker decodes at
// the same time, nor be missed.
TEST(ImageCodecTest, DamageIsNoticedByTheDecodeOfItsOwnThread)
{
    const QByteArray good = encodeImage(quarterImage(160, 120), "jpeg", 90);
    // Leaves out the middle but keeps the end marker, so a look at the end of the file does not
    // reveal the damage.
    const QByteArray damaged = good.left(good.size() / 2) + good.right(2);
    std::vector<int> jobs(64);
    std::iota(jobs.begin(), jobs.end(), 0);
    // The call returns after all the jobs are done, so the lambda can hold the two files by
    // reference.
    const QList<bool> outcomes = QtConcurrent::blockingMapped<QList<bool>>(jobs, [&](int job) {
        // Yields true when the outcome fits the job: even numbers decode the good file and must
        // succeed, odd ones the damaged file and must fail. Neighbouring jobs differ, so both
        // kinds run side by side.
        return codec::decodeImageBytes(job % 2 == 0 ? good : damaged).success == (job % 2 == 0);
    });
    EXPECT_EQ(outcomes.count(true), 64);
}

TEST(ImageCodecTest, FindsTheEndOfAProgressiveJpeg)
{
    QByteArray progressive;
    {
        QBuffer buffer(&progressive);
        buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, "jpeg");
        // A progressive JPEG stores its picture in several scans, so the end of the first one is
        // not the end of the picture.
        writer.setProgressiveScanWrite(true);
        ASSERT_TRUE(writer.write(quarterImage(300, 200)));
    }
    EXPECT_FALSE(codec::isTruncatedJpeg(progressive));
    EXPECT_TRUE(codec::isTruncatedJpeg(progressive.left(progressive.size() * 2 / 3)));
}

// Qt's default would refuse anything above 128 MB of pixels, about 33 megapixels.
TEST(ImageCodecTest, DecodesA100MegapixelPhotoButRefusesFarLargerClaims)
{
    // 10000 * 10000 * 4 is 400 MB of pixels, well above Qt's default limit.
    QImage photo(10000, 10000, QImage::Format_RGB32);
    photo.fill(QColor(30, 60, 90));
    const QByteArray jpeg = encodeImage(photo, "jpeg", 80);
    // Frees the 400 MB of the source before the decode needs as much again.
    photo = QImage();
    const DecodeResult decoded = codec::decodeImageBytes(jpeg);
    ASSERT_TRUE(decoded.success);
    EXPECT_EQ(decoded.width, 10000);
    EXPECT_EQ(decoded.height, 10000);

    // A tiny file that claims 576 MB of pixels is refused before anything is allocated.
    EXPECT_FALSE(codec::decodeImageBytes(bmpHeaderClaiming(12000, 12000)).success);
}

// The limit holds for the size in the file, also where a JPEG would decode at a reduced scale:
// 12000 by 12000 at 1/8 would need only 9 MB.
TEST(ImageCodecTest, TheAllocationLimitHoldsForTheFullSizeOfAReducedDecode)
{
    const QByteArray huge = flatJpeg(12000, 12000);
    // Claims 60000 * 60000 * 4 bytes, about 14 GB of pixels, in less than 1000 bytes of file.
    const QByteArray claiming = flatJpeg(60000, 60000, 500);
    EXPECT_LT(claiming.size(), 1000);
    // One entry for each way to ask for a reduced decode: minimum height, minimum width and
    // limits. None of them may lead around the size check.
    const DecodeOptions reductions[] = {
        {std::nullopt, 1080},
        {64, std::nullopt},
        {std::nullopt, std::nullopt, ImageLimits{1920, 1080}},
    };
    for (const DecodeOptions &options : reductions) {
        SCOPED_TRACE(options.minimumWidth.value_or(0));
        // Refused for its size alone, which it names so the user can be told.
        const DecodeResult refused = codec::decodeImageBytes(huge, options);
        EXPECT_FALSE(refused.success);
        // The original size is filled in although success is false. This is how a caller tells a
        // picture that is too large from a damaged one, which leaves 0 here.
        EXPECT_EQ(QSize(refused.originalWidth, refused.originalHeight), QSize(12000, 12000));
        EXPECT_FALSE(codec::decodeImageBytes(claiming, options).success);
    }
    // A damaged picture names no size: it is not refused for being large.
    const DecodeResult damaged = codec::decodeImageBytes(flatJpeg(400, 300, 10));
    EXPECT_FALSE(damaged.success);
    EXPECT_EQ(damaged.originalWidth, 0);
    EXPECT_EQ(damaged.originalHeight, 0);
    // Within the limit, the same picture decodes at the reduced scale.
    const DecodeResult within = codec::decodeImageBytes(flatJpeg(11000, 11000), reductions[0]);
    ASSERT_TRUE(within.success);
    // 11000 / 8 = 1375, which still covers the minimum of 1080. At full size the picture needs 484
    // MB, so the limit lies between that and the 576 MB of the refused one.
    EXPECT_EQ(within.width, 1375);
    EXPECT_EQ(within.originalWidth, 11000);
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
    // A missing side is worked out from the given one: height 1080 of a 3000 by 4000 picture gives
    // 1080 * 3000 / 4000 = 810. With both sides given the ratio is ignored, and with neither the
    // source size is kept. For 10000 by 10 the height would be 0.064, which is raised to 1.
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
    // The exact mean of 0 and 255 is 127.5, so the margin of 1 allows for rounding either way.
    EXPECT_NEAR(static_cast<unsigned char>(averaged[0]), 128, 1);
    const QByteArray nearest =
        codec::resizeRgba(stripes, QSize(4, 1), QSize(2, 1), codec::Resampling::nearest);
    const int picked = static_cast<unsigned char>(nearest[0]);
    // Which pixel of the pair is taken is left open; a value between the two would mean mixing.
    EXPECT_TRUE(picked == 0 || picked == 255) << picked;

    // Enlarged 2 to 8: nearest keeps only the two values, linear and cubic blend between them.
    const QByteArray pair = stripes.left(8);
    for (auto kind : {codec::Resampling::linear, codec::Resampling::cubic}) {
        const QByteArray out = codec::resizeRgba(pair, QSize(2, 1), QSize(8, 1), kind);
        bool blended = false;
        for (int x = 0; x < 8; ++x) {
            const int v = static_cast<unsigned char>(out[x * 4]);
            // One clearly grey pixel is enough. The margins keep values that merely stray a little
            // from black or white from counting as a blend.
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
    // A 3 by 1 picture needs 12 bytes and the buffer holds 8. The mismatch must throw before any
    // pixel is read.
    EXPECT_THROW(codec::resizeRgba(pair, QSize(3, 1), QSize(8, 1), codec::Resampling::linear),
                 ImageCompressorError);
}

TEST(ImageCodecTest, EncodesJpegWithItsQualityAndPngExactly)
{
    QImage source = quarterImage(300, 200);
    // A line of changing colours adds fine detail, which costs bytes at high quality. Flat
    // quarters alone would make the two JPEG sizes a weaker test.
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
    // PNG loses nothing, so the decoded pixels must equal the input byte for byte.
    EXPECT_EQ(rgbaBytes(decodeBytes(png)), pixels);
}

// JPEG holds no alpha: transparent pixels become white, half-transparent ones mix with white,
// whatever colour lies under them; PNG keeps them.
TEST(ImageCodecTest, JpegLaysTransparentPixelsOverWhite)
{
    QImage source(64, 16, QImage::Format_RGBA8888);
    // The halves meet at x = 32, on a border of the JPEG's 8 and 16 pixel blocks, so neither
    // colour bleeds into the other's blocks.
    for (int x = 0; x < 64; ++x)
        for (int y = 0; y < 16; ++y)
            source.setPixelColor(x, y, x < 32 ? QColor(255, 0, 0, 0) : QColor(0, 0, 255, 128));
    const QByteArray pixels = rgbaBytes(source);

    const QImage jpeg = decodeBytes(codec::encodeRgba(pixels, source.size(), ImageType::jpeg, 100));
    // Both samples are taken well inside their half. The colour under the clear one is pure red,
    // so green or blue near 0 would show that the alpha had simply been dropped.
    const QColor clear = jpeg.pixelColor(12, 8);
    EXPECT_GE(clear.red(), 250);
    EXPECT_GE(clear.green(), 250);
    EXPECT_GE(clear.blue(), 250);
    const QColor half = jpeg.pixelColor(52, 8);
    // Alpha 128 leaves 127 parts of white: red and green become 127, and blue stays at 128 + 127 =
    // 255. The margin of 4 is for the JPEG's own loss.
    EXPECT_NEAR(half.red(), 127, 4);
    EXPECT_NEAR(half.green(), 127, 4);
    EXPECT_GE(half.blue(), 250);

    const QByteArray png = codec::encodeRgba(pixels, source.size(), ImageType::png, 100);
    EXPECT_EQ(rgbaBytes(decodeBytes(png)), pixels);
}

TEST(ImageCodecTest, EncodingFailuresAreErrors)
{
    // JPEG cannot hold a side above 65500 pixels.
    const QByteArray wide(70000 * 4, '\x40');
    // The buffer has the right length for 70000 by 1, so the length of the side is what fails.
    EXPECT_THROW(codec::encodeRgba(wide, QSize(70000, 1), ImageType::jpeg, 75),
                 ImageCompressorError);
    // A 2 by 2 picture needs 16 bytes and gets 12. The next call has the full 16 and fails for its
    // quality of 0.
    EXPECT_THROW(codec::encodeRgba(QByteArray(12, 'x'), QSize(2, 2), ImageType::png, 100),
                 ImageCompressorError);
    EXPECT_THROW(codec::encodeRgba(QByteArray(16, 'x'), QSize(2, 2), ImageType::jpeg, 0),
                 ImageCompressorError);
}

} // namespace
} // namespace tavrel
