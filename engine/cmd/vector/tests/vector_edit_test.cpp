/*
 * Exercises vector edit mode through its commands, checking the resulting network, the tab's edit
 * state, the undo history and the exact error texts. VectorDoc builds a document with vector
 * layers, editing() makes a Session from it and enters the mode, and network() and state() read
 * back what each command did. Changes made to a layer through the builder come before editing(),
 * because the commands then work on the session. The tools take page coordinates while a network
 * holds layer coordinates, so some tests scale or offset the layer to tell the two apart.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/catalogue.h"
#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/cmd/vector/mode_commands.h"
#include "engine/vector/vector_edit.h"
#include "model/vector_network_edit.h"

namespace brendosta::engine::testing {
namespace {

using geom::Point;

model::VectorNetwork polyline(std::vector<Point> pts, bool closed) {
    return model::vector_network_from_points(pts, closed);
}

struct VectorDoc {
    DocBuilder b;
    // Adds a vector layer at x, y whose size is worked out from its points, and returns the id
    // that later commands use.
    NodeId vector(std::vector<Point> pts, bool closed, double x = 0, double y = 0) {
        model::VectorNetwork net = polyline(pts, closed);
        // Starting from an empty rectangle at the origin means (0, 0) counts towards the size: {0,
        // 0}, {10, 0}, {10, 10} gives 10 by 10, and points that begin away from the origin would
        // give a larger box than their own extent.
        auto bounds = geom::Rect{0, 0, 0, 0};
        for (Point p : pts)
            bounds = bounds.union_with(p);
        return b.add(model::Vector{net}, "V", x, y, bounds.width(), bounds.height());
    }
};

// std::get throws if the layer isn't a vector, so a shape must have been converted first. The
// result refers into the session's document, so the tests fetch it again after a command that
// edits the layer.
const model::VectorNetwork& network(const Session& s, NodeId id) {
    return std::get<model::Vector>(node(s, id)->kind).network;
}
// Dereferences the optional unchecked, so the mode must be on in the active tab. Tests that expect
// the mode to have ended look at s.tabs[0].vector_edit instead.
const VectorEditState& state(const Session& s) {
    return *s.tabs[s.active].vector_edit;
}
Json idx(std::initializer_list<std::uint64_t> list) {
    Json out = Json::array();
    for (auto i : list)
        out.push_back(i);
    return out;
}

// Enters the mode on the given layers. The first id becomes the active layer and the rest go to
// the state's `others`, which the multi-layer test relies on.
Session editing(VectorDoc& d, std::vector<NodeId> layers) {
    Session s = d.b.session();
    Json list = Json::array();
    for (NodeId id : layers)
        list.push_back(id);
    run(s, "vector.edit.begin", Json{{"ids", list}});
    return s;
}

TEST(VectorEditParams, IndexAndHandleListsAreLenient) {
    // Mixes good and bad entries in each list, to show that a bad entry is skipped without failing
    // the whole list.
    const Json p = Json::parse(
        R"({"v": [2, "3", -1, 1e9, 4.9, "x", true], "handles": [[0, true], [1, "a"], [2], [3, false], [4, 1]]})");
    // The string "3" reads as 3 and 4.9 is cut down to 4, while the negative, the huge number, the
    // text and the boolean are dropped.
    EXPECT_EQ(index_list_param(p, "v"), (std::vector<std::uint64_t>{2, 3, 4}));
    // A missing list is nullopt, not an empty list, so a caller can tell "not given" from "given
    // but empty".
    EXPECT_EQ(index_list_param(p, "missing"), std::nullopt);
    // A handle needs an index and a real boolean: [1, "a"], [2] and [4, 1] are all dropped, so 1
    // doesn't stand for true.
    EXPECT_EQ(handle_list_param(p), (std::vector<model::HandleRef>{{0, true}, {3, false}}));
}

TEST(VectorEditMode, BeginConvertsShapesOnceAndRefusesFrames) {
    VectorDoc d;
    NodeId rect = d.b.rect("R", 10, 10, 20, 20);
    NodeId frame = d.b.frame("F", 100, 100, 50, 50);
    Session s = d.b.session();
    // With only a frame in the list there is nothing to edit, so the command fails; next to a
    // rectangle, the same frame is just left out of `layers`.
    expect_error(s, "vector.edit.begin", Json{{"ids", ids({frame})}},
                 "Frame layers can't be edited as vectors");
    Json r = run(s, "vector.edit.begin", Json{{"ids", ids({rect, frame})}});
    EXPECT_EQ(r, (Json{{"id", rect}, {"layers", ids({rect})}}));
    EXPECT_TRUE(model::is_kind<model::Vector>(node(s, rect)->kind));
    // Converting the rectangle changes the document, so it costs one undo step, and the layer must
    // keep its place on the page.
    ASSERT_EQ(s.tabs[0].history.undo.size(), 1u);
    EXPECT_EQ(s.tabs[0].history.undo.back().label, "Edit vector");
    EXPECT_EQ(page_x(s, rect), 10);
    // Undo brings the rectangle back and ends the mode.
    run(s, "edit.undo");
    EXPECT_TRUE(model::is_kind<model::Rectangle>(node(s, rect)->kind));
    EXPECT_FALSE(s.tabs[0].vector_edit);
    expect_error(s, "vector.edit.state", Json::object(),
                 "command `vector` is not available right now: not in vector edit mode");
}

// A layer that is already a vector needs no conversion, so entering the mode must not add to the
// history.
TEST(VectorEditMode, EnteringOnAVectorLeavesNoUndoStep) {
    VectorDoc d;
    NodeId v = d.vector({{0, 0}, {10, 0}}, false);
    Session s = editing(d, {v});
    EXPECT_TRUE(s.tabs[0].history.undo.empty());
    // Tool names match in any case and are reported back in lower case.
    EXPECT_EQ(run(s, "vector.edit.tool", Json{{"tool", "PEN"}}), (Json{{"tool", "pen"}}));
    expect_error(s, "vector.edit.tool", Json{{"tool", "brush"}},
                 "invalid parameters for `vector.edit.tool`: unknown tool");
    run(s, "vector.edit.end");
    // Ending twice is deliberate: the second call finds the mode already off and must still
    // succeed.
    run(s, "vector.edit.end");
    EXPECT_FALSE(s.tabs[0].vector_edit);
}

TEST(VectorEditMode, SelectionSortsDropsAndLeavesNoUndoStep) {
    VectorDoc d;
    std::vector<Point> ten;
    for (int i = 0; i < 10; ++i)
        ten.push_back({double(i), double(i % 2)});
    NodeId v = d.vector(ten, false);
    Session s = editing(d, {v});
    // The selection is kept sorted and without repeats, so 3, 1, 3 becomes 1, 3.
    run(s, "vector.edit.select", Json{{"vertices", idx({3, 1, 3})}});
    EXPECT_EQ(state(s).selected_vertices, (std::vector<std::size_t>{1, 3}));
    // Index 99 is beyond the ten vertices and is dropped, but the call still replaces the old
    // selection, which leaves it empty.
    run(s, "vector.edit.select", Json{{"vertices", idx({99})}});
    EXPECT_TRUE(state(s).selected_vertices.empty());
    // The points have x from 0 to 9 and y of 0 or 1, so this box takes in all ten. None of these
    // selections may add an undo step.
    run(s, "vector.edit.lasso", Json{{"points", Json::parse("[[-1, -1], [20, -1], [20, 5], [-1, 5]]")}});
    EXPECT_EQ(state(s).selected_vertices.size(), 10u);
    EXPECT_TRUE(s.tabs[0].history.undo.empty());
}

// Vertices marked through a region are held apart from those picked one by one, and a vertex must
// not stay in both lists.
TEST(VectorEditMode, RegionSelectionMarksRegionVertices) {
    VectorDoc d;
    NodeId v = d.vector({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true);
    Session s = editing(d, {v});
    run(s, "vector.edit.select", Json{{"regions", idx({0})}});
    EXPECT_EQ(state(s).region_vertices.size(), 4u);
    // Adding vertex 2 moves it from the region's list to the direct selection, leaving 0, 1 and 3
    // behind.
    run(s, "vector.edit.select", Json{{"vertices", idx({2})}, {"add", true}});
    EXPECT_EQ(state(s).region_vertices, (std::vector<std::size_t>{0, 1, 3}));
    Json report = run(s, "vector.edit.state");
    EXPECT_EQ(report["overlay"]["selectedVertices"], idx({2}));
}

TEST(VectorEditMode, SelectAllCountsEveryEditedLayerAndSwitchesActive) {
    VectorDoc d;
    NodeId a = d.vector({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false);
    NodeId b = d.vector({{0, 0}, {5, 0}, {5, 5}}, false, 50, 50);
    Session s = editing(d, {a, b});
    // Four vertices in the first layer and three in the second make 7.
    EXPECT_EQ(run(s, "vector.edit.selectAll"), (Json{{"count", 7}}));
    // Naming the other layer's id makes it the active one, and the layer that was active moves to
    // `others` rather than leaving the mode.
    run(s, "vector.edit.select", Json{{"id", b}, {"vertices", idx({1})}});
    EXPECT_EQ(state(s).layer, b);
    ASSERT_EQ(state(s).others.size(), 1u);
    EXPECT_EQ(state(s).others[0].layer, a);
    expect_error(s, "vector.edit.select", Json{{"id", 12345}},
                 "invalid parameters for `vector.edit.select`: that layer isn't being edited");
}

TEST(VectorEditPoints, NudgeIsInPageUnitsAndLeavesOneStep) {
    VectorDoc d;
    NodeId v = d.vector({{0, 0}, {10, 0}, {10, 10}}, false);
    // At a scale of 2, a nudge of 10 page units is 5 in the layer, so vertex 1 goes from x 10 to
    // 15 while its page position moves by exactly 10.
    d.b.node(v).transform = geom::Affine{2, 0, 0, 2, 0, 0};
    Session s = editing(d, {v});
    run(s, "vector.edit.select", Json{{"vertices", idx({1})}});
    const double before = model::node_transform_to_page(doc_of(s), v).apply(network(s, v).point(1)).x;
    run(s, "vector.edit.nudge", Json{{"dx", 10}});
    const double after = model::node_transform_to_page(doc_of(s), v).apply(network(s, v).point(1)).x;
    EXPECT_DOUBLE_EQ(after - before, 10);
    EXPECT_DOUBLE_EQ(network(s, v).point(1).x, 15);
    ASSERT_EQ(s.tabs[0].history.undo.size(), 1u);
    EXPECT_EQ(s.tabs[0].history.undo.back().label, "Nudge points");
}

TEST(VectorEditPoints, MoveVerticesRebasesAndKeepsThePage) {
    VectorDoc d;
    NodeId v = d.vector({{0, 0}, {10, 0}, {10, 10}}, false, 100, 100);
    Session s = editing(d, {v});
    // The repeated 0 must move the vertex once only, and 99 is ignored. Vertex 0 lands at -5, so
    // the network is shifted by 5 to start at 0 again: vertex 1 reads 15, the layer's x drops from
    // 100 to 95 and its width grows to 15.
    run(s, "vector.edit.moveVertices", Json{{"vertices", idx({0, 0, 99})}, {"dx", -5}});
    EXPECT_EQ(network(s, v).point(0), (Point{0, 0}));
    EXPECT_EQ(network(s, v).point(1), (Point{15, 0}));
    EXPECT_DOUBLE_EQ(page_x(s, v), 95);
    EXPECT_DOUBLE_EQ(node(s, v)->width, 15);
}

TEST(VectorEditPoints, PropertiesReadTheirParameters) {
    VectorDoc d;
    NodeId v = d.vector({{0, 0}, {10, 0}, {10, 10}}, false);
    Session s = editing(d, {v});
    struct Case {
        Json radius;
        double expected;
    };
    // Radii are clamped to the range 0 to 1000000, and a number with a unit after it is read as
    // the number.
    for (const Case& c : {Case{-5, 0}, Case{2e6, 1000000}, Case{"12px", 12}}) {
        run(s, "vector.edit.cornerRadius", Json{{"radius", c.radius}, {"vertices", idx({1})}});
        EXPECT_EQ(network(s, v).vertices[1].radius, c.expected) << c.radius.dump();
    }
    run(s, "vector.edit.strokeCap", Json{{"cap", "Triangle Arrow"}, {"vertices", idx({0})}});
    EXPECT_EQ(network(s, v).vertices[0].cap, model::StrokeCap::triangleArrow);
    // Null is a real value here, clearing the vertex's own cap so that the layer's applies.
    // Leaving `cap` out is an error, as the last check shows.
    run(s, "vector.edit.strokeCap", Json{{"cap", nullptr}, {"vertices", idx({0})}});
    EXPECT_EQ(network(s, v).vertices[0].cap, std::nullopt);
    expect_error(s, "vector.edit.strokeCap", Json{{"cap", 1}},
                 "invalid parameters for `vector.edit.strokeCap`: unknown cap");
    expect_error(s, "vector.edit.strokeCap", Json::object(),
                 "invalid parameters for `vector.edit.strokeCap`: `cap` required (null for the layer's)");
    run(s, "vector.edit.strokeJoin", Json{{"join", "ROUND"}, {"vertices", idx({1})}});
    EXPECT_EQ(network(s, v).vertices[1].join, model::StrokeJoin::round);
    run(s, "vector.edit.end");
    // The mode has already ended, yet the error is about the parameter: this command checks `mode`
    // before it checks that editing is on.
    expect_error(s, "vector.edit.mirroring", Json{{"mode", "mirror"}},
                 "invalid parameters for `vector.edit.mirroring`: mode: none, angle or angleAndLength");
}

TEST(VectorEditStructure, AddDeleteConnectAndCut) {
    VectorDoc d;
    NodeId v = d.vector({{0, 0}, {10, 0}, {20, 0}, {30, 0}}, false);
    Session s = editing(d, {v});
    // Splitting segment 0 appends the new vertex as index 4, so vertices 0 to 3 keep their
    // indices; the new one also becomes the selection.
    EXPECT_EQ(run(s, "vector.edit.addVertex", Json{{"segment", 0}}), (Json{{"vertex", 4}}));
    EXPECT_EQ(state(s).selected_vertices, (std::vector<std::size_t>{4}));
    expect_error(s, "vector.edit.addVertex", Json{{"segment", 9}},
                 "invalid parameters for `vector.edit.addVertex`: no such segment");
    expect_error(s, "vector.edit.connect", Json{{"a", 0}, {"b", 0}},
                 "invalid parameters for `vector.edit.connect`: can't connect those points");
    // With neither a vertex nor a line given, the command falls back to asking for `segment`. A
    // vertex that is given but invalid gets a different error.
    expect_error(s, "vector.edit.cut", Json::object(),
                 "invalid parameters for `vector.edit.cut`: `segment` must be a number");
    expect_error(s, "vector.edit.cut", Json{{"vertex", -1}},
                 "invalid parameters for `vector.edit.cut`: nothing to cut there");
    // Delete and heal removes vertex 4 and joins its neighbours again, which restores four
    // vertices and three segments.
    run(s, "vector.deleteHeal", Json{{"vertices", idx({4})}});
    EXPECT_EQ(network(s, v).vertices.size(), 4u);
    EXPECT_EQ(network(s, v).segments.size(), 3u);
    EXPECT_TRUE(state(s).selected_vertices.empty());
    // The bridge went to the end of the segment list: removing it frees vertex 0.
    ASSERT_EQ(network(s, v).segments[2].a, 0u);
    // Vertex 0 hangs on this segment alone, so it goes as well, leaving three vertices and two
    // segments.
    run(s, "vector.edit.delete", Json{{"segments", idx({2})}});
    EXPECT_EQ(network(s, v).vertices.size(), 3u);
    EXPECT_EQ(network(s, v).segments.size(), 2u);
}

TEST(VectorEditStructure, LineCutSplitsTheLayer) {
    VectorDoc d;
    NodeId v = d.vector({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, true, 100, 100);
    Session s = editing(d, {v});
    // The square covers 100 to 110 on the page, so a line at x 500 crosses no path and must be
    // refused.
    expect_error(s, "vector.edit.cut",
                 Json{{"from", Json::parse("[500, 0]")}, {"to", Json::parse("[500, 300]")}},
                 "invalid parameters for `vector.edit.cut`: drag across a path to cut it");
    // At x 105 the line runs from above the square to below it, crossing two sides. The first part
    // keeps the original id and the other becomes a new layer on the page.
    Json r = run(s, "vector.edit.cut",
                 Json{{"from", Json::parse("[105, 90]")}, {"to", Json::parse("[105, 120]")}});
    ASSERT_EQ(r["layers"].size(), 2u);
    EXPECT_EQ(r["layers"][0], v);
    EXPECT_EQ(children(s, d.b.page).size(), 2u);
}

TEST(VectorEditTools, PaintBucketGivesADefaultFill) {
    VectorDoc d;
    NodeId v = d.vector({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, false);
    // Starts without fills, so that the paint checks below show when the bucket adds one of its
    // own.
    d.b.node(v).fills.clear();
    Session s = editing(d, {v});
    run(s, "vector.edit.connect", Json{{"a", 3}, {"b", 0}});
    // Connecting the ends filled the square; the bucket empties it, then fills it again.
    EXPECT_EQ(run(s, "vector.edit.paint", Json{{"x", 5}, {"y", 5}}), (Json{{"filled", false}}));
    EXPECT_TRUE(node(s, v)->fills.empty());
    // The first point decides between filling and emptying. The text entry is skipped, and (300,
    // 300) lies in no area but doesn't make the drag fail.
    EXPECT_EQ(run(s, "vector.edit.paint", Json{{"points", Json::parse("[[5, 5], \"x\", [300, 300]]")}}),
              (Json{{"filled", true}}));
    ASSERT_EQ(node(s, v)->fills.size(), 1u);
    // An empty list still counts as given, so the command doesn't go on to ask for x and y.
    expect_error(s, "vector.edit.paint", Json{{"points", Json::array()}},
                 "invalid parameters for `vector.edit.paint`: click inside a closed area");
}

TEST(VectorEditTools, EraserRadiusIsInPageUnits) {
    VectorDoc d;
    NodeId v = d.vector({{0, 0}, {100, 0}}, false);
    d.b.node(v).transform = geom::Affine{2, 0, 0, 2, 0, 0};
    Session s = editing(d, {v});
    EXPECT_EQ(run(s, "vector.edit.erase", Json{{"points", Json::parse("[[100, 0]]")}}),
              (Json{{"changed", true}}));
    // Page radius 8 is 4 layer units: the gap runs from 46 to 54 in the layer's space.
    const auto& net = network(s, v);
    ASSERT_EQ(net.segments.size(), 2u);
    // The order of the two pieces isn't assumed: one ends at the gap and the other at the far end
    // of the line, so the smaller x is the gap's start.
    double gap_start = std::min(net.point(net.segments[0].b).x, net.point(net.segments[1].b).x);
    EXPECT_NEAR(gap_start, 46, 1e-3);
}

TEST(VectorEditTools, PenDrawsAndEndsPaths) {
    VectorDoc d;
    NodeId v = d.vector({{0, 0}, {10, 0}}, false);
    Session s = editing(d, {v});
    run(s, "vector.edit.tool", Json{{"tool", "pen"}});
    // Entering the mode sets no open end, so this click makes a loose vertex and the next one adds
    // the joining segment.
    EXPECT_EQ(run(s, "vector.edit.pen", Json{{"x", 50}, {"y", 50}}), (Json{{"vertex", 2}}));
    // A drag of 1e-10 is under the 1e-9 limit in pen_point, so it counts as a plain click and the
    // vertex gets no mirrored handles.
    EXPECT_EQ(run(s, "vector.edit.pen", Json{{"x", 80}, {"y", 50}, {"dx", 1e-10}}), (Json{{"vertex", 3}}));
    EXPECT_EQ(network(s, v).segments.size(), 2u);
    EXPECT_FALSE(network(s, v).vertices[3].mirror.has_value());
    run(s, "vector.edit.penEnd");
    // After penEnd the click starts a new path: there is one more vertex but still two segments.
    run(s, "vector.edit.pen", Json{{"x", 50}, {"y", 90}});
    EXPECT_EQ(network(s, v).segments.size(), 2u);
}

TEST(VectorEditTools, LassoAddKeepsTheEarlierSelectionInFront) {
    VectorDoc d;
    NodeId v = d.vector({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}, false);
    Session s = editing(d, {v});
    run(s, "vector.edit.select", Json{{"vertices", idx({4})}});
    Json r = run(s, "vector.edit.lasso",
                 Json{{"points", Json::parse("[[5, -5], [45, -5], [45, 5], [5, 5]]")}, {"add", true}});
    // The reply lists what the lasso caught, in index order, while the state keeps the earlier
    // pick 4 in front and appends only the new ones.
    EXPECT_EQ(r["vertices"], idx({1, 2, 3, 4}));
    EXPECT_EQ(state(s).selected_vertices, (std::vector<std::size_t>{4, 1, 2, 3}));
    // Two points enclose nothing, and without `add` a lasso that catches nothing clears the
    // selection.
    run(s, "vector.edit.lasso", Json{{"points", Json::parse("[[5, -5], [45, -5]]")}});
    EXPECT_TRUE(state(s).selected_vertices.empty());
}

TEST(VectorEditWidth, WidthPointsAddAndRemove) {
    VectorDoc d;
    NodeId v = d.vector({{0, 0}, {100, 0}}, false);
    d.b.node(v).stroke->weight = 4;
    Session s = editing(d, {v});
    // The stroke had no profile, so the first point added at t 0.5 gets one on each side and is
    // index 1 of 3. Width 10 on a weight of 4 is stored as a scale of 2.5.
    EXPECT_EQ(run(s, "vector.edit.widthPoint", Json{{"t", 0.5}, {"width", 10}}),
              (Json{{"index", 1}, {"points", 3}}));
    const auto& profile = *node(s, v)->stroke->width_profile;
    EXPECT_DOUBLE_EQ(profile.points[1].scale, 2.5);
    EXPECT_EQ(profile.points[1].bias, 0);
    EXPECT_EQ(state(s).width_point, 1u);
    // Each removal moves the remaining points down, so index 0 is valid every time. Removing the
    // last one drops the whole profile, not just its points.
    for (int i = 0; i < 2; ++i)
        run(s, "vector.edit.widthPoint", Json{{"action", "remove"}, {"index", 0}});
    EXPECT_EQ(run(s, "vector.edit.widthPoint", Json{{"action", "remove"}, {"index", 0}}),
              (Json{{"index", nullptr}, {"points", 0}}));
    EXPECT_FALSE(node(s, v)->stroke->width_profile);
    // With no points left, this is reported ahead of the unknown action.
    expect_error(
        s, "vector.edit.widthPoint", Json{{"action", "grow"}},
        "invalid parameters for `vector.edit.widthPoint`: the stroke has no width points (add one first)");
}

TEST(VectorEditTransforms, RotateAboutTheBoxCentre) {
    VectorDoc d;
    NodeId v = d.vector({{0, 0}, {10, 20}}, false, 100, 100);
    Session s = editing(d, {v});
    run(s, "vector.edit.selectAll");
    Json before = run(s, "vector.edit.bounds");
    EXPECT_EQ(before["points"], idx({0, 1}));
    // The page box is 100 to 110 by 100 to 120, centred on (105, 110). A quarter turn swaps its
    // width and height and leaves the centre in place.
    run(s, "vector.edit.rotate", Json{{"angle", 90}});
    auto box = model::node_page_bounds(doc_of(s), v);
    EXPECT_NEAR(box->width(), 20, 1e-9);
    EXPECT_NEAR(box->height(), 10, 1e-9);
    EXPECT_NEAR((box->x0 + box->x1) / 2, 105, 1e-9);
    expect_error(s, "vector.edit.transform", Json{{"matrix", Json::parse("[1, 0, 0, 1, 5]")}},
                 "invalid parameters for `vector.edit.transform`: `matrix` must be [a, b, c, d, e, f]");
}

TEST(VectorEditKeys, EscapeEndsThePathThenTheMode) {
    VectorDoc d;
    NodeId v = d.vector({{0, 0}, {10, 0}}, false);
    Session s = editing(d, {v});
    run(s, "vector.edit.tool", Json{{"tool", "pen"}});
    run(s, "vector.edit.pen", Json{{"x", 50}, {"y", 50}});
    EXPECT_TRUE(state(s).anchor);
    // The first Escape only drops the pen's open end; with no open end left, the second one leaves
    // the mode.
    EXPECT_EQ(vector_edit_key(s, "Escape", false, false, false), true);
    ASSERT_TRUE(s.tabs[0].vector_edit);
    EXPECT_FALSE(state(s).anchor);
    // The return value says whether the key was used. E needs the first flag to choose the eraser,
    // and the flags set in the two checks after that leave A and P unused.
    EXPECT_EQ(vector_edit_key(s, "E", false, false, false), false);
    EXPECT_EQ(vector_edit_key(s, "E", true, false, false), true);
    EXPECT_EQ(state(s).tool, VectorTool::eraser);
    EXPECT_EQ(vector_edit_key(s, "A", true, false, true), false);
    EXPECT_EQ(vector_edit_key(s, "P", false, true, false), false);
    EXPECT_EQ(vector_edit_key(s, "Escape", false, false, false), true);
    EXPECT_FALSE(s.tabs[0].vector_edit);
}

TEST(VectorEditJoin, JoinInTheModeJoinsPoints) {
    VectorDoc d;
    NodeId v = d.vector({{0, 0}, {10, 0}, {10, 10}}, false);
    Session s = editing(d, {v});
    // With nothing selected there are no points to join, which is a result of 0 and not an error.
    // Joining the two ends closes the path and gives it a region.
    EXPECT_EQ(run(s, "vector.join"), (Json{{"joins", 0}}));
    run(s, "vector.edit.select", Json{{"vertices", idx({0, 2})}});
    EXPECT_EQ(run(s, "vector.join"), (Json{{"joins", 1}}));
    EXPECT_EQ(network(s, v).regions.size(), 1u);
}

}  // namespace
}  // namespace brendosta::engine::testing
