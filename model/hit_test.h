#pragma once
// Which layers lie under a page point or inside a marquee, and which layer a click or a double click
// selects. Everything here only reads the document.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "geom/geom.h"
#include "model/document.h"
#include "model/node.h"

namespace brendosta::model {

// Hit testing and collection go at most this deep; the deep marquee at most kMaxMarqueeDepth.
inline constexpr std::size_t kMaxHitDepth = 512;
inline constexpr std::size_t kMaxMarqueeDepth = 256;

// Callers pass it as a small number: hidden layers can be hit when the number is odd, and the outline
// rules apply whenever it is not `Fills`.
enum class HitMode : std::uint8_t { Outlines = 0, OutlinesAndHidden = 1, Fills = 2 };
inline constexpr std::array<std::string_view, 3> kHitModeNames = {"Outlines", "OutlinesAndHidden", "Fills"};

// The outline of a boolean operation's result in the layer's own space, when the caller can compute it.
using BooleanOutlineProvider = std::function<std::optional<geom::Path>(const Node&)>;

struct LayerHit {
    NodeId id = 0;
    std::size_t depth = 0;  // 0 for a child of the page
    bool operator==(const LayerHit&) const = default;
};

// The point lies within t of the edge of the box (0, 0)-(w, h) in the node's space.
bool point_on_outline_band(const Document& doc, NodeId id, double w, double h, geom::Point point, double t);
// The node's own shape (not its children) is hit at the page point.
bool point_hits_node(const Document& doc, NodeId id, const Node& node, geom::Point point, double t,
                     bool outline_only);
// `p` in the node's own space: inside a filled shape (when `inside`), or within reach of the outline.
bool point_hits_path(const Node& node, const geom::Path& path, geom::Point p, double t, bool inside);
// The mask, or a visible non-mask layer inside it, is hit.
bool point_hits_mask(const Document& doc, NodeId id, const Node& mask, geom::Point point, std::size_t depth);

// The deepest layer hit at the page point within the subtree of `id`.
std::optional<NodeId> hit_test_node(const Document& doc, NodeId id, geom::Point point, double t,
                                    std::size_t depth, const BooleanOutlineProvider& provider, HitMode mode,
                                    bool bounds_test);
// Depth 0, `Fills`, no bounds test.
std::optional<NodeId> hit_test_node(const Document& doc, NodeId id, geom::Point point, double t,
                                    const BooleanOutlineProvider& provider = {});
// For an id that may be a page: a page's children are tried topmost first (no mask rule); any other id
// goes to hit_test_node at depth 0.
std::optional<NodeId> hit_test_any(const Document& doc, NodeId id, geom::Point point, double t, HitMode mode,
                                   bool bounds_test, const BooleanOutlineProvider& provider = {});
std::optional<NodeId> hit_test_page(const Document& doc, NodeId page, geom::Point point, double t,
                                    const BooleanOutlineProvider& provider = {});

// Every layer under the point at every depth, in pre-order (a layer before the layers inside it,
// siblings topmost first).
std::vector<LayerHit> layers_at_point(const Document& doc, NodeId page, geom::Point point, double t,
                                      const BooleanOutlineProvider& provider = {});

// The visible, unlocked direct children of the container (or the page) whose page box touches the
// rectangle.
std::vector<NodeId> layers_in_rect(const Document& doc, NodeId page, std::optional<NodeId> container,
                                   const geom::Rect& rect);
// As layers_in_rect at every depth, appended in post-order (descendants before their layer).
void layers_in_rect_deep(const Document& doc, NodeId id, const geom::Rect& rect, std::vector<NodeId>& out);
std::vector<NodeId> layers_in_rect_deep(const Document& doc, NodeId id, const geom::Rect& rect);

// The layer a click on `id` selects, given the selection.
NodeId click_selection_target(const Document& doc, NodeId id, std::span<const NodeId> selection, bool deep);
// A double click enters the selected container on the clicked layer's path.
NodeId double_click_target(const Document& doc, NodeId id, std::span<const NodeId> selection);

}  // namespace brendosta::model
