/*
 * Checks how a branch tab finds the tab of its main file, and what closing branch tabs does to the
 * active index. The tabs are built by hand with fixed ids, because a BranchLink points at the main
 * tab's id and not at its index.
 */
#include "engine/tabs/branch_tabs.h"

#include <gtest/gtest.h>

#include "model/document.h"

namespace brendosta::engine {
namespace {

DocumentTab tab(std::uint64_t id, std::optional<BranchLink> branch = {}) {
    DocumentTab t = new_tab_from_document(model::new_document("d"));
    t.id = id;
    t.branch_of = std::move(branch);
    return t;
}

TEST(BranchTabs, MainTabIndex) {
    Session s;
    EXPECT_EQ(main_tab_index(s, "branch.merge").error().text(), "no open document");
    s.tabs = {tab(1), tab(2, BranchLink{3, "b1"}), tab(3)};
    s.active = 1;
    // Tab 2 links to id 3, which sits at index 2.
    EXPECT_EQ(*main_tab_index(s, "branch.merge"), 2u);
    s.active = 0;
    EXPECT_EQ(*main_tab_index(s, "branch.merge"), 0u);  // a main file is its own
    s.tabs.erase(s.tabs.begin() + 2);
    s.active = 1;
    EXPECT_EQ(main_tab_index(s, "branch.merge").error().text(),
              "command `branch.merge` is not available right now: the branch's main file isn't open");
}

TEST(BranchTabs, CloseKeepsTheActiveTab) {
    Session s;
    s.tabs = {tab(10, BranchLink{30, "a"}), tab(11, BranchLink{30, "b"}), tab(30),
              tab(12, BranchLink{40, "a"})};
    s.active = 2;
    // Only tab 10 matches both main id and name; tab 12 has the same name under main file 40.
    close_branch_tabs(s, 30, std::string_view("a"));
    ASSERT_EQ(s.tabs.size(), 3u);
    EXPECT_EQ(s.tabs[s.active].id, 30u);  // moved to a lower index, still active
    // Without a name, each remaining branch of 30 closes, here tab 11.
    close_branch_tabs(s, 30, std::nullopt);
    ASSERT_EQ(s.tabs.size(), 2u);
    EXPECT_EQ(s.active, 0u);
    EXPECT_EQ(s.tabs[0].id, 30u);

    // The active tab closed: the index stays, clamped.
    s.active = 1;
    close_branch_tabs(s, 40, std::nullopt);
    EXPECT_EQ(s.tabs.size(), 1u);
    EXPECT_EQ(s.active, 0u);
    s.tabs = {tab(1, BranchLink{2, "x"})};
    close_branch_tabs(s, 2, std::nullopt);
    EXPECT_TRUE(s.tabs.empty());
    EXPECT_EQ(s.active, 0u);
}

}  // namespace
}  // namespace brendosta::engine
