#pragma once
// What `dev.compare` answers for a layer marked ready for dev: the layers changed, added or removed since
// it was marked, each changed one with its property rows. The report holds at most 2000 entries; an added
// or removed subtree counts its layers up to 40000.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"
#include "model/document.h"

namespace brendosta::engine {

using model::NodeId;

enum class LayerChangeKind : std::uint8_t { added, removed, changed };
inline constexpr std::array<std::string_view, 3> kLayerChangeKindNames = {"added", "removed", "changed"};

inline constexpr std::size_t kMaxCompareEntries = 2000;
inline constexpr std::uint64_t kMaxCountedLayers = 40000;
inline constexpr std::size_t kMaxCompareDepth = 256;

struct PropertyChange {
    std::string section;  // the inspection panel group: "Layer", "Layout", "Fills", ...
    std::string property;
    std::string before;
    std::string after;
    std::string text;  // "{property} {before} → {after}"
    bool operator==(const PropertyChange&) const = default;
};

// The element accessors of the branch comparison's summary, and the summary itself: the chosen text of
// every row, in row order, joined by ", ".
inline std::string_view property_change_before(const PropertyChange& c) {
    return c.before;
}
inline std::string_view property_change_after(const PropertyChange& c) {
    return c.after;
}
std::string property_change_summary(std::span<const PropertyChange> rows,
                                    std::string_view (*text)(const PropertyChange&));

struct LayerChange {
    NodeId id = 0;  // in the snapshot for a removed layer, else in the current document
    std::string name;
    std::string type;  // "FRAME", "BOOLEAN_OPERATION", ...
    LayerChangeKind change = LayerChangeKind::changed;
    std::uint64_t depth = 0;   // below the compared layer
    std::uint64_t layers = 1;  // an added or removed subtree's layers, itself included, at most 40000
    std::vector<PropertyChange> properties;
    bool operator==(const LayerChange&) const = default;
};

struct CompareReport {
    NodeId id = 0;
    std::string name;
    bool changed = false;
    bool snapshot = false;
    std::vector<LayerChange> changes;
    std::uint64_t added = 0;
    std::uint64_t removed = 0;
    std::uint64_t modified = 0;
    bool truncated = false;
    bool operator==(const CompareReport&) const = default;
};

// The upper-case kind name: "PAGE", "FRAME", ..., "BOOLEAN_OPERATION", ..., "SLICE".
std::string_view layer_type_name(const model::NodeKind& kind);

// "{property} {before} → {after}".
std::string property_change_text(std::string_view property, std::string_view before, std::string_view after);
// Appends the row unless the two texts are the same.
void push_property_change(std::vector<PropertyChange>& rows, std::string_view section,
                          std::string_view property, std::string before, std::string after);

// The layer and its descendants in `doc`, counted up to `cap`.
std::uint64_t subtree_layer_count(const model::Document& doc, NodeId id,
                                  std::uint64_t cap = kMaxCountedLayers);

// Lists the layer (from `doc`, the document it lives in) and counts it under its kind; `layers` is 1 for a
// changed layer, else its subtree counted to 40000. With 2000 entries listed it lists nothing, sets
// `truncated` and answers false.
bool push_layer_change(CompareReport& report, const model::Document& doc, const model::Node& layer,
                       LayerChangeKind change, std::uint64_t depth,
                       std::vector<PropertyChange> properties = {});

// {added, changed, changes, id, modified, name, removed, snapshot, truncated}; every key always.
json::Json compare_report_to_value(const CompareReport& report);
// `properties` left out when empty.
json::Json layer_change_to_value(const LayerChange& change);
json::Json property_change_to_value(const PropertyChange& change);

}  // namespace brendosta::engine
