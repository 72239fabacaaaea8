#pragma once
// What the instance header's buttons and menus and the overrides list send: the "More instance actions"
// menu, a variant property's value menu, an instance-swap property's entries, slot insertion, and the
// resets of one override group or of every override of a layer. Pure: commands for the host to run.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "ui/panels/ui_step.h"

namespace brendosta::ui {

using model::NodeId;

struct InstanceMenuEntry {
    std::string_view label;  // English key
    std::string shortcut;    // formatted, empty for none
    Command command;
};
// Restore (when the main is missing and the instance is not nested), or Go to and Push changes; then
// Reset all changes; then Detach (not nested).
std::vector<InstanceMenuEntry> instance_more_menu_entries(bool main_missing, NodeId instance, bool nested);
// One `instance.setProperties` per value, the current one included.
Command variant_value_command(NodeId instance, std::string_view property, std::string_view value);

// The header's icon buttons from the right edge leftwards.
enum class InstanceHeaderButton : std::uint8_t { more, detach, reset };
std::vector<InstanceHeaderButton> instance_header_buttons(bool nested);
Command detach_instance_command(NodeId instance);
Command reset_instance_command(NodeId instance);

// An instance-swap property's entry: "✓ " before the current component's name; no command for it.
struct SwapPropertyEntry {
    std::string label;
    std::optional<Command> command;
};
SwapPropertyEntry instance_property_entry(std::optional<NodeId> current, NodeId instance,
                                          std::string_view property, NodeId component, std::string_view name);

// ---- Slots

// "{n} layers" when the instance replaced the slot's content, else "Default content" with children,
// else "Empty" (translated).
std::string slot_content_label(const model::Node& slot);

// ---- Overrides

// The layer's overridden groups in key order.
std::vector<std::string> override_groups_of(const model::Node& layer);
// "Fill" for "fills", "Text content" for "characters" (English keys); an unknown key as it is.
std::string_view override_group_label(std::string_view key);
Command reset_override_command(NodeId layer, std::string_view group);
Command reset_layer_overrides_command(NodeId layer);

}  // namespace brendosta::ui
