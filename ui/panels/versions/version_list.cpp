/*
 * Holds the decisions behind the versions list, apart from its drawing: labels, row heights, what
 * a click means, the entries of the menus and how the two forms open. The click helpers return an
 * action, or nothing when there is nothing to do, and change no state themselves. Only the form
 * openers write to AppState, and both go through open_form, as do the hooks installed for the save
 * and branch commands.
 */
#include "ui/panels/versions/version_list.h"

#include "base/ascii.h"
#include "ui/state/app_state.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

using json::Json;

namespace {

void open_form(AppState& app, std::uint8_t mode) {
    app.version_history_open = true;
    app.team_libraries_open = false;
    app.left_collapsed = false;
    // The reset comes first, since it would also wipe the mode and the open flag set below.
    app.version_form = VersionForm{};
    app.version_form.mode = mode;
    app.version_form.open = true;
}

}  // namespace

std::string autosave_group_label(std::size_t n) {
    return tr_plural("{n} autosave version", "{n} autosave versions", n);
}

// The flag decides, not the height: a description 30 high gives 84, while a row without one is 50
// whatever height is passed.
float version_row_height(float description_height, bool has_description) {
    return has_description ? description_height + 54 : 50;
}

std::optional<VersionAction> version_row_click(const std::optional<std::string>& previewed,
                                               std::string_view id) {
    // The row already being previewed gives no action, so clicking it again does not start the
    // same preview over.
    if (previewed && *previewed == id) return std::nullopt;
    return VersionAction{VersionActionKind::preview_version, std::string(id)};
}

std::optional<VersionAction> current_row_click(const std::optional<std::string>& previewed) {
    if (!previewed) return std::nullopt;
    return VersionAction{VersionActionKind::back_to_current, {}};
}

std::vector<std::pair<std::string, VersionActionKind>> branch_menu(engine::BranchState state) {
    std::vector<std::pair<std::string, VersionActionKind>> out = {
        {std::string(tr("Open")), VersionActionKind::open_branch},
        {std::string(tr("Review and merge")), VersionActionKind::review_branch}};
    // Merged and archived branches keep just the first two entries.
    if (state == engine::BranchState::active)
        out.emplace_back(std::string(tr("Archive")), VersionActionKind::archive_branch);
    return out;
}

std::vector<std::pair<std::string, VersionActionKind>> version_menu() {
    return {{std::string(tr("Restore this version")), VersionActionKind::restore_version},
            {std::string(tr("Rename")), VersionActionKind::rename_version},
            {std::string(tr("Duplicate")), VersionActionKind::duplicate_version},
            {std::string(tr("Delete")), VersionActionKind::ask_delete}};
}

std::string branch_state_word(engine::BranchState state) {
    switch (state) {
        case engine::BranchState::active:
            return std::string(tr("Active"));
        case engine::BranchState::merged:
            return std::string(tr("Merged"));
        case engine::BranchState::archived:
            return std::string(tr("Archived"));
    }
    // Reached only by a value outside the three states, which gives an empty word.
    return {};
}

void open_save_version_form(AppState& app) {
    open_form(app, 0);
}
void open_create_branch_form(AppState& app) {
    open_form(app, 1);
}
void install_version_form_requests(AppState& app) {
    // insert_or_assign replaces a hook already stored under the same command, so installing twice
    // is harmless. The request's parameters are ignored and the form starts empty.
    app.request_hooks.insert_or_assign("file.saveVersion",
                                       [](AppState& a, const json::Json&) { open_save_version_form(a); });
    app.request_hooks.insert_or_assign("branch.create",
                                       [](AppState& a, const json::Json&) { open_create_branch_form(a); });
}

std::string restored_status(std::string_view name) {
    return tr_format("Restored \u201c{name}\u201d", {{"name", std::string(name)}});
}

}  // namespace brendosta::ui
