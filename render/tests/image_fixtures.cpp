/*
 * Builds small PNG, GIF, TIFF, BMP and JPEG files and ICC profiles in memory, so that tests can
 * feed a decoder input with known pixels. PNG and BMP are laid out byte by byte here, while
 * giflib, libtiff, libjpeg and Little CMS write the others through callbacks or memory buffers.
 * The PNG builders all go through one chunk writer, and two readers walk the chunks of a finished
 * PNG. Callers pass tightly packed rows, top row first; padding, filter bytes and channel order
 * are added here. The library-backed writers must close or finish their encoder before the bytes
 * are complete.
 */
#include "render/tests/image_fixtures.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include <gif_lib.h>
#include <jpeglib.h>
#include <lcms2.h>
#include <tiffio.h>
#include <zlib.h>

namespace brendosta::render::testing {
namespace {

// Big-endian, as PNG wants its integers; 16385 becomes 00 00 40 01. BMP needs the opposite order
// and has its own helper.
void put32(Bytes& out, std::uint32_t v) {
    for (int s = 24; s >= 0; s -= 8)
        out.push_back(static_cast<std::uint8_t>(v >> s));
}

// The length field counts the data alone, but the CRC covers type and data, so the start is noted
// after the length is written. The 4 in the CRC length relies on a four-character type.
void put_chunk(Bytes& out, const std::string& type, const Bytes& data) {
    put32(out, static_cast<std::uint32_t>(data.size()));
    const std::size_t at = out.size();
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    put32(out, static_cast<std::uint32_t>(crc32(0L, out.data() + at, static_cast<uInt>(4 + data.size()))));
}

Bytes deflate(const Bytes& raw) {
    // compressBound gives the worst case; compress2 then replaces size with the length used, and
    // the buffer is cut to it.
    uLongf size = compressBound(static_cast<uLong>(raw.size()));
    Bytes out(size);
    if (compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 6) != Z_OK) {
        throw std::runtime_error("compress failed");
    }
    out.resize(size);
    return out;
}

// Samples per pixel for a PNG colour type. Palette images (3) hold one index per pixel; RGBA (6)
// falls to the default, as does any value not listed.
unsigned png_channels(int colour_type) {
    switch (colour_type) {
        case 0:
            return 1;
        case 2:
            return 3;
        case 3:
            return 1;
        case 4:
            return 2;
        default:
            return 4;
    }
}

}  // namespace

// Samples are packed as the bit depth demands, without filter bytes. If they run out, the rest of
// the image is zero, so an empty list still gives a complete file of the stated size. Extra chunks
// go between IHDR and IDAT, in the order given.
Bytes make_png(std::uint32_t width, std::uint32_t height, int bit_depth, int colour_type,
               const Bytes& samples, const std::vector<PngChunk>& before_data) {
    Bytes out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    Bytes ihdr;
    put32(ihdr, width);
    put32(ihdr, height);
    ihdr.push_back(static_cast<std::uint8_t>(bit_depth));
    ihdr.push_back(static_cast<std::uint8_t>(colour_type));
    // Compression, filter method and interlacing: all zero, so the rows below are written in a
    // single pass.
    ihdr.push_back(0);
    ihdr.push_back(0);
    ihdr.push_back(0);
    put_chunk(out, "IHDR", ihdr);
    for (const PngChunk& c : before_data)
        put_chunk(out, c.type, c.data);
    // Rows are rounded up to whole bytes: one 1-bit grey pixel gives (1 + 7) / 8 = 1 byte, one
    // 16-bit RGBA pixel (64 + 7) / 8 = 8.
    const std::size_t row_bytes = (std::size_t{width} * png_channels(colour_type) * bit_depth + 7) / 8;
    Bytes raw;
    for (std::uint32_t y = 0; y < height; ++y) {
        // Each row starts with its filter type; 0 means the samples follow unfiltered.
        raw.push_back(0);
        const std::size_t at = std::size_t{y} * row_bytes;
        for (std::size_t i = 0; i < row_bytes; ++i)
            raw.push_back(at + i < samples.size() ? samples[at + i] : 0);
    }
    put_chunk(out, "IDAT", deflate(raw));
    put_chunk(out, "IEND", {});
    return out;
}

Bytes png_rgba8(std::uint32_t width, std::uint32_t height, const Bytes& rgba,
                const std::vector<PngChunk>& chunks) {
    return make_png(width, height, 8, 6, rgba, chunks);
}

PngChunk iccp_chunk(const Bytes& profile) {
    // The profile name, its terminating zero and compression method 0 precede the zlib stream.
    Bytes data = {'i', 'c', 'c', 0, 0};
    const Bytes z = deflate(profile);
    data.insert(data.end(), z.begin(), z.end());
    return {"iCCP", data};
}

// The value goes in as given. PNG stores gamma times 100,000, so 1/2.2 is passed as 45455.
PngChunk gama_chunk(std::uint32_t gamma) {
    Bytes d;
    put32(d, gamma);
    return {"gAMA", d};
}

// PNG reads the eight values as x, y pairs for white, red, green and blue, each times 100,000.
PngChunk chrm_chunk(const std::array<std::uint32_t, 8>& values) {
    Bytes d;
    for (std::uint32_t v : values)
        put32(d, v);
    return {"cHRM", d};
}

PngChunk srgb_chunk() {
    // The single byte is the rendering intent; 0 is perceptual.
    return {"sRGB", {0}};
}

std::vector<std::string> png_chunk_types(const Bytes& png) {
    std::vector<std::string> out;
    std::size_t pos = 8;
    // Twelve bytes are the least a chunk takes: length, type and CRC. A chunk whose declared
    // length passes the end is still listed, and then the walk stops.
    while (pos + 12 <= png.size()) {
        const std::uint32_t len = (std::uint32_t{png[pos]} << 24) | (std::uint32_t{png[pos + 1]} << 16) |
                                  (std::uint32_t{png[pos + 2]} << 8) | png[pos + 3];
        out.emplace_back(reinterpret_cast<const char*>(png.data() + pos + 4), 4);
        pos += 12 + std::size_t{len};
    }
    return out;
}

std::optional<Bytes> png_chunk_data(const Bytes& png, const std::string& type) {
    std::size_t pos = 8;
    while (pos + 12 <= png.size()) {
        const std::uint32_t len = (std::uint32_t{png[pos]} << 24) | (std::uint32_t{png[pos + 1]} << 16) |
                                  (std::uint32_t{png[pos + 2]} << 8) | png[pos + 3];
        // Unlike the listing above, a match counts only if its data and CRC fit in the file. The
        // first such chunk wins.
        if (std::memcmp(png.data() + pos + 4, type.data(), 4) == 0 && pos + 12 + len <= png.size()) {
            return Bytes(png.begin() + static_cast<std::ptrdiff_t>(pos + 8),
                         png.begin() + static_cast<std::ptrdiff_t>(pos + 8 + len));
        }
        pos += 12 + std::size_t{len};
    }
    return std::nullopt;
}

namespace {
// giflib takes a return value other than n as a failed write. UserData is the pointer given to
// EGifOpen.
int gif_write(GifFileType* gif, const GifByteType* data, int n) {
    auto* out = static_cast<Bytes*>(gif->UserData);
    out->insert(out->end(), data, data + n);
    return n;
}
}  // namespace

// All frames share the global palette. Each needs width × height indices, row by row, within its
// own rectangle.
Bytes make_gif(std::uint32_t width, std::uint32_t height,
               const std::vector<std::array<std::uint8_t, 3>>& palette,
               const std::vector<GifFrameSpec>& frames) {
    Bytes out;
    int err = 0;
    GifFileType* gif = EGifOpen(&out, gif_write, &err);
    if (gif == nullptr) throw std::runtime_error("EGifOpen failed");
    EGifSetGifVersion(gif, true);
    // A GIF colour table has a power of two entries: three colours make a table of four.
    int size = 2;
    while (size < static_cast<int>(palette.size()))
        size *= 2;
    ColorMapObject* map = GifMakeMapObject(size, nullptr);
    for (std::size_t i = 0; i < palette.size(); ++i)
        map->Colors[i] = GifColorType{palette[i][0], palette[i][1], palette[i][2]};
    EGifPutScreenDesc(gif, static_cast<int>(width), static_cast<int>(height), 8, 0, map);
    for (const GifFrameSpec& f : frames) {
        // The control block applies to the image that follows, so it is written before the
        // descriptor. The delay is in hundredths of a second (10 is 100 ms), and a transparent
        // index of -1 means none.
        GraphicsControlBlock gcb{f.disposal, false, f.delay_hundredths, f.transparent};
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, 4, ext);
        EGifPutImageDesc(gif, static_cast<int>(f.left), static_cast<int>(f.top), static_cast<int>(f.width),
                         static_cast<int>(f.height), false, nullptr);
        Bytes row(f.width);
        for (std::uint32_t y = 0; y < f.height; ++y) {
            for (std::uint32_t x = 0; x < f.width; ++x)
                row[x] = f.indices[std::size_t{y} * f.width + x];
            EGifPutLine(gif, row.data(), static_cast<int>(f.width));
        }
    }
    // Closing writes the trailer through gif_write, so out is complete only after this. The screen
    // descriptor took its own copy of the map, which leaves ours to free.
    EGifCloseFile(gif, &err);
    GifFreeMapObject(map);
    return out;
}

namespace {
// The file libtiff sees: pos may lie past the end of data, where reads return nothing and writes
// grow the buffer.
struct TiffMem {
    Bytes data;
    toff_t pos = 0;
};
tsize_t t_read(thandle_t h, tdata_t buf, tsize_t n) {
    auto* m = static_cast<TiffMem*>(h);
    // The inner min keeps the subtraction from wrapping: with pos 10 and 8 bytes of data, 8 - 8
    // leaves 0 to read.
    const std::size_t k = std::min<std::size_t>(
        static_cast<std::size_t>(n), m->data.size() - std::min<std::size_t>(m->pos, m->data.size()));
    std::memcpy(buf, m->data.data() + m->pos, k);
    m->pos += k;
    return static_cast<tsize_t>(k);
}
tsize_t t_write(thandle_t h, tdata_t buf, tsize_t n) {
    auto* m = static_cast<TiffMem*>(h);
    // Grows only when the write ends past the data, so libtiff can seek back and overwrite fields
    // it wrote earlier.
    if (m->pos + static_cast<std::size_t>(n) > m->data.size())
        m->data.resize(m->pos + static_cast<std::size_t>(n));
    std::memcpy(m->data.data() + m->pos, buf, static_cast<std::size_t>(n));
    m->pos += static_cast<toff_t>(n);
    return n;
}
toff_t t_seek(thandle_t h, toff_t off, int whence) {
    auto* m = static_cast<TiffMem*>(h);
    if (whence == SEEK_SET) m->pos = off;
    if (whence == SEEK_CUR) m->pos += off;
    if (whence == SEEK_END) m->pos = m->data.size() + off;
    return m->pos;
}
// Nothing to release: the buffer belongs to make_tiff and must outlive TIFFClose.
int t_close(thandle_t) {
    return 0;
}
toff_t t_size(thandle_t h) {
    return static_cast<TiffMem*>(h)->data.size();
}
// Zero tells libtiff that mapping is unavailable, so it uses the read callback.
int t_map(thandle_t, tdata_t*, toff_t*) {
    return 0;
}
void t_unmap(thandle_t, tdata_t, toff_t) {}
}  // namespace

// Samples are 8-bit, one per pixel for grey and otherwise four (RGBA), and must cover the whole
// image, since rows are cut from them without a bounds check.
Bytes make_tiff(std::uint32_t width, std::uint32_t height, const Bytes& samples, bool gray,
                const std::optional<Bytes>& icc) {
    TiffMem mem;
    TIFF* tif =
        TIFFClientOpen("mem.tif", "w", &mem, t_read, t_write, t_seek, t_close, t_size, t_map, t_unmap);
    if (tif == nullptr) throw std::runtime_error("TIFFClientOpen failed");
    const std::uint16_t spp = gray ? 1 : 4;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, width);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, height);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spp);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, gray ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, height);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
    if (!gray) {
        // RGB accounts for three of the four samples; this declares the fourth as alpha that has
        // not been multiplied into the colours.
        std::uint16_t extra[] = {EXTRASAMPLE_UNASSALPHA};
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, extra);
    }
    if (icc) TIFFSetField(tif, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(icc->size()), icc->data());
    for (std::uint32_t y = 0; y < height; ++y) {
        Bytes row(samples.begin() + static_cast<std::ptrdiff_t>(std::size_t{y} * width * spp),
                  samples.begin() + static_cast<std::ptrdiff_t>(std::size_t{y + 1} * width * spp));
        TIFFWriteScanline(tif, row.data(), y, 0);
    }
    // Closing flushes the directory into mem, so the data is taken only afterwards.
    TIFFClose(tif);
    return mem.data;
}

Bytes make_bmp(std::uint32_t width, std::uint32_t height, const Bytes& rgb) {
    // BMP rows are padded to a multiple of four bytes: width 3 needs 9 bytes and takes (9 + 3) / 4
    // * 4 = 12.
    const std::uint32_t stride = (width * 3 + 3) / 4 * 4;
    const std::uint32_t size = 54 + stride * height;
    Bytes out(size, 0);
    auto le32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i)
            out[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    out[0] = 'B';
    out[1] = 'M';
    le32(2, size);
    // Pixels start after the 14-byte file header and the 40-byte info header. Fields not set stay
    // zero, which for compression means none.
    le32(10, 54);
    le32(14, 40);
    le32(18, width);
    le32(22, height);
    out[26] = 1;
    out[28] = 24;
    le32(34, stride * height);
    for (std::uint32_t y = 0; y < height; ++y) {
        // A positive height means rows are stored bottom-up: with height 2, input row 0 lands in
        // file row 1. Pixels are stored blue first, hence the swap below.
        const std::uint32_t row = height - 1 - y;
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* p = rgb.data() + (std::size_t{y} * width + x) * 3;
            std::uint8_t* q = out.data() + 54 + std::size_t{row} * stride + std::size_t{x} * 3;
            q[0] = p[2];
            q[1] = p[1];
            q[2] = p[0];
        }
    }
    return out;
}

namespace {
Bytes jpeg_write(std::uint32_t w, std::uint32_t h, const Bytes& samples, int comps, J_COLOR_SPACE space,
                 const std::optional<Bytes>& icc) {
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    // Starting from a null buffer makes libjpeg allocate one with malloc, which the caller must
    // free. Pointer and size are final only after jpeg_finish_compress.
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &buf, &size);
    c.image_width = w;
    c.image_height = h;
    c.input_components = comps;
    c.in_color_space = space;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, 95, TRUE);
    jpeg_start_compress(&c, TRUE);
    // The profile goes into markers that must come after the start of compression and before the
    // first scanline.
    if (icc) jpeg_write_icc_profile(&c, icc->data(), static_cast<unsigned>(icc->size()));
    while (c.next_scanline < h) {
        // libjpeg only reads the row, and jpeg_write_scanlines advances next_scanline, which ends
        // the loop.
        JSAMPROW row = const_cast<JSAMPROW>(samples.data() + std::size_t{c.next_scanline} * w * comps);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    Bytes out(buf, buf + size);
    std::free(buf);
    return out;
}
}  // namespace

Bytes make_gray_jpeg(std::uint32_t width, std::uint32_t height, const Bytes& gray,
                     const std::optional<Bytes>& icc) {
    return jpeg_write(width, height, gray, 1, JCS_GRAYSCALE, icc);
}

// The samples are stored as given, and libjpeg's defaults for CMYK add an Adobe marker. Readers
// following that convention take them as inverted, so 0 is full ink and 255 none.
Bytes make_cmyk_jpeg(std::uint32_t width, std::uint32_t height, const Bytes& cmyk) {
    return jpeg_write(width, height, cmyk, 4, JCS_CMYK, std::nullopt);
}

namespace {
// Takes over the profile and closes it. The first call, without a buffer, only asks for the size.
Bytes save(cmsHPROFILE p) {
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(p, nullptr, &size);
    Bytes out(size);
    cmsSaveProfileToMem(p, out.data(), &size);
    cmsCloseProfile(p);
    return out;
}
}  // namespace

// Each pair is a language code and its text, stored under country US. Text is widened byte by
// byte, so it should be ASCII.
Bytes srgb_profile_with_descriptions(const std::vector<std::pair<std::string, std::string>>& lang_text) {
    cmsHPROFILE p = cmsCreate_sRGBProfile();
    cmsMLU* mlu = cmsMLUalloc(nullptr, static_cast<cmsUInt32Number>(lang_text.size()));
    for (const auto& [lang, text] : lang_text) {
        std::wstring wide(text.begin(), text.end());
        cmsMLUsetWide(mlu, lang.c_str(), "US", wide.c_str());
    }
    cmsWriteTag(p, cmsSigProfileDescriptionTag, mlu);
    // The tag was written from a copy, so the list can go before the profile is saved.
    cmsMLUfree(mlu);
    return save(p);
}

Bytes gray_profile() {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE p = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    return save(p);
}

Bytes cmyk_claiming_profile() {
    Bytes b = save(cmsCreate_sRGBProfile());
    // Offset 16 of an ICC header holds the data colour space. Only this signature changes; the
    // tags stay those of an RGB profile, so header and contents disagree.
    std::memcpy(b.data() + 16, "CMYK", 4);
    return b;
}

}  // namespace brendosta::render::testing
