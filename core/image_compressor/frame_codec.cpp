#include "core/image_compressor/frame_codec.h"

#include "core/image_compressor/image_processing_error.h"

#include <QImage>

#include <csetjmp>
#include <cstdint>
#include <cstdio> // before jpeglib.h, which uses FILE
#include <cstdlib>
#include <cstring>
#include <string>

#include <jpeglib.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace tavrel::codec {
namespace {

struct EncodeErrors
{
    jpeg_error_mgr errors;
    std::jmp_buf failed;
    char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void stopEncoding(j_common_ptr info)
{
    auto &errors = *reinterpret_cast<EncodeErrors *>(info->err);
    (*info->err->format_message)(info, errors.message);
    std::longjmp(errors.failed, 1);
}

void printNoMessage(j_common_ptr) {}

// Qt's writer records the picture's resolution in dots per inch.
UINT16 dotsPerInch(int dotsPerMeter)
{
    return UINT16(qRound(dotsPerMeter * 2.54 / 100));
}

// Plain C data only between setjmp and longjmp: nothing here has a destructor to skip.
bool encodeRows(const uchar *pixels, qsizetype stride, QSize size, int quality, QSize dotsPerMeter,
                unsigned char **encoded, unsigned long *encodedSize, char *message)
{
    jpeg_compress_struct info{};
    EncodeErrors errors{};
    info.err = jpeg_std_error(&errors.errors);
    errors.errors.error_exit = stopEncoding;
    errors.errors.output_message = printNoMessage;
    if (setjmp(errors.failed)) {
        jpeg_destroy_compress(&info);
        std::snprintf(message, JMSG_LENGTH_MAX, "%s", errors.message);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, encoded, encodedSize);
    info.image_width = JDIMENSION(size.width());
    info.image_height = JDIMENSION(size.height());
    info.input_components = 4;
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    info.density_unit = 1;
    info.X_density = dotsPerInch(dotsPerMeter.width());
    info.Y_density = dotsPerInch(dotsPerMeter.height());
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(pixels + qsizetype(info.next_scanline) * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

// sum / 16 rounded, a half to the even neighbour, for each of the 16-bit sums.
#if defined(__SSE2__)
__m128i roundedSixteenths(__m128i sums)
{
    const __m128i odd = _mm_and_si128(_mm_srli_epi16(sums, 4), _mm_set1_epi16(1));
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(sums, _mm_set1_epi16(7)), odd), 4);
}
#else
unsigned roundedSixteenth(unsigned sum)
{
    return (sum + 7 + ((sum >> 4) & 1)) >> 4;
}
#endif

} // namespace

bool shrinkQuarter(const uchar *from, qsizetype fromStride, QSize to, uchar *out)
{
    // 16 bytes at most 4080, so 16 bits hold every sum.
    constexpr unsigned kOpaqueSum = 16 * 255;
    const int width = to.width();
    bool opaque = true;
    for (int y = 0; y < to.height(); ++y) {
        const uchar *const r0 = from + qsizetype(4 * y) * fromStride;
        const uchar *const r1 = r0 + fromStride;
        const uchar *const r2 = r1 + fromStride;
        const uchar *const r3 = r2 + fromStride;
        uchar *const line = out + qsizetype(y) * width * 4;
#if defined(__SSE2__)
        // Four source pixels of four rows give one output pixel; two output pixels at a time,
        // the rows fetched ahead as the frame is far larger than any cache.
        const __m128i zero = _mm_setzero_si128();
        const uchar *const rows[4] = {r0, r1, r2, r3};
        __m128i alphas = _mm_set1_epi16(short(kOpaqueSum));
        int x = 0;
        const auto columnSums = [&](int pixel, int row) {
            const __m128i four =
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[row] + 16 * pixel));
            return _mm_add_epi16(_mm_unpacklo_epi8(four, zero), _mm_unpackhi_epi8(four, zero));
        };
        for (; x + 1 < width; x += 2) {
            for (const uchar *row : rows)
                _mm_prefetch(reinterpret_cast<const char *>(row + 16 * x + 512), _MM_HINT_T0);
            __m128i first = columnSums(x, 0);
            __m128i second = columnSums(x + 1, 0);
            for (int row = 1; row < 4; ++row) {
                first = _mm_add_epi16(first, columnSums(x, row));
                second = _mm_add_epi16(second, columnSums(x + 1, row));
            }
            const __m128i sums =
                _mm_add_epi16(_mm_unpacklo_epi64(first, second), _mm_unpackhi_epi64(first, second));
            alphas = _mm_and_si128(alphas, sums);
            _mm_storel_epi64(reinterpret_cast<__m128i *>(line + 4 * x),
                             _mm_packus_epi16(roundedSixteenths(sums), zero));
        }
        for (; x < width; ++x) {
            __m128i sums = columnSums(x, 0);
            for (int row = 1; row < 4; ++row)
                sums = _mm_add_epi16(sums, columnSums(x, row));
            sums = _mm_add_epi16(sums, _mm_srli_si128(sums, 8));
            // The upper half repeats the pixel, so the alpha check below sees it in both.
            sums = _mm_unpacklo_epi64(sums, sums);
            alphas = _mm_and_si128(alphas, sums);
            const int pixel = _mm_cvtsi128_si32(_mm_packus_epi16(roundedSixteenths(sums), zero));
            std::memcpy(line + 4 * x, &pixel, sizeof pixel);
        }
        opaque = opaque && (_mm_extract_epi16(alphas, 3) & 0xffff) == int(kOpaqueSum) &&
                 (_mm_extract_epi16(alphas, 7) & 0xffff) == int(kOpaqueSum);
#else
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 4; ++c) {
                unsigned sum = 0;
                for (const uchar *row : {r0, r1, r2, r3})
                    sum += unsigned(row[16 * x + c]) + row[16 * x + 4 + c] + row[16 * x + 8 + c] +
                           row[16 * x + 12 + c];
                line[4 * x + c] = uchar(roundedSixteenth(sum));
                if (c == 3)
                    opaque = opaque && sum == kOpaqueSum;
            }
        }
#endif
    }
    return opaque;
}

QByteArray encodeOpaqueBgraJpeg(const uchar *pixels, qsizetype stride, QSize size, int quality)
{
    if (quality < 1 || quality > 100)
        throw ImageCompressorError("JPEG quality must lie between 1 and 100, not " +
                                   std::to_string(quality) + ".");
    if (size.isEmpty())
        throw ImageCompressorError("The picture could not be encoded as JPEG: it is empty.");
    // The resolution a picture of these pixels gets by default, as encodeRgba's picture has.
    const QImage header(pixels, size.width(), size.height(), stride, QImage::Format_ARGB32);
    unsigned char *encoded = nullptr;
    unsigned long encodedSize = 0;
    char message[JMSG_LENGTH_MAX] = {};
    const bool done = encodeRows(pixels, stride, size, quality,
                                 QSize(header.dotsPerMeterX(), header.dotsPerMeterY()), &encoded,
                                 &encodedSize, message);
    QByteArray result;
    if (done)
        result = QByteArray(reinterpret_cast<const char *>(encoded), qsizetype(encodedSize));
    std::free(encoded);
    if (!done)
        throw ImageCompressorError(std::string("The picture could not be encoded as JPEG: ") +
                                   message);
    return result;
}

} // namespace tavrel::codec
