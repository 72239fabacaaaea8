#pragma once
// The version history panel's actions: what the list, the header, the form and the two row menus ask
// for, and what each does to the panel's state and which command it runs. The drawing lives in
// version_panel_draw.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ui/panels/ui_step.h"
#include "ui/panels/versions/version_list.h"
#include "ui/state/version_form.h"

namespace brendosta::ui {

struct AppState;

enum class VersionPanelActionKind : std::uint8_t {
    close_panel,
    preview_version,
    back_to_current,
    toggle_autosave_group,
    toggle_new_version_form,
    submit_form,
    cancel_form,
    restore_version,
    rename_version,
    duplicate_version,
    ask_delete_version,
    delete_version,
    cancel_delete,
    toggle_new_branch_form,
    open_branch,
    review_branch,
    archive_branch,
};
inline constexpr std::size_t kVersionPanelActionCount = 17;

struct VersionPanelAction {
    VersionPanelActionKind kind = VersionPanelActionKind::close_panel;
    std::string payload;  // a version id, branch id or group key
    bool operator==(const VersionPanelAction&) const = default;
};
// The list's action as the panel's.
VersionPanelAction panel_action_of(const VersionAction& action);

// A form for a new version (open, mode version, no version id).
bool new_version_form_open(const VersionForm& form);
// A new version or branch may be saved even unnamed; a rename needs a name that is not blank.
bool form_may_submit(const VersionForm& form);
// What the submitted form runs, names and descriptions trimmed: file.saveVersion, version.rename or
// branch.create.
Command form_command(const VersionForm& form);
// "Save version  {key}" with the shortcut as the platform writes it.
std::string save_version_tooltip();

// Carries the action out: the panel's own state changes, then the command through the runner (a failed
// form submission puts the form back; restore, duplicate and archive say so when they succeed).
void act_version_panel(AppState& app, const VersionPanelAction& action);

// The left panel switched to assets: the form, the pending deletion and the unfolded groups are dropped.
void reset_version_panel(AppState& app);

}  // namespace brendosta::ui
