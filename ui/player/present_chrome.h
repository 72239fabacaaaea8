#pragma once
// The choices around a presented frame, as data the view draws: the fit modes and their labels, the
// Options menu, the navigation bar's neighbours and counter, the toolbar entries, the flows button, and
// what the host does with a chosen device, queued links and controller buttons.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_type.h"
#include "ui/player/frame_images.h"
#include "ui/player/player_state.h"

namespace brendosta::ui {

// The English label; the view translates it when drawn.
std::string_view fit_mode_label(ScaleMode mode, bool device);
std::optional<ScaleMode> fit_mode_from_name(std::string_view name);
// Fit width only without a device.
std::vector<ScaleMode> fit_modes(bool device);
// The mode after `mode` in the list, wrapping; a mode not in it goes to the first.
ScaleMode next_fit_mode(ScaleMode mode, bool device);
// A new fit applies at once: pan, flings, drags and a running scroll-to are dropped.
void reset_player_view(PlayerState& player);
void choose_fit_mode(PlayerState& player, ScaleMode mode);

enum class PresentAction : std::uint8_t {
    make_fixed = 0,
    make_responsive = 1,
    close = 2,
    restart = 3,
    present = 4,
    options = 5,
    toggle_comments = 7,
    toggle_inspect = 8,
    none = 255,
};

struct ToolbarEntry {
    std::string_view label;
    PresentAction action;
    int icon;
};
// From the right edge leftwards.
std::vector<ToolbarEntry> toolbar_entries(bool compact);
// The tooltip of an entry in both modes; empty when it has none of its own.
std::string_view toolbar_tooltip(const ToolbarEntry& entry);

// The Options menu.
struct OptionsItem {
    enum class Kind {
        fit,
        next_size,
        responsive,
        fixed_size,
        device_frame,
        hotspot_hints,
        restart,
        separator
    };
    Kind kind = Kind::separator;
    std::string_view label;
    std::optional<ScaleMode> mode;  // for a fit item
    bool checked = false;
    bool radio = false;
    std::string_view shortcut;
};
std::vector<OptionsItem> options_menu_items(const PlayerState& player,
                                            const model::PrototypeSettings& settings, bool responsive);
// What choosing the item does to the player; the action is make_fixed, make_responsive or none.
PresentAction choose_options_item(PlayerState& player, const OptionsItem& item,
                                  const model::PrototypeSettings& settings, bool responsive, double now);

// The navigation bar.
struct NavBar {
    std::optional<std::size_t> position;
    std::optional<NodeId> previous, next;
    std::string counter;  // "2 / 5", or "0 / 5" off the list
};
NavBar nav_bar(const std::vector<NodeId>& frames, NodeId current);
// The device button's text: the name as stored, or the English "No device".
std::string_view device_button_label(std::string_view device);
// The parameters of `proto.settings` for a chosen device.
json::Json device_choice_params(std::string_view device);

// The top-level frames of the page holding `current` (found within 10000 parents), in page order.
std::vector<NodeId> present_nav_frames(const model::Document& doc, NodeId current);
// The screens the bottom bar counts and steps through: those frames without the component sets, which
// hold a component's variants rather than a screen of the prototype.
std::vector<NodeId> present_screens(const model::Document& doc, NodeId current);
// A device preset or "Custom size" names a device; empty, "None" or an unknown name does not.
bool present_has_device(const model::PrototypeSettings& settings);
// After the page's device changed: fired timers, the running transition, scroll positions and cached
// images are forgotten, and what is shown counts a new revision.
void forget_player_visit(PlayerState& player);

// The flows button: none when the page of the start frame has no flows.
struct FlowsButton {
    std::string label;    // the flow's name, or "Flows"
    std::string tooltip;  // its description, or "Flows"
    bool flow_found = false;
};
std::optional<FlowsButton> flows_button(const model::Document& doc, NodeId start);
// Its popup: the page's flows, the one starting at `start` checked.
struct FlowRow {
    std::string name;
    std::string description;  // trimmed
    NodeId start = 0;
    bool checked = false;
};
std::vector<FlowRow> flows_menu_rows(const model::Document& doc, NodeId start);

// The toolbar's thumbnail of the current frame, `pixels` on its longer side, rendered from the editor's
// snapshot when the frame or the snapshot changed; without a snapshot there is none.
void refresh_present_thumbnail(PlayerState& player, const FrameImageServices& services, float pixels);

// The names of the controller buttons by bit, from bit 0.
inline constexpr std::array<std::string_view, 17> kGamepadButtonNames = {
    "Gamepad A",  "Gamepad B",    "Gamepad X",    "Gamepad Y",     "Gamepad LB",   "Gamepad RB",
    "Gamepad LT", "Gamepad RT",   "Gamepad View", "Gamepad Menu",  "Gamepad LS",   "Gamepad RS",
    "Gamepad Up", "Gamepad Down", "Gamepad Left", "Gamepad Right", "Gamepad Home",
};
// Buttons held now that were not at the last poll become key names for the player step.
void queue_gamepad_buttons(PlayerState& player, std::uint32_t held);

// Opens each queued link that may open (web and mail links only), once; the queue is left empty.
void drain_player_links(PlayerState& player, const std::function<void(const std::string&)>& open_url);

// The preview pane follows the selection into another top-level frame, once per frame chosen; true when
// it restarted there.
bool preview_follow_selection(PlayerState& player, const model::Document& doc,
                              std::optional<NodeId> first_selected, double now);

}  // namespace brendosta::ui
