#pragma once
// The items of a layer's four ordered lists (fills, strokes, effects, layout grids) and the variable
// bindings that name them by position ("fills/0/color", "effects/2/radius", "layoutGrids/1/count"). Every
// edit that removes, moves or replaces an item goes through these routines so that bindings keep pointing
// at the same items and never at a neighbour that took an item's place.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "engine/layers/paint_slots.h"
#include "model/document.h"
#include "model/node.h"

namespace brendosta::engine {

// A binding key that names one list item: the list, the item's index from the bottom, and the property
// after the index ("color", "stops/1/color", "radius"). Only the exact grammar counts: "fill", "fills"
// and "fills/0" for fill 0's colour, "stroke" for stroke 0's, else "<list>/<digits>/<property>".
struct ListItemKey {
    PaintList list = PaintList::fills;
    std::uint64_t index = 0;
    std::string_view property;
};
std::optional<ListItemKey> list_item_key(std::string_view key);

std::size_t list_length(const model::Node& node, PaintList list);

// Clears the layer's shared-style link of the list: it no longer follows a style there.
void clear_list_style(model::Node& node, PaintList list);

// Removes the item and renumbers the list's bindings; an index past the end changes nothing.
void remove_list_item(model::Node& node, PaintList list, std::uint64_t index);
// Takes the item out at `from` and puts it at `to`, its bindings going with it; both must be in range.
void move_list_item_in(model::Node& node, PaintList list, std::uint64_t from, std::uint64_t to);

// After fill (or stroke) `index` of the layer was replaced or changed from `previous`: drops the bindings
// of that paint whose value the edit changed, and follows a gradient stop that was taken out.
void reconcile_paint_bindings(model::Node& node, bool fills, std::uint64_t index,
                              const model::Paint& previous);

// The first binding key on the colour of that paint (short forms included).
std::optional<std::string> find_color_binding_key(const model::Node& node, bool fills, std::uint64_t index);

// A bound number written into a layout grid: "size" and "gutter" at least 0, "offset" as it is, "count"
// rounded and held to 1..1000; a grid past the end, a number that is not finite or another property
// changes nothing.
void apply_grid_binding_value(std::vector<model::LayoutGrid>& grids, std::uint64_t index,
                              std::string_view property, double value);
// The entries (property, grid index, number) in order; the layer is written only when its grids change.
void apply_grid_bindings(model::Document& doc, model::NodeId id,
                         std::span<const std::tuple<std::string, std::uint64_t, double>> entries);

}  // namespace brendosta::engine
