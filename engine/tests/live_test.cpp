/*
 * Checks which live session entry is found for a tab, and what changes in a tab when a session's
 * document replaces its own.
 */
#include <gtest/gtest.h>

#include "engine/live.h"
#include "engine/tests/engine_fixture.h"

namespace brendosta::engine {
namespace {

LiveEntry entry(std::optional<std::uint64_t> owner, std::optional<std::uint64_t> shared) {
    LiveEntry e;
    e.owner_tab = owner;
    e.shared_tab = shared;
    return e;
}

// Entry 1 wins for tab 4 at first, although 5 is newer, because it is also shared there. Without
// that, the highest key owned by tab 4 wins, which is 5.
TEST(Live, EntryOfATabPrefersSharedThenNewest) {
    LiveTable t;
    t.entries[1] = entry(4, 4);
    t.entries[2] = entry(4, std::nullopt);
    t.entries[5] = entry(4, std::nullopt);
    t.entries[7] = entry(std::nullopt, std::nullopt);
    EXPECT_EQ(live_session_for_tab(t, 4), 1u);
    t.entries[1].shared_tab.reset();
    EXPECT_EQ(live_session_for_tab(t, 4), 5u);
    EXPECT_EQ(live_session_for_tab(t, std::nullopt), 7u);
    EXPECT_EQ(live_session_for_tab(t, 9), std::nullopt);
}

TEST(Live, InstallingADocumentFromTheSession) {
    Session s = testing::test_session(2);
    NodeId a = testing::first_child(s);
    s.tabs[0].selection = {a};
    model::Document next = *s.tabs[0].document;
    // Deletes the selected layer from a copy, so the stale selection has to be dropped on install.
    // The install raises the revision but leaves no undo step.
    ASSERT_TRUE(model::delete_node(next, a));
    std::uint64_t rev = s.tabs[0].revision;
    replace_tab_document(s, s.tabs[0].id, make_snapshot(std::move(next)));
    EXPECT_TRUE(s.tabs[0].selection.empty());
    EXPECT_EQ(s.tabs[0].revision, rev + 1);
    EXPECT_TRUE(s.tabs[0].history.undo.empty());
    EXPECT_FALSE(tab_is_joined(s));
    s.live.entries[2] = LiveEntry{s.tabs[0].id, s.tabs[0].id, GuestConnection{}};
    EXPECT_TRUE(tab_is_joined(s));
    EXPECT_EQ(entry_tab_index(s, s.live.entries[2]), 0u);
    EXPECT_EQ(&collab_state(s), &s.live.entries[2]);
}

}  // namespace
}  // namespace brendosta::engine
