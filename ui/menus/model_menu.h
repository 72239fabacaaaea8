#pragma once
// The rows of one application menu, walked from the static menu model: each command row with its label,
// shortcut, enabled and checked states; separators only between rows; a submenu where its first row
// stands; "Open recent" as the recent-files submenu. Decided on values, so the popups that show them and
// the palette read the same rows.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/session.h"
#include "json/value.h"

namespace brendosta::ui {

struct ModelMenuRow {
    enum class Kind { item, submenu, recent_files, separator };
    Kind kind = Kind::item;
    std::string label;    // as shown
    std::string english;  // the model's label, or the submenu's name
    std::string command;  // item rows
    std::string shortcut;
    bool enabled = true;
    bool checked = false;
    // Submenu rows: the menu path of the submenu ("Edit/Copy as"); the recent-files row: its identity.
    std::string path;
    bool operator==(const ModelMenuRow&) const = default;
};

// The menu host's platform choices the rows depend on.
struct MenuContext {
    const engine::Session* session = nullptr;
    // Additional windows open as native windows ("New window" is enabled only then).
    bool native_windows = true;
};

// The eleven menus of the main menu, in order; each is both its English label and its model path.
std::span<const std::string_view> main_menu_names();

// Found in the engine, or one of the interface's own commands; `window.new` only with native windows.
bool menu_command_enabled(const MenuContext& context, std::string_view id);
// A remembered view toggle that is on; nothing is checked without an open document.
bool menu_command_checked(const engine::Session& session, std::string_view id);
// The label of a model row as shown: the command's label in the interface language (the translation of
// the model's label for a row without a command).
std::string menu_command_label(std::string_view id, std::string_view english);
// The formatted shortcut of the platform, empty when the id has none.
std::string menu_shortcut_text(std::string_view id);

// The rows of the menu at `path`, in table order.
std::vector<ModelMenuRow> model_menu_rows(const MenuContext& context, std::string_view path);

// One row of the "Open recent" submenu, with what choosing it answers for `file.openRecent`.
struct OpenRecentRow {
    enum class Kind { file, separator, clear };
    Kind kind = Kind::file;
    std::string label;
    bool enabled = true;
    json::Json params;  // {"path": …} or {"clear": true}
};
// The files in list order (a file no longer there listed but disabled), a separator when any was
// listed, and "Clear recent", enabled only after files.
using FileExists = std::function<bool(const std::string& path)>;
std::vector<OpenRecentRow> open_recent_rows(std::span<const std::string> paths, const FileExists& exists);
bool file_exists_now(const std::string& path);

}  // namespace brendosta::ui
