/*
 * Tests commands that change properties of layers: renaming, removing and swapping paints, and
 * moving a layer among its siblings, as well as the request to collapse the layer list. Edits are
 * checked by reading the nodes back from the session. Commands that leave the work to the
 * interface are checked through `ui_requests`, where they queue a named request.
 */
#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"

namespace brendosta::engine::testing {
namespace {

TEST(Rename, NamesTextsAndTheInlineRequest) {
    DocBuilder b;
    NodeId a = b.rect("A", 0, 0);
    NodeId c = b.rect("C", 0, 0);
    Session s = b.session();
    // A number is accepted as a name and turned into text. An empty string is a valid name too,
    // while an explicit null is refused.
    run(s, "object.rename", Json{{"ids", ids({a, c})}, {"name", 42}});
    EXPECT_EQ(node(s, a)->name, "42");
    EXPECT_EQ(node(s, c)->name, "42");
    run(s, "object.rename", Json{{"ids", ids({a})}, {"name", ""}});
    EXPECT_EQ(node(s, a)->name, "");
    expect_error(s, "object.rename", Json{{"ids", ids({a})}, {"name", nullptr}},
                 "invalid parameters for `object.rename`: `name` must be a string");
    // An empty `ids` array does not fall back to the selection: the command fails although `c` is
    // selected.
    set_selection(s, {c});
    expect_error(s, "object.rename", Json{{"ids", Json::array()}, {"name", "x"}},
                 "command `object.rename` is not available right now: nothing is selected (pass `ids`)");

    // Without `name` the command only asks the interface to start renaming. Comparing the pointers
    // proves that the document was not even replaced by an equal copy.
    const Snapshot before = s.tabs[0].document;
    run(s, "object.rename", Json{{"ids", ids({a, c})}});
    EXPECT_EQ(s.tabs[0].document.get(), before.get());
    ASSERT_FALSE(s.ui_requests.empty());
    EXPECT_EQ(s.ui_requests.back().name, "layers.rename");
    EXPECT_TRUE(json::json_value_eq(s.ui_requests.back().params, Json{{"ids", ids({a, c})}}));
}

TEST(PaintLists, RemoveAndSwapKeepStrokeSettings) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    const model::Paint red{model::SolidPaint{model::Color{1, 0, 0, 1}}};
    const model::Paint blue{model::SolidPaint{model::Color{0, 0, 1, 1}}};
    b.node(r).fills = {red, blue};
    // Swapping has to move the whole lists, so one side starts with two paints and the other with
    // none. The weight of 7 is there to show that stroke settings are not part of the swap.
    b.node(r).strokes = {};
    b.node(r).stroke->weight = 7;
    Session s = b.session();
    run(s, "object.swapFillStroke", Json{{"ids", ids({r})}});
    EXPECT_TRUE(node(s, r)->fills.empty());
    EXPECT_EQ(node(s, r)->strokes, (std::vector{red, blue}));
    run(s, "object.removeStroke", Json{{"ids", ids({r})}});
    EXPECT_TRUE(node(s, r)->strokes.empty());
    EXPECT_EQ(node(s, r)->stroke->weight, 7);
    // Removing the stroke cleared only its paints, so a stroke added later takes up the old weight
    // again.
    run(s, "stroke.add", Json{{"ids", ids({r})}});
    EXPECT_EQ(node(s, r)->stroke->weight, 7);
    run(s, "object.removeFill", Json{{"ids", ids({r})}});
    EXPECT_TRUE(node(s, r)->fills.empty());
}

TEST(Reorder, PositionsAmongSiblings) {
    struct Case {
        Json index;
        std::size_t position;
    };
    // "C" starts at position 2 of 0 to 2. Indexes outside the range are clamped, so -3 gives 0 and
    // 1000 gives 2, and even 1e300 ends at 2. Fractions are cut off, 1.9 to 1, and text is read by
    // its leading number, "1px" as 1.
    const Case cases[] = {{0, 0}, {1000, 2}, {-3, 0}, {"1px", 1}, {1.9, 1}, {1e300, 2}};
    for (const Case& c : cases) {
        // Each case needs a new document, as the move before it may have left the layer in another
        // place.
        DocBuilder b;
        NodeId a = b.rect("A", 0, 0);
        b.rect("B", 0, 0);
        NodeId top = b.rect("C", 0, 0);
        Session s = b.session();
        run(s, "node.reorder", Json{{"id", top}, {"index", c.index}});
        const auto kids = children(s, b.page);
        ASSERT_EQ(kids.size(), 3u);
        EXPECT_EQ(kids[c.position], top) << c.index.dump();
        (void)a;
    }
    DocBuilder b;
    NodeId a = b.rect("A", 0, 0);
    Session s = b.session();
    expect_error(s, "node.reorder", Json{{"id", b.page}, {"index", 0}}, "page");
    expect_error(s, "node.reorder", Json{{"id", a}},
                 "invalid parameters for `node.reorder`: `index` must be a number");
    expect_error(s, "node.reorder", Json{{"id", "x"}, {"index", 0}},
                 "invalid parameters for `node.reorder`: `id` must be a node id");
    expect_error(s, "node.reorder", Json{{"id", 999}, {"index", 0}}, "no such node 999");
}

TEST(CollapseLayers, QueuesTheRequestOnly) {
    // The session is used without building a document, since the command only queues a request,
    // with empty parameters.
    Session s;
    EXPECT_TRUE(json::json_value_eq(run(s, "layers.collapseAll"), Json{{"ok", true}}));
    ASSERT_EQ(s.ui_requests.size(), 1u);
    EXPECT_EQ(s.ui_requests[0].name, "layers.collapseAll");
    EXPECT_TRUE(s.ui_requests[0].params.empty());
}

}  // namespace
}  // namespace brendosta::engine::testing
