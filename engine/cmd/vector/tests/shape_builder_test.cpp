// The shape builder over plain documents: the regions two rectangles make, picking regions by index and
// by point, merging and removing, the tool's mode, and the session's cached analysis.

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/vector/shape_builder.h"

namespace brendosta::engine::testing {
namespace {

// Two squares of side 20 that overlap from (10, 10) to (20, 20), with different fills so that a
// merged shape shows whose style it took.
struct TwoRects {
    DocBuilder b;
    NodeId lower = b.rect("Lower", 0, 0, 20, 20);
    NodeId upper = b.rect("Upper", 10, 10, 20, 20);
    // Has to stay below `lower` and `upper`: members are initialised in the order of declaration,
    // and `session()` uses both ids.
    Session s = session();
    Session session() {
        b.node(lower).fills = {model::paint_solid(model::Color{1, 0, 0, 1})};
        b.node(upper).fills = {model::paint_solid(model::Color{0, 0, 1, 1})};
        Session out = b.session();
        set_selection(out, {lower, upper});
        return out;
    }
};

// The index of the region whose sources are exactly these.
std::size_t region_with(const Json& regions, const Json& sources) {
    // The comparison includes the order, and a region lists its sources from the top down, so
    // callers must write the upper layer first.
    for (const Json& r : regions)
        if (r["sources"] == sources) return r["index"].get<std::size_t>();
    // Records the failure without stopping, so the 0 returned next is only a placeholder index.
    ADD_FAILURE() << "no region with sources " << sources.dump();
    return 0;
}

// The overall `sources` run from bottom to top, while those of a region run from top to bottom,
// hence the two orders of the same ids below.
TEST(ShapeBuilder, TwoOverlappingRectanglesMakeThreeRegions) {
    TwoRects d;
    const Json out = run(d.s, "shapeBuilder.regions");
    EXPECT_EQ(out["sources"], ids({d.lower, d.upper}));
    ASSERT_EQ(out["regions"].size(), 3u);
    // Sorted by top: the lower rectangle's own part starts at y 0.
    EXPECT_EQ(out["regions"][0]["sources"], ids({d.lower}));
    const Json& overlap = out["regions"][region_with(out["regions"], ids({d.upper, d.lower}))];
    EXPECT_EQ(
        overlap["parts"],
        (Json::array({Json{{"id", d.upper}, {"stroke", false}}, Json{{"id", d.lower}, {"stroke", false}}})));
    // The overlap starts at 10 and ends at 20 on both axes, so its width and height are 10.
    EXPECT_EQ(overlap["bounds"], (Json::array({10.0, 10.0, 10.0, 10.0})));
    const double px = overlap["point"][0].get<double>(), py = overlap["point"][1].get<double>();
    EXPECT_TRUE(px > 10 && px < 20 && py > 10 && py < 20) << overlap["point"].dump();
}

// Of the four entries only "2" counts: 1.5 is not whole, -1 is negative and 99 is past the three
// regions. A number written as a string is accepted.
TEST(ShapeBuilder, PickingIsLenientAndNothingPickedIsRefused) {
    TwoRects d;
    const Json out = run(d.s, "shapeBuilder.remove", Json{{"regions", Json::parse(R"([1.5, -1, "2", 99])")}});
    EXPECT_EQ(out["regions"], Json::array({2}));
    // A fresh document, because the first one has just lost a region.
    TwoRects e;
    const std::string message =
        "invalid parameters for `shapeBuilder.merge`: no region picked: pass `regions` (indexes from "
        "shapeBuilder.regions) or `points` inside regions";
    // Both squares end at 30 or before, so (100, 100) lies in no region.
    expect_error(e.s, "shapeBuilder.merge", Json{{"points", Json::parse("[[100, 100]]")}}, message);
    // 3 is one past the last index and the other two are not whole numbers, so nothing is left to
    // merge.
    expect_error(e.s, "shapeBuilder.merge", Json{{"regions", Json::parse(R"([0.5, "x", 3])")}}, message);
}

// The point (15, 15) lies in the overlap, so both squares are involved and each loses that corner.
TEST(ShapeBuilder, MergingTheOverlapNotchesBothRectangles) {
    TwoRects d;
    const Json out = run(d.s, "shapeBuilder.merge", Json{{"points", Json::parse("[[15, 15]]")}});
    ASSERT_TRUE(out["id"].is_number()) << out.dump();
    const NodeId merged = out["id"].get<NodeId>();
    EXPECT_EQ(out["changed"], ids({d.lower, d.upper}));
    EXPECT_EQ(out["removed"], Json::array());
    // Styled like the upper rectangle and placed right above it.
    EXPECT_EQ(node(d.s, merged)->fills, node(d.s, d.upper)->fills);
    EXPECT_EQ(children(d.s, d.b.page), (std::vector<NodeId>{d.lower, d.upper, merged}));
    EXPECT_EQ(*model::node_page_bounds(doc_of(d.s), merged), (geom::Rect{10, 10, 20, 20}));
    EXPECT_TRUE(model::is_kind<model::Vector>(node(d.s, d.lower)->kind));
    // The lower square lost only its corner from (10, 10) on, so its bounds are still the full 20
    // by 20.
    EXPECT_EQ(*model::node_page_bounds(doc_of(d.s), d.lower), (geom::Rect{0, 0, 20, 20}));
    // The undo entry carries the title from the command's record.
    EXPECT_EQ(d.s.tabs[0].history.undo.back().label, "Merge regions");
    EXPECT_EQ(d.s.tabs[0].selection, (std::vector<NodeId>{d.lower, d.upper, merged}));
    // The overlap is gone from both: three regions again, none covered by two layers.
    const Json after = run(d.s, "shapeBuilder.regions", Json{{"ids", ids({d.lower, d.upper})}});
    // Only the two notched squares are analysed, not the merged shape, and each makes one region.
    ASSERT_EQ(after["regions"].size(), 2u);
    for (const Json& r : after["regions"])
        EXPECT_EQ(r["sources"].size(), 1u);
}

// With its single region gone the layer has no area left, so it is deleted and not kept as an
// empty vector.
TEST(ShapeBuilder, RemovingALayersOnlyRegionDeletesIt) {
    DocBuilder b;
    const NodeId r = b.rect("R", 0, 0, 20, 20);
    Session s = b.session();
    set_selection(s, {r});
    const Json out = run(s, "shapeBuilder.remove", Json{{"regions", Json::array({0})}});
    EXPECT_EQ(out, (Json{{"id", nullptr},
                         {"changed", Json::array()},
                         {"removed", ids({r})},
                         {"outlines", Json::array()},
                         {"regions", Json::array({0})}}));
    EXPECT_FALSE(node(s, r));
}

// The early return for a single fully picked shape: no layer is made, and the tab still holds the
// same document snapshot.
TEST(ShapeBuilder, MergingAllOfOneShapeChangesNothing) {
    DocBuilder b;
    const NodeId r = b.rect("R", 0, 0, 20, 20);
    Session s = b.session();
    set_selection(s, {r});
    const Snapshot before = s.tabs[0].document;
    const Json out = run(s, "shapeBuilder.merge", Json{{"regions", Json::array({0})}});
    EXPECT_EQ(out, (Json{{"id", nullptr},
                         {"changed", Json::array()},
                         {"removed", Json::array()},
                         {"outlines", Json::array()},
                         {"regions", Json::array({0})}}));
    EXPECT_EQ(s.tabs[0].document, before);
}

// A stroked line across a filled rectangle: two halves and the strip under the stroke.
struct LineAcross {
    DocBuilder b;
    NodeId rect = b.rect("R", 0, 0, 40, 40);
    // Runs from x -10 to 50 while the rectangle ends at 40, so the stroke sticks out by 10 on both
    // sides. Those ends are what remains of it when the strip is removed.
    NodeId line = b.add(model::Line{}, "L", -10, 20, 60, 0);
    Session s = make();
    Session make() {
        b.node(rect).fills = {model::paint_solid(model::Color{1, 0, 0, 1})};
        b.node(line).strokes = {model::paint_solid(model::Color{0, 0, 0, 1})};
        b.node(line).stroke->weight = 4;
        Session out = b.session();
        set_selection(out, {rect, line});
        return out;
    }
};

// The line takes part by its stroke area, so the strip lists a stroke part on top and the
// rectangle falls into two regions.
TEST(ShapeBuilder, AStrokedLineSplitsARectangle) {
    LineAcross d;
    const Json regions = run(d.s, "shapeBuilder.regions")["regions"];
    const std::size_t strip = region_with(regions, ids({d.line, d.rect}));
    EXPECT_EQ(regions[strip]["parts"][0], (Json{{"id", d.line}, {"stroke", true}}));
    std::size_t halves = 0;
    // Adds 1 for each region that only the rectangle covers, as a true comparison counts as 1.
    for (const Json& r : regions)
        halves += r["sources"] == ids({d.rect});
    EXPECT_EQ(halves, 2u);
}

// The rectangle stays one layer but its network now has two separate loops. The line had only a
// stroke, so once the rest of that is outlined the line itself is deleted.
TEST(ShapeBuilder, RemovingTheStripOutlinesTheRestOfTheStroke) {
    LineAcross d;
    const Json regions = run(d.s, "shapeBuilder.regions")["regions"];
    const std::size_t strip = region_with(regions, ids({d.line, d.rect}));
    const Json out = run(d.s, "shapeBuilder.remove", Json{{"regions", Json::array({strip})}});
    EXPECT_EQ(out["changed"], ids({d.rect}));
    EXPECT_EQ(out["removed"], ids({d.line}));
    ASSERT_EQ(out["outlines"].size(), 1u);
    const NodeId outline = out["outlines"][0].get<NodeId>();
    // The outline is filled with the paint the stroke had and has no stroke of its own.
    EXPECT_EQ(node(d.s, outline)->fills, (std::vector{model::paint_solid(model::Color{0, 0, 0, 1})}));
    EXPECT_TRUE(node(d.s, outline)->strokes.empty());
    const auto& net = std::get<model::Vector>(node(d.s, d.rect)->kind).network;
    std::size_t loops = 0;
    for (const model::Region& r : net.regions)
        loops += r.loops.size();
    EXPECT_EQ(loops, 2u);  // one vector of two pieces
    // The line was selected, so its outline takes its place in the selection.
    EXPECT_EQ(d.s.tabs[0].selection, (std::vector<NodeId>{d.rect, outline}));
}

// (20, 5) lies in the upper half, away from the stroke. The line covers no picked region, so it
// keeps its live stroke and nothing is outlined.
TEST(ShapeBuilder, RemovingOneHalfReshapesOnlyTheRectangle) {
    LineAcross d;
    const Json out = run(d.s, "shapeBuilder.remove", Json{{"points", Json::parse("[[20, 5]]")}});
    EXPECT_EQ(out["changed"], ids({d.rect}));
    EXPECT_EQ(out["removed"], Json::array());
    EXPECT_EQ(out["outlines"], Json::array());
    EXPECT_EQ(node(d.s, d.line)->strokes.size(), 1u);
}

// Only the child of the group remains: a group is replaced by what it holds, whereas a frame and
// its content are left out. The unknown id 999 is skipped without an error.
TEST(ShapeBuilder, HiddenLockedAndFrameChildrenTakeNoPart) {
    DocBuilder b;
    const NodeId hidden = b.rect("Hidden", 0, 0);
    const NodeId locked = b.rect("Locked", 0, 0);
    const NodeId frame = b.frame("F", 0, 0, 50, 50);
    b.rect("Inside", 0, 0, 10, 10, frame);
    const NodeId group = b.add(model::Group{}, "G", 0, 0, 10, 10);
    const NodeId grouped = b.rect("Grouped", 0, 0, 10, 10, group);
    b.node(hidden).visible = false;
    b.node(locked).locked = true;
    EXPECT_EQ(shape_builder_sources(b.doc, std::vector<NodeId>{hidden, locked, frame, group, 999}),
              (std::vector<NodeId>{grouped}));
}

// The words are compared with case, and a missing mode gives the same message as a wrong one.
TEST(ShapeBuilder, ModeTakesExactWords) {
    TwoRects d;
    expect_error(d.s, "shapeBuilder.mode", Json{{"mode", "Merge"}},
                 "invalid parameters for `shapeBuilder.mode`: mode: merge or remove");
    expect_error(d.s, "shapeBuilder.mode", Json::object(),
                 "invalid parameters for `shapeBuilder.mode`: mode: merge or remove");
    EXPECT_EQ(run(d.s, "shapeBuilder.mode", Json{{"mode", "remove"}}), (Json{{"mode", "remove"}}));
    EXPECT_TRUE(d.s.tools.shape_builder_remove_mode);
    EXPECT_TRUE(d.s.tools.shape_builder_remove_shown);
}

// Equal pointers show that an analysis was reused, and different ones that it was made anew.
// `first` stays in scope, so a new analysis can't end up at the same address by chance.
TEST(ShapeBuilder, TheCacheLastsAsLongAsTheSnapshotAndIds) {
    TwoRects d;
    const std::vector<NodeId> both{d.lower, d.upper};
    auto first = shape_builder_regions(d.s, both);
    ASSERT_TRUE(first);
    EXPECT_EQ(shape_builder_regions(d.s, both)->get(), first->get());
    EXPECT_EQ(cached_shape_builder_analysis(d.s).get(), first->get());
    const std::vector<NodeId> reversed{d.upper, d.lower};
    // The order of the ids is part of the match: the same two layers reversed are analysed again.
    EXPECT_NE(shape_builder_regions(d.s, reversed)->get(), first->get());
    // The latest analysis was for the reversed list, while the selection still has the lower layer
    // first.
    EXPECT_FALSE(cached_shape_builder_analysis(d.s));
    // Moving a layer gives the tab a new document snapshot, so the same ids no longer match the
    // old analysis.
    run(d.s, "node.set", Json{{"id", d.upper}, {"x", 12}});
    auto moved = shape_builder_regions(d.s, both);
    EXPECT_NE(moved->get(), first->get());
    EXPECT_EQ((*moved)->snapshot, d.s.tabs[0].document);
}

}  // namespace
}  // namespace brendosta::engine::testing
