#pragma once
// The file dialog the interface draws itself, for hosts with neither a desktop portal nor a dialog
// program: a folder's entries (folders first, files through the chosen type), a path field, a name field
// when saving, and the overwrite question. This is its model: every user action is a function here, the
// drawing only calls them. Paths typed by the user are checked and normalised; a folder is listed up to a
// bound.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "json/value.h"
#include "ui/files/file_actions.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

inline constexpr std::size_t kPathDialogListLimit = 10'000;
inline constexpr std::size_t kPathLengthLimit = 4095;

// One entry of the dialog's type list: a label and the extensions it lets through (no dots).
struct PathFilter {
    std::string label;
    std::vector<std::string> extensions;
    bool operator==(const PathFilter&) const = default;
};

struct PathEntry {
    std::string name;
    bool folder = false;
    bool operator==(const PathEntry&) const = default;
};

struct PathDialog {
    DialogKind kind = DialogKind::open_one;
    std::string title;  // the English key; translated where it is drawn
    std::vector<PathFilter> filters;
    std::size_t filter = 0;
    std::string home;                 // what "~" stands for
    std::string folder;               // the folder listed: absolute and normalised
    std::string location;             // the path field: the folder, unless the user typed there
    std::string name;                 // saving: the file name field
    std::vector<PathEntry> listed;    // the folder's entries as read, hidden ones too
    std::vector<PathEntry> entries;   // what the list shows: folders, then files of the type, by name
    bool show_hidden = false;         // names starting with "." are shown
    bool nothing_shown = true;        // no entry shows whatever the type: the folder looks empty
    std::uint64_t shown_version = 0;  // a new value for each `entries`, for what the drawing keeps
    bool more = false;                // the folder held more than `list_limit` entries
    std::optional<std::size_t> selected;
    std::vector<std::size_t> marked;  // opening several: the files chosen together, in list order
    std::optional<std::size_t>
        anchor;                // where a Shift+click range starts: the last row clicked without Shift
    bool list_active = false;  // the list was used last (not the name field): Enter acts on it
    std::optional<std::string> error;
    // Opening: a folder holding a file of this name is chosen as it is (Open in it, or on it), not entered.
    std::string folder_marker;
    std::optional<std::string> replace;  // saving: the existing file the overwrite question is about
    std::optional<std::vector<std::string>> answer;  // set once: the chosen paths, empty when cancelled
    std::size_t list_limit = kPathDialogListLimit;
    bool fresh = true;    // the name field takes the keyboard in the dialog's first frame
    bool reveal = false;  // the list scrolls the selection into view in the next frame
};

// A dialog open on `start_folder` (else the home folder, else "/"); a save dialog proposes
// `default_name`.
PathDialog open_path_dialog(DialogKind kind, std::string title, std::string default_name,
                            std::vector<PathFilter> filters, const std::string& start_folder,
                            const std::string& home, std::size_t list_limit = kPathDialogListLimit);

// A typed path made absolute against `folder` ("~" is `home`) and normalised: no empty, "." or ".."
// parts ("/.." stays "/"). Refused with a text: a NUL character, a path longer than 4095 bytes.
tl::expected<std::string, std::string> resolve_typed_path(std::string_view typed, std::string_view folder,
                                                          std::string_view home);
// The parent folder of an absolute normalised path ("/" for "/").
std::string parent_folder(std::string_view path);
// A file name the user typed for saving, or the text saying why it is not one.
std::optional<std::string> file_name_problem(std::string_view name);

// Lists the folder and shows it; on a failure the dialog stays where it was with the error shown.
bool enter_folder(PathDialog& d, const std::string& folder);
void go_up(PathDialog& d);
void set_filter(PathDialog& d, std::size_t filter);
// A click on a row: selects it; saving, a file's name goes to the name field.
void select_entry(PathDialog& d, std::size_t index);
// A Ctrl+click when opening several files: adds the file to the ones chosen together, or takes it out
// (a folder takes no part); in the other dialogs a plain selection.
void toggle_entry(PathDialog& d, std::size_t index);
// A Shift+click when opening several: the files from the anchor row to this one are chosen together,
// added to those chosen before when `add` (Ctrl+Shift); in the other dialogs a plain selection.
void extend_selection(PathDialog& d, std::size_t index, bool add = false);
// The arrow keys: moves the selection by `delta` rows, clamped; from no selection down picks the first.
// With `extend` (Shift held) the range from the anchor grows as by a Shift+click.
void move_selection(PathDialog& d, int delta, bool extend = false);
// Ctrl+H or the "Show hidden files" box: names starting with "." are shown or left out again; the
// selected entry stays selected while it is shown.
void set_show_hidden(PathDialog& d, bool show);
// A double click: a folder opens, a file is chosen (saving: as the name, then saved).
void activate_entry(PathDialog& d, std::size_t index);
// The name field changed: Enter now saves under it.
void name_edited(PathDialog& d);
// Enter, or the Open / Save / Choose button.
void confirm_path_dialog(PathDialog& d);
// The overwrite question's answer: replace the file, or go back to choosing.
void answer_overwrite(PathDialog& d, bool replace);
void cancel_path_dialog(PathDialog& d);
// The label of the confirming button, an English key: "Open", "Save" or "Choose".
std::string_view path_dialog_action(DialogKind kind);

// A pending answer that may come from a dialog the interface draws (the host had none of its own).
class DrawnDialogSource {
  public:
    virtual ~DrawnDialogSource() = default;
    // The dialog to draw; none while the host's own dialog runs, or once answered.
    virtual PathDialog* in_app_dialog() = 0;
};

// What one of the editor's own dialogs leaves for the next one of the run: the folder it ended in, and
// whether it showed hidden entries.
struct PathDialogMemory {
    std::string folder;
    bool show_hidden = false;
};

// The pending answer of a dialog the interface draws: open until the dialog is answered. With a
// `memory`, the dialog shows hidden entries when the last one did, and leaves its own folder and choice
// there once answered (cancelled too).
class InAppPathDialog final : public PendingPaths, public DrawnDialogSource {
  public:
    explicit InAppPathDialog(PathDialog dialog, std::shared_ptr<PathDialogMemory> memory = nullptr);
    std::optional<std::vector<std::string>> poll() override;
    PathDialog* in_app_dialog() override;

  private:
    PathDialog dialog_;
    std::shared_ptr<PathDialogMemory> memory_;
};

// The dialog drawn by the interface for the pending dialog, while it waits for an answer; none otherwise.
PathDialog* pending_in_app_dialog(const AppState& app);
// What the interface report says of it: null without one, else {kind, title, folder, location, name,
// entries (the count shown), more, hidden (shown or not), selected (the name or null), marked (the
// count), error, replace}.
json::Json path_dialog_report(const PathDialog* d);

}  // namespace brendosta::ui
