#pragma once
// The version history's body (branches, then the timeline of versions) and the banner over the canvas
// while a version is previewed, drawn through the toolkit.

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/session.h"
#include "ui-support/ui.h"
#include "ui/panels/versions/version_list.h"

namespace brendosta::ui {

struct AppState;

struct VersionBodyItems {
    const std::vector<engine::BranchRecord>* branches = nullptr;
    const engine::VersionList* versions = nullptr;
    const std::set<std::string, std::less<>>* open_groups = nullptr;
    std::optional<std::string> previewed;
    std::int64_t now = 0;  // Unix seconds, for the relative times
    // The open naming form: a branch form is drawn under the branches' header, a rename in place of its
    // version's row (a new version's form is the panel's); the version awaiting its deletion's answer.
    const VersionForm* form = nullptr;
    std::optional<std::string> pending_delete;
    std::function<std::optional<VersionAction>(ui_support::Ui&)> draw_form;
    // The bodies of the rows' More menus.
    std::function<std::optional<VersionAction>(ui_support::Ui&, std::string_view id)> version_menu;
    std::function<std::optional<VersionAction>(ui_support::Ui&, std::string_view id, bool active)>
        branch_menu;  // When set, receives how many timeline rows were laid out: only those in view are.
    std::size_t* laid_out_rows = nullptr;
};
// Draws the lists; the action of the frame (the later one when there were two), none without.
std::optional<VersionAction> version_panel_body(ui_support::Ui& ui, const VersionBodyItems& items);

}  // namespace brendosta::ui
