/*
 * Describes the session's tabs, and the versions, branches and links that belong to them, as JSON
 * entries. Entries depend on the tab's state at the moment of the call: a running preview changes
 * which snapshot counts for the dirty flag, and a branch tab's link to its main tab decides which
 * branches are listed and which of them show as open.
 */
#include "engine/reports/listings.h"

namespace brendosta::engine {

namespace {

// A version preview that holds a snapshot comes first, then a text preview; without either, the
// shown document is the real one.
const Snapshot& real_document(const DocumentTab& tab) {
    if (tab.preview && tab.preview->current) return tab.preview->current;
    if (tab.text_preview) return tab.text_preview;
    return tab.document;
}

}  // namespace

json::Json document_list_entry(const DocumentTab& tab, std::size_t index, std::size_t active) {
    json::Json o = json::Json::object();
    o["index"] = json::json_uint(index);
    // The name comes from the document being shown, not from the one kept aside during a preview.
    o["name"] = tab.document ? json::Json(tab.document->name) : json::Json("");
    o["path"] = tab.path ? json::Json(*tab.path) : json::Json(nullptr);
    // The same snapshot, not an equal copy: an equal document reached by other edits still counts as changed.
    const Snapshot& real = real_document(tab);
    // The condition groups as (real == saved && real), so a tab where both are null counts as
    // dirty, as does one with a document but no saved snapshot.
    o["dirty"] = real == tab.saved && real ? tab.extra_dirty : true;
    o["active"] = index == active;
    return o;
}

json::Json version_list_entry(json::Json version, std::string_view version_id, const DocumentTab& tab) {
    if (tab.preview && tab.preview->version == version_id) version["previewing"] = true;
    return version;
}

std::optional<std::uint64_t> branch_listing_tab(const Session& session) {
    // With no tabs open every active index is out of range, and the result is empty.
    if (session.active >= session.tabs.size()) return std::nullopt;
    const DocumentTab& tab = session.tabs[session.active];
    if (tab.branch_of) return tab.branch_of->tab;
    return tab.id;
}

json::Json branch_state_to_value(BranchState state) {
    switch (state) {
        case BranchState::active:
            return "active";
        case BranchState::merged:
            return "merged";
        default:
            return "archived";
    }
}

json::Json branch_list_entry(const BranchInfo& branch, const Session& session, std::uint64_t main_tab) {
    json::Json o = json::Json::object();
    o["id"] = branch.id;
    o["name"] = branch.name;
    o["time"] = json::json_uint(branch.time);
    o["state"] = branch_state_to_value(branch.state);
    for (std::size_t i = 0; i < session.tabs.size(); ++i) {
        const auto& link = session.tabs[i].branch_of;
        // Both parts must match: a tab with the same branch id but another main tab is passed
        // over. The index written is the tab's position in the session, whereas main_tab is a tab
        // id.
        if (link && link->tab == main_tab && link->branch == branch.id) {
            o["index"] = json::json_uint(i);
            break;
        }
    }
    return o;
}

json::Json file_link_entry(const PublishedLink& link) {
    json::Json o = json::Json::object();
    o["id"] = link.id;
    o["access"] = link.read_only ? "view" : "edit";
    o["label"] = link.label;
    o["created"] = json::json_uint(link.created);
    return o;
}

std::vector<TabView> document_tab_views(std::span<const DocumentTab> tabs) {
    std::vector<TabView> out;
    out.reserve(tabs.size());
    for (const DocumentTab& t : tabs)
        out.push_back({t.selection, t.document, t.id, t.history.undo.size(), t.page, t.revision});
    return out;
}

}  // namespace brendosta::engine
