#pragma once
// The change report of two versions of a document, page by page and layer by layer: layers only in the
// first (removed), only in the second (added), and in both with differing properties (changed). Branch
// comparison and merging show it.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"

namespace brendosta::engine {

using model::NodeId;

inline constexpr std::size_t kMaxChangeEntries = 2000;
inline constexpr std::size_t kMaxChangeDepth = 256;
inline constexpr std::size_t kMaxCountedSubtree = 40000;

enum class ChangeKind : std::uint8_t { added, removed, changed };

// One property that differs: its name and its formatted value in each version.
struct ComparedProperty {
    std::string property;
    std::string first;
    std::string second;
    std::string section = "Layer";  // the property table's group the row comes from
    bool operator==(const ComparedProperty&) const = default;
};
// The property rows of one layer between two versions (the inspection's comparison); empty when alike.
using LayerPropertyDiff = std::function<std::vector<ComparedProperty>(const model::Document& first,
                                                                      const model::Document& second, NodeId)>;

struct ChangeEntry {
    std::string name;
    std::vector<ComparedProperty> rows;  // changed layers only
    std::string_view kind_label;         // "FRAME", "BOOLEAN_OPERATION", …
    NodeId id = 0;
    std::size_t depth = 0;   // 0 for a page
    std::size_t layers = 1;  // the subtree of an added or removed layer, counted up to 40000
    ChangeKind change = ChangeKind::changed;
    bool operator==(const ChangeEntry&) const = default;
};

struct ChangeReport {
    std::string name;                     // the second document's
    std::vector<ChangeEntry> entries;     // in walk order, at most 2000
    std::array<std::size_t, 3> counts{};  // by ChangeKind, of the entries kept
    bool changed = false;
    bool complete_walk = true;  // set at creation
    bool truncated = false;
};

// The upper-case label of the layer kind ("PAGE" … "SLICE").
std::string_view node_kind_label(const model::NodeKind& kind);

ChangeReport compare_documents(const model::Document& first, const model::Document& second,
                               const LayerPropertyDiff& diff);

// The walk's two steps, which the report is made of.
struct DocumentComparison {
    const model::Document& first;
    const model::Document& second;
    const LayerPropertyDiff& diff;
    ChangeReport report;
};
// The layer (present in both) and its children in the second version from last to first, then its
// children in the first version that the second lacks. Layers whose record, and whose parent's, are
// the same shared record in both versions are not compared property by property.
void compare_subtree(DocumentComparison& cmp, NodeId id, std::size_t depth);
// An entry for a layer of `doc` present in one version only; nothing for a missing layer.
void record_subtree_change(ChangeReport& report, const model::Document& doc, NodeId id, std::size_t depth,
                           ChangeKind change);

}  // namespace brendosta::engine
