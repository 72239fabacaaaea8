// Paints in PDF: solid colours and linear and radial gradients as native fills and shadings, images
// as embedded images (clipped, or tiled as a pattern), pattern paints as tiling patterns whose tile the
// layer walk draws, and everything else rasterised and clipped to the outline.

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "geom/path_ops.h"
#include "model/tree.h"
#include "pdf/walk_context.h"
#include "render/codecs/image_cache.h"
#include "render/codecs/image_decoder.h"
#include "render/codecs/raster_export.h"
#include "render/image_shader.h"
#include "render/outlines.h"
#include "render/raster.h"
#include "render/shaders.h"

namespace brendosta::pdf {
namespace {

// Tile contents nest at most this deep on one thread.
constexpr int kMaxTileNesting = 2;
// Counts the pattern tiles being drawn on this thread. pattern_fill raises it around the walk of a
// tile's source and lowers it afterwards, so a pattern whose source uses a pattern, or leads back
// to itself, ends: the first and second levels draw their layers and the third gets an empty tile.
thread_local int tile_nesting = 0;

// NaN and infinity fail here as well as huge values, so the gradient matrix built from these
// points holds finite numbers.
bool point_ok(geom::Point p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::fabs(p.x) < 1e9 && std::fabs(p.y) < 1e9;
}

// Takes the box of the end points and control points. A Bezier curve stays inside the hull of its
// control points, so the box encloses the path but may be larger than the curve. A NaN coordinate
// loses its comparison and is passed over. An infinite coordinate, or a path without points,
// leaves an infinite side and returns false.
bool bounds_of(const geom::Path& path, geom::Rect& out) {
    double x0 = INFINITY, y0 = INFINITY, x1 = -INFINITY, y1 = -INFINITY;
    auto add = [&](geom::Point p) {
        x0 = std::min(x0, p.x), y0 = std::min(y0, p.y), x1 = std::max(x1, p.x), y1 = std::max(y1, p.y);
    };
    for (const geom::PathEl& el : path.els) {
        if (const auto* m = std::get_if<geom::MoveTo>(&el)) add(m->p);
        if (const auto* l = std::get_if<geom::LineTo>(&el)) add(l->p);
        if (const auto* q = std::get_if<geom::QuadTo>(&el)) add(q->c), add(q->p);
        if (const auto* c = std::get_if<geom::CubicTo>(&el)) add(c->c1), add(c->c2), add(c->p);
    }
    out = {x0, y0, x1, y1};
    return std::isfinite(x0) && std::isfinite(y0) && std::isfinite(x1) && std::isfinite(y1);
}

// Part of the image cache key: two paints share an embedded image when these seven values print
// alike, so a filter added to the model must be added here too, or differently filtered images
// would be mixed up.
std::string filters_key(const model::ImageFilters& f) {
    return fmt::format("{}|{}|{}|{}|{}|{}|{}", f.exposure, f.contrast, f.saturation, f.temperature, f.tint,
                       f.highlights, f.shadows);
}

// Recognises PNG, JPEG, GIF and WebP by their leading bytes, whatever the image is called. WebP's
// mark sits at bytes 8 to 11, behind the RIFF tag and size. Each size test comes first in its
// condition, so short data is not read past its end.
bool known_signature(std::span<const std::uint8_t> b) {
    if (b.size() >= 4 && b[0] == 0x89 && b[1] == 'P' && b[2] == 'N' && b[3] == 'G') return true;
    if (b.size() >= 2 && b[0] == 0xFF && b[1] == 0xD8) return true;
    if (b.size() >= 3 && b[0] == 'G' && b[1] == 'I' && b[2] == 'F') return true;
    if (b.size() >= 13 && b[8] == 'W' && b[9] == 'E' && b[10] == 'B' && b[11] == 'P') return true;
    return false;
}

// Paints the bounding rectangle of the outline into a pixmap and shows it through the outline as a
// vector clip, so the edge stays sharp at a low pixel density. The caller has already pushed the
// layer's transform; layer is used here just to choose the density.
void raster_fallback(PdfWalkContext& context, Writer& writer, const Path& clip, const geom::Path& paths,
                     FillRule rule, const model::Paint& paint, double bw, double bh,
                     const geom::Affine& layer) {
    geom::Rect b;
    if (!bounds_of(paths, b)) return;
    const double w = b.x1 - b.x0, h = b.y1 - b.y0;
    if (!(w > 0) || !(h > 0)) return;
    double s = clamped_raster_scale(context.options->raster_scale);
    // The square root of the determinant is the layer's mean enlargement. The image is placed in
    // layer units, so a layer drawn larger needs more pixels: a raster scale of 2 on a layer
    // enlarged 3 times gives 6. A zero or non-finite value counts as 1.
    const double det = std::sqrt(std::fabs(layer.determinant()));
    s *= std::isfinite(det) && det > 0 ? det : 1;
    // Lowers the density until the longer side fits. With a cap of 4096, a side of 1000 units at 6
    // would be 6000 pixels, so s drops to 4.096.
    if (std::max(w, h) * s > kMaxRasterSide) s *= kMaxRasterSide / (std::max(w, h) * s);
    // Rounds up so the last partial pixel is covered, and keeps the result between 1 and the cap.
    // The finite test comes first because clamp passes NaN through, and converting that to an
    // integer is undefined.
    auto side = [](double v) {
        const double c = std::ceil(v);
        return static_cast<std::uint32_t>(
            std::clamp(std::isfinite(c) ? c : 1.0, 1.0, double(kMaxRasterSide)));
    };
    const std::uint32_t W = side(w * s), H = side(h * s);
    auto shader = render::paint_shader(paint, bw, bh, s, *context.document);
    if (!shader) return;
    render::Pixmap canvas(W, H);
    if (!canvas.valid()) return;
    geom::Path rect;
    rect.move_to({b.x0, b.y0});
    rect.line_to({b.x1, b.y0});
    rect.line_to({b.x1, b.y1});
    rect.line_to({b.x0, b.y1});
    rect.close();
    auto raster = render::to_raster_path(rect);
    if (!raster) return;
    // Moves the corner of the box to pixel 0,0 and then scales: with b.x0 = 10 and s = 2, x = 15
    // lands on pixel 10. The whole rectangle is filled because the clip below cuts the shape.
    render::fill_path(canvas, *raster, *shader, render::FillRule::nonzero,
                      geom::Affine::scale(s, s) * geom::Affine::translate(-b.x0, -b.y0));
    // The canvas holds premultiplied colour, so alpha is divided out before the pixels are
    // embedded.
    const std::vector<std::uint8_t> straight = render::unpremultiply_pixels(canvas);
    auto img = image_from_pixels(writer, context.cmyk(), straight, W, H);
    if (!img) return;
    // The clip is pushed before the pixel transform because its points are in layer units. Each
    // push that succeeds has its own pop below.
    if (!writer.push_clip(clip, rule)) return;
    // The reverse of the mapping used for drawing: pixel 10 at s = 2 returns to 10 + 5 = 15. Sides
    // rounded up to whole pixels may pass the box slightly, which the clip hides.
    if (writer.push_transform(
            to_matrix(geom::Affine::translate(b.x0, b.y0) * geom::Affine::scale(1 / s, 1 / s)))) {
        writer.draw_image(*img, W, H);
        writer.pop();
    }
    writer.pop();
}

// Finds or embeds the image, then draws it once through the outline or repeats it as a tiling
// pattern. It runs inside the layer's transform and leaves the writer's stack as it found it.
void image_fill(PdfWalkContext& context, Writer& writer, const Path& clip, FillRule rule,
                const model::Paint& paint, const model::ImagePaint& ip, double bw, double bh, float o) {
    const model::Document& doc = *context.document;
    const bool cmyk = context.cmyk();
    // The colour mode and the filters change the embedded pixels, so they belong to the key along
    // with the image.
    const std::string key = fmt::format("{}|{}|{}", ip.image, filters_key(ip.filters), cmyk ? "Cmyk" : "Rgb");
    std::optional<CachedImage> entry;
    // An entry found here may be empty, which records an image that could not be embedded. It is
    // then skipped without being decoded again.
    if (auto it = context.image_cache.find(key); it != context.image_cache.end()) {
        entry = it->second;
    } else {
        const model::StoredImage* stored = doc.images.find(ip.image);
        const bool wide = doc.color_profile == model::ColorProfile::displayP3;
        // The file's own bytes where the writer takes them: a JPEG as it is, other formats decoded once
        // by the writer. A reduced decode first checks that the data reads, at a fraction of the memory
        // of a full one (and leaves the renderer's cache what it draws at that size).
        if (stored && stored->bytes && model::filters_are_identity(ip.filters) && !cmyk) {
            const std::span<const std::uint8_t> bytes(stored->bytes->data(), stored->bytes->size());
            const auto size = render::image_pixel_size(ip.image, stored);
            if (known_signature(bytes) && size) {
                unsigned level = 0;
                // Each level halves the size. An image 6000 pixels wide goes 6000, 3000, 1500 and
                // stops at level 2, unless kMaxImageLevel ends the loop sooner.
                while (level < render::kMaxImageLevel && std::max(size->first, size->second) >> level > 2048)
                    ++level;
                const render::SharedPixmap check =
                    render::decode_image(ip.image, stored, ip.filters, wide, level, false);
                // The writer must report the same size as image_pixel_size, because placement and
                // tile cells are worked out from it. On a mismatch or a failure entry stays empty
                // and the full decode below takes over.
                if (check && check->valid())
                    if (auto raw = writer.image_from_encoded(bytes);
                        raw && raw->width == size->first && raw->height == size->second)
                        entry = CachedImage{*raw, size->first, size->second};
            }
        }
        // The general route, for filtered, CMYK or unrecognised images and for those the writer
        // turned down.
        if (!entry) {
            render::SharedPixmap decoded = render::decode_image(ip.image, stored, ip.filters, wide);
            if (decoded && decoded->valid()) {
                const std::vector<std::uint8_t> straight = render::unpremultiply_pixels(*decoded);
                if (auto img = image_from_pixels(writer, cmyk, straight, decoded->width, decoded->height))
                    entry = CachedImage{*img, decoded->width, decoded->height};
            }
        }
        // Stored even when empty, so a broken image used by many layers costs one attempt.
        context.image_cache.emplace(key, entry);
    }
    if (!entry || entry->width == 0 || entry->height == 0) return;
    // Maps image pixels to layer units, which is why the image is drawn below at its full pixel
    // size.
    const geom::Affine place = render::image_paint_transform(ip, entry->width, entry->height, bw, bh);
    // A placement squeezed flat has no area to show and no inverse. The negated comparison also
    // turns away NaN.
    if (!affine_usable(place) || !(std::fabs(place.determinant()) > 1e-12)) return;
    (void)paint;
    // Remembers whether the opacity was really pushed, so that the pop at the end matches it.
    const bool faded = o < 1 && writer.push_opacity(o);
    if (ip.scale_mode == model::ImageScaleMode::tile) {
        // The tile is the image at its own pixel size, and the pattern matrix carries the
        // placement, so one cell is one image. If a step fails, the fill is left out.
        if (writer.begin_substream()) {
            writer.draw_image(entry->image, entry->width, entry->height);
            if (auto tile = writer.finish_substream())
                if (auto pattern =
                        writer.tiling_pattern(*tile, to_matrix(place), entry->width, entry->height)) {
                    Fill fill;
                    fill.paint = *pattern;
                    fill.rule = rule;
                    writer.set_fill(fill);
                    // draw_path uses the current stroke as well as the fill, so one left from
                    // earlier drawing would outline the shape.
                    writer.clear_stroke();
                    writer.draw_path(clip);
                }
        }
    } else if (writer.push_clip(clip, rule)) {
        // Clip first, then transform: the other way round, the outline would be read in image
        // pixels.
        if (writer.push_transform(to_matrix(place))) {
            writer.draw_image(entry->image, entry->width, entry->height);
            writer.pop();
        }
        writer.pop();
    }
    if (faded) writer.pop();
}

// Draws the source layer into a substream and fills the outline with it as a tiling pattern. The
// tile is made of drawing operations rather than pixels, unless the source has effects.
void pattern_fill(PdfWalkContext& context, Writer& writer, const Path& clip, const geom::Path& paths,
                  FillRule rule, const model::Paint& paint, const model::PatternPaint& pp, double bw,
                  double bh, const geom::Affine& layer, float o) {
    const model::Document& doc = *context.document;
    const model::Node* source = doc.nodes.find(pp.source);
    if (!source || model::is_kind<model::Page>(source->kind)) return;
    // One visible effect on the source or a layer inside it sends the whole fill to the raster
    // route. This is settled before the substream opens, so the fallback image goes to the
    // surrounding content and not into a tile.
    for (model::NodeId id : model::node_and_descendants(doc, pp.source)) {
        const model::Node* n = doc.nodes.find(id);
        if (n && std::any_of(n->effects.begin(), n->effects.end(),
                             [](const model::Effect& e) { return e.visible; })) {
            raster_fallback(context, writer, clip, paths, rule, paint, bw, bh, layer);
            return;
        }
    }
    auto layout = model::pattern_tile_layout(pp, source->width, source->height, bw, bh);
    if (!layout) return;
    // From here to finish_substream there must be no early return, or later drawing would land in
    // the tile.
    if (!writer.begin_substream()) return;
    ++context.pattern_depth;
    // At the limit the layers are skipped, but the empty tile is still finished, which keeps the
    // substream calls paired.
    if (tile_nesting < kMaxTileNesting) {
        ++tile_nesting;
        // draw_layer applies the source's own transform, so its inverse is put in front to cancel
        // it. A source placed at 300,200 then starts at 0,0, is scaled, and moves by the offset:
        // with an offset of 10,0 its corner lands at 10,0.
        const geom::Affine inverse = source->transform.inverse();
        for (const geom::Vec2& off : layout->offsets)
            draw_layer(context, writer, pp.source,
                       geom::Affine::translate(off.x, off.y) *
                           geom::Affine::scale(layout->scale, layout->scale) * inverse,
                       0, false);
        --tile_nesting;
    }
    --context.pattern_depth;
    auto tile = writer.finish_substream();
    if (!tile) return;
    // The matrix holds just the shift to the pattern's origin, since the scale is already drawn
    // into the tile.
    auto pattern =
        writer.tiling_pattern(*tile, to_matrix(geom::Affine::translate(layout->origin.x, layout->origin.y)),
                              layout->cell_width, layout->cell_height);
    if (!pattern) return;
    const bool faded = o < 1 && writer.push_opacity(o);
    Fill fill;
    fill.paint = *pattern;
    fill.rule = rule;
    writer.set_fill(fill);
    writer.clear_stroke();
    writer.draw_path(clip);
    if (faded) writer.pop();
}

}  // namespace

// Gives a native fill for solid colours and linear or radial gradients. An empty result means
// either that there is nothing to show or that the paint is of another kind, so callers check the
// kind first.
std::optional<Fill> paint_to_fill(const model::Paint& paint, double box_width, double box_height, bool cmyk) {
    if (!paint.visible || !(paint.opacity > 0)) return std::nullopt;
    const float o = std::min(paint.opacity, 1.0f);
    if (const auto* solid = model::paint_if<model::SolidPaint>(&paint.kind)) {
        // The colour's alpha and the paint's opacity multiply: 0.5 and 0.4 give a fill at 0.2.
        const float a = o * solid->color.a;
        if (!(a > 0)) return std::nullopt;
        return Fill{device_color(solid->color, cmyk), std::min(a, 1.0f), FillRule::nonzero};
    }
    const auto* g = model::paint_if<model::Gradient>(&paint.kind);
    if (!g || (g->kind != model::GradientKind::linear && g->kind != model::GradientKind::radial))
        return std::nullopt;
    // Keeps a flat box usable. A gradient along a 100 by 0 line gets a height of 0.000001, so its
    // handles span 0.0001 and pass the test below.
    const double w = std::max(box_width, 1e-6), h = std::max(box_height, 1e-6);
    // The handles are fractions of the box. S is a position, while E and W are offsets from it.
    const geom::Point S{g->from.x * w, g->from.y * h};
    const geom::Point E{g->to.x * w - S.x, g->to.y * h - S.y};
    const geom::Point W{g->width.x * w - S.x, g->width.y * h - S.y};
    if (!point_ok(S) || !point_ok(E) || !point_ok(W)) return std::nullopt;
    // Handles on one line, or of no length, would give a matrix without an inverse.
    if (!(std::fabs(W.y * E.x - W.x * E.y) > 1e-12)) return std::nullopt;
    Gradient out;
    out.radial = g->kind == model::GradientKind::radial;
    // The gradient is described in unit space, a circle of radius 1 or a run from 0 to 1 along x,
    // and the matrix gives it its real shape.
    if (out.radial) {
        out.x0 = 0, out.y0 = 0, out.r0 = 0, out.x1 = 0, out.y1 = 0, out.r1 = 1;
    } else {
        out.x0 = 0, out.y0 = 0, out.x1 = 1, out.y1 = 0;
    }
    // Sends 0,0 to S, 1,0 to S + E and 0,1 to S + W. In a 200 by 100 box with handles at 0.5,0.5,
    // at 1,0.5 and at 0.5,1, S is 100,50, E is 100,0 and W is 0,50: an ellipse with radii 100 and
    // 50.
    out.transform = {E.x, E.y, W.x, W.y, S.x, S.y};
    for (const model::ColorStop& st : model::sorted_gradient_stops(*g)) {
        // The paint's opacity goes into each stop because the returned fill has an opacity of 1;
        // applying it there as well would fade the gradient twice.
        float op = st.color.a * o;
        if (!std::isfinite(op)) op = 0;
        out.stops.push_back(
            {std::clamp(st.position, 0.0f, 1.0f), device_color(st.color, cmyk), std::clamp(op, 0.0f, 1.0f)});
    }
    if (out.stops.empty()) return std::nullopt;
    // A single stop becomes two equal ones at 0 and 1, which gives a flat colour across the whole
    // range.
    if (out.stops.size() == 1) {
        GradientStop a = out.stops.front(), b = a;
        a.offset = 0, b.offset = 1;
        out.stops = {a, b};
    }
    // The rule is a default, as it is for solid colours; fill_path_with_paint replaces it with the
    // caller's.
    return Fill{std::move(out), 1, FillRule::nonzero};
}

// Picks the route for one paint. Blend is pushed outermost, then the layer's transform, and the
// image and pattern routes add opacity inside; the pops run in the reverse order.
void fill_path_with_paint(PdfWalkContext& context, Writer& writer, const geom::Path& paths, FillRule rule,
                          const model::Paint& paint, double box_width, double box_height,
                          const geom::Affine& transform) {
    if (!paint.visible || !(paint.opacity > 0)) return;
    const float o = std::min(paint.opacity, 1.0f);
    auto path = to_writer_path(paths);
    if (!path) return;
    const auto mode = pdf_blend_mode(paint.blend);
    const bool blended = mode && writer.push_blend(*mode);
    // A solid colour needs nothing of the layer's space but its points.
    if (model::paint_is<model::SolidPaint>(paint.kind)) {
        // The matrix is handed over with the path, so no transform is pushed and none has to be
        // popped.
        if (auto fill = paint_to_fill(paint, box_width, box_height, context.cmyk())) {
            fill->rule = rule;
            writer.set_fill(*fill);
            writer.clear_stroke();
            writer.draw_placed_path(*path, to_matrix(transform));
        }
        if (blended) writer.pop();
        return;
    }
    // Gradients, images and patterns work out their matrices in layer units, so they need the
    // layer's transform in force while they draw.
    if (writer.push_transform(to_matrix(transform))) {
        if (model::paint_is<model::SolidPaint>(paint.kind) ||
            (model::paint_is<model::Gradient>(paint.kind) &&
             (model::paint_get<model::Gradient>(paint.kind).kind == model::GradientKind::linear ||
              model::paint_get<model::Gradient>(paint.kind).kind == model::GradientKind::radial))) {
            if (auto fill = paint_to_fill(paint, box_width, box_height, context.cmyk())) {
                fill->rule = rule;
                writer.set_fill(*fill);
                writer.clear_stroke();
                writer.draw_path(*path);
            }
        } else if (model::paint_is<model::Gradient>(paint.kind)) {
            // Gradients that are neither linear nor radial have no native form here and become
            // images.
            raster_fallback(context, writer, *path, paths, rule, paint, box_width, box_height, transform);
        } else if (const auto* ip = model::paint_if<model::ImagePaint>(&paint.kind)) {
            image_fill(context, writer, *path, rule, paint, *ip, box_width, box_height, o);
        } else if (const auto* pp = model::paint_if<model::PatternPaint>(&paint.kind)) {
            pattern_fill(context, writer, *path, paths, rule, paint, *pp, box_width, box_height, transform,
                         o);
        }
        writer.pop();
    }
    if (blended) writer.pop();
}

}  // namespace brendosta::pdf
