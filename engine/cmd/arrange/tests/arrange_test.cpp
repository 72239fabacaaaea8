/*
 * Runs the align, distribute, arrange and transform commands by name against small documents and
 * checks where the layers end up. Each test fills a DocBuilder, turns it into a session, calls
 * commands with JSON parameters and compares page bounds or node fields. Commands within a test
 * share that session, so a later expectation starts from the positions the earlier commands left
 * behind. Refused calls are checked by their message text.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"

namespace brendosta::engine::testing {
namespace {

// The optional is dereferenced unchecked, so `id` has to name a layer that has page bounds.
geom::Rect bounds(const Session& s, NodeId id) {
    return *model::node_page_bounds(doc_of(s), id);
}

// For results that went through a rotation: sine and cosine leave tiny residues that an exact
// comparison would reject.
void expect_near_rect(const geom::Rect& a, const geom::Rect& b) {
    EXPECT_NEAR(a.x0, b.x0, 1e-9);
    EXPECT_NEAR(a.y0, b.y0, 1e-9);
    EXPECT_NEAR(a.x1, b.x1, 1e-9);
    EXPECT_NEAR(a.y1, b.y1, 1e-9);
}

TEST(Align, SingleLayerUsesItsParentAndOnAPageStays) {
    DocBuilder b;
    NodeId f = b.frame("F", 100, 0, 200, 100);
    b.node(f).transform = geom::Affine{1, 0, 0, 1, 100, 0};
    NodeId c = b.rect("c", 10, 10, 20, 20, f);
    NodeId loose = b.rect("loose", 5, 5);
    Session s = b.session();
    // A lone layer aligns inside its parent. The frame covers page x from 100 to 300, so the right
    // edge of `c` lands on 300, not on the edge of the layer's own box.
    run(s, "align.right", Json{{"ids", ids({c})}});
    EXPECT_EQ(bounds(s, c).x1, 300);
    // `loose` lies directly on the page, which offers no box to align to, so it keeps x = 5.
    run(s, "align.left", Json{{"ids", ids({loose})}});
    EXPECT_EQ(bounds(s, loose).x0, 5);
    // A layer with its own child: only the parent moves.
    run(s, "align.top", Json{{"ids", ids({f, c, loose})}});
    EXPECT_EQ(bounds(s, f).y0, 0);
    EXPECT_EQ(bounds(s, loose).y0, 0);
    // `c` was named too, yet keeps its offset of 10 inside the frame; aligned on its own it would
    // have gone to 0.
    EXPECT_EQ(bounds(s, c).y0, 10);
    // An empty `ids` array counts as nothing selected, and the message names `align` rather than
    // the full command name.
    expect_error(s, "align.left", Json{{"ids", Json::array()}},
                 "command `align` is not available right now: nothing is selected (pass `ids`)");
}

TEST(Distribute, EqualGapsFromTheFirstLayer) {
    DocBuilder b;
    NodeId c = b.rect("c", 100, 0, 30, 10);
    NodeId a = b.rect("a", 0, 0, 10, 10);
    NodeId m = b.rect("m", 50, 0, 20, 10);
    Session s = b.session();
    // The ids are out of order on purpose: layers are taken by position. The span is 130 and the
    // widths add up to 60, so the two gaps are (130 - 60) / 2 = 35, which puts `m` at 10 + 35 = 45
    // and leaves `c` at 45 + 20 + 35 = 100.
    run(s, "distribute.horizontal", Json{{"ids", ids({c, a, m})}});
    EXPECT_EQ(bounds(s, a).x0, 0);
    EXPECT_EQ(bounds(s, m).x0, 45);
    EXPECT_EQ(bounds(s, c).x0, 100);
    // Two layers move only with a spacing.
    const Snapshot before = s.tabs[0].document;
    run(s, "distribute.vertical", Json{{"ids", ids({a, m})}});
    EXPECT_EQ(s.tabs[0].document, before);
    // `a` ends at 10, so a spacing of 8 puts `m` at 18.
    run(s, "distribute.horizontal", Json{{"ids", ids({a, m})}, {"spacing", 8}});
    EXPECT_EQ(bounds(s, m).x0, 18);
}

TEST(Pack, EdgeToEdge) {
    DocBuilder b;
    NodeId a = b.rect("a", 0, 0, 10, 10);
    NodeId c = b.rect("c", 40, 0, 10, 10);
    NodeId d = b.rect("d", 100, 0, 20, 10);
    Session s = b.session();
    // The spacing of 50 has no effect on packing: each layer starts where the one to its left
    // ends, so the starts are 0, 10 and 20.
    run(s, "arrange.packH", Json{{"ids", ids({d, c, a})}, {"spacing", 50}});
    EXPECT_EQ(bounds(s, a).x0, 0);
    EXPECT_EQ(bounds(s, c).x0, 10);
    EXPECT_EQ(bounds(s, d).x0, 20);
}

TEST(RoundToPixels, HalvesAwayFromZeroAndSizesAtLeastOne) {
    DocBuilder b;
    NodeId a = b.rect("a", 10.5, -10.5, 0.3, 0);
    NodeId c = b.rect("c", -0.4, 2.5, 10.5, 2.4);
    Session s = b.session();
    // Positions: 10.5 becomes 11, -10.5 becomes -11 and 2.5 becomes 3. A width of 0.3 is raised to
    // 1, but a height of exactly 0 stays 0, so flat layers such as lines stay flat. Should -0.4
    // round to negative zero, it still compares equal to 0.
    run(s, "arrange.roundToPixels", Json{{"ids", ids({a, c})}});
    EXPECT_EQ(node(s, a)->transform, (geom::Affine{1, 0, 0, 1, 11, -11}));
    EXPECT_EQ(node(s, a)->width, 1);
    EXPECT_EQ(node(s, a)->height, 0);
    EXPECT_EQ(node(s, c)->transform.e, 0);
    EXPECT_EQ(node(s, c)->transform.f, 3);
    EXPECT_EQ(node(s, c)->width, 11);
    EXPECT_EQ(node(s, c)->height, 2);
}

TEST(ZOrder, BlocksMoveTogether) {
    DocBuilder b;
    std::vector<NodeId> k;
    for (int i = 0; i < 6; ++i)
        k.push_back(b.rect(std::to_string(i), 0, 0));
    Session s = b.session();
    // The child list runs from back to front. The ids come as 5, 2, 4, but the block lands as 2,
    // 4, 5: moved layers keep their stacking order, not the order of the ids.
    run(s, "arrange.back", Json{{"ids", ids({k[5], k[2], k[4]})}});
    EXPECT_EQ(children(s, b.page), (std::vector<NodeId>{k[2], k[4], k[5], k[0], k[1], k[3]}));
    // The neighbours 0 and 1 hop over 3 as one block instead of trading places with each other.
    run(s, "arrange.forward", Json{{"ids", ids({k[0], k[1]})}});
    EXPECT_EQ(children(s, b.page), (std::vector<NodeId>{k[2], k[4], k[5], k[3], k[0], k[1]}));
    // The block is already frontmost, so a further step leaves the order as it is.
    run(s, "arrange.forward", Json{{"ids", ids({k[0], k[1]})}});
    EXPECT_EQ(children(s, b.page), (std::vector<NodeId>{k[2], k[4], k[5], k[3], k[0], k[1]}));
    const Snapshot before = s.tabs[0].document;
    // Naming the page itself must not disturb the order of its children.
    run(s, "arrange.front", Json{{"ids", ids({b.page})}});
    EXPECT_EQ(model::node_by_id(*before, b.page)->children, children(s, b.page));
    run(s, "arrange.front", Json{{"ids", ids({k[4], k[2]})}});
    EXPECT_EQ(children(s, b.page), (std::vector<NodeId>{k[5], k[3], k[0], k[1], k[2], k[4]}));
    // One step back passes a single sibling: 3 trades places with 5.
    run(s, "arrange.backward", Json{{"ids", ids({k[3]})}});
    EXPECT_EQ(children(s, b.page), (std::vector<NodeId>{k[3], k[5], k[0], k[1], k[2], k[4]}));
}

TEST(Tidy, RowsOnAUniformGrid) {
    DocBuilder b;
    NodeId a = b.rect("a", 0, 0, 10, 10);
    NodeId c = b.rect("c", 40, 4, 20, 10);  // centre 9 is inside a: same row
    NodeId d = b.rect("d", 0, 10, 10, 10);  // centre 15 is below every member: a new row
    Session s = b.session();
    run(s, "arrange.tidy", Json{{"ids", ids({d, c, a})}});
    // Cells 20 x 10; the row's gap (60 - 30) / 1 = 30.
    EXPECT_EQ(bounds(s, a), (geom::Rect{0, 0, 10, 10}));
    // Columns start one cell plus one gap apart, 20 + 30 = 50, and rows likewise, 10 + 30 = 40.
    // Layers sit at the top left of their cell and are not centred: `a` is 10 wide in a cell of 20
    // and still starts at 0.
    EXPECT_EQ(bounds(s, c), (geom::Rect{50, 0, 70, 10}));
    EXPECT_EQ(bounds(s, d), (geom::Rect{0, 40, 10, 50}));
}

TEST(Spacing, EvensTheGapsAndRefusesAMissingAxis) {
    DocBuilder b;
    NodeId a = b.rect("a", 0, 0, 10, 10);
    NodeId c = b.rect("c", 20, 0, 10, 10);
    NodeId d = b.rect("d", 60, 0, 10, 10);
    Session s = b.session();
    // The leftmost layer stays put and the others follow it, so uneven gaps of 10 and 30 both
    // become 0.
    run(s, "arrange.spacing", Json{{"ids", ids({a, c, d})}, {"horizontal", 0}});
    EXPECT_EQ(bounds(s, a).x0, 0);
    EXPECT_EQ(bounds(s, c).x0, 10);
    EXPECT_EQ(bounds(s, d).x0, 20);
    // The three layers form a single row, so there is no vertical gap to set.
    expect_error(s, "arrange.spacing", Json{{"ids", ids({a, c, d})}, {"vertical", 5}},
                 "invalid parameters for `arrange.spacing`: selection has no spacing on this axis");
    expect_error(s, "arrange.spacing", Json{{"ids", ids({a, c, d})}},
                 "invalid parameters for `arrange.spacing`: pass horizontal or vertical spacing");
    expect_error(s, "arrange.spacing", Json{{"ids", ids({a, c, d})}, {"horizontal", 2e6}},
                 "invalid parameters for `arrange.spacing`: spacing out of range");
}

TEST(Spacing, FromAGestureMeasuresInTheSnapshot) {
    DocBuilder b;
    NodeId a = b.rect("a", 0, 0, 10, 10);
    NodeId c = b.rect("c", 20, 0, 10, 10);
    NodeId d = b.rect("d", 60, 0, 10, 10);
    Session s = b.session();
    // The gesture keeps the document as it was before the drag, with `c` at 20 and `d` at 60.
    s.tabs[0].gesture = Gesture{"Spacing", {a, c, d}, s.tabs[0].document};
    // The drag has already moved d in the current document.
    run(s, "transform.move", Json{{"ids", ids({d})}, {"dx", 40}});
    // Places are worked out from the snapshot: 10 + 5 = 15 for `c` and 15 + 10 + 5 = 30 for `d`.
    // The 40 units already dragged must not be added on top.
    run(s, "arrange.spacing", Json{{"ids", ids({a, c, d})}, {"horizontal", 5}, {"fromGesture", true}});
    EXPECT_EQ(bounds(s, c).x0, 15);
    EXPECT_EQ(bounds(s, d).x0, 30);
}

TEST(Reorder, InsertOrSwapInARow) {
    for (bool swap : {false, true}) {
        DocBuilder b;
        NodeId a = b.rect("A", 0, 0, 10, 10);
        NodeId bb = b.rect("B", 20, 0, 10, 10);
        NodeId c = b.rect("C", 40, 0, 10, 10);
        Session s = b.session();
        // Inserting A at C's place shifts B and C one slot to the left, to 0 and 20. Swapping
        // exchanges A and C and leaves B at 20.
        run(s, "arrange.reorder",
            Json{{"ids", ids({a, bb, c})}, {"source", a}, {"target", c}, {"swap", swap}});
        EXPECT_EQ(bounds(s, a).x0, 40);
        EXPECT_EQ(bounds(s, bb).x0, swap ? 20 : 0);
        EXPECT_EQ(bounds(s, c).x0, swap ? 0 : 20);
        // `c` exists in the document but is not among the ids, which is enough to refuse it as a
        // target.
        expect_error(
            s, "arrange.reorder", Json{{"ids", ids({a, bb})}, {"source", a}, {"target", c}},
            "invalid parameters for `arrange.reorder`: source and target must belong to the selection");
    }
}

TEST(Transforms, RotateLeftTurnsAboutTheCentre) {
    DocBuilder b;
    NodeId r = b.rect("r", 0, 0, 100, 50);
    Session s = b.session();
    run(s, "object.rotateLeft", Json{{"ids", ids({r})}});
    // The centre is (50, 25). After a quarter turn the box is 50 wide and 100 tall around that
    // point: x from 25 to 75, y from -25 to 75.
    expect_near_rect(bounds(s, r), geom::Rect{25, -25, 75, 75});
    // Counter-clockwise on screen: the layer's x axis now points up.
    EXPECT_NEAR(node(s, r)->transform.b, -1, 1e-12);
    run(s, "object.rotateRight", Json{{"ids", ids({r})}});
    expect_near_rect(bounds(s, r), geom::Rect{0, 0, 100, 50});
}

TEST(Transforms, FlipMirrorsAboutTheCommonCentre) {
    DocBuilder b;
    NodeId a = b.rect("a", 0, 0, 10, 10);
    NodeId c = b.rect("c", 90, 0, 10, 10);
    Session s = b.session();
    // The common box spans x from 0 to 100, so `a` moves from the left end to the right end.
    // Mirroring each layer about its own centre would have left it at 0.
    run(s, "object.flipH", Json{{"ids", ids({a, c})}});
    EXPECT_EQ(bounds(s, a), (geom::Rect{90, 0, 100, 10}));
    EXPECT_EQ(node(s, a)->transform.a, -1);
}

TEST(Transforms, InVectorEditModeThePointsTurn) {
    DocBuilder b;
    std::vector<geom::Point> pts{{0, 0}, {10, 0}, {10, 10}};
    NodeId v = b.add(model::Vector{model::vector_network_from_points(pts, false)}, "V", 100, 100, 10, 10);
    Session s = b.session();
    set_selection(s, {v});
    s.tabs[0].vector_edit = VectorEditState{};
    s.tabs[0].vector_edit->layer = v;
    s.tabs[0].vector_edit->selected_vertices = {0, 1};
    // No ids are given, so the two selected vertices are mirrored within their own box, x from 0
    // to 10. They trade x values, while the third vertex and the layer's transform stay as they
    // were.
    run(s, "object.flipH");
    auto points = [&] {
        std::vector<geom::Point> out;
        for (const model::Vertex& vx : std::get<model::Vector>(node(s, v)->kind).network.vertices)
            out.push_back({std::round(vx.x * 1e9) / 1e9, std::round(vx.y * 1e9) / 1e9});
        return out;
    };
    EXPECT_EQ(points(), (std::vector<geom::Point>{{10, 0}, {0, 0}, {10, 10}}));
    EXPECT_EQ(node(s, v)->transform, (geom::Affine{1, 0, 0, 1, 100, 100}));
    // The chosen points are now (10, 0) and (10, 10), a box of zero width centred on (10, 5). A
    // half turn makes them trade places.
    s.tabs[0].vector_edit->selected_vertices = {0, 2};
    run(s, "object.rotate180");
    EXPECT_EQ(points(), (std::vector<geom::Point>{{10, 10}, {0, 0}, {10, 0}}));
    // Naming the layer turns the layer instead.
    run(s, "object.rotate180", Json{{"ids", ids({v})}});
    EXPECT_NEAR(node(s, v)->transform.a, -1, 1e-12);
}

TEST(Transforms, RotationOriginBelongsToTheSelection) {
    DocBuilder b;
    NodeId r = b.rect("r", 10, 10, 10, 10);
    NodeId o = b.rect("o", 50, 50, 10, 10);
    Session s = b.session();
    set_selection(s, {r});
    EXPECT_EQ(run(s, "transform.setRotationOrigin", Json{{"x", 0}, {"y", 0}})["moved"], true);
    // A half turn about the page origin negates the coordinates: 10 to 20 becomes -20 to -10.
    run(s, "object.rotate180");
    expect_near_rect(bounds(s, r), geom::Rect{-20, -20, -10, -10});
    // Another selection does not inherit the moved origin, so `o` turns about its own centre and
    // keeps its bounds.
    set_selection(s, {o});
    EXPECT_EQ(run(s, "transform.rotationOrigin")["moved"], false);
    EXPECT_EQ(run(s, "transform.rotationOrigin")["editing"], false);
    run(s, "object.rotate180");
    expect_near_rect(bounds(s, o), geom::Rect{50, 50, 60, 60});
    expect_error(s, "transform.setRotationOrigin", Json{{"x", 0}},
                 "invalid parameters for `transform.setRotationOrigin`: give `x` and `y`, or `reset: true`");
}

TEST(Transforms, MoveAndMoveTo) {
    DocBuilder b;
    NodeId a = b.rect("a", 10, 10, 10, 10);
    NodeId c = b.rect("c", 30, 40, 10, 10);
    Session s = b.session();
    // Without `dx` the horizontal offset is 0.
    run(s, "transform.move", Json{{"ids", ids({a})}, {"dy", 5}});
    EXPECT_EQ(bounds(s, a).x0, 10);
    EXPECT_EQ(bounds(s, a).y0, 15);
    // The common box starts at x = 10, so both layers shift by -10 and keep their distance. `y` is
    // left out, so nothing moves vertically.
    run(s, "transform.moveTo", Json{{"ids", ids({a, c})}, {"x", 0}});
    EXPECT_EQ(bounds(s, a), (geom::Rect{0, 15, 10, 25}));
    EXPECT_EQ(bounds(s, c), (geom::Rect{20, 40, 30, 50}));
    expect_error(s, "transform.rotate", Json{{"ids", ids({a})}},
                 "invalid parameters for `transform.rotate`: `degrees` must be a number");
}

TEST(Scale, ScalesContentAboutThePivot) {
    for (bool pivot_at_origin : {false, true}) {
        DocBuilder b;
        NodeId r = b.rect("r", 10, 10, 10, 10);
        b.node(r).stroke->weight = 1;
        b.node(r).corners.radii = {2, 2, 2, 2};
        Session s = b.session();
        Json params{{"ids", ids({r})}, {"factor", 2}};
        if (pivot_at_origin) {
            params["cx"] = 0;
            params["cy"] = 0;
        }
        // Without `cx` and `cy` the pivot is the layer's top left corner, which stays at 10. With
        // the pivot at 0 the distance of 10 doubles and the layer starts at 20.
        run(s, "transform.scale", params);
        auto n = node(s, r);
        EXPECT_EQ(n->width, 20);
        EXPECT_EQ(n->stroke->weight, 2);
        EXPECT_EQ(n->corners.radii, (std::array<double, 4>{4, 4, 4, 4}));
        EXPECT_EQ(bounds(s, r).x0, pivot_at_origin ? 20 : 10);
        expect_error(s, "transform.scale", Json{{"ids", ids({r})}, {"factor", 0}},
                     "invalid parameters for `transform.scale`: `factor` must be positive");
    }
}

TEST(Scale, AutoLayoutFrameDoublesSpacingAndChildren) {
    DocBuilder b;
    NodeId f = b.frame("F", 0, 0, 100, 100);
    NodeId c = b.rect("c", 10, 10, 20, 20, f);
    model::AutoLayout layout;
    layout.gap = 5;
    b.node(f).layout = layout;
    b.node(f).child_layout->sizing_h = model::Sizing::hug;
    b.node(f).child_layout->sizing_v = model::Sizing::hug;
    Session s = b.session();
    // The padding is not set above, so the expected 20 is the default of 10 doubled. The child's
    // offset grows from 10 to 20 and so still matches the padding.
    run(s, "transform.scale", Json{{"ids", ids({f})}, {"factor", 2}});
    EXPECT_EQ(node(s, f)->layout->gap, 10);
    EXPECT_EQ(node(s, f)->layout->padding, (std::array<double, 4>{20, 20, 20, 20}));
    EXPECT_EQ(node(s, c)->width, 40);
    EXPECT_EQ(node(s, c)->transform.e, 20);
}

TEST(Resize, KeepsTheAnchorInPlace) {
    struct Case {
        const char* anchor;
        double x;
    };
    // Growing from 100 to 200 with the right edge held moves the origin by -100, and with the
    // centre held by -50. The capital C checks that case is ignored, and an unknown name falls
    // back to the top left.
    for (const Case& c : {Case{"br", -100}, Case{"C", -50}, Case{"nowhere", 0}}) {
        DocBuilder b;
        NodeId r = b.rect("r", 0, 0, 100, 100);
        Session s = b.session();
        run(s, "transform.resize", Json{{"ids", ids({r})}, {"width", 200}, {"anchor", c.anchor}});
        EXPECT_EQ(node(s, r)->transform.e, c.x) << c.anchor;
        EXPECT_EQ(node(s, r)->transform.f, 0) << c.anchor;
        EXPECT_EQ(node(s, r)->width, 200);
    }
    DocBuilder b;
    NodeId r = b.rect("r", 0, 0, 100, 100);
    NodeId t = b.text("t", "Hi");
    Session s = b.session();
    // A negative width is clamped to 0 instead of being refused.
    run(s, "transform.resize", Json{{"ids", ids({r})}, {"width", -5}});
    EXPECT_EQ(node(s, r)->width, 0);
    // A text layer given only a width keeps fitting its height to the text; a given height turns
    // automatic sizing off.
    run(s, "transform.resize", Json{{"ids", ids({t})}, {"width", 50}});
    EXPECT_EQ(std::get<model::Text>(node(s, t)->kind)->auto_resize, model::TextAutoResize::height);
    run(s, "transform.resize", Json{{"ids", ids({t})}, {"height", 50}});
    EXPECT_EQ(std::get<model::Text>(node(s, t)->kind)->auto_resize, model::TextAutoResize::none);
}

}  // namespace
}  // namespace brendosta::engine::testing
