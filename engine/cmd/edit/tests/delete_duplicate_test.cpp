/*
 * Sends delete, duplicate and reparent commands through the dispatcher, then reads back names,
 * child order and page positions. Each test builds its own document, but the steps within a test
 * build on each other: a duplicate without ids works on the selection the previous one left. The
 * numbering of renamed copies is also checked directly through `duplicate_name`, apart from any
 * session.
 */
#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/cmd/edit/delete_duplicate.h"
#include "engine/cmd/edit/tests/edit_fixture.h"

namespace brendosta::engine::testing {
namespace {

// The initialiser runs before `main` starts the tests, which is when googletest needs its
// environments registered. Googletest takes ownership of the object, so nothing here may delete
// it.
const auto* const kFonts = ::testing::AddGlobalTestEnvironment(new BuiltInFontsOnly);

TEST(EditDelete, TopmostOnlyAndPagesStay) {
    DocBuilder b;
    NodeId frame = b.frame("F", 0, 0, 100, 100);
    NodeId child = b.rect("R", 10, 10, 10, 10, frame);
    Session s = b.session();
    // Both ids are passed but only the frame is answered: the child goes with its parent and is
    // not counted on its own.
    EXPECT_EQ(run(s, "edit.delete", Json{{"ids", ids({frame, child})}}), (Json{{"deleted", ids({frame})}}));
    EXPECT_FALSE(node(s, frame));
    EXPECT_FALSE(node(s, child));

    Session p = DocBuilder().session();
    NodeId page = p.tabs[0].page;
    // The page's id is answered as deleted although the page itself remains, so the answer alone
    // does not tell whether a node is gone.
    EXPECT_EQ(run(p, "edit.delete", Json{{"ids", ids({page})}}), (Json{{"deleted", ids({page})}}));
    EXPECT_TRUE(node(p, page));
    EXPECT_TRUE(p.tabs[0].selection.empty());
}

TEST(EditDelete, TargetErrorsChangeNothing) {
    DocBuilder b;
    b.rect("R", 0, 0);
    Session s = b.session();
    expect_error(s, "edit.delete", Json::object(),
                 "command `edit.delete` is not available right now: nothing is selected (pass `ids`)");
    expect_error(s, "edit.delete", Json{{"ids", Json::array({999})}}, "no such node 999");
    expect_error(s, "edit.delete", Json{{"ids", Json::array({"x"})}},
                 "invalid parameters for `edit.delete`: `ids`: every entry must be a node id (got \"x\")");
}

TEST(EditDuplicate, TopLevelFramesStepRightAndRepeat) {
    DocBuilder b;
    NodeId frame = b.frame("Card", 0, 0, 200, 100);
    NodeId inner = b.rect("R", 5, 5, 10, 10, frame);
    Session s = b.session();
    Json first = run(s, "edit.duplicate", Json{{"ids", ids({frame})}});
    NodeId copy = first["ids"][0];
    // A top-level frame steps right by its width plus 100: 0 + 200 + 100 = 300, and the repeat
    // below adds the same 300 to reach 600.
    EXPECT_EQ(page_x(s, copy), 300);
    EXPECT_EQ(s.tabs[0].selection, std::vector<NodeId>{copy});
    // The copies are still selected: the same step again.
    NodeId next = run(s, "edit.duplicate")["ids"][0];
    EXPECT_EQ(page_x(s, next), 600);

    // A layer inside a frame: exactly on top, one place above.
    NodeId over = run(s, "edit.duplicate", Json{{"ids", ids({inner})}})["ids"][0];
    EXPECT_EQ(children(s, frame), (std::vector<NodeId>{inner, over}));
    EXPECT_EQ(page_x(s, over), page_x(s, inner));

    // Giving an offset turns the automatic step off, and the missing `dx` counts as 0: the copy is
    // at x 0 and y 10, not at x 300.
    NodeId down = run(s, "edit.duplicate", Json{{"ids", ids({frame})}, {"dy", 10}})["ids"][0];
    EXPECT_EQ(page_x(s, down), 0);
    EXPECT_EQ(page_y(s, down), 10);
}

TEST(EditDuplicate, RenamedCopies) {
    struct Case {
        const char* name;
        const char* copy;
    };
    // A number after the last space is raised by one, and a plus sign before it is dropped.
    // Otherwise " 2" is appended: to a name without a number, to a negative one, and to
    // 18446744073709551615, the largest unsigned 64-bit value, where adding one would overflow. A
    // trailing space is kept, so "Trail " ends up with two spaces before the 2.
    for (Case c : {Case{"Frame", "Frame 2"}, Case{"Card 9", "Card 10"}, Case{"Icon +3", "Icon 4"},
                   Case{"Step -1", "Step -1 2"}, Case{"Max 18446744073709551615", "Max 18446744073709551615 2"},
                   Case{"Trail ", "Trail  2"}}) {
        EXPECT_EQ(duplicate_name(c.name), c.copy) << c.name;
    }
    DocBuilder b;
    NodeId r = b.rect("Card 9", 0, 0);
    Session s = b.session();
    NodeId plain = run(s, "edit.duplicate", Json{{"ids", ids({r})}})["ids"][0];
    EXPECT_EQ(node(s, plain)->name, "Card 9");
    // The preference is read at the time of each duplicate, so the same layer first gives "Card 9"
    // and now "Card 10".
    s.prefs.rename_duplicates = true;
    NodeId renamed = run(s, "edit.duplicate", Json{{"ids", ids({r})}})["ids"][0];
    EXPECT_EQ(node(s, renamed)->name, "Card 10");
}

TEST(EditDuplicate, PagesAreRefused) {
    Session s = DocBuilder().session();
    expect_error(s, "edit.duplicate", Json{{"ids", ids({s.tabs[0].page})}},
                 "invalid parameters for `edit.duplicate`: pages are duplicated with page.duplicate");
}

TEST(NodeReparent, IndexAnchorsAndCycles) {
    DocBuilder b;
    NodeId target = b.frame("T", 0, 0, 100, 100);
    NodeId a = b.rect("A", 0, 0, 10, 10, target);
    NodeId c = b.rect("C", 0, 0, 10, 10, target);
    NodeId moving = b.rect("M", 300, 0);
    Session s = b.session();
    // The bottom child is itself moved: the next child up anchors.
    run(s, "node.reparent", Json{{"ids", ids({a, moving})}, {"parent", target}, {"index", 0}});
    // With `a` itself on the move, `c` is the anchor for index 0, and the moved layers go below it
    // in the order they were passed.
    EXPECT_EQ(children(s, target), (std::vector<NodeId>{a, moving, c}));
    // The place on the page survives the change of parent, even though 300 lies outside the
    // frame's width of 100.
    EXPECT_EQ(page_x(s, moving), 300);
    // An index past the end counts as the end: 99 in a list of three puts `a` on top.
    run(s, "node.reparent", Json{{"ids", ids({a})}, {"parent", target}, {"index", 99}});
    EXPECT_EQ(children(s, target), (std::vector<NodeId>{moving, c, a}));

    expect_error(s, "node.reparent", Json{{"ids", ids({target})}, {"parent", a}},
                 fmt::format("moving {} into {} would create a cycle", target, a));
    expect_error(s, "node.reparent", Json{{"ids", ids({a})}}, "invalid parameters for `node.reparent`: `parent` must be a node id");
}

}  // namespace
}  // namespace brendosta::engine::testing
