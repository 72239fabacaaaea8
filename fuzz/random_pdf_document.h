/*
 * Turns fuzz bytes into a one-page document whose nesting, geometry and styling the bytes choose.
 * random_pdf_document adds layers one by one under the page or an earlier container, then styles
 * each, calling random_paint for its fills and strokes. Both functions draw from the same
 * ByteSource, so adding, removing or moving a draw changes what the bytes after it mean. The
 * result keeps the document together with the page's id and the ids of the layers placed directly
 * on it.
 */
#pragma once
// A small document built from fuzz bytes for the PDF export: nested frames and groups, shapes and
// text with paints, blends, opacities, masks, clips, strokes and a few effects. Sizes come from a
// narrow palette so a run stays quick; the export bounds everything else itself.

#include <cstdint>
#include <vector>

#include "fuzz/byte_source.h"
#include "model/document.h"
#include "model/tree.h"

namespace brendosta::fuzz {

// Limits the attempts, not the layers: a refused addition uses up a turn as well.
inline constexpr std::size_t kMaxFuzzLayers = 24;

struct RandomPdfDocument {
    model::Document doc = model::new_document("fuzz");
    model::NodeId page = 0;
    // Ids of the layers whose parent is the page, in the order they were added. Nested layers are
    // reached through their parents.
    std::vector<model::NodeId> top;
};

inline model::Paint random_paint(ByteSource& in) {
    model::Paint p{model::SolidPaint{{float(in.byte() / 255.0), float(in.byte() / 255.0),
                                      float(in.byte() / 255.0), float(in.byte() / 255.0)}}};
    // The paint starts out solid; 1 and 2 replace that with a gradient, while 0 and 3 keep it.
    const std::size_t kind = in.below(4);
    if (kind == 1 || kind == 2) {
        model::Gradient g;
        g.kind = static_cast<model::GradientKind>(in.below(4));
        const std::size_t stops = 1 + in.below(4);
        // Stop positions are quarters from 0 to 1, drawn independently, so they may repeat or run
        // backwards, and a gradient may have a single stop.
        for (std::size_t i = 0; i < stops; ++i)
            g.stops.push_back(
                {float(in.below(5) / 4.0), {float(in.byte() / 255.0), 0.5f, 0.2f, float(in.byte() / 255.0)}});
        // Each coordinate is 0, 0.5 or 1, so the points often coincide and give gradients of no
        // length or width.
        g.from = {in.below(3) / 2.0, in.below(3) / 2.0};
        g.to = {in.below(3) / 2.0, in.below(3) / 2.0};
        g.width = {in.below(3) / 2.0, in.below(3) / 2.0};
        p.kind = g;
    }
    p.opacity = float(in.below(5) / 4.0);
    p.visible = in.below(8) != 0;
    p.blend = static_cast<model::BlendMode>(in.below(19));
    return p;
}

inline RandomPdfDocument random_pdf_document(ByteSource& in) {
    RandomPdfDocument r;
    r.page = model::add_page(r.doc, "Page");
    // The page is there from the start, so the list is never empty and the parent index below
    // stays in range.
    std::vector<model::NodeId> containers{r.page};
    static constexpr double kSizes[] = {0, 1, 10, 37, 100, 250};
    for (std::size_t i = 0; i < kMaxFuzzLayers && !in.empty(); ++i) {
        const model::NodeId parent = containers[in.below(containers.size())];
        model::NodeKind kind = model::Rectangle{};
        switch (in.below(6)) {
            case 0:
                kind = model::Frame{};
                break;
            case 1:
                kind = model::Group{};
                break;
            case 2:
                kind = model::Ellipse{};
                break;
            case 3: {
                model::TextData t;
                t.characters = in.below(2) ? "Hi fi" : "wörld";
                t.style.font_size = 4 + in.below(40);
                kind = model::Text{t};
                break;
            }
            default:
                break;
        }
        // Has to be worked out before the call below, which moves kind away.
        const bool container = model::is_kind<model::Frame>(kind) || model::is_kind<model::Group>(kind);
        auto id = model::add_new_node(r.doc, parent, std::move(kind), "n", kSizes[in.below(6)],
                                      kSizes[in.below(6)], kSizes[in.below(6)], kSizes[in.below(6)]);
        if (!id) continue;
        model::Node* n = model::node_mut(r.doc, *id);
        if (in.below(4) == 0) {
            n->transform.a = in.number();
            n->transform.b = in.number() / 4;
        }
        n->opacity = float(in.below(5) / 4.0);
        n->blend = static_cast<model::BlendMode>(in.below(19));
        n->clip = in.below(2) != 0;
        n->is_mask = in.below(6) == 0;
        n->mask_type = static_cast<model::MaskType>(in.below(3));
        // Drops whatever fills a new node comes with, so that the bytes alone decide on none, one
        // or two.
        n->fills.clear();
        for (std::size_t k = in.below(3); k > 0; --k)
            n->fills.push_back(random_paint(in));
        n->strokes.clear();
        if (in.below(3) == 0) {
            n->strokes.push_back(random_paint(in));
            n->stroke->weight = in.below(4);
        }
        if (in.below(8) == 0) n->effects.push_back(model::Effect{model::DropShadow{}});
        if (in.below(16) == 0) n->effects.push_back(model::Effect{model::LayerBlur{}});
        // Only a layer already in the document becomes a possible parent, so nesting follows the
        // order of creation and cannot form a cycle.
        if (container) containers.push_back(*id);
        if (parent == r.page) r.top.push_back(*id);
    }
    return r;
}

}  // namespace brendosta::fuzz
