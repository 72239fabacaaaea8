// WebP through libwebp: a still image straight into the output (reduced by the library's scaler when
// asked), the first frame of the rest through WebPAnimDecoder, which composites onto the canvas; the ICC
// profile through WebPMux.

#include <algorithm>
#include <cstring>

#include <webp/decode.h>
#include <webp/demux.h>
#include <webp/mux.h>

#include "render/codecs/format_decoders.h"
#include "render/codecs/image_decode.h"

namespace brendosta::render::codecs {

Result<ImageHeader> webp_header(Bytes bytes) {
    WebPBitstreamFeatures f;
    if (WebPGetFeatures(bytes.data(), bytes.size(), &f) != VP8_STATUS_OK || f.width <= 0 || f.height <= 0) {
        return tl::unexpected(std::string("WebP: can't read the file"));
    }
    ImageHeader h;
    h.format = ImageFormat::webp;
    h.width = static_cast<std::uint32_t>(f.width);
    h.height = static_cast<std::uint32_t>(f.height);
    // The animation decoder keeps the canvas and the previous one, and we copy the first out; a still
    // image decodes straight into the output.
    h.decode_bytes = std::uint64_t{h.width} * h.height * 4 * (f.has_animation ? 3 : 1);
    return h;
}

namespace {

// Source pixels [x, x + w) × [y, y + h) into tw × th pixels at (ox, oy) of `out`, averaged by the
// library's scaler when smaller: whole blocks, so that each output pixel is its block's average (of
// premultiplied pixels).
bool decode_region(const WebPData& fragment, std::uint32_t x, std::uint32_t y, std::uint32_t w,
                   std::uint32_t h, std::uint32_t tw, std::uint32_t th, std::uint32_t ox, std::uint32_t oy,
                   Raster& out) {
    if (w == 0 || h == 0) return true;
    WebPDecoderConfig config;
    if (!WebPInitDecoderConfig(&config)) return false;
    config.options.use_cropping = 1;
    config.options.crop_left = static_cast<int>(x);
    config.options.crop_top = static_cast<int>(y);
    config.options.crop_width = static_cast<int>(w);
    config.options.crop_height = static_cast<int>(h);
    if (tw != w || th != h) {
        config.options.use_scaling = 1;
        config.options.scaled_width = static_cast<int>(tw);
        config.options.scaled_height = static_cast<int>(th);
    }
    config.options.use_threads = 0;
    config.output.colorspace = MODE_RGBA;
    config.output.is_external_memory = 1;
    const std::size_t at = (std::size_t{oy} * out.width + ox) * 4;
    config.output.u.RGBA.rgba = out.data.data() + at;
    config.output.u.RGBA.stride = static_cast<int>(out.width * 4);
    config.output.u.RGBA.size = out.data.size() - at;
    const VP8StatusCode rc = WebPDecode(fragment.bytes, fragment.size, &config);
    WebPFreeDecBuffer(&config.output);
    return rc == VP8_STATUS_OK;
}

// A strip of partial blocks decoded at full size (fewer than 2^reduce rows or columns) and reduced, into
// `out` at (ox, oy).
bool decode_partial_strip(const WebPData& fragment, std::uint32_t x, std::uint32_t y, std::uint32_t w,
                          std::uint32_t h, unsigned reduce, std::uint32_t ox, std::uint32_t oy, Raster& out) {
    if (w == 0 || h == 0) return true;
    Raster strip;
    strip.width = w;
    strip.height = h;
    strip.layout = RasterLayout::rgba;
    strip.data.assign(std::size_t{w} * h * 4, 0);
    if (!decode_region(fragment, x, y, w, h, w, h, 0, 0, strip)) return false;
    const Raster reduced = box_reduce_raster(strip, reduce);
    for (std::uint32_t r = 0; r < reduced.height && oy + r < out.height; ++r)
        std::memcpy(out.data.data() + (std::size_t{oy + r} * out.width + ox) * 4,
                    reduced.data.data() + std::size_t{r} * reduced.width * 4,
                    std::size_t{std::min(reduced.width, out.width - ox)} * 4);
    return true;
}

// `in` reduced by 2^reduce along one side (rows when `down`, else columns), the last block partial: each
// output the alpha-weighted mean of its block, as the library's scaler and RasterReducer make it, so that
// a side the scaler reduced and this one compose to the block's mean.
Raster reduce_along(const Raster& in, unsigned reduce, bool down) {
    Raster out;
    out.width = down ? in.width : reduced_side(in.width, reduce);
    out.height = down ? reduced_side(in.height, reduce) : in.height;
    out.layout = RasterLayout::rgba;
    out.data.assign(std::size_t{out.width} * out.height * 4, 0);
    const std::uint32_t f = 1u << reduce;
    for (std::uint32_t oy = 0; oy < out.height; ++oy)
        for (std::uint32_t ox = 0; ox < out.width; ++ox) {
            std::uint64_t sum_ca[3] = {0, 0, 0}, sum_a = 0, n = 0;
            const std::uint32_t start = down ? oy * f : ox * f;
            const std::uint32_t stop = std::min(start + f, down ? in.height : in.width);
            for (std::uint32_t i = start; i < stop; ++i) {
                const std::uint8_t* p =
                    in.data.data() +
                    (down ? std::size_t{i} * in.width + ox : std::size_t{oy} * in.width + i) * 4;
                sum_a += p[3];
                ++n;
                for (int k = 0; k < 3; ++k)
                    sum_ca[k] += std::uint64_t{p[k]} * p[3];
            }
            std::uint8_t* q = out.data.data() + (std::size_t{oy} * out.width + ox) * 4;
            for (int k = 0; k < 3; ++k)
                q[k] = sum_a == 0 ? 0
                                  : static_cast<std::uint8_t>(
                                        std::min<std::uint64_t>(255, (sum_ca[k] + sum_a / 2) / sum_a));
            q[3] = n == 0 ? 0 : static_cast<std::uint8_t>(std::min<std::uint64_t>(255, (sum_a + n / 2) / n));
        }
    return out;
}

// The frame reduced by 2^reduce while it decodes, never put out at full size: the whole blocks through
// the scaler at once; the partial blocks of the last column (with the corner) and of the last row, when
// the sides are not multiples of the block, each a decode of its own reduced as the whole decode would be
// (the scaler would spread a partial block over the whole row). Where only one side has partial blocks,
// one decode: the scaler reduces along the other side only, and the partial side is reduced here (a
// decode costs about the whole image's time wherever its crop lies; the pixels held are 2^reduce times
// fewer than the image's).
Result<Raster> decode_scaled(const WebPData& fragment, const ImageHeader& header, unsigned reduce) {
    const std::uint32_t cols = header.width >> reduce, rows = header.height >> reduce;
    const std::uint32_t fw = cols << reduce, fh = rows << reduce;  // the whole blocks
    const bool partial_columns = fw < header.width, partial_rows = fh < header.height;
    if (partial_columns != partial_rows) {
        Raster across;
        across.width = partial_rows ? cols : header.width;
        across.height = partial_rows ? header.height : rows;
        across.layout = RasterLayout::rgba;
        across.data.assign(std::size_t{across.width} * across.height * 4, 0);
        if (!decode_region(fragment, 0, 0, header.width, header.height, across.width, across.height, 0, 0,
                           across))
            return tl::unexpected(std::string("WebP: can't decode the image"));
        return reduce_along(across, reduce, partial_rows);
    }
    Raster out;
    out.width = reduced_side(header.width, reduce);
    out.height = reduced_side(header.height, reduce);
    out.layout = RasterLayout::rgba;
    out.data.assign(std::size_t{out.width} * out.height * 4, 0);
    const bool ok =
        decode_region(fragment, 0, 0, fw, fh, cols, rows, 0, 0, out) &&
        decode_partial_strip(fragment, fw, 0, header.width - fw, header.height, reduce, cols, 0, out) &&
        decode_partial_strip(fragment, 0, fh, fw, header.height - fh, reduce, 0, rows, out);
    if (!ok) return tl::unexpected(std::string("WebP: can't decode the image"));
    return out;
}

// A still image's one frame straight into the output, as the animation decoder would draw it onto its
// cleared canvas, reduced by 2^reduce; none when the file is animated or its frame does not cover the
// canvas.
std::optional<Result<Raster>> decode_still(Bytes bytes, const ImageHeader& header, unsigned reduce) {
    WebPData data{bytes.data(), bytes.size()};
    WebPDemuxer* demux = WebPDemux(&data);
    if (demux == nullptr) return Result<Raster>(tl::unexpected(std::string("WebP: can't read the file")));
    struct Free {
        WebPDemuxer* d;
        ~Free() { WebPDemuxDelete(d); }
    } free_demux{demux};
    if (WebPDemuxGetI(demux, WEBP_FF_FORMAT_FLAGS) & ANIMATION_FLAG) return std::nullopt;
    if (WebPDemuxGetI(demux, WEBP_FF_CANVAS_WIDTH) != header.width ||
        WebPDemuxGetI(demux, WEBP_FF_CANVAS_HEIGHT) != header.height)
        return Result<Raster>(tl::unexpected(std::string("WebP: can't read the file")));
    WebPIterator it;
    if (!WebPDemuxGetFrame(demux, 1, &it)) return std::nullopt;
    const bool covers = it.x_offset == 0 && it.y_offset == 0 && it.width == static_cast<int>(header.width) &&
                        it.height == static_cast<int>(header.height);
    const WebPData fragment = it.fragment;
    WebPDemuxReleaseIterator(&it);
    if (!covers) return std::nullopt;
    if (reduce > 0) return decode_scaled(fragment, header, reduce);
    Raster out;
    out.width = header.width;
    out.height = header.height;
    out.layout = RasterLayout::rgba;
    out.data.assign(std::size_t{out.width} * out.height * 4, 0);
    if (WebPDecodeRGBAInto(fragment.bytes, fragment.size, out.data.data(), out.data.size(),
                           static_cast<int>(out.width * 4)) == nullptr)
        return Result<Raster>(tl::unexpected(std::string("WebP: can't decode the image")));
    return Result<Raster>(std::move(out));
}

}  // namespace

Result<Raster> webp_decode(Bytes bytes, const DecodeLimits& limits, unsigned reduce) {
    auto header = webp_header(bytes);
    if (!header) return tl::unexpected(header.error());
    if (auto ok = check_limits(*header, limits); !ok) return tl::unexpected(ok.error());
    if (auto still = decode_still(bytes, *header, std::min(reduce, kMaxImageLevel))) return std::move(*still);
    WebPData data{bytes.data(), bytes.size()};
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) return tl::unexpected(std::string("WebP: library mismatch"));
    options.color_mode = MODE_RGBA;
    options.use_threads = 0;
    WebPAnimDecoder* dec = WebPAnimDecoderNew(&data, &options);
    if (dec == nullptr) return tl::unexpected(std::string("WebP: can't read the file"));
    struct Free {
        WebPAnimDecoder* d;
        ~Free() { WebPAnimDecoderDelete(d); }
    } free_dec{dec};
    WebPAnimInfo info;
    if (!WebPAnimDecoderGetInfo(dec, &info) || info.canvas_width == 0 || info.canvas_height == 0 ||
        info.canvas_width != header->width || info.canvas_height != header->height) {
        return tl::unexpected(std::string("WebP: can't read the file"));
    }
    std::uint8_t* buf = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(dec, &buf, &timestamp) || buf == nullptr) {
        return tl::unexpected(std::string("WebP: can't decode the image"));
    }
    Raster out;
    out.width = info.canvas_width;
    out.height = info.canvas_height;
    out.layout = RasterLayout::rgba;
    out.data.assign(buf, buf + std::size_t{out.width} * out.height * 4);
    return out;
}

IccResult webp_icc(Bytes bytes) {
    WebPData data{bytes.data(), bytes.size()};
    WebPMux* mux = WebPMuxCreate(&data, 0);
    if (mux == nullptr) return tl::unexpected(std::string("WebP: can't read the file"));
    WebPData chunk{nullptr, 0};
    const WebPMuxError rc = WebPMuxGetChunk(mux, "ICCP", &chunk);
    std::optional<std::vector<std::uint8_t>> out;
    if (rc == WEBP_MUX_OK && chunk.bytes != nullptr) out.emplace(chunk.bytes, chunk.bytes + chunk.size);
    WebPMuxDelete(mux);
    if (rc != WEBP_MUX_OK && rc != WEBP_MUX_NOT_FOUND)
        return tl::unexpected(std::string("WebP: can't read the profile"));
    return out;
}

}  // namespace brendosta::render::codecs
