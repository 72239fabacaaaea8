#pragma once
// One JSON object per open tab, saved version, branch or published link, and the state records of the
// open tabs that multi-step runs take before they start so that they can put the tabs back.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/session.h"
#include "json/value.h"

namespace brendosta::engine {

// BranchState is the branch record's (engine/session.h).
struct BranchInfo {
    std::string id;
    std::string name;
    std::uint64_t time = 0;  // Unix seconds
    BranchState state = BranchState::active;
};

struct PublishedLink {
    std::string id;
    bool read_only = false;
    std::string label;
    std::uint64_t created = 0;
};

// {"active", "dirty", "index", "name", "path"}. Dirty unless the tab's real document (the one kept aside
// while a version or text preview shows) is the very snapshot of the last save; then the tab's own flag.
json::Json document_list_entry(const DocumentTab& tab, std::size_t index, std::size_t active);
// The version's own object with "previewing": true when the tab shows this version.
json::Json version_list_entry(json::Json version, std::string_view version_id, const DocumentTab& tab);
// The tab whose branches `branch.list` lists: the active tab, or the tab an active branch tab belongs to.
std::optional<std::uint64_t> branch_listing_tab(const Session& session);
// {"id", "name", "state", "time"} and, when the branch is open in a tab linked to `main_tab`, "index".
json::Json branch_list_entry(const BranchInfo& branch, const Session& session, std::uint64_t main_tab);
json::Json branch_state_to_value(BranchState state);
// {"access": "view" | "edit", "created", "id", "label"}.
json::Json file_link_entry(const PublishedLink& link);

struct TabView {
    std::vector<NodeId> selection;
    Snapshot document;  // shared, never copied
    std::uint64_t tab = 0;
    std::size_t history_length = 0;
    NodeId page = 0;
    std::uint64_t revision = 0;
};
std::vector<TabView> document_tab_views(std::span<const DocumentTab> tabs);

}  // namespace brendosta::engine
