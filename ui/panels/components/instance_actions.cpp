/*
 * Builds the commands and labels behind the instance header, its menu, the value pickers and the
 * overrides list, without drawing or running anything. Each command is an id with JSON parameters,
 * put together by the small helpers at the top. Labels of menu entries and override groups are
 * returned as untranslated keys, which the drawing code passes through tr(), while the slot label
 * comes back already translated.
 */
#include "ui/panels/components/instance_actions.h"

#include <algorithm>
#include <array>
#include <utility>

#include "ui/i18n/lookup.h"
#include "ui/widgets/shortcut_label.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {
namespace {

json::Json id_json(NodeId id) {
    return json::json_uint(id);
}

// Detach, reset of an instance and instance.setProperties take a list under "ids", even for one
// instance; the other commands built here take a plain "id".
json::Json one_id(NodeId id) {
    json::Json a = json::Json::array();
    a.push_back(id_json(id));
    return a;
}

Command make(std::string id, json::Json params) {
    Command c;
    c.id = std::move(id);
    c.params = std::move(params);
    return c;
}

// The override groups' labels.
constexpr std::array<std::pair<std::string_view, std::string_view>, 21> kGroupLabels = {{
    {"gap", i18n::tr_key("Gap")},
    {"name", i18n::tr_key("Layer name")},
    {"size", i18n::tr_key("Size")},
    {"slot", i18n::tr_key("Slot content")},
    {"fills", i18n::tr_key("Fill")},
    {"grids", i18n::tr_key("Layout grids")},
    {"props", i18n::tr_key("Instance properties")},
    {"strokes", i18n::tr_key("Stroke")},
    {"effects", i18n::tr_key("Effects")},
    {"opacity", i18n::tr_key("Opacity & blend")},
    {"interactions", i18n::tr_key("Interactions")},
    {"visible", i18n::tr_key("Visibility")},
    {"corners", i18n::tr_key("Corner radius")},
    {"padding", i18n::tr_key("Padding")},
    {"exports", i18n::tr_key("Export settings")},
    {"resizing", i18n::tr_key("Resizing")},
    {"position", i18n::tr_key("Position")},
    {"textStyle", i18n::tr_key("Text style")},
    {"alignment", i18n::tr_key("Alignment")},
    {"component", i18n::tr_key("Swapped instance")},
    {"characters", i18n::tr_key("Text content")},
}};

}  // namespace

// An instance with its main gets Go to, Push, Reset and Detach; nested, it loses Detach. With the
// main missing it gets Restore, Reset and Detach, and if also nested only Reset.
std::vector<InstanceMenuEntry> instance_more_menu_entries(bool main_missing, NodeId instance, bool nested) {
    std::vector<InstanceMenuEntry> out;
    const json::Json id{{"id", id_json(instance)}};
    const json::Json ids{{"ids", one_id(instance)}};
    if (main_missing) {
        if (!nested)
            out.push_back({i18n::tr_key("Restore main component"), {}, make("component.restoreMain", id)});
    } else {
        out.push_back({i18n::tr_key("Go to main component"), {}, make("component.goToMain", id)});
        out.push_back(
            {i18n::tr_key("Push changes to main component"), {}, make("component.pushChanges", id)});
    }
    out.push_back({i18n::tr_key("Reset all changes"), {}, make("component.resetInstance", ids)});
    if (!nested)
        out.push_back({i18n::tr_key("Detach instance"), shortcut_text("component.detach"),
                       make("component.detach", ids)});
    return out;
}

// For instance 7, property Size and value Large the parameters are {"ids": [7], "properties":
// {"Size": "Large"}}. The value is sent as a string, unlike the component id of a swap property.
Command variant_value_command(NodeId instance, std::string_view property, std::string_view value) {
    json::Json props = json::Json::object();
    props[std::string(property)] = std::string(value);
    json::Json p = json::Json::object();
    p["ids"] = one_id(instance);
    p["properties"] = std::move(props);
    return make("instance.setProperties", std::move(p));
}

std::vector<InstanceHeaderButton> instance_header_buttons(bool nested) {
    if (nested) return {InstanceHeaderButton::more, InstanceHeaderButton::reset};
    // Drawn from the right edge, this reads on screen as reset, detach, more.
    return {InstanceHeaderButton::more, InstanceHeaderButton::detach, InstanceHeaderButton::reset};
}

Command detach_instance_command(NodeId instance) {
    // The same id and parameters as the menu's Detach entry; change both together so that button
    // and menu keep doing the same thing.
    return make("component.detach", json::Json{{"ids", one_id(instance)}});
}

Command reset_instance_command(NodeId instance) {
    return make("component.resetInstance", json::Json{{"ids", one_id(instance)}});
}

SwapPropertyEntry instance_property_entry(std::optional<NodeId> current, NodeId instance,
                                          std::string_view property, NodeId component,
                                          std::string_view name) {
    // With no current component nothing is marked and each entry gets a command. With current 12,
    // component 12 gives a ticked label and no command, while component 15 gives a command that
    // sets the property to the number 15.
    const bool is_current = current && *current == component;
    SwapPropertyEntry e;
    e.label = is_current ? "\u2713 " + std::string(name) : std::string(name);
    if (!is_current) {
        json::Json props = json::Json::object();
        props[std::string(property)] = id_json(component);
        json::Json p = json::Json::object();
        p["ids"] = one_id(instance);
        p["properties"] = std::move(props);
        e.command = make("instance.setProperties", std::move(p));
    }
    return e;
}

std::string slot_content_label(const model::Node& slot) {
    // The override decides before the children are counted, so a slot whose content was replaced
    // by nothing reports zero layers rather than "Empty".
    if (slot.overrides->contains("slot")) return tr_plural("{n} layer", "{n} layers", slot.children.size());
    return std::string(
        tr(slot.children.size() > 0 ? i18n::tr_key("Default content") : i18n::tr_key("Empty")));
}

std::vector<std::string> override_groups_of(const model::Node& layer) {
    // Copies the keys, so a caller can walk the list without holding on to the layer's own
    // container.
    return {layer.overrides->begin(), layer.overrides->end()};
}

std::string_view override_group_label(std::string_view key) {
    for (const auto& [k, label] : kGroupLabels)
        if (k == key) return label;
    // An unknown key is returned as the caller's own view, so the result must not outlive the
    // string passed in.
    return key;
}

Command reset_override_command(NodeId layer, std::string_view group) {
    json::Json p = json::Json::object();
    p["id"] = id_json(layer);
    p["group"] = std::string(group);
    return make("component.resetOverride", std::move(p));
}

Command reset_layer_overrides_command(NodeId layer) {
    // The same command as for a single group; leaving "group" out is what makes it cover the whole
    // layer.
    return make("component.resetOverride", json::Json{{"id", id_json(layer)}});
}

}  // namespace brendosta::ui
