/*
 * Detaches variable bindings from layer properties that an edit has changed directly, so that a
 * binding stays only while it still describes the layer. For scalar properties, snapshots of the
 * bound layers are taken before the edit and compared afterwards, key by key, through a text form
 * of each property. Paint colours take a separate path, which compares the replaced paint of one
 * slot with the paint now in it. Both paths collect the keys to drop first and ask for a writable
 * layer only when there are some.
 */
#include "engine/sync/variable_bindings.h"

#include <array>
#include <string>
#include <utility>

#include "base/number_text.h"
#include "engine/layers/paint_slots.h"
#include "engine/sync/variable_apply.h"
#include "model/text_format.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using model::Node;

// Absent optional values; no number text contains it.
constexpr std::string_view kAbsent = "-";

std::string num(double v) {
    return base::format_positional(v);
}
// An unset limit and a limit of 0 give different texts, so setting or clearing one counts as a
// change.
std::string opt(const std::optional<double>& v) {
    return v ? num(*v) : std::string(kAbsent);
}
std::string join(std::initializer_list<double> values) {
    std::string out;
    for (double v : values) {
        if (!out.empty()) out += ' ';
        out += num(v);
    }
    return out;
}

// The unit is part of the text: going from 20 pixels to 20 percent is a change although the number
// is the same.
std::string line_height_text(const model::LineHeight& lh) {
    if (const auto* px = std::get_if<model::LineHeightPixels>(&lh)) return num(px->value) + "px";
    if (const auto* pc = std::get_if<model::LineHeightPercent>(&lh)) return num(pc->value) + "%";
    return "auto";
}
std::string letter_spacing_text(const model::LetterSpacing& ls) {
    if (const auto* px = std::get_if<model::LetterSpacingPixels>(&ls)) return num(px->value) + "px";
    return num(std::get<model::LetterSpacingPercent>(ls).value) + "%";
}

// Returns nothing for a key that is not a text style property. That depends on the key alone, not
// on the style.
std::optional<std::string> style_property(const model::TextStyle& s, std::string_view key) {
    if (key == "fontSize") return num(s.font_size);
    if (key == "fontFamily") return s.font_family;
    if (key == "fontStyle") return s.font_style;
    if (key == "fontWeight") {
        // An explicit `wght` variation wins over the weight derived from the style name, so a
        // changed style name alone leaves this text as it was while the variation is set.
        auto it = s.variations.find("wght");
        return it != s.variations.end() ? num(it->second)
                                        : std::to_string(model::font_style_weight(s.font_style));
    }
    if (key == "lineHeight") return line_height_text(s.line_height);
    if (key == "letterSpacing") return letter_spacing_text(s.letter_spacing);
    return std::nullopt;
}

}  // namespace

// The result is meant for comparison, not display. A key that covers several numbers joins them
// all, so a change to one of them shows. With paddings 4 8 4 8 becoming 4 8 6 8, the texts of
// `padding`, `paddingVertical` and `paddingBottom` differ, while those of `paddingHorizontal` and
// `paddingTop` stay equal. A key the layer's kind does not have gives nullopt.
std::optional<std::string> node_property_text(const Node& n, std::string_view key) {
    if (key == "width") return num(n.width);
    if (key == "height") return num(n.height);
    if (key == "opacity") return num(n.opacity);
    if (key == "visible") return n.visible ? "true" : "false";
    const auto& r = n.corners.radii;
    if (key == "cornerRadius") return join({r[0], r[1], r[2], r[3]});
    static constexpr std::array<std::string_view, 4> kCorners = {"topLeftRadius", "topRightRadius",
                                                                 "bottomRightRadius", "bottomLeftRadius"};
    for (std::size_t i = 0; i < kCorners.size(); ++i)
        if (key == kCorners[i]) return num(r[i]);
    const model::StrokeProps& stroke = *n.stroke;
    auto sides = [&] {
        if (!stroke.sides) return std::string(kAbsent);
        const auto& s = *stroke.sides;
        return join({s[0], s[1], s[2], s[3]});
    };
    if (key == "strokeWeight") return num(stroke.weight) + " " + sides();
    // The four per-side keys share one text, so a change to one side counts as a change for each
    // of them.
    if (key == "strokeTopWeight" || key == "strokeRightWeight" || key == "strokeBottomWeight" ||
        key == "strokeLeftWeight")
        return sides();
    const model::AutoLayout* layout = n.layout ? &*n.layout : nullptr;
    // Without auto layout these keys give the absent mark, so gaining or losing auto layout reads
    // as a change.
    auto with_layout = [&](auto fn) -> std::string { return layout ? fn(*layout) : std::string(kAbsent); };
    if (key == "gap" || key == "columnGap") return with_layout([](const auto& l) { return num(l.gap); });
    if (key == "rowGap" || key == "crossGap")
        return with_layout([](const auto& l) { return num(l.cross_gap); });
    static constexpr std::array<std::string_view, 4> kPads = {"paddingTop", "paddingRight", "paddingBottom",
                                                              "paddingLeft"};
    for (std::size_t i = 0; i < kPads.size(); ++i)
        if (key == kPads[i]) return with_layout([&](const auto& l) { return num(l.padding[i]); });
    if (key == "padding")
        return with_layout([](const auto& l) {
            return join({l.padding[0], l.padding[1], l.padding[2], l.padding[3]});
        });
    if (key == "paddingVertical")
        return with_layout([](const auto& l) { return join({l.padding[0], l.padding[2]}); });
    if (key == "paddingHorizontal")
        return with_layout([](const auto& l) { return join({l.padding[1], l.padding[3]}); });
    const model::ChildLayout& child = *n.child_layout;
    if (key == "minWidth") return opt(child.min_w);
    if (key == "maxWidth") return opt(child.max_w);
    if (key == "minHeight") return opt(child.min_h);
    if (key == "maxHeight") return opt(child.max_h);
    if (const auto* e = std::get_if<model::Ellipse>(&n.kind)) {
        if (key == "arcStart") return num(e->start);
        if (key == "arcSweep") return num(e->sweep);
        if (key == "arcInner") return num(e->inner);
        return std::nullopt;
    }
    const auto* text = std::get_if<model::Text>(&n.kind);
    if (text == nullptr) return std::nullopt;
    const model::TextData& t = **text;
    if (key == "characters") return t.characters;
    if (key == "paragraphSpacing") return num(t.paragraph_spacing);
    if (key == "paragraphIndent") return num(t.paragraph_indent);
    auto base = style_property(t.style, key);
    if (!base) return std::nullopt;
    std::string out = *base;
    // Styled runs count too: a base size of 12 with one run of 14 gives both numbers, separated by
    // a comma, and restyling just the run changes the text.
    for (const auto& run : t.runs) {
        out += ',';
        // The dereference holds because the same key was already accepted for the base style
        // above.
        out += *style_property(run.style, key);
    }
    return out;
}

// Two nullopts are equal, so a key unknown for both states reports no difference.
bool field_text_differs(const Node& before, const Node& after, std::string_view key) {
    return node_property_text(before, key) != node_property_text(after, key);
}

// Call this before the edit and hand the result to `unbind_edited_properties` after it. Ids
// without a layer and layers without bindings are left out.
std::vector<model::NodeRecord> bound_layer_snapshots(const model::Document& doc,
                                                     std::span<const NodeId> ids) {
    std::vector<model::NodeRecord> out;
    for (NodeId id : ids) {
        model::NodeRecord n = model::node_by_id(doc, id);
        if (n && !n->bound->empty()) out.push_back(std::move(n));
    }
    return out;
}

void unbind_edited_properties(model::Document& doc, std::span<const model::NodeRecord> before) {
    if (doc.nodes.empty()) return;
    constexpr std::string_view kComponentPrefix = "componentProperties/";
    for (const model::NodeRecord& snap : before) {
        if (!snap) continue;
        const Node* now = doc.nodes.find(snap->id);
        // A layer that is gone needs nothing, and one whose record is still the very object in the
        // snapshot has nothing to compare.
        if (now == nullptr || now == snap.get()) continue;
        std::vector<std::string> drop;
        for (const auto& [key, var] : *now->bound) {
            auto was = snap->bound->find(key);
            // Only a binding that was already there with the same variable can be dropped; one
            // added or pointed at another variable since the snapshot stays, whatever the value
            // did.
            if (was == snap->bound->end() || was->second != var) continue;
            // Paint slots and component properties have no text form here; paint slots are handled
            // by `sync_paint_slot_bindings`.
            if (parse_paint_slot(key)) continue;
            if (key.size() >= kComponentPrefix.size() && key.starts_with(kComponentPrefix)) continue;
            if (field_text_differs(*snap, *now, key)) drop.push_back(key);
        }
        if (drop.empty()) continue;
        // Erasing waits until the loop over `now->bound` is done, since removing entries during it
        // would invalidate the iteration.
        Node* w = model::node_mut(doc, snap->id);
        for (const std::string& key : drop)
            w->bound->erase(key);
    }
}

namespace {

const model::Color* solid_color(const model::Paint& p) {
    const auto* s = model::paint_if<model::SolidPaint>(&p.kind);
    return s != nullptr ? &s->color : nullptr;
}

// Null for a paint that is not a gradient and for a stop past the end.
const model::Color* stop_color(const model::Paint& p, std::uint64_t stop) {
    const auto* g = model::paint_if<model::Gradient>(&p.kind);
    return g != nullptr && stop < g->stops.size() ? &g->stops[stop].color : nullptr;
}

bool same_color(const model::Color* a, const model::Color* b) {
    // A missing colour on either side counts as different, even when both are missing.
    return a != nullptr && b != nullptr && *a == *b;
}

// Whether the binding of `property` still describes what the slot shows.
bool slot_binding_holds(std::string_view property, const model::Paint& before, const model::Paint& after) {
    // A solid paint replaced by a gradient has no solid colour any more, so its `color` binding
    // fails here.
    if (property == "color") return same_color(solid_color(before), solid_color(after));
    if (auto stop = stop_color_index(property))
        return same_color(stop_color(before, *stop), stop_color(after, *stop));
    return false;
}

}  // namespace

// Call this after the new paint is in the list, with the old one passed as `replaced`. Bindings of
// other slots and of the other list are left alone.
void sync_paint_slot_bindings(model::Document& doc, NodeId id, bool fills, std::uint64_t index,
                              const model::Paint& replaced) {
    const Node* n = doc.nodes.find(id);
    if (n == nullptr || n->bound->empty()) return;
    const std::vector<model::Paint>& list = fills ? n->fills : n->strokes;
    const PaintList want = fills ? PaintList::fills : PaintList::strokes;
    std::vector<std::string> drop;
    for (const auto& [key, var] : *n->bound) {
        auto slot = parse_paint_slot(key);
        if (!slot || slot->list != want || slot->index != index) continue;
        // If the list has become too short for the slot, its bindings go. Otherwise a binding
        // survives only if its colour is unchanged: one on stop 2 is dropped when the new gradient
        // has two stops, as 2 is past its last index 1.
        if (index < list.size() && slot_binding_holds(slot->property, replaced, list[index])) continue;
        drop.push_back(key);
    }
    if (drop.empty()) return;
    Node* w = model::node_mut(doc, id);
    for (const std::string& key : drop)
        w->bound->erase(key);
}

}  // namespace brendosta::engine
