#pragma once

#include <QByteArray>
#include <QSize>
#include <QtGlobal>

#include <memory>

// The slide export's own path from a painted frame to its JPEG: the frame's pixels are read in
// place, in the painter's byte order, with no copy, byte swap or thread pool of their own. Both
// give exactly the bytes of resizeRgba and encodeRgba, which stay the general path.
namespace tavrel::codec {

// Shrinks 4-byte pixels to a quarter of each side: every output byte is the mean of its 4 x 4
// source bytes, halves rounded to even, as resizeRgba's average gives at that ratio. `from` holds
// 4 * to.height() rows of 16 * to.width() bytes, `fromStride` bytes apart; `to` rows are
// 4 * to.width() bytes, packed. Returns whether every fourth byte (the alpha of B, G, R, A and
// R, G, B, A pixels) was 255 in all source pixels.
bool shrinkQuarter(const uchar *from, qsizetype fromStride, QSize to, uchar *out);

// Encodes opaque pixels stored B, G, R, A (the alpha ignored) as JPEG: the bytes encodeRgba
// writes for the same picture in R, G, B, A. Rows are `stride` bytes apart. Throws
// ImageCompressorError when libjpeg refuses the picture or the quality lies outside 1 to 100.
QByteArray encodeOpaqueBgraJpeg(const uchar *pixels, qsizetype stride, QSize size, int quality);

// The same a few rows at a time, as they are made, so the rows need not be kept until the
// picture is whole: the bytes encodeOpaqueBgraJpeg writes for all of them. Throws
// ImageCompressorError as it does, from the call that meets the fault.
class OpaqueBgraJpegEncoder final
{
public:
    OpaqueBgraJpegEncoder(QSize size, int quality);
    ~OpaqueBgraJpegEncoder();
    OpaqueBgraJpegEncoder(const OpaqueBgraJpegEncoder &) = delete;
    OpaqueBgraJpegEncoder &operator=(const OpaqueBgraJpegEncoder &) = delete;

    // The next `count` rows, `stride` bytes apart; rows past the picture's height are ignored.
    void write(const uchar *rows, qsizetype stride, int count);
    // Once every row is written: the JPEG.
    QByteArray finish();

    struct State;

private:
    void release();

    std::unique_ptr<State> m_state;
    QSize m_size;
};

} // namespace tavrel::codec
