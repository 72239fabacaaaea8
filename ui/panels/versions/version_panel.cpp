/*
 * Carries out what the version history asks for. An action from the drawn lists is translated by
 * panel_action_of, and act_version_panel then either changes the panel's own state in AppState
 * (the form, the pending delete question, the open groups) or runs a named command. There the form
 * and the delete question exclude each other: opening one clears the other. Status messages are
 * set only after their command has succeeded.
 */
#include "ui/panels/versions/version_panel.h"

#include "base/ascii.h"
#include "ui/panels/versions/branch_review.h"
#include "ui/state/app_state.h"
#include "ui/widgets/shortcut_label.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

using json::Json;

namespace {

// A blank, open form that asks for the focus; whatever was typed before is gone. Mode 1 names a
// branch; mode 0 serves both a new version and a rename, which also sets `version`.
VersionForm fresh_form(std::uint8_t mode) {
    VersionForm f;
    f.mode = mode;
    f.open = true;
    f.focus_request = true;
    return f;
}

// Searches the active tab only. The pointer leads into that tab's list, so copy what is needed
// before running a command that may change the list. Null without a tab or a match.
const engine::SavedVersion* version_named(const AppState& app, std::string_view id) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab) return nullptr;
    for (const engine::SavedVersion& v : tab->versions)
        if (v.id == id) return &v;
    return nullptr;
}

// An empty name when the version is not found.
std::string version_name(const AppState& app, std::string_view id) {
    const engine::SavedVersion* v = version_named(app, id);
    return v ? v->name : std::string();
}

// Reduces a command's result to whether it succeeded; the value it returned is dropped.
bool run(AppState& app, std::string_view id, Json params) {
    return run_ui_command(app, id, std::move(params)).has_value();
}

}  // namespace

VersionPanelAction panel_action_of(const VersionAction& action) {
    using K = VersionPanelActionKind;
    // Each kind has its own case, so this starting value is only a fallback. With no default label
    // the compiler can warn when a new kind is left out.
    K kind = K::preview_version;
    switch (action.kind) {
        case VersionActionKind::preview_version:
            kind = K::preview_version;
            break;
        case VersionActionKind::back_to_current:
            kind = K::back_to_current;
            break;
        case VersionActionKind::toggle_autosaves:
            kind = K::toggle_autosave_group;
            break;
        case VersionActionKind::submit_form:
            kind = K::submit_form;
            break;
        case VersionActionKind::cancel_form:
            kind = K::cancel_form;
            break;
        case VersionActionKind::restore_version:
            kind = K::restore_version;
            break;
        case VersionActionKind::rename_version:
            kind = K::rename_version;
            break;
        case VersionActionKind::duplicate_version:
            kind = K::duplicate_version;
            break;
        case VersionActionKind::ask_delete:
            kind = K::ask_delete_version;
            break;
        case VersionActionKind::delete_version:
            kind = K::delete_version;
            break;
        case VersionActionKind::cancel_delete:
            kind = K::cancel_delete;
            break;
        case VersionActionKind::create_branch:
            // Becomes a toggle: pressing the header's plus again closes the branch form.
            kind = K::toggle_new_branch_form;
            break;
        case VersionActionKind::open_branch:
            kind = K::open_branch;
            break;
        case VersionActionKind::review_branch:
            kind = K::review_branch;
            break;
        case VersionActionKind::archive_branch:
            kind = K::archive_branch;
            break;
    }
    return {kind, action.text};
}

// A rename also has mode 0, so the missing version id is what tells a new version apart.
bool new_version_form_open(const VersionForm& form) {
    return form.open && form.mode == 0 && !form.version;
}

// Only a rename needs a name: a name of nothing but spaces is trimmed to empty and refused, while
// a new version or branch may be submitted without one.
bool form_may_submit(const VersionForm& form) {
    return form.open && (!form.version || !base::trim_ascii_space(form.name).empty());
}

// The mode is tested before the version id, and a branch takes only the name. Both texts are
// trimmed, so " v2 " is sent as "v2".
Command form_command(const VersionForm& form) {
    const std::string name = std::string(base::trim_ascii_space(form.name)),
                      description = std::string(base::trim_ascii_space(form.description));
    if (form.mode == 1) return Command{"branch.create", Json{{"name", name}}};
    if (form.version)
        return Command{"version.rename",
                       Json{{"id", *form.version}, {"name", name}, {"description", description}}};
    return Command{"file.saveVersion", Json{{"name", name}, {"description", description}}};
}

std::string save_version_tooltip() {
    return tr_format("Save version  {key}", {{"key", shortcut_text("file.saveVersion")}});
}

void reset_version_panel(AppState& app) {
    app.version_form = VersionForm{};
    app.version_panel = VersionPanelState{};
}

// Each case ends in its own return. Cases that act on a version, branch or group find its id in
// the payload.
void act_version_panel(AppState& app, const VersionPanelAction& a) {
    using K = VersionPanelActionKind;
    VersionForm& form = app.version_form;
    auto& pending = app.version_panel.pending_version_delete;
    const auto with_id = [&](std::string_view command) { return run(app, command, Json{{"id", a.payload}}); };
    switch (a.kind) {
        case K::close_panel:
            reset_version_panel(app);
            app.version_history_open = false;
            // Without an active tab there is no preview to leave, and the command is not run.
            if (active_tab(app)) run(app, "version.exitPreview", Json::object());
            return;
        case K::preview_version:
            with_id("version.preview");
            return;
        case K::back_to_current:
            run(app, "version.exitPreview", Json::object());
            return;
        case K::toggle_autosave_group: {
            auto& groups = app.version_panel.expanded_autosave_groups;
            // erase returns how many ids it removed: 0 means the group was folded, so its id is
            // added to open it.
            if (!groups.erase(a.payload)) groups.insert(a.payload);
            return;
        }
        case K::toggle_new_version_form:
            pending.reset();
            // An open rename form does not count as the new version form, so it is replaced by a
            // blank one instead of being closed.
            form = new_version_form_open(form) ? VersionForm{} : fresh_form(0);
            return;
        case K::toggle_new_branch_form:
            pending.reset();
            form = form.open && form.mode == 1 ? VersionForm{} : fresh_form(1);
            return;
        case K::submit_form: {
            // A refused form stays open with its text.
            if (!form_may_submit(form)) return;
            // The form is closed before the command runs; the copy brings back what was typed if
            // the command fails.
            const VersionForm kept = form;
            form = VersionForm{};
            const Command c = form_command(kept);
            if (!run(app, c.id, c.params)) app.version_form = kept;
            return;
        }
        case K::cancel_form:
            form = VersionForm{};
            return;
        case K::restore_version: {
            // Read before the command, which may change the list the name comes from.
            const std::string name = version_name(app, a.payload);
            if (with_id("version.restore")) set_status_owned(app, restored_status(name));
            return;
        }
        case K::rename_version: {
            pending.reset();
            const engine::SavedVersion* v = version_named(app, a.payload);
            // The version may have gone since the row was drawn; then no form is left open.
            if (!v) {
                form = VersionForm{};
                return;
            }
            form = fresh_form(0);
            // Filled in after fresh_form, which starts from an empty form. The id turns the form
            // into a rename.
            form.version = v->id;
            form.name = v->name;
            form.description = v->description.value_or(std::string());
            return;
        }
        case K::duplicate_version: {
            // Looked up first, since the lookup goes through the active tab and the copy opens in
            // a new one.
            const std::string name = version_name(app, a.payload);
            if (with_id("version.duplicate"))
                set_status_owned(app, tr_format("Opened \u201c{name}\u201d in a new tab", {{"name", name}}));
            return;
        }
        case K::ask_delete_version:
            form = VersionForm{};
            pending = a.payload;
            return;
        case K::delete_version:
            // The question is put away whether or not the deletion succeeds.
            pending.reset();
            with_id("version.delete");
            return;
        case K::cancel_delete:
            pending.reset();
            return;
        case K::open_branch:
            with_id("branch.open");
            return;
        case K::review_branch: {
            // The branch menu names the branch by id; the review opens on it for the main file's tab.
            const engine::DocumentTab* tab = active_tab(app);
            if (!tab) return;
            // From a branch's tab the review belongs to its main file, provided that tab is still
            // open in the session; otherwise the active tab's own id is used.
            std::uint64_t main = tab->id;
            if (tab->branch_of && engine::tab_by_id(app.session, tab->branch_of->tab))
                main = tab->branch_of->tab;
            app.branch_review = fresh_branch_review(a.payload, main);
            return;
        }
        case K::archive_branch:
            if (with_id("branch.archive")) set_status(app, tr("Branch archived"));
            return;
    }
}

}  // namespace brendosta::ui
