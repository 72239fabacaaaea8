#pragma once
// What the Prototype tab shows and sends, as values: the interactions of the selection (labels, mixed
// lists, add, remove and replace), the flows of the page and of a frame, the scroll behaviour rows and
// the page's prototype settings with the device menus. The drawing lives in proto_tab_draw.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "json/value.h"
#include "model/document.h"
#include "model/prototype.h"
#include "ui/i18n/lookup.h"
#include "ui/panels/ui_step.h"

namespace brendosta::ui {

using model::NodeId;

// The interaction the editor shows: a layer and an index into its interactions.
struct ProtoEditorTarget {
    NodeId layer = 0;
    std::uint64_t index = 0;
    bool operator==(const ProtoEditorTarget&) const = default;
};

// ---- Interactions

// "On click" … "After delay 1500ms", "Key/Gamepad Enter"; a controller button as its stored text.
std::string trigger_label(const model::Trigger& trigger);
// One of the seventeen controller button names, ASCII case ignored.
bool is_gamepad_key_name(std::string_view key);

// Every selected id names a layer whose interactions equal the first one's; a single layer never mixes.
bool interactions_mixed(const model::Document& doc, std::span<const NodeId> selection);
// The layers an edit of `layer`'s interactions applies to: every selected layer when it is one of two or
// more that all carry equal lists, else the layer alone.
std::vector<NodeId> interactions_of_selection(const model::Document& doc, std::span<const NodeId> selection,
                                              NodeId layer);

// The action a new interaction of `layer` starts with: a Navigate to by the default rule, else Back.
model::Action new_interaction_action(const model::Document& doc, NodeId page, NodeId layer);
// proto.interaction.add of an "On click" interaction for the first selected layer's edit ids.
Command add_interaction_command(const model::Document& doc, NodeId page, std::span<const NodeId> selection);
// The index an add answered (alone, or as the first step of a batch), 0 when it is missing or no whole
// number.
std::uint64_t added_interaction_index(const json::Json& result);
// The first interaction on a page that has no flow yet also makes the top-level frame it starts from
// the page's first flow, in one undo step with the add: the link can be presented at once. Any other add
// is given back as it is, and so is a link from inside a top-level component or component set.
Command with_first_flow(const model::Document& doc, NodeId page, NodeId source, Command add);
Command remove_interaction_command(const model::Document& doc, std::span<const NodeId> selection,
                                   std::uint64_t index);
Command remove_all_interactions_command(std::span<const NodeId> selection);
// One batch, "Replace interactions": clear every selected layer, then add the new interaction to all.
Command replace_interactions_command(const model::Document& doc, NodeId page,
                                     std::span<const NodeId> selection);

struct InteractionRow {
    std::uint64_t index = 0;
    std::string trigger;  // translated label
    std::string summary;  // the actions described, joined with ", "
    bool selected = false;
};
struct InteractionsModel {
    bool mixed = false;
    bool muted = false;  // the first layer has no interactions (never when mixed)
    std::vector<InteractionRow> rows;
    // The editor's interaction, when it is one of the first layer's.
    std::optional<std::uint64_t> editor_index;
    // The stored target no longer holds: the tab clears it.
    bool clear_target = false;
};
InteractionsModel interactions_model(const model::Document& doc, std::span<const NodeId> selection,
                                     const std::optional<ProtoEditorTarget>& target);

// A one-line description of an action, as its collapsed row and the tab's summaries show it.
std::string describe_proto_action(const model::Document& doc, const model::Action& action);
// The layer's name, "Missing layer" (translated) when the id names none.
std::string proto_destination_name(const model::Document& doc, NodeId id);

// The editor window's top: beside its row when drawn, else 80 below the tab's top; kept at least 420
// above the screen's bottom and then at least 48 below its top (that limit wins).
float interaction_editor_top(std::optional<float> row_top, float tab_top, float screen_top,
                             float screen_bottom);
// Where the editor (`size`: width, height) goes from `at` (its top-left beside the panel) so that it
// covers none of `keep_clear` (the link's source, then its destination, on screen, as far as the canvas
// `canvas` shows them): there when it covers none, else below them, above them, or left of them, the
// first that fits in `canvas` (its top at least 48 below the canvas's top); when none does, the same
// for the destination alone (the layers after the first); `at` when that fails too.
std::array<float, 2> interaction_editor_place(std::array<float, 2> at, std::array<float, 2> size,
                                              std::array<float, 4> canvas,
                                              std::span<const std::array<float, 4>> keep_clear);

// ---- Flows

// The top-level frame `id` is its own outermost frame-like layer below the page (sections looked through).
bool is_top_level_frame(const model::Document& doc, NodeId id);
// The outermost frame-like layer around `id` below the page (the layer itself counts), sections looked
// through; none when the layer lies in no top-level frame.
std::optional<NodeId> own_top_level_frame(const model::Document& doc, NodeId id);
const std::vector<model::Flow>* page_flows(const model::Document& doc, NodeId page);
// The first flow that starts at `frame`.
const model::Flow* flow_of_frame(const model::Document& doc, NodeId page, NodeId frame);
// "Add starting point" of the page view: proto.flow.add for the first top-level frame that starts no
// flow, or the status text when every one does.
UiStep add_next_starting_point(const model::Document& doc, NodeId page);
Command flow_command(std::string_view id, NodeId start);
Command rename_flow_command(NodeId start, std::string_view key, std::string_view text);
// A committed description: the rename when it differs from the stored one.
std::optional<Command> flow_description_commit(const model::Flow& flow, std::string_view text);
// The description line's text, trimmed; none when nothing is left.
std::optional<std::string> flow_description_line(std::string_view description);

// ---- Scroll behaviour

struct ScrollBehaviourModel {
    bool position = false;  // the parent is frame-like
    bool overflow = false;  // the layer is frame-like
    std::string position_label;
    std::string overflow_label;
};
// None: no section (neither row applies, or the layer is missing).
std::optional<ScrollBehaviourModel> scroll_behaviour_model(const model::Document& doc, NodeId layer);
// The rows' option values and English labels, in menu order.
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kScrollPositionOptions = {
    {{"scrolls", i18n::tr_key("Scroll with parent")},
     {"fixed", i18n::tr_key("Fixed")},
     {"sticky", i18n::tr_key("Sticky")}}};
inline constexpr std::array<std::pair<std::string_view, std::string_view>, 4> kOverflowOptions = {
    {{"none", i18n::tr_key("No scrolling")},
     {"horizontal", i18n::tr_key("Horizontal")},
     {"vertical", i18n::tr_key("Vertical")},
     {"both", i18n::tr_key("Both directions")}}};
// node.set of one scroll property for every selected id; none with no ids.
std::optional<Command> scroll_property_command(std::span<const NodeId> ids, std::string_view key,
                                               std::string_view value);

// ---- Prototype settings

// The current page's settings, or the defaults when the id names no page.
model::PrototypeSettings page_settings(const model::Document& doc, NodeId page);

struct SettingsModel {
    model::PrototypeSettings settings;
    std::string device_text;  // the field's text ("None" and "Custom size" translated)
    bool rotates = false;     // the device exists and rotates: the rotate button shows
    bool landscape = false;
    std::optional<model::DeviceColor> color;  // the colour row's current colour; none: no colour row
    std::vector<model::DeviceColor> colors;
    bool custom_size = false;  // the Size row shows
};
SettingsModel settings_model(const model::Document& doc, NodeId page);

struct ProtoMenuEntry {
    std::string label;  // shown (translated or data)
    std::string value;  // sent
    bool checked = false;
    bool separator_before = false;
};
// "None", the devices, "Custom size" with the current device checked.
std::vector<ProtoMenuEntry> device_options(const model::PrototypeSettings& settings);
// "✓ Black" for the current colour, four spaces before the others.
std::vector<ProtoMenuEntry> device_color_options(const SettingsModel& m);

Command settings_command(json::Json params);
Command rotate_command(bool landscape);
// A typed or released W or H: finite and at least 1, at most 10000, rounded; none when unchanged or bad.
std::optional<Command> custom_size_commit(std::string_view key, double value, double stored);
// Width and height exchanged; none when they are equal.
std::optional<Command> swap_size_command(const model::PrototypeSettings& settings);
// A hex colour ("#" optional) or a CSS colour name; none for anything else.
std::optional<Command> background_commit(std::string_view text);
// Six upper-case digits without "#".
std::string background_hex6(const model::Color& c);

// The presentation toolbar's device menu: "No device", each preset with its size, "Custom size".
std::vector<ProtoMenuEntry> device_frame_menu(std::string_view current);

}  // namespace brendosta::ui
