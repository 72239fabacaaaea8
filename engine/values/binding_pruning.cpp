/*
 * Each binding rule is a predicate handed to prune_entries, which erases the matches from the
 * caller's map in place. Keys are sorted by the paint slot they parse to, by their property group
 * or by a prefix, while some rules look at the entry's value instead. The two JSON rules walk the
 * object with their own loop of the same shape. The rules share no state and none relies on
 * another having run.
 */
#include "engine/values/binding_pruning.h"

#include <array>

#include "engine/sync/variable_apply.h"
#include "engine/values/property_groups.h"

namespace brendosta::engine {
namespace {

constexpr std::string_view kComponentProperties = "componentProperties/";

bool is_component_property_key(std::string_view key) {
    return key.starts_with(kComponentProperties);
}

}  // namespace

// The slot test comes first, so a paint slot's list decides its group and the general lookup sees
// only the remaining keys. A key without a group is never dropped by remove_group_bindings.
std::optional<std::string_view> binding_override_group(std::string_view key) {
    if (auto slot = parse_paint_slot(key)) {
        switch (slot->list) {
            case PaintList::fills:
                return "fills";
            case PaintList::strokes:
                return "strokes";
            case PaintList::effects:
                return "effects";
            case PaintList::layoutGrids:
                return std::nullopt;
        }
    }
    std::string_view group = property_group_of(key);
    if (group == "other") return std::nullopt;
    return group;
}

bool paint_property_unchanged(const model::Paint& now, const model::Paint& before,
                              std::string_view property) {
    if (property == "opacity") return now.opacity == before.opacity;
    if (property == "color") {
        // If either paint isn't solid its pointer is null, so going from solid to gradient counts
        // as a change.
        const auto* a = model::paint_if<model::SolidPaint>(&now.kind);
        const auto* b = model::paint_if<model::SolidPaint>(&before.kind);
        return a != nullptr && b != nullptr && a->color == b->color;
    }
    if (auto j = stop_color_index(property)) {
        const auto* a = model::paint_if<model::Gradient>(&now.kind);
        const auto* b = model::paint_if<model::Gradient>(&before.kind);
        if (a == nullptr || b == nullptr) return false;
        // Going from three stops to two, index 2 exists on one side only and counts as changed;
        // index 5 exists on neither and counts as unchanged.
        const bool in_a = *j < a->stops.size();
        const bool in_b = *j < b->stops.size();
        if (!in_a && !in_b) return true;
        return in_a && in_b && a->stops[*j].color == b->stops[*j].color;
    }
    return now == before;
}

void remove_group_bindings(BindingMap& bound, std::string_view group) {
    prune_entries(bound, [&](const std::string& key, const std::string&) {
        // Tested before the group, so these keys stay whatever group the lookup would give them.
        if (is_component_property_key(key)) return false;
        auto g = binding_override_group(key);
        return g && *g == group;
    });
}

void remove_component_property_bindings(BindingMap& bound) {
    prune_entries(bound,
                  [](const std::string& key, const std::string&) { return is_component_property_key(key); });
}

void remove_stale_paint_bindings(BindingMap& bound, PaintList list, std::uint64_t index,
                                 const model::Paint* previous, const model::Paint& now) {
    prune_entries(bound, [&](const std::string& key, const std::string&) {
        auto slot = parse_paint_slot(key);
        if (!slot || slot->list != list || slot->index != index) return false;
        // If only the opacity goes from 1 to 0.5, the slot's "opacity" binding is dropped and its
        // "color" binding stays.
        return previous == nullptr || !paint_property_unchanged(now, *previous, slot->property);
    });
}

void remove_auto_layout_bindings(BindingMap& bound) {
    prune_entries(bound, [](const std::string& key, const std::string&) { return is_auto_layout_key(key); });
}

// The property is matched against the entry's value, not its key, so every field that refers to it
// is unlinked.
void unlink_property_refs(BindingMap& prop_refs, std::string_view property) {
    prune_entries(prop_refs, [&](const std::string&, const std::string& name) { return name == property; });
}

void keep_opacity_and_visibility_bindings(BindingMap& bound) {
    prune_entries(bound, [](const std::string& key, const std::string&) {
        return key != "opacity" && key != "visible";
    });
}

// Matches the variable id an entry holds, whichever property it is bound to.
void remove_deleted_variable_bindings(BindingMap& bound,
                                      const std::set<std::string, std::less<>>& variables) {
    if (variables.empty()) return;
    prune_entries(bound, [&](const std::string&, const std::string& id) { return variables.contains(id); });
}

// Anything but an object is left alone. Erasing yields the next position, so the loop steps
// forward only past entries it keeps. Matching is case-sensitive: "fontSize" goes, "FontSize"
// stays.
void strip_text_properties(json::Json& properties) {
    if (!properties.is_object()) return;
    for (auto it = properties.begin(); it != properties.end();) {
        const std::string& key = it.key();
        if ((key.size() >= 4 && key.starts_with("font")) || key == "letterSpacing" || key == "lineHeight")
            it = properties.erase(it);
        else
            ++it;
    }
}

// Names must match a key exactly; those the object lacks are ignored, and an empty list removes
// nothing.
void remove_listed_properties(json::Json& properties, std::span<const std::string> names) {
    if (!properties.is_object()) return;
    for (auto it = properties.begin(); it != properties.end();) {
        bool listed = false;
        for (const std::string& n : names)
            if (n == it.key()) listed = true;
        if (listed)
            it = properties.erase(it);
        else
            ++it;
    }
}

// Definitions of other kinds always stay. A kept swap still names its old default, because the map
// is only asked whether it has that key and the new id isn't written here.
void drop_orphan_instance_swap_props(std::map<std::string, model::PropDef>& props,
                                     const std::map<model::NodeId, model::NodeId>& id_map) {
    prune_entries(props, [&](const std::string&, const model::PropDef& def) {
        const auto* swap = std::get_if<model::PropInstanceSwap>(&def);
        return swap != nullptr && !id_map.contains(swap->default_);
    });
}

}  // namespace brendosta::engine
