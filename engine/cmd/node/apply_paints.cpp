// Fills, strokes and effects, and every setting of the stroke: weights, sides, alignment, caps, join,
// miter limit, dashes, the width profile and the brush.

#include <algorithm>
#include <cmath>
#include <numbers>

#include <fmt/format.h>

#include "engine/cmd/node/apply_keys.h"
#include "engine/cmd/node/effect_values.h"
#include "engine/cmd/node/property_language.h"
#include "engine/params/paint_params.h"
#include "engine/params/params.h"
#include "engine/params/property_keys.h"
#include "pathops/brush.h"

namespace brendosta::engine {

// Refusal text of `apply_brush`. The ranges it quotes are the ones `brush_property_value` clamps
// to, so a changed limit there has to be changed here too.
const std::string_view kBrushHint =
    "brush: a preset (taper|ink|ribbon|bristle: stretched; dots|stars|confetti|leaves: scattered), {preset, "
    "spacing? (× weight), sizeJitter? (0-1), rotationJitter? (0-1), scatter? (0-4 × weight), seed?}, or null "
    "(a "
    "plain stroke)";

namespace {

// The empty name is turned down before the lookup, so the answer for it does not depend on what
// `brush_preset_from_name` makes of it.
bool known_brush_preset(const std::string& name) {
    return !name.empty() && pathops::brush_preset_from_name(name).has_value();
}

// A member that must be a number when present.
bool read_number(const json::Json& object, std::string_view key, double& out) {
    // An absent member leaves `out` alone, so the default in `model::Brush` stays in force. A
    // member that is present but null is not a number and fails the read.
    auto it = object.find(key);
    if (it == object.end()) return true;
    if (!it->is_number()) return false;
    out = it->get<double>();
    return true;
}

// `std::clamp` hands NaN straight back, since every comparison with it is false, so the value has
// to be made finite before clamping. Infinity also goes to the fallback and not to the nearer
// bound.
double finite_or(double v, double fallback) {
    return std::isfinite(v) ? v : fallback;
}

}  // namespace

// The two optionals mean different things. An empty outer one says the value is malformed and must
// be refused; a filled outer one around an empty inner one is the valid answer for null, which
// takes the brush off.
std::optional<std::optional<model::Brush>> brush_property_value(const json::Json& v) {
    if (v.is_null()) return std::optional<model::Brush>();
    model::Brush brush;
    if (v.is_string()) {
        brush.preset = v.get<std::string>();
        if (!known_brush_preset(brush.preset)) return std::nullopt;
        return std::optional<model::Brush>(brush);
    }
    if (!v.is_object()) return std::nullopt;
    // Members may come in either spelling: sizeJitter reads as size_jitter.
    auto snake = snake_case_property_keys(v);
    if (!snake) return std::nullopt;
    // `o` refers into `snake`, so `snake` has to stay in scope until the last member is read.
    const json::Json& o = *snake;
    auto preset = o.find("preset");
    if (preset == o.end() || !preset->is_string()) return std::nullopt;
    brush.preset = preset->get<std::string>();
    if (!known_brush_preset(brush.preset)) return std::nullopt;
    // The numbers go into a local brush, so a refusal partway through leaves the layer as it was.
    if (!read_number(o, "spacing", brush.spacing) || !read_number(o, "size_jitter", brush.size_jitter) ||
        !read_number(o, "rotation_jitter", brush.rotation_jitter) ||
        !read_number(o, "scatter", brush.scatter))
        return std::nullopt;
    if (auto seed = o.find("seed"); seed != o.end()) {
        // A negative, fractional or too large seed is refused, not clamped. The comparison runs in
        // 64 bits because the cast below would wrap 4294967296 to 0.
        if (!seed->is_number_unsigned() || seed->get<std::uint64_t>() > UINT32_MAX) return std::nullopt;
        brush.seed = static_cast<std::uint32_t>(seed->get<std::uint64_t>());
    }
    // Finite numbers out of range are pulled in, not refused: a spacing of 0 becomes 0.1 and 250
    // becomes 100. The floor above zero keeps the spacing from vanishing.
    brush.spacing = std::isfinite(brush.spacing) ? std::clamp(brush.spacing, 0.1, 100.0) : 1.5;
    brush.size_jitter = std::clamp(finite_or(brush.size_jitter, 0), 0.0, 1.0);
    brush.rotation_jitter = std::clamp(finite_or(brush.rotation_jitter, 0), 0.0, 1.0);
    brush.scatter = std::clamp(finite_or(brush.scatter, 0), 0.0, 4.0);
    return std::optional<model::Brush>(brush);
}

namespace {

// One colour replaces the whole list with a single solid paint. The value is parsed before
// `layer_mut`, an order the handlers here share, so a bad value is refused before a writable layer
// is requested.
EngineResult<void> apply_single_paint(const KeyCall& call) {
    const bool fills = call.key == "fill";
    auto color = color_value(call.value);
    if (!color) return refuse(call, fmt::format("`{}` must be a colour", call.key));
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    replace_paint_list(**n, fills ? PaintListKind::fills : PaintListKind::strokes,
                       {model::paint_solid(*color)});
    return {};
}

EngineResult<void> apply_paint_list(const KeyCall& call) {
    const bool fills = call.key == "fills";
    // Null is refused here and does not empty the list, unlike null for the brush or the stroke
    // sides.
    auto paints = call.value.is_null() ? std::nullopt : paint_list_value(call.value);
    if (!paints) return refuse(call, fmt::format("`{}` must be paints or colours", call.key));
    // The paints have already parsed at this point. A key the parser passed over still refuses the
    // call, so a misspelt member is reported and not silently lost.
    if (auto key = ignored_paint_key(call.value))
        return refuse(call, fmt::format("unknown key `{}` in `{}`", *key, call.key));
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    replace_paint_list(**n, fills ? PaintListKind::fills : PaintListKind::strokes, std::move(*paints));
    return {};
}

// `effect_list_value` receives the command name and words its own errors, so they are passed on
// unchanged and not wrapped by `refuse`.
EngineResult<void> apply_effects(const KeyCall& call) {
    auto effects = effect_list_value(call.command, call.value);
    if (!effects) return fail(effects.error());
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    (*n)->effects = std::move(*effects);
    return {};
}

// A negative weight is stored as 0. Side weights already held in `sides` are not touched, so a new
// overall weight does not reach them.
EngineResult<void> apply_stroke_weight(const KeyCall& call) {
    auto v = number_value(call.value);
    if (!v) return refuse(call, "`strokeWeight` must be a number");
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    (*n)->stroke->weight = std::max(*v, 0.0);
    return {};
}

EngineResult<void> apply_side_weight(const KeyCall& call) {
    auto v = number_value(call.value);
    if (!v) return refuse(call, fmt::format("`{}` must be a number", call.key));
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    model::StrokeProps& stroke = *(*n)->stroke;
    // The first side to be set copies the overall weight into all four, so the other three keep
    // their thickness: weight 2 with `strokeTopWeight` 5 gives 5, 2, 2, 2. Later side keys find
    // the array and change one entry.
    if (!stroke.sides)
        stroke.sides = std::array<double, 4>{stroke.weight, stroke.weight, stroke.weight, stroke.weight};
    // The order is top, right, bottom, left, as in `strokeSides`. The last case takes whatever key
    // is left, so another key routed to this handler would write the left side.
    const std::size_t i = call.key == "strokeTopWeight"      ? 0
                          : call.key == "strokeRightWeight"  ? 1
                          : call.key == "strokeBottomWeight" ? 2
                                                             : 3;
    (*stroke.sides)[i] = std::max(*v, 0.0);
    return {};
}

// Null passes with `sides` still empty, which removes the separate weights and leaves only the
// overall one.
EngineResult<void> apply_stroke_sides(const KeyCall& call) {
    std::optional<std::array<double, 4>> sides;
    if (!call.value.is_null()) {
        sides = four_sides_value(call.value);
        if (!sides) return refuse(call, "strokeSides: [t,r,b,l]");
    }
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    (*n)->stroke->sides = sides;
    return {};
}

// The position of the name in `kStrokeAlignNames` is cast straight to the enum, so the table and
// the enumerators must keep the same order. The cap and join handlers rely on the same match.
EngineResult<void> apply_stroke_align(const KeyCall& call) {
    auto index = enum_index(call.value, model::kStrokeAlignNames);
    if (!index) return refuse(call, "strokeAlign: inside|center|outside");
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    (*n)->stroke->align = static_cast<model::StrokeAlign>(*index);
    return {};
}

EngineResult<void> apply_cap(const KeyCall& call) {
    auto index = enum_index(call.value, model::kStrokeCapNames);
    if (!index) return refuse(call, "unknown stroke cap");
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    const auto cap = static_cast<model::StrokeCap>(*index);
    // Each test excludes the opposite key, so `strokeCap` passes both and sets the two ends, while
    // `startCap` and `endCap` each set one.
    if (call.key != "endCap") (*n)->stroke->cap_start = cap;
    if (call.key != "startCap") (*n)->stroke->cap_end = cap;
    return {};
}

EngineResult<void> apply_join(const KeyCall& call) {
    auto index = enum_index(call.value, model::kStrokeJoinNames);
    if (!index) return refuse(call, "strokeJoin: miter|bevel|round");
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    (*n)->stroke->join = static_cast<model::StrokeJoin>(*index);
    return {};
}

// A value that cannot be read as a number is not refused but sets the limit to 4.
EngineResult<void> apply_miter_limit(const KeyCall& call) {
    const double v = std::clamp(number_value(call.value).value_or(4), 1.0, 100.0);
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    (*n)->stroke->miter_limit = v;
    return {};
}

EngineResult<void> apply_miter_angle(const KeyCall& call) {
    auto v = number_value(call.value);
    if (!v) return refuse(call, "`miterAngle` must be degrees");
    const double a = std::clamp(*v, 1.0, 180.0);
    // The miter ratio is 1 / sin(angle / 2); dividing by 360 halves the angle and converts it to
    // radians in one step. 60 degrees gives 1 / sin 30° = 2, and 180 gives 1. The angle starts at
    // 1 degree so the sine cannot be 0; that angle gives about 114.6, cut to 100. The result
    // shares its field with `miterLimit`, so the key applied later wins.
    const double limit = std::clamp(1 / std::sin(a * std::numbers::pi / 360), 1.0, 100.0);
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    (*n)->stroke->miter_limit = limit;
    return {};
}

// The new list replaces the old one whole. Null or any other value that is not an array clears the
// dashes, and array entries that do not read as numbers are left out.
EngineResult<void> apply_dashes(const KeyCall& call) {
    std::vector<double> dashes;
    if (call.value.is_array()) {
        for (const auto& e : call.value)
            if (auto v = number_value(e)) dashes.push_back(*v);
    }
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    (*n)->stroke->dashes = std::move(dashes);
    return {};
}

constexpr std::string_view kWidthProfileHint =
    "widthProfile: a preset (uniform|wedge|taper|eye|rounded|pinch), points [[t (0-1 along the path), scale "
    "(× "
    "stroke weight)] | [t, left, right] (one-sided: each side's scale, looking along the path), ...] or [{t, "
    "scale} | {t, left, right}], {preset} | {points}, or null (uniform)";

EngineResult<void> apply_width_profile(const KeyCall& call) {
    auto profile = width_profile_value(call.value);
    if (!profile) return refuse(call, std::string(kWidthProfileHint));
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    (*n)->stroke->width_profile = std::move(*profile);
    return {};
}

// Moving in an empty inner optional is what clears the brush when the value is null.
EngineResult<void> apply_brush(const KeyCall& call) {
    auto brush = brush_property_value(call.value);
    if (!brush) return refuse(call, std::string(kBrushHint));
    auto n = layer_mut(call);
    if (!n) return fail(n.error());
    (*n)->stroke->brush = std::move(*brush);
    return {};
}

// Several handlers serve more than one key and branch on `call.key`. A new spelling has to be
// added to those comparisons too: an alias of `fills` added only here would write the strokes.
constexpr PropertyKey kKeys[] = {
    {"fill", apply_single_paint},
    {"fills", apply_paint_list},
    {"stroke", apply_single_paint},
    {"strokes", apply_paint_list},
    {"effects", apply_effects},
    {"strokeWeight", apply_stroke_weight},
    {"strokeTopWeight", apply_side_weight},
    {"strokeRightWeight", apply_side_weight},
    {"strokeBottomWeight", apply_side_weight},
    {"strokeLeftWeight", apply_side_weight},
    {"strokeSides", apply_stroke_sides},
    {"strokeAlign", apply_stroke_align},
    {"strokeCap", apply_cap},
    {"startCap", apply_cap},
    {"endCap", apply_cap},
    {"strokeJoin", apply_join},
    {"miterLimit", apply_miter_limit},
    {"miterAngle", apply_miter_angle},
    {"dashes", apply_dashes},
    {"widthProfile", apply_width_profile},
    {"brush", apply_brush},
    {"strokeBrush", apply_brush},
};

}  // namespace

// The array has static storage, so the span and the key names in it stay valid for the table that
// `key_table` builds from them.
std::span<const PropertyKey> paint_keys() {
    return kKeys;
}

}  // namespace brendosta::engine
