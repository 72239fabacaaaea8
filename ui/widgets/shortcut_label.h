#pragma once
// Tooltip and button texts that show a command's label and its keyboard shortcut. Toolbars, tabs and
// menus ask for them every frame, so each distinct text is formatted once and kept for the whole run.

#include <optional>
#include <string>
#include <string_view>

namespace brendosta::ui {

// This build formats shortcuts the way Windows and Linux show them ("Ctrl+Shift+K").
inline constexpr bool kNonMacShortcuts = true;

// The label, two spaces and the formatted shortcut, as text that lives as long as the process (the same
// storage on every call with the same arguments); without a shortcut, the label itself, nothing kept.
std::string_view label_with_shortcut(std::string_view label, std::optional<std::string_view> shortcut);
// The command's shortcut from the default key bindings, formatted for the platform; empty without one.
std::string shortcut_text(std::string_view command);

}  // namespace brendosta::ui
