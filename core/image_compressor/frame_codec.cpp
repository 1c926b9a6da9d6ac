/*
 * Shrinks painted frames to a quarter of each side and encodes opaque B, G, R, A rows as JPEG
 * through libjpeg. An encoder is started by its constructor, fed rows from top to bottom by write
 * and closed by finish, with libjpeg's state, the error text and the output buffer kept together
 * in State. libjpeg reports a fatal error by a jump back into the small helper that called it; the
 * helper returns false, and only then does C++ code throw.
 */
#include "core/image_compressor/frame_codec.h"

#include "core/image_compressor/image_processing_error.h"

#include <QImage>

#include <csetjmp>
#include <cstddef>
#include <cstdint>
#include <cstdio> // before jpeglib.h, which uses FILE
#include <cstdlib>
#include <cstring>
#include <string>

#include <jpeglib.h>
// needs the types of jpeglib.h
#include <jerror.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#include <xmmintrin.h>
#endif

namespace tavrel::codec {
namespace {

// The error manager must stay first: libjpeg holds a pointer to it alone, and stopEncoding casts
// that pointer back to the whole record.
struct EncodeErrors
{
    jpeg_error_mgr errors;
    std::jmp_buf failed;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that its error_exit does not return. The jump lands in the latest setjmp on
// this record, so every helper that calls libjpeg sets its own first; a jump into a function that
// has already returned is undefined.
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
    // An inch is 2.54 cm, so 3780 dots per metre give 96.012 and are recorded as 96.
    return UINT16(qRound(dotsPerMeter * 2.54 / 100));
}

// sum / 16 rounded, a half to the even neighbour, for each of the 16-bit sums.
#if defined(__SSE2__)
__m128i roundedSixteenths(__m128i sums)
{
    // The lowest bit of the truncated quotient decides the halves. A sum of 24 (1.5) has the odd
    // quotient 1, so 24 + 7 + 1 = 32 gives 2; a sum of 40 (2.5) has the even quotient 2, so 40 + 7
    // = 47 also gives 2.
    const __m128i odd = _mm_and_si128(_mm_srli_epi16(sums, 4), _mm_set1_epi16(1));
    return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(sums, _mm_set1_epi16(7)), odd), 4);
}
#else
// Must round exactly as the SSE2 version does, or the output would depend on the build.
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
        // Collects the sums by bitwise AND. 4080 is 0xFF0 and no sum exceeds it, so a lane keeps
        // 0xFF0 only if every sum in it was exactly 4080; one alpha of 254 makes 4079 and clears a
        // bit.
        __m128i alphas = _mm_set1_epi16(short(kOpaqueSum));
        int x = 0;
        const auto columnSums = [&](int pixel, int row) {
            const __m128i four =
                _mm_loadu_si128(reinterpret_cast<const __m128i *>(rows[row] + 16 * pixel));
            // Widens the 16 bytes to 16 bits and adds pixel 0 to 2 and pixel 1 to 3, which leaves
            // two partial sums per channel, one in each half.
            return _mm_add_epi16(_mm_unpacklo_epi8(four, zero), _mm_unpackhi_epi8(four, zero));
        };
        for (; x + 1 < width; x += 2) {
            // The address may lie past the end of the frame; a prefetch there does not fault.
            for (const uchar *row : rows)
                _mm_prefetch(reinterpret_cast<const char *>(row + 16 * x + 512), _MM_HINT_T0);
            __m128i first = columnSums(x, 0);
            __m128i second = columnSums(x + 1, 0);
            for (int row = 1; row < 4; ++row) {
                first = _mm_add_epi16(first, columnSums(x, row));
                second = _mm_add_epi16(second, columnSums(x + 1, row));
            }
            // Pairs the low halves and the high halves of both blocks, so one addition finishes
            // both: the first pixel's four sums end up low, the second's high.
            const __m128i sums =
                _mm_add_epi16(_mm_unpacklo_epi64(first, second), _mm_unpackhi_epi64(first, second));
            alphas = _mm_and_si128(alphas, sums);
            // Narrows the eight means to bytes and stores just those 8, so nothing past the second
            // pixel is touched.
            _mm_storel_epi64(reinterpret_cast<__m128i *>(line + 4 * x),
                             _mm_packus_epi16(roundedSixteenths(sums), zero));
        }
        // The last pixel of an odd width, done alone so that no read or write runs past the row.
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
        // Lanes 3 and 7 hold the fourth byte of the two pixels; the other lanes are colours and
        // are not looked at.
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

namespace {

// The encoded bytes in a buffer of our own: libjpeg's memory destination tells where its buffer
// is only once the picture is finished, so an encoder given up half way could not free it.
struct Destination
{
    jpeg_destination_mgr manager; // first, as libjpeg sees only it
    unsigned char *bytes;
    std::size_t capacity;
    std::size_t size;
};

// Valid only because the manager is the first member of Destination.
Destination &destinationOf(j_compress_ptr info)
{
    return *reinterpret_cast<Destination *>(info->dest);
}

// Takes libjpeg's own error path, so a failed allocation reaches the caller with a message like
// any other encoding error.
[[noreturn]] void outOfMemory(j_compress_ptr info)
{
    info->err->msg_code = JERR_OUT_OF_MEMORY;
    (*info->err->error_exit)(reinterpret_cast<j_common_ptr>(info));
    std::abort(); // error_exit does not return
}

void startDestination(j_compress_ptr info)
{
    Destination &destination = destinationOf(info);
    constexpr std::size_t kFirstCapacity = 256 * 1024;
    // libjpeg calls this from jpeg_start_compress, so a failure here jumps back into
    // startEncoding.
    destination.bytes = static_cast<unsigned char *>(std::malloc(kFirstCapacity));
    if (!destination.bytes)
        outOfMemory(info);
    destination.capacity = kFirstCapacity;
    destination.manager.next_output_byte = destination.bytes;
    destination.manager.free_in_buffer = kFirstCapacity;
}

// Called when the buffer is full.
boolean growDestination(j_compress_ptr info)
{
    Destination &destination = destinationOf(info);
    // libjpeg calls this only with the whole buffer used, and its position fields are not to be
    // relied on at that point; the capacity is the number of bytes written.
    const std::size_t used = destination.capacity;
    auto *grown = static_cast<unsigned char *>(std::realloc(destination.bytes, 2 * used));
    // A failed realloc leaves the old block alive and still held by the destination, so release
    // can free it.
    if (!grown)
        outOfMemory(info);
    destination.bytes = grown;
    destination.capacity = 2 * used;
    // Writing goes on behind the old content: 256 KiB grow to 512 KiB with the second 256 KiB
    // free.
    destination.manager.next_output_byte = grown + used;
    destination.manager.free_in_buffer = used;
    return TRUE;
}

void finishDestination(j_compress_ptr info)
{
    Destination &destination = destinationOf(info);
    // Runs inside jpeg_finish_compress; until then size stays 0.
    destination.size = destination.capacity - destination.manager.free_in_buffer;
}

} // namespace

// All that must outlive a single call. libjpeg keeps pointers to the error manager and the
// destination, so a State must not be moved or copied once started.
struct OpaqueBgraJpegEncoder::State
{
    jpeg_compress_struct info{};
    EncodeErrors errors{};
    Destination destination{};
    bool created = false;
};

namespace {

// Plain C data only between setjmp and longjmp: nothing here has a destructor to skip.
bool startEncoding(OpaqueBgraJpegEncoder::State &state, QSize size, int quality, QSize dotsPerMeter)
{
    jpeg_compress_struct &info = state.info;
    // The error manager has to be in place before jpeg_create_compress, which can already fail.
    info.err = jpeg_std_error(&state.errors.errors);
    state.errors.errors.error_exit = stopEncoding;
    state.errors.errors.output_message = printNoMessage;
    // A libjpeg error makes setjmp return a second time, now with 1, and the helper reports the
    // failure.
    if (setjmp(state.errors.failed))
        return false;
    jpeg_create_compress(&info);
    state.created = true;
    // The destination is attached after creation, because jpeg_create_compress clears the record
    // apart from a few fields such as err.
    state.destination.manager.init_destination = startDestination;
    state.destination.manager.empty_output_buffer = growDestination;
    state.destination.manager.term_destination = finishDestination;
    info.dest = &state.destination.manager;
    info.image_width = JDIMENSION(size.width());
    info.image_height = JDIMENSION(size.height());
    info.input_components = 4;
    // Four bytes a pixel with the fourth ignored, which spares the swap to R, G, B. It must be set
    // before jpeg_set_defaults, which picks the JPEG's colour space from it.
    info.in_color_space = JCS_EXT_BGRX;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    // Unit 1 means dots per inch. The density comes after jpeg_set_defaults, which would reset it.
    info.density_unit = 1;
    info.X_density = dotsPerInch(dotsPerMeter.width());
    info.Y_density = dotsPerInch(dotsPerMeter.height());
    jpeg_start_compress(&info, TRUE);
    return true;
}

bool encodeRows(OpaqueBgraJpegEncoder::State &state, const uchar *rows, qsizetype stride, int count)
{
    jpeg_compress_struct &info = state.info;
    if (setjmp(state.errors.failed))
        return false;
    // next_scanline counts the rows taken over all calls, so surplus rows end the loop instead of
    // reaching libjpeg.
    for (int y = 0; y < count && info.next_scanline < info.image_height; ++y) {
        // libjpeg's row type is not const, but the compressor only reads the row.
        JSAMPROW row = const_cast<JSAMPROW>(rows + qsizetype(y) * stride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    return true;
}

bool finishEncoding(OpaqueBgraJpegEncoder::State &state)
{
    if (setjmp(state.errors.failed))
        return false;
    // Encodes what is still buffered, writes the end marker and calls finishDestination, which
    // sets the size.
    jpeg_finish_compress(&state.info);
    return true;
}

[[noreturn]] void encodingFailed(const OpaqueBgraJpegEncoder::State &state)
{
    // Called from outside the helpers, so no exception passes through libjpeg's C frames.
    throw ImageCompressorError(std::string("The picture could not be encoded as JPEG: ") +
                               state.errors.message);
}

} // namespace

OpaqueBgraJpegEncoder::OpaqueBgraJpegEncoder(QSize size, int quality)
    : m_state(std::make_unique<State>()), m_size(size)
{
    if (quality < 1 || quality > 100)
        throw ImageCompressorError("JPEG quality must lie between 1 and 100, not " +
                                   std::to_string(quality) + ".");
    if (size.isEmpty())
        throw ImageCompressorError("The picture could not be encoded as JPEG: it is empty.");
    // The resolution a picture of these pixels gets by default, as encodeRgba's picture has;
    // a QImage's default does not depend on its size.
    const QImage header(1, 1, QImage::Format_ARGB32);
    if (!startEncoding(*m_state, size, quality,
                       QSize(header.dotsPerMeterX(), header.dotsPerMeterY()))) {
        // The destructor does not run for an object whose constructor throws, so what libjpeg and
        // malloc handed out is released by hand here.
        const std::string message = m_state->errors.message;
        release();
        throw ImageCompressorError("The picture could not be encoded as JPEG: " + message);
    }
}

OpaqueBgraJpegEncoder::~OpaqueBgraJpegEncoder()
{
    release();
}

void OpaqueBgraJpegEncoder::release()
{
    // Only a created record may be destroyed. The output buffer comes from malloc, not from
    // libjpeg's pools, so it is freed separately, and the resets make a second call harmless.
    if (m_state->created)
        jpeg_destroy_compress(&m_state->info);
    m_state->created = false;
    std::free(m_state->destination.bytes);
    m_state->destination.bytes = nullptr;
}

void OpaqueBgraJpegEncoder::write(const uchar *rows, qsizetype stride, int count)
{
    if (!encodeRows(*m_state, rows, stride, count))
        encodingFailed(*m_state);
}

QByteArray OpaqueBgraJpegEncoder::finish()
{
    // Checked here because libjpeg would otherwise stop with an error of its own about missing
    // scan lines.
    if (int(m_state->info.next_scanline) != m_size.height())
        throw ImageCompressorError("The picture could not be encoded as JPEG: it lacks rows.");
    if (!finishEncoding(*m_state))
        encodingFailed(*m_state);
    // A deep copy, so the JPEG outlives the encoder's buffer.
    return QByteArray(reinterpret_cast<const char *>(m_state->destination.bytes),
                      qsizetype(m_state->destination.size));
}

QByteArray encodeOpaqueBgraJpeg(const uchar *pixels, qsizetype stride, QSize size, int quality)
{
    OpaqueBgraJpegEncoder encoder(size, quality);
    encoder.write(pixels, stride, size.height());
    return encoder.finish();
}

} // namespace tavrel::codec
