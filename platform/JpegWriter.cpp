/*
 * Turns a QImage into JPEG bytes through libjpeg. encodeJpegDefault converts the picture to 8-bit
 * RGB rows and hands them to compress, which writes into a memory buffer that libjpeg allocates. A
 * libjpeg error jumps back into compress, which then returns false, and the caller returns empty
 * bytes.
 */
#include "platform/JpegWriter.h"

#include <QImage>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <jpeglib.h>

namespace quillet::platform
{

namespace
{

// base comes first, so the jpeg_error_mgr pointer libjpeg keeps can be cast back to the whole
// struct in onError.
struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

// libjpeg's default handler ends the process; this one returns to compress().
[[noreturn]] void onError(j_common_ptr info)
{
    std::longjmp(reinterpret_cast<ErrorManager *>(info->err)->jump, 1);
}

// Drops libjpeg's warnings instead of printing them.
void noMessage(j_common_ptr) {}

// Only plain data lives here: a longjmp skips no destructor.
bool compress(const unsigned char *pixels, int width, int height, qsizetype stride,
              unsigned char **buffer, unsigned long *size)
{
    jpeg_compress_struct info;
    ErrorManager errors;
    info.err = jpeg_std_error(&errors.base);
    errors.base.error_exit = onError;
    errors.base.output_message = noMessage;
    // onError's longjmp returns here with a nonzero value.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    jpeg_mem_dest(&info, buffer, size);
    info.image_width = static_cast<JDIMENSION>(width);
    info.image_height = static_cast<JDIMENSION>(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Rows are stride bytes apart, not width*3: a 5-pixel row needs 15 bytes, but QImage pads
        // each line to a multiple of 4, here 16.
        JSAMPROW row = const_cast<JSAMPROW>(pixels + stride * info.next_scanline);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

QByteArray encodeJpegDefault(const QImage &picture)
{
    if (picture.isNull())
        return {};
    const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
    unsigned char *buffer = nullptr;
    unsigned long size = 0;
    const bool ok =
        compress(rgb.constBits(), rgb.width(), rgb.height(), rgb.bytesPerLine(), &buffer, &size);
    QByteArray out;
    if (ok && buffer)
        out = QByteArray(reinterpret_cast<const char *>(buffer), static_cast<qsizetype>(size));
    // The buffer is freed even when compress failed, since libjpeg may already have allocated it;
    // it stays null if libjpeg never did.
    std::free(buffer);
    return out;
}

} // namespace quillet::platform
