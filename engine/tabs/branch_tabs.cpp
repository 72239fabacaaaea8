/*
 * Finds and closes tabs by the id of their main file's tab. Tab ids stay the same while indexes
 * shift, so the active tab is tracked by id across removals.
 */
#include "engine/tabs/branch_tabs.h"

#include <algorithm>

namespace brendosta::engine {

EngineResult<std::size_t> main_tab_index(const Session& s, std::string_view command) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const DocumentTab& active = **tab;
    std::uint64_t main = active.branch_of ? active.branch_of->tab : active.id;
    for (std::size_t i = 0; i < s.tabs.size(); ++i) {
        if (s.tabs[i].id == main) return i;
    }
    return unavailable(command, "the branch's main file isn't open");
}

void close_branch_tabs(Session& s, std::uint64_t main_file, std::optional<std::string_view> branch) {
    // Taken before the erase, which shifts indexes: with three tabs and the last active, closing
    // the middle one moves the active index from 2 to 1.
    std::optional<std::uint64_t> active_id;
    if (s.active < s.tabs.size()) active_id = s.tabs[s.active].id;
    std::erase_if(s.tabs, [&](const DocumentTab& t) {
        return t.branch_of && t.branch_of->tab == main_file && (!branch || t.branch_of->branch == *branch);
    });
    if (active_id) {
        for (std::size_t i = 0; i < s.tabs.size(); ++i) {
            if (s.tabs[i].id == *active_id) {
                s.active = i;
                break;
            }
        }
    }
    s.active = s.tabs.empty() ? 0 : std::min(s.active, s.tabs.size() - 1);
}

}  // namespace brendosta::engine
