#pragma once
// Dropped files are never opened in the frame they arrive in: each becomes a PendingOpen record, its
// bytes read by a reader thread ("brendosta-open", kept for later drops), and once every file is in and the
// notice has been drawn on two frames the whole queue runs on the UI thread, in drop order: `file.open`
// for a file dropped with no document open, `file.import` onto the page that was current at the drop,
// side by side.

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "json/value.h"
#include "ui-support/galley_shaping.h"
#include "ui-support/ui.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// A loader that never answers gives up after this long, and its record with it.
inline constexpr double kPendingLoadTimeout = 30;
inline constexpr float kOpeningNoticeWidth = 480;
inline constexpr float kNoticeTitleSize = 13;

// Reads the file on a thread named "brendosta-open" (one waiting for work, else a new one, kept for later
// files); `wake` is called from that thread when it is done. Before reading, the thread shapes the file's
// name for the notice under the fonts the notice was last prepared with (none before that).
std::shared_ptr<PendingLoad> start_file_load(std::string path, std::function<void()> wake);
// The name a load of start_file_load has shaped, handed over once; none before it is shaped, and for
// other loads.
std::shared_ptr<const ui_support::ShapedGalleyText> take_shaped_name(PendingLoad& load);

// The records of files dropped at the page point (none: no open document): refusals (not a file, not a
// kind the editor opens) go to the status line; imports read their bytes in the background.
void queue_dropped_files(AppState& app, const std::vector<std::string>& paths,
                         std::optional<std::pair<double, double>> page_point, double now,
                         const std::function<std::shared_ptr<PendingLoad>(const std::string& path)>& load);

// How the pass runs a command, with the file read for it given beside the parameters (none for most);
// the default is run_ui_command.
using PendingRunner = std::function<std::optional<json::Json>(AppState&, std::string_view id,
                                                              json::Json params, engine::FileBytes file)>;

// The pass: polls the loaders, shows the notice while records wait and then runs the batch.
// `notice` draws the notice (none in a frame without a window).
void process_pending_opens(AppState& app, double now, const PendingRunner& run,
                           const std::function<void(const std::string& title)>& notice);

// "Adding to {name}" for an import, else "Opening {n} files as new files".
std::string pending_notice_title(const AppState& app);
// The title a file dropped now would give the notice.
std::string drop_notice_title(const AppState& app);
// The notice's body: the title, a row per waiting file, then "Opening the file…".
void opening_files_body(ui_support::Ui& ui, const std::string& title, const std::vector<PendingOpen>& queue,
                        ui_support::Colour muted);
// Lays out the body's fixed texts for that title ahead of its first frame, drawing nothing.
void prepare_opening_files_body(ui_support::Ui& ui, const std::string& title);

}  // namespace brendosta::ui
