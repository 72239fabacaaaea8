// The layer walk: one layer with its effects, groups and content, and a container's children in
// paint order with their masks. What PDF can't express goes to the rasterised effects.

#include <algorithm>
#include <cmath>

#include "geom/path_ops.h"
#include "model/node_geometry.h"
#include "model/outlines.h"
#include "model/vector_network_paths.h"
#include "pdf/walk_context.h"
#include "render/backdrop_images.h"
#include "render/outlines.h"

namespace brendosta::pdf {
namespace {

FillRule rule_of(render::FillRule r) {
    return r == render::FillRule::evenodd ? FillRule::evenodd : FillRule::nonzero;
}

// Kinds that draw_layer isolates as a group even at normal blend, provided they have children.
bool is_container_kind(const model::NodeKind& k) {
    return model::is_kind<model::Page>(k) || model::is_kind<model::Frame>(k) ||
           model::is_kind<model::Group>(k) || model::is_kind<model::Section>(k) ||
           model::is_kind<model::Component>(k) || model::is_kind<model::ComponentSet>(k) ||
           model::is_kind<model::Instance>(k);
}

// One such effect turns the whole layer into an image, so its content and children are not walked
// as vectors.
bool needs_raster(const std::vector<const model::Effect*>& effects) {
    for (const model::Effect* e : effects)
        if (std::holds_alternative<model::LayerBlur>(e->kind) ||
            std::holds_alternative<model::Noise>(e->kind) || std::holds_alternative<model::Texture>(e->kind))
            return true;
    return false;
}

bool has_shadow(const std::vector<const model::Effect*>& effects) {
    for (const model::Effect* e : effects)
        if (std::holds_alternative<model::DropShadow>(e->kind) ||
            std::holds_alternative<model::InnerShadow>(e->kind))
            return true;
    return false;
}

// Declared ahead because draw_content and draw_children reach each other recursively.
void draw_children(PdfWalkContext& context, Writer& writer, const model::Node& container,
                   const geom::Affine& m, std::size_t depth);

// Paints in a fixed order: fills, inner shadow images, children, then strokes. Pages and groups
// have no fill or stroke step, so their inner shadows go on top of the children.
void draw_content(PdfWalkContext& context, Writer& writer, const model::Node& n, const geom::Affine& m,
                  std::size_t depth, const std::vector<PlacedImage>& inner) {
    const model::Document& doc = *context.document;
    auto place_inner = [&] {
        for (const PlacedImage& img : inner)
            place_raster_image(context, writer, img, 1.0, model::BlendMode::normal);
    };
    if (model::is_kind<model::Page>(n.kind) || model::is_kind<model::Group>(n.kind)) {
        draw_children(context, writer, n, m, depth);
        place_inner();
        return;
    }
    if (model::is_kind<model::Text>(n.kind)) {
        draw_text_node(context, writer, n, m, inner);
        return;
    }
    const bool frame_like = model::is_frame_like(n.kind);
    std::optional<render::OutlinePath> outline;
    // The bleed frame gets a plain rectangle widened on every side: 100 by 50 with a bleed of 3
    // runs from (-3, -3) to (103, 53). Both its fills and its clip use it.
    if (context.bleed_frame == n.id && frame_like) {
        const double d = context.bleed;
        geom::Path p;
        p.move_to({-d, -d});
        p.line_to({n.width + d, -d});
        p.line_to({n.width + d, n.height + d});
        p.line_to({-d, n.height + d});
        p.close();
        outline = render::OutlinePath{std::move(p), render::FillRule::nonzero};
    } else {
        outline = render::node_geometry(doc, n);
    }
    const auto* vec = std::get_if<model::Vector>(&n.kind);
    const bool line = model::is_kind<model::Line>(n.kind);
    // A vector network without regions encloses nothing, so it takes no fill and is stroked as an
    // open path.
    const bool no_regions = vec && vec->network.regions.empty();
    if (!line && !no_regions && outline)
        for (const model::Paint& p : n.fills)
            fill_path_with_paint(context, writer, outline->path, rule_of(outline->rule), p, n.width, n.height,
                                 m);
    place_inner();
    // A boolean operation shows only its combined outline; its children are never drawn as layers.
    if (!model::is_kind<model::BooleanOp>(n.kind) && !n.children.empty()) {
        if (n.clip && frame_like) {
            if (outline) {
                // If the clip can't be built or pushed, the children are left out instead of
                // spilling past the frame. The pop belongs only to a push that succeeded.
                if (auto clip = to_writer_path(geom::transformed(outline->path, m));
                    clip && writer.push_clip(*clip, FillRule::nonzero)) {
                    draw_children(context, writer, n, m, depth);
                    writer.pop();
                }
            }
        } else {
            draw_children(context, writer, n, m, depth);
        }
    }
    const auto first_visible =
        std::find_if(n.strokes.begin(), n.strokes.end(), [](const model::Paint& p) { return p.visible; });
    if (first_visible == n.strokes.end() || !(n.stroke->weight > 0)) return;
    // A boolean operation is stroked along its combined outline and a vector along its network.
    // Other nodes use their own shape, so a frame's stroke stays on its real edge and not on the
    // bleed.
    std::optional<geom::Path> source;
    if (model::is_kind<model::BooleanOp>(n.kind)) {
        if (outline) source = outline->path;
    } else if (vec) {
        source = model::vector_network_path(vec->network);
    } else {
        source = model::node_shape_path(n);
    }
    if (!source || source->empty()) return;
    const bool closed = !line && !no_regions;
    render::SharedPath stroke = render::node_stroke_outline(n, *source, closed);
    if (!stroke || stroke->empty()) return;
    // Even-odd makes an inner ring a hole whichever way it winds. It is used for strokes with
    // separate sides, and for closed, undashed strokes that are not centred.
    const bool even_odd = n.stroke->sides.has_value() || (closed && n.stroke->dashes.empty() &&
                                                          n.stroke->align != model::StrokeAlign::center);
    for (const model::Paint& p : n.strokes)
        fill_path_with_paint(context, writer, *stroke, even_odd ? FillRule::evenodd : FillRule::nonzero, p,
                             n.width, n.height, m);
}

// A visible mask at the head of a span applies to the layers after it, up to the span's end.
// Vector masks become clip paths, the others soft masks drawn into a substream.
void draw_children(PdfWalkContext& context, Writer& writer, const model::Node& container,
                   const geom::Affine& m, std::size_t depth) {
    const model::Document& doc = *context.document;
    const std::size_t count = container.children.size();
    for (const model::IndexRange& span : model::child_mask_groups(doc, container)) {
        if (span.begin >= count) continue;
        const model::Node* child = doc.nodes.find(container.children[span.begin]);
        if (child && child->is_mask && child->visible) {
            const std::size_t end = std::min(span.end, count);
            if (!(span.begin + 1 < end)) continue;  // a mask never draws itself
            if (child->mask_type == model::MaskType::vector) {
                // The document is const, so the mask flag is cleared on a copy that is flattened
                // as an ordinary layer.
                model::Node copy = *child;
                copy.is_mask = false;
                auto flat = render::flatten_node_paths(doc, copy, int(depth + 1));
                if (!flat) continue;
                // The mask's own transform is applied here, while the layers below are passed
                // plain m because draw_layer multiplies in theirs.
                auto clip = to_writer_path(geom::transformed(flat->path, m * child->transform));
                if (!clip || !writer.push_clip(*clip, rule_of(flat->rule))) continue;
                for (std::size_t i = span.begin + 1; i < end; ++i)
                    draw_layer(context, writer, container.children[i], m, depth + 1, false);
                writer.pop();
            } else {
                if (!writer.begin_substream()) continue;
                // While the depth is above zero, draw_layer takes no backdrop images. The counter
                // must drop again before the masked layers are drawn.
                ++context.mask_depth;
                // The final argument lets the mask past the check that otherwise keeps mask nodes
                // from drawing.
                draw_layer(context, writer, child->id, m, depth + 1, true);
                --context.mask_depth;
                auto mask = writer.finish_substream();
                if (!mask) continue;
                const bool pushed = writer.push_soft_mask(child->mask_type == model::MaskType::alpha
                                                              ? SoftMaskKind::alpha
                                                              : SoftMaskKind::luminosity,
                                                          *mask);
                for (std::size_t i = span.begin + 1; i < end; ++i)
                    draw_layer(context, writer, container.children[i], m, depth + 1, false);
                if (pushed) writer.pop();
            }
            continue;
        }
        // No visible mask leads this span, so its layers are drawn unmasked. A hidden mask may be
        // among them, and draw_layer returns at once for it.
        for (std::size_t i = span.begin; i < std::min(span.end, count); ++i) {
            const model::Node* c = doc.nodes.find(container.children[i]);
            if (i == span.begin && c && c->is_mask && c->visible) continue;
            draw_layer(context, writer, container.children[i], m, depth + 1, false);
        }
    }
}

}  // namespace

void draw_layer(PdfWalkContext& context, Writer& writer, model::NodeId id, const geom::Affine& parent,
                std::size_t depth, bool mask_mode) {
    // Bounds the recursion, since each level of children adds one to the depth.
    if (depth > kMaxExportDepth) return;
    const model::Node* n = context.document->nodes.find(id);
    // The negated opacity test also skips NaN.
    if (!n || !n->visible || !(n->opacity > 0) || (n->is_mask && !mask_mode)) return;
    const geom::Affine m = parent * n->transform;
    // An unusable matrix drops the layer with everything beneath it.
    if (!affine_usable(m)) return;
    std::vector<const model::Effect*> effects;
    for (const model::Effect& e : n->effects)
        if (e.visible) effects.push_back(&e);
    const double o = std::clamp(double(n->opacity), 0.0, 1.0);

    std::optional<PlacedImage> backdrop;
    if (!mask_mode && context.mask_depth == 0 && context.pattern_depth == 0 && render::has_blur_or_glass(*n))
        backdrop = backdrop_image(context, id);
    if (needs_raster(effects)) {
        // Nothing has been pushed on this path, so the backdrop carries the layer's opacity and
        // blend itself.
        if (backdrop) place_raster_image(context, writer, *backdrop, o, n->blend);
        rasterize_layer_image(context, writer, id);
        return;
    }
    std::vector<PlacedImage> inner;
    if (has_shadow(effects)) {
        // Drop shadows are placed before any group opens, so they take the layer's opacity
        // directly and their own blend. Inner ones wait for draw_content, where the pushed opacity
        // already covers them. Without images the layer is drawn with no shadows.
        if (auto shadows = shadow_images(context, id)) {
            for (const auto& [img, blend] : shadows->drop)
                place_raster_image(context, writer, img, o, blend);
            inner = std::move(shadows->inner);
        }
    }
    bool blended = false, grouped = false, faded = false;
    if (auto mode = pdf_blend_mode(n->blend)) {
        blended = writer.push_blend(*mode);
        grouped = writer.push_isolated_group();
    } else if (n->blend == model::BlendMode::normal && is_container_kind(n->kind) && !n->children.empty()) {
        grouped = writer.push_isolated_group();
    }
    if (o < 1) faded = writer.push_opacity(float(o));
    // Placed inside the pushes, so full opacity and normal blend are enough here.
    if (backdrop) place_raster_image(context, writer, *backdrop, 1.0, model::BlendMode::normal);
    draw_content(context, writer, *n, m, depth, inner);
    // The writer's stack is undone in reverse order, and only for pushes that succeeded, so it
    // leaves as deep as it was on entry.
    if (faded) writer.pop();
    if (grouped) writer.pop();
    if (blended) writer.pop();
}

}  // namespace brendosta::pdf
