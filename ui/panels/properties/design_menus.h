#pragma once
// The design panel's small menus and stroke pickers as tables and actions: what each entry is called,
// in which order, and what choosing it sends. The drawing file lays the entries out; these decide.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "model/document.h"
#include "ui/i18n/lookup.h"
#include "ui/panels/ui_step.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

using model::NodeId;

// Effects: one "effect.set" of the whole effect. Phases: 0 a drag frame, 1 its last frame, 2 committed.
enum class EffectEditPhase : std::uint8_t { live = 0, live_last = 1, committed = 2 };
json::Json effect_set_params(std::span<const NodeId> ids, std::size_t index, const model::Effect& effect);
void run_effect_edit(AppState& app, std::span<const NodeId> ids, std::size_t index,
                     const model::Effect& effect, EffectEditPhase phase);
// The effect with the blur type (blurs only) or noise mode (noise only) chosen.
model::Effect with_blur_type(model::Effect e, model::BlurType type);
model::Effect with_noise_mode(model::Effect e, model::NoiseMode mode);

// Frame or group: the conversion an entry asks for; none for the kind the selection already is.
enum class FrameOrGroup : std::uint8_t { frame, group };
std::optional<Command> frame_or_group_choice(std::span<const NodeId> ids, bool is_frame, FrameOrGroup entry);

struct MenuEntry {
    std::string_view label;
    std::string_view value;
};
inline constexpr std::array<MenuEntry, 5> kHorizontalConstraints = {
    {{i18n::tr_key("Left"), "left"},
     {i18n::tr_key("Right"), "right"},
     {i18n::tr_key("Left & right"), "leftRight"},
     {i18n::tr_key("Center"), "center"},
     {"Scale", "scale"}}};
inline constexpr std::array<MenuEntry, 5> kVerticalConstraints = {
    {{i18n::tr_key("Top"), "top"},
     {i18n::tr_key("Bottom"), "bottom"},
     {i18n::tr_key("Top & bottom"), "topBottom"},
     {i18n::tr_key("Center"), "center"},
     {"Scale", "scale"}}};
inline constexpr std::array<MenuEntry, 3> kStrokeJoins = {
    {{i18n::tr_key("Miter"), "miter"}, {i18n::tr_key("Bevel"), "bevel"}, {"Round", "round"}}};
inline constexpr std::array<MenuEntry, 3> kStrokeAligns = {
    {{i18n::tr_key("Inside"), "inside"}, {i18n::tr_key("Center"), "center"}, {"Outside", "outside"}}};
inline constexpr std::array<MenuEntry, 3> kDistributeEntries = {
    {{i18n::tr_key("Distribute horizontal spacing"), "distribute.horizontal"},
     {i18n::tr_key("Distribute vertical spacing"), "distribute.vertical"},
     {i18n::tr_key("Tidy up"), "arrange.tidy"}}};
inline constexpr std::array<MenuEntry, 7> kEffectTypes = {
    {{i18n::tr_key("Drop shadow"), "dropShadow"},
     {i18n::tr_key("Inner shadow"), "innerShadow"},
     {i18n::tr_key("Layer blur"), "layerBlur"},
     {i18n::tr_key("Background blur"), "backgroundBlur"},
     {i18n::tr_key("Noise"), "noise"},
     {i18n::tr_key("Texture"), "texture"},
     {"Glass", "glass"}}};
inline constexpr std::array<std::string_view, 6> kStrokeSides = {
    i18n::tr_key("All"),    i18n::tr_key("Top"),  i18n::tr_key("Right"),
    i18n::tr_key("Bottom"), i18n::tr_key("Left"), i18n::tr_key("Custom")};
inline constexpr std::array<std::string_view, 3> kGridKinds = {i18n::tr_key("Grid"), i18n::tr_key("Columns"),
                                                               i18n::tr_key("Rows")};
// Inspect tab menus: untranslated labels, stored as 0-based indices (the unit as a bool).
inline constexpr std::array<std::string_view, 5> kColorFormats = {"Hex", "RGB", "CSS", "HSL", "HSB"};
inline constexpr std::array<std::string_view, 6> kCodeLanguages = {"CSS",    "HTML + CSS", "React",
                                                                   "Leptos", "SwiftUI",    "Compose"};
inline constexpr std::array<std::string_view, 2> kCssUnits = {"px", "rem"};

// The property objects `node_set_for_ids` takes for an entry.
json::Json constraint_props(bool horizontal, std::string_view value);
json::Json stroke_style_props(bool dash, double weight);
json::Json stroke_sides_props(std::size_t entry, std::optional<double> common_weight);
// A new grid of the kind with its defaults in place of grid `index` (the list as it is past its end).
model::LayoutGrid default_grid(model::GridKind kind);
json::Json grid_kind_props(const std::vector<model::LayoutGrid>& grids, std::size_t index,
                           model::GridKind kind);
// "effect.set" with a new effect of the type; none when the model knows no such type.
std::optional<Command> effect_type_command(std::span<const NodeId> ids, std::size_t index,
                                           std::string_view type);
Command ids_command(std::string_view id, std::span<const NodeId> ids);

// The variable mode menu: the collection the layers' mode is chosen in, local (its id) or from a team
// library (the library's id and the collection's key there), its modes in order, and the layers'
// current explicit mode: none (inherited), one id, or mixed.
struct ModeCollection {
    std::optional<std::string> local_id;
    std::optional<std::pair<std::string, std::string>> library;  // library id, collection key
    std::vector<std::pair<std::string, std::string>> modes;      // id, name
};
struct InheritedMode {};
struct MixedModes {};
using CurrentMode = std::variant<InheritedMode, std::string, MixedModes>;
// Which entries are checked: the first ("inherit") and then one per mode.
std::vector<bool> variable_mode_checks(const ModeCollection& c, const CurrentMode& current);
// The command for a choice (none: inherit); none when the collection can take no such choice.
std::optional<Command> variable_mode_command(const ModeCollection& c, std::span<const NodeId> ids,
                                             const std::optional<std::string>& mode);

// Stroke pickers.
inline constexpr std::array<MenuEntry, 8> kStrokeCaps = {{{"None", "None"},
                                                          {"Round", "Round"},
                                                          {"Square", "Square"},
                                                          {"Line arrow", "LineArrow"},
                                                          {"Triangle arrow", "TriangleArrow"},
                                                          {"Reversed triangle", "ReversedTriangle"},
                                                          {"Circle", "CircleFilled"},
                                                          {"Diamond", "DiamondFilled"}}};
inline constexpr std::array<MenuEntry, 6> kWidthProfiles = {{{"Uniform", "uniform"},
                                                             {i18n::tr_key("Wedge"), "wedge"},
                                                             {i18n::tr_key("Taper both ends"), "taper"},
                                                             {i18n::tr_key("Eye"), "eye"},
                                                             {i18n::tr_key("Rounded"), "rounded"},
                                                             {i18n::tr_key("Pinch"), "pinch"}}};
inline constexpr std::array<MenuEntry, 8> kBrushes = {{{i18n::tr_key("Taper"), "taper"},
                                                       {i18n::tr_key("Ink"), "ink"},
                                                       {i18n::tr_key("Ribbon"), "ribbon"},
                                                       {i18n::tr_key("Bristle"), "bristle"},
                                                       {i18n::tr_key("Dots"), "dots"},
                                                       {i18n::tr_key("Stars"), "stars"},
                                                       {i18n::tr_key("Confetti"), "confetti"},
                                                       {i18n::tr_key("Leaves"), "leaves"}}};
json::Json cap_props(std::string_view property, std::size_t cap);
Command width_profile_command(std::span<const NodeId> ids, std::size_t profile);
// `brush` none: "None".
Command brush_command(std::span<const NodeId> ids, std::optional<std::size_t> brush);
// A preset row's width: the menu's width, at least the label plus 8 plus the preview's room (88 for caps,
// 96 otherwise), whole points.
float preset_row_width(float available, float label_width, bool cap_picker);

}  // namespace brendosta::ui
