/*
 * Tests the undo and redo counts of a session and its list of undo labels, by running commands on
 * one rectangle.
 */
#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/registry.h"
#include "engine/reports/history_depth.h"

namespace brendosta::engine::testing {
namespace {

TEST(HistoryDepth, CountsAndNewestLabelsFirst) {
    Session none;
    EXPECT_EQ(history_depth(none), (std::pair<std::size_t, std::size_t>{0, 0}));
    EXPECT_TRUE(undo_labels(none, 20).empty());

    DocBuilder b;
    NodeId r = b.rect("r", 0, 0);
    Session s = b.session();
    run(s, "node.set", Json{{"id", r}, {"props", Json{{"name", "one"}}}});
    run(s, "object.toggleVisible", Json{{"id", r}});
    // Two commands and one undo leave one step on each side.
    run(s, "edit.undo");
    EXPECT_EQ(history_depth(s), (std::pair<std::size_t, std::size_t>{1, 1}));
    // The undone visibility change must not show among the labels, and a limit of 1 keeps the
    // newest.
    run(s, "object.toggleLock", Json{{"id", r}});
    const std::string set_title(find_command("node.set")->title);
    const std::string lock_title(find_command("object.toggleLock")->title);
    EXPECT_EQ(undo_labels(s, 20), (std::vector<std::string>{lock_title, set_title}));
    EXPECT_EQ(undo_labels(s, 1), std::vector<std::string>{lock_title});
}

}  // namespace
}  // namespace brendosta::engine::testing
