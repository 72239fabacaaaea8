/*
 * Reads colours and paints from loosely written JSON. `paint_value` first tries the value as a
 * plain colour; failing that, it fills in the gradient shorthand on a copy, hands the copy to the
 * model's paint reader and clamps the opacity. `paint_list_value` does this for each element, and
 * `ignored_paint_key` runs the same normalizing and reading again with altered values to find a
 * key that has no effect.
 */
#include "engine/params/paint_params.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/params/ignored_keys.h"
#include "engine/params/params.h"
#include "model/json/colour_codec.h"
#include "model/json/paint_codec.h"

namespace brendosta::engine {
namespace {

// `std::clamp` would hand a NaN back unchanged, so it is caught first.
float unit(float v) {
    return std::isnan(v) ? 0.0f : std::clamp(v, 0.0f, 1.0f);
}

model::Color clamped(model::Color c) {
    return {unit(c.r), unit(c.g), unit(c.b), unit(c.a)};
}

std::string ascii_lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

json::Json point(double x, double y) {
    return json::Json::array({json::json_f64(x), json::json_f64(y)});
}

constexpr std::size_t kMaxPaintDepth = 16;

}  // namespace

std::optional<model::Color> color_value(const json::Json& v) {
    if (v.is_string()) return model::parse_colour(v.get_ref<const std::string&>());
    if (v.is_array()) {
        std::vector<float> n;
        // Elements that are no numbers are not counted; three numbers give an opaque colour, four
        // carry their alpha.
        for (const auto& e : v)
            if (e.is_number()) n.push_back(static_cast<float>(e.get<double>()));
        if (n.size() == 3) return clamped({n[0], n[1], n[2], 1});
        if (n.size() == 4) return clamped({n[0], n[1], n[2], n[3]});
        return std::nullopt;
    }
    if (v.is_object()) {
        auto c = model::json::color_from_value(v);
        if (!c) return std::nullopt;
        return clamped(*c);
    }
    return std::nullopt;
}

void normalize_paint_json(json::Json& v, std::size_t depth) {
    // Deeper levels stay as they are, so nested input cannot drive the recursion on without end.
    if (depth > kMaxPaintDepth) return;
    if (v.is_array()) {
        for (auto& e : v)
            normalize_paint_json(e, depth + 1);
        return;
    }
    if (!v.is_object()) return;
    if (auto it = v.find("color"); it != v.end() && it->is_string()) {
        // A text that does not parse stays in place for the paint reader to judge.
        if (auto c = color_value(*it)) *it = model::json::color_to_value(*c);
    }
    auto type = v.find("type");
    if (type == v.end() || !type->is_string()) return;
    std::string t = ascii_lower(type->get<std::string>());
    if (t.find("gradient") == std::string::npos) return;
    if (t != "gradient") {
        // `LinearGradient` gives type `gradient` and kind `linear`; a `kind` already present is
        // kept.
        std::string k = t;
        while (k.ends_with("gradient"))
            k.resize(k.size() - 8);
        v["type"] = "gradient";
        if (!v.contains("kind")) v["kind"] = k.empty() ? std::string("linear") : k;
    }
    if (!v.contains("kind")) v["kind"] = "linear";
    bool linear = v["kind"].is_string() && v["kind"].get_ref<const std::string&>() == "linear";
    if (!v.contains("from")) v["from"] = linear ? point(0.5, 0) : point(0.5, 0.5);
    if (!v.contains("to")) v["to"] = point(0.5, 1);
    // `from` and `to` must be filled in before this, as the width handle is derived from them:
    // (0.5, 0) to (0.5, 1) gives (0.5 - 1, 0 + 0) = (-0.5, 0).
    if (linear && !v.contains("width")) {
        auto from = point_field(v, "from");
        auto to = point_field(v, "to");
        if (from && to) v["width"] = point(from->x - (to->y - from->y), from->y + (to->x - from->x));
    }
    // The other kinds take the width handle a quarter turn the other way, as their default
    // (centre 0.5, 0.5; end 0.5, 1; width 1, 0.5) has it: never on top of `to`.
    if (!linear && !v.contains("width")) {
        auto from = point_field(v, "from");
        auto to = point_field(v, "to");
        if (from && to) v["width"] = point(from->x + (to->y - from->y), from->y - (to->x - from->x));
    }
    // Reached without a width only when `from` or `to` is present but does not start with two
    // numbers.
    if (!v.contains("width")) v["width"] = linear ? point(-0.5, 0) : point(1, 0.5);
    if (auto stops = v.find("stops"); stops != v.end() && stops->is_array() && !stops->empty()) {
        std::size_t n = stops->size();
        for (std::size_t i = 0; i < n; ++i) {
            json::Json& stop = (*stops)[i];
            std::optional<model::Color> c = stop.is_string() ? color_value(stop) : std::nullopt;
            if (c) {
                // The place in the list gives the position: three colour texts land at 0, 0.5 and
                // 1. A lone one takes 0, as n - 1 would divide by zero.
                double pos = n == 1 ? 0.0 : static_cast<double>(i) / static_cast<double>(n - 1);
                stop =
                    json::Json{{"position", json::json_f64(pos)}, {"color", model::json::color_to_value(*c)}};
            } else {
                normalize_paint_json(stop, depth + 1);
            }
        }
    }
}

std::optional<model::Paint> paint_value(const json::Json& v) {
    // A colour becomes a solid paint with its alpha moved to the opacity: [1, 0, 0, 0.5] is opaque
    // red at opacity 0.5.
    if (auto c = color_value(v)) {
        model::Paint p = model::paint_solid(model::Color{c->r, c->g, c->b, 1});
        p.opacity = c->a;
        p.visible = true;
        p.blend = model::BlendMode::normal;
        return p;
    }
    json::Json copy = v;
    normalize_paint_json(copy, 0);
    auto p = model::json::paint_from_value(copy);
    if (!p) return std::nullopt;
    p->opacity = std::isfinite(p->opacity) ? std::clamp(p->opacity, 0.0f, 1.0f) : 1.0f;
    return *p;
}

std::optional<std::string> ignored_paint_key(const json::Json& v) {
    // The reader itself, before any clamping: a stand-in that reads as NaN must differ from every value.
    const auto read = [](const json::Json& object) {
        json::Json copy = object;
        normalize_paint_json(copy, 0);
        return model::json::paint_from_value(copy);
    };
    if (!v.is_array()) return ignored_key(v, read);
    for (const json::Json& e : v)
        if (auto key = ignored_key(e, read)) return key;
    return std::nullopt;
}

std::optional<std::vector<model::Paint>> paint_list_value(const json::Json& v) {
    // An array is a list here before anything else, so [1, 0, 0] is read as three elements and not
    // as one colour; a colour array has to stand inside another: [[1, 0, 0]].
    if (v.is_array()) {
        std::vector<model::Paint> out;
        for (const auto& e : v) {
            auto p = paint_value(e);
            if (!p) return std::nullopt;
            out.push_back(std::move(*p));
        }
        return out;
    }
    if (auto p = paint_value(v)) return std::vector<model::Paint>{std::move(*p)};
    return std::nullopt;
}

}  // namespace brendosta::engine
