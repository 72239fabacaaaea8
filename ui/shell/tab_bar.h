#pragma once
// The window's title bar and document tabs, drawn each frame through the toolkit: the Home tab, the
// window's tabs (as many as fit, the rest behind "Open files"), the Present tab while a presentation is
// on show or put aside, the new-file button, the theme toggle
// and, with the application's own chrome, the window buttons and a drag area. It changes nothing
// itself: what the user did comes back as requests, run afterwards as commands.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "ui-support/ui.h"
#include "ui/shell/tabs.h"

namespace brendosta::ui {

struct AppState;
struct WindowRecord;

struct TabBarContext {
    WindowChrome chrome = WindowChrome::native;
    bool maximized = false;
    bool screen_reader = false;  // a screen reader runs: files stay tabs of the main window
    std::optional<ui_support::Point> outer_position;  // the window's on the screen
};

enum class WindowButton : std::uint8_t { minimise, maximise, close };

struct TabBarRequests {
    std::optional<std::size_t> switch_to;
    std::optional<std::size_t> close;
    std::optional<std::pair<std::size_t, std::optional<ui_support::Point>>> tear_off;  // pointer
    std::optional<std::pair<std::size_t, std::size_t>> drop;                           // from, to
    std::optional<std::pair<std::size_t, ui_support::Point>> dragging;
    bool home = false;
    bool present = false;             // the Present tab: back to a presentation put aside
    bool close_presentation = false;  // its close area: the presentation ends
    bool new_file = false;
    bool toggle_theme = false;
    std::optional<WindowButton> window_button;
    bool begin_window_drag = false;
    // The bar's empty part that moves the window, while the pointer is over it and nothing above it.
    std::optional<ui_support::Rect> drag_area;
    bool toggle_maximised = false;
    bool animating = false;
};

// A presentation on show or put aside, and the file it plays (a tab id).
bool presentation_exists(const AppState& app);
std::optional<std::uint64_t> presentation_document(const AppState& app);
// The presentation on show is put aside (replacing one put aside before), so the Present tab resumes it.
void put_presentation_aside(AppState& app);
// Back to the presentation put aside: its file becomes current; when that file was closed it is dropped.
void resume_presentation(AppState& app);
// Both presentations end once no tab shows their file.
void drop_presentation_without_file(AppState& app);

// The files a window takes over after a control request ran in it: the tabs newer than `mark` (the
// highest tab id when the request began) that the window doesn't list and that no other window with a
// toolkit window of its own shows, in tab order.
std::vector<std::uint64_t> new_tabs_for_window(std::span<const engine::DocumentTab> tabs, std::uint64_t mark,
                                               const WindowRecord& window,
                                               std::span<const WindowRecord> windows);
// The highest tab id open, the mark of a request about to run.
std::uint64_t newest_tab_id(const AppState& app);
// The tab holds changes recovered after a crash that are not saved yet.
bool holds_recovered_changes(const engine::DocumentTab& tab);
// Clears the mark of tabs that have nothing unsaved: what they hold is the file's now, and
// later edits are ordinary unsaved changes.
void forget_saved_recoveries(AppState& app);

// The session's tab indices this window shows, in tab order.
std::vector<std::size_t> window_tab_indices(const AppState& app);

TabBarRequests draw_title_and_tab_bar(AppState& app, ui_support::Ui& ui, ui_support::Rect bar,
                                      const TabBarContext& context);
// The commands and requests in their order: the Present tab, switch, tear-off, drop, close; then Home,
// new file and theme. Window buttons, window drags and repaints are the caller's.
void run_tab_bar_requests(AppState& app, const TabBarRequests& requests, const TabBarContext& context);

}  // namespace brendosta::ui
