/*
 * Compresses opaque RGB rows into a JPEG in memory. The outer function checks the size, installs
 * the error callbacks and calls compress, which makes the libjpeg calls that may end in a longjmp.
 * The Session belongs to the outer frame, so its buffer and flags survive such a jump. Cleanup
 * follows on success and failure alike: destroy the compressor, copy the bytes or the error text,
 * free the buffer.
 */
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

#include <jpeglib.h>

#include "render/codecs/image_encoders.h"

namespace brendosta::render {
namespace {

// pub must stay first, as error_exit casts libjpeg's pointer to it back to this struct.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

void error_exit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}
void output_message(j_common_ptr) {}

struct Session {
    jpeg_compress_struct cinfo;
    ErrorManager err;
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    bool created = false;
};

// No RAII in this frame: libjpeg leaves it by longjmp on an error.
bool compress(Session* s, const std::uint8_t* rgb, std::uint32_t w, std::uint32_t h, int quality,
              const std::uint8_t* icc, std::size_t icc_size) {
    if (setjmp(s->err.jump)) return false;
    jpeg_create_compress(&s->cinfo);
    s->created = true;
    // With a null buffer and size 0, libjpeg allocates the output with malloc and grows it as
    // needed.
    jpeg_mem_dest(&s->cinfo, &s->buffer, &s->size);
    s->cinfo.image_width = w;
    s->cinfo.image_height = h;
    s->cinfo.input_components = 3;
    s->cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&s->cinfo);
    // Must follow jpeg_set_defaults, which resets the quality tables; TRUE keeps their entries
    // within baseline's 8 bits.
    jpeg_set_quality(&s->cinfo, quality, TRUE);
    jpeg_start_compress(&s->cinfo, TRUE);
    // The profile markers are only accepted between the start and the first scanline.
    if (icc != nullptr) jpeg_write_icc_profile(&s->cinfo, icc, static_cast<unsigned>(icc_size));
    while (s->cinfo.next_scanline < h) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb + std::size_t{s->cinfo.next_scanline} * w * 3);
        jpeg_write_scanlines(&s->cinfo, &row, 1);
    }
    jpeg_finish_compress(&s->cinfo);
    return true;
}

}  // namespace

EncodeResult encode_jpeg_rgb(std::span<const std::uint8_t> rgb, std::uint32_t width, std::uint32_t height,
                             int quality, std::optional<std::span<const std::uint8_t>> icc) {
    // 65500 is libjpeg's own side limit. A 100 × 50 image needs at least 15,000 bytes; extra bytes
    // are ignored.
    if (width == 0 || height == 0 || width > 65500 || height > 65500 ||
        rgb.size() < std::size_t{width} * height * 3) {
        return tl::unexpected(std::string("JPEG encoding failed: the image size is not supported"));
    }
    Session s{};
    s.cinfo.err = jpeg_std_error(&s.err.pub);
    s.err.pub.error_exit = error_exit;
    s.err.pub.output_message = output_message;
    s.err.message[0] = 0;
    const bool ok =
        compress(&s, rgb.data(), width, height, quality, icc ? icc->data() : nullptr, icc ? icc->size() : 0);
    if (s.created) jpeg_destroy_compress(&s.cinfo);
    EncodeResult out =
        ok ? EncodeResult(std::vector<std::uint8_t>(s.buffer, s.buffer + s.size))
           : EncodeResult(tl::unexpected(std::string("JPEG encoding failed: ") + s.err.message));
    std::free(s.buffer);
    return out;
}

}  // namespace brendosta::render
