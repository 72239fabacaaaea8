/*
 * Builds small documents record by record and measures text by simple arithmetic, so that layout
 * tests can state exact numbers. The constructor puts the page in first; add then gives each layer
 * the next id, stores it and appends it to its parent's child list, so a parent must be added
 * before its children, and the order of the calls is the order of the list. Frames, rectangles and
 * texts all go through it.
 */
#pragma once
// Documents built straight into the node map, and a text measure with fixed metrics.

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "layout/text_measure.h"
#include "model/document.h"
#include "model/node.h"

namespace brendosta::layout {

struct Doc {
    model::Document doc = model::new_document("test");
    model::NodeId page = 1;
    model::NodeId next = 2;

    Doc() {
        doc.nodes.insert_or_assign(
            page, std::make_shared<model::Node>(model::new_node(page, model::Page{}, "Page", 0, 0)));
        doc.pages.push_back(page);
    }

    model::NodeId add(model::NodeId parent, model::NodeKind kind, double x, double y, double w, double h) {
        const model::NodeId id = next++;
        model::Node n = model::new_node(id, std::move(kind), "", w, h);
        n.transform = geom::Affine::translate(x, y);
        n.parent = parent;
        doc.nodes.insert_or_assign(id, std::make_shared<model::Node>(std::move(n)));
        // A parent id with no record is passed over: the layer is stored but stands in no child
        // list.
        if (model::Node* p = doc.nodes.mutate(parent)) p->children.push_back(id);
        return id;
    }
    model::NodeId frame(model::NodeId parent, double w, double h, std::optional<model::AutoLayout> al = {}) {
        const model::NodeId id = add(parent, model::Frame{}, 0, 0, w, h);
        if (al) at(id).layout = *al;
        return id;
    }
    model::NodeId rect(model::NodeId parent, double x, double y, double w, double h) {
        return add(parent, model::Rectangle{}, x, y, w, h);
    }
    model::NodeId text(model::NodeId parent, std::string chars, model::TextAutoResize mode, double w = 0,
                       double h = 0) {
        model::TextData td;
        td.characters = std::move(chars);
        td.auto_resize = mode;
        return add(parent, model::Text{std::move(td)}, 0, 0, w, h);
    }
    // Asks the map for write access even if the result is only read, so record comparisons should
    // read through get. The id must exist, as nothing checks for null.
    model::Node& at(model::NodeId id) { return *doc.nodes.mutate(id); }
    const model::Node& get(model::NodeId id) const { return *doc.nodes.find(id); }
    double x(model::NodeId id) const { return get(id).transform.e; }
    double y(model::NodeId id) const { return get(id).transform.f; }
};

// An auto layout with the given padding on every side and gap; no stroke counts.
inline model::AutoLayout stack(model::LayoutMode mode, double padding, double gap) {
    model::AutoLayout al;
    al.mode = mode;
    al.padding = {padding, padding, padding, padding};
    al.gap = gap;
    // Lines of a wrapping stack stand apart by the same gap as the items on a line.
    al.cross_gap = gap;
    return al;
}

// Every character 10 wide, lines 20 high, wrapped by whole characters; the baseline 12 below the top.
class FixedMeasure final : public TextMeasure {
  public:
    // Mutable because the measuring methods are const; it also counts calls that yield nothing.
    mutable int calls = 0;

    std::optional<TextSize> measure_natural_size(const model::Document& doc,
                                                 model::NodeId id) const override {
        ++calls;
        const auto* t = text_of(doc, id);
        if (t == nullptr) return std::nullopt;
        return TextSize{10.0 * t->characters.size(), 20};
    }
    std::optional<double> measure_height_at_width(const model::Document& doc, model::NodeId id,
                                                  double width) const override {
        ++calls;
        const auto* t = text_of(doc, id);
        if (t == nullptr) return std::nullopt;
        // At least one character goes on a line, so a width under 10 cannot divide by 0. At width
        // 35, 3 fit, and 10 characters take 4 lines, 80 high; an empty text still takes one line.
        const double per_line = std::fmax(1.0, std::floor(width / 10));
        return 20 * std::fmax(1.0, std::ceil(t->characters.size() / per_line));
    }
    std::optional<double> measure_baseline(const model::Document& doc, model::NodeId id) const override {
        ++calls;
        const auto* t = text_of(doc, id);
        // An empty text measures 20 high but has no baseline, so the layout gets nullopt for it.
        if (t == nullptr || t->characters.empty()) return std::nullopt;
        return 12.0;
    }

  private:
    static const model::TextData* text_of(const model::Document& doc, model::NodeId id) {
        const model::Node* n = doc.nodes.find(id);
        if (n == nullptr) return nullptr;
        const auto* t = std::get_if<model::Text>(&n->kind);
        return t ? &**t : nullptr;
    }
};

}  // namespace brendosta::layout
