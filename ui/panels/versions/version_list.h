#pragma once
// The version history's lists as rows: branches with their menus, the timeline of saved versions with
// runs of autosaves folded into groups, and the one action of a frame with the command it becomes. The
// form that names a new version or branch and the banner of a previewed version. The drawing lives in
// version_list_draw.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/session.h"
#include "ui/panels/panel_lists.h"
#include "ui/panels/ui_step.h"
#include "ui/state/version_form.h"

namespace brendosta::ui {

struct AppState;

enum class VersionActionKind : std::uint8_t {
    preview_version,
    back_to_current,
    toggle_autosaves,
    submit_form,
    cancel_form,
    restore_version,
    rename_version,
    duplicate_version,
    ask_delete,
    delete_version,
    cancel_delete,
    create_branch,
    open_branch,
    review_branch,
    archive_branch,
};
struct VersionAction {
    VersionActionKind kind = VersionActionKind::preview_version;
    std::string text;  // a version id, branch id or group key
    bool operator==(const VersionAction&) const = default;
};

// One row of the timeline below the current version: a group of two or more consecutive autosaves, or a
// version shown (folded groups' versions are left out).
struct TimelineRow {
    enum class Kind : std::uint8_t { group, version };
    Kind kind = Kind::version;
    std::size_t index = 0;  // the version's, or the group's first
    std::size_t count = 1;  // the group's length
    bool open = false;      // of a group
    bool line_below = false;
    bool operator==(const TimelineRow&) const = default;
};
// `open_groups` holds the ids of the groups' first versions. The walk calls `row` for each row in order,
// building nothing (the list walks it every frame).
template <class F>
void for_each_timeline_row(const std::vector<engine::SavedVersion>& versions,
                           const std::set<std::string, std::less<>>& open_groups, F&& row) {
    const std::size_t n = versions.size();
    for (std::size_t i = 0; i < n;) {
        std::size_t run = 0;
        while (i + run < n && versions[i + run].is_auto)
            ++run;
        if (run >= 2) {
            const bool open = !open_groups.empty() && open_groups.count(versions[i].id) != 0;
            row(TimelineRow{TimelineRow::Kind::group, i, run, open, open || i + run < n});
            if (open)
                for (std::size_t k = i; k < i + run; ++k)
                    row(TimelineRow{TimelineRow::Kind::version, k, 1, false, k + 1 < n});
            i += run;
            continue;
        }
        row(TimelineRow{TimelineRow::Kind::version, i, 1, false, i + 1 < n});
        ++i;
    }
}
// "{n} autosave versions".
std::string autosave_group_label(std::size_t n);
// A row's height: 50, or the description's height plus 54.
float version_row_height(float description_height, bool has_description);
// A click on a version row: none for the previewed one.
std::optional<VersionAction> version_row_click(const std::optional<std::string>& previewed,
                                               std::string_view id);
// A click on the current version row: back to it while a version is previewed, else nothing.
std::optional<VersionAction> current_row_click(const std::optional<std::string>& previewed);

std::vector<std::pair<std::string, VersionActionKind>> branch_menu(engine::BranchState state);
std::vector<std::pair<std::string, VersionActionKind>> version_menu();
std::string branch_state_word(engine::BranchState state);

// The two openers: both show the version history (the left panel unfolded, the libraries view closed),
// empty the form and open it in their mode.
void open_save_version_form(AppState& app);
void open_create_branch_form(AppState& app);
// The menu's Save to version history… and Create branch… open the two forms.
void install_version_form_requests(AppState& app);

// ---- Preview banner

// "Restored “{name}”", shown after the restore succeeded.
std::string restored_status(std::string_view name);

}  // namespace brendosta::ui
