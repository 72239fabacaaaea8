// Paints as attribute text on a shape: solid colours inline; gradients, image fills and pattern fills as
// definitions the shape refers to by id. Coordinates are in the layer's own space.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "geom/affine.h"
#include "model/tree.h"
#include "render/export_services.h"
#include "render/image_shader.h"
#include "render/pattern_shader.h"
#include "svg/markup.h"
#include "svg/svg_writer.h"

namespace brendosta::svg {
namespace {

// A pattern fill found inside a pattern's source is still drawn; the one inside that gets an empty
// tile.
constexpr unsigned kMaxPatternNesting = 2;
// Counts the pattern_tiles_markup calls open on this thread. Drawing a source node can meet
// another pattern fill and come back here, so without the count a pattern that leads to itself
// could recurse without end.
thread_local unsigned pattern_depth = 0;

std::string opacity_attribute(float opacity) {
    return opacity < 0.999f ? fmt::format(" fill-opacity=\"{}\"", svg_number(opacity)) : std::string();
}

bool starts_with(std::span<const std::uint8_t> b, std::initializer_list<std::uint8_t> prefix) {
    return b.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), b.begin());
}

std::optional<std::string> gradient_paint(SvgWriter& w, const model::Gradient& g, float opacity, double width,
                                          double height) {
    const std::string id = w.new_def_id("paint");
    const std::vector<model::ColorStop> stops = model::sorted_gradient_stops(g);
    const std::string stops_text = gradient_stops_markup(stops, opacity);
    const geom::Point F{g.from.x * width, g.from.y * height};
    const geom::Point T{g.to.x * width, g.to.y * height};
    const geom::Point W{g.width.x * width, g.width.y * height};
    if (g.kind == model::GradientKind::linear) {
        w.defs += fmt::format(
            "<linearGradient id=\"{}\" x1=\"{}\" y1=\"{}\" x2=\"{}\" y2=\"{}\" "
            "gradientUnits=\"userSpaceOnUse\">{}</linearGradient>",
            id, svg_number(F.x), svg_number(F.y), svg_number(T.x), svg_number(T.y), stops_text);
    } else {
        // Maps the unit circle onto the ellipse the handles span: the origin goes to F, (1,0) to T
        // and (0,1) to W. With F (50,50), T (100,50) and W (50,80) the matrix is 50 0 0 30 50 50,
        // an ellipse with radii 50 and 30.
        const geom::Affine placed{T.x - F.x, T.y - F.y, W.x - F.x, W.y - F.y, F.x, F.y};
        w.defs += fmt::format(
            "<radialGradient id=\"{}\" cx=\"0\" cy=\"0\" r=\"1\" gradientUnits=\"userSpaceOnUse\" "
            "gradientTransform=\"{}\">{}</radialGradient>",
            id, svg_matrix(placed), stops_text);
    }
    return fmt::format("fill=\"url(#{})\"", id);
}

// Refuses the paint when the image is missing or cannot be decoded or encoded where that is
// needed. The definition is appended after the last of these exits, so a refused paint leaves no
// half-written pattern in defs.
std::optional<std::string> image_paint(SvgWriter& w, const model::ImagePaint& ip, float opacity, double width,
                                       double height) {
    const model::StoredImage* stored = w.document->images.find(ip.image);
    if (!stored) return std::nullopt;
    const std::string pattern_id = w.new_def_id("pattern");
    const std::string image_id = w.new_def_id("image");
    const model::ImageBytes& raw = *stored->bytes;
    const std::span<const std::uint8_t> b(raw.data(), raw.size());
    std::uint32_t iw = stored->width, ih = stored->height;
    std::string mime;
    std::string data;
    // The type is told from the leading bytes. A recognised format is embedded as it is, without
    // encoding it again.
    if (starts_with(b, {0x89, 0x50, 0x4E, 0x47})) {
        mime = "image/png";
    } else if (starts_with(b, {0xFF, 0xD8})) {
        mime = "image/jpeg";
    } else if (starts_with(b, {'G', 'I', 'F'})) {
        // The letters sit at offsets 8 to 11, so the size test has to come before they are read.
        mime = "image/gif";
    } else if (b.size() >= 13 && b[8] == 'W' && b[9] == 'E' && b[10] == 'B' && b[11] == 'P') {
        mime = "image/webp";
    }
    std::optional<render::Pixmap> decoded;
    if (mime.empty() || iw == 0 || ih == 0) {
        // Unknown sizes come from the pixels, so the image element is not drawn at 0 × 0.
        decoded = render::decode_image_bytes(b);
        if (!decoded) return std::nullopt;
        // Both sides are replaced even if just one was zero, so that width and height come from
        // the same decoded picture.
        if (iw == 0 || ih == 0) iw = decoded->width, ih = decoded->height;
    }
    // An unknown type has forced the decoding above, so decoded holds a picture here; it is
    // embedded as PNG instead of the original bytes.
    if (mime.empty()) {
        auto png = png_bytes(*decoded);
        if (!png) return std::nullopt;
        mime = "image/png";
        data = base64_text(*png);
    } else {
        data = base64_text(b);
    }
    // Takes the image's pixel size to the layer's space, so it has to wait until iw and ih are
    // settled. The tile size below is therefore in image pixels, not layer units.
    const geom::Affine place = render::image_paint_transform(ip, iw, ih, width, height);
    double tw = iw, th = ih;
    // In tile mode the tile is exactly one image, so copies touch. Otherwise the box is taken back
    // to image pixels to see how far the next copy must stay away: a 100-pixel image placed at
    // scale 0.1 over a box 200 wide sees 2000 pixels, and the tile becomes max(400, 2000 + 200) =
    // 2200 wide.
    if (ip.scale_mode != model::ImageScaleMode::tile) {
        // One copy over the box: the tile reaches one image past the box on every side.
        tw = 4.0 * iw, th = 4.0 * ih;
        if (place.invertible()) {
            const geom::Rect box = geom::transform_rect_bounds({0, 0, width, height}, place.inverse());
            if (std::isfinite(box.width()) && std::isfinite(box.height())) {
                tw = std::max(tw, box.width() + 2.0 * iw);
                th = std::max(th, box.height() + 2.0 * ih);
            }
        }
    }
    w.defs += fmt::format(
        "<pattern id=\"{}\" patternUnits=\"userSpaceOnUse\" width=\"{}\" height=\"{}\" "
        "patternTransform=\"{}\">"
        "<image id=\"{}\" width=\"{}\" height=\"{}\" href=\"data:{};base64,{}\"/></pattern>",
        pattern_id, svg_number(tw), svg_number(th), svg_matrix(place), image_id, iw, ih, mime, data);
    return fmt::format("fill=\"url(#{})\"{}", pattern_id, opacity_attribute(opacity));
}

// Writes the source once per offset into w.body and returns false, with nothing written, at the
// nesting limit. Each matrix scales the base, translation included, and then adds the offset
// unscaled: scale 2, base.e -10 and offset 50 give 2 * -10 + 50 = 30.
bool pattern_tiles_markup(SvgWriter& w, const model::PatternTileLayout& layout, const model::Node& source,
                          const geom::Affine& base) {
    if (pattern_depth >= kMaxPatternNesting) return false;
    ++pattern_depth;
    const double s = layout.scale;
    for (const geom::Vec2& o : layout.offsets)
        write_svg_node(w, source.id,
                       {s * base.a, s * base.b, s * base.c, s * base.d, s * base.e + o.x, s * base.f + o.y},
                       0);
    --pattern_depth;
    return true;
}

// Chooses between two kinds of tile content: live markup of the source, or an embedded PNG when
// the source or a descendant has a visible effect. Both branches must fill layout and content,
// which the shared definition at the end uses.
std::optional<std::string> pattern_paint(SvgWriter& w, const model::PatternPaint& pp, float opacity,
                                         double width, double height) {
    const model::Document& doc = *w.document;
    const model::Node* source = doc.nodes.find(pp.source);
    if (!source || model::is_kind<model::Page>(source->kind)) return std::nullopt;
    bool effects = false;
    for (model::NodeId id : model::node_and_descendants(doc, pp.source)) {
        const model::Node* n = doc.nodes.find(id);
        if (n && std::any_of(n->effects.begin(), n->effects.end(),
                             [](const model::Effect& e) { return e.visible; })) {
            effects = true;
            break;
        }
    }
    std::string content;
    model::PatternTileLayout layout;
    if (!effects) {
        auto l = model::pattern_tile_layout(pp, source->width, source->height, width, height);
        if (!l) return std::nullopt;
        layout = *l;
        // Starting from the inverse of the source's own transform keeps its placement in the
        // document out of the tile.
        const geom::Affine base = source->transform.inverse();
        std::string saved;
        // Node markup is appended to w.body, so the body is set aside while the tiles are written.
        // The second swap puts it back and leaves the tiles in saved; without the pair the tiles
        // would appear as ordinary shapes. Definitions made by nested paints still go to w.defs,
        // ahead of this pattern's own.
        std::swap(saved, w.body);
        (void)pattern_tiles_markup(w, layout, *source, base);
        std::swap(saved, w.body);
        content = std::move(saved);
    } else {
        auto tile = render::render_pattern_tile(doc, pp, width, height, 2, 0);
        if (!tile) return std::nullopt;
        layout = tile->layout;
        // The budget is charged with the size the tile really got. The first factor is widened so
        // that the product is formed in 64 bits.
        if (!w.take_raster_budget(std::uint64_t(tile->pixmap.width) * tile->pixmap.height))
            return std::nullopt;
        auto png = png_bytes(tile->pixmap);
        if (!png) return std::nullopt;
        // The bitmap is stretched to the cell exactly, so whole-pixel rounding of its size leaves
        // no gap between tiles.
        content = fmt::format(
            "<image width=\"{}\" height=\"{}\" preserveAspectRatio=\"none\" "
            "href=\"data:image/png;base64,{}\"/>",
            svg_number(layout.cell_width), svg_number(layout.cell_height), base64_text(*png));
    }
    const std::string id = w.new_def_id("pattern");
    w.defs += fmt::format(
        "<pattern id=\"{}\" patternUnits=\"userSpaceOnUse\" width=\"{}\" height=\"{}\" "
        "patternTransform=\"translate({} {})\">{}</pattern>",
        id, svg_number(layout.cell_width), svg_number(layout.cell_height), svg_number(layout.origin.x),
        svg_number(layout.origin.y), content);
    return fmt::format("fill=\"url(#{})\"{}", id, opacity_attribute(opacity));
}

}  // namespace

// Each stop's alpha is multiplied by the paint's opacity: alpha 0.5 under opacity 0.5 gives
// stop-opacity 0.25. Stops are written in the order given, so callers pass them sorted.
std::string gradient_stops_markup(std::span<const model::ColorStop> stops, float opacity) {
    std::string out;
    for (const model::ColorStop& s : stops) {
        const float a = s.color.a * opacity;
        out += fmt::format("<stop offset=\"{}\" stop-color=\"{}\"{}/>", svg_number(s.position),
                           svg_color(s.color),
                           a < 0.999f ? fmt::format(" stop-opacity=\"{}\"", svg_number(a)) : std::string());
    }
    return out;
}

// No value means the paint adds nothing and the caller skips it. stroke_paths_markup turns this
// text into stroke attributes by searching for "fill=" and "fill-opacity=", so those spellings
// must stay as they are.
std::optional<std::string> paint_attributes(SvgWriter& w, const model::Paint& paint, double width,
                                            double height) {
    // The negated comparison also drops a NaN opacity.
    if (!paint.visible || !(paint.opacity > 0)) return std::nullopt;
    const std::string blend = blend_style(paint.blend);
    std::optional<std::string> text;
    if (const auto* s = model::paint_if<model::SolidPaint>(&paint.kind)) {
        const float o = paint.opacity * s->color.a;
        text = fmt::format("fill=\"{}\"{}", svg_color(s->color), opacity_attribute(o));
    } else if (const auto* g = model::paint_if<model::Gradient>(&paint.kind)) {
        text = gradient_paint(w, *g, paint.opacity, width, height);
    } else if (const auto* ip = model::paint_if<model::ImagePaint>(&paint.kind)) {
        text = image_paint(w, *ip, paint.opacity, width, height);
    } else if (const auto* pp = model::paint_if<model::PatternPaint>(&paint.kind)) {
        text = pattern_paint(w, *pp, paint.opacity, width, height);
    }
    if (!text) return std::nullopt;
    return *text + blend;
}

}  // namespace brendosta::svg
