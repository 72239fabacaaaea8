// PNG through libpng: 16-bit samples scaled to 8, palettes and low bit depths expanded, transparency
// chunks turned into alpha, grey kept grey. libpng reports errors by longjmp, so the frames that call
// setjmp hold no object with a destructor.

#include <csetjmp>
#include <cstring>

#include <png.h>

#include "render/codecs/format_decoders.h"
#include "render/codecs/png_chunks.h"

namespace brendosta::render::codecs {
namespace {

struct MemReader {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

void read_fn(png_structp png, png_bytep out, png_size_t n) {
    auto* r = static_cast<MemReader*>(png_get_io_ptr(png));
    if (r->size - r->pos < n) png_error(png, "the PNG file ends early");
    std::memcpy(out, r->data + r->pos, n);
    r->pos += n;
}

void error_fn(png_structp png, png_const_charp message) {
    auto* text = static_cast<char*>(png_get_error_ptr(png));
    std::strncpy(text, message, 199);
    text[199] = 0;
    png_longjmp(png, 1);
}
void warning_fn(png_structp, png_const_charp) {}

struct Info {
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int channels = 0;
};

// Reads the header and sets the transformations; no RAII in this frame.
bool read_header(png_structp png, png_infop info, Bytes bytes, const DecodeLimits& limits, bool transform,
                 Info* out) {
    if (setjmp(png_jmpbuf(png))) return false;
    // libpng takes a chunk's buffer at its declared length before it finds the file ends: a file of a
    // hundred bytes would cost hundreds of megabytes.
    if (!png_chunks_before_data_fit(bytes)) png_error(png, "the PNG file ends early");
    png_set_user_limits(png, limits.max_width ? limits.max_width : 0x7FFFFFFF,
                        limits.max_height ? limits.max_height : 0x7FFFFFFF);
    png_set_chunk_malloc_max(
        png, static_cast<png_alloc_size_t>(std::min<std::uint64_t>(limits.max_alloc, 1u << 30)));
    // We read the colour chunks ourselves; libpng would fail on large profiles.
    static const png_byte kIgnored[] = {'i', 'C', 'C', 'P', 0, 'z', 'T', 'X', 't', 0,
                                        'i', 'T', 'X', 't', 0, 't', 'E', 'X', 't', 0};
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, kIgnored, 4);
    png_read_info(png, info);
    out->width = png_get_image_width(png, info);
    out->height = png_get_image_height(png, info);
    if (!transform) return true;
    const int color = png_get_color_type(png, info);
    const int depth = png_get_bit_depth(png, info);
    if (depth == 16) png_set_scale_16(png);
    if (color == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (color == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (png_get_valid(png, info, PNG_INFO_tRNS)) png_set_tRNS_to_alpha(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    out->channels = png_get_channels(png, info);
    return true;
}

// One row at a time into the reducer: the full-size image is never held.
bool read_rows_reduced(png_structp png, png_bytep row, png_uint_32 height, RasterReducer* reducer) {
    if (setjmp(png_jmpbuf(png))) return false;
    for (png_uint_32 y = 0; y < height; ++y) {
        png_read_row(png, row, nullptr);
        reducer->add_row(row);
    }
    png_read_end(png, nullptr);
    return true;
}

bool read_rows(png_structp png, png_infop info, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    (void)info;
    return true;
}

class PngRead {
  public:
    PngRead(Bytes bytes) : reader_{bytes.data(), bytes.size(), 0} {
        message_[0] = 0;
        png_ = png_create_read_struct(PNG_LIBPNG_VER_STRING, message_, error_fn, warning_fn);
        if (png_) info_ = png_create_info_struct(png_);
        if (png_ && info_) png_set_read_fn(png_, &reader_, read_fn);
    }
    ~PngRead() { png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr); }
    PngRead(const PngRead&) = delete;
    PngRead& operator=(const PngRead&) = delete;
    bool ok() const { return png_ && info_; }
    png_structp png() { return png_; }
    png_infop info() { return info_; }
    std::string error() const {
        return message_[0] ? std::string("PNG: ") + message_ : "PNG: can't read the file";
    }

  private:
    MemReader reader_;
    char message_[200];
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

}  // namespace

Result<ImageHeader> png_header(Bytes bytes) {
    PngRead r(bytes);
    if (!r.ok()) return tl::unexpected(std::string("PNG: out of memory"));
    Info info;
    if (!read_header(r.png(), r.info(), bytes, DecodeLimits{0, 0, kMaxDecodeBytes}, false, &info)) {
        return tl::unexpected(r.error());
    }
    ImageHeader h;
    h.format = ImageFormat::png;
    h.width = info.width;
    h.height = info.height;
    h.decode_bytes = std::uint64_t{info.width} * info.height * 4;
    return h;
}

Result<Raster> png_decode(Bytes bytes, const DecodeLimits& limits, unsigned reduce) {
    PngRead r(bytes);
    if (!r.ok()) return tl::unexpected(std::string("PNG: out of memory"));
    Info info;
    if (!read_header(r.png(), r.info(), bytes, limits, true, &info)) return tl::unexpected(r.error());
    const std::uint64_t stride = std::uint64_t{info.width} * static_cast<unsigned>(info.channels);
    if (info.width == 0 || info.height == 0 || info.channels < 1 || info.channels > 4 ||
        stride * info.height > limits.max_alloc) {
        return tl::unexpected(std::string("PNG: the image is too large to decode"));
    }
    Raster out;
    out.width = info.width;
    out.height = info.height;
    static constexpr RasterLayout kLayouts[] = {RasterLayout::gray, RasterLayout::gray_alpha,
                                                RasterLayout::rgb, RasterLayout::rgba};
    out.layout = kLayouts[info.channels - 1];
    // Interlaced rows come in seven passes over the whole image: those are reduced after the decode.
    if (reduce > 0 && png_get_interlace_type(r.png(), r.info()) == PNG_INTERLACE_NONE) {
        RasterReducer reducer(info.width, info.height, out.layout, reduce);
        std::vector<png_byte> row(stride);
        if (!read_rows_reduced(r.png(), row.data(), info.height, &reducer)) return tl::unexpected(r.error());
        return reducer.take();
    }
    out.data.resize(stride * info.height);
    std::vector<png_bytep> rows(info.height);
    for (png_uint_32 y = 0; y < info.height; ++y)
        rows[y] = out.data.data() + y * stride;
    if (!read_rows(r.png(), r.info(), rows.data())) return tl::unexpected(r.error());
    return out;
}

}  // namespace brendosta::render::codecs
