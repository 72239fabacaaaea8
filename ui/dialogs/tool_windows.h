#pragma once
// Tool windows: the host's windows that stand beside a document window rather than in it ("More info",
// "Local variables", "Edit variable") get native windows of their own when the toolkit can show them and
// no screen reader runs. What they show stays in the state of the window that opened them (their owner):
// each frame of a tool window runs with its owner's state in place, and a tool window goes when that
// state no longer asks for it. Otherwise the host draws them inside the window, as its other dialogs.

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "json/json_type.h"
#include "ui-support/ui.h"
#include "ui/state/app_state.h"
#include "ui/widgets/about_box.h"

namespace brendosta::ui {

// The tool windows open as windows of their own.
bool tools_in_own_windows(const AppState& app);

// The tool windows the state of the window being drawn asks for, in drawing order.
std::vector<ToolWindowKind> wanted_tool_windows(const AppState& app);

// The default size of a tool window opened over a window of `width` × `height` points: More info
// (clamp(W − 80, 320, 720), clamp(H − 120, 240, 620)), Local variables (clamp(W − 80, 480, 880),
// clamp(H − 120, 240, 480)), Edit variable 280 points inside its margins, the presentation
// (max(W − 80, 480), max(H − 80, 360)).
std::pair<int, int> tool_window_size(ToolWindowKind kind, int width, int height);
// Its translated title.
std::string tool_window_title(ToolWindowKind kind);
// Its name in the control server's window list.
std::string_view tool_window_name(ToolWindowKind kind);

// For the window being drawn: opens the tool windows its state asks for (centred on it; the details
// beside the variables window), closes those it no longer asks for, drops those whose owner is gone and
// repaints those whose document changed.
void sync_tool_windows(AppState& app);

const ToolWindowRecord* find_tool_window(const AppState& app, std::uint64_t serial);
// What the window system reports of a tool window after its frame: its record follows, and its kind
// opens there next time.
void note_tool_window_place(AppState& app, std::uint64_t serial, std::optional<std::pair<int, int>> position,
                            std::optional<std::pair<int, int>> size);
// The kept places as the configuration file holds them, {"moreInfo": {"position": [x, y], "size": [w, h]}},
// and back: unknown kinds and values out of range are left out, never an error.
json::Json tool_window_places_json(const std::map<ToolWindowKind, ToolWindowPlace>& places);
std::map<ToolWindowKind, ToolWindowPlace> tool_window_places_from_json(const json::Json& value);
// The window system asked the tool window to close: its next frame closes what it shows.
void ask_tool_window_to_close(AppState& app, std::uint64_t serial);

// The presentation lives in a room above this one: the shell hands its drawing down.
using PresentationBody = std::function<void(AppState&, ui_support::Ui&, std::uint64_t window)>;

// What a tool window shows, `ui` covering the whole window, in its owner's state: the close the window
// system asked for and Escape, its content, then what its commands asked of the interface. False when
// the window is gone. The shell's `draw_tool_window` puts the owner's state in place around it.
bool draw_tool_window_content(AppState& app, ui_support::Ui& ui, std::uint64_t serial, const AppInfo& info,
                              const PresentationBody& presentation = {});

}  // namespace brendosta::ui
