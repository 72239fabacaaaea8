/*
 * Tests the commands that change or query the selection: stepping through siblings, parents and
 * children, setting it by id, finding similar layers, and picking by area or point. Most of them
 * reply with the resulting selection, which the tests compare with the `selection` helper. The
 * selection lives in the tab and carries over from one call to the next, so many checks depend on
 * the one before; `set_selection` starts a new sequence.
 */
#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"

namespace brendosta::engine::testing {
namespace {

// JSON arrays compare in order, so the ids must be listed in the order the command returns them.
Json selection(std::initializer_list<NodeId> list) {
    return Json{{"selection", ids(list)}};
}

TEST(SelectSteps, SiblingsWrap) {
    DocBuilder b;
    NodeId frame = b.frame("F", 0, 0, 100, 100);
    NodeId a = b.rect("A", 0, 0, 10, 10, frame);
    NodeId bb = b.rect("B", 0, 0, 10, 10, frame);
    NodeId c = b.rect("C", 0, 0, 10, 10, frame);
    Session s = b.session();
    set_selection(s, {bb});
    // The next layer is the one earlier in the child list: from B to A, and from A it wraps round
    // to C. The previous one runs the other way.
    EXPECT_EQ(run(s, "select.next"), selection({a}));
    EXPECT_EQ(run(s, "select.next"), selection({c}));
    set_selection(s, {bb});
    EXPECT_EQ(run(s, "select.previous"), selection({c}));
    EXPECT_EQ(run(s, "select.previous"), selection({a}));
    set_selection(s, {});
    // With nothing selected, stepping starts on the page's top level, where the frame is the only
    // layer.
    EXPECT_EQ(run(s, "select.next"), selection({frame}));
    set_selection(s, {a, bb});
    // Two siblings share one parent, so the result holds the frame once.
    EXPECT_EQ(run(s, "select.parent"), selection({frame}));
    EXPECT_EQ(run(s, "select.parent"), selection({frame}));  // top level: unchanged
    EXPECT_EQ(run(s, "select.children"), selection({a, bb, c}));
    set_selection(s, {bb});
    EXPECT_EQ(run(s, "select.inverse"), selection({a, c}));
}

TEST(SelectSet, ReadsIdsLeniently) {
    DocBuilder b;
    for (int i = 0; i < 7; ++i)
        b.rect("r", 0, 0);
    Session s = b.session();
    // The id is read from a number or from the part after the colon in "0:7". Entries that cannot
    // be read are skipped and the second 5 is dropped, which leaves 5 and 7.
    EXPECT_EQ(run(s, "select.set", Json{{"ids", Json::array({5, "0:7", "x", nullptr, 5})}}), selection({5, 7}));
    // Only an array counts as a list of ids; a bare string selects nothing and is no error.
    EXPECT_EQ(run(s, "select.set", Json{{"ids", "5"}}), selection({}));
    // Setting refuses an id that is well formed but unknown, whereas adding, in the next call,
    // skips it.
    expect_error(s, "select.set", Json{{"ids", Json::array({99})}}, "no such node 99");
    EXPECT_EQ(run(s, "select.add", Json{{"ids", Json::array({3, 99, 3})}}), selection({3}));
    EXPECT_EQ(run(s, "select.add", Json{{"id", 4}}), selection({3, 4}));
    EXPECT_EQ(run(s, "select.remove", Json{{"ids", Json::array({3})}}), selection({4}));
    EXPECT_EQ(run(s, "select.none"), (Json{{"ok", true}}));
    EXPECT_TRUE(s.tabs[0].selection.empty());
}

TEST(SelectSet, GoesToThePageOfTheFirstLayer) {
    DocBuilder b;
    NodeId here = b.rect("here", 0, 0);
    NodeId page2 = model::add_page(b.doc, "Page 2");
    NodeId there = b.rect("there", 0, 0, 10, 10, page2);
    Session s = b.session();
    // A selection stays on one page. The first id decides which, so `here` is left out and the tab
    // switches to the second page.
    EXPECT_EQ(run(s, "select.set", Json{{"ids", ids({there, here})}}), selection({there}));
    EXPECT_EQ(s.tabs[0].page, page2);
}

TEST(SelectAlike, FillsNamesAndFonts) {
    DocBuilder b;
    NodeId a = b.rect("Card", 0, 0);
    NodeId same = b.rect("Card", 0, 0);
    NodeId lower = b.rect("card", 0, 0);
    NodeId framed = b.frame("Card", 0, 0, 10, 10);
    NodeId extra = b.rect("Other", 0, 0);
    b.node(a).fills = {model::Paint{model::SolidPaint{model::Color{1, 0, 0, 1}}}};
    b.node(same).fills = b.node(a).fills;
    // The same paint twice is a different fill list from having it once, so this layer must not
    // match `a`.
    b.node(extra).fills = {b.node(a).fills[0], b.node(a).fills[0]};
    b.node(lower).fills.clear();
    Session s = b.session();
    set_selection(s, {a});
    // Neither the frame with the same name nor the rectangle named in lower case counts as
    // matching.
    EXPECT_EQ(run(s, "select.matching"), selection({a, same}));
    set_selection(s, {a});
    EXPECT_EQ(run(s, "select.sameFill"), selection({a, same}));
    set_selection(s, {lower});
    // A layer without fills has nothing to compare, so the result is empty and even the layer
    // itself is deselected.
    EXPECT_EQ(run(s, "select.sameFill"), selection({}));
    EXPECT_TRUE(s.tabs[0].selection.empty());
    set_selection(s, {lower});
    EXPECT_EQ(run(s, "select.sameProperties"), selection({lower}));
    // The name search ignores case and takes frames as well as rectangles.
    EXPECT_EQ(run(s, "select.byName", Json{{"query", "CARD"}}), selection({a, same, lower, framed}));
    expect_error(s, "select.byName", Json::object(), "invalid parameters for `select.byName`: `query` must be a string");
}

TEST(SelectAllAndArea, VisibleUnlockedLayers) {
    DocBuilder b;
    NodeId a = b.rect("A", 0, 0);
    NodeId hidden = b.rect("H", 20, 0);
    NodeId locked = b.rect("L", 40, 0);
    NodeId far = b.rect("Far", 500, 500);
    NodeId frame = b.frame("F", 100, 0, 50, 50);
    b.node(hidden).visible = false;
    b.node(locked).locked = true;
    Session s = b.session();
    EXPECT_EQ(run(s, "select.all"), selection({a, far, frame}));
    // The box runs from -5 to 55 across, so it also reaches the hidden and the locked layer, which
    // must stay out.
    EXPECT_EQ(run(s, "select.area", Json{{"x", -5}, {"y", -5}, {"width", 60}, {"height", 20}}), selection({a}));
    // The frame counts only when the box holds it whole; a negative size mirrors the box.
    EXPECT_EQ(run(s, "select.area", Json{{"x", 120}, {"y", 60}, {"width", -130}, {"height", -70}}), selection({a}));
    // This box ends at 195 and holds the frame's 100 to 150 whole. The mirrored box before it
    // spans only -10 to 120 and cuts through the frame.
    EXPECT_EQ(run(s, "select.area", Json{{"x", -5}, {"y", -5}, {"width", 200}, {"height", 60}}), selection({a, frame}));
    // With `add`, a layer in the box that is already selected is taken out: `a` leaves and the
    // frame stays.
    EXPECT_EQ(run(s, "select.area", Json{{"x", -5}, {"y", -5}, {"width", 20}, {"height", 20}, {"add", true}}),
              selection({frame}));
    // Without any numbers the command asks the interface to let the user draw the box.
    EXPECT_EQ(run(s, "select.area"), (Json{{"ok", true}}));
    ASSERT_FALSE(s.ui_requests.empty());
    EXPECT_EQ(s.ui_requests.back().name, "selectArea");
    expect_error(s, "select.area", Json{{"x", 1}}, "invalid parameters for `select.area`: pass x, y, width and height (numbers)");
    expect_error(s, "select.area", Json{{"x", 0}, {"y", 0}, {"width", 1e9}, {"height", 1}},
                 "invalid parameters for `select.area`: the box is out of range");
    // The largest whole number below the refused 1e9 is still accepted.
    run(s, "select.area", Json{{"x", 0}, {"y", 0}, {"width", 999999999}, {"height", 1}});
}

TEST(SelectLayersAt, FrontMostFirst) {
    DocBuilder b;
    NodeId frame = b.frame("F", 0, 0, 100, 100);
    NodeId inner = b.rect("R", 10, 10, 20, 20, frame);
    Session s = b.session();
    // The frame is listed before the rectangle inside it, and `depth` counts the levels of nesting
    // from 0 at the top.
    EXPECT_EQ(run(s, "select.layersAt", Json{{"x", 15}, {"y", 15}}),
              (Json{{"layers", Json::array({Json{{"id", frame}, {"name", "F"}, {"type", "FRAME"}, {"depth", 0}},
                                            Json{{"id", inner}, {"name", "R"}, {"type", "RECTANGLE"}, {"depth", 1}}})}}));
    EXPECT_EQ(run(s, "select.layersAt", Json{{"x", 500}, {"y", 500}}), (Json{{"layers", Json::array()}}));
    expect_error(s, "select.layersAt", Json{{"x", 1}}, "invalid parameters for `select.layersAt`: `y` must be a number");
}

}  // namespace
}  // namespace brendosta::engine::testing
