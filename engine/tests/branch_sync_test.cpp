/*
 * Checks that work done in a branch's own tab is carried into the record its main file keeps of
 * that branch. The fixture opens both tabs in one session, and the tests edit one side, then sync
 * through a command or by calling sync_open_branches. They compare the record and the
 * `extra_dirty` marks of both tabs.
 */
#include <gtest/gtest.h>

#include "engine/branch_sync.h"
#include "engine/dispatcher.h"
#include "engine/tests/engine_fixture.h"

namespace brendosta::engine {
namespace {

using json::Json;

// A main file's tab with branch "b1" (and a second record "b2"), and a tab open on "b1".
struct Branched {
    Session s = testing::test_session(2);

    // Record "b1" starts with the branch's own snapshot, so nothing is out of step at first. The
    // tab is moved into the session last, because the record reads its document before that.
    Branched() {
        DocumentTab branch = new_tab_from_document(*s.tabs[0].document);
        branch.branch_of = BranchLink{s.tabs[0].id, "b1"};
        s.tabs[0].branches.push_back(BranchRecord{"b1", "One", branch.document, {}});
        s.tabs[0].branches.push_back(BranchRecord{"b2", "Two", s.tabs[0].document, {}});
        s.tabs.push_back(std::move(branch));
    }
    // Looked up by position on each call, since adding or erasing tabs can move them.
    DocumentTab& main() { return s.tabs[0]; }
    DocumentTab& branch() { return s.tabs[1]; }
};

TEST(BranchSync, AnEditedBranchReachesItsRecordAtTheNextCommand) {
    Branched f;
    // Nothing edited: nothing marked.
    ASSERT_TRUE(execute_command(f.s, "test.query", Json::object()));
    EXPECT_FALSE(f.main().extra_dirty);

    // Commands act on the active tab, so the edit needs the branch in front.
    f.s.active = 1;
    NodeId a = testing::first_child(f.s);
    ASSERT_TRUE(execute_command(f.s, "test.setX", Json{{"id", a}, {"x", 77}}));
    f.s.active = 0;
    ASSERT_TRUE(execute_command(f.s, "test.query", Json::object()));
    EXPECT_TRUE(f.main().extra_dirty);
    EXPECT_EQ(f.main().branches[0].document, f.branch().document);
    EXPECT_NE(f.main().branches[1].document, f.branch().document);  // only the linked record
}

// The document is untouched here; the branch's mark alone brings the new version over, then passes
// to the main tab.
TEST(BranchSync, ChangesBesideTheDocumentBringTheVersions) {
    Branched f;
    f.branch().versions.push_back(SavedVersion{"v1", "Before lunch", std::nullopt, f.branch().document});
    f.branch().extra_dirty = true;
    sync_open_branches(f.s);
    EXPECT_FALSE(f.branch().extra_dirty);
    EXPECT_TRUE(f.main().extra_dirty);
    ASSERT_EQ(f.main().branches[0].versions.size(), 1u);
    EXPECT_EQ(f.main().branches[0].versions[0].name, "Before lunch");
}

TEST(BranchSync, PreviewsNeverLeakIntoTheBranch) {
    Branched f;
    const Snapshot real = f.branch().document;
    f.branch().text_preview = real;
    f.branch().document = make_snapshot(model::new_document("preview"));
    // Makes the record differ from `real`; otherwise the check would pass even if nothing were
    // synced.
    f.main().branches[0].document = f.main().document;
    sync_open_branches(f.s);
    EXPECT_EQ(f.main().branches[0].document, real);
}

TEST(BranchSync, ABranchWhoseMainIsClosedIsPassedOver) {
    Branched f;
    f.branch().extra_dirty = true;
    // The branch moves to index 0, and its link now names a tab that is gone.
    f.s.tabs.erase(f.s.tabs.begin());
    f.s.active = 0;
    sync_open_branches(f.s);
    EXPECT_FALSE(f.s.tabs[0].extra_dirty);  // the mark is taken even so
}

}  // namespace
}  // namespace brendosta::engine
