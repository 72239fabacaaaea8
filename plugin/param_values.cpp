/*
 * Fits loosely typed JSON values to the kinds that parameters declare. coerce_param_value holds
 * the rules for each kind and the other functions build on it: they offer it a given value, a
 * default or a previous value, and move to the next source when it refuses. Command runs report a
 * refused given value as an error, while panels quietly fall back. Nothing is kept between calls.
 */
#include "plugin/param_values.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "base/number_text.h"
#include "base/unicode.h"
#include "json/print.h"
#include "json/value.h"
#include "model/colour.h"

namespace brendosta::plugin {

namespace {

constexpr std::size_t kMaxTextChars = 10000;
constexpr std::size_t kMaxColourBytes = 9;

// A missing bound becomes the widest finite double and so has no effect. With bounds 0 and 10, 12
// passes the lower one and comes out as 10. The value must be finite, which the caller checks
// first.
double clamp_to_bounds(const Param& p, double v) {
    const double lo = p.min.value_or(std::numeric_limits<double>::lowest());
    const double hi = p.max.value_or(std::numeric_limits<double>::max());
    // Validated bounds never cross; if they did, the upper one wins as in min(max, max(min, v)).
    return std::min(hi, std::max(lo, v));
}

std::string joined_options(const Param& p) {
    std::string out;
    for (std::size_t i = 0; i < p.options.size(); ++i) {
        if (i != 0) out += ", ";
        out += p.options[i];
    }
    return out;
}

}  // namespace

tl::expected<Json, std::string> coerce_param_value(const Param& p, const Json& given) {
    switch (p.type) {
        case ParamKind::text:
            // A number is taken as its JSON text, so 5 becomes "5".
            if (given.is_number()) return Json(json::json_to_compact_text(given));
            if (given.is_string()) {
                const auto& s = given.get_ref<const std::string&>();
                // Counts characters and not bytes; exactly kMaxTextChars still passes.
                if (base::char_count(s) > kMaxTextChars)
                    return tl::unexpected(
                        fmt::format("`{}` is longer than {} characters", p.name, kMaxTextChars));
                return given;
            }
            return tl::unexpected(fmt::format("`{}` must be text", p.name));
        case ParamKind::number: {
            std::optional<double> v;
            if (given.is_number()) {
                v = given.get<double>();
            } else if (given.is_string()) {
                v = base::parse_f64(base::trim_white_space(given.get_ref<const std::string&>()));
            }
            // One test covers a wrong JSON type, text that doesn't parse and infinities. It has to
            // come before the clamp, which would turn an infinity into an ordinary bound.
            if (!v || !std::isfinite(*v)) return tl::unexpected(fmt::format("`{}` must be a number", p.name));
            return json::json_f64(clamp_to_bounds(p, *v));
        }
        case ParamKind::boolean:
            // No conversion: the text "true" and the number 1 are refused.
            if (given.is_boolean()) return given;
            return tl::unexpected(fmt::format("`{}` must be true or false", p.name));
        case ParamKind::select:
        case ParamKind::list:
            if (given.is_string()) {
                const auto& s = given.get_ref<const std::string&>();
                // The match is exact, including case, and an empty option list refuses everything.
                if (std::find(p.options.begin(), p.options.end(), s) != p.options.end()) return given;
            }
            return tl::unexpected(fmt::format("`{}` must be one of: {}", p.name, joined_options(p)));
        case ParamKind::color:
            if (given.is_string()) {
                const auto& s = given.get_ref<const std::string&>();
                if (s.size() <= kMaxColourBytes) {
                    // The result is written anew from the parsed colour, so its spelling can
                    // differ from the one given.
                    if (auto c = model::hex_to_color(s)) return Json(model::color_to_hex(*c));
                }
            }
            return tl::unexpected(fmt::format("`{}` must be a hex colour like #FF5A5F", p.name));
        case ParamKind::button:
        case ParamKind::note:
            // Succeeds with null whatever was given, as these kinds carry no value.
            return Json(nullptr);
    }
    return Json(nullptr);
}

Json initial_param_value(const Param& p) {
    if (p.default_value) {
        // A default that doesn't fit its own kind is dropped without an error, and the kind's
        // first value is used.
        if (auto v = coerce_param_value(p, *p.default_value)) return std::move(*v);
    }
    switch (p.type) {
        case ParamKind::text:
            return Json("");
        case ParamKind::number: {
            const double lo = p.min.value_or(0.0);
            const double hi = p.max.value_or(std::numeric_limits<double>::max());
            // Gives the number nearest 0 within the bounds: a minimum of 5 gives 5, a minimum of
            // -10 gives 0, and a maximum of -3 alone gives -3.
            return json::json_f64(std::min(hi, std::max(lo, 0.0)));
        }
        case ParamKind::boolean:
            return Json(false);
        case ParamKind::select:
        case ParamKind::list:
            // front() needs at least one element, so a parameter without options gets null.
            if (p.options.empty()) return Json(nullptr);
            return Json(p.options.front());
        case ParamKind::color:
            return Json("#000000");
        case ParamKind::button:
        case ParamKind::note:
            break;
    }
    return Json(nullptr);
}

tl::expected<Json, std::string> resolve_command_params(const PluginCommand& command, const Json& params) {
    Json out = Json::object();
    if (params.is_object()) {
        // Works on a copy, which keeps undeclared keys as given and leaves the caller's object
        // alone.
        out = params;
    } else if (!params.is_null()) {
        return tl::unexpected(std::string("`params` must be an object"));
    }
    for (const Param& p : command.params) {
        auto it = out.find(p.name);
        // A null member counts as not given and is replaced by the initial value. The first value
        // that doesn't fit ends the whole call with its message.
        if (it != out.end() && !it->is_null()) {
            auto v = coerce_param_value(p, *it);
            if (!v) return tl::unexpected(std::move(v.error()));
            *it = std::move(*v);
        } else {
            out[p.name] = initial_param_value(p);
        }
    }
    return out;
}

namespace {

// A control's value when its panel is shown: its default, else the value it had, else its kind's first.
Json control_value(const Param& c, const Json* previous) {
    if (c.default_value)
        if (auto v = coerce_param_value(c, *c.default_value)) return std::move(*v);
    // A previous value left by a control of another kind is tried too; coercion either converts it
    // or refuses it.
    if (previous)
        if (auto v = coerce_param_value(c, *previous)) return std::move(*v);
    return initial_param_value(c);
}

}  // namespace

std::map<std::string, Json, std::less<>> panel_control_values(
    const std::vector<Param>& controls, const std::map<std::string, Json, std::less<>>& previous) {
    std::map<std::string, Json, std::less<>> out;
    for (const Param& c : controls) {
        if (c.type == ParamKind::button || c.type == ParamKind::note) continue;
        const auto it = previous.find(c.name);
        // Starting from an empty map drops the values of controls that are gone. When two controls
        // share a name, the later one wins.
        out.insert_or_assign(c.name, control_value(c, it != previous.end() ? &it->second : nullptr));
    }
    return out;
}

void refresh_control_values(const std::vector<Param>& controls,
                            std::map<std::string, Json, std::less<>>& values) {
    // The members found for the controls, when each control with a value names a member of its own and
    // they are all the members: then every value is read by its own control alone, before it is replaced.
    constexpr std::size_t kInPlace = 8;
    std::map<std::string, Json, std::less<>>::iterator found[kInPlace];
    std::size_t n = 0;
    for (const Param& c : controls) {
        if (c.type == ParamKind::button || c.type == ParamKind::note) continue;
        auto it = values.find(c.name);
        // A ninth control with a value, a name without a member or a name met twice leads to a
        // full rebuild. The count is tested first so that found is never overrun. Nothing has been
        // changed by then, so the rebuild still reads the old values.
        if (n == kInPlace || it == values.end() || std::find(found, found + n, it) != found + n) {
            values = panel_control_values(controls, values);
            return;
        }
        found[n++] = it;
    }
    // The members found are all different, so a smaller count means that values holds keys of
    // controls that are gone, which only a rebuild removes.
    if (n != values.size()) {
        values = panel_control_values(controls, values);
        return;
    }
    std::size_t i = 0;
    for (const Param& c : controls) {
        // Must skip the same kinds as the first loop, or i would pair controls with other
        // controls' members.
        if (c.type == ParamKind::button || c.type == ParamKind::note) continue;
        Json& v = found[i++]->second;
        // The new value is complete before it is assigned, so reading the old one through &v is
        // fine.
        v = control_value(c, &v);
    }
}

}  // namespace brendosta::plugin
