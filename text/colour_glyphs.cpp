/*
 * Finds the colour form of a glyph, either a stack of COLR layers coloured from the first CPAL
 * palette or a PNG picture out of an embedded bitmap strike. color_glyph_image ties it together:
 * it tries the layers first, then asks for a picture at a whole pixel size and builds the
 * transform that puts it in the layout. A picture passes through strike selection, PNG decoding to
 * premultiplied RGBA and resampling. Both kinds of answer, including "none", are cached on the
 * face, each cache under its own mutex.
 */
#include "text/colour_glyphs.h"

#include <algorithm>
#include <cmath>

#include <png.h>

#include "text/be_reader.h"

namespace brendosta::text {
namespace {

// Where palette 0 lies in the CPAL table. Once valid is set, its bounds have been checked, so a
// colour index below entries can be read without further tests.
struct Palette {
    BeReader cpal;
    std::size_t entries = 0;
    std::size_t first = 0;  // colour-record index of palette 0
    std::size_t records_at = 0;
    bool valid = false;
};

Palette palette_zero(std::span<const std::uint8_t> table) {
    Palette p;
    p.cpal = BeReader(table);
    const BeReader& r = p.cpal;
    // The fixed header takes 12 bytes; this check is what allows the reads below to be
    // dereferenced.
    if (r.size() < 12) return p;
    std::size_t entries = *r.u16(2), palettes = *r.u16(4), records = *r.u16(6), records_at = *r.u32(8);
    if (palettes == 0 || !r.has(12, 2 * palettes)) return p;
    if (records_at == 0 || !r.has(records_at, 4 * records)) return p;
    std::size_t first = *r.u16(12);
    // Palette 0 must fit within the colour records: with 10 records, a first index of 8 and 4
    // entries is refused.
    if (first + entries > records) return p;
    p.entries = entries;
    p.first = first;
    p.records_at = records_at;
    p.valid = true;
    return p;
}

// Looks the glyph up in the base records and turns its run of layers into glyph ids with colours.
std::optional<LayerList> read_layers(const FontFace& face, std::uint16_t glyph) {
    BeReader colr(face.table(make_tag('C', 'O', 'L', 'R')));
    if (colr.size() < 14) return std::nullopt;
    std::size_t bases = *colr.u16(2), bases_at = *colr.u32(4), layers_at = *colr.u32(8),
                layers = *colr.u16(12);
    std::optional<std::pair<std::size_t, std::size_t>> rec;
    // Base records are sorted by glyph id.
    std::size_t lo = 0, hi = bases;
    // Each base record is 6 bytes: glyph id, index of the first layer, number of layers.
    while (lo < hi) {
        std::size_t mid = (lo + hi) / 2;
        auto g = colr.u16(bases_at + mid * 6);
        if (!g) return std::nullopt;
        if (*g == glyph) {
            rec = std::pair<std::size_t, std::size_t>(*colr.u16(bases_at + mid * 6 + 2),
                                                      *colr.u16(bases_at + mid * 6 + 4));
            break;
        }
        if (*g < glyph)
            lo = mid + 1;
        else
            hi = mid;
    }
    // A glyph without layers counts as having no record, which lets color_glyph_image go on to the
    // bitmap strikes.
    if (!rec || rec->second == 0) return std::nullopt;
    if (layers_at == 0 || layers_at >= colr.size() || !colr.has(layers_at, 4 * layers)) return std::nullopt;
    Palette pal = palette_zero(face.table(make_tag('C', 'P', 'A', 'L')));
    auto out = std::make_shared<std::vector<ColourLayer>>();
    for (std::size_t i = rec->first; i < rec->first + rec->second; ++i) {
        // A run that goes past the layer table rejects the whole glyph instead of giving a partial
        // stack.
        if (i >= layers) return std::nullopt;
        std::uint16_t g = *colr.u16(layers_at + 4 * i), index = *colr.u16(layers_at + 4 * i + 2);
        // Opaque black stands when the palette is unusable or the index lies outside it.
        ColourLayer layer{g, {0, 0, 0, 255}};
        if (pal.valid && index < pal.entries) {
            std::size_t at = pal.records_at + 4 * (pal.first + index);
            // CPAL stores blue, green, red, alpha, so the bytes are reordered here.
            layer.rgba = {*pal.cpal.u8(at + 2), *pal.cpal.u8(at + 1), *pal.cpal.u8(at), *pal.cpal.u8(at + 3)};
        }
        out->push_back(layer);
    }
    return LayerList(std::move(out));
}

}  // namespace

std::optional<LayerList> colr_layers(const FontFace& face, std::uint16_t glyph) {
    if (!face.has_colr) return std::nullopt;
    // The lock is held through the table read as well, so two threads do not read layers for the
    // same face at once.
    std::lock_guard lock(face.colour_mutex);
    if (auto it = face.colour_cache.find(glyph); it != face.colour_cache.end()) return it->second;
    auto answer = read_layers(face, glyph);
    // A full cache is emptied as a whole, with no order of use tracked. Failed lookups are stored
    // too and take up entries.
    if (face.colour_cache.size() >= kColourCacheLimit) face.colour_cache.clear();
    face.colour_cache.emplace(glyph, answer);
    return answer;
}

std::optional<std::vector<std::uint8_t>> decode_png_premultiplied(std::span<const std::uint8_t> png,
                                                                  std::uint32_t& width,
                                                                  std::uint32_t& height) {
    // The declared size is checked before anything is allocated for it.
    BeReader r(png);
    static constexpr std::uint8_t kSig[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    // 24 bytes reach from the signature to the end of the IHDR width at 16 and height at 20.
    if (r.size() < 24 || !std::equal(kSig, kSig + 8, png.begin())) return std::nullopt;
    std::uint32_t w = *r.u32(16), h = *r.u32(20);
    // The limit bounds the pixel buffer at 4096 × 4096 × 4 bytes, 64 MiB.
    if (w < 1 || w > 4096 || h < 1 || h > 4096) return std::nullopt;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return std::nullopt;
    // The format has to be set after the header is read, which fills in the file's own, and before
    // PNG_IMAGE_SIZE, which depends on it.
    image.format = PNG_FORMAT_RGBA;
    // libpng's reading must agree with the size checked above; once begin has succeeded, leaving
    // early means freeing the image.
    if (image.width != w || image.height != h) {
        png_image_free(&image);
        return std::nullopt;
    }
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    if (pixels.size() != std::size_t{w} * h * 4 ||
        !png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
        png_image_free(&image);
        return std::nullopt;
    }
    for (std::size_t i = 0; i < pixels.size(); i += 4) {
        // Adding 127 rounds the division to nearest: 200 at alpha 128 gives 25727 / 255 = 100, and
        // alpha 255 leaves the colour unchanged.
        unsigned a = pixels[i + 3];
        for (int c = 0; c < 3; ++c)
            pixels[i + c] = static_cast<std::uint8_t>((pixels[i + c] * a + 127) / 255);
    }
    // The output sizes are written on success alone; after a failure the caller's values are
    // untouched.
    width = w;
    height = h;
    return pixels;
}

namespace {

// One glyph's picture as found in a strike, with its offsets still unscaled. data is a view that
// owns nothing, so the font's table bytes must outlive it.
struct StrikeGlyph {
    double outer_x = 0, outer_y = 0;  // font units
    double inner_x = 0, inner_y = 0;  // strike pixels
    double ppem = 0;
    // When set, inner_y refers to the bottom edge of the picture, and make_bitmap adds the height
    // to reach the top.
    bool bottom_left = false;
    std::uint32_t tag = 0;
    std::span<const std::uint8_t> data;
};

// The sbix strike for `size`: the smallest at or above it that holds the glyph, else the largest.
std::optional<StrikeGlyph> sbix_glyph(const FontFace& face, std::uint16_t glyph, double size) {
    BeReader sbix(face.table(make_tag('s', 'b', 'i', 'x')));
    BeReader maxp(face.table(make_tag('m', 'a', 'x', 'p')));
    auto num_glyphs = maxp.u16(4);
    auto strikes = sbix.u32(4);
    if (!num_glyphs || !strikes || glyph >= *num_glyphs || !sbix.has(8, std::size_t{*strikes} * 4))
        return std::nullopt;
    std::optional<StrikeGlyph> above, largest;
    for (std::size_t i = 0; i < *strikes; ++i) {
        std::size_t at = *sbix.u32(8 + 4 * i);
        auto ppem = sbix.u16(at);
        // The glyph's data runs from its own offset to the next glyph's: glyph 5 reads the offsets
        // at 24 and 28 within the strike. Equal offsets mean no picture, and fewer than 8 bytes
        // cannot hold the x, y and tag that come first.
        auto begin = sbix.u32(at + 4 + 4 * std::size_t{glyph}),
             end = sbix.u32(at + 8 + 4 * std::size_t{glyph});
        if (!ppem || !begin || !end || *end <= *begin || *end - *begin < 8) continue;
        BeReader g = sbix.sub(at + *begin, *end - *begin);
        if (g.size() == 0) continue;
        StrikeGlyph sg;
        sg.inner_x = *g.i16(0);
        sg.inner_y = *g.i16(2);
        sg.tag = *g.u32(4);
        sg.ppem = *ppem;
        sg.bottom_left = true;
        sg.data = g.bytes().subspan(8);
        // Shrinking is preferred to enlarging: with strikes of 20, 40 and 80, size 32 takes 40,
        // while size 100 finds none above and takes 80.
        if (sg.ppem >= size && (!above || sg.ppem < above->ppem)) above = sg;
        if (!largest || sg.ppem > largest->ppem) largest = sg;
    }
    return above ? above : largest;
}

constexpr std::uint32_t kPngTag = make_tag('p', 'n', 'g', ' ');

// The picture of `glyph` in one CBLC/EBLC strike, when the strike holds it.
std::optional<StrikeGlyph> cbdt_glyph_in(BeReader cblc, BeReader cbdt, std::size_t size_at,
                                         std::uint16_t glyph) {
    // An unreadable count becomes 0, so the loop does not run and the strike reports no glyph.
    std::size_t array_at = cblc.u32(size_at).value_or(0), subtables = cblc.u32(size_at + 8).value_or(0);
    auto start = cblc.u16(size_at + 40), end = cblc.u16(size_at + 42);
    auto ppem = cblc.u8(size_at + 45);
    if (!start || !end || !ppem || glyph < *start || glyph > *end) return std::nullopt;
    for (std::size_t i = 0; i < subtables; ++i) {
        // Each 8-byte record gives a first glyph, a last glyph and an offset counted from the
        // start of this array.
        std::size_t rec = array_at + 8 * i;
        auto first = cblc.u16(rec), last = cblc.u16(rec + 2);
        auto extra = cblc.u32(rec + 4);
        if (!first || !last || !extra) return std::nullopt;
        if (glyph < *first || glyph > *last) continue;
        std::size_t sub = array_at + *extra;
        auto index_format = cblc.u16(sub), image_format = cblc.u16(sub + 2);
        auto image_at = cblc.u32(sub + 4);
        if (!index_format || !image_format || !image_at) return std::nullopt;
        std::size_t k = glyph - *first;
        // off counts from the subtable's image offset. big_metrics_at is set just by the index
        // formats whose glyphs share one set of metrics.
        std::optional<std::size_t> off, len, big_metrics_at;
        switch (*index_format) {
            case 1: {
                // Neighbouring 32-bit offsets bound the image; equal ones mean the glyph has none.
                // Format 3 below does the same with 16-bit offsets.
                auto a = cblc.u32(sub + 8 + 4 * k), b = cblc.u32(sub + 12 + 4 * k);
                if (a && b && *b > *a) off = *a, len = *b - *a;
                break;
            }
            case 3: {
                auto a = cblc.u16(sub + 8 + 2 * k), b = cblc.u16(sub + 10 + 2 * k);
                if (a && b && *b > *a) off = *a, len = *b - *a;
                break;
            }
            case 2: {
                // All images have one size, so the offset is computed: the fourth glyph of the
                // range, k = 3, with size 100 starts at 300.
                auto image_size = cblc.u32(sub + 8);
                if (image_size) off = k * *image_size, len = *image_size;
                big_metrics_at = sub + 12;
                break;
            }
            case 4: {
                auto n = cblc.u32(sub + 8).value_or(0);
                // A sparse list of glyph id and offset pairs. The length comes from the offset in
                // the following pair, so even the last glyph needs a pair after it.
                for (std::size_t j = 0; j < n; ++j) {
                    auto id = cblc.u16(sub + 12 + 4 * j), o = cblc.u16(sub + 14 + 4 * j),
                         next = cblc.u16(sub + 18 + 4 * j);
                    if (!id || !o || !next) break;
                    if (*id == glyph && *next > *o) off = *o, len = *next - *o;
                }
                break;
            }
            case 5: {
                auto image_size = cblc.u32(sub + 8).value_or(0);
                auto n = cblc.u32(sub + 20).value_or(0);
                // Equal-sized images for a list of glyph ids: the place in the list, not the glyph
                // id, gives the offset. A zero image size skips the search.
                for (std::size_t j = 0; image_size && j < n; ++j) {
                    auto id = cblc.u16(sub + 24 + 2 * j);
                    if (!id) break;
                    if (*id == glyph) off = j * image_size, len = image_size;
                }
                big_metrics_at = sub + 12;
                break;
            }
            default:
                return std::nullopt;
        }
        if (!off || !len) return std::nullopt;
        BeReader data = cbdt.sub(*image_at + *off, *len);
        if (data.size() == 0) return std::nullopt;
        StrikeGlyph sg;
        sg.ppem = *ppem;
        sg.tag = kPngTag;
        // Takes the signed x and y bearings, which follow the height and width bytes. bottom_left
        // stays false, so inner_y is measured to the picture's top edge.
        auto metrics = [&](const BeReader& r, std::size_t at) {
            sg.inner_x = static_cast<std::int8_t>(r.u8(at + 2).value_or(0));
            sg.inner_y = static_cast<std::int8_t>(r.u8(at + 3).value_or(0));
        };
        std::size_t png_at = 0;
        // The format tells how many metric bytes precede the PNG length: 5 for small metrics, 8
        // for big ones, none for 19, which takes the shared metrics from the index subtable.
        switch (*image_format) {
            case 17:
                metrics(data, 0);
                png_at = 5;
                break;
            case 18:
                metrics(data, 0);
                png_at = 8;
                break;
            case 19:
                if (!big_metrics_at) return std::nullopt;
                metrics(cblc, *big_metrics_at);
                break;
            default:
                sg.tag = 0;  // monochrome or grey masks: a strike glyph without a picture
                return sg;
        }
        auto png_len = data.u32(png_at);
        if (!png_len || !data.has(png_at + 4, *png_len)) return std::nullopt;
        sg.data = data.bytes().subspan(png_at + 4, *png_len);
        return sg;
    }
    return std::nullopt;
}

// Applies the same choice as sbix_glyph over the 48-byte strike records that start at byte 8. loc
// and dat must name a matching pair of index and data tables.
std::optional<StrikeGlyph> cbdt_glyph(const FontFace& face, std::uint16_t glyph, double size,
                                      std::uint32_t loc, std::uint32_t dat) {
    BeReader cblc(face.table(loc)), cbdt(face.table(dat));
    auto sizes = cblc.u32(4);
    if (!sizes || !cblc.has(8, std::size_t{*sizes} * 48)) return std::nullopt;
    std::optional<StrikeGlyph> above, largest;
    for (std::size_t i = 0; i < *sizes; ++i) {
        auto sg = cbdt_glyph_in(cblc, cbdt, 8 + 48 * i, glyph);
        if (!sg) continue;
        if (sg->ppem >= size && (!above || sg->ppem < above->ppem)) above = sg;
        if (!largest || sg->ppem > largest->ppem) largest = sg;
    }
    return above ? above : largest;
}

// sbix, CBLC and EBLC all keep their strike count at byte 4, so one test serves the three; an
// unreadable count is taken as 0.
bool has_strikes(const FontFace& face, std::uint32_t tag) {
    return BeReader(face.table(tag)).u32(4).value_or(0) > 0;
}

// sbix strikes first, then CBLC/CBDT, then EBLC/EBDT.
std::optional<StrikeGlyph> strike_glyph(const FontFace& face, std::uint16_t glyph, double size) {
    // The first table with strikes decides alone: a glyph it lacks is not looked up in the later
    // ones.
    if (has_strikes(face, make_tag('s', 'b', 'i', 'x'))) return sbix_glyph(face, glyph, size);
    if (has_strikes(face, make_tag('C', 'B', 'L', 'C')))
        return cbdt_glyph(face, glyph, size, make_tag('C', 'B', 'L', 'C'), make_tag('C', 'B', 'D', 'T'));
    if (has_strikes(face, make_tag('E', 'B', 'L', 'C')))
        return cbdt_glyph(face, glyph, size, make_tag('E', 'B', 'L', 'C'), make_tag('E', 'B', 'D', 'T'));
    return std::nullopt;
}

std::optional<std::shared_ptr<const GlyphImage>> make_bitmap(const FontFace& face, std::uint16_t glyph,
                                                             double size) {
    auto sg = strike_glyph(face, glyph, size);
    // Strikes can hold other kinds of picture; only those tagged as PNG go on to the decoder.
    if (!sg || sg->tag != kPngTag) return std::nullopt;

    std::uint32_t w = 0, h = 0;
    auto pixels = decode_png_premultiplied(sg->data, w, h);
    if (!pixels || w == 0 || h == 0 || pixels->size() != std::size_t{w} * h * 4) return std::nullopt;
    // s_px turns strike pixels into target pixels and s_em turns font units into them; the lower
    // bound of 1 keeps a zero ppem or em from dividing.
    double s_px = size / std::max(sg->ppem, 1.0), s_em = size / std::max(face.units_per_em, 1.0);
    // A 136 × 128 picture from a strike of 109 at size 32 scales by about 0.294 and becomes 40 ×
    // 38.
    auto tw = static_cast<std::uint32_t>(std::clamp(round_half_away(w * s_px), 1.0, 512.0));
    auto th = static_cast<std::uint32_t>(std::clamp(round_half_away(h * s_px), 1.0, 512.0));
    if (tw != w || th != h) *pixels = resize_rgba(*pixels, w, h, tw, th);
    auto image = std::make_shared<GlyphImage>();
    image->left = s_em * sg->outer_x + s_px * sg->inner_x;
    // Font offsets grow upwards and image rows downwards, hence the signs. With inner_y 0 at the
    // bottom edge, height 128 and s_px 0.25, top is -32.
    image->top = -(s_em * sg->outer_y) - s_px * (sg->inner_y + (sg->bottom_left ? h : 0));
    image->width = tw;
    image->height = th;
    image->pixels = std::make_shared<const std::vector<std::uint8_t>>(std::move(*pixels));
    return std::shared_ptr<const GlyphImage>(std::move(image));
}

}  // namespace

std::optional<std::shared_ptr<const GlyphImage>> bitmap_glyph_image(const FontFace& face, std::uint16_t glyph,
                                                                    const NormCoords& coords, double size) {
    if (!std::isfinite(size) || !(size > 0) || !face.has_bitmaps) return std::nullopt;
    // Clamping before the key is built lets all larger requests share the entry for 512.
    size = std::clamp(size, 1.0, 512.0);
    GlyphKey key{glyph, coords ? *coords : std::vector<std::int16_t>{}, size};
    std::lock_guard lock(face.bitmap_mutex);
    auto& cache = face.bitmap_cache;
    if (auto it = cache.map.find(key); it != cache.map.end()) return it->second;
    auto answer = make_bitmap(face, glyph, size);
    std::size_t bytes = answer ? (*answer)->pixels->size() : 0;
    cache.bytes += bytes;
    // On overflow everything is dropped and the count restarts with the new picture alone, which
    // is at most 512 × 512 × 4 bytes, 1 MiB. Pictures already handed out stay alive through their
    // shared pointers.
    if (cache.bytes > kBitmapCacheBytes || cache.map.size() > kBitmapCacheEntries) {
        cache.map.clear();
        cache.bytes = bytes;
    }
    cache.map.emplace(std::move(key), answer);
    return answer;
}

std::vector<std::uint8_t> resize_rgba(std::span<const std::uint8_t> pixels, std::uint32_t sw,
                                      std::uint32_t sh, std::uint32_t tw, std::uint32_t th) {
    std::vector<std::uint8_t> out(std::size_t{tw} * th * 4, 0);
    if (sw == 0 || sh == 0 || tw == 0 || th == 0) return out;
    auto px = [&](std::uint32_t x, std::uint32_t y, int ch) -> double {
        std::size_t at = (std::size_t{y} * sw + x) * 4 + static_cast<std::size_t>(ch);
        return at < pixels.size() ? pixels[at] : 0;
    };
    auto put = [&](std::uint32_t x, std::uint32_t y, int ch, double v) {
        out[(std::size_t{y} * tw + x) * 4 + static_cast<std::size_t>(ch)] =
            static_cast<std::uint8_t>(std::min(255.0, std::max(0.0, std::floor(v + 0.5))));
    };
    // One shrinking side is enough to choose the box filter for both axes.
    if (tw < sw || th < sh) {
        double rx = static_cast<double>(sw) / tw, ry = static_cast<double>(sh) / th;
        for (std::uint32_t y = 0; y < th; ++y) {
            // Each target pixel averages the whole source pixels it touches, unweighted. From 5 to
            // 2 columns the ranges are 0..3 and 2..5, so the middle column counts in both.
            auto y0 = std::min<std::uint32_t>(static_cast<std::uint32_t>(std::floor(ry * y)), sh - 1);
            // At least one source row is kept, so the average has something to divide even when
            // this axis grows.
            auto y1 =
                std::clamp<std::uint32_t>(static_cast<std::uint32_t>(std::ceil(ry * (y + 1))), y0 + 1, sh);
            for (std::uint32_t x = 0; x < tw; ++x) {
                auto x0 = std::min<std::uint32_t>(static_cast<std::uint32_t>(std::floor(rx * x)), sw - 1);
                auto x1 = std::clamp<std::uint32_t>(static_cast<std::uint32_t>(std::ceil(rx * (x + 1))),
                                                    x0 + 1, sw);
                double n = static_cast<double>(x1 - x0) * (y1 - y0);
                for (int ch = 0; ch < 4; ++ch) {
                    double sum = 0;
                    for (auto yy = y0; yy < y1; ++yy)
                        for (auto xx = x0; xx < x1; ++xx)
                            sum += px(xx, yy, ch);
                    put(x, y, ch, sum / std::max(n, 1.0));
                }
            }
        }
        return out;
    }
    for (std::uint32_t y = 0; y < th; ++y) {
        // Pixel centres are aligned, and the clamp repeats the border. From 2 to 4 pixels, target
        // 0 falls at -0.25 and becomes 0, while target 1 falls at 0.25 and mixes three quarters of
        // the first with a quarter of the second.
        double py = std::clamp((y + 0.5) * sh / th - 0.5, 0.0, static_cast<double>(sh - 1));
        auto y0 = static_cast<std::uint32_t>(std::floor(py));
        // On the last row both samples are the same row, so nothing is read beyond the picture.
        std::uint32_t y1 = std::min(y0 + 1, sh - 1);
        double fy = py - y0;
        for (std::uint32_t x = 0; x < tw; ++x) {
            double pxf = std::clamp((x + 0.5) * sw / tw - 0.5, 0.0, static_cast<double>(sw - 1));
            auto x0 = static_cast<std::uint32_t>(std::floor(pxf));
            std::uint32_t x1 = std::min(x0 + 1, sw - 1);
            double fx = pxf - x0;
            for (int ch = 0; ch < 4; ++ch) {
                double v = ((1 - fx) * px(x0, y0, ch) + fx * px(x1, y0, ch)) * (1 - fy) +
                           ((1 - fx) * px(x0, y1, ch) + fx * px(x1, y1, ch)) * fy;
                put(x, y, ch, v);
            }
        }
    }
    return out;
}

double bitmap_pixel_size(double scale, double font_size) {
    return std::clamp(round_half_away(scale * font_size), 1.0, 512.0);
}

std::optional<ColorGlyphImage> color_glyph_image(const PlacedGlyph& glyph, double scale) {
    if (!std::isfinite(scale) || !(scale > 0) || !glyph.face) return std::nullopt;
    // Layers do not depend on the drawing scale, so they are returned without a pixel size.
    if (auto layers = colr_layers(*glyph.face, glyph.glyph_id)) return LayeredGlyph{*layers};
    double ppem = bitmap_pixel_size(scale, glyph.font_size);
    auto image = bitmap_glyph_image(*glyph.face, glyph.glyph_id, glyph.coords, ppem);
    if (!image) return std::nullopt;
    // Layout units per image pixel: font size 12 at scale 2 asks for 24 pixels, so s is 0.5.
    // Dividing by the size actually asked for also makes up for its rounding and clamping.
    double s = glyph.font_size / ppem;
    const geom::Affine& G = glyph.transform;
    // The picture's top left corner is placed in glyph space first and then sent through the
    // glyph's transform; the linear part is scaled by s, so image pixels map straight to the
    // layout.
    geom::Point origin = G.apply(geom::Point{glyph.x + (*image)->left * s, glyph.y + (*image)->top * s});
    return BitmapGlyph{*image, geom::Affine{G.a * s, G.b * s, G.c * s, G.d * s, origin.x, origin.y}};
}

}  // namespace brendosta::text
