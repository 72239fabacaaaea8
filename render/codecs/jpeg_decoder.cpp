// JPEG through libjpeg-turbo: colour straight to RGBA (JCS_EXT_RGBA), grey kept grey, CMYK and YCCK
// converted by us (libjpeg leaves them alone), a memory limit, and at most kMaxJpegScans scans so that a
// progressive file of endless tiny scans cannot spin. Errors arrive by longjmp: the frames that call
// setjmp hold no object with a destructor.

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <jpeglib.h>

#include "render/codecs/format_decoders.h"

namespace brendosta::render::codecs {
namespace {

constexpr int kMaxJpegScans = 1000;

// pub has to stay the first member: libjpeg hands back only a pointer to it, and error_exit and
// progress cast that pointer to the whole struct to reach jump and message.
struct ErrorManager {
    jpeg_error_mgr pub;
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];
};

// libjpeg requires that this never returns. The text is formatted before the jump, and it lands in
// whichever setjmp filled jump last, so that frame must still be active.
void error_exit(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, err->message);
    std::longjmp(err->jump, 1);
}
// Replaces libjpeg's default, which prints to stderr; the text reaches the caller through message
// instead.
void output_message(j_common_ptr) {}
// Warnings 1 to 100 are only counted; the 101st goes through error_exit and fails the call with
// that warning's text. Trace messages have level 0 or above and do nothing.
void emit_message(j_common_ptr cinfo, int level) {
    // Corrupt-data warnings come at level -1; many of them mean a hostile file. Stop at the first few.
    if (level < 0 && ++cinfo->err->num_warnings > 100) error_exit(cinfo);
}

struct ScanLimit {
    jpeg_progress_mgr pub;
};
// libjpeg calls this hook during its long loops. Scan 1000 still passes and scan 1001 jumps out.
// The jump value 2 is treated like error_exit's 1, since the setjmp tests only ask for non-zero.
void progress(j_common_ptr cinfo) {
    if (!cinfo->is_decompressor) return;
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxJpegScans) {
        std::snprintf(reinterpret_cast<ErrorManager*>(cinfo->err)->message, JMSG_LENGTH_MAX,
                      "more than %d scans", kMaxJpegScans);
        std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 2);
    }
}

// Kept on the heap by the callers, outside the frames that longjmp leaves, so its fields can still
// be read after a jump. created says whether cinfo has to be destroyed.
struct Session {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    ScanLimit limit;
    bool created = false;
};

// The order matters: the error callbacks come before jpeg_create_decompress, which may already
// fail through them, while the memory limit and progress hook come after it, because creating
// clears the rest of cinfo.
void set_up(Session* s, Bytes bytes, std::uint64_t max_memory) {
    s->cinfo.err = jpeg_std_error(&s->err.pub);
    s->err.pub.error_exit = error_exit;
    s->err.pub.output_message = output_message;
    s->err.pub.emit_message = emit_message;
    s->err.message[0] = 0;
    jpeg_create_decompress(&s->cinfo);
    s->created = true;
    s->cinfo.mem->max_memory_to_use = static_cast<long>(std::min<std::uint64_t>(max_memory, 1ull << 40));
    s->limit.pub.progress_monitor = progress;
    s->cinfo.progress = &s->limit.pub;
    // The source reads straight from the caller's bytes without a copy, so they must outlive the
    // session.
    jpeg_mem_src(&s->cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
}

// No RAII from here on: these frames may be left by longjmp.
bool read_header(Session* s, Bytes bytes, bool save_icc) {
    // setjmp returns 0 on the direct call and non-zero when an error jumps back. Clearing created
    // here keeps Guard from destroying cinfo a second time.
    if (setjmp(s->err.jump)) {
        if (s->created) jpeg_destroy_decompress(&s->cinfo);
        s->created = false;
        return false;
    }
    set_up(s, bytes, kMaxDecodeBytes);
    // Has to precede jpeg_read_header, which otherwise drops APP2 segments as it passes them. A
    // segment's length field has 16 bits, so 0xFFFF keeps each one whole.
    if (save_icc) jpeg_save_markers(&s->cinfo, JPEG_APP0 + 2, 0xFFFF);
    jpeg_read_header(&s->cinfo, TRUE);
    return true;
}

// Sets its own jump target, because the one from read_header died when that function returned.
// When libjpeg can't assemble a profile, icc becomes null and the call still succeeds.
bool read_icc(Session* s, JOCTET** icc, unsigned* len) {
    if (setjmp(s->err.jump)) return false;
    if (!jpeg_read_icc_profile(&s->cinfo, icc, len)) *icc = nullptr;
    return true;
}

// Needs a session whose header has been read. The caller's memory limit replaces the one used for
// the header before the large buffers are allocated.
bool start(Session* s, unsigned reduce, std::uint64_t max_memory) {
    if (setjmp(s->err.jump)) return false;
    s->cinfo.mem->max_memory_to_use = static_cast<long>(std::min<std::uint64_t>(max_memory, 1ull << 40));
    const J_COLOR_SPACE in = s->cinfo.jpeg_color_space;
    if (in == JCS_GRAYSCALE) {
        s->cinfo.out_color_space = JCS_GRAYSCALE;
    } else if (in == JCS_CMYK || in == JCS_YCCK) {
        // For YCCK libjpeg undoes only the YCC part, so jpeg_decode has a single four-channel ink
        // case to convert.
        s->cinfo.out_color_space = JCS_CMYK;
    } else {
        s->cinfo.out_color_space = JCS_EXT_RGBA;
    }
    // Scaled sides round up: with reduce 3, a 1000 × 700 image comes out as 125 × 88.
    s->cinfo.scale_num = 1;
    s->cinfo.scale_denom = 1u << reduce;
    // For a multi-scan file this call reads all the scans before it returns, so the scan limit
    // mostly takes effect here.
    jpeg_start_decompress(&s->cinfo);
    return true;
}

bool read_lines(Session* s, std::uint8_t* data, std::size_t stride) {
    if (setjmp(s->err.jump)) return false;
    while (s->cinfo.output_scanline < s->cinfo.output_height) {
        JSAMPROW row = data + std::size_t{s->cinfo.output_scanline} * stride;
        // libjpeg advances output_scanline itself. A call that delivers no row would leave it
        // unchanged, and without the break the loop would not end.
        if (jpeg_read_scanlines(&s->cinfo, &row, 1) != 1) break;
    }
    // Rows a truncated file never delivered stay as they are (zero); the decoder's own choice.
    jpeg_abort_decompress(&s->cinfo);
    return true;
}

// Destroys cinfo on every return path of the callers. It must be declared after the Session's
// owner, since locals are destroyed in reverse order and cinfo must go before its memory does.
class Guard {
  public:
    explicit Guard(Session* s) : s_(s) {}
    ~Guard() {
        if (s_->created) jpeg_destroy_decompress(&s_->cinfo);
    }
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;

  private:
    Session* s_;
};

std::string message(const Session& s) {
    return std::string("JPEG: ") + (s.err.message[0] ? s.err.message : "can't read the file");
}

}  // namespace

Result<ImageHeader> jpeg_header(Bytes bytes) {
    auto s = std::make_unique<Session>();
    Guard guard(s.get());
    if (!read_header(s.get(), bytes, false)) return tl::unexpected(message(*s));
    ImageHeader h;
    h.format = ImageFormat::jpeg;
    h.width = s->cinfo.image_width;
    h.height = s->cinfo.image_height;
    const std::uint64_t px = std::uint64_t{h.width} * h.height;
    h.decode_bytes = px * 4;
    // A progressive (multi-scan) file keeps every coefficient: 2 bytes per sample and component.
    if (s->cinfo.progressive_mode || jpeg_has_multiple_scans(&s->cinfo)) {
        // A progressive 1000 × 1000 image with three components is charged 4,000,000 bytes of RGBA
        // and 6,000,000 of coefficients, 10,000,000 in all.
        h.decode_bytes += px * 2 * static_cast<unsigned>(s->cinfo.num_components);
    }
    return h;
}

IccResult jpeg_icc(Bytes bytes) {
    auto s = std::make_unique<Session>();
    Guard guard(s.get());
    if (!read_header(s.get(), bytes, true)) return tl::unexpected(message(*s));
    JOCTET* icc = nullptr;
    unsigned len = 0;
    if (!read_icc(s.get(), &icc, &len)) return tl::unexpected(message(*s));
    if (icc == nullptr) return std::nullopt;
    // libjpeg allocated the profile with malloc, so it is copied into the vector and then released
    // with free, not delete.
    std::vector<std::uint8_t> out(icc, icc + len);
    std::free(icc);
    return std::optional<std::vector<std::uint8_t>>(std::move(out));
}

Result<Raster> jpeg_decode(Bytes bytes, const DecodeLimits& limits, unsigned reduce) {
    auto s = std::make_unique<Session>();
    Guard guard(s.get());
    if (!read_header(s.get(), bytes, false)) return tl::unexpected(message(*s));
    const bool adobe = s->cinfo.saw_Adobe_marker;
    // A larger hint is clamped to 3, that is 1/8; the caller learns the real reduction from the
    // Raster's size.
    if (!start(s.get(), std::min(reduce, 3u), limits.max_alloc)) return tl::unexpected(message(*s));
    const unsigned comps = static_cast<unsigned>(s->cinfo.output_components);
    const std::uint64_t stride = std::uint64_t{s->cinfo.output_width} * comps;
    // Checked only now because the scaled output size is known once decompression has started, and
    // before the pixel buffer is allocated. The product is taken in 64 bits.
    if (s->cinfo.output_width == 0 || s->cinfo.output_height == 0 ||
        stride * s->cinfo.output_height > limits.max_alloc) {
        return tl::unexpected(std::string("JPEG: the image is too large to decode"));
    }
    Raster out;
    out.width = s->cinfo.output_width;
    out.height = s->cinfo.output_height;
    // Zero filling gives rows that never arrive a defined value: transparent black in RGBA, black
    // in grey.
    out.data.assign(stride * out.height, 0);
    if (!read_lines(s.get(), out.data.data(), stride)) return tl::unexpected(message(*s));
    if (comps == 1) {
        out.layout = RasterLayout::gray;
    } else if (s->cinfo.out_color_space == JCS_CMYK) {
        // Adobe writes CMYK inverted (0 = full ink); others store ink amounts directly.
        const std::size_t n = std::size_t{out.width} * out.height;
        std::vector<std::uint8_t> rgb(n * 3);
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t* p = out.data.data() + i * 4;
            unsigned c = p[0], m = p[1], y = p[2], k = p[3];
            // Brings both conventions to 255 = no ink, the form the products below expect.
            if (!adobe) {
                c = 255 - c;
                m = 255 - m;
                y = 255 - y;
                k = 255 - k;
            }
            // Adding 127 rounds to the nearest value. Stored inks c = 55 and k = 127 without the
            // Adobe marker become 200 and 128, and (25600 + 127) / 255 gives 100.
            rgb[i * 3] = static_cast<std::uint8_t>((c * k + 127) / 255);
            rgb[i * 3 + 1] = static_cast<std::uint8_t>((m * k + 127) / 255);
            rgb[i * 3 + 2] = static_cast<std::uint8_t>((y * k + 127) / 255);
        }
        out.data = std::move(rgb);
        out.layout = RasterLayout::rgb;
    } else {
        out.layout = RasterLayout::rgba;
    }
    return out;
}

}  // namespace brendosta::render::codecs
