#pragma once
// The main window's remembered maximised state: window.json in the configuration folder, read at
// start-up and rewritten only when the state changes from what the file holds.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "json/json_type.h"

namespace brendosta::app {

inline constexpr std::string_view kWindowFile = "window.json";
// Larger files are not a window state: read as damaged.
inline constexpr std::size_t kWindowFileLimit = 4096;

// The bytes of window.json for a state.
std::string window_json_text(bool maximized);

// Maximised unless the folder's window.json holds an object whose "maximized" is false. No folder or an
// unreadable or damaged file answers maximised.
bool load_window_maximized(const std::optional<std::string>& folder);

// Replaces window.json in the folder (the folder is made when missing); false when it could not.
using WindowFileWriter = std::function<bool(const std::string& folder, std::string_view bytes)>;
bool write_window_file(const std::string& folder, std::string_view bytes);

enum class LastWindowState { unknown, maximized, restored };

struct WindowStateRecord {
    std::optional<std::string> folder;  // none: nothing is read or written
    LastWindowState last = LastWindowState::unknown;
    WindowFileWriter writer = write_window_file;
};

// Once per frame with the state the window reports for it (none when the frame reports none).
void save_window_maximized(WindowStateRecord& record, std::optional<bool> maximized);

// Where the tool windows were last: tool_windows.json beside window.json, as the interface writes it.
inline constexpr std::string_view kToolWindowsFile = "tool_windows.json";
// The file's value; an empty object when there is no folder or file, or it is damaged or too large.
json::Json load_tool_window_places(const std::optional<std::string>& folder);
// Replaces the file through the staging write; false when it could not.
bool write_tool_window_places(const std::string& folder, const json::Json& places);

}  // namespace brendosta::app
