#pragma once
// Pruning of keyed maps whose entries depend on something an edit removed or replaced: variable
// bindings of layers, property references, pasted property objects, property definitions, variable
// values by mode, per-server entries and the presence of people who left. Each rule removes, in one
// pass in key order, every entry for which it holds; the entries that stay keep their order and values.
//
// The rules of style bindings live with the styles: prune_style_bindings drops the bindings a style's
// value has no field for, and apply_style_to_node drops a layer's bindings that the applied style
// governs (engine/sync/style_apply.h).

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "engine/layers/paint_slots.h"
#include "engine/live/online_files.h"
#include "json/value.h"
#include "model/node.h"

namespace brendosta::engine {

using BindingMap = std::map<std::string, std::string>;

// Every entry of an ordered map for which `remove(key, value)` holds, in one pass in key order.
template <class Map, class Rule>
void prune_entries(Map& map, Rule&& remove) {
    for (auto it = map.begin(); it != map.end();) {
        if (remove(it->first, it->second))
            it = map.erase(it);
        else
            ++it;
    }
}

// The override group of a binding key: "fills", "strokes" or "effects" for such a list slot, none for a
// layout-grid slot, else the property group of the key ("other" counting as none).
std::optional<std::string_view> binding_override_group(std::string_view key);

// True when the property has the same value in both paints: "opacity" the opacities; "color" both
// solid with equal colours; stops/j/color both gradients with stop j equal in both or past the end of
// both; anything else the whole paint.
bool paint_property_unchanged(const model::Paint& now, const model::Paint& before, std::string_view property);

// 1. Bindings of the override group (componentProperties/ keys always stay).
void remove_group_bindings(BindingMap& bound, std::string_view group);
// 2. Bindings of component properties.
void remove_component_property_bindings(BindingMap& bound);
// 4. Bindings of a paint slot whose property the new paint changed (all of them with no previous paint).
void remove_stale_paint_bindings(BindingMap& bound, PaintList list, std::uint64_t index,
                                 const model::Paint* previous, const model::Paint& now);
// 5. Bindings of auto-layout fields.
void remove_auto_layout_bindings(BindingMap& bound);
// 7. References to the component property.
void unlink_property_refs(BindingMap& prop_refs, std::string_view property);
// 8. Every binding but "opacity" and "visible".
void keep_opacity_and_visibility_bindings(BindingMap& bound);
// 9. Bindings to the variables of the set.
void remove_deleted_variable_bindings(BindingMap& bound, const std::set<std::string, std::less<>>& variables);
// 11. Text properties: keys beginning "font" (four bytes or more), "letterSpacing" and "lineHeight".
void strip_text_properties(json::Json& properties);
// 12. The listed properties.
void remove_listed_properties(json::Json& properties, std::span<const std::string> names);
// 13. Instance-swap definitions whose default component was not copied (the id map's keys).
void drop_orphan_instance_swap_props(std::map<std::string, model::PropDef>& props,
                                     const std::map<model::NodeId, model::NodeId>& id_map);
// 14. Values of the modes not listed.
template <class Map>
void keep_listed_mode_values(Map& values, std::span<const std::string> modes) {
    prune_entries(values, [&](const auto& mode, const auto&) {
        for (const std::string& m : modes)
            if (m == mode) return false;
        return true;
    });
}
// 10. Entries of the same server as the address.
template <class Map>
void forget_same_server_entries(Map& entries, std::string_view address) {
    prune_entries(entries, [&](const auto& server, const auto&) { return same_server(server, address); });
}
// 15. Presence of the people no longer among the peers.
template <class PresenceMap, class PeerMap>
void drop_departed_presence(PresenceMap& presence, const PeerMap& peers) {
    prune_entries(presence, [&](const auto& client, const auto&) { return !peers.contains(client); });
}

}  // namespace brendosta::engine
