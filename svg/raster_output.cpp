// What SVG filters cannot say, drawn as extra elements: whole layers as embedded PNG images, noise as a
// pixelated image over the layer, background blur and glass as an image of the treated backdrop, and
// drop shadows with a spread and inner shadows as masked, blurred shapes.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "geom/affine.h"
#include "geom/path_ops.h"
#include "model/node_geometry.h"
#include "render/backdrop_images.h"
#include "render/export_services.h"
#include "render/layer_effects.h"
#include "svg/markup.h"
#include "svg/svg_writer.h"

namespace brendosta::svg {
namespace {

// In pixels, for the longer side of an embedded image; the scale is lowered to meet it.
constexpr double kMaxRasterSide = 4096;

// Rejects empty and inverted boxes as well as NaN and infinite edges, so later size arithmetic
// starts from real lengths.
bool finite_positive(const geom::Rect& r) {
    return std::isfinite(r.x0) && std::isfinite(r.y0) && std::isfinite(r.x1) && std::isfinite(r.y1) &&
           r.x1 > r.x0 && r.y1 > r.y0;
}

// The flag in each pair is true for the even-odd rule and false otherwise.
SilhouettePaths to_pairs(const std::vector<render::OutlinePath>& outlines) {
    SilhouettePaths out;
    for (const render::OutlinePath& o : outlines)
        out.emplace_back(o.path, o.rule == render::FillRule::evenodd);
    return out;
}

// The shift is added after the matrix, so it is measured in the target space and is not turned or
// scaled by m. A shadow offset of 10 stays 10 under a matrix that doubles the shape.
geom::Affine moved(const geom::Affine& m, double dx, double dy) {
    return {m.a, m.b, m.c, m.d, m.e + dx, m.f + dy};
}

}  // namespace

// Gives two pixels per unit until the longer side passes 2048 units, then the scale that makes
// that side 4096 pixels. A side of 1000 keeps 2.0; a side of 8192 gets 2 * 4096 / 16384 = 0.5.
double raster_scale_for(const geom::Rect& bounds) {
    const double w = bounds.x1 - bounds.x0, h = bounds.y1 - bounds.y0;
    const double s = h > w ? h : w;
    return 2 * s > kMaxRasterSide ? 2 * kMaxRasterSide / (2 * s) : 2.0;
}

// Pixel sizes are rounded up so that the last partial pixel is still covered: 100.2 units at scale
// 2 need 201 pixels. The scale is not lowered here, so callers choose one that respects the limit
// first.
std::optional<RasterPlacement> raster_placement(const geom::Rect& b, double scale) {
    if (!finite_positive(b) || !std::isfinite(scale) || !(scale > 0)) return std::nullopt;
    auto side = [&](double length) {
        const double v = std::ceil(length * scale);
        // Keeps a side from becoming zero pixels. The cap on the next line is needed because
        // converting a larger double to a 32-bit integer is undefined.
        if (!(v >= 1)) return std::uint32_t{1};
        return v >= 4294967295.0 ? std::uint32_t{4294967295u} : std::uint32_t(v);
    };
    return RasterPlacement{b.x0, b.y0, scale, side(b.x1 - b.x0), side(b.y1 - b.y0)};
}

// Turns pixels into an image element, or nothing when there is nothing to see. The extra text is
// placed straight after a closing quote, so it must bring its own leading space.
std::optional<std::string> raster_image_element(SvgWriter& w, const render::Pixmap& pixmap,
                                                const RasterPlacement& placement, std::string_view extra) {
    if (pixmap.data.size() < 4) return std::nullopt;
    bool any = false;
    // Looks at the alpha byte of each pixel until one is not zero; a fully transparent picture is
    // not worth embedding.
    for (std::size_t i = 3; i < pixmap.data.size(); i += 4)
        if (pixmap.data[i] != 0) {
            any = true;
            break;
        }
    if (!any) return std::nullopt;
    auto png = png_bytes(pixmap);
    if (!png) return std::nullopt;
    // Keeps the division below finite for a scale at or near zero.
    const double k = std::max(placement.scale, 1e-9);
    // Undoes the raster scale, moves the picture to the corner it was taken from, then applies the
    // root transform. At scale 2 with x0 = 10, pixel 20 lands at 20 / 2 + 10 = 20 before the root
    // transform.
    const geom::Affine t = w.root_transform * geom::Affine{1 / k, 0, 0, 1 / k, placement.x0, placement.y0};
    return fmt::format(
        "<image transform=\"{}\" width=\"{}\" height=\"{}\"{} href=\"data:image/png;base64,{}\"/>",
        svg_matrix(t), pixmap.width, pixmap.height, extra, base64_text(*png));
}

// Draws the treated backdrop over the node's geometry bounds. A missing value means the caller
// goes on without a backdrop, not that the export has failed.
std::optional<std::string> backdrop_image_element(SvgWriter& w, model::NodeId id, bool with_opacity,
                                                  float opacity) {
    const model::Document& doc = *w.document;
    auto bounds = render::node_geometry_bounds(doc, id);
    if (!bounds || !finite_positive(*bounds)) return std::nullopt;
    auto placement = raster_placement(*bounds, raster_scale_for(*bounds));
    // The order matters: raster budget is taken last, so a node without a placement or without
    // backdrop work left does not use any up. It is charged before rendering, from the planned
    // pixel count.
    if (!placement || !w.backdrop_work_left() || !w.take_raster_budget(placement->pixels()))
        return std::nullopt;
    auto pixels = render::render_backdrop_image(doc, w.export_ids, id, placement->view(), std::nullopt,
                                                &w.backdrop_work);
    if (!pixels) {
        w.backdrop_work_left();
        return std::nullopt;
    }
    const std::string extra = with_opacity && opacity < 0.999f
                                  ? fmt::format(" opacity=\"{}\"", svg_number(opacity))
                                  : std::string();
    return raster_image_element(w, *pixels, *placement, extra);
}

// Embeds the layer as one picture. The matrix m plays no part, because raster_image_element places
// the picture through w.root_transform from bounds the renderer reports.
std::optional<std::string> raster_layer_markup(SvgWriter& w, const model::Node& n, const geom::Affine& m,
                                               std::string_view id_attribute) {
    (void)m;
    const model::Document& doc = *w.document;
    // These bounds include the effects, so shadows and blurs that reach past the shape are not cut
    // off.
    auto bounds = render::node_bounds_with_effects(doc, n.id);
    if (!bounds || !finite_positive(*bounds)) return std::nullopt;
    auto placement = raster_placement(*bounds, raster_scale_for(*bounds));
    if (!placement || !w.backdrop_work_left() || !w.take_raster_budget(placement->pixels()))
        return std::nullopt;
    // The layer's own effects (blurs, shadows, noise, texture) count with the backdrops' work.
    auto pixels = render::rasterize_node_within(doc, n.id, placement->view(), w.backdrop_work);
    if (!pixels) {
        w.backdrop_work_left();
        return std::nullopt;
    }
    auto image = raster_image_element(w, *pixels, *placement, "");
    if (!image) return std::nullopt;
    // The backdrop is written before the layer's picture and so lies under it. If it cannot be
    // made, the string stays empty and the layer is still output.
    std::string backdrop;
    if (render::has_blur_or_glass(n))
        if (auto b = backdrop_image_element(w, n.id, true, std::clamp(n.opacity, 0.0f, 1.0f))) backdrop = *b;
    return fmt::format("<g{}{}{}>{}{}</g>", id_attribute, blend_style(n.blend),
                       clip_path_attribute(w.inherited_clip), backdrop, *image);
}

// Rasterizes the layer once and derives one overlay per visible noise effect from that picture.
// Returns an empty string when there is no such effect or a step fails.
std::string noise_overlay_markup(SvgWriter& w, const model::Node& n) {
    std::vector<const model::Noise*> noises;
    for (const model::Effect& e : n.effects)
        if (const auto* noise = std::get_if<model::Noise>(&e.kind); noise && e.visible)
            noises.push_back(noise);
    if (noises.empty()) return {};
    const model::Document& doc = *w.document;
    const geom::Affine T = page_transform_of(doc, n);
    // Keeps grain sizes between 0.01 and 1000; NaN and infinity become 0.5, so the minimum taken
    // below is finite and above zero.
    auto clamp_size = [](double v) { return std::isfinite(v) ? std::clamp(v, 0.01, 1000.0) : 0.5; };
    double cell = INFINITY;
    for (const model::Noise* noise : noises) {
        const double sx = clamp_size(noise->size), sy = clamp_size(noise->size_y.value_or(noise->size));
        cell = std::min(cell, 2 * std::min(sx, sy));
    }
    // The root of the determinant is the transform's mean scale, so v is the finest grain measure
    // as it appears on the page.
    const double v = std::sqrt(std::fabs(T.determinant())) * cell;
    // Aims for two pixels per v, held between 2 and 4. With no page scaling, size 0.5 gives v = 1
    // and scale 2; size 0.3 gives v = 0.6 and scale 3.33; size 0.1 would need 10 and gets 4.
    double scale = v > 0 && std::isfinite(v) ? std::min(4.0, std::max(2.0, 2 / v)) : 2.0;
    auto bounds = model::node_render_bounds(doc, n.id);
    if (!bounds || !finite_positive(*bounds)) return {};
    const double longest = std::max(bounds->x1 - bounds->x0, bounds->y1 - bounds->y0) * scale;
    // A layer 2000 units long at scale 4 would take 8000 pixels, so its scale drops to 4 * 4096 /
    // 8000 = 2.048.
    if (longest > kMaxRasterSide) scale = scale * kMaxRasterSide / longest;
    auto placement = raster_placement(*bounds, scale);
    // Pays for the source picture and one overlay per noise in advance, so the export does not
    // stop halfway through the list.
    if (!placement || !w.take_raster_budget(placement->pixels() * (1 + noises.size()))) return {};
    auto source = render::rasterize_node(doc, n.id, placement->view(), true);
    if (!source) return {};
    // Takes the layer's own space to picture pixels: onto the page, back by the placement corner,
    // then up by the raster scale.
    const geom::Affine R =
        geom::Affine::scale(placement->scale, placement->scale) * moved(T, -placement->x0, -placement->y0);
    std::string out;
    for (const model::Noise* noise : noises) {
        const std::string_view name = blend_name(noise->blend);
        const std::string style =
            fmt::format(" style=\"image-rendering:pixelated{}\"",
                        name.empty() ? std::string() : fmt::format(";mix-blend-mode:{}", name));
        auto grain = render::noise_overlay_image(*source, *noise, R, std::uint32_t(n.id & 0xFFFFFFFFu));
        if (!grain) continue;
        if (auto image = raster_image_element(w, *grain, *placement, style)) out += *image;
    }
    return out;
}

// Grows start by the transformed box of each path. Callers pass an inverted infinite box, which
// any real box replaces; if no path has a box, that infinite box comes back unchanged. fmin and
// fmax ignore a NaN edge when the other value is a number.
geom::Rect paths_bounds(const SilhouettePaths& paths, const geom::Affine& m, const geom::Rect& start) {
    geom::Rect r = start;
    for (const auto& [path, even_odd] : paths) {
        (void)even_odd;
        auto box = geom::bounding_box(path);
        if (!box) continue;
        const geom::Rect b = geom::transform_rect_bounds(*box, m);
        r = {std::fmin(r.x0, b.x0), std::fmin(r.y0, b.y0), std::fmax(r.x1, b.x1), std::fmax(r.y1, b.y1)};
    }
    return r;
}

// Grows the silhouette for a positive spread by adding an outline in the fill's colour. For a
// negative one it masks the shape with a white copy whose outline is black, which hides a band
// along the edge. A spread that is tiny or not finite gives the plain shape.
std::string spread_shape_markup(SvgWriter& w, const SilhouettePaths& paths, const geom::Affine& m,
                                std::string_view fill, double spread) {
    const double a = std::isfinite(spread) ? std::fabs(spread) : 0.0;
    if (spread >= 0 || a <= 1e-6 || !std::isfinite(spread))
        return filled_paths_markup(
            paths, m, fill,
            a > 1e-6 ? std::optional<ShapeOutline>(ShapeOutline{std::string(fill), a}) : std::nullopt);
    const std::string id = w.new_def_id("mask");
    geom::Rect region = paths_bounds(paths, m, {INFINITY, INFINITY, -INFINITY, -INFINITY});
    // One unit of margin keeps the mask's edge from cutting antialiased pixels.
    region = {region.x0 - 1, region.y0 - 1, region.x1 + 1, region.y1 + 1};
    w.defs += fmt::format(
        "<mask id=\"{}\" maskUnits=\"userSpaceOnUse\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\">{}</mask>",
        id, svg_number(region.x0), svg_number(region.y0), svg_number(region.x1 - region.x0),
        svg_number(region.y1 - region.y0), filled_paths_markup(paths, m, "white", ShapeOutline{"black", a}));
    return fmt::format("<g mask=\"url(#{})\">{}</g>", id, filled_paths_markup(paths, m, fill, std::nullopt));
}

// Builds the picture of the layer's silhouette that a shadow's filter receives as the result named
// "cover". It is placed with the layer's matrix, without the shadow's offset, so it stands where
// the layer itself is.
std::optional<std::string> silhouette_cover_image(const model::Document& doc, const model::Node& n,
                                                  const geom::Affine& m) {
    auto knockout = render::shadow_knockout_paths(doc, n);
    if (!knockout || knockout->empty()) return std::nullopt;
    const SilhouettePaths paths = to_pairs(*knockout);
    const geom::Rect b = paths_bounds(paths, m, {INFINITY, INFINITY, -INFINITY, -INFINITY});
    // A unit is added on each side: a box from 0 to 100 gives X0 = -1 and W = 102. If no path had
    // a box, the values are infinite and the test below refuses them.
    const double X0 = b.x0 - 1, Y0 = b.y0 - 1, W = b.x1 + 1 - X0, H = b.y1 + 1 - Y0;
    if (!std::isfinite(X0) || !std::isfinite(Y0) || !std::isfinite(W) || !std::isfinite(H) || !(W > 0) ||
        !(H > 0))
        return std::nullopt;
    // The paths go into a small document of their own, embedded as a data URL. Its viewBox equals
    // its size, so one unit inside is one unit outside.
    std::string inner = fmt::format("<svg xmlns=\"{}\" viewBox=\"{} {} {} {}\" width=\"{}\" height=\"{}\">",
                                    kSvgNamespace, svg_number(X0), svg_number(Y0), svg_number(W),
                                    svg_number(H), svg_number(W), svg_number(H));
    const std::string matrix = svg_matrix(m);
    for (const auto& [path, even_odd] : paths)
        inner += fmt::format("<path transform=\"{}\" d=\"{}\"{}/>", matrix, svg_path_data(path),
                             even_odd ? " fill-rule=\"evenodd\"" : "");
    inner += "</svg>";
    return fmt::format(
        "<feImage href=\"data:image/svg+xml;base64,{}\" x=\"{}\" y=\"{}\" width=\"{}\" height=\"{}\" "
        "preserveAspectRatio=\"none\" result=\"cover\"/>",
        base64_text(inner), svg_number(X0), svg_number(Y0), svg_number(W), svg_number(H));
}

// Returns false, with nothing written, when the layer has no silhouette. Otherwise it returns
// true, even if no effect qualified; shadows without a spread are skipped here.
bool spread_shadow_markup(SvgWriter& w, const model::Node& n, const geom::Affine& m,
                          const std::optional<std::string>& incoming_clip) {
    const model::Document& doc = *w.document;
    auto outlines = render::node_silhouette_paths(doc, n);
    if (!outlines || outlines->empty()) return false;
    const SilhouettePaths paths = to_pairs(*outlines);
    for (const model::Effect& e : n.effects) {
        const auto* s = std::get_if<model::DropShadow>(&e.kind);
        if (!e.visible || !s || s->spread == 0 || !std::isfinite(s->offset.x) || !std::isfinite(s->offset.y))
            continue;
        const geom::Affine S = moved(m, s->offset.x, s->offset.y);
        geom::Rect region = paths_bounds(paths, S, {INFINITY, INFINITY, -INFINITY, -INFINITY});
        // The filter region needs room for the spread and the blur, or the shadow would end in a
        // straight cut. Spread 5 and radius 10 give 20 + 15 + 2 = 37 units on each side.
        const double grow = 4 * std::fabs(s->spread) + 1.5 * std::fabs(s->radius) + 2;
        region = {region.x0 - grow, region.y0 - grow, region.x1 + grow, region.y1 + grow};
        std::optional<std::string> cover;
        if (!s->show_behind) cover = silhouette_cover_image(doc, n, m);
        std::string filter;
        if (auto id = blur_filter(w, s->radius, region, cover))
            filter = fmt::format(" filter=\"url(#{})\"", *id);
        // The colour's alpha goes on the group, not on the shape, so where fill and outline
        // overlap the shadow does not get darker.
        const float opacity = s->color.a * std::clamp(n.opacity, 0.0f, 1.0f);
        const std::string shape = spread_shape_markup(w, paths, S, svg_color(s->color), s->spread);
        // The filter sits on the inner group, so clip, blend and opacity act on the finished blur.
        w.body += fmt::format("<g opacity=\"{}\"{}{}><g{}>{}</g></g>", svg_number(opacity),
                              blend_style(s->blend), clip_path_attribute(incoming_clip), filter, shape);
    }
    return true;
}

// Fills a rectangle with the shadow colour, cuts out a moved copy of the shape, blurs what remains
// and clips it to the unmoved shape. What is left is the shade along the inner edges.
void inner_shadow_markup(SvgWriter& w, const model::Node& n, const geom::Affine& m,
                         const std::pair<geom::Path, bool>& geometry) {
    const SilhouettePaths g{geometry};
    auto box = geom::bounding_box(geometry.first);
    for (const model::Effect& e : n.effects) {
        const auto* s = std::get_if<model::InnerShadow>(&e.kind);
        if (!e.visible || !s || !std::isfinite(s->offset.x) || !std::isfinite(s->offset.y)) continue;
        if (!box) return;
        geom::Rect region = geom::transform_rect_bounds(*box, m);
        const double ax = std::fabs(s->offset.x), ay = std::fabs(s->offset.y);
        // Uses the larger of the two offsets. Offset (3, -8), radius 4 and spread 1 give 8 + 6 + 4
        // + 2 = 20.
        const double grow = (std::isnan(ax) || !(ay > ax) ? ax : ay) + 1.5 * std::fabs(s->radius) +
                            4 * std::fabs(s->spread) + 2;
        region = {region.x0 - grow, region.y0 - grow, region.x1 + grow, region.y1 + grow};
        const std::string clip = new_clip_id(w);
        w.defs += fmt::format("<clipPath id=\"{}\"><path transform=\"{}\" d=\"{}\"{}/></clipPath>", clip,
                              svg_matrix(m), svg_path_data(geometry.first),
                              geometry.second ? " clip-rule=\"evenodd\"" : "");
        // The sign is turned because the hole is what stays clear: a spread of 3 shrinks it and so
        // widens the shadow.
        const std::string hole =
            spread_shape_markup(w, g, moved(m, s->offset.x, s->offset.y), "black", -s->spread);
        const std::string mask = w.new_def_id("mask");
        w.defs += fmt::format(
            "<mask id=\"{}\" maskUnits=\"userSpaceOnUse\" x=\"{}\" y=\"{}\" width=\"{}\" "
            "height=\"{}\">{}{}</mask>",
            mask, svg_number(region.x0), svg_number(region.y0), svg_number(region.x1 - region.x0),
            svg_number(region.y1 - region.y0), rect_element(region, "white"), hole);
        std::string filter;
        if (auto id = blur_filter(w, s->radius, region, std::nullopt))
            filter = fmt::format(" filter=\"url(#{})\"", *id);
        // The nesting fixes the order: mask, then blur and opacity, then clip. Clipping inside the
        // blur would let the shadow bleed over the layer's outline.
        w.body += fmt::format(
            "<g clip-path=\"url(#{})\"><g opacity=\"{}\"{}><g mask=\"url(#{})\">{}</g></g></g>", clip,
            svg_number(s->color.a), filter, mask, rect_element(region, svg_color(s->color)));
    }
}

}  // namespace brendosta::svg
