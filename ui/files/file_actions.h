#pragma once
// The File menu's four actions beside the state: open, import or place an image, Save as and save. The
// dialogs are the one pending dialog of the state; their answers are handed over by the frame
// (poll_pending_dialog) and consumed by the action's continuation.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

inline const std::vector<std::string> kOpenExtensions{"pelto", "fig",  "json", "svg", "png", "jpg",
                                                      "jpeg",  "webp", "gif",  "tif", "tiff"};
inline const std::vector<std::string> kImportExtensions{"svg", "png", "jpg",  "jpeg",  "webp",
                                                        "gif", "tif", "tiff", "pelto", "fig"};
inline const std::vector<std::string> kPlaceImageExtensions{"png", "jpg", "jpeg", "webp",
                                                            "gif", "tif", "tiff"};
inline const std::vector<std::string> kSaveAsExtensions{"pelto", "fig"};

inline constexpr std::string_view kUseNativeExtension = "Use the .pelto or .fig extension.";
inline constexpr std::string_view kNativeNameTaken =
    "A .pelto file with this name already exists. Choose its full name to confirm replacement.";

void show_open_dialog(AppState& app);
void show_import_dialog(AppState& app, bool place_image);
void show_save_as_dialog(AppState& app);
// Saves the active tab's file (a branch saves its main file); a file another program changed since the
// tab read or wrote it is not written over: the changed-on-disk question opens instead.
void save_current_file(AppState& app);
// The tab a save of the active tab writes: the active tab, or the main file of a branch.
const engine::DocumentTab* saved_tab_of_active(const AppState& app);

// The extension of the path's file name, as written (none for "..", a name without a dot, one whose
// only dot is its first character, or one ending in its dot).
std::optional<std::string> file_extension(std::string_view path);
// What Save as does with the chosen path: checks its extension and runs file.saveAs in the background.
void on_save_as_path(AppState& app, std::string path);

// A file chosen in a dialog or dropped on the window.
struct ChosenPath {
    std::string path;
};
struct ChosenBytes {
    std::string name;
    std::string bytes;
};
struct ChosenError {
    std::string text;
};
using ChosenFile = std::variant<ChosenPath, ChosenBytes, ChosenError>;
// The parameters of file.open / file.import, or the chosen file's error text.
tl::expected<json::Json, std::string> chosen_file_params(const ChosenFile& chosen);
// Runs file.open (open) or file.import with the chosen file; an error text goes to the status line.
void run_chosen_file(AppState& app, const ChosenFile& chosen, bool open);

// Asks a file dialog of the host and keeps it as the pending dialog, unless one is pending already.
// `bind`: bound to the active tab when the window showing it is the current one.
enum class DialogKind : std::uint8_t { open_many, open_one, save, folder };
bool request_file_dialog(AppState& app, DialogKind kind, std::string_view title,
                         std::string_view default_name, const std::vector<std::string>& extensions, bool bind,
                         std::function<void(AppState&, std::vector<std::string>)> then);
// The window whose documents include the tab: the first secondary window showing it, else the main one.
std::uint64_t window_of_document(const AppState& app, std::uint64_t document);
// Serves the interface requests that open dialogs: "dialog.saveAs" from the engine and "dialog.file" from
// the panels (its chosen path goes into the command's parameters under the request's path key).
void install_file_dialog_hooks(AppState& app);
// Hands the answer of the pending dialog over once it came; a cancelled dialog runs nothing.
void poll_pending_dialog(AppState& app);

}  // namespace brendosta::ui
