/*
 * Checks what happens to the contents of a frame or group when its size changes. resize_node
 * expects the node to have its new size already and receives the old one, so the tests first set
 * the size, mostly through scale_node_geometry, and then pass the previous width and height. From
 * the difference the children move, stretch or scale by their constraints, down through nested
 * frames and groups. Further tests cover which sizing modes a node may keep, and resizing a text
 * together with the layout that follows.
 */
#include <gtest/gtest.h>

#include "geom/affine.h"
#include "layout/auto_layout.h"
#include "layout/resize.h"
#include "layout/scale_geometry.h"
#include "layout/tests/fixture.h"

namespace brendosta::layout {
namespace {

using model::HConstraint;
using model::Sizing;
using model::VConstraint;

// Position and size as seen in the parent. A rotated node's own width and height do not show this.
geom::Rect bounds(const Doc& d, model::NodeId id) {
    const model::Node& n = d.get(id);
    return geom::box_bounds(n.transform, n.width, n.height);
}

TEST(ResizeNode, ConstraintsFollowTheFrame) {
    struct Case {
        HConstraint h;
        VConstraint v;
        geom::Rect after;
    };
    // The child starts at 10 to 30 on both axes and the frame grows by 100 across and 50 down.
    // Pinned to the far side it moves by all of that, centred by half: 10 + 50 = 60 and 10 + 25 =
    // 35. Stretched, only the far edge moves; scaled, both edges are multiplied by 2 and 1.5.
    for (const Case& c : {Case{HConstraint::left, VConstraint::top, {10, 10, 30, 30}},
                          Case{HConstraint::right, VConstraint::bottom, {110, 60, 130, 80}},
                          Case{HConstraint::leftRight, VConstraint::topBottom, {10, 10, 130, 80}},
                          Case{HConstraint::center, VConstraint::center, {60, 35, 80, 55}},
                          Case{HConstraint::scale, VConstraint::scale, {20, 15, 60, 45}}}) {
        Doc d;
        const auto f = d.frame(d.page, 100, 100);
        const auto child = d.rect(f, 10, 10, 20, 20);
        d.at(child).constraints = {c.h, c.v};
        // Must come before resize_node, which compares the frame's current size with the old one
        // passed in.
        scale_node_geometry(d.doc, f, 200, 150);
        resize_node(d.doc, f, 100, 100);
        const geom::Rect b = bounds(d, child);
        // The constraint number in the message tells which case of the loop failed.
        EXPECT_DOUBLE_EQ(b.x0, c.after.x0) << int(c.h);
        EXPECT_DOUBLE_EQ(b.y0, c.after.y0) << int(c.v);
        EXPECT_DOUBLE_EQ(b.x1, c.after.x1) << int(c.h);
        EXPECT_DOUBLE_EQ(b.y1, c.after.y1) << int(c.v);
    }
}

// A stretched child of a frame shrunk past it came back 60 x 40 (the sign lost in the axis factors)
// instead of shrinking to nothing.
TEST(ResizeNode, AStretchedChildPastItsFrameShrinksToNothing) {
    Doc d;
    const auto f = d.frame(d.page, 100, 100);
    const auto child = d.rect(f, 10, 10, 80, 80);
    d.at(child).constraints = {HConstraint::leftRight, VConstraint::topBottom};
    scale_node_geometry(d.doc, f, 10, 50);
    resize_node(d.doc, f, 100, 100);
    // The frame loses 90, which would leave 80 - 90 = -10, so the width stops at 0. The height
    // loses 50 and keeps 30.
    EXPECT_EQ(d.get(child).width, 0);
    EXPECT_EQ(d.get(child).height, 30);
    EXPECT_EQ(d.x(child), 10);
}

TEST(ResizeNode, TinyChangeAutoLayoutAndZeroOldWidth) {
    Doc d;
    const auto f = d.frame(d.page, 100, 100);
    const auto child = d.rect(f, 10, 10, 20, 20);
    d.at(child).constraints = {HConstraint::right, VConstraint::bottom};
    // Set directly, so the node really holds the tiny difference. The child is pinned to the
    // right, so any movement would show in the exact comparison.
    d.at(f).width = 100 + 1e-10;
    resize_node(d.doc, f, 100, 100);
    EXPECT_EQ(d.x(child), 10);

    // Under an auto layout only absolute children follow their constraints.
    d.at(f).layout = stack(model::LayoutMode::horizontal, 0, 0);
    // Has the same constraints as the other child, so being absolute is the only reason it moves,
    // by 150 - 100 = 50.
    const auto abs = d.rect(f, 10, 10, 20, 20);
    d.at(abs).child_layout->absolute = true;
    d.at(abs).constraints = d.get(child).constraints;
    d.at(f).width = 150;
    resize_node(d.doc, f, 100, 100);
    EXPECT_EQ(d.x(child), 10);
    EXPECT_EQ(d.x(abs), 60);

    // An old width of 0 scales by 1.
    Doc e;
    const auto g = e.frame(e.page, 50, 100);
    const auto s = e.rect(g, 10, 0, 20, 20);
    e.at(s).constraints.horizontal = HConstraint::scale;
    // The factor 50 / 0 would be infinite and throw the child out of the frame.
    resize_node(e.doc, g, 0, 100);
    EXPECT_EQ(e.x(s), 10);
    EXPECT_EQ(e.get(s).width, 20);
}

TEST(ResizeNode, RotatedChildGrowsAlongItsOwnAxis) {
    Doc d;
    const auto f = d.frame(d.page, 100, 100);
    const auto child = d.rect(f, 0, 0, 20, 10);
    d.at(child).transform = {0, 1, -1, 0, 30, 0};  // 10 wide, 20 high in the frame
    d.at(child).constraints.horizontal = HConstraint::leftRight;
    scale_node_geometry(d.doc, f, 150, 100);
    resize_node(d.doc, f, 100, 100);
    // The frame grows by 50 across, which is the direction of the child's own height: 10 + 50 =
    // 60. Its own width runs downwards and stays.
    EXPECT_DOUBLE_EQ(d.get(child).width, 20);
    EXPECT_DOUBLE_EQ(d.get(child).height, 60);
    EXPECT_DOUBLE_EQ(bounds(d, child).x0, 20);
}

TEST(ResizeNode, NestedFramesAndGroupsFollow) {
    Doc d;
    const auto f = d.frame(d.page, 100, 100);
    const auto inner = d.frame(f, 0, 0);
    // The size is given after creation; the frame must span the whole parent so that stretching
    // takes it from 100 to 200.
    d.at(inner).width = 100;
    d.at(inner).height = 100;
    d.at(inner).constraints = {HConstraint::leftRight, VConstraint::top};
    const auto deep = d.rect(inner, 80, 0, 10, 10);
    d.at(deep).constraints.horizontal = HConstraint::right;
    const auto group = d.add(f, model::Group{}, 0, 0, 100, 10);
    d.at(group).constraints.horizontal = HConstraint::scale;
    const auto in_group = d.rect(group, 10, 0, 20, 10);
    scale_node_geometry(d.doc, f, 200, 100);
    resize_node(d.doc, f, 100, 100);
    EXPECT_EQ(d.get(inner).width, 200);
    // The inner frame grew by 100, and its right-pinned child moved along: 80 + 100. This shows
    // that the resize goes on into nested frames.
    EXPECT_EQ(d.x(deep), 180);
    EXPECT_EQ(d.get(group).width, 200);
    // Children of a group have no constraints of their own in play here: they scale with the
    // group, so 10 to 30 becomes 20 to 60.
    EXPECT_EQ(bounds(d, in_group), (geom::Rect{20, 0, 60, 10}));
}

TEST(ScaleGroup, ChildCentresScaleAboutTheOrigin) {
    Doc d;
    const auto g = d.add(d.page, model::Group{}, 0, 0, 100, 10);
    const auto c = d.rect(g, 10, 0, 20, 10);
    // The centre moves from 20 to 40 and the width doubles to 40, which gives 20 to 60. The
    // vertical factor of 1 changes nothing.
    scale_group_children(d.doc, g, 2, 1);
    EXPECT_EQ(bounds(d, c), (geom::Rect{20, 0, 60, 10}));
    scale_group_children(d.doc, 999, 2, 2);
}

TEST(NormalizeSizing, WhatKindAndParentAllow) {
    Doc d;
    const auto plain = d.frame(d.page, 100, 100);
    const auto hug_rect = d.rect(plain, 0, 0, 10, 10);
    // A rectangle has no content to hug, and its parent has no auto layout in which it could fill,
    // so both settings must fall back to fixed.
    d.at(hug_rect).child_layout->sizing_h = Sizing::hug;
    d.at(hug_rect).child_layout->sizing_v = Sizing::fill;
    EXPECT_TRUE(normalize_sizing(d.doc, hug_rect));
    EXPECT_EQ(d.get(hug_rect).child_layout->sizing_h, Sizing::fixed);
    EXPECT_EQ(d.get(hug_rect).child_layout->sizing_v, Sizing::fixed);
    // The result reports a change, so a second call on settled settings returns false.
    EXPECT_FALSE(normalize_sizing(d.doc, hug_rect));

    const auto auto_frame = d.frame(d.page, 100, 100, stack(model::LayoutMode::horizontal, 0, 0));
    d.at(auto_frame).child_layout->sizing_v = Sizing::hug;
    const auto kid = d.rect(auto_frame, 0, 0, 10, 10);
    d.at(kid).child_layout->sizing_h = Sizing::fill;
    d.at(kid).child_layout->sizing_v = Sizing::fill;
    const auto abs = d.rect(auto_frame, 0, 0, 10, 10);
    d.at(abs).child_layout->sizing_h = Sizing::fill;
    d.at(abs).child_layout->absolute = true;
    // Called on the frame but also corrects its children; here the true comes from them, as the
    // frame may keep its hug.
    EXPECT_TRUE(normalize_sizing_around(d.doc, auto_frame));
    EXPECT_EQ(d.get(auto_frame).child_layout->sizing_v, Sizing::hug);
    EXPECT_EQ(d.get(kid).child_layout->sizing_h, Sizing::fill);
    EXPECT_EQ(d.get(kid).child_layout->sizing_v, Sizing::fixed);  // the parent hugs vertically
    // An absolute child is out of the flow, so there is no share of the space for it to fill.
    EXPECT_EQ(d.get(abs).child_layout->sizing_h, Sizing::fixed);

    // For text the sizing follows the resize mode: an automatic height means hugging vertically
    // and a fixed width.
    const auto t = d.text(plain, "x", model::TextAutoResize::height);
    EXPECT_TRUE(normalize_sizing(d.doc, t));
    EXPECT_EQ(d.get(t).child_layout->sizing_v, Sizing::hug);
    EXPECT_EQ(d.get(t).child_layout->sizing_h, Sizing::fixed);
    // The vertical hug left over from the step above must go too, now that neither side sizes
    // itself.
    std::get<model::Text>(d.at(t).kind)->auto_resize = model::TextAutoResize::none;
    d.at(t).child_layout->sizing_h = Sizing::hug;
    EXPECT_TRUE(normalize_sizing(d.doc, t));
    EXPECT_EQ(d.get(t).child_layout->sizing_h, Sizing::fixed);
    EXPECT_EQ(d.get(t).child_layout->sizing_v, Sizing::fixed);
    EXPECT_FALSE(normalize_sizing(d.doc, 4711));
}

TEST(ResizeAndRelayout, AutoSizedTextTakesItsMeasuredHeight) {
    Doc d;
    FixedMeasure m;
    const auto t = d.text(d.page, "abcdef", model::TextAutoResize::widthAndHeight, 60, 20);
    // The text is 60 wide on one line, so at 30 it needs two lines of 20. The measured 40 replaces
    // the requested 999.
    resize_and_relayout(d.doc, t, 30, 999, m);
    EXPECT_EQ(d.get(t).width, 30);
    EXPECT_EQ(d.get(t).height, 40);
    // The mode moves from both sides to height alone; with an automatic width the chosen 30 would
    // not last.
    EXPECT_EQ(std::get<model::Text>(d.get(t).kind)->auto_resize, model::TextAutoResize::height);
    const auto fixed = d.text(d.page, "abcdef", model::TextAutoResize::none, 60, 20);
    resize_and_relayout(d.doc, fixed, 30, 999, m);
    EXPECT_EQ(d.get(fixed).height, 999);
    resize_and_relayout(d.doc, 31337, 1, 1, m);
}

}  // namespace
}  // namespace brendosta::layout
