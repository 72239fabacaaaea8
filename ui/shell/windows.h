#pragma once
// Extra windows: every open document is a tab of the one session, and a window only decides which of
// those tabs it shows. A tab belongs to the first extra window that lists it, else to the main window.
// Each extra window keeps its own interface state, swapped into the application state around its frame.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

#include "ui-support/painter.h"
#include "ui-support/widget_memory.h"
#include "ui/dialogs/tool_windows.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

inline constexpr std::string_view kScreenReaderWindowsText =
    "With a screen reader running, files open as tabs in the main window";

// What a new window starts with: a new document, a file opened by path, or the open tab at `index`.
struct NewWindowSource {
    enum class Kind : std::uint8_t { new_file, open_file, move_tab };
    Kind kind = Kind::new_file;
    std::string path;
    std::size_t index = 0;
};

// The window a tab belongs to (0: the main window).
std::uint64_t window_of_tab(const AppState& app, std::uint64_t tab_id);
// Whether the window being drawn has an open tab of its own; one without shows no document.
bool window_has_own_tab(const AppState& app);
// Whether the window shows Home instead of the document area.
bool home_showing(const AppState& app);

// Opens an extra window showing the source's tab; the new window's serial, or why there is none.
tl::expected<std::uint64_t, std::string> open_in_new_window(AppState& app, const NewWindowSource& source,
                                                            std::optional<std::pair<int, int>> position);
// Makes the window with the serial the focused one and brings it forward: {"focused": n}.
tl::expected<json::Json, std::string> focus_window(AppState& app, std::uint64_t serial);
// Runs the queued window requests of the commands; a failure goes to the status line.
void handle_window_requests(AppState& app);

// Where the main window goes when an extra window takes its place: that window's outer position and
// inner size (points), each none when it was never reported.
struct MainWindowPlace {
    std::optional<std::pair<int, int>> position;
    std::optional<std::pair<int, int>> size;
    bool operator==(const MainWindowPlace&) const = default;
};
// What the main window's upkeep keeps between its frames, held by the shell.
struct MainWindowUpkeep {
    bool had_tab = false;  // it showed a tab of its own at the last upkeep
    // An extra window took the main window's place: the shell moves the main window there.
    std::optional<MainWindowPlace> place;
};

// The close of the window being drawn, when the window system asked for it (`close_asked`), and the
// removal of the windows whose closing sequence ended. With `upkeep`, a main window that lost its last
// tab, or that was asked to close with none of its own, gives its place to the oldest extra window. True
// when the main window may close now.
bool windows_logic(AppState& app, bool close_asked, MainWindowUpkeep* upkeep = nullptr);

// The oldest extra window becomes the main window: its record leaves the list, its interface state
// replaces the main window's and its tab is selected; its own native window goes with the record. The
// place the main window takes, none when there is no extra window.
std::optional<MainWindowPlace> take_main_window_place(AppState& app);

// Makes the session's active tab one of the window being drawn: `preferred` when it is open and the
// window's, else the active tab when it is the window's, else the window's first tab; else unchanged.
void select_window_tab(AppState& app, std::optional<std::uint64_t> preferred);

// After a window's frame: brings the window of the active tab forward when that is another window and no
// tab was closed (`tabs_before` is the tab count from before the frame).
void follow_active_tab(AppState& app, std::size_t tabs_before);

// "{name}", " •" when unsaved, " – Pelto"; "Pelto" without a tab.
std::string tab_window_title(const AppState& app, std::optional<std::size_t> tab_index);
// The title of a window from the tab it shows.
std::string window_title_of(const AppState& app, std::uint64_t serial);

// What the platform tells of an extra window for one of its frames.
struct ExtraWindowFrame {
    bool has_focus = false;
    std::optional<std::pair<int, int>> position;
    std::optional<std::pair<int, int>> size;
    // The theme, the language and the frame layout of the window, with its state in place.
    std::function<void()> frame;
};
// One extra window's frame: enter (its state swapped in, its tab selected), close handling, the frame,
// adoption of the tabs it opened, following the active tab, and leave (the main window's state back).
void draw_extra_window(AppState& app, std::uint64_t serial, const ExtraWindowFrame& frame);

// The k-th laid-out tab rectangle with the id of the tab at (first + k) of the tab list.
std::vector<std::pair<std::uint64_t, ui_support::Rect>> pair_tab_rects(
    std::span<const std::uint64_t> tab_ids, std::size_t first, std::span<const ui_support::Rect> rects);

// One tool window's frame, `ui` covering the whole window: its owner's state in place, the close the
// window system asked for and Escape, what it shows, the window requests of its commands, then the tool
// windows synced. A command run there repaints the owner.
void draw_tool_window(AppState& app, ui_support::Ui& ui, std::uint64_t serial, const AppInfo& info,
                      const PresentationBody& presentation = {});

}  // namespace brendosta::ui
