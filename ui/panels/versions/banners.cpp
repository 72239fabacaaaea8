/*
 * Decides what the canvas of the active tab announces and what its buttons run, reading the app
 * state without changing it. canvas_banner_kind picks at most one of the focus, version and branch
 * banners, while spotlight_banner is worked out apart from that choice out of the live session's
 * entries. Buttons are handed back as commands or steps for the caller to run.
 */
#include "ui/panels/versions/banners.h"

#include "engine/live/live.h"
#include "ui/state/app_state.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

using json::Json;

namespace {

// The focused layer's chain ends at the tab's current page.
bool focus_on_page(const engine::DocumentTab& tab) {
    // Walks from the focused layer up through its parents, the layer itself included, so focus on
    // the page itself counts too. A missing node or a root other than the page ends the walk with
    // false. The step limit keeps a parent cycle from looping forever.
    if (!tab.focus || !tab.document) return false;
    const model::Node* n = tab.document->nodes.find(*tab.focus);
    for (std::size_t step = 0; n && step <= 10000; ++step) {
        if (n->id == tab.page) return true;
        if (!n->parent) return false;
        n = tab.document->nodes.find(*n->parent);
    }
    return false;
}

}  // namespace

CanvasBanner canvas_banner_kind(const AppState& app) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab) return CanvasBanner::none;
    // A preview rules out the focus bar, so a tab that is both focused and previewing gets the
    // version banner.
    if (!tab->preview && focus_on_page(*tab)) return CanvasBanner::focus_bar;
    if (tab->preview) return CanvasBanner::version;
    if (!tab->branch_of || app.branch_review) return CanvasBanner::none;
    // The branch banner needs the main file open in a tab and the branch still in its list;
    // failing either, there is no banner.
    const engine::DocumentTab* main = nullptr;
    for (const engine::DocumentTab& t : app.session.tabs)
        if (t.id == tab->branch_of->tab) main = &t;
    if (!main) return CanvasBanner::none;
    for (const engine::BranchRecord& b : main->branches)
        if (b.id == tab->branch_of->branch) return CanvasBanner::branch;
    return CanvasBanner::none;
}

std::string version_banner_title(std::string_view name) {
    return tr_format("Viewing \u201c{name}\u201d", {{"name", std::string(name)}});
}

std::string branch_banner_detail(std::string_view file, bool active) {
    return tr_format(active ? "Branch of {file}" : "Branch of {file} \u00b7 merged or archived",
                     {{"file", std::string(file)}});
}

std::optional<SpotlightBanner> spotlight_banner(const AppState& app) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab) return std::nullopt;
    const engine::LiveEntry* live = engine::live_entry_for_tab(app.session, tab->id);
    if (!live) {
        // A copy the host cut goes on locally until it is joined again.
        const auto cut = engine::cut_session_for_tab(app.session, tab->id);
        if (!cut) return std::nullopt;
        const engine::LiveEntry& e = app.session.live.entries.at(*cut);
        return SpotlightBanner{std::string(tr("Not shared")) + " \u00b7 " + e.reason,
                               std::string(tr("Try again")), Command{"collab.join", Json::object()}};
    }
    // The user's own spotlight is tested first, so it hides the banner for anyone else's.
    if (live->spotlight)
        return SpotlightBanner{std::string(tr("You're spotlighting: everyone follows your view")),
                               std::string(tr("Stop")), Command{"collab.spotlight", Json{{"on", false}}}};
    if (live->spotlighting && live->followed != live->spotlighting) {
        // Someone no longer in the session spotlights nobody.
        const auto it = live->people.find(*live->spotlighting);
        if (it == live->people.end()) return std::nullopt;
        return SpotlightBanner{
            tr_format("{name} is spotlighting", {{"name", it->second.name}}), std::string(tr("Follow")),
            Command{"collab.follow", Json{{"client", json::json_uint(*live->spotlighting)}}}};
    }
    return std::nullopt;
}

// Only a restore needs the version's id; `none` gives an empty list, so nothing runs.
std::vector<UiStep> version_banner_steps(VersionBannerResult result, std::string_view version_id) {
    switch (result) {
        case VersionBannerResult::back_to_current:
            return {Command{"version.exitPreview", Json::object()}};
        case VersionBannerResult::restore:
            return {Command{"version.restore", Json{{"id", std::string(version_id)}}}};
        case VersionBannerResult::none:
            break;
    }
    return {};
}

}  // namespace brendosta::ui
