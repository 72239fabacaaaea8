/*
 * Compares one layer in two documents by turning both sides into display text and handing each
 * before/after pair to push_property_change, which collects into a shared output vector.
 * layer_property_diff drives it: place in the tree first, then the layer's own attributes, then
 * the property table's sections. Table rows are matched by label, except paints and effects, which
 * are matched by position. A row present on one side only is still paired, its absent side worded
 * by row_compare_text. The helpers keep no state between calls, so the order of changes is simply
 * the order of the calls.
 */
#include "engine/dev/layer_property_diff.h"

#include <algorithm>

#include "base/gcc_warnings.h"
#include "base/unicode.h"
#include "engine/dev/layer_property_table.h"
#include "engine/values/text_cutting.h"
#include "json/print.h"

namespace brendosta::engine {

namespace {

// Section title for changes read from the node itself, not from a table section.
constexpr std::string_view kLayer = "Layer";

std::string lowered(std::string_view text) {
    return base::to_lower(text);
}

const InspectRow* first_row(const std::vector<InspectRow>& rows, std::string_view label) {
    for (const InspectRow& r : rows)
        if (r.label == label) return &r;
    return nullptr;
}

// The same label can mean different things by section: "Align" becomes "text align" under
// Typography but "alignment" under Auto layout. Labels without a special case are just
// lower-cased.
std::string row_property_name(std::string_view title, std::string_view label) {
    if (title == "Layout" && label == "Radius") return "corner radius";
    if (title == "Strokes" && label == "Weight") return "stroke weight";
    if (title == "Typography") {
        if (label == "Size") return "font size";
        if (label == "Style") return "font style";
        if (label == "Align") return "text align";
    }
    if (title == "Auto layout") {
        if (label == "Align") return "alignment";
        if (label == "Direction") return "auto layout";
    }
    return lowered(label);
}

bool frame_like(const model::NodeKind& kind) {
    return model::is_kind<model::Frame>(kind) || model::is_kind<model::Component>(kind) ||
           model::is_kind<model::ComponentSet>(kind) || model::is_kind<model::Instance>(kind);
}

// Empty both for a layer without a parent and for a parent id the document doesn't hold.
std::string parent_name(const model::Document& doc, const model::Node& n) {
    if (!n.parent) return {};
    const model::Node* p = doc.nodes.find(*n.parent);
    return p ? p->name : std::string();
}

// The layer's place among the siblings both versions share, counted from the top of the stack.
std::optional<std::size_t> shared_position(const model::Node& parent, const model::Node& other_parent,
                                           model::NodeId id) {
    // Children are walked from the back, since the last one is topmost. Siblings the other parent
    // lacks don't count, so adding or removing a neighbour doesn't read as a reorder. With
    // children {1,2,3} before and {1,3,4,2} after, layer 2 goes from index 1 to 0 and 4 is
    // skipped.
    std::size_t at = 0;
    for (auto it = parent.children.rbegin(); it != parent.children.rend(); ++it) {
        if (std::find(other_parent.children.begin(), other_parent.children.end(), *it) ==
            other_parent.children.end())
            continue;
        if (*it == id) return at;
        ++at;
    }
    return std::nullopt;
}

void parent_and_order(const model::Document& a, const model::Document& b, const model::Node& na,
                      const model::Node& nb, std::vector<PropertyChange>& out) {
    // Positions under different parents can't be compared, so a change of parent ends the check.
    // Past this point both parent ids are equal, which is why testing one of them for a value is
    // enough.
    if (na.parent != nb.parent) {
        push_property_change(out, kLayer, "parent", parent_name(a, na), parent_name(b, nb));
        return;
    }
    if (!na.parent) return;
    const model::Node* pa = a.nodes.find(*na.parent);
    const model::Node* pb = b.nodes.find(*nb.parent);
    if (pa == nullptr || pb == nullptr) return;
    const auto before = shared_position(*pa, *pb, na.id);
    const auto after = shared_position(*pb, *pa, na.id);
    // Positions are zero-based inside and reported from 1, so "1" is the top of the stack.
    if (before && after && *before != *after)
        push_property_change(out, kLayer, "order", std::to_string(*before + 1), std::to_string(*after + 1));
}

// Falls back to the id as text when the document has no such node.
std::string component_name(const model::Document& doc, model::NodeId id) {
    const model::Node* n = doc.nodes.find(id);
    return n ? n->name : std::to_string(id);
}

// A key the instance doesn't set reads as "default". Strings are given bare, without JSON quotes;
// other values as compact JSON.
std::string instance_property_text(const model::Instance& inst, const std::string& key) {
    auto it = inst.props.find(key);
    if (it == inst.props.end()) return "default";
    const json::Json& value = it->second.get();
    return value.is_string() ? value.get<std::string>() : json::json_to_compact_text(value);
}

void layer_level_changes(const model::Document& a, const model::Document& b, const model::Node& na,
                         const model::Node& nb, std::vector<PropertyChange>& out) {
    push_property_change(out, kLayer, "name", na.name, nb.name);
    push_property_change(out, kLayer, "visibility", na.visible ? "visible" : "hidden",
                         nb.visible ? "visible" : "hidden");
    // The enum value indexes the label table, so the labels must stay in the enum's order.
    if (na.blend != nb.blend)
        push_property_change(out, kLayer, "blend",
                             std::string(model::kBlendModeLabels[static_cast<std::size_t>(na.blend)]),
                             std::string(model::kBlendModeLabels[static_cast<std::size_t>(nb.blend)]));
    // Clipping is compared only when both versions are frame-like, even if the exact kind changed.
    if (frame_like(na.kind) && frame_like(nb.kind))
        push_property_change(out, kLayer, "clip content", na.clip ? "on" : "off", nb.clip ? "on" : "off");
    const auto* ta = std::get_if<model::Text>(&na.kind);
    const auto* tb = std::get_if<model::Text>(&nb.kind);
    const auto* ia = std::get_if<model::Instance>(&na.kind);
    const auto* ib = std::get_if<model::Instance>(&nb.kind);
    if (ta && tb) {
        push_property_change(out, kLayer, "text", quoted_excerpt((*ta)->characters),
                             quoted_excerpt((*tb)->characters));
    } else if (!ta && ia && ib) {
        push_property_change(out, kLayer, "component", component_name(a, ia->component),
                             component_name(b, ib->component));
        // Takes the keys of both instances, so a property set on one side only is still compared,
        // against "default". Sorting is needed for unique to drop the repeats, and it fixes the
        // order of the changes.
        std::vector<std::string> keys;
        for (const auto& [key, value] : ia->props)
            keys.push_back(key);
        for (const auto& [key, value] : ib->props)
            keys.push_back(key);
        std::sort(keys.begin(), keys.end());
        keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
        // The name shown stops at the first '#': "Size#4:1" reads "Size". Without a '#', find
        // gives npos and substr keeps the whole key. The lookup still uses the full key.
        for (const std::string& key : keys)
            push_property_change(out, kLayer, std::string_view(key).substr(0, key.find('#')),
                                 instance_property_text(*ia, key), instance_property_text(*ib, key));
    }
    if (na.kind.index() != nb.kind.index())
        push_property_change(out, kLayer, "type", std::string(layer_type_name(na.kind)),
                             std::string(layer_type_name(nb.kind)));
}

const std::vector<InspectRow>& section_rows(const std::vector<InspectSection>& sections,
                                            std::string_view title) {
    // Static because a reference is returned: an absent section reads as an empty row list that
    // outlives the call.
    static const std::vector<InspectRow> kNone;
    for (const InspectSection& s : sections)
        if (s.title == title) return s.rows;
    return kNone;
}

// g++ 12: impossible bounds and overlaps in inlined string copies.
PELTO_GCC12_QUIET_COPIES
// Paint or effect rows by position, then the "Weight" rows as any other section's.
void compare_list_section(std::string_view title, const std::vector<InspectRow>& before,
                          const std::vector<InspectRow>& after, std::vector<PropertyChange>& out) {
    std::vector<InspectRow> weight_a, weight_b;
    // Pointers into the caller's rows, valid only while those vectors are unchanged. The Weight
    // rows are copied instead, because compare_section_rows takes vectors of rows.
    std::vector<const InspectRow*> items_a, items_b;
    for (const InspectRow& r : before)
        r.label == "Weight" ? weight_a.push_back(r) : items_a.push_back(&r);
    for (const InspectRow& r : after)
        r.label == "Weight" ? weight_b.push_back(r) : items_b.push_back(&r);
    const std::size_t count = std::max(items_a.size(), items_b.size());
    // Runs to the longer list, so at least one of ra and rb is set. With two fills before and one
    // after, the changes are "fill 1" and "fill 2", the latter ending in "none".
    for (std::size_t i = 0; i < count; ++i) {
        const InspectRow* ra = i < items_a.size() ? items_a[i] : nullptr;
        const InspectRow* rb = i < items_b.size() ? items_b[i] : nullptr;
        std::string name;
        if (title == "Fills") {
            name = "fill";
        } else if (title == "Strokes") {
            // Two different effects at one position share neither label, hence the neutral name.
            name = "stroke";
        } else if (ra && rb && ra->label != rb->label) {
            name = "effect";
        } else {
            name = lowered((ra ? ra : rb)->label);
        }
        if (count != 1) name += " " + std::to_string(i + 1);
        push_property_change(out, title, name, row_compare_text(name, ra, rb),
                             row_compare_text(name, rb, ra));
    }
    compare_section_rows(title, weight_a, weight_b, out);
}
PELTO_GCC12_END

}  // namespace

std::string row_compare_text(std::string_view label, const InspectRow* row, const InspectRow* other) {
    // The defaults match the table's own capitalised labels. Names such as "fill 2" from
    // compare_list_section match none of them and read "none".
    if (row == nullptr) {
        if (label == "Radius" || label == "Paragraph spacing") return "0";
        if (label == "Opacity") return "100%";
        if (label == "Rotation") return "0\u00B0";
        return "none";
    }
    // A token shows only where it tells the sides apart. With "16" on both sides and a token "gap"
    // on one, the texts are "16 (gap)" and "16"; with the same token on both, only the values
    // count.
    if (row->token && (other == nullptr || !other->token || *other->token != *row->token))
        return row->value + " (" + *row->token + ")";
    return row->value;
}

std::string quoted_excerpt(std::string_view text) {
    std::string out = "\u201C" + take_chars(text, 60);
    // Exactly 60 characters fit uncut, so the ellipsis starts at 61.
    if (base::char_count(text) > 60) out += "\u2026";
    out += "\u201D";
    return out;
}

void compare_section_rows(std::string_view title, const std::vector<InspectRow>& before,
                          const std::vector<InspectRow>& after, std::vector<PropertyChange>& out) {
    // Labels follow the order of the newer rows, with those found only in the older ones at the
    // end. Each label is listed once, and first_row then takes its first row on either side.
    std::vector<std::string_view> labels;
    for (const InspectRow& r : after)
        if (std::find(labels.begin(), labels.end(), r.label) == labels.end()) labels.push_back(r.label);
    for (const InspectRow& r : before)
        if (std::find(labels.begin(), labels.end(), r.label) == labels.end()) labels.push_back(r.label);
    for (std::string_view label : labels) {
        // The characters of text layers are compared in layer_level_changes instead.
        if (label == "Content") continue;
        const InspectRow* a = first_row(before, label);
        const InspectRow* b = first_row(after, label);
        push_property_change(out, title, row_property_name(title, label), row_compare_text(label, a, b),
                             row_compare_text(label, b, a));
    }
}

std::vector<PropertyChange> layer_property_diff(const model::Document& before, const model::Document& after,
                                                model::NodeId id) {
    std::vector<PropertyChange> out;
    const model::NodeRecord ra = before.nodes.get(id);
    const model::NodeRecord rb = after.nodes.get(id);
    if (!ra || !rb) return out;
    // Must come before the early return below: sibling order is stored in the parent's children,
    // so a layer with unchanged content may still have moved.
    parent_and_order(before, after, *ra, *rb, out);
    if (ra == rb || model::same_node_content(*ra, *rb)) return out;
    layer_level_changes(before, after, *ra, *rb, out);

    // Both sides use the same colour format, so notation alone can't make two colours differ.
    const std::vector<InspectSection> sa = layer_property_rows(before, id, ColorFormat::hex);
    const std::vector<InspectSection> sb = layer_property_rows(after, id, ColorFormat::hex);
    // Sections follow the newer version's order, then those only the older one has, so a section
    // that vanished is still compared against no rows.
    std::vector<std::string_view> titles;
    for (const InspectSection& s : sb)
        titles.push_back(s.title);
    for (const InspectSection& s : sa)
        if (std::find(titles.begin(), titles.end(), s.title) == titles.end()) titles.push_back(s.title);
    for (std::string_view title : titles) {
        const auto& rows_a = section_rows(sa, title);
        const auto& rows_b = section_rows(sb, title);
        if (title == "Fills" || title == "Strokes" || title == "Effects")
            compare_list_section(title, rows_a, rows_b, out);
        else
            compare_section_rows(title, rows_a, rows_b, out);
    }
    return out;
}

}  // namespace brendosta::engine
