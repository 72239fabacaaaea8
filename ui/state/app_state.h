#pragma once
// The editor's interface state, one per process, owned and touched by the UI thread alone: the engine
// session with everything the interface keeps beside it, and the command runner every panel, menu,
// shortcut and dialog goes through.

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/errors.h"
#include "engine/file_access.h"
#include "engine/session.h"
#include "geom/geom.h"
#include "json/value.h"
#include "ui-support/input_queue.h"
#include "ui/state/annotations_state.h"
#include "ui/state/close_flow.h"
#include "ui/state/color_picker_target.h"
#include "ui/state/comment_ui_state.h"
#include "ui/state/control_request.h"
#include "ui/state/dev_state.h"
#include "ui/state/dialog_state.h"
#include "ui/state/import_report.h"
#include "ui/state/left_panel_state.h"
#include "ui/state/menus_state.h"
#include "ui/state/pending_open_state.h"
#include "ui/state/people_state.h"
#include "ui/state/picked_image_read.h"
#include "ui/state/plugins_state.h"
#include "ui/state/save_state.h"
#include "ui/state/share_state.h"
#include "ui/state/style_picker_request.h"
#include "ui/state/variables_window_state.h"
#include "ui/state/version_form.h"
#include "ui/state/versions_state.h"

namespace brendosta::ui {

struct HomeRecents;

inline constexpr std::string_view kUiLogTarget = "brendosta::ui";

// The place in the source that asked for a repaint (the caller's, through default arguments).
struct RepaintCause {
    const char* file = "";
    std::uint32_t line = 0;
};
// A source file as a repaint cause: its path from the source root, so the report reads the same in
// every build folder.
std::string repaint_cause_file(std::string_view file);

// What the interface asks of the GUI toolkit; the application shell supplies it each frame.
class Toolkit {
  public:
    virtual ~Toolkit() = default;
    // The input clock of this frame, seconds.
    virtual double now() const = 0;
    // Repaints of a window (0 = the main window), at once or after a delay. Each request is counted
    // under the place that made it, for the frame statistics.
    void request_repaint(std::uint64_t window, RepaintCause at = {__builtin_FILE(), __builtin_LINE()}) {
        note_repaint_cause(at);
        repaint(window);
    }
    void request_repaint_after(std::uint64_t window, double seconds,
                               RepaintCause at = {__builtin_FILE(), __builtin_LINE()}) {
        note_repaint_cause(at);
        repaint_after(window, seconds);
    }
    // The places that asked for repaints since the last call, (file from the source root, line) → count.
    std::map<std::pair<std::string, std::uint32_t>, std::uint64_t> take_repaint_causes() {
        return std::exchange(causes_, {});
    }
    // None when the toolkit does not know.
    virtual std::optional<bool> window_hidden(std::uint64_t window) const = 0;
    // Asks the window to capture its next rendered frame.
    virtual void capture_screenshot(std::uint64_t window) = 0;
    // Asks the main window to close.
    virtual void close_main_window() = 0;
    // Gives a window (0 = the main window) the keyboard focus.
    virtual void focus_window(std::uint64_t) {}
    // The outer window's place on the screen and its inner size in points; none when not reported.
    virtual std::optional<std::pair<int, int>> window_position(std::uint64_t) const { return std::nullopt; }
    virtual std::optional<std::pair<int, int>> window_size(std::uint64_t) const { return std::nullopt; }
    // Full screen on or off; none toggles it.
    virtual void set_full_screen(std::uint64_t, std::optional<bool>) {}
    // Windows besides the main one can be shown (a back end with one window draws everything in it).
    virtual bool shows_extra_windows() const { return false; }

  protected:
    virtual void repaint(std::uint64_t window) = 0;
    virtual void repaint_after(std::uint64_t window, double seconds) = 0;

  private:
    void note_repaint_cause(const RepaintCause& at) { ++causes_[{repaint_cause_file(at.file), at.line}]; }
    std::map<std::pair<std::string, std::uint32_t>, std::uint64_t> causes_;
};

// The answer of a platform file dialog, which runs off the UI thread: polled each frame until it gives
// the chosen paths (empty: cancelled); never polled again after that.
class PendingPaths {
  public:
    virtual ~PendingPaths() = default;
    virtual std::optional<std::vector<std::string>> poll() = 0;
};
using DialogHandle = std::shared_ptr<PendingPaths>;

// The host's services the interface calls out to.
struct PlatformServices {
    // File dialogs: title (translated), extensions without dots; a null handle when the host has no
    // such dialog.
    std::function<DialogHandle(std::string_view title, const std::vector<std::string>& extensions)>
        pick_files_dialog;
    std::function<DialogHandle(std::string_view title, const std::vector<std::string>& extensions)>
        pick_file_dialog;
    std::function<DialogHandle(std::string_view title, std::string_view default_name,
                               const std::vector<std::string>& extensions)>
        save_file_dialog;
    std::function<DialogHandle(std::string_view title)> pick_folder_dialog;
    std::function<void()> save_preferences;
    std::function<bool()> system_reduces_motion;
    std::function<void(std::string_view url)> open_url;
    std::function<void(const std::string& path)> reveal_in_folder;
    std::function<void(std::string_view text)> clipboard_set_text;
    // The text for every program, and the layers in this program's own form for another of its windows.
    std::function<void(std::string_view text, std::string_view layers)> clipboard_set_layers;
    std::function<std::optional<std::string>()> clipboard_text;
    std::function<std::optional<std::string>()> clipboard_html;
    // Straight RGBA rows from the top.
    std::function<void(std::uint32_t width, std::uint32_t height, const std::vector<std::uint8_t>& rgba)>
        clipboard_set_image;
    std::function<std::optional<ClipboardImage>()> clipboard_image;
    // When set, a paste reads the clipboard through this instead of the three readers above: it answers
    // at once for the program's own clipboard and off the UI thread for another program's.
    std::function<std::shared_ptr<PendingClipboard>()> clipboard_read;
    // The first controller's held buttons, bit i for the player's button i (A … Right, then Home as 16).
    std::function<std::uint32_t()> gamepad_buttons;
    // Final recovery copies of the unsaved documents at once (after a caught failure of the interface).
    std::function<void(engine::Session&)> flush_recovery;
};

struct AppState;
struct PlayerState;

enum class ToastPhase : std::uint8_t { none, fresh, shown, timing };

struct StatusMessage {
    std::string text;
    ToastPhase phase = ToastPhase::none;
    double start = 0;  // input clock when timing began
};

enum class RightTab : std::uint8_t { design, prototype, inspect };
enum class LeftTab : std::uint8_t { layers, assets };
enum class HomeSection : std::uint8_t { recents, templates, online };

// A pending keyboard-focus move between the interface regions.
struct FocusByRegions {
    std::int32_t step = 0;
    bool operator==(const FocusByRegions&) const = default;
};
struct FocusToRegion {
    std::string name;
    bool operator==(const FocusToRegion&) const = default;
};
using FocusMove = std::variant<std::monostate, FocusByRegions, FocusToRegion>;

struct CommentDraft {
    double x = 0, y = 0;  // document coordinates
    std::string text;
    bool take_focus = false;  // just opened: its field takes the keyboard in the next frame
};

struct PresentationOptions {
    std::string scale = "fit";
    bool device_frame = true;
    bool hotspot_hints = true;
    bool inspect = false;
    bool comments = false;  // the Present view's comment pins
};

// Interface settings that automation sets through `ui.set` and reads in the UI-state report, kept for
// the panels that show them.
struct InterfaceSettings {
    std::string focus_region = "canvas";  // "toolbar", "layers", "canvas" or "properties"
    bool focus_by_keyboard = false;
    std::string focus_control;          // the focused control's accessible name as the last frame recorded it
    bool context_select_layer = false;  // the toolkit memory's "ctx_select_layer_ask"
    bool icon_gallery = false;
    std::string comment_filter = "open";  // the panel rests on Open
    std::string comment_sort = "date";
    std::string comment_search;
    std::optional<std::string> layer_filter;  // on, with its text
    std::uint64_t collapse_layers = 0;        // asks of the layer tree to collapse everything, counted
    std::string home_search;
    std::string home_recents_view = "grid";
    std::string home_recents_sort = "modified";
    std::string home_recents_order = "desc";
    std::string template_search;
    std::uint8_t template_kind_filter = 255;  // every kind
    bool export_preview = false;              // the Export section's preview is open
    std::uint64_t frames_drawn = 0;           // since the frame statistics were reset
    // The places that asked for repaints, (file, line) → count.
    std::map<std::pair<std::string, std::uint32_t>, std::uint64_t> repaint_causes;
    // The interface scale: the zoom applied and the pixels per point drawn; `limited` when the zoom was
    // lowered below the preference to fit the window.
    double ui_zoom = 1;
    double ui_drawn = 1;
    bool ui_scale_limited = false;
    // A `ui.set` of `protoEditor` for the Prototype tab's next frame: (layer, interaction index) opens
    // the interaction editor there, an empty value closes it.
    std::optional<std::optional<std::pair<std::uint64_t, std::uint64_t>>> proto_editor_request;
    // A `ui.set` of `typeSettings` for the text section's next frame: the tab ("Basics", "Details",
    // "Variable") opens the type settings window there, an empty text closes it.
    std::optional<std::string> type_settings_request;
};

struct WindowInterfaceState;

struct WindowRecord {
    std::uint64_t id = 0;
    std::vector<std::uint64_t> documents;  // tab ids the window shows
    std::optional<std::uint64_t> active_document;
    std::uint64_t viewport = 0;  // the toolkit's window showing it; 0 until one is made
    // The window's own interface state while another window is drawn (never null for a window made by
    // open_in_new_window).
    std::shared_ptr<WindowInterfaceState> state;
    // The outer window's place and the inner size (points) the platform reported last.
    std::optional<std::pair<int, int>> position;
    std::optional<std::pair<int, int>> size;
    // The greatest tab id open when the window's frame began: newer tabs are the window's.
    std::uint64_t newest_tab_at_frame = 0;
    // The window system asked the window to close; its next frame starts the close.
    bool close_asked = false;
};

// The toolkit's id of a window: the root for the main window (0), else the key ("brendosta_window", n).
std::uint64_t window_viewport_id(std::uint64_t serial);

// What a tool window shows: a window of the host that gets a native window of its own.
enum class ToolWindowKind : std::uint8_t { more_info, local_variables, variable_details, presentation };

// A tool window: drawn from the state of the window that opened it (`owner`, 0 = the main window), and
// closed when that state no longer asks for it.
struct ToolWindowRecord {
    std::uint64_t id = 0;  // from the windows' serial counter
    ToolWindowKind kind = ToolWindowKind::more_info;
    std::uint64_t owner = 0;
    std::optional<std::pair<int, int>> position;  // the outer window's, screen points
    std::pair<int, int> size{480, 240};
    bool resizable = false;
    // The window system asked the window to close; its next frame closes what it shows.
    bool close_asked = false;
    // The document the window showed in its last frame: another one asks for a repaint.
    const void* shown = nullptr;
};

// Where a kind of tool window was last, kept for its next opening and the next session.
struct ToolWindowPlace {
    std::optional<std::pair<int, int>> position;
    std::pair<int, int> size{0, 0};
    bool operator==(const ToolWindowPlace&) const = default;
};

struct PreviewMemo {
    std::string command;
    json::Json params;
    std::uint64_t revision = 0;
};

struct CanvasTimings {
    std::optional<double> preview_latency_ms;
    std::optional<double> refine_latency_ms;
    // "full", "partial" (with the pixels drawn again) or "reused"; none before the first refined image.
    std::optional<std::string> render_work;
    std::uint64_t render_pixels = 0;
    std::optional<double> render_ms;
};

// The canvas report's "renderWork" entry.
json::Json render_work_json(const CanvasTimings& t);

// A completion of a command answered later: called at most once, on the UI thread.
using Completion = std::function<void(AppState&, Toolkit*, const json::Json& answer)>;
struct PendingCommand {
    std::string id;
    Completion completion;
};

// A control client waiting for the end of a plug-in run; told at `answer_by` that the run goes on.
struct ControlRunWaiter {
    ControlRequest request;
    std::chrono::steady_clock::time_point answer_by;
};

// A control client's `engine.execute` of a plug-in run that goes on between frames: its clients are
// answered with the run's report when the session's run ends, or told that it was cancelled. A client
// still waiting when its time is up is told that the run goes on and given the run's id, with which it
// waits again (`plugin.run` with `run`) and never starts a second run.
struct ControlPluginRun {
    std::string run;      // its id
    std::string plugin;   // the run's name
    json::Json warnings;  // the call's own warnings, for its answer (null: none)
    std::vector<ControlRunWaiter> waiting;
};

// How a run started by a control client ended, for a client that asks for it by its id.
struct EndedControlRun {
    std::string run;
    ControlOutcome outcome;
};
inline constexpr std::size_t kKeptControlRunEnds = 16;

// How a run of a command that may wait for a server ends: an answer now, later, or an error.
struct AnswerLater {};
using DeferrableOutcome = std::variant<json::Json, AnswerLater, engine::EngineError>;
using DeferrableRunner =
    std::function<DeferrableOutcome(engine::Session&, std::string_view id, const json::Json& params)>;
// The default runner: the command runs once; a command that waits for a server answers later.
DeferrableOutcome run_deferrable_command(engine::Session& s, std::string_view id, const json::Json& params);

// Forgets the engine's runs of a command that wait for a server: their answers then find nobody.
void drop_parked_runs(engine::Session& s, std::string_view id);

// Hooks of the interface subsystems that carry out interface requests and are built elsewhere; an empty
// hook does nothing.
using RequestHook = std::function<void(AppState&, const json::Json& params)>;

// The one file dialog the interface waits for, and what to do with its answer.
struct PendingDialog {
    bool bound = false;  // bound to the document tab `document`
    std::uint64_t document = 0;
    DialogHandle handle;
    std::function<void(AppState&, std::vector<std::string> paths)> then;
    std::uint64_t window = 0;
};

struct AppState {
    engine::Session session;
    PlatformServices platform;
    Toolkit* toolkit = nullptr;  // none before the first frame
    engine::SharedAccessGuard access;

    StatusMessage status;
    std::optional<std::string> last_error;
    std::vector<std::uint64_t> missing_fonts;  // document ids waiting for the missing-fonts check

    // Windows: the secondary windows, the one being drawn (0 = main), the default control target.
    std::vector<WindowRecord> windows;
    std::uint64_t current_window = 0;
    std::uint64_t focused_window = 0;
    std::vector<std::uint64_t> windows_to_close;
    std::uint64_t window_serial = 0;  // the last serial given; serials are never reused
    std::vector<ToolWindowRecord> tool_windows;
    std::map<ToolWindowKind, ToolWindowPlace> tool_window_places;
    // The main window's tab, remembered while an extra window is drawn.
    std::optional<std::uint64_t> main_active_tab;
    // A screen reader is connected (the shell sets it each frame): files then stay tabs of the main window.
    bool screen_reader_running = false;
    // "window.new", "window.focus" and "window.fullscreen" for the window manager.
    std::vector<engine::UiRequest> window_requests;
    bool quitting = false;
    bool quit_confirmed = false;
    // The close of tabs, a window or the application that asks about unsaved changes.
    CloseFlow close_flow;

    // Saves: started by the host's save service (a flag: show the file's name on success); when empty,
    // by the saving module's dispatch_saves.
    std::function<void(AppState&, bool show_name)> start_saves;
    // Background saves (one thread per job, one job per document at a time) and automatic saves.
    std::vector<RunningSave> running_saves;
    std::vector<DeferredSave> deferred_saves;
    AutosaveTimer autosave_timer;
    std::vector<AutosaveThread> autosave_threads;
    // Tabs whose automatic saves stopped because their file changed on disk, with what the tab knew of the
    // file then: they go on once the tab has written or read the file anew.
    std::map<std::uint64_t, std::optional<engine::DiskState>> autosave_stopped;
    // The question after a save refused over a file that changed on disk.
    std::optional<ChangedOnDiskPrompt> changed_on_disk;
    // Where the long plug-in run's notice drew its Cancel (x0, y0, x1, y1); zeros while none is drawn.
    std::array<float, 4> plugin_run_cancel{};
    ThreadStarter start_thread = start_save_thread;
    SaveRunner run_save = engine::run_save_job;

    std::optional<PendingDialog> pending_dialog;
    std::vector<PendingCommand> pending_commands;
    DeferrableRunner deferrable = run_deferrable_command;
    // Cancels the engine's parked runs of a command.
    std::function<void(engine::Session&, std::string_view id)> cancel_parked = drop_parked_runs;

    std::vector<ControlRequest> control_requests;  // at most kMaxControlRequests
    std::optional<ControlPluginRun> control_plugin_run;
    std::vector<EndedControlRun> ended_control_runs;  // the latest kKeptControlRunEnds, oldest first
    std::uint64_t control_runs_started = 0;
    // How long a control client waits for a plug-in run's end before it is told the run goes on.
    std::chrono::milliseconds plugin_run_answer_wait = kPluginRunAnswerWait;
    // Input that automation queued for the main window; the shell hands it to the window each frame.
    std::vector<ui_support::InputEvent> pending_input;
    // The click count of `ui.input`'s presses, across requests.
    ui_support::ClickCounter synthetic_clicks;
    // With a window that says when its input is applied, ui.input is answered only then (the shell sets
    // the flag and answers them).
    bool defer_input_answers = false;
    struct InputAnswer {
        ControlRequest request;
        json::Json result;
        std::optional<std::uint64_t> handed_at;  // the frame whose end handed the events to the window
    };
    std::vector<InputAnswer> input_answers;

    std::optional<PreviewMemo> preview_memo;
    bool preview_kept = false;

    InterfaceSettings settings;
    RightTab right_tab = RightTab::design;
    RightTab right_tab_seen = RightTab::design;
    LeftTab left_tab = LeftTab::layers;
    bool left_collapsed = false;
    bool version_history_open = false;
    VersionForm version_form;
    VersionPanelState version_panel;
    // The open branch review window.
    std::optional<BranchReviewState> branch_review;
    // Which annotations the canvas shows, and the annotated layers of the current page.
    AnnotationFilter annotation_filter;
    AnnotatedLayersCache annotated_layers;
    bool team_libraries_open = false;
    bool shortcuts_shown = false;
    bool palette_open = false;
    double left_width = 240;
    double right_width = 240;
    FocusMove focus_move;
    bool home_shown = false;
    HomeSection home_section = HomeSection::recents;
    PresentationOptions presentation;
    // The prototype preview pane's player, while the pane is open.
    std::shared_ptr<PlayerState> preview_player;
    // The presentation's player, while presenting.
    std::shared_ptr<PlayerState> presenter;
    // A presentation put aside while Home or a file is looked at; the title bar's Present tab resumes it.
    std::shared_ptr<PlayerState> stashed_presenter;
    std::optional<CommentDraft> comment_draft;
    // The open thread, its reply and edit, mention suggestions and the pin drag (ui/panels/comments).
    CommentUiState comments;
    // Dev mode: the annotation filter, the compare window, its lists and caches (ui/panels/dev).
    DevModeState dev;
    // The live session's people: pointers and chats seen on the canvas, the cursor-chat box (ui/panels/live).
    PeopleLiveState live_people;
    // The keyboard selection box on the canvas, in document coordinates.
    std::optional<geom::Rect> selection_box;
    // The first digit of a two-digit opacity typed on the canvas, with the input time it came at.
    std::optional<std::pair<int, double>> last_opacity_digit;
    // The canvas's context menu: where it opened (screen points) and the layers it acts on.
    struct ContextMenu {
        float x = 0, y = 0;
        std::vector<engine::NodeId> ids;
        // The layer of the "Select layer" row the pointer or the keyboard rests on: the canvas outlines it.
        std::optional<engine::NodeId> candidate{};
    };
    std::optional<ContextMenu> context_menu;
    std::optional<ColorPickerTarget> color_picker_target;
    // The Plugins window and the open plug-in command form (ui/panels/plugins).
    PluginsUiState plugins;
    // A widget of the right panel's body to bring into view on its next frame.
    std::optional<std::uint64_t> right_scroll_target;
    // An image file chosen for the picker's paint, being read.
    std::optional<PickedImageRead> picked_image;
    // The open style picker, the folders its list shows collapsed and whether it shows tiles.
    std::optional<StylePickerRequest> style_picker;
    std::set<std::string> collapsed_style_groups;
    bool styles_as_grid = false;
    std::optional<VariablesWindowState> variables_window;  // the "Local variables" window, while open
    // Sharing, joining, publishing and the online files (ui/panels/live).
    LiveShareState live_share;
    // The main menu, the palette and the pending paste (ui/menus).
    MenusState menus;
    // The left panel's tree, pages section and rail.
    LeftPanelState left_panel;
    // The report of the last open or import that made one, with the document id of the tab it belongs to.
    std::optional<std::pair<ImportReport, std::optional<std::uint64_t>>> import_report;
    // The dialog host's windows (ui/dialogs/host): each is open exactly while its field is set.
    bool about_open = false;
    bool more_info_open = false;
    bool preferences_open = false;
    bool export_dialog_open = false;
    model::PrintSettings export_print_options;  // the Export dialog's, kept between openings
    // The Home screen's recent files and their reader, made when Home first shows.
    std::shared_ptr<HomeRecents> home_recents;
    std::optional<FindReplaceState> find_replace;
    std::optional<BatchRenameState> batch_rename;
    std::optional<CommandPrompt> command_prompt;
    std::optional<ColorProfile> color_profile_choice;
    std::optional<MissingFontsWindow> missing_fonts_window;
    // Dropped files waiting to be opened or imported (ui/pending_open), and the frames their notice was
    // drawn on.
    std::vector<PendingOpen> pending_opens;
    std::uint8_t pending_open_frames = 0;

    // Interface requests whose targets live in subsystems of their own, by request name.
    std::map<std::string, RequestHook, std::less<>> request_hooks;

    // The warning record of a failed command; the default writes the log.
    std::function<void(const std::string&)> log_warning;

    double frame_ms = 0;
    // Input-clock time of the next version checkpoint of the open documents; 0 before the first frame.
    double autosave_deadline = 0;

    // A frame label renamed in place over the canvas: the layer, and 2 idle, 1 starting (the field takes
    // the focus), 0 editing.
    struct LabelRename {
        engine::NodeId layer = 0;
        int mode = 2;
    } label_rename;

    // The canvas of the main window this frame: its rectangle in points (left, top, right, bottom) and
    // whether it shows the refined image (false: a quick preview; none: no image).
    std::array<float, 4> canvas_rect{};
    // The regions drawn this frame (points): the sidebar rail and the left panel together, and the right
    // panel; none while a region is not drawn.
    std::optional<geom::Rect> left_region_rect;
    std::optional<geom::Rect> right_region_rect;
    std::optional<bool> canvas_refined;
    // How long the last preview and the last refined image took from request to screen (ms), and how
    // the last refined image was drawn with its render time.
    CanvasTimings canvas_timings;
};

// The interface state that each window has of its own: the copy in AppState belongs to the window being
// drawn, a window's record keeps its own meanwhile. The quit confirmation and the rest stay shared.
// clang-format off
#define BRENDOSTA_WINDOW_FIELDS(X)                                                                  \
    X(status) X(right_tab) X(right_tab_seen) X(left_tab) X(left_collapsed)                           \
    X(version_history_open) X(version_form) X(branch_review) X(team_libraries_open)                  \
    X(shortcuts_shown) X(palette_open) X(focus_move) X(home_shown) X(home_section)                   \
    X(selection_box) X(context_menu) X(color_picker_target) X(right_scroll_target) X(style_picker)   \
    X(variables_window) X(about_open) X(more_info_open) X(preferences_open)                          \
    X(export_dialog_open) X(find_replace) X(batch_rename) X(command_prompt) X(label_rename)          \
    X(canvas_rect) X(left_region_rect) X(right_region_rect) X(canvas_refined) X(canvas_timings)
// clang-format on
struct WindowInterfaceState {
#define BRENDOSTA_WINDOW_FIELD(name) decltype(AppState::name) name{};
    BRENDOSTA_WINDOW_FIELDS(BRENDOSTA_WINDOW_FIELD)
#undef BRENDOSTA_WINDOW_FIELD
    bool main_menu_open = false;
    std::optional<std::string> main_menu_request;
    PaletteState palette;
};
// Exchanges every per-window field between the application state and the record.
void swap_window_interface(AppState& app, WindowInterfaceState& state);

AppState app_state_new(engine::Session session, PlatformServices platform);

// The tab the window shows, none when no tab is open.
inline const engine::DocumentTab* active_tab(const AppState& app) {
    return app.session.active < app.session.tabs.size() ? &app.session.tabs[app.session.active] : nullptr;
}
inline engine::DocumentTab* active_tab(AppState& app) {
    return app.session.active < app.session.tabs.size() ? &app.session.tabs[app.session.active] : nullptr;
}

// ---- The command runner

// Runs the command, carries out what it asked of the interface and starts its saves, then reports a
// failure; the answer, or none when it failed.
std::optional<json::Json> run_ui_command(AppState& app, std::string_view id, json::Json params);
// The same with a file given beside the parameters (a dropped file's bytes as read).
std::optional<json::Json> run_ui_command(AppState& app, std::string_view id, json::Json params,
                                         engine::FileBytes file);
// For opening and importing files: also queues the missing-fonts check of what was opened.
std::optional<json::Json> run_command_with_report(AppState& app, std::string_view id,
                                                  const json::Json& params);
// What run_command_with_report keeps of an answer: the import report and the missing-fonts check.
void store_import_report(AppState& app, std::string_view id, const json::Json& params,
                         const json::Json& answer);
void report_command_error(AppState& app, std::string_view id, const engine::EngineError& error);
// Starts what can start of the session's queue and of the deferred saves (ui/files/background_saves).
// `show_name`: the jobs came from Save as (their success names the file).
void dispatch_saves(AppState& app, bool show_name);

// ---- Status line

void set_status(AppState& app, std::string_view text);
void set_status_owned(AppState& app, std::string text);
void set_error_status(AppState& app, std::string text);
void show_recovery_notice(AppState& app, std::size_t count);

bool motion_reduced(const AppState& app);
// A new-comment draft does not outlive a switch to another tool.
void after_tool_set(AppState& app, std::string_view id, bool succeeded);
// Leaving the design tab while the pen is active goes back to the move tool, once per switch.
void follow_right_tab_tool(AppState& app);

}  // namespace brendosta::ui
