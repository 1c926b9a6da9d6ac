/*
 * Compares the codec's special paths for frames with its general ones, byte for byte. Shrinking to
 * a quarter of each side must equal the average resampling, and encoding BGRA rows to JPEG, at
 * once or in runs, must equal encoding the same pixels as RGBA. The inputs are seeded noise,
 * mostly with padding after the rows, so a mix-up of stride and width changes the result.
 */
#include "core/image_compressor/frame_codec.h"
#include "core/image_compressor/image_codec.h"
#include "core/image_compressor/image_processing_error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace tavrel {
namespace {

// Random bytes, every alpha 255; `stride` bytes a row of which the first 4 * width are pixels.
QByteArray opaqueNoise(QSize size, qsizetype stride, unsigned seed)
{
    std::mt19937 random(seed);
    QByteArray bytes(stride * size.height(), Qt::Uninitialized);
    // Fills the padding with noise too, so code that reads past a row's pixels gives different
    // bytes.
    for (qsizetype i = 0; i < bytes.size(); ++i)
        bytes[i] = char(random() & 0xff);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            bytes[y * stride + 4 * x + 3] = char(0xff);
    return bytes;
}

// Takes the 4 * width pixel bytes from each row and drops the padding, because the general codec
// gets its rows without gaps.
QByteArray packed(const QByteArray &rows, QSize size, qsizetype stride)
{
    QByteArray out;
    for (int y = 0; y < size.height(); ++y)
        out += rows.mid(y * stride, qsizetype(size.width()) * 4);
    return out;
}

TEST(FrameCodecTest, ShrinkingByQuartersGivesTheBytesOfTheAverageResampling)
{
    struct Row
    {
        QSize to;
        int padding; // bytes after each source row
    };
    for (const Row &row : {Row{{1, 1}, 0}, Row{{7, 5}, 12}, Row{{64, 3}, 0}, Row{{33, 17}, 4}}) {
        SCOPED_TRACE(row.to.width());
        // Each target pixel covers 4 by 4 source pixels. For 7 by 5 the source is 28 by 20, with a
        // stride of 28 * 4 + 12 = 124 bytes.
        const QSize from = row.to * 4;
        const qsizetype stride = qsizetype(from.width()) * 4 + row.padding;
        QByteArray source = opaqueNoise(from, stride, unsigned(row.to.width()));
        // A block whose sums fall on halves of both parities: 8 and 24 share of 16.
        if (row.to.width() > 1) {
            // One pixel in each of the first two blocks is set and the rest are 0, so the averages
            // are 8 / 16 = 0.5 and 24 / 16 = 1.5. Rounding halves up gives 1 and 2, rounding to
            // even gives 0 and 2, so paths that round differently part here. Two blocks need a
            // target at least 2 wide.
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 8; ++x)
                    for (int c = 0; c < 3; ++c)
                        source[y * stride + 4 * x + c] =
                            char(y == 0 && x % 4 == 0 ? (x < 4 ? 8 : 24) : 0);
        }
        QByteArray shrunk(qsizetype(row.to.width()) * row.to.height() * 4, Qt::Uninitialized);
        EXPECT_TRUE(codec::shrinkQuarter(reinterpret_cast<const uchar *>(source.constData()),
                                         stride, row.to, reinterpret_cast<uchar *>(shrunk.data())));
        const QByteArray expected = codec::resizeRgba(packed(source, from, stride), from, row.to,
                                                      codec::Resampling::average);
        EXPECT_TRUE(shrunk == expected);
    }
}

TEST(FrameCodecTest, ShrinkingByQuartersTellsASingleSeeThroughPixel)
{
    const QSize to(5, 3);
    const QSize from = to * 4;
    const qsizetype stride = qsizetype(from.width()) * 4;
    QByteArray shrunk(qsizetype(to.width()) * to.height() * 4, Qt::Uninitialized);
    // The output buffer is shared by all the calls, as this test looks at the returned flag alone.
    const auto shrink = [&](const QByteArray &source) {
        return codec::shrinkQuarter(reinterpret_cast<const uchar *>(source.constData()), stride, to,
                                    reinterpret_cast<uchar *>(shrunk.data()));
    };
    // 254 among fifteen 255s still averages to 255; the frame is not opaque all the same.
    for (const QPoint pixel : {QPoint(0, 0), QPoint(19, 11), QPoint(9, 6), QPoint(6, 1)}) {
        // The source is 20 by 12, so the first two points are opposite corners and the others lie
        // inside.
        QByteArray source = opaqueNoise(from, stride, 7);
        // The alphas of the block add up to 15 * 255 + 254 = 4079, and 4079 / 16 = 254.94 rounds
        // to 255. The shrunk pixels cannot show the difference, so the flag has to come from the
        // source.
        source[pixel.y() * stride + 4 * pixel.x() + 3] = char(254);
        EXPECT_FALSE(shrink(source)) << pixel.x();
    }
    EXPECT_TRUE(shrink(opaqueNoise(from, stride, 7)));
}

TEST(FrameCodecTest, EncodingFromBgraGivesTheBytesOfTheRgbaEncoder)
{
    struct Row
    {
        QSize size;
        int padding;
        int quality;
    };
    for (const Row &row :
         {Row{{1, 1}, 0, 90}, Row{{64, 48}, 0, 1}, Row{{97, 33}, 8, 75}, Row{{320, 200}, 0, 100}}) {
        SCOPED_TRACE(row.quality);
        const qsizetype stride = qsizetype(row.size.width()) * 4 + row.padding;
        QByteArray bgra = opaqueNoise(row.size, stride, unsigned(row.quality));
        // Copied while the alphas are still 255. The RGBA encoder mixes see-through pixels with
        // white, so a copy taken after the loop below would give another picture.
        QByteArray rgba = packed(bgra, row.size, stride);
        for (qsizetype i = 0; i < rgba.size(); i += 4)
            std::swap(rgba[i], rgba[i + 2]);
        // The alpha of the frame's pixels plays no part.
        for (qsizetype i = 3; i < bgra.size(); i += 4)
            bgra[i] = char(i % 7);
        EXPECT_TRUE(codec::encodeOpaqueBgraJpeg(reinterpret_cast<const uchar *>(bgra.constData()),
                                                stride, row.size, row.quality) ==
                    codec::encodeRgba(rgba, row.size, ImageType::jpeg, row.quality));
    }
    // A valid picture of one pixel, so the quality is the one thing wrong. The rows above show
    // that 1 and 100, the ends of the range, are accepted.
    const QByteArray pixel("\x01\x02\x03\xff", 4);
    for (const int quality : {0, 101})
        EXPECT_THROW(codec::encodeOpaqueBgraJpeg(reinterpret_cast<const uchar *>(pixel.constData()),
                                                 4, QSize(1, 1), quality),
                     ImageCompressorError);
}

TEST(FrameCodecTest, EncodingRowsAsTheyComeGivesTheBytesOfTheWholePicture)
{
    // Handed over in runs of rows of any length, the last one running past the picture's
    // height, the rows make the picture encodeOpaqueBgraJpeg makes of all of them at once.
    const QSize size(97, 61);
    const qsizetype stride = qsizetype(size.width()) * 4 + 8;
    const QByteArray bgra = opaqueNoise(size, stride, 7);
    const auto *pixels = reinterpret_cast<const uchar *>(bgra.constData());
    const QByteArray whole = codec::encodeOpaqueBgraJpeg(pixels, stride, size, 85);
    for (const int run : {1, 7, 16, 30, 61, 64}) {
        SCOPED_TRACE(run);
        codec::OpaqueBgraJpegEncoder encoder(size, 85);
        // The 3 lets the last run ask for more rows than remain: with runs of 30, the one at row
        // 60 offers min(30, 4) = 4 rows where 1 is left. No such rows exist in the buffer, so the
        // encoder has to stop at the picture's height.
        for (int top = 0; top < size.height(); top += run)
            encoder.write(pixels + top * stride, stride, std::min(run, size.height() - top + 3));
        EXPECT_TRUE(encoder.finish() == whole);
    }
    // A picture short of rows is no picture.
    codec::OpaqueBgraJpegEncoder shortOfRows(size, 85);
    // Writes 60 of the 61 rows; finish must then throw instead of returning a shorter picture.
    shortOfRows.write(pixels, stride, size.height() - 1);
    EXPECT_THROW(shortOfRows.finish(), ImageCompressorError);
    // The constructor itself refuses the quality, before a row is written.
    for (const int quality : {0, 101})
        EXPECT_THROW(codec::OpaqueBgraJpegEncoder(size, quality), ImageCompressorError);
}

} // namespace
} // namespace tavrel
