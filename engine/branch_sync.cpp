/*
 * Copies the state of tabs open on a branch into the matching branch record of the main file's
 * tab, in two passes: gather from the tabs, then write to the records.
 */
#include "engine/branch_sync.h"

#include <optional>
#include <vector>

namespace brendosta::engine {
namespace {

struct TakenBranch {
    BranchLink link;
    Snapshot head;
    // Empty when the tab has no changes beside the document.
    std::optional<std::vector<SavedVersion>> versions;
};

}  // namespace

void sync_open_branches(Session& s) {
    std::vector<TakenBranch> taken;
    for (DocumentTab& tab : s.tabs) {
        if (!tab.branch_of) continue;
        TakenBranch item{*tab.branch_of, effective_snapshot(tab), std::nullopt};
        if (tab.extra_dirty) item.versions = tab.versions;
        // Cleared in the first pass, so that a main tab marked below keeps its mark even if it is
        // itself a branch tab.
        tab.extra_dirty = false;
        taken.push_back(std::move(item));
    }
    for (TakenBranch& item : taken) {
        DocumentTab* main = tab_by_id(s, item.link.tab);
        if (!main) continue;
        for (BranchRecord& record : main->branches) {
            if (record.id != item.link.branch) continue;
            // Without versions to copy, an unchanged head matches nothing.
            if (!item.versions && record.document == item.head) continue;
            main->extra_dirty = true;
            record.document = item.head;
            if (item.versions) record.versions = std::move(*item.versions);
            break;
        }
    }
}

}  // namespace brendosta::engine
