// TIFF through libtiff's RGBA interface (the first directory), every single allocation of libtiff
// capped, its messages kept out of the process-wide handlers.

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include <tiffio.h>

#include "render/codecs/format_decoders.h"

namespace brendosta::render::codecs {
namespace {

// The in-memory file behind libtiff's callbacks; it borrows the bytes. pos may lie past size after
// a seek, which read_proc allows for.
struct MemFile {
    const std::uint8_t* data;
    std::size_t size;
    toff_t pos;
};

tsize_t read_proc(thandle_t h, tdata_t buf, tsize_t n) {
    auto* f = static_cast<MemFile*>(h);
    // Must come before the subtraction below, which would wrap around when pos is past the end.
    if (n <= 0 || f->pos >= f->size) return 0;
    // A read across the end is cut short: with 10 bytes in all and pos at 8, a request for 4 gets
    // 2, and libtiff sees the short count.
    const std::size_t k = std::min<std::size_t>(static_cast<std::size_t>(n), f->size - f->pos);
    std::memcpy(buf, f->data + f->pos, k);
    f->pos += k;
    return static_cast<tsize_t>(k);
}
tsize_t write_proc(thandle_t, tdata_t, tsize_t) {
    return 0;
}
toff_t seek_proc(thandle_t h, toff_t off, int whence) {
    auto* f = static_cast<MemFile*>(h);
    toff_t base = 0;
    if (whence == SEEK_CUR) base = f->pos;
    if (whence == SEEK_END) base = f->size;
    // toff_t is unsigned, so base + off could wrap to a small position; such a seek fails and
    // leaves pos unchanged.
    if (off > ~toff_t{0} - base) return static_cast<toff_t>(-1);
    f->pos = base + off;
    return f->pos;
}
// Nothing to release: the bytes belong to the caller.
int close_proc(thandle_t) {
    return 0;
}
toff_t size_proc(thandle_t h) {
    return static_cast<MemFile*>(h)->size;
}
// Zero tells libtiff that mapping is not available, so it goes through read_proc.
int map_proc(thandle_t, tdata_t*, toff_t*) {
    return 0;
}
void unmap_proc(thandle_t, tdata_t, toff_t) {}

// Keeps the first message and ignores later ones. The 200 must match the size of message_ in Tiff.
// A nonzero return tells libtiff the error is handled, so the process-wide handler is not called.
int error_handler(TIFF*, void* user, const char*, const char* fmt, va_list ap) {
    auto* text = static_cast<char*>(user);
    if (text[0] == 0) std::vsnprintf(text, 200, fmt, ap);
    return 1;
}
int warning_handler(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// Owns the libtiff handle for one decode. libtiff keeps the addresses of file_ and message_, so
// the object must not be copied or moved while the handle is open.
class Tiff {
  public:
    Tiff(Bytes bytes, std::uint64_t max_alloc) : file_{bytes.data(), bytes.size(), 0} {
        // Has to be empty before the open, since error_handler writes only into an empty buffer
        // and error() tests the same byte.
        message_[0] = 0;
        TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
        // tif_ stays null, which callers test through get(); error() then falls back on its
        // general text.
        if (opts == nullptr) return;
        // The upper bound keeps a huge max_alloc from turning negative in the signed tmsize_t.
        TIFFOpenOptionsSetMaxSingleMemAlloc(
            opts, static_cast<tmsize_t>(std::min<std::uint64_t>(max_alloc, 1ull << 40)));
        TIFFOpenOptionsSetErrorHandlerExtR(opts, error_handler, message_);
        TIFFOpenOptionsSetWarningHandlerExtR(opts, warning_handler, nullptr);
        // "m": no memory mapping; "h": read only the header until asked.
        tif_ = TIFFClientOpenExt("image.tif", "rm", &file_, read_proc, write_proc, seek_proc, close_proc,
                                 size_proc, map_proc, unmap_proc, opts);
        // libtiff has taken what it needs from the options by now, whether or not the open
        // succeeded.
        TIFFOpenOptionsFree(opts);
    }
    ~Tiff() {
        // Runs before the members are destroyed, so file_ is still there if libtiff calls back
        // while closing.
        if (tif_) TIFFClose(tif_);
    }
    Tiff(const Tiff&) = delete;
    Tiff& operator=(const Tiff&) = delete;
    TIFF* get() const { return tif_; }
    std::string error() const {
        return std::string("TIFF: ") + (message_[0] ? message_ : "can't read the file");
    }

  private:
    MemFile file_;
    char message_[200];
    TIFF* tif_ = nullptr;
};

}  // namespace

Result<ImageHeader> tiff_header(Bytes bytes) {
    Tiff t(bytes, kMaxDecodeBytes);
    if (!t.get()) return tl::unexpected(t.error());
    std::uint32_t w = 0, h = 0;
    if (!TIFFGetField(t.get(), TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(t.get(), TIFFTAG_IMAGELENGTH, &h)) {
        return tl::unexpected(t.error());
    }
    ImageHeader out;
    out.format = ImageFormat::tiff;
    out.width = w;
    out.height = h;
    // Four bytes a pixel, since the decode goes through RGBA even for grey images; widened first
    // so that the product is made in 64 bits.
    out.decode_bytes = std::uint64_t{w} * h * 4;
    return out;
}

Result<Raster> tiff_decode(Bytes bytes, const DecodeLimits& limits) {
    Tiff t(bytes, limits.max_alloc);
    if (!t.get()) return tl::unexpected(t.error());
    std::uint32_t w = 0, h = 0;
    if (!TIFFGetField(t.get(), TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(t.get(), TIFFTAG_IMAGELENGTH, &h)) {
        return tl::unexpected(t.error());
    }
    ImageHeader header{ImageFormat::tiff, w, h, std::uint64_t{w} * h * 4};
    // Before the output is allocated, because the sides come straight from the file.
    if (auto ok = check_limits(header, limits); !ok) return tl::unexpected(ok.error());
    char why[1024] = {0};
    // libtiff writes the reason into why, a buffer it expects to hold 1024 bytes, and not through
    // error_handler.
    if (!TIFFRGBAImageOK(t.get(), why)) return tl::unexpected(std::string("TIFF: ") + why);
    std::uint16_t photometric = 0, samples = 1, extra_count = 0;
    std::uint16_t* extra = nullptr;
    TIFFGetFieldDefaulted(t.get(), TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(t.get(), TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(t.get(), TIFFTAG_EXTRASAMPLES, &extra_count, &extra);
    Raster out;
    out.width = w;
    out.height = h;
    out.data.assign(std::size_t{w} * h * 4, 0);
    // ORIENTATION_TOPLEFT puts the top row first, and the final 1 makes libtiff stop at the first
    // read error. Red is in the low byte of each 32-bit pixel, so on a little-endian machine the
    // bytes lie as R, G, B, A.
    if (!TIFFReadRGBAImageOriented(t.get(), w, h, reinterpret_cast<std::uint32_t*>(out.data.data()),
                                   ORIENTATION_TOPLEFT, 1)) {
        return tl::unexpected(t.error());
    }
    const bool alpha = extra_count > 0;
    // libtiff hands out associated (premultiplied) alpha whatever the file stores.
    if (alpha) {
        // Rounded division, as in unpremultiply_pixels: 32 at alpha 64 gives (8160 + 32) / 64 =
        // 128. Zero alpha gives black instead of dividing by zero.
        for (std::size_t i = 0; i < out.data.size(); i += 4) {
            const unsigned a = out.data[i + 3];
            for (int k = 0; k < 3; ++k) {
                out.data[i + k] =
                    a == 0 ? 0
                           : static_cast<std::uint8_t>(std::min(255u, (out.data[i + k] * 255u + a / 2) / a));
            }
        }
    }
    // Grey means one channel left once the extra ones are taken away: 2 samples with 1 extra count
    // as grey with alpha. Palette images stay RGBA, even when their colours are grey.
    const bool gray = (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) &&
                      samples >= 1 && samples - extra_count == 1;
    if (!gray) {
        out.layout = RasterLayout::rgba;
        return out;
    }
    const std::size_t n = std::size_t{w} * h;
    const unsigned ch = alpha ? 2 : 1;
    std::vector<std::uint8_t> g(n * ch);
    for (std::size_t i = 0; i < n; ++i) {
        // For a grey image libtiff writes the same value to red, green and blue, so red alone is
        // enough.
        g[i * ch] = out.data[i * 4];
        if (alpha) g[i * ch + 1] = out.data[i * 4 + 3];
    }
    out.data = std::move(g);
    out.layout = alpha ? RasterLayout::gray_alpha : RasterLayout::gray;
    return out;
}

IccResult tiff_icc(Bytes bytes) {
    Tiff t(bytes, kMaxDecodeBytes);
    if (!t.get()) return tl::unexpected(t.error());
    std::uint32_t count = 0;
    void* data = nullptr;
    // A file without a profile is not an error: it gives an empty optional, while an unreadable
    // file gives a message.
    if (!TIFFGetField(t.get(), TIFFTAG_ICCPROFILE, &count, &data) || data == nullptr) return std::nullopt;
    const auto* p = static_cast<const std::uint8_t*>(data);
    // Copied because the data belongs to the handle, which t closes on return.
    return std::optional<std::vector<std::uint8_t>>(std::vector<std::uint8_t>(p, p + count));
}

}  // namespace brendosta::render::codecs
