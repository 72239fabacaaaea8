/*
 * Builds the menu entries and commands that bind, create, detach and edit component properties,
 * without drawing or touching the document. The entry builder puts the candidate properties first,
 * then either the create and detach entries or one slot entry, and takes a new property's name
 * from fresh_property_name. Each entry carries a finished command, so the caller has only to show
 * the label and run it.
 */
#include "ui/panels/components/property_menus.h"

#include <algorithm>
#include <utility>

#include "base/unicode.h"
#include "ui/i18n/lookup.h"

namespace brendosta::ui {
namespace {

Command make(std::string id, json::Json params) {
    Command c;
    c.id = std::move(id);
    c.params = std::move(params);
    return c;
}

bool taken(std::span<const std::string> names, std::string_view name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

std::string fresh_property_name(std::string_view suggested, std::span<const std::string> in_use) {
    // With "Label" and "Label 2" in use, a suggested "Label" becomes "Label 3". The loop tries
    // in_use.size() + 1 numbers, one more than there are names to take them, so one of them is
    // free.
    if (!taken(in_use, suggested)) return std::string(suggested);
    // At most one number per name in use can be taken.
    for (std::size_t n = 2; n <= in_use.size() + 2; ++n) {
        std::string name = std::string(suggested) + " " + std::to_string(n);
        if (!taken(in_use, name)) return name;
    }
    return std::string(suggested);
}

std::vector<BindMenuEntry> bind_property_entries(const BindMenuInput& in) {
    std::vector<BindMenuEntry> out;
    const json::Json layer = json::json_uint(in.layer);
    for (const std::string& name : in.candidates) {
        json::Json p = json::Json::object();
        p["layer"] = layer;
        p["property"] = name;
        p["field"] = in.field;
        out.push_back({name, false, make("component.bindProperty", std::move(p))});
    }
    // A slot is made or removed by a command on the layer itself, so it gets one of those two
    // entries and neither create nor detach.
    const bool slot = in.type == "slot";
    if (!slot) {
        json::Json p = json::Json::object();
        p["id"] = layer;
        p["name"] = fresh_property_name(in.suggested, in.in_use);
        p["type"] = in.type;
        out.push_back({std::string(i18n::tr_key("Create property\u2026")), true,
                       make("component.addProperty", std::move(p))});
        if (in.bound) {
            json::Json d = json::Json::object();
            d["layer"] = layer;
            // Detaching is the binding command again, with null in place of a property's name.
            d["property"] = nullptr;
            d["field"] = in.field;
            out.push_back({std::string(i18n::tr_key("Detach property")), true,
                           make("component.bindProperty", std::move(d))});
        }
    } else {
        json::Json p = json::Json::object();
        p["id"] = layer;
        if (in.bound)
            out.push_back(
                {std::string(i18n::tr_key("Remove slot")), true, make("component.removeSlot", std::move(p))});
        else
            out.push_back(
                {std::string(i18n::tr_key("Make slot")), true, make("component.makeSlot", std::move(p))});
    }
    return out;
}

Command variant_default_command(NodeId owner, std::string_view property, std::string_view value) {
    json::Json p = json::Json::object();
    p["id"] = json::json_uint(owner);
    p["name"] = std::string(property);
    p["default"] = std::string(value);
    return make("component.editProperty", std::move(p));
}

Command description_command(NodeId id, std::string_view text) {
    // Counting scalars rather than bytes keeps a multi-byte character from being cut in half.
    const std::string_view kept = base::char_substr(text, 0, kMaxDescriptionScalars);
    json::Json ids = json::Json::array();
    ids.push_back(json::json_uint(id));
    json::Json props = json::Json::object();
    props["description"] = std::string(kept);
    json::Json p = json::Json::object();
    p["ids"] = std::move(ids);
    p["props"] = std::move(props);
    return make("node.set", std::move(p));
}

}  // namespace brendosta::ui
