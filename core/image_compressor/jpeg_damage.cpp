#include "core/image_compressor/jpeg_damage.h"

#include <csetjmp>
#include <cstdio> // before jpeglib.h, which uses FILE

#include <jpeglib.h>
// After jpeglib.h, which it needs.
#include <jerror.h>

namespace tavrel::codec {
namespace {

// libjpeg hands its callbacks the error manager; the check around it is found from there.
struct DamageCheck
{
    jpeg_error_mgr errors;
    std::jmp_buf failed;
    bool damaged;
};

DamageCheck &damageCheckOf(j_common_ptr info)
{
    return *reinterpret_cast<DamageCheck *>(info->err);
}

// The warnings libjpeg gives for data it had to fill in or skip.
bool isDamageWarning(int code)
{
    switch (code) {
    case JWRN_EXTRANEOUS_DATA:
    case JWRN_HIT_MARKER:
    case JWRN_HUFF_BAD_CODE:
    case JWRN_ARITH_BAD_CODE:
    case JWRN_MUST_RESYNC:
    case JWRN_JPEG_EOF:
    case JWRN_BOGUS_ICC:
        return true;
    default:
        return false;
    }
}

void noteMessage(j_common_ptr info, int level)
{
    if (level >= 0)
        return; // trace messages
    ++info->err->num_warnings;
    if (isDamageWarning(info->err->msg_code))
        damageCheckOf(info).damaged = true;
}

void printNothing(j_common_ptr) {}

[[noreturn]] void stopDecoding(j_common_ptr info)
{
    std::longjmp(damageCheckOf(info).failed, 1);
}

} // namespace

// Plain C data only between setjmp and longjmp: nothing here has a destructor to skip.
bool hasDamagedJpegData(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return false;
    jpeg_decompress_struct info{};
    DamageCheck check{};
    info.err = jpeg_std_error(&check.errors);
    check.errors.error_exit = stopDecoding;
    check.errors.emit_message = noteMessage;
    check.errors.output_message = printNothing;
    if (setjmp(check.failed)) {
        jpeg_destroy_decompress(&info);
        return check.damaged;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, reinterpret_cast<const unsigned char *>(bytes.constData()),
                 static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(&info, TRUE);
    // Every bit of the scan is decoded whatever the scale; at 1/8 each block gives one pixel.
    info.scale_num = 1;
    info.scale_denom = 8;
    info.dct_method = JDCT_IFAST;
    info.do_fancy_upsampling = FALSE;
    info.do_block_smoothing = FALSE;
    jpeg_start_decompress(&info);
    JSAMPARRAY row = (*info.mem->alloc_sarray)(
        reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
        info.output_width * static_cast<JDIMENSION>(info.output_components), 1);
    while (info.output_scanline < info.output_height)
        jpeg_read_scanlines(&info, row, 1);
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return check.damaged;
}

} // namespace tavrel::codec
