// Drop shadows and layer blurs as one filter per layer, and the small blur filter (with an optional
// cut-out) for shadows drawn as separate shapes. The Gaussian deviation is half the design radius.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "model/node_geometry.h"
#include "render/draw.h"
#include "svg/markup.h"
#include "svg/svg_writer.h"

namespace brendosta::svg {

// Builds one filter for the node's visible shadows and layer blurs, appends it to w.defs and
// returns its id, or none when nothing is selected. With skip_spread_shadows set, shadows with a
// nonzero spread are left out, so a node with only such shadows gets no filter. m maps the node's
// own coordinates to the output.
std::optional<std::string> effects_filter(SvgWriter& w, const model::Node& n, const geom::Affine& m,
                                          bool skip_spread_shadows) {
    std::vector<const model::Effect*> selected;
    for (const model::Effect& e : n.effects) {
        if (!e.visible) continue;
        if (const auto* s = std::get_if<model::DropShadow>(&e.kind)) {
            if (skip_spread_shadows && s->spread != 0) continue;
            selected.push_back(&e);
        } else if (std::holds_alternative<model::LayerBlur>(e.kind)) {
            selected.push_back(&e);
        }
    }
    // Leaving before new_def_id keeps an unused id and an empty filter out of the definitions.
    if (selected.empty()) return std::nullopt;
    const model::Document& doc = *w.document;
    const std::string id = w.new_def_id("filter");
    // The mean scale of m: a scale of 2 on both axes has determinant 4, so k is 2 and an outset of
    // 10 becomes a padding of 20.
    double k = std::sqrt(std::fabs(m.determinant()));
    if (!std::isfinite(k)) k = 1;
    const double pad = render::effects_outset(n) * k;
    std::string out;
    bool region = false;
    if (auto bounds = model::node_render_bounds(doc, n.id)) {
        // The render bounds are in page coordinates, so the node's page transform is undone before
        // m is applied. All four corners are mapped because a rotation can make any of them the
        // extreme one.
        const geom::Affine to_output = m * model::inverse_unchecked(page_transform_of(doc, n));
        const geom::Point corners[] = {{bounds->x0, bounds->y0},
                                       {bounds->x1, bounds->y0},
                                       {bounds->x0, bounds->y1},
                                       {bounds->x1, bounds->y1}};
        // fmin and fmax pass over NaN. If no corner gives a number, the infinities stay and the
        // finite test below rejects the region.
        double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
        for (const geom::Point& c : corners) {
            const geom::Point p = to_output.apply(c);
            x0 = std::fmin(x0, p.x), y0 = std::fmin(y0, p.y), x1 = std::fmax(x1, p.x),
            y1 = std::fmax(y1, p.y);
        }
        const double X0 = x0 - pad, Y0 = y0 - pad, X1 = x1 + pad, Y1 = y1 + pad;
        if (std::isfinite(X0) && std::isfinite(Y0) && std::isfinite(X1) && std::isfinite(Y1)) {
            out = fmt::format(
                "<filter id=\"{}\" filterUnits=\"userSpaceOnUse\" x=\"{}\" y=\"{}\" width=\"{}\" "
                "height=\"{}\" "
                "color-interpolation-filters=\"sRGB\">",
                id, svg_number(X0), svg_number(Y0), svg_number(X1 - X0), svg_number(Y1 - Y0));
            region = true;
        }
    }
    // Without usable bounds the region is relative to the element's bounding box, running from
    // -50% to 150% on both axes.
    if (!region)
        out = fmt::format(
            "<filter id=\"{}\" x=\"-50%\" y=\"-50%\" width=\"200%\" height=\"200%\" "
            "color-interpolation-filters=\"sRGB\">",
            id);
    // What a shadow with show_behind off is cut by: the element's own alpha, or the cover image
    // when there is one. The cover markup goes in ahead of the shadows, since a primitive can only
    // refer to earlier results.
    std::string cut = "SourceAlpha";
    if (auto cover = silhouette_cover_image(doc, n, m)) {
        out += *cover;
        cut = "cover";
    }
    std::vector<std::string> merged;
    bool blurred = false;
    for (std::size_t i = 0; i < selected.size(); ++i) {
        const model::Effect& e = *selected[i];
        if (const auto* b = std::get_if<model::LayerBlur>(&e.kind)) {
            // A radius that is not finite counts as 0. The deviation is half the radius, so 30 is
            // written as 15.
            const double r = std::isfinite(b->radius) ? std::clamp(b->radius, 0.0, 10000.0) : 0.0;
            out += fmt::format("<feGaussianBlur in=\"SourceGraphic\" stdDeviation=\"{}\" result=\"blur\"/>",
                               svg_number(r * 0.5));
            blurred = true;
            continue;
        }
        const auto& s = std::get<model::DropShadow>(e.kind);
        std::string morphology;
        std::string source = "SourceAlpha";
        // The sign of the spread picks the operator and its size the radius: -3 on the first
        // effect becomes an erode of 3 with the result "s0m", which the offset then reads in place
        // of SourceAlpha.
        if (s.spread != 0) {
            source = fmt::format("s{}m", i);
            morphology =
                fmt::format("<feMorphology in=\"SourceAlpha\" operator=\"{}\" radius=\"{}\" result=\"{}\"/>",
                            s.spread > 0 ? "dilate" : "erode", svg_number(std::fabs(s.spread)), source);
        }
        // The "out" operator keeps the shadow only where the cut is transparent. It reuses the
        // name s{i}, so the merge below picks up the cut shadow without knowing about it.
        const std::string cutout =
            s.show_behind
                ? std::string()
                : fmt::format("<feComposite in=\"s{}\" in2=\"{}\" operator=\"out\" result=\"s{}\"/>", i, cut,
                              i);
        // The offset, blur and matrix are chained by order: a primitive without "in" takes the
        // result just before it, so nothing may come between them. The matrix sets fixed red,
        // green and blue and scales the blurred alpha by the colour's alpha.
        out += fmt::format(
            "{}<feOffset in=\"{}\" dx=\"{}\" dy=\"{}\"/><feGaussianBlur stdDeviation=\"{}\"/><feColorMatrix "
            "type=\"matrix\" values=\"0 0 0 0 {} 0 0 0 0 {} 0 0 0 0 {} 0 0 0 {} 0\" result=\"s{}\"/>{}",
            morphology, source, svg_number(s.offset.x), svg_number(s.offset.y), svg_number(s.radius * 0.5),
            svg_number(s.color.r), svg_number(s.color.g), svg_number(s.color.b), svg_number(s.color.a), i,
            cutout);
        merged.push_back(fmt::format("s{}", i));
    }
    // feMerge paints its first node lowest, so the shadows stack in effect order and the picture,
    // blurred or not, lies on top of them.
    out += "<feMerge>";
    for (const std::string& name : merged)
        out += fmt::format("<feMergeNode in=\"{}\"/>", name);
    out += fmt::format("<feMergeNode in=\"{}\"/></feMerge></filter>", blurred ? "blur" : "SourceGraphic");
    w.defs += out;
    return id;
}

// Returns none when there is neither a usable radius nor a cover. The region is written as given,
// so the caller must already have added room for the blur.
std::optional<std::string> blur_filter(SvgWriter& w, double radius, const geom::Rect& region,
                                       const std::optional<std::string>& cover) {
    const bool blur = std::isfinite(radius) && radius > 0;
    if (!blur && !cover) return std::nullopt;
    const std::string id = w.new_def_id("filter");
    w.defs += fmt::format(
        "<filter id=\"{}\" filterUnits=\"userSpaceOnUse\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" "
        "color-interpolation-filters=\"sRGB\">",
        id, svg_number(region.x0), svg_number(region.y0), svg_number(region.x1 - region.x0),
        svg_number(region.y1 - region.y0));
    if (blur)
        w.defs += fmt::format("<feGaussianBlur stdDeviation=\"{}\" result=\"b\"/>", svg_number(radius * 0.5));
    // The cover's markup stands between the blur and the composite, so the composite has to name
    // its input instead of relying on the previous result.
    if (cover)
        w.defs += fmt::format("{}<feComposite in=\"{}\" in2=\"cover\" operator=\"out\"/>", *cover,
                              blur ? "b" : "SourceGraphic");
    w.defs += "</filter>";
    return id;
}

}  // namespace brendosta::svg
