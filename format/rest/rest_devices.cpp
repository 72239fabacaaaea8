/*
 * Reads a page's prototype settings from its JSON: the background colour, the device name, a
 * custom size and the rotation. The device is first named from its identifier or its size, then
 * the rotation is read, and a custom size comes last because it needs that rotation to order its
 * sides. Nothing is returned when the page has neither a device object nor a visible background.
 */
#include <algorithm>
#include <cmath>
#include <string>

#include "format/rest/json_access.h"
#include "format/rest/rest_layers.h"

namespace brendosta::format::rest {

namespace {

std::optional<geom::Vec2> device_size(const brendosta::json::Json& device) {
    const brendosta::json::Json* size = member(device, "size");
    if (!size) return std::nullopt;
    auto w = number_of(*size, "width"), h = number_of(*size, "height");
    if (!w || !h) return std::nullopt;
    return geom::Vec2{*w, *h};
}

std::string preset_device_name(std::string identifier, const std::optional<geom::Vec2>& size) {
    for (char& c : identifier)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    // The first fragment found wins, so the order matters: "GALAXY_TAB_S8" meets GALAXY_TAB before
    // GALAXY and becomes "iPad mini", not "Android Compact".
    static constexpr std::pair<std::string_view, std::string_view> kFragments[] = {
        {"IPAD", "iPad mini"},
        {"TABLET", "iPad mini"},
        {"GALAXY_TAB", "iPad mini"},
        {"SURFACE_PRO", "iPad mini"},
        {"MACBOOK", "MacBook Air"},
        {"LAPTOP", "MacBook Air"},
        {"DESKTOP", "Desktop"},
        {"IMAC", "Desktop"},
        {"MONITOR", "Desktop"},
        {"BROWSER", "Desktop"},
        {"TV", "Desktop"},
        {"ANDROID", "Android Compact"},
        {"PIXEL", "Android Compact"},
        {"GALAXY", "Android Compact"},
    };
    for (const auto& [fragment, name] : kFragments)
        if (identifier.find(fragment) != std::string::npos) return std::string(name);
    if (identifier.find("IPHONE") != std::string::npos)
        return identifier.find("MAX") != std::string::npos || identifier.find("PLUS") != std::string::npos
                   ? "iPhone 16 Pro Max"
                   : "iPhone 16";
    return device_preset_for_size(size);
}

}  // namespace

std::string device_preset_for_size(const std::optional<geom::Vec2>& size) {
    // Written as !(x > 0) so that NaN counts as no size, like zero and negative sides.
    if (!size || !(size->x > 0) || !(size->y > 0)) return "None";
    const double small = std::min(size->x, size->y), large = std::max(size->x, size->y);
    // Orientation plays no part. 430×932 gives "iPhone 16 Pro Max" and 393×852 "iPhone 16";
    // 744×1133 has a ratio of about 1.52 and gives "iPad mini"; 1440×1024 is too long for that and
    // gives "Desktop".
    if (small <= 500) return large >= 900 ? "iPhone 16 Pro Max" : "iPhone 16";
    return large / small < 1.55 && large <= 1400 ? "iPad mini" : "Desktop";
}

std::optional<model::PrototypeSettings> read_rest_prototype_settings(const brendosta::json::Json& page) {
    std::optional<model::Color> background;
    if (const brendosta::json::Json* list = member(page, "prototypeBackgrounds");
        list && list->is_array() && !list->empty())
        if (auto c = read_rest_color((*list)[0]); c && number_of((*list)[0], "a") && c->a > 0) {
            // A background counts when its alpha is given and above 0; it is then stored opaque.
            background = *c;
            background->a = 1;
        }
    const brendosta::json::Json* device = member(page, "prototypeDevice");
    if (device && !device->is_object()) device = nullptr;
    if (!device && !background) return std::nullopt;
    model::PrototypeSettings out;
    if (device) {
        const auto size = device_size(*device);
        const std::string* type = text_of(*device, "type");
        if (is(type, "PRESET")) {
            const std::string* id = text_of(*device, "presetIdentifier");
            out.device = preset_device_name(id ? *id : std::string(), size);
        } else if (is(type, "CUSTOM") && size && size->x > 0 && size->y > 0) {
            out.device = device_preset_for_size(size);
        }
        if (const std::string* rotation = text_of(*device, "rotation"))
            if (model::parse_rotation(*rotation) == model::Orientation::landscape)
                out.rotation = model::Orientation::landscape;
        // The turn is folded into the size: 844×390 in landscape is stored as 390×844 in portrait.
        // A side under 1 keeps the preset name chosen above.
        if (is(type, "CUSTOM") && size && size->x >= 1 && size->y >= 1) {
            const double w = std::round(std::min(size->x, 10000.0)),
                         h = std::round(std::min(size->y, 10000.0));
            out.device = "Custom size";
            out.custom_size =
                out.rotation == model::Orientation::landscape ? geom::Vec2{h, w} : geom::Vec2{w, h};
            out.rotation = model::Orientation::portrait;
        }
    }
    if (background) out.background = *background;
    return out;
}

}  // namespace brendosta::format::rest
