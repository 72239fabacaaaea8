#pragma once
// The Home screen's recent files as values: the per-path entries of what the one reader learnt (facts
// and previews), the refresh policy, the rows (collected, filtered, sorted), the preview requests of
// visible cards, the grid's geometry, arrow-key moves, accessible labels, the actions a pass may choose
// and the "homeRecents" member of the UI state report. The drawing lives in recents_draw.

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "json/value.h"
#include "ui/files/recent_files.h"
#include "ui/panels/panel_lists.h"
#include "ui/panels/ui_step.h"

namespace brendosta::ui {

inline constexpr std::size_t kHomeRecents = 12;
inline constexpr double kRecentsRefreshSeconds = 2.0;
inline constexpr double kRecentsFadeSeconds = 0.2;
// Requests in flight at most; one past it is dropped and asked again in a later pass.
inline constexpr std::size_t kMaxRecentsRequests = 4096;
// Entries served on the interface thread per pass when the reader could not start.
inline constexpr std::size_t kRecentsInPlacePerPass = 12;

enum class RecentsSortColumn : std::uint8_t { name, created, modified };
struct RecentsSortPref {
    RecentsSortColumn column = RecentsSortColumn::modified;
    bool descending = true;
    bool operator==(const RecentsSortPref&) const = default;
};
// "name", "created", "modified" (anything else: modified); ascending exactly for "asc".
RecentsSortPref read_recents_sort(std::string_view sort, std::string_view order);
std::string_view recents_sort_key(RecentsSortColumn c);
std::string_view recents_sort_label(RecentsSortColumn c);    // "Alphabetical", "Date created", …
std::string_view recents_column_title(RecentsSortColumn c);  // "Name", "Created", "Last modified"

using Stamp = std::optional<std::int64_t>;

// What is known of one listed path; the texture is whatever the drawing side made of the preview.
struct RecentFileEntry {
    std::optional<RecentTimes> meta;
    std::optional<Stamp> preview_stamp;
    std::shared_ptr<void> texture;
    std::optional<std::array<std::uint8_t, 4>> background;  // premultiplied
    double preview_time = 0;                                // -inf: a later result, shown without a fade
    std::optional<Stamp> requested_stamp;
    bool fresh = false;
    bool meta_pending = false;
};

struct RecentsState {
    std::optional<std::string> selected;
    std::map<std::string, RecentFileEntry, std::less<>> entries;
    std::optional<std::uint64_t> last_pass;
    double last_refresh = 0;
    bool refreshed_once = false;
    bool was_focused = false;
};

// The state and the one reader, kept with the application state for the editor's run.
struct HomeRecents {
    RecentsState state;
    RecentsReader reader;
    std::uint64_t pass = 0;
};

// The first 12 recent files on the Home page, all of them while a search is typed.
std::vector<std::string> recents_pass_paths(std::span<const std::string> recent_files,
                                            std::string_view query);

// Refreshes (every entry's metadata asked for again) when the section was not drawn in the previous
// pass, the window gained the focus, or 2 s passed; records the pass either way. Whether it refreshed.
bool recents_refresh(RecentsState& s, std::uint64_t pass, double t, bool focus_gained, bool focused);

// Makes a texture of a preview image; none when it cannot.
using RecentsUpload =
    std::function<std::shared_ptr<void>(const std::string& path, const format::PreviewImage& image)>;
// Applies the reader's answers in order: facts always, a preview only for the stamp last asked for; an
// image whose byte count is not w × h × 4 never reaches the upload.
void apply_recents_answers(RecentsState& s, std::vector<RecentTimes> times,
                           std::vector<RecentPreview> previews, double t, const RecentsUpload& upload);
// Drops the entries (and the selection) of paths no longer listed.
void prune_recents(RecentsState& s, std::span<const std::string> paths);
// The paths whose facts are to be asked for now (their entries made and flagged).
std::vector<std::string> recents_meta_requests(RecentsState& s, std::span<const std::string> paths);
// A request failed to reach the reader: ask again next pass.
void recents_request_dropped(RecentsState& s, std::string_view path);

// The data side of one pass: refresh, the reader's answers, prune, the facts to ask for (at most 12 a
// pass while the reader reads in place), and the rows.
struct RecentsPassInput {
    std::span<const std::string> recent_files;
    std::string_view query;  // lower-cased
    std::uint64_t pass = 0;
    double t = 0;
    bool focus_gained = false;
    bool focused = false;
    std::span<const std::string> open_paths;
    RecentsSortPref sort;
};
std::vector<RecentFileRow> recents_data_pass(RecentsState& s, RecentsReader& reader,
                                             const RecentsPassInput& in, const RecentsUpload& upload);

// Name: lower-cased names, then paths; dates: rows with the time first in both orders, newer first when
// descending, ties and rows without it in their order. Stable.
void sort_recent_rows(std::vector<RecentFileRow>& rows, const RecentsSortPref& sort);
// The rows of a pass: sorted; with a query, only paths containing it that no open tab shows.
std::vector<RecentFileRow> recents_rows(const RecentsState& s, std::span<const std::string> paths,
                                        const RecentsSortPref& sort, std::string_view query,
                                        std::span<const std::string> open_paths);
bool any_created_time(std::span<const RecentFileRow> rows);

// A visible card of an existing file whose held preview is not of its modification time asks once per
// time; the request to send, its stamp recorded.
std::optional<RecentPreviewRequest> recents_preview_request(RecentsState& s, std::string_view path,
                                                            bool visible);
// A preview request the reader could not take: asked again when the card next shows.
void recents_preview_dropped(RecentsState& s, std::string_view path);
enum class RecentPicture : std::uint8_t { none, loading, picture, page, placeholder };
std::string_view recent_picture_name(RecentPicture p);
RecentPicture recent_picture(const RecentsState& s, std::string_view path);
// The fade of a card's first preview; 1 with reduced motion.
float recents_fade(const RecentFileEntry& e, double t, bool reduced_motion);

// "{name}, Edited {when}", "{name}, File not found", or the name while nothing is known.
std::string recent_item_label(const RecentFileRow& row, std::int64_t now);

struct RecentsGrid {
    std::size_t columns = 1;
    float card_width = 0;
    float preview_height = 0;
    float card_height = 0;
    bool operator==(const RecentsGrid&) const = default;
};
RecentsGrid recents_grid(float width);

// The list's column widths: Name takes what the date columns (C each) leave.
struct RecentsColumns {
    std::vector<RecentsSortColumn> columns;  // Name, Last modified, [Created]
    float date_width = 0;
    float name_width = 0;
};
RecentsColumns recents_columns(float width, bool created);
// A column title's click: the sorting column flips its order, another sorts in its natural order.
RecentsSortPref recents_header_sort(const RecentsSortPref& current, RecentsSortColumn clicked);

enum class ArrowKey : std::uint8_t { left, right, up, down };
// Where the focus moves from `focused` (none: nowhere).
std::optional<std::size_t> recents_arrow_target(std::size_t focused, std::size_t count, std::size_t columns,
                                                bool grid, ArrowKey key);

struct RecentsOpen {
    std::string path;
};
struct RecentsReveal {
    std::string path;
};
struct RecentsRemove {
    std::string path;
};
struct RecentsSetSort {
    RecentsSortPref sort;
};
struct RecentsSetView {
    bool list = false;
};
using RecentsAction = std::variant<RecentsOpen, RecentsReveal, RecentsRemove, RecentsSetSort, RecentsSetView>;
// The item menu: "Open", "Show in folder" only for a file known to exist, "Remove from recents".
std::vector<std::string_view> recent_item_menu(const RecentFileRow& row);
// "file://" and the percent-encoded folder of the path.
std::string folder_url(std::string_view path);
// Open and Remove as commands (Open with the open report), Reveal as the folder's URL; the sort and
// view are the preferences' own and send nothing.
std::vector<UiStep> recents_action_steps(const RecentsAction& action);

// The "homeRecents" member: view, sort, order and the first 12 files as the section sorts them.
json::Json recents_report(const RecentsState* s, std::span<const std::string> recent_files, bool list_view,
                          std::string_view sort, std::string_view order);

}  // namespace brendosta::ui
