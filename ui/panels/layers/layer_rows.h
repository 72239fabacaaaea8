#pragma once
// The rows of the layer tree: which layers show, in which order (topmost first), how deep and with
// which inherited hidden and locked flags; the flat search list; the kind's icon and label; and the
// cache that keeps the rows while the snapshot, page, expanded set and query stay the same.

#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "ui/icons/icons.h"
#include "ui/panels/layer_icons.h"

namespace brendosta::ui {

using model::NodeId;

struct LayerRow {
    NodeId id = 0;
    std::uint64_t depth = 0;
    bool has_children = false;
    bool ancestor_hidden = false;
    bool ancestor_locked = false;
    bool operator==(const LayerRow&) const = default;
};

inline constexpr std::uint64_t kMaxTreeDepth = 64;
inline constexpr std::size_t kSearchRowLimit = 5000;

// The rows of the children of `start`, last child first, each followed by its rows when expanded.
void layer_tree_rows(const model::Document& doc, NodeId start, std::uint64_t depth, bool parent_hidden,
                     bool parent_locked, const std::set<NodeId>& expanded, std::vector<LayerRow>& out);
// Every layer of the page whose display text (lower-cased) holds `query` (already normalised), flat.
void layer_search_rows(const model::Document& doc, NodeId page, std::string_view query,
                       std::vector<LayerRow>& out);
// The search text as the rows read it: trimmed of white space at both ends, lower-cased.
std::string normalise_layer_query(std::string_view text);
// The rows the tree shows for the query (normalised) and expanded set.
std::vector<LayerRow> visible_layer_rows(const model::Document& doc, NodeId page, std::string_view query,
                                         const std::set<NodeId>& expanded);

// The English kind label ("Rectangle", "Union", …) and the name shown: the name, else the label.
std::string_view layer_kind_label(const model::Node& node);
std::string_view layer_display_name(const model::Node& node);
// Component, component set and instance rows draw in the component colour.
bool is_component_family(const model::Node& node);
// A top-level frame, section or component is named in the semibold face.
bool layer_name_semibold(const model::Document& doc, const model::Node& node);
// Frames, groups, sections, boolean operations, components and component sets take a drop inside.
bool accepts_drop_inside(const model::Node& node);

// SipHash of the expanded ids in order.
std::uint64_t expanded_set_hash(const std::set<NodeId>& expanded);

struct LayerRowsKey {
    const model::Document* snapshot = nullptr;
    NodeId page = 0;
    std::uint64_t expanded_hash = 0;  // 0 while searching
    std::string query;
    bool operator==(const LayerRowsKey&) const = default;
};

// Holds the snapshot so that its address names it while the entry lives.
class LayerRowsCache {
  public:
    const std::vector<LayerRow>& get(const std::shared_ptr<const model::Document>& doc, NodeId page,
                                     std::string_view query, const std::set<NodeId>& expanded);
    std::size_t builds() const { return builds_; }

  private:
    std::shared_ptr<const model::Document> held_;
    std::optional<LayerRowsKey> key_;
    std::vector<LayerRow> rows_;
    std::size_t builds_ = 0;
};

}  // namespace brendosta::ui
