/*
 * Builds the rows and entries of a layer comparison and turns them into JSON. Property rows
 * gathered with push_property_change go into push_layer_change, which appends one entry, raises
 * the matching tally and refuses once the report is full. compare_report_to_value then walks the
 * finished report down through its entries to their rows. The report passed in is the state these
 * calls share; its id, name, changed and snapshot fields are only read here, so the caller has to
 * fill them.
 */
#include "engine/dev/compare_report.h"

#include <utility>
#include <variant>

#include "model/tree.h"

namespace brendosta::engine {

namespace {

// Indexed by the position of a kind in model::NodeKind, so the order here must follow that
// variant.
constexpr std::array<std::string_view, 16> kLayerTypeNames = {
    "PAGE", "FRAME",  "GROUP", "SECTION",           "RECTANGLE", "ELLIPSE",       "POLYGON",  "STAR",
    "LINE", "VECTOR", "TEXT",  "BOOLEAN_OPERATION", "COMPONENT", "COMPONENT_SET", "INSTANCE", "SLICE"};
// Catches a kind added without a name, but compares counts only: two swapped names would still
// compile.
static_assert(std::variant_size_v<model::NodeKind> == kLayerTypeNames.size());

}  // namespace

std::string_view layer_type_name(const model::NodeKind& kind) {
    return kLayerTypeNames[kind.index()];
}

std::string property_change_text(std::string_view property, std::string_view before, std::string_view after) {
    std::string out;
    // The 6 extra bytes are the space after the property, the two spaces around the arrow and the
    // arrow's three UTF-8 bytes.
    out.reserve(property.size() + before.size() + after.size() + 6);
    out.append(property).append(" ").append(before).append(" \u2192 ").append(after);
    return out;
}

void push_property_change(std::vector<PropertyChange>& rows, std::string_view section,
                          std::string_view property, std::string before, std::string after) {
    if (before == after) return;
    // Has to be built before the moves below empty `before` and `after`.
    std::string text = property_change_text(property, before, after);
    rows.push_back(PropertyChange{std::string(section), std::string(property), std::move(before),
                                  std::move(after), std::move(text)});
}

// Walks with its own stack, so a deep tree costs no recursion. With a cap of 3 and a layer of five
// children, the layer counts 1, two children are stacked and the count stops at 3. An id without a
// node is passed over uncounted.
std::uint64_t subtree_layer_count(const model::Document& doc, NodeId id, std::uint64_t cap) {
    std::uint64_t count = 0;
    std::vector<NodeId> todo{id};
    while (!todo.empty() && count < cap) {
        const NodeId next = todo.back();
        todo.pop_back();
        auto node = model::node_by_id(doc, next);
        if (!node) continue;
        ++count;
        // Only as many ids wait as could still be counted.
        for (NodeId child : node->children) {
            // `count` never exceeds `cap` here, so the unsigned difference cannot wrap.
            if (todo.size() >= cap - count) break;
            todo.push_back(child);
        }
    }
    return count;
}

bool push_layer_change(CompareReport& report, const model::Document& doc, const model::Node& layer,
                       LayerChangeKind change, std::uint64_t depth, std::vector<PropertyChange> properties) {
    // Checked before the entry is built, so a refused layer leaves the list and the tallies as
    // they were.
    if (report.changes.size() >= kMaxCompareEntries) {
        report.truncated = true;
        return false;
    }
    LayerChange entry;
    entry.id = layer.id;
    entry.name = layer.name;
    entry.type = std::string(layer_type_name(layer.kind));
    entry.change = change;
    entry.depth = depth;
    entry.layers = change == LayerChangeKind::changed ? 1 : subtree_layer_count(doc, layer.id);
    entry.properties = std::move(properties);
    report.changes.push_back(std::move(entry));
    switch (change) {
        case LayerChangeKind::added:
            ++report.added;
            break;
        case LayerChangeKind::removed:
            ++report.removed;
            break;
        case LayerChangeKind::changed:
            ++report.modified;
            break;
    }
    return true;
}

json::Json property_change_to_value(const PropertyChange& c) {
    json::Json o = json::Json::object();
    o["section"] = c.section;
    o["property"] = c.property;
    o["before"] = c.before;
    o["after"] = c.after;
    o["text"] = c.text;
    return o;
}

json::Json layer_change_to_value(const LayerChange& c) {
    json::Json o = json::Json::object();
    o["id"] = json::json_uint(c.id);
    o["name"] = c.name;
    o["type"] = c.type;
    // The name table is indexed by the enumerator's value, so both must keep the same order.
    o["change"] = std::string(kLayerChangeKindNames[static_cast<std::size_t>(c.change)]);
    o["depth"] = json::json_uint(c.depth);
    o["layers"] = json::json_uint(c.layers);
    if (!c.properties.empty()) {
        json::Json rows = json::Json::array();
        for (const PropertyChange& p : c.properties)
            rows.push_back(property_change_to_value(p));
        o["properties"] = std::move(rows);
    }
    return o;
}

json::Json compare_report_to_value(const CompareReport& r) {
    json::Json o = json::Json::object();
    o["id"] = json::json_uint(r.id);
    o["name"] = r.name;
    o["changed"] = r.changed;
    o["snapshot"] = r.snapshot;
    json::Json changes = json::Json::array();
    for (const LayerChange& c : r.changes)
        changes.push_back(layer_change_to_value(c));
    o["changes"] = std::move(changes);
    o["added"] = json::json_uint(r.added);
    o["removed"] = json::json_uint(r.removed);
    o["modified"] = json::json_uint(r.modified);
    o["truncated"] = r.truncated;
    return o;
}

std::string property_change_summary(std::span<const PropertyChange> rows,
                                    std::string_view (*text)(const PropertyChange&)) {
    std::string out;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i > 0) out += ", ";
        out += text(rows[i]);
    }
    return out;
}

}  // namespace brendosta::engine
