#pragma once
// The engine's whole state: open documents as tabs with their selection, view, history and previews,
// the requests commands leave for the host, the journal, and the live-session table.

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/clipboard.h"
#include "engine/errors.h"
#include "engine/library/library_cache.h"
#include "engine/live/live_entry.h"
#include "engine/live/live_link.h"
#include "engine/live/presence_records.h"
#include "engine/save_job.h"
#include "engine/step_ring.h"
#include "engine/tool_state.h"
#include "geom/geom.h"
#include "json/value.h"
#include "model/document.h"
#include "model/vector_network_edit.h"
#include "plugin/manifest.h"

namespace brendosta::plugin {
class PluginInstance;
}

namespace brendosta::engine {

class InviteSchemeRegistrar;

using model::NodeId;
// One shared, immutable document state. Two holders of the same pointer hold an unchanged document.
using Snapshot = std::shared_ptr<const model::Document>;

Snapshot make_snapshot(model::Document doc);

struct UndoEntry {
    std::string label;
    std::vector<NodeId> selection;
    Snapshot document;
    NodeId page = 0;
    // The branch a merge step merged: undoing the step makes it active again, redoing it merged.
    std::optional<std::string> merged_branch{};
};

struct History {
    // Rings: a full history drops its oldest step without moving the others or allocating.
    StepRing<UndoEntry> undo;  // top = back
    StepRing<UndoEntry> redo;
    std::size_t limit = 1000;  // 0 acts as 1
    // The node trees of dropped steps, let go of over the steps that follow.
    base::StagedRelease dropped;
};

struct Gesture {
    std::string label;
    std::vector<NodeId> selection;
    Snapshot document;
};

struct UiRequest {
    std::string name;
    json::Json params;
};
// The parameters a command ran with. The repeat memory and the journal share one copy; never null.
using SharedParams = std::shared_ptr<const json::Json>;
// The bytes of a file a command is given beside its parameters by the program running it (the editor
// hands a dropped file over as read, never as Base64 text): shared, never copied. Only a caller in this
// process can give them; a command that arrives as JSON never has any.
using FileBytes = std::shared_ptr<const model::ImageBytes>;

struct JournalEntry {
    std::string command;
    SharedParams params = std::make_shared<const json::Json>();
    std::size_t bytes = 0;  // the estimated size the entry holds (journal entries only)
    // The file the command was given (the repeat memory only: such commands are never journalled).
    FileBytes file{};
};

// An input-method composition shown at the caret; never part of the document until committed.
struct TextPreedit {
    std::string text;        // no control characters, at most 1000 characters
    std::size_t cursor = 0;  // characters into `text`
    bool operator==(const TextPreedit&) const = default;
};
struct TextEditState {
    NodeId node = 0;
    std::size_t caret = 0;
    std::size_t anchor = 0;
    bool created = false;  // the layer was made for this edit
    std::optional<TextPreedit> preedit;
};
// The point a selection rotates about, kept for the selection it was set for.
struct RotationOriginState {
    enum class Kind : std::uint8_t { unset, automatic, custom };
    Kind kind = Kind::unset;
    geom::Point custom;  // in the first selected layer's own coordinates
    std::vector<NodeId> selection;
    bool shown = false;
};

// The point selection of an edited layer that is not the active one.
struct LayerSelection {
    std::vector<std::size_t> selected_vertices;
    std::vector<std::size_t> selected_segments;
    NodeId layer = 0;
    bool operator==(const LayerSelection&) const = default;
};

// Vector edit mode of one tab: the edited layers, what is selected in each, the tool and the pen's open
// end. Not saved and not part of the undo history.
struct VectorEditState {
    std::optional<std::size_t> anchor;  // the open end of the pen's path
    std::optional<geom::Vec2> anchor_handle;
    std::optional<std::size_t> width_point;
    std::optional<std::size_t> region_hover;
    std::vector<std::size_t> selected_vertices;
    std::vector<std::size_t> selected_segments;
    std::vector<model::HandleRef> selected_handles;
    std::vector<LayerSelection> others;
    std::vector<std::size_t> regions;
    std::vector<std::size_t> region_vertices;  // selected because their region was
    NodeId layer = 0;                          // the active edited layer
    std::uint64_t network_hash = 0;            // of the network when regions were last selected
    VectorTool tool = VectorTool::move;
    bool operator==(const VectorEditState&) const = default;
};

struct SavedVersion {
    std::string id;
    std::string name;
    std::optional<std::string> description;
    Snapshot document;
    std::uint64_t time = 0;  // Unix seconds
    bool is_auto = false;    // made by autosave
};
// A tab's saved versions, oldest first. Every edit goes through these functions and takes a fresh
// revision from one counter for all lists, so two lists with the same revision hold the same versions:
// a view keeps what it made from the list for as long as the revision stays.
class VersionList {
  public:
    VersionList() = default;
    VersionList(std::vector<SavedVersion> versions);  // NOLINT: lists of records convert
    VersionList(const VersionList&) = default;
    VersionList& operator=(const VersionList&) = default;
    VersionList(VersionList&& other) noexcept;
    VersionList& operator=(VersionList&& other) noexcept;
    VersionList& operator=(std::vector<SavedVersion> versions);

    const std::vector<SavedVersion>& items() const { return items_; }
    operator const std::vector<SavedVersion>&() const { return items_; }  // NOLINT
    std::uint64_t revision() const { return revision_; }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    const SavedVersion& operator[](std::size_t i) const { return items_[i]; }
    const SavedVersion& front() const { return items_.front(); }
    const SavedVersion& back() const { return items_.back(); }
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

    void push_back(SavedVersion v);
    void erase(std::size_t index);
    void clear();
    // Changes the version at `index` in place.
    template <class Edit>
    void edit(std::size_t index, Edit&& edit) {
        std::forward<Edit>(edit)(items_.at(index));
        bump();
    }

  private:
    void bump();
    std::vector<SavedVersion> items_;
    std::uint64_t revision_ = 0;  // 0: never edited, and so empty
};

enum class BranchState : std::uint8_t { active, merged, archived };
struct BranchRecord {
    std::string id;
    std::string name;
    Snapshot document;  // the branch's head: its current content
    std::vector<SavedVersion> versions;
    // The main file as it was when the branch was made or last updated from main: what a merge
    // compares both sides with.
    Snapshot base{};
    std::uint64_t time = 0;  // made at, Unix seconds
    // The client id space the branch makes new layers in, apart from main's and other branches'.
    std::uint32_t client = 0;
    BranchState state = BranchState::active;
};
struct BranchLink {
    std::uint64_t tab = 0;
    std::string branch;
};

struct VersionPreview {
    std::string version;
    std::string name;
    std::vector<NodeId> selection;
    Snapshot current;
    NodeId page = 0;
    std::optional<std::string> restore_note;  // kept by the version commands
};

// Derived state that belongs to one exact selection (in order) or one set of selected ids.
struct SelectionState {
    std::vector<NodeId> made_for;
    json::Json data;
};

struct ViewState {
    double center_x = 0;
    double center_y = 0;
    double zoom = 1;
    double width = 1200;
    double height = 800;
    // Pixel preview: rendered pixels per page pixel, 1 or 2.
    std::uint8_t pixel_scale = 1;
    bool canvas_extra = true;  // on, no toggle row
    bool pixel_grid = true;
    bool layout_grids = true;
    bool rulers = false;
    bool outlines = false;
    bool outlines_selection = false;
    bool outlines_hidden = false;
    bool outlines_object_bounds = false;
    bool mask_outlines = false;
    bool pixel_preview = false;  // `view.pixelPreview`, no toggle row
    bool slices = false;
    bool comments = true;
    bool multiplayer_cursors = true;
    bool frame_outlines = false;
    bool proof_srgb = false;
    bool snap_geometry = true;
    bool snap_objects = true;
    bool snap_pixel = true;
    bool ui_hidden = false;  // `view.toggleUi`, no toggle row
};

struct ViewToggle {
    std::string_view command;
    bool ViewState::*field;
    bool remembered;
};
extern const std::array<ViewToggle, 16> kViewToggles;

// The layers the last duplicate on a tab copied and their copies, in the same order.
struct LastDuplicate {
    std::vector<NodeId> sources;
    std::vector<NodeId> copies;
};

struct DocumentTab {
    Snapshot document;
    std::vector<NodeId> selection;
    History history;
    Snapshot saved;
    std::optional<std::string> path;
    // The file at `path` as last read or written: a save over a file that differs from it asks first.
    std::optional<DiskState> on_disk;
    std::optional<Gesture> gesture;
    std::optional<TextEditState> text_edit;
    std::optional<VectorEditState> vector_edit;
    VersionList versions;
    std::vector<BranchRecord> branches;
    std::optional<BranchLink> branch_of;
    std::optional<VersionPreview> preview;
    Snapshot text_preview;
    Snapshot autosave_mark;
    Snapshot restore_point;       // the document when a version was last restored
    std::optional<NodeId> focus;  // the layer of focus view
    RotationOriginState rotation_origin;
    std::optional<SelectionState> selection_state;
    std::optional<SelectionState> selection_group;
    std::optional<std::pair<NodeId, std::size_t>> guide;
    std::optional<LastDuplicate> last_duplicate;
    std::optional<NodeId> hovered;  // the layer a click would select, outlined by the canvas
    ViewState view;
    NodeId page = 0;
    std::uint64_t revision = 1;
    std::uint64_t id = 0;
    bool extra_dirty = false;
    bool toggles_applied = false;
    // Reopened from a recovery copy, its recovered changes not saved yet: the tab bar marks it until it
    // has nothing unsaved.
    bool recovered = false;
};

// The sharing server the program ships with; `pref.publishServer` falls back to it.
inline constexpr std::string_view kBuiltInPublishServer = "wss://share.pelto.app/";

struct Preferences {
    std::map<std::string, bool, std::less<>> view_toggles;
    std::string theme = "system";  // "light", "dark" or "system"
    std::string language = "system";
    std::string user_name = "You";
    std::string publish_server = std::string(kBuiltInPublishServer);  // empty: online sharing off
    double nudge_small = 1;                                           // page units of an arrow key
    double nudge_big = 10;                                            // with Shift
    double ui_scale = 1;  // relative to the system's display scale
    bool rename_duplicates = false;
    bool keep_tool = false;
    bool highlight_on_hover = true;
    bool number_keys_opacity = true;
    bool show_dimensions = true;
    bool reduce_motion = false;
    bool auto_save = false;
    bool start_on_home = false;
    bool getting_started_dismissed = false;
    std::optional<bool> invite_links;      // invite links open in this app; none: the user has not chosen
    std::vector<OnlineFile> online_files;  // at most kMaxOnlineFiles after an update
};

enum class Tool : std::uint8_t {
    move,
    scale,
    hand,
    frame,
    section,
    slice,
    rectangle,
    line,
    arrow,
    ellipse,
    polygon,
    star,
    pen,
    pencil,
    text,
    comment,
    eyedropper,
    shapeBuilder
};
inline constexpr std::array<std::string_view, 18> kToolNames = {
    "move",    "scale",   "hand", "frame", "section", "slice", "rectangle", "line",       "arrow",
    "ellipse", "polygon", "star", "pen",   "pencil",  "text",  "comment",   "eyedropper", "shapeBuilder"};

// The snap targets of the vector pointer tools, kept while the document, page, excluded layer and excluded
// points stay the same so that a drag does not collect them again at every move.
struct SnapCache {
    Snapshot document;  // the very snapshot they were collected from
    NodeId page = 0;
    std::optional<NodeId> excluded_layer;
    std::vector<geom::Point> excluded_points;
    std::shared_ptr<const SnapContext> targets;
};

struct ToolState {
    Tool current = Tool::move;
    Interaction interaction;
    Cursor cursor;
    CanvasOverlay overlay;
    std::optional<model::Brush> pencil_brush;
    std::uint8_t scale_anchor_column = 1;  // 0 left, 1 centre, 2 right
    std::uint8_t scale_anchor_row = 1;     // 0 top, 1 middle, 2 bottom
    // The last drag of the interaction in progress: an equal one is dropped.
    std::optional<CanvasPointerEvent> last_drag;
    std::optional<VariableWidthDrag> width_drag;
    VectorHover vector_hover;
    std::optional<SnapCache> snap_cache;  // serves whichever tab is active
    std::optional<PenPath> pen;
    // The latest shape-builder analysis, the regions it highlights and what a click does.
    std::shared_ptr<const ShapeBuilderAnalysis> shape_builder;
    std::vector<std::size_t> shape_builder_hover;
    bool shape_builder_remove_mode = false;
    bool shape_builder_remove_shown = false;
    // Colours the eyedropper picked, newest first, without repeats.
    std::vector<model::Color> recent_colors;
    std::optional<std::string> status_message;  // the status area's line
    // The frame name labels the canvas draws, in drawing order (the last on top).
    std::vector<LabelQuad> label_quads;
    // Set by the interface while its dev mode panel shows: the hover measures without Alt.
    bool dev_mode = false;
};
inline constexpr std::size_t kMaxRecentColors = 16;

struct Session;
struct PluginRunInProgress;

// One background job of the session, driven by `poll_background_jobs`: each poll runs one step of `work`,
// which appends to `results` and answers true when the job is finished; the results gathered go to
// `collect` on the thread that owns the session. Dropping the record abandons the work.
struct JobRecord {
    std::string name;  // the id of the command it runs
    std::uint64_t number = 0;
    std::optional<std::uint64_t> tab;
    std::function<bool(JobRecord&)> work;
    std::vector<json::Json> results;
    std::function<void(Session&, std::vector<json::Json> results)> collect;
};

// A tab restored after a crash while it was in a live session, waiting for its entry to be joined again.
struct RecoveredItem {
    DocumentTab tab;
    std::uint64_t entry = 0;
    SessionIdentity identity;  // of the session the recovery copy was made in
};

struct LiveTable {
    std::map<std::uint64_t, LiveEntry> entries;  // by entry id
    LiveEntry local;                             // the session-wide local state
    std::vector<RecoveredItem> recovered;
    std::shared_ptr<LiveLink> link;  // the network side; none in hosts without live sessions
    // The system's registration of pelto:// links; none in hosts that can't register them (the CLI).
    std::shared_ptr<InviteSchemeRegistrar> invite_registrar;
    std::uint64_t last_session_id = 0;  // the id most recently handed out
    bool online_files_changed = false;  // the host saves the preferences and clears it
    // Servers that failed the last refresh of the online files; replaced per server, never saved.
    std::map<std::string, ServerProblem, std::less<>> online_problems;
};

// A command waiting for a server answer, run again from the start as each answer arrives.
struct PendingServerCommand {
    std::optional<std::uint64_t> tab;  // the document id of the tab active at its first run
    std::string command;
    std::vector<std::pair<ServerRequest, ServerAnswer>> answers;  // in arrival order
    std::optional<ServerRequest> awaiting;                        // running in the background
    json::Json params;
    std::uint64_t request_id = 0;  // the same for all passes
};

// Present only while a pending command runs: its answers, which of them this pass used, and the request
// it started.
struct ReplayContext {
    std::vector<std::pair<ServerRequest, ServerAnswer>> answers;
    std::vector<bool> used;
    std::optional<ServerRequest> awaiting;
};

struct FinishedCommand {
    std::string command;
    CommandResult result;
};

struct ServerReplay {
    std::vector<PendingServerCommand> pending;  // in order of registration
    std::deque<FinishedCommand> finished;       // taken oldest first by the frame update
    std::optional<ReplayContext> context;
    std::uint64_t current_request = 0;
    std::uint64_t request_counter = 0;
};

// A panel a plug-in keeps open: the instance that showed it runs again on every event of its controls.
struct OpenPanel {
    std::shared_ptr<plugin::PluginInstance> instance;
    plugin::Manifest manifest;
    std::string command;
    std::string label;
    std::string title;
    std::vector<plugin::Param> controls;
    json::Json params;
    std::map<std::string, json::Json, std::less<>> values;
};

struct LastPluginRun {
    std::string plugin;
    std::string command;  // the one that ran, never empty
    json::Json params;    // as resolved
};

// Module bytes shared by the cache and the runs and panels that use them.
using PluginModuleBytes = std::shared_ptr<const std::vector<std::uint8_t>>;
using PluginSettings = std::map<std::string, std::map<std::string, json::Json, std::less<>>, std::less<>>;

class CommandRegistry;

struct Session {
    std::vector<DocumentTab> tabs;
    Preferences prefs;
    // The interface's theme as it last told the engine: 0 light, 1 dark, 2 not told yet.
    std::uint8_t dark_ui = 2;
    ToolState tools;
    std::vector<UiRequest> ui_requests;
    // Oldest first; the oldest entries leave without moving the others.
    StepRing<JournalEntry> journal;
    // Holds its command's file, if any, until the next change replaces it.
    std::optional<JournalEntry> repeat;
    // The file given to the handler running now; the dispatcher sets it for that one call, and the
    // commands a handler runs start without it.
    FileBytes given_file;
    // Roots of subtrees the running command rebuilt inside instances itself (a detach, a restored main):
    // the instance edit rules do not judge them. Emptied before every command.
    std::vector<NodeId> rebuilt_in_instances;
    std::size_t journal_bytes = 0;  // the estimated size of the journal's parameters
    // The editor takes `ui_requests` after each command (emit_ui_event adds to them); a host without an
    // interface never does, so the queue keeps only the newest requests and counts those it dropped.
    std::uint64_t ui_requests_dropped = 0;
    Clipboard clipboard;
    // The look of one layer, kept by copy properties and set default properties for the next paste.
    std::optional<json::Json> copied_properties;
    std::optional<std::string> notice;
    std::vector<std::string> recent_files;  // most recent first, at most 20
    std::vector<JobRecord> jobs;
    std::uint64_t job_counter = 0;
    LiveTable live;
    ServerReplay replay;
    // Per-component records kept for one tab at a time; an undo there prunes them.
    std::optional<std::uint64_t> component_records_tab;
    std::map<NodeId, json::Json> component_records;
    std::size_t active = 0;
    // The commands this session runs; none means the process-wide registry. Hosts that embed the engine
    // with a table of their own (and tests) set it.
    const CommandRegistry* registry = nullptr;
    LibraryCache libraries;  // team libraries by path or server link
    // Saves left for the host's save thread, oldest first.
    std::vector<SaveJob> save_jobs;
    // Installed plug-ins in install order, and the modules of those imported without a file.
    std::vector<plugin::InstalledPlugin> plugins;
    std::map<std::string, PluginModuleBytes, std::less<>> plugin_modules;
    std::optional<std::string> plugins_folder;  // where directory installs go; none without one
    // The installed list or the settings changed: the editor saves its preferences and clears it.
    bool plugins_changed = false;
    std::optional<LastPluginRun> last_plugin_run;
    std::vector<OpenPanel> plugin_panels;  // oldest first
    PluginSettings plugin_settings;
    std::string plugin_directory;  // the directory server browsed last, saved with the preferences
    // Set by an interface that draws between the slices of a long plug-in run: a `plugin.run` still
    // running after this long goes on in `plugin_run`, one slice a frame. None: runs end inside the
    // command, as in the console program and the MCP server.
    std::optional<std::chrono::milliseconds> plugin_run_handover;
    // Last, so that it goes first: a run dropped unfinished puts the rest of the session back.
    std::shared_ptr<PluginRunInProgress> plugin_run;

    std::vector<SaveJob> take_save_jobs() { return std::exchange(save_jobs, {}); }
};

// ---- Tabs

EngineResult<DocumentTab*> current_tab(Session& s);
EngineResult<const DocumentTab*> current_tab(const Session& s);
EngineResult<DocumentTab*> current_tab_b(Session& s);
DocumentTab* tab_by_id(Session& s, std::uint64_t id);
// The id of the active tab's document; none without an open tab.
std::optional<std::uint64_t> active_tab_id(const Session& s);

// The snapshot made writable: in place when held only here, else copied (nodes stay shared).
model::Document& document_make_mut(Snapshot& snapshot);
EngineResult<model::Document*> document_mut(Session& s);

std::vector<NodeId> selected_ids(const Session& s);
void set_selection(Session& s, std::vector<NodeId> ids);
void normalize_selection(DocumentTab& tab);

// `tree_checked`: the reader's tree check just found the document sound (OpenResult::tree_checked).
DocumentTab new_tab_from_document(model::Document doc, std::optional<std::string> path = {},
                                  bool tree_checked = false);
// Appends the tab, makes it active and answers its position.
std::size_t append_active_tab(Session& s, DocumentTab tab);
Session session_with_document(model::Document doc);
std::uint64_t next_tab_id();

// ---- View

void zoom_to_fit_page(DocumentTab& tab);
void zoom_view_to_rect(ViewState& view, const geom::Rect& r, double max_zoom);

// ---- Previews, guides, toggles

bool discard_preview(DocumentTab& tab);
DocumentTab tab_with_versions(DocumentTab tab, std::vector<SavedVersion> versions);
DocumentTab tab_with_branches(DocumentTab tab, std::vector<BranchRecord> branches);
std::optional<std::pair<NodeId, std::size_t>> entered_container(const DocumentTab& tab);
void apply_remembered_toggles(Session& s);
// The text preview is dropped and the document before it restored.
void cancel_text_preview(DocumentTab& tab);

const Snapshot& effective_snapshot(const DocumentTab& tab);
bool has_unsaved_changes(const DocumentTab& tab);

// How many undo and redo steps the current tab can take now.
std::size_t undo_count(const DocumentTab& tab);
std::size_t redo_count(const DocumentTab& tab);
json::Json session_summary(const Session& s);

}  // namespace brendosta::engine
