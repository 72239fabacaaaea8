/*
 * Checks page transforms, bounds, outsets, mask ranges, group fitting, frame listing, outlines and
 * comment positions on small documents. Most tests build a tree under a PageFixture's page, giving
 * each layer a parent, kind, position and size, then overwrite fields and compare with results
 * worked out by hand. Local transforms compose up the parent chain, and the page bounds and the
 * frame order rest on that result. Broken input is covered too: missing ids, NaN, parent cycles
 * and very deep chains must end in a defined answer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>

#include "geom/shapes.h"
#include "model/comments.h"
#include "model/document.h"
#include "model/node_geometry.h"
#include "model/tests/tree_fixture.h"
#include "model/tree.h"
#include "model/vector_network_paths.h"

namespace brendosta::model {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// A missing rectangle ends this helper early, so the dereferences below are not reached; the
// caller's test carries on with a recorded failure.
void expect_rect(const std::optional<geom::Rect>& r, double x0, double y0, double x1, double y1) {
    ASSERT_TRUE(r.has_value());
    EXPECT_NEAR(r->x0, x0, 1e-9);
    EXPECT_NEAR(r->y0, y0, 1e-9);
    EXPECT_NEAR(r->x1, x1, 1e-9);
    EXPECT_NEAR(r->y1, y1, 1e-9);
}

void expect_affine(const geom::Affine& m, const geom::Affine& want) {
    EXPECT_NEAR(m.a, want.a, 1e-9);
    EXPECT_NEAR(m.b, want.b, 1e-9);
    EXPECT_NEAR(m.c, want.c, 1e-9);
    EXPECT_NEAR(m.d, want.d, 1e-9);
    EXPECT_NEAR(m.e, want.e, 1e-9);
    EXPECT_NEAR(m.f, want.f, 1e-9);
}

TEST(GeometryTransform, ComposesUpToThePage) {
    PageFixture f;
    f.at(f.page).transform = geom::Affine::translate(1000, 1000);  // a page's own transform never applies
    const NodeId frame = f.add(f.page, Frame{}, 10, 20, 100, 100);
    f.at(frame).transform = geom::Affine{2, 0, 0, 2, 10, 20};
    const NodeId rect = f.add(frame, Rectangle{}, 5, 5, 10, 10);
    EXPECT_EQ(node_transform_to_page(f.doc, f.page), geom::Affine{});
    EXPECT_EQ(node_transform_to_page(f.doc, 999), geom::Affine{});
    EXPECT_EQ(node_transform_to_page(f.doc, frame), (geom::Affine{2, 0, 0, 2, 10, 20}));
    // The rectangle's (5, 5) is scaled by the frame first: 2 * 5 + 10 = 20 and 2 * 5 + 20 = 30.
    // The page's 1000 is left out.
    EXPECT_EQ(node_transform_to_page(f.doc, rect), (geom::Affine{2, 0, 0, 2, 20, 30}));
}

TEST(GeometryTransform, LongChainsAndCyclesComposeAtMost10001Transforms) {
    PageFixture f;
    NodeId parent = f.page;
    NodeId last = 0;
    for (int i = 0; i < 10003; ++i)
        last = parent = f.add(parent, Group{}, 1, 0, 1, 1);
    // Each group shifts by 1, so e counts the transforms used: the layer's own and 10000
    // ancestors, leaving out the 2 nearest the page.
    EXPECT_EQ(node_transform_to_page(f.doc, last).e, 10001);

    // Two groups naming each other as parent.
    PageFixture g;
    const NodeId a = g.add(g.page, Group{}, 1, 0, 1, 1);
    const NodeId b = g.add(a, Group{}, 1, 0, 1, 1);
    // The add above made b a child of a; this closes the loop, so only the limit on steps ends the
    // climb.
    g.at(a).parent = b;
    EXPECT_EQ(node_transform_to_page(g.doc, a).e, 10001);
    EXPECT_EQ(transform_in_container(g.doc, a).e, 10001);  // must not hang either
}

TEST(GeometryTransform, SetPageTransformRoundTrips) {
    PageFixture f;
    const NodeId frame = f.add(f.page, Frame{}, 0, 0, 100, 100);
    f.at(frame).transform = geom::Affine{0, 2, -2, 0, 30, 40};  // rotated and scaled
    const NodeId rect = f.add(frame, Rectangle{}, 0, 0, 10, 10);
    const geom::Affine want{1, 0.5, -0.25, 1, 7, -3};
    // The parent is rotated and scaled, so want cannot be stored as it is: the local transform has
    // to be the inverse of the frame's page transform times want. Reading it back gives want
    // within 1e-9.
    ASSERT_TRUE(set_page_transform(f.doc, rect, want).has_value());
    expect_affine(node_transform_to_page(f.doc, rect), want);
    EXPECT_TRUE(f.doc.touched.contains(rect));

    const auto missing = set_page_transform(f.doc, 99, want);
    ASSERT_FALSE(missing.has_value());
    EXPECT_EQ(missing.error().text(), "no such node 99");
}

TEST(GeometryTransform, InContainerStopsAtTheFirstNonGroup) {
    PageFixture f;
    const NodeId frame = f.add(f.page, Frame{}, 100, 100, 500, 500);
    const NodeId outer = f.add(frame, Group{}, 10, 0, 1, 1);
    const NodeId inner = f.add(outer, BooleanOp{}, 20, 0, 1, 1);
    const NodeId rect = f.add(inner, Rectangle{}, 3, 4, 1, 1);
    // 3 + 20 + 10 = 33: the boolean operation and the group are passed through, and the frame's
    // 100 is not added.
    EXPECT_EQ(transform_in_container(f.doc, rect), geom::Affine::translate(33, 4));
    EXPECT_EQ(transform_in_container(f.doc, 999), geom::Affine{});
}

TEST(GeometryBounds, PageBoundsAndRotatedBoxes) {
    PageFixture f;
    f.at(f.page).width = 5000;
    EXPECT_FALSE(node_page_bounds(f.doc, f.page).has_value());
    EXPECT_FALSE(node_page_bounds(f.doc, 999).has_value());
    const NodeId a = f.add(f.page, Rectangle{}, 10, 10, 20, 10);
    const NodeId b = f.add(f.page, Rectangle{}, 0, 0, 10, 10);
    f.at(b).transform = geom::Affine{0, 1, -1, 0, 100, 0};  // a quarter turn
    // The matrix maps (x, y) to (100 - y, x), so the 10 by 10 box covers x from 90 to 100 and y
    // from 0 to 10.
    expect_rect(node_page_bounds(f.doc, b), 90, 0, 100, 10);
    expect_rect(node_page_bounds(f.doc, f.page), 10, 0, 100, 20);
    expect_rect(children_page_bounds(f.doc, f.page), 10, 0, 100, 20);
    const NodeId ids[] = {a, 999};
    // An id that matches no layer is passed over, so the result is a's box alone.
    expect_rect(nodes_page_bounds(f.doc, ids), 10, 10, 30, 20);
}

TEST(GeometryOutset, StrokeOutsetCases) {
    struct Case {
        NodeKind kind;
        StrokeAlign align;
        double weight;
        bool visible;
        StrokeCap cap_end;
        double expected;
    };
    // On a rectangle, weight 4 reaches 0, 2 or 4 by alignment, while a hidden paint, weight 0 and
    // a NaN weight all give 0. A centred line of weight 2 already reserves 8; an arrow cap raises
    // that to 24, and a square cap leaves it at 8.
    const Case cases[] = {
        {Rectangle{}, StrokeAlign::inside, 4, true, StrokeCap::none, 0},
        {Rectangle{}, StrokeAlign::center, 4, true, StrokeCap::none, 2},
        {Rectangle{}, StrokeAlign::outside, 4, true, StrokeCap::none, 4},
        {Rectangle{}, StrokeAlign::outside, 4, false, StrokeCap::none, 0},
        {Rectangle{}, StrokeAlign::outside, 0, true, StrokeCap::none, 0},
        {Rectangle{}, StrokeAlign::outside, kNaN, true, StrokeCap::none, 0},
        {Line{}, StrokeAlign::center, 2, true, StrokeCap::triangleArrow, 24},
        {Line{}, StrokeAlign::center, 2, true, StrokeCap::none, 8},
        {Line{}, StrokeAlign::center, 2, true, StrokeCap::square, 8},
        {Star{5, 0.5}, StrokeAlign::outside, 2, true, StrokeCap::none, 8},  // miter allowance
    };
    for (const Case& c : cases) {
        Node n = new_node(1, c.kind, "", 10, 10);
        n.strokes = {solid()};
        n.strokes[0].visible = c.visible;
        n.stroke->align = c.align;
        n.stroke->weight = c.weight;
        n.stroke->cap_end = c.cap_end;
        EXPECT_EQ(stroke_outset(n), c.expected) << node_kind_name(n.kind) << " " << c.weight;
    }
}

TEST(GeometryOutset, SidesAndVertexCaps) {
    Node rect = new_node(1, Rectangle{}, "", 10, 10);
    rect.strokes = {solid()};
    rect.stroke->align = StrokeAlign::outside;
    // The largest per-side weight decides, with the NaN skipped: max(1, 6, 2) = 6.
    rect.stroke->sides = std::array<double, 4>{1, kNaN, 6, 2};
    EXPECT_EQ(stroke_outset(rect), 6);

    Node vec = new_node(1, Vector{}, "", 10, 10);
    vec.strokes = {solid()};
    vec.stroke->weight = 2;
    vec.stroke->miter_limit = 10;  // clamped to 4
    auto& net = std::get<Vector>(vec.kind).network;
    net.vertices = {new_vertex({0, 0}), new_vertex({10, 0})};
    // Weight 2 times the clamped miter limit 4.
    EXPECT_EQ(stroke_outset(vec), 8);
    // A cap on one vertex is enough to widen the whole outset, as cap_end does for a line above.
    net.vertices[1].cap = StrokeCap::circleFilled;
    EXPECT_EQ(stroke_outset(vec), 24);
    // NaN passes through the clamp and reaches the result instead of falling back to the cap's 24.
    vec.stroke->miter_limit = kNaN;
    EXPECT_TRUE(std::isnan(stroke_outset(vec)));
}

TEST(GeometryEffects, GrowByEffects) {
    const geom::Rect box{0, 0, 100, 50};
    Node rect = new_node(1, Rectangle{}, "", 100, 50);
    DropShadow shadow;
    shadow.offset = {10, 0};
    shadow.radius = 4;
    shadow.spread = 2;
    rect.effects = {Effect{shadow}};
    // The reach is 1.5 * 4 + 2 = 8. The shadow's left edge is 0 + 10 - 8 = 2, inside the box, so
    // the left side stays at 0; the right side is 100 + 10 + 8 = 118.
    EXPECT_EQ(grow_by_effects(rect, box), (geom::Rect{0, -8, 118, 58}));

    // Not a box kind: the spread counts three times more.
    Node star = rect;
    star.kind = Star{5, 0.5};
    // The reach is now 6 + 2 + 3 * 2 = 14, so the shadow passes the box on the left as well: 10 -
    // 14 = -4.
    EXPECT_EQ(grow_by_effects(star, box), (geom::Rect{-4, -14, 124, 64}));
    // The outset is one number for all sides, so the offset of 10 is added in full: 10 + 14 = 24.
    EXPECT_EQ(node_paint_outset(star), 10 + 2 + 6 + 6);

    // A NaN spread is passed over as a candidate for the larger of it and 0: the shadow still
    // spreads by its blur alone (r = 6), on a star with no spread allowance either.
    DropShadow no_spread = shadow;
    no_spread.spread = kNaN;
    star.effects = {Effect{no_spread}};
    EXPECT_EQ(grow_by_effects(star, box), (geom::Rect{0, -6, 116, 56}));

    // Each effect grows the rectangle given, not the running result.
    LayerBlur blur;
    blur.radius = 4;
    blur.blur_type = BlurType::progressive;
    blur.start_radius = 6;
    Texture texture;
    texture.radius = 7;
    rect.effects = {Effect{blur}, Effect{texture}};
    // The larger blur radius, 6, reaches 1.5 * 6 = 9 and covers the texture, whose radius is 7.
    // Adding the two reaches up would go beyond 9.
    EXPECT_EQ(grow_by_effects(rect, box), (geom::Rect{-9, -9, 109, 59}));
    texture.clip_to_shape = true;
    shadow.offset = {kNaN, 0};
    Effect hidden{DropShadow{}};
    hidden.visible = false;
    rect.effects = {Effect{texture}, Effect{shadow}, hidden, Effect{InnerShadow{}}};
    // None of the four may grow the box: a texture clipped to the shape, a shadow with a NaN
    // offset, a hidden effect and an inner shadow.
    EXPECT_EQ(grow_by_effects(rect, box), box);
}

TEST(GeometryRenderBounds, DropShadowReachesRightAndNotLeft) {
    PageFixture f;
    const NodeId r = f.add(f.page, Rectangle{}, 100, 100, 100, 50);
    DropShadow shadow;
    shadow.offset = {10, 0};
    shadow.radius = 4;
    shadow.spread = 2;
    f.at(r).effects = {Effect{shadow}};
    expect_rect(node_render_bounds(f.doc, r), 100, 92, 218, 158);
    EXPECT_FALSE(node_render_bounds(f.doc, 999).has_value());
}

TEST(GeometryRenderBounds, ClippingFramesAndGroups) {
    PageFixture f;
    const NodeId frame = f.add(f.page, Frame{}, 0, 0, 100, 100);
    f.add(frame, Rectangle{}, 50, 50, 100, 100);
    // The frame clips from the start, so the child reaching (150, 150) is cut to the frame.
    expect_rect(node_render_bounds(f.doc, frame), 0, 0, 100, 100);
    f.at(frame).clip = false;
    expect_rect(node_render_bounds(f.doc, frame), 0, 0, 150, 150);

    const NodeId group = f.add(f.page, Group{}, 0, 0, 10, 10);
    f.at(group).strokes = {solid()};
    f.at(group).stroke->weight = 4;
    f.at(group).stroke->align = StrokeAlign::outside;
    Effect blur{LayerBlur{}};  // radius 4: reaches 6
    f.at(group).effects = {blur};
    const NodeId child = f.add(group, Rectangle{}, 200, 200, 10, 10);
    f.at(child).visible = false;
    // With its only child hidden, the group is measured by its own 10 by 10 box: 16 of stroke plus
    // 6 of blur make 22 on each side.
    expect_rect(node_render_bounds(f.doc, group), -4 * 4 - 6, -22, 10 + 16 + 6, 32);  // miter 4 x outside 4
    // Showing the child gives (200, 200)-(210, 210), grown by the group's blur of 6, which still
    // applies.
    f.at(child).visible = true;
    // Once a child contributes, the group's own box and stroke drop out.
    expect_rect(node_render_bounds(f.doc, group), 194, 194, 216, 216);
}

TEST(GeometryRenderBounds, MasksCutTheirRange) {
    PageFixture f;
    const NodeId frame = f.add(f.page, Frame{}, 0, 0, 10, 10);
    f.at(frame).clip = false;
    const NodeId mask = f.add(frame, Rectangle{}, 0, 0, 50, 50);
    f.at(mask).is_mask = true;
    f.add(frame, Rectangle{}, 40, 40, 100, 100);  // masked down to (40, 40)-(50, 50)
    expect_rect(node_render_bounds(f.doc, frame), 0, 0, 50, 50);

    // The masked sibling moved clear of the mask: the range contributes nothing.
    PageFixture g;
    const NodeId gf = g.add(g.page, Frame{}, 0, 0, 10, 10);
    g.at(gf).clip = false;
    const NodeId gm = g.add(gf, Rectangle{}, 0, 0, 50, 50);
    g.at(gm).is_mask = true;
    g.add(gf, Rectangle{}, 50, 0, 100, 100);  // touches the mask's edge only
    // An overlap of zero width counts as empty, so only the frame's box remains.
    expect_rect(node_render_bounds(g.doc, gf), 0, 0, 10, 10);

    // A visible mask as the last child contributes nothing.
    PageFixture h;
    const NodeId hf = h.add(h.page, Frame{}, 0, 0, 10, 10);
    h.at(hf).clip = false;
    const NodeId hm = h.add(hf, Rectangle{}, 0, 0, 500, 500);
    h.at(hm).is_mask = true;
    expect_rect(node_render_bounds(h.doc, hf), 0, 0, 10, 10);
}

TEST(GeometryRenderBounds, CyclesDeepChainsAndRepeatedChildrenEnd) {
    // Two groups listing each other; neither recursion nor a hang.
    PageFixture f;
    const NodeId a = f.add(f.page, Group{}, 0, 0, 10, 10);
    const NodeId b = f.add(a, Group{}, 0, 0, 20, 20);
    f.at(b).children.push_back(a);
    f.at(a).parent = b;
    // The walk meets a again inside b and adds nothing there, so b falls back to its own 20 by 20
    // box and a takes that.
    expect_rect(node_render_bounds(f.doc, a), 0, 0, 20, 20);

    // Deeper than any call stack would take: the walk keeps its own stack.
    PageFixture g;
    NodeId parent = g.page;
    NodeId top = 0;
    for (int i = 0; i < 3000; ++i) {
        parent = g.add(parent, Group{}, 0, 0, 1, 1);
        if (top == 0) top = parent;
    }
    g.add(parent, Rectangle{}, 0, 0, 5, 5);
    expect_rect(node_render_bounds(g.doc, top), 0, 0, 5, 5);

    // Each of 60 nested groups lists the next one twice: 2^60 paths, each layer measured once.
    PageFixture h;
    const NodeId root = h.add(h.page, Group{}, 0, 0, 1, 1);
    parent = root;
    for (int i = 0; i < 60; ++i) {
        const NodeId child = h.add(parent, Group{}, 1, 0, 1, 1);
        h.at(parent).children.push_back(child);
        parent = child;
    }
    h.add(parent, Rectangle{}, 0, 0, 5, 5);
    // The 60 groups shift by 1 each, which puts the rectangle at x = 60.
    expect_rect(node_render_bounds(h.doc, root), 60, 0, 65, 5);
}

TEST(GeometryMasks, MaskGroupRanges) {
    Node plain = new_node(1, Rectangle{}, "", 1, 1);
    Node mask = plain;
    mask.is_mask = true;
    Node hidden_mask = mask;
    hidden_mask.visible = false;
    const Node *p = &plain, *m = &mask, *h = &hidden_mask;
    using R = std::vector<IndexRange>;
    struct Case {
        std::vector<const Node*> records;
        bool reverse;
        R expected;
    };
    // Ranges are half-open: {m, p, p, m, p} splits into indices 0 to 2 and 3 to 4, since a visible
    // mask governs the siblings after it up to the next mask. A null record does not end a range.
    // Reversed output lists the topmost range first but keeps each range's own ends in ascending
    // order.
    const Case cases[] = {
        {{}, false, {}},
        {{p, p}, false, {{0, 1}, {1, 2}}},
        {{m, p, p, m, p}, false, {{0, 3}, {3, 5}}},
        {{m, p, h, p}, false, {{0, 2}, {2, 3}, {3, 4}}},  // a hidden mask ends the range but starts none
        {{m, nullptr, p}, false, {{0, 3}}},
        {{p, m}, false, {{0, 1}, {1, 2}}},  // a mask on top governs nothing
        {{p, m, p}, true, {{1, 3}, {0, 1}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mask_groups(c.records, c.reverse), c.expected);
}

TEST(GeometryFitGroup, RefitsAndKeepsChildrenInPlace) {
    PageFixture f;
    const NodeId group = f.add(f.page, Group{}, 100, 100, 1, 1);
    f.at(group).transform = geom::Affine{2, 0, 0, 2, 100, 100};
    const NodeId a = f.add(group, Rectangle{}, 10, 20, 20, 10);
    const NodeId b = f.add(group, Ellipse{}, 40, 70, 20, 10);  // reaches (60, 80)
    const geom::Affine a_page = node_transform_to_page(f.doc, a);
    const geom::Affine b_page = node_transform_to_page(f.doc, b);
    ASSERT_TRUE(fit_group_to_children(f.doc, group).has_value());
    const Node& g = *f.doc.nodes.find(group);
    // The children span (10, 20)-(60, 80) in the group. The origin moves to that corner, scaled by
    // the group: 100 + 2 * 10 = 120 and 100 + 2 * 20 = 140.
    expect_affine(g.transform, geom::Affine{2, 0, 0, 2, 120, 140});
    EXPECT_EQ(g.width, 50);
    EXPECT_EQ(g.height, 60);
    expect_affine(node_transform_to_page(f.doc, a), a_page);
    expect_affine(node_transform_to_page(f.doc, b), b_page);
    expect_affine(f.doc.nodes.find(a)->transform, geom::Affine::translate(0, 0));

    EXPECT_EQ(fit_group_to_children(f.doc, 999).error().text(), "no such node 999");
}

TEST(GeometryFitGroup, AMaskStandsForTheSiblingsItGoverns) {
    PageFixture f;
    const NodeId group = f.add(f.page, Group{}, 0, 0, 1, 1);
    const NodeId mask = f.add(group, Rectangle{}, 10, 10, 10, 10);
    f.at(mask).is_mask = true;
    f.add(group, Rectangle{}, 0, 0, 500, 500);  // masked: only the mask's box counts
    const NodeId empty = f.add(f.page, Group{}, 5, 5, 1, 1);
    ASSERT_TRUE(fit_group_to_children(f.doc, group).has_value());
    EXPECT_EQ(f.doc.nodes.find(group)->width, 10);
    EXPECT_EQ(f.doc.nodes.find(group)->transform, geom::Affine::translate(10, 10));
    // The set is emptied first, so that anything found in it afterwards would come from fitting
    // the empty group, which must succeed without a write.
    f.doc.touched.clear();
    ASSERT_TRUE(fit_group_to_children(f.doc, empty).has_value());
    EXPECT_TRUE(f.doc.touched.empty());
}

TEST(GeometryFrames, TopLevelFramesInReadingOrder) {
    PageFixture f;
    const NodeId right = f.add(f.page, Frame{}, 100, 0, 10, 10);
    const NodeId lower = f.add(f.page, Component{}, 0, 50, 10, 10);
    f.add(f.page, Rectangle{}, 0, 0, 10, 10);  // not frame-like
    const NodeId left = f.add(f.page, Instance{}, 0, 0, 10, 10);
    const NodeId s1 = f.add(f.page, Section{}, 0, 0, 1000, 1000);
    const NodeId s2 = f.add(s1, Section{}, 0, 0, 1000, 1000);
    const NodeId nested = f.add(s2, Frame{}, 0, 0, 10, 10);          // equal to `left`: tree order
    const NodeId nowhere = f.add(f.page, Frame{}, 0, kNaN, 10, 10);  // NaN sorts after every number
    const NodeId above = f.add(f.page, Frame{}, 500, -1, 10, 10);
    // Top edge first, then left edge: above at -1, then three at 0 ordered by x = 0, 0, 100, then
    // lower at 50. The nested frame is found through two sections.
    EXPECT_EQ(top_level_frames(f.doc, f.page),
              (std::vector<NodeId>{above, left, nested, right, lower, nowhere}));
}

TEST(GeometryFrames, SectionsNestedPast64AreNotEntered) {
    PageFixture f;
    NodeId parent = f.page;
    for (int i = 0; i < 64; ++i)
        parent = f.add(parent, Section{}, 0, 0, 1, 1);
    // The 64th section still has its frames listed; a section inside it is not opened.
    const NodeId at64 = f.add(parent, Frame{}, 0, 0, 1, 1);
    const NodeId s65 = f.add(parent, Section{}, 0, 0, 1, 1);
    f.add(s65, Frame{}, 0, 0, 1, 1);
    EXPECT_EQ(top_level_frames(f.doc, f.page), std::vector<NodeId>{at64});
}

// Edges compare in IEEE-754 total order, signs of zeros and NaNs included; a plain `<` would keep
// -0 and +0 (and every NaN) in tree order.
TEST(GeometryFrames, EdgesSortInTotalOrder) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    PageFixture f;
    // The frames are added nearly in reverse and have no size, so each top edge is one transformed
    // point and tree order cannot give the expected list.
    const NodeId plus_nan = f.add(f.page, Frame{}, 0, nan, 0, 0);
    const NodeId plus_inf = f.add(f.page, Frame{}, 0, inf, 0, 0);
    const NodeId plus_zero = f.add(f.page, Frame{}, 0, 0, 0, 0);
    const NodeId minus_zero = f.add(f.page, Frame{}, 0, 0, 0, 0);
    // All three terms must be -0: -1 * 0, -1 * 0 and -0. With the identity's coefficients a +0
    // term would turn the sum into +0.
    f.at(minus_zero).transform = geom::Affine{1, -1, 0, -1, 0, -0.0};  // maps (0, 0) to (0, -0)
    const NodeId minus_inf = f.add(f.page, Frame{}, 0, -inf, 0, 0);
    const NodeId minus_nan = f.add(f.page, Frame{}, 0, std::copysign(nan, -1.0), 0, 0);
    // These guard the setup: if a sign were lost on the way to the bounds, the order below would
    // prove nothing.
    ASSERT_TRUE(std::signbit(node_page_bounds(f.doc, minus_zero)->y0));
    ASSERT_TRUE(std::signbit(node_page_bounds(f.doc, minus_nan)->y0));
    ASSERT_FALSE(std::signbit(node_page_bounds(f.doc, plus_nan)->y0));
    EXPECT_EQ(top_level_frames(f.doc, f.page),
              (std::vector<NodeId>{minus_nan, minus_inf, minus_zero, plus_zero, plus_inf, plus_nan}));

    // The same order on the left edge when the top edges are equal.
    PageFixture g;
    const NodeId right = g.add(g.page, Frame{}, 0, 0, 0, 0);
    const NodeId left = g.add(g.page, Frame{}, 0, 0, 0, 0);
    g.at(left).transform = geom::Affine{-1, 0, -1, 1, -0.0, 0};  // maps (0, 0) to (-0, 0)
    ASSERT_TRUE(std::signbit(node_page_bounds(g.doc, left)->x0));
    // Tree order would put right first; only the sign of x0 reverses them.
    EXPECT_EQ(top_level_frames(g.doc, g.page), (std::vector<NodeId>{left, right}));
}

TEST(GeometryFrames, InTopLevelFrameAndEnclosingFrame) {
    PageFixture f;
    const NodeId section = f.add(f.page, Section{}, 0, 0, 100, 100);
    const NodeId frame = f.add(section, Frame{}, 0, 0, 100, 100);
    const NodeId in_frame = f.add(frame, Rectangle{}, 0, 0, 1, 1);
    const NodeId group = f.add(f.page, Group{}, 0, 0, 1, 1);
    const NodeId in_group = f.add(group, Rectangle{}, 0, 0, 1, 1);
    const NodeId top = f.add(f.page, Frame{}, 0, 0, 1, 1);
    const NodeId orphan = f.add(f.page, Rectangle{}, 0, 0, 1, 1);
    f.at(orphan).parent = 999;
    struct Case {
        NodeId id;
        bool expected;
    };
    // A frame inside a section still counts as top level, and the answer is true for the frame
    // itself. The in_group layer has only a group between it and the page, and the orphan's parent
    // 999 does not exist, so both end in false.
    const Case cases[] = {{in_frame, true}, {in_group, false}, {top, true},     {frame, true},
                          {section, false}, {f.page, false},   {orphan, false}, {999, false}};
    for (const Case& c : cases)
        EXPECT_EQ(in_top_level_frame(f.doc, c.id), c.expected) << c.id;

    EXPECT_EQ(enclosing_frame(f.doc, in_frame), frame);
    EXPECT_EQ(enclosing_frame(f.doc, frame), section);
    // The climb passes the group and meets the page, which is not counted as an enclosing frame,
    // although a section is.
    EXPECT_EQ(enclosing_frame(f.doc, in_group), std::nullopt);
    EXPECT_TRUE(is_page_or_section(f.doc, section));
    EXPECT_FALSE(is_page_or_section(f.doc, frame));
}

TEST(GeometryOutline, ShapePathsByKind) {
    Node line = new_node(1, Line{}, "", 40, 0);
    geom::Path open;
    open.move_to({0, 0});
    open.line_to({40, 0});
    EXPECT_EQ(node_shape_path(line), open);

    Node text = new_node(1, Text{}, "", 10, 20);
    text.corners.radii = {4, 4, 4, 4};
    const geom::Path box = geom::rounded_rect_path(10, 20, {0, 0, 0, 0}, 0);
    // A text layer ignores its corner radii and gives a plain box; the same radii do round the
    // rectangle below.
    EXPECT_EQ(node_shape_path(text), box);
    Node slice = text;
    slice.kind = Slice{};
    EXPECT_EQ(node_shape_path(slice), box);
    Node rect = text;
    rect.kind = Rectangle{};
    EXPECT_EQ(node_shape_path(rect), geom::rounded_rect_path(10, 20, {4, 4, 4, 4}, 0));
    EXPECT_EQ(node_shape_path(new_node(1, Group{}, "", 10, 10)), std::nullopt);
    EXPECT_EQ(node_shape_path(new_node(1, Page{}, "", 10, 10)), std::nullopt);

    // A vector without regions outlines its open network; with a region it fills.
    Node vec = new_node(1, Vector{}, "", 10, 10);
    auto& net = std::get<Vector>(vec.kind).network;
    net.vertices = {new_vertex({0, 0}), new_vertex({10, 0}), new_vertex({10, 10})};
    net.segments = {Segment{0, 1, {}, {}}, Segment{1, 2, {}, {}}, Segment{2, 0, {}, {}}};
    EXPECT_EQ(node_shape_path(vec), vector_network_path(net));
    net.regions = {Region{{{0, 1, 2}}}};
    EXPECT_EQ(node_shape_path(vec), vector_network_fill_path(net));
    // The region changes the shape path but not the outline path, which still follows the
    // segments.
    EXPECT_EQ(node_outline_path(vec), vector_network_path(net));
}

TEST(GeometryLazy, ValuesAreComputedOnceAndResetByWrites) {
    PageFixture f;
    const NodeId r = f.add(f.page, Rectangle{}, 0, 0, 1, 1);
    Effect glass{Glass{}};
    glass.visible = false;
    f.at(r).effects = {glass, Effect{BackgroundBlur{}}};
    f.at(r).visible = false;  // hidden layers count
    EXPECT_EQ(max_effect_reach(f.doc), 4);
    EXPECT_FALSE(document_has_masks(f.doc));

    const Document copy = f.doc;  // carries the computed values
    EXPECT_TRUE(copy.lazy.computed<kMaxEffectReach>());
    // Taking the layer for writing discards the live document's cached mask answer; copy keeps its
    // own, so it still reports no masks afterwards.
    node_mut(f.doc, r)->is_mask = true;
    EXPECT_FALSE(f.doc.lazy.computed<kHasMasks>());
    EXPECT_TRUE(document_has_masks(f.doc));
    EXPECT_FALSE(document_has_masks(copy));
    EXPECT_EQ(max_effect_reach(f.doc), 4);
}

TEST(GeometryComment, AnchoredCommentsFollowTheirLayer) {
    PageFixture f;
    const NodeId r = f.add(f.page, Rectangle{}, 100, 50, 10, 10);
    Comment c;
    c.x = 3;
    c.y = 4;
    EXPECT_EQ(comment_page_position(f.doc, c), (geom::Point{3, 4}));
    c.anchor = r;
    // The comment's own (3, 4) is now an offset from the layer at (100, 50).
    EXPECT_EQ(comment_page_position(f.doc, c), (geom::Point{103, 54}));
    c.anchor = 999;
    // With an anchor that matches no layer, the coordinates are read as page coordinates again.
    EXPECT_EQ(comment_page_position(f.doc, c), (geom::Point{3, 4}));
}

}  // namespace
}  // namespace brendosta::model
