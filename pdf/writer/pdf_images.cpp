// Image XObjects: straight RGBA pixels (with a grey soft mask for their alpha), CMYK channels shared by
// hash and bytes, and encoded files (JPEG passed through, the others decoded).

#include <algorithm>
#include <cstring>

#include <fmt/format.h>

#include "pdf/writer/pdf_state.h"
#include "render/codecs/image_decoder.h"

namespace brendosta::pdf {
namespace {

// The sides are bounded before the product is taken, and the product is done in size_t, so it does
// not wrap at 32 bits. The byte count must match exactly; a longer buffer is refused as well.
bool size_ok(std::size_t bytes, std::uint32_t w, std::uint32_t h, std::size_t channels) {
    return w > 0 && h > 0 && w <= kMaxImageSide && h <= kMaxImageSide &&
           bytes == std::size_t{w} * h * channels;
}

std::uint32_t grey_image(Writer::State& s, std::string_view alpha, std::uint32_t w, std::uint32_t h) {
    return s.add_stream(
        fmt::format("/Type /XObject /Subtype /Image /Width {} /Height {} /ColorSpace /DeviceGray "
                    "/BitsPerComponent 8",
                    w, h),
        alpha);
}

// The mask is added first because the image's dictionary names its object number. An empty alpha
// means opaque and adds no mask. The space must match the data's channel count: three bytes a
// pixel for DeviceRGB, four for DeviceCMYK.
std::uint32_t colour_image(Writer::State& s, std::string_view data, std::string_view alpha, std::uint32_t w,
                           std::uint32_t h, const char* space) {
    std::string smask;
    if (!alpha.empty()) smask = fmt::format(" /SMask {} 0 R", grey_image(s, alpha, w, h));
    return s.add_stream(fmt::format("/Type /XObject /Subtype /Image /Width {} /Height {} /ColorSpace /{} "
                                    "/BitsPerComponent 8{}",
                                    w, h, space, smask),
                        data);
}

struct JpegInfo {
    std::uint32_t width = 0, height = 0;
    int components = 0;
};

// The frame header of a JPEG, walking its markers; none when it has no readable one.
std::optional<JpegInfo> jpeg_info(std::span<const std::uint8_t> b) {
    // Skips the two-byte start marker, which image_from_encoded has already tested.
    std::size_t i = 2;
    while (i + 4 <= b.size()) {
        if (b[i] != 0xFF) return std::nullopt;
        const std::uint8_t m = b[i + 1];
        // Extra FF bytes may pad the space before a marker, so this steps by one byte to find the
        // marker's code.
        if (m == 0xFF) {
            ++i;
            continue;
        }
        // These markers stand alone with no length after them; reading one would take the next
        // marker's bytes for a size.
        if (m == 0xD8 || (m >= 0xD0 && m <= 0xD7) || m == 0x01) {
            i += 2;
            continue;
        }
        // The length counts its own two bytes but not the marker's. A segment at 2 with length 16
        // ends at 20, which is where the next marker is read.
        const std::size_t len = (std::size_t{b[i + 2]} << 8) | b[i + 3];
        if (len < 2 || i + 2 + len > b.size()) return std::nullopt;
        // The frame headers fill this range except for C4, C8 and CC, which are Huffman tables, a
        // reserved code and arithmetic coding settings.
        if (m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC) {
            // Eight bytes reach just past the component count, so the reads up to i + 9 stay
            // inside the segment already checked against the buffer.
            if (len < 8) return std::nullopt;
            JpegInfo info;
            // A frame stores its height before its width.
            info.height = (std::uint32_t{b[i + 5]} << 8) | b[i + 6];
            info.width = (std::uint32_t{b[i + 7]} << 8) | b[i + 8];
            info.components = b[i + 9];
            // Only 8 bits a sample match the BitsPerComponent that is written for a passed-through
            // file.
            if (b[i + 4] != 8) return std::nullopt;
            return info;
        }
        // Once the scan data or the end is reached, no frame header came first, and scan data
        // cannot be walked by segment lengths.
        if (m == 0xDA || m == 0xD9) return std::nullopt;
        i += 2 + len;
    }
    return std::nullopt;
}

}  // namespace

// PDF keeps colour and alpha in separate images, so the interleaved pixels are split into two
// buffers. Each call adds a new object; only the CMYK variant shares repeated images.
std::optional<ImageRef> Writer::image_from_rgba(std::span<const std::uint8_t> rgba, std::uint32_t width,
                                                std::uint32_t height) {
    State& s = *s_;
    if (!size_ok(rgba.size(), width, height, 4)) return std::nullopt;
    const std::size_t n = std::size_t{width} * height;
    std::string rgb(n * 3, '\0'), alpha(n, '\0');
    bool opaque = true;
    for (std::size_t i = 0; i < n; ++i) {
        rgb[i * 3] = char(rgba[i * 4]);
        rgb[i * 3 + 1] = char(rgba[i * 4 + 1]);
        rgb[i * 3 + 2] = char(rgba[i * 4 + 2]);
        alpha[i] = char(rgba[i * 4 + 3]);
        opaque = opaque && rgba[i * 4 + 3] == 255;
    }
    if (opaque) alpha.clear();
    const std::uint32_t obj = colour_image(s, rgb, alpha, width, height, "DeviceRGB");
    if (obj == 0) return std::nullopt;
    return ImageRef{obj, width, height};
}

// The hash comes from the caller and only narrows the search. A hit returns the object already
// written and adds nothing to the document.
std::optional<ImageRef> Writer::image_from_cmyk(std::span<const std::uint8_t> cmyk,
                                                std::span<const std::uint8_t> alpha, std::uint32_t width,
                                                std::uint32_t height, std::uint64_t hash) {
    State& s = *s_;
    if (!size_ok(cmyk.size(), width, height, 4)) return std::nullopt;
    if (!alpha.empty() && !size_ok(alpha.size(), width, height, 1)) return std::nullopt;
    const std::string_view c(reinterpret_cast<const char*>(cmyk.data()), cmyk.size());
    const std::string_view a(reinterpret_cast<const char*>(alpha.data()), alpha.size());
    // A 64-bit hash can collide: the bytes decide whether a hit is the same image.
    for (const ImageRecord& r : s.cmyk_images)
        if (r.hash == hash && r.width == width && r.height == height && r.cmyk == c && r.alpha == a)
            return ImageRef{r.object, width, height};
    const std::uint32_t obj = colour_image(s, c, a, width, height, "DeviceCMYK");
    if (obj == 0) return std::nullopt;
    // Stores copies of the channels, because the spans belong to the caller and later calls
    // compare against these bytes.
    s.cmyk_images.push_back({hash, std::string(c), std::string(a), obj, width, height});
    return ImageRef{obj, width, height};
}

// A JPEG with one or three components is embedded without decoding. One with four components, an
// unreadable header or a side over the limit goes on to the decoder like the other formats.
std::optional<ImageRef> Writer::image_from_encoded(std::span<const std::uint8_t> bytes) {
    State& s = *s_;
    if (bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xD8) {
        if (auto info = jpeg_info(bytes); info && (info->components == 1 || info->components == 3) &&
                                          info->width > 0 && info->height > 0 &&
                                          info->width <= kMaxImageSide && info->height <= kMaxImageSide) {
            // Passed through as it is: the viewer decodes the JPEG itself.
            const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
            // The object is put together by hand because the data is already encoded: the filter
            // names that encoding, and Length must be the exact size of the file.
            std::string body = fmt::format(
                "<< /Type /XObject /Subtype /Image /Width {} /Height {} /ColorSpace /{} "
                "/BitsPerComponent 8 /Filter /DCTDecode /Length {} >>\nstream\n",
                info->width, info->height, info->components == 1 ? "DeviceGray" : "DeviceRGB", data.size());
            body += data;
            body += "\nendstream";
            const std::uint32_t obj = s.add(std::move(body));
            if (obj == 0) return std::nullopt;
            return ImageRef{obj, info->width, info->height};
        }
    }
    auto decoder = render::ImageDecoder::open(bytes);
    if (!decoder) return std::nullopt;
    auto raster = decoder->decode();
    if (!raster) return std::nullopt;
    // The decoded rows go into the stream as they are where the layout allows: each copy of a large
    // image costs hundreds of megabytes.
    if (raster->layout == render::RasterLayout::rgb) {
        if (!size_ok(raster->data.size(), raster->width, raster->height, 3)) return std::nullopt;
        const std::string_view rgb(reinterpret_cast<const char*>(raster->data.data()), raster->data.size());
        const std::uint32_t obj = colour_image(s, rgb, {}, raster->width, raster->height, "DeviceRGB");
        if (obj == 0) return std::nullopt;
        return ImageRef{obj, raster->width, raster->height};
    }
    if (raster->layout == render::RasterLayout::rgba)
        return image_from_rgba(raster->data, raster->width, raster->height);
    // The remaining layouts are expanded to RGBA first, at the cost of one more copy.
    const std::vector<std::uint8_t> rgba = render::raster_to_rgba(*raster);
    return image_from_rgba(rgba, raster->width, raster->height);
}

}  // namespace brendosta::pdf
