/*
 * Builds a one-page document in memory and reads single pixels back as arrays that compare with
 * ==. Constructing Doc adds the page; add and rect then hang nodes under it or under one another,
 * and node gives access for later edits by id.
 */
#pragma once
// Small documents for the renderer's tests.

#include <array>
#include <cstdint>

#include "model/document.h"
#include "model/tree.h"
#include "render/pixmap.h"

namespace brendosta::render::testing {

using Px = std::array<std::uint8_t, 4>;

inline Px px(const Pixmap& p, std::uint32_t x, std::uint32_t y) {
    const std::uint8_t* d = p.pixel(x, y);
    return {d[0], d[1], d[2], d[3]};
}

inline model::Paint solid(float r, float g, float b, float a = 1, float opacity = 1) {
    model::Paint p;
    p.kind = model::SolidPaint{{r, g, b, a}};
    p.opacity = opacity;
    return p;
}

struct Doc {
    model::Document doc = model::new_document("t");
    model::NodeId page = 0;
    Doc() {
        page = model::add_page(doc, "Page");
        model::node_mut(doc, page)->kind = model::Page{{1, 1, 1, 0}};
    }
    model::NodeId add(model::NodeId parent, model::NodeKind kind, double x, double y, double w, double h,
                      std::vector<model::Paint> fills = {}) {
        // The result is dereferenced unchecked, so parent has to be a node of this document that
        // can take the child.
        const model::NodeId id = *model::add_new_node(doc, parent, std::move(kind), "n", x, y, w, h);
        model::Node* n = model::node_mut(doc, id);
        n->fills = std::move(fills);
        // Whatever strokes a new node starts with are dropped, so only the fills passed in can
        // paint.
        n->strokes.clear();
        return id;
    }
    model::NodeId rect(model::NodeId parent, double x, double y, double w, double h,
                       std::vector<model::Paint> fills = {}) {
        return add(parent, model::Rectangle{}, x, y, w, h, std::move(fills));
    }
    model::Node& node(model::NodeId id) { return *model::node_mut(doc, id); }
};

}  // namespace brendosta::render::testing
