#pragma once
// The actions of the interaction editor as values: the default action of a kind, the address of one
// action and the commands that edit it, the open-row rules of the action list, the body an action gets,
// the destination lists and the fields of navigate, scroll, link, overlay and mode actions.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"
#include "model/document.h"
#include "model/prototype.h"
#include "ui/i18n/lookup.h"
#include "ui/panels/proto_picks.h"
#include "ui/panels/ui_step.h"

namespace brendosta::ui {

using model::NodeId;

// The kind menu's English labels in the order of the action variants.
inline constexpr std::array<std::string_view, 11> kActionKindLabels = {
    i18n::tr_key("Navigate to"),       i18n::tr_key("Back"),         i18n::tr_key("Scroll to"),
    i18n::tr_key("Open overlay"),      i18n::tr_key("Swap overlay"), i18n::tr_key("Close overlay"),
    i18n::tr_key("Open link"),         i18n::tr_key("Change to"),    i18n::tr_key("Set variable"),
    i18n::tr_key("Set variable mode"), i18n::tr_key("Conditional")};
std::string_view action_kind_label(const model::Action& action);
// The kind menu in its groups: an empty label stands for a separator.
std::vector<std::string_view> proto_action_kind_menu_entries();

// A complete action of the kind the English label names, for `layer` on `page`: its default destination,
// variable or collection; none when the document cannot give one. `replaced`: the action being changed,
// whose destination and scroll flag carry over where they fit.
std::optional<model::Action> default_proto_action(std::string_view label, const model::Document& doc,
                                                  NodeId page, NodeId layer, const model::Action* replaced);
// What the status line says when no action of the kind can be made (English key).
std::string_view proto_action_error_key(std::string_view label);

// {ids, index, path} and the extra keys (which replace those of the same name).
Command proto_action_command(const model::Document& doc, std::span<const NodeId> selection,
                             const ProtoActionTarget& target, std::string_view id, const json::Json& extra);
Command proto_action_set_command(const model::Document& doc, std::span<const NodeId> selection,
                                 const ProtoActionTarget& target, const model::Action& action);

// The action an interaction's path names; none when the path leads nowhere.
const model::Action* action_at(const std::vector<model::Action>& actions,
                               std::span<const std::uint64_t> path);

// ---- Open rows

// Where the open path points when nothing is stored.
std::vector<std::uint64_t> default_open_path();
bool row_expanded(std::span<const std::uint64_t> open, std::span<const std::uint64_t> row, bool lone);
// The path a collapsed row leaves open: its own without the last two indexes.
std::vector<std::uint64_t> collapsed_path(std::span<const std::uint64_t> row);
// The open path after the action at `from` of the list at `prefix` moved to `to`.
std::vector<std::uint64_t> open_path_after_move(std::span<const std::uint64_t> open,
                                                std::span<const std::uint64_t> prefix, std::uint64_t from,
                                                std::uint64_t to);
bool lone_list(std::span<const std::uint64_t> prefix, std::size_t count);

// "Add action" with a kind: the add command for the list's next path, or the status text.
UiStep add_action_step(const model::Document& doc, NodeId page, std::span<const NodeId> selection,
                       NodeId layer, std::uint64_t interaction, std::span<const std::uint64_t> prefix,
                       std::size_t count, std::string_view label);
// The kind menu of an expanded row: the replacing action, or the status text.
UiStep change_action_kind_step(const model::Document& doc, NodeId page, std::span<const NodeId> selection,
                               const ProtoActionTarget& target, const model::Action& current,
                               std::string_view label);

// ---- The editor body

// "Action" below two actions, "Actions" from two (English keys).
std::string_view actions_caption_key(std::size_t count);
// Some action down to the walk depth navigates, goes back, scrolls, opens or swaps an overlay or changes
// a variant: the Animation section shows.
bool actions_animate(const std::vector<model::Action>& actions);
enum class ActionBody : std::uint8_t { fields, set_variable, conditional };
ActionBody proto_action_body(const model::Action& action);

// ---- Destination lists

// Navigate to: the page's top-level frames, then its sections (nested ones down to 64 levels).
std::vector<NodeId> navigate_destinations(const model::Document& doc, NodeId page);
// Where an action leads (navigate, change to, scroll to, open and swap overlay); none for the others.
std::optional<NodeId> action_dest(const model::Action& a);
// The page's sections in pre-order, nested ones down to 64 levels.
std::vector<NodeId> page_sections(const model::Document& doc, NodeId page);
// A variable's value as a set-variable action stores it (an alias stores nothing).
json::Json literal_to_json(const model::VariableValue& v);
// Open and swap overlay: the page's top-level frames.
std::vector<NodeId> overlay_destinations(const model::Document& doc, NodeId page);
// Scroll to: the layers inside the edited layer's top-level frame in pre-order, the frame left out, at
// most 400.
std::vector<NodeId> scroll_to_destinations(const model::Document& doc, NodeId layer);
// Change to: the variants of the set around the layer's component (or its instance's main).
std::vector<NodeId> change_to_variants(const model::Document& doc, NodeId layer);
inline constexpr std::size_t kMaxScrollTargets = 400;

// The seventeen controller buttons, in menu order.
std::span<const std::string_view> controller_buttons();

// ---- Fields

// A scroll offset or overlay offset typed or released: clamped to ±100000.
double clamp_action_offset(double v);
// The link trimmed; none when it equals the stored one.
std::optional<std::string> link_commit(std::string_view stored, std::string_view typed);
// The overlay positions in menu order (English keys); Manual is the last.
inline constexpr std::array<std::string_view, 8> kOverlayPositionLabels = {
    i18n::tr_key("Center"),       i18n::tr_key("Top left"),    i18n::tr_key("Top center"),
    i18n::tr_key("Top right"),    i18n::tr_key("Bottom left"), i18n::tr_key("Bottom center"),
    i18n::tr_key("Bottom right"), i18n::tr_key("Manual")};
// A new position: a manual one keeps (or starts at zero) its offset, the others keep it aside so that
// going back to Manual restores it.
model::OpenOverlay with_overlay_position(const model::OpenOverlay& a, model::OverlayPosition p,
                                         std::optional<geom::Vec2> remembered);
// A new destination keeps every other setting of the overlay.
model::OpenOverlay with_overlay_destination(const model::OpenOverlay& a, NodeId dest);
// Set variable mode: a picked collection with its first mode; none for a collection without modes.
std::optional<model::SetVariableMode> pick_mode_collection(const model::Collection& collection);

}  // namespace brendosta::ui
