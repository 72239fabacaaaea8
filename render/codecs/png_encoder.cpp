/*
 * Encodes 8-bit RGBA rows as a PNG through libpng and hands the bytes to a callback as they are
 * made. encode_png_rgba and encode_png_rows both end in encode_png_rows_to, which owns the libpng
 * structures, the row buffer and the Sink, and calls write_png to drive libpng. libpng calls back
 * into write_fn with finished bytes and into error_fn on failure, and both work on that Sink. A
 * chunk given by the caller is spliced in after IHDR on the way out.
 */
#include <csetjmp>
#include <cstring>

#include <png.h>
#include <zlib.h>

#include "render/codecs/image_encoders.h"

namespace brendosta::render {
namespace {

// The signature and the IHDR chunk, which libpng writes first.
constexpr std::size_t kHeaderBytes = 8 + 12 + 13;

// Both the io pointer and the error pointer of libpng lead here, so it must outlive the
// png_struct. The message is kept here, outside write_png, so that it can be read after the
// longjmp.
struct Sink {
    const PngBytes* out;
    char message[200];
    const PngChunk* after_header = nullptr;  // put in while the bytes are written, not copied in after
    std::vector<std::uint8_t> header;        // the header, held until the chunk follows it
};

void write_fn(png_structp png, png_bytep data, png_size_t n) {
    auto* s = static_cast<Sink*>(png_get_io_ptr(png));
    if (s->after_header) {
        // The header may arrive in several pieces, so 33 bytes are gathered first. With 8 held and
        // 4 arriving, min(4, 25) takes the 4 and the function returns; bytes past the 33rd stay in
        // data and n for the write below.
        const std::size_t take = std::min<std::size_t>(n, kHeaderBytes - s->header.size());
        s->header.insert(s->header.end(), data, data + take);
        data += take;
        n -= take;
        if (s->header.size() < kHeaderBytes) return;
        append_png_chunk(s->header, *s->after_header);
        // Cleared so that later writes skip the gathering and go straight to the output.
        s->after_header = nullptr;
        const bool taken = (*s->out)(s->header);
        s->header = {};
        if (!taken) png_error(png, "the output took no more bytes");
    }
    if (n > 0 && !(*s->out)(std::span<const std::uint8_t>(data, n)))
        png_error(png, "the output took no more bytes");
}
// Must not be null: libpng would then use its own flush, which takes the io pointer for a FILE.
void flush_fn(png_structp) {}
void error_fn(png_structp png, png_const_charp message) {
    auto* s = static_cast<Sink*>(png_get_error_ptr(png));
    // strncpy leaves a message that fills the buffer unterminated, hence the zero written after
    // it.
    std::strncpy(s->message, message, sizeof s->message - 1);
    s->message[sizeof s->message - 1] = 0;
    png_longjmp(png, 1);
}
void warning_fn(png_structp, png_const_charp) {}

// No RAII in this frame: libpng leaves it by longjmp on an error. Rows are asked for one at a time, so
// that a large image is never held a second time whole.
bool write_png(png_structp png, png_infop info, const PngRows& rows, std::uint32_t w, std::uint32_t h,
               const std::uint8_t* icc, std::size_t icc_size, int compression, std::uint8_t* row) {
    // The longjmp in error_fn comes back here with 1, so an error in a libpng call below ends as
    // false.
    if (setjmp(png_jmpbuf(png))) return false;
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_set_compression_level(png, compression);
    if (icc != nullptr) {
        png_set_iCCP(png, info, "ICC Profile", PNG_COMPRESSION_TYPE_BASE, icc,
                     static_cast<png_uint_32>(icc_size));
    }
    png_write_info(png, info);
    for (std::uint32_t y = 0; y < h; ++y) {
        // The callback may fill row and return it, or return pixels of its own and leave row
        // alone.
        png_write_row(png, rows(y, row));
    }
    png_write_end(png, info);
    return true;
}

}  // namespace

void append_png_chunk(std::vector<std::uint8_t>& out, const PngChunk& chunk) {
    // Big-endian, as PNG stores its integers: 13 goes out as 00 00 00 0D.
    auto put32 = [&](std::uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            out.push_back(static_cast<std::uint8_t>(v >> s));
    };
    put32(static_cast<std::uint32_t>(chunk.data.size()));
    // An index, not a pointer, since the inserts may move the buffer. The CRC starts at the type
    // and leaves out the length.
    const std::size_t type_at = out.size();
    out.insert(out.end(), chunk.type.begin(), chunk.type.end());
    out.insert(out.end(), chunk.data.begin(), chunk.data.end());
    const uLong crc = crc32(0L, out.data() + type_at, static_cast<uInt>(4 + chunk.data.size()));
    put32(static_cast<std::uint32_t>(crc));
}

tl::expected<void, std::string> encode_png_rows_to(const PngBytes& out, std::uint32_t width,
                                                   std::uint32_t height, const PngRows& rows,
                                                   std::optional<std::span<const std::uint8_t>> icc,
                                                   int compression, const PngChunk* after_header) {
    if (width == 0 || height == 0)
        return tl::unexpected(std::string("PNG encoding failed: the image is empty"));
    Sink sink{&out, {0}, after_header, {}};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, error_fn, warning_fn);
    if (png == nullptr) return tl::unexpected(std::string("PNG encoding failed: out of memory"));
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return tl::unexpected(std::string("PNG encoding failed: out of memory"));
    }
    png_set_write_fn(png, &sink, write_fn, flush_fn);
    // Allocated here because a longjmp out of write_png would skip the vector's destructor if it
    // lived there.
    std::vector<std::uint8_t> row(std::size_t{width} * 4);
    const bool ok = write_png(png, info, rows, width, height, icc ? icc->data() : nullptr,
                              icc ? icc->size() : 0, compression, row.data());
    // Runs after success and failure alike; the message is in sink and survives it.
    png_destroy_write_struct(&png, &info);
    if (!ok) return tl::unexpected(std::string("PNG encoding failed: ") + sink.message);
    return {};
}

EncodeResult encode_png_rows(std::uint32_t width, std::uint32_t height, const PngRows& rows,
                             std::optional<std::span<const std::uint8_t>> icc, int compression,
                             const PngChunk* after_header) {
    std::vector<std::uint8_t> out;
    auto done = encode_png_rows_to(
        [&](std::span<const std::uint8_t> bytes) {
            out.insert(out.end(), bytes.begin(), bytes.end());
            return true;
        },
        width, height, rows, icc, compression, after_header);
    if (!done) return tl::unexpected(std::move(done.error()));
    return out;
}

EncodeResult encode_png_rgba(std::span<const std::uint8_t> rgba, std::uint32_t width, std::uint32_t height,
                             std::optional<std::span<const std::uint8_t>> icc, int compression) {
    // Widened before multiplying, so that on a 64-bit machine 40000 × 40000 × 4 does not wrap at
    // 32 bits. A longer span is accepted and its tail ignored.
    if (width == 0 || height == 0 || rgba.size() < std::size_t{width} * height * 4) {
        return tl::unexpected(std::string("PNG encoding failed: the image is empty"));
    }
    return encode_png_rows(
        width, height,
        [&](std::uint32_t y, std::uint8_t*) {
            return const_cast<std::uint8_t*>(rgba.data() + std::size_t{y} * width * 4);
        },
        icc, compression);
}

}  // namespace brendosta::render
