/*
 * Builds the JSON parameters and commands behind the design menus for effects, strokes, grids,
 * constraints and variable modes. Most functions only compute a value from their arguments and
 * leave running it to the caller, with an empty optional meaning there is nothing to run.
 * run_effect_edit is the exception: it changes the session itself and keeps a gesture open across
 * live steps.
 */
#include "ui/panels/properties/design_menus.h"

#include <cmath>

#include "engine/dispatcher.h"
#include "engine/history.h"
#include "model/json/effect_codec.h"
#include "model/json/layout_codec.h"
#include "ui/panels/properties/live_edit.h"

namespace brendosta::ui {
namespace {

json::Json id_list(std::span<const NodeId> ids) {
    json::Json a = json::Json::array();
    for (NodeId id : ids)
        a.push_back(json::json_uint(id));
    return a;
}

}  // namespace

// Carries the whole effect and not just the changed field, so callers start from a full copy, such
// as the one with_blur_type returns.
json::Json effect_set_params(std::span<const NodeId> ids, std::size_t index, const model::Effect& effect) {
    json::Json p = json::Json::object();
    p["ids"] = id_list(ids);
    p["index"] = json::json_uint(index);
    p["effect"] = model::json::effect_to_value(effect);
    return p;
}

// A committed edit goes through run_ui_command alone. Live steps run straight on the session
// inside a gesture, which stays open until a step arrives as live_last; a drag that never sends
// one leaves it open. The gesture is begun on every live step, so this relies on a repeated begin
// being accepted.
void run_effect_edit(AppState& app, std::span<const NodeId> ids, std::size_t index,
                     const model::Effect& effect, EffectEditPhase phase) {
    const json::Json p = effect_set_params(ids, index, effect);
    if (phase == EffectEditPhase::committed) {
        run_ui_command(app, "effect.set", p);
        return;
    }
    (void)engine::begin_gesture(app.session, "Effect");
    (void)engine::execute_command(app.session, "effect.set", p);
    if (phase == EffectEditPhase::live_last) (void)engine::end_gesture(app.session);
}

// Works on its own copy, and at most one of the two kinds can match. An effect of another kind
// comes back unchanged.
model::Effect with_blur_type(model::Effect e, model::BlurType type) {
    if (auto* b = std::get_if<model::LayerBlur>(&e.kind)) b->blur_type = type;
    if (auto* b = std::get_if<model::BackgroundBlur>(&e.kind)) b->blur_type = type;
    return e;
}

model::Effect with_noise_mode(model::Effect e, model::NoiseMode mode) {
    if (auto* n = std::get_if<model::Noise>(&e.kind)) n->mode = mode;
    return e;
}

Command ids_command(std::string_view id, std::span<const NodeId> ids) {
    json::Json p = json::Json::object();
    p["ids"] = id_list(ids);
    return Command{std::string(id), std::move(p), CommandMode::ui};
}

// Choosing what the selection already is gives no command.
std::optional<Command> frame_or_group_choice(std::span<const NodeId> ids, bool is_frame, FrameOrGroup entry) {
    if (entry == FrameOrGroup::frame && !is_frame) return ids_command("object.convertToFrame", ids);
    if (entry == FrameOrGroup::group && is_frame) return ids_command("object.convertToGroup", ids);
    return std::nullopt;
}

// Only the chosen axis is written; the other key is left out and not set to null.
json::Json constraint_props(bool horizontal, std::string_view value) {
    json::Json c = json::Json::object();
    c[horizontal ? "horizontal" : "vertical"] = std::string(value);
    json::Json props = json::Json::object();
    props["constraints"] = std::move(c);
    return props;
}

json::Json stroke_style_props(bool dash, double weight) {
    json::Json props = json::Json::object();
    // Dash and gap are both four times the weight, so a weight of 3 gives [12, 12]. A solid stroke
    // is an empty array.
    props["dashes"] = dash ? json::Json::array({json::json_f64(4 * weight), json::json_f64(4 * weight)})
                           : json::Json::array();
    return props;
}

// Entry 0, or one past the table, clears the per-side weights with null. Entries 1 to 4 pick one
// side and 5 picks all: with weight 3, entry 2 gives [0, 3, 0, 0] and entry 5 gives [3, 3, 3, 3].
json::Json stroke_sides_props(std::size_t entry, std::optional<double> common_weight) {
    // Without a common weight, the chosen sides get 1.
    const double w = common_weight.value_or(1);
    json::Json props = json::Json::object();
    if (entry == 0 || entry >= kStrokeSides.size()) {
        props["strokeSides"] = nullptr;
        return props;
    }
    json::Json sides = json::Json::array();
    for (std::size_t side = 0; side < 4; ++side)
        sides.push_back(json::json_f64(entry == 5 || entry == side + 1 ? w : 0.0));
    props["strokeSides"] = std::move(sides);
    return props;
}

model::LayoutGrid default_grid(model::GridKind kind) {
    model::LayoutGrid g;
    g.kind = kind;
    g.size = kind == model::GridKind::grid ? 10 : 0;
    g.count = 5;
    g.gutter = 20;
    g.offset = 0;
    g.align = model::GridAlign::stretch;
    g.color = kind == model::GridKind::rows ? model::Color{0, 0.4f, 1, 0.1f} : model::Color{1, 0, 0, 0.1f};
    g.visible = true;
    return g;
}

// The property holds the full list, so the other grids are written back as they were. The one at
// index starts afresh from the defaults and loses its earlier settings; an index past the end
// changes none.
json::Json grid_kind_props(const std::vector<model::LayoutGrid>& grids, std::size_t index,
                           model::GridKind kind) {
    json::Json list = json::Json::array();
    for (std::size_t i = 0; i < grids.size(); ++i)
        list.push_back(model::json::layout_grid_to_value(i == index ? default_grid(kind) : grids[i]));
    json::Json props = json::Json::object();
    props["grids"] = std::move(list);
    return props;
}

// The new type starts from its default effect, so settings of the old one are not carried over. An
// unknown type gives no command.
std::optional<Command> effect_type_command(std::span<const NodeId> ids, std::size_t index,
                                           std::string_view type) {
    auto effect = model::default_effect(type);
    if (!effect) return std::nullopt;
    return Command{"effect.set", effect_set_params(ids, index, *effect), CommandMode::ui};
}

// The first check is for the inherited entry and the rest follow the modes in order, so the result
// is one longer than the mode list. With the second of three modes current it is false, false,
// true, false.
std::vector<bool> variable_mode_checks(const ModeCollection& c, const CurrentMode& current) {
    std::vector<bool> checks{std::holds_alternative<InheritedMode>(current)};
    const std::string* id = std::get_if<std::string>(&current);
    for (const auto& mode : c.modes)
        checks.push_back(id && *id == mode.first);
    return checks;
}

std::optional<Command> variable_mode_command(const ModeCollection& c, std::span<const NodeId> ids,
                                             const std::optional<std::string>& mode) {
    // Only a concrete mode goes through the library command. Going back to the inherited mode
    // falls through to the local collection, and without a local id there is no command.
    if (c.library && mode) {
        json::Json p = json::Json::object();
        p["library"] = c.library->first;
        p["collection"] = c.library->second;
        p["ids"] = id_list(ids);
        p["mode"] = *mode;
        return Command{"library.setVariableMode", std::move(p), CommandMode::ui};
    }
    if (!c.local_id) return std::nullopt;
    json::Json p = json::Json::object();
    p["ids"] = id_list(ids);
    p["collection"] = *c.local_id;
    p["mode"] = mode ? json::Json(*mode) : json::Json(nullptr);
    return Command{"variable.setMode", std::move(p), CommandMode::ui};
}

// The remainder wraps an index past the end of the table, so the lookup stays in range.
json::Json cap_props(std::string_view property, std::size_t cap) {
    json::Json props = json::Json::object();
    props[std::string(property)] = std::string(kStrokeCaps[cap % kStrokeCaps.size()].value);
    return props;
}

Command width_profile_command(std::span<const NodeId> ids, std::size_t profile) {
    Command c = ids_command("stroke.widthProfile", ids);
    c.params["preset"] = std::string(kWidthProfiles[profile % kWidthProfiles.size()].value);
    return c;
}

Command brush_command(std::span<const NodeId> ids, std::optional<std::size_t> brush) {
    Command c = ids_command("stroke.brush", ids);
    // No brush is sent as an explicit null preset, unlike a key that is simply absent.
    if (brush)
        c.params["preset"] = std::string(kBrushes[*brush % kBrushes.size()].value);
    else
        c.params["preset"] = nullptr;
    return c;
}

// The row never gets narrower than its label and picker need. With 100 available, a 40.5 label and
// the cap picker, 40.5 + 8 + 88 = 136.5 wins and is rounded up to 137.
float preset_row_width(float available, float label_width, bool cap_picker) {
    return std::ceil(std::max(available, label_width + 8 + (cap_picker ? 88.0f : 96.0f)));
}

}  // namespace brendosta::ui
