// The arc and corner-radius handles: where they sit, what a press hits, what a drag makes, and drags
// played through the dispatcher as one undo step each; and the box shared by layers turned alike.

#include <cmath>
#include <numbers>
#include <vector>

#include <gtest/gtest.h>

#include "engine/canvas/handles.h"
#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/cmd/tool/canvas_events.h"
#include "engine/cmd/tool/tests/pointer_driver.h"
#include "engine/cmd/tool/tool_report.h"
#include "engine/snapshots.h"
#include "geom/shapes.h"

namespace brendosta::engine {
namespace {

using namespace testing;
// Checks the on-canvas handles of shapes at two levels. The direct tests call the placing, hitting
// and dragging functions on a bare document and compare the positions and values they return. The
// drag tests select a layer in a Session and send pointer events: a press on a handle opens a
// CornerDragState or ArcDragState, drags update the layer and the overlay, and the release records
// at most one undo step and clears the overlay. The last test covers the box round a selection of
// turned layers.
constexpr double kPi = std::numbers::pi;

// The handle's inset is in screen pixels, hence the zoom. at() throws when the layer shows fewer
// handles than the index asks for.
geom::Point only_handle(const model::Document& doc, NodeId id, double zoom, std::size_t index) {
    const std::vector<NodeId> sel{id};
    return shape_handles(doc, sel, zoom).at(index).position;
}

TEST(CornerHandles, PlacesFollowRadiusSizeAndVisibility) {
    DocBuilder b;
    const NodeId r = b.rect("R", 0, 0, 100, 60);
    const std::vector<NodeId> sel{r};
    ASSERT_EQ(shape_handles(b.doc, sel, 1).size(), 4u);
    // With radius 0 the handle is not put on the corner itself but 10 along its diagonal, which is
    // 10 / sqrt(2), about 7.07, on each axis.
    EXPECT_NEAR(only_handle(b.doc, r, 1, 0).x, 10 / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(only_handle(b.doc, r, 1, 0).y, 10 / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(only_handle(b.doc, r, 1, 2).x, 100 - 10 / std::sqrt(2.0), 1e-9);
    b.node(r).corners.radii[0] = 20;
    // A larger radius takes over from the inset: the handle sits at the centre of the corner's
    // arc, (20, 20).
    EXPECT_NEAR(only_handle(b.doc, r, 1, 0).x, 20, 1e-9);
    EXPECT_NEAR(only_handle(b.doc, r, 1, 0).y, 20, 1e-9);
    b.node(r).corners.radii[0] = 50;  // beyond half the shorter side
    EXPECT_NEAR(only_handle(b.doc, r, 1, 0).x, 30, 1e-9);
    // Half the shorter side, 60 / 2 = 30, limits the radius in use; the reported value is that
    // limit, not the stored 50.
    EXPECT_EQ(corner_handle_value(b.doc, r, kCornerRadiusHandle, 0), 30);

    const NodeId thin = b.rect("T", 200, 0, 40, 100);
    const std::vector<NodeId> thin_sel{thin};
    // A side of 40 pixels on screen is too short for handles; at zoom 1.2 it becomes 48 and they
    // appear.
    EXPECT_TRUE(shape_handles(b.doc, thin_sel, 1).empty());
    EXPECT_EQ(shape_handles(b.doc, thin_sel, 1.2).size(), 4u);
    b.node(thin).locked = true;
    EXPECT_TRUE(shape_handles(b.doc, thin_sel, 1.2).empty());
    const std::vector<NodeId> both{r, thin};
    EXPECT_TRUE(shape_handles(b.doc, both, 1).empty());
}

TEST(CornerHandles, PolygonAndStarCorners) {
    DocBuilder b;
    const NodeId tri = b.add(model::Polygon{3}, "P", 0, 0, 100, 100);
    const NodeId star = b.add(model::Star{5, 0.5}, "S", 200, 0, 100, 100);
    const std::vector<NodeId> tri_sel{tri};
    ASSERT_EQ(shape_handles(b.doc, tri_sel, 1).size(), 1u);
    // The top vertex's bisector points straight down: the handle sits the 10-pixel inset below it.
    EXPECT_NEAR(only_handle(b.doc, tri, 1, 0).x, 50, 1e-9);
    EXPECT_NEAR(only_handle(b.doc, tri, 1, 0).y, 10, 1e-9);
    const auto points = geom::polygon_points(100, 100, 3);
    const auto rec = corner_records(*model::node_by_id(b.doc, tri));
    ASSERT_EQ(rec.size(), 1u);
    const double edge = std::hypot(points[1].x - points[0].x, points[1].y - points[0].y);
    // The roundings of neighbouring corners may meet at the middle of their shared edge, so for a
    // corner of 60 degrees the limit is half the edge times tan(30 degrees): an edge of 100 would
    // allow about 28.9.
    EXPECT_NEAR(rec[0].max_radius, edge * 0.5 * std::tan(kPi / 6), 1e-9);
    EXPECT_EQ((*drag_corner_handle(b.doc, tri, kCornerRadiusHandle, 0, {50, 40}, true)).begin().key(),
              "cornerRadius");

    const std::vector<NodeId> star_sel{star};
    const auto handles = shape_handles(b.doc, star_sel, 1);
    ASSERT_EQ(handles.size(), 2u);
    EXPECT_EQ(handles[1].kind, kStarRatioHandle);
    // Star points alternate between outer and inner, so index 1 is the first inner vertex; it is
    // in layer coordinates and needs the layer's x of 200 added.
    const auto inner = geom::star_points(100, 100, 5, 0.5)[1];
    EXPECT_NEAR(handles[1].position.x, 200 + inner.x, 1e-9);
    EXPECT_NEAR(handles[1].position.y, inner.y, 1e-9);
    const auto ratio = [&](geom::Point p) {
        return (*drag_corner_handle(b.doc, star, kStarRatioHandle, 0, p, false))["innerRadius"].get<double>();
    };
    // The ratio grows with the pointer's distance from the centre (250, 50) and is kept within
    // 0.001 to 1. At the centre it stops at 0.001; three times the inner vertex's distance would
    // be 1.5 and stops at 1.
    EXPECT_EQ(ratio({250, 50}), 0.001);
    EXPECT_EQ(ratio({250 + 3 * (inner.x - 50), 50 + 3 * (inner.y - 50)}), 1);
    EXPECT_NEAR(ratio({200 + inner.x, inner.y}), 0.5, 1e-9);
    EXPECT_FALSE(drag_corner_handle(b.doc, tri, kStarRatioHandle, 0, {50, 50}, false));
}

TEST(RadiusHandles, KeysValuesAndGrabs) {
    DocBuilder b;
    const NodeId r = b.rect("R", 0, 0, 100, 60);
    const NodeId star = b.add(model::Star{5, 0.38}, "S", 200, 0, 100, 100);
    b.node(r).corners.radii[2] = 12.34;
    struct Case {
        NodeId layer;
        RadiusHandleKey key;
        std::optional<double> value;
    };
    // Kind 0 is a corner and kind 1 the star's ratio; kind 2, corners the shape does not have and
    // an unknown layer give no value. Values are as displayed: 12.34 becomes 12.3 and a ratio of
    // 0.38 becomes 38.
    for (const Case& c : {Case{r, {0, 2}, 12.3}, Case{r, {0, 4}, std::nullopt}, Case{r, {1, 0}, std::nullopt},
                          Case{star, {1, 9}, 38}, Case{star, {0, 0}, 0}, Case{star, {2, 0}, std::nullopt},
                          Case{999999, {0, 0}, std::nullopt}}) {
        EXPECT_EQ(radius_handle_value(b.doc, c.layer, c.key), c.value) << c.key.kind << " " << c.key.index;
        const auto grabbed = grab_radius_handle(b.doc, c.layer, c.key, 1);
        ASSERT_EQ(grabbed.has_value(), c.value.has_value()) << c.key.kind << " " << c.key.index;
        if (!grabbed) continue;
        EXPECT_EQ(grabbed->value, *c.value);
        EXPECT_EQ(grabbed->key, c.key);
    }
    // A ratio key matches the star's ratio handle whatever its index; a corner key its own corner.
    const std::vector<NodeId> star_sel{star};
    EXPECT_EQ(grab_radius_handle(b.doc, star, {1, 9}, 1)->position,
              shape_handles(b.doc, star_sel, 1)[1].position);
    EXPECT_EQ(grab_radius_handle(b.doc, r, {0, 2}, 1)->position, only_handle(b.doc, r, 1, 2));
    // Too small on screen: the value is there, the handle is not.
    EXPECT_FALSE(grab_radius_handle(b.doc, r, {0, 2}, 0.1));
}

TEST(CornerDrag, OneStepPerDragAndAltSetsOneCorner) {
    for (bool alt : {false, true}) {
        DocBuilder b;
        const NodeId r = b.rect("R", 0, 0, 100, 60);
        Session s = b.session();
        s.tabs[0].selection = {r};
        CanvasPointerEvent mods;
        mods.alt = alt;
        Pointer p{s, mods};
        const double h = 10 / std::sqrt(2.0);
        p.press(h, h);
        ASSERT_TRUE(std::holds_alternative<CornerDragState>(s.tools.interaction));
        p.drag(10, 20);
        p.drag(15, 25);
        const auto& radii = node(s, r)->corners.radii;
        // The radius follows the place on the corner's diagonal nearest to the pointer, not the
        // distance dragged: (15, 25) falls on (20, 20), so the radius is 20. Alt limits the change
        // to the pressed corner and leaves the second at 0.
        EXPECT_NEAR(radii[0], 20, 1e-9) << alt;
        EXPECT_NEAR(radii[1], alt ? 0 : 20, 1e-9) << alt;
        ASSERT_TRUE(s.tools.overlay.shape);
        EXPECT_EQ(s.tools.overlay.shape->value, 20);
        EXPECT_EQ(canvas_tool_report(s)["overlay"]["shape"]["value"], 20.0);
        EXPECT_EQ(canvas_tool_report(s)["shapeHandles"].size(), 4u) << "still listed during the drag";
        p.release(15, 25);
        ASSERT_EQ(s.tabs[0].history.undo.size(), 1u);
        EXPECT_EQ(s.tabs[0].history.undo.back().label, "Corner radius");
        EXPECT_FALSE(s.tools.overlay.shape);
        EXPECT_TRUE(std::holds_alternative<IdleState>(s.tools.interaction));
    }
}

TEST(CornerDrag, BackToTheStartLeavesNoStepAndScaleOffersNone) {
    DocBuilder b;
    const NodeId r = b.rect("R", 0, 0, 100, 60);
    const NodeId star = b.add(model::Star{5, 0.5}, "S", 200, 0, 100, 100);
    Session s = b.session();
    s.tabs[0].selection = {r};
    Pointer p{s, {}};
    const double h = 10 / std::sqrt(2.0);
    p.press(h, h);
    p.drag(20, 20);
    p.drag(-5, -5);  // outside the corner: radius 0 again
    p.release(-5, -5);
    // The first drag did change the radius, but what counts at the release is the outcome: 0 as at
    // the start, so no step is kept.
    EXPECT_TRUE(s.tabs[0].history.undo.empty());

    // The star's ratio handle, dragged to the centre.
    s.tabs[0].selection = {star};
    const geom::Point inner = geom::star_points(100, 100, 5, 0.5)[1];
    p.press(200 + inner.x, inner.y);
    p.drag(250, 50);
    EXPECT_EQ(std::get<model::Star>(node(s, star)->kind).inner_ratio, 0.001);
    p.release(250, 50);
    EXPECT_EQ(s.tabs[0].history.undo.back().label, "Corner radius");

    // The Scale tool has no radius handles: the same press is a resize or move.
    set_tool(s, Tool::scale);
    s.tabs[0].selection = {r};
    p.press(h, h);
    EXPECT_FALSE(std::holds_alternative<CornerDragState>(s.tools.interaction));
    p.release(h, h);
}

ArcValues values(double start, double sweep, double inner = 0) {
    return {start, sweep, inner};
}

TEST(ArcHandles, HitsAndPositions) {
    DocBuilder b;
    const NodeId e = b.add(model::Ellipse{0, 2 * kPi, 0.5}, "E", 0, 0, 200, 100);
    const std::vector<NodeId> sel{e};
    const auto h = arc_handles(b.doc, sel, 1);
    ASSERT_TRUE(h);
    ASSERT_TRUE(h->ratio);
    // The ratio handle sits on the inner outline at the middle of the sweep: half of a full turn
    // is the left side, 100 - 0.5 * 100 = 50.
    EXPECT_NEAR(h->ratio->x, 50, 1e-9);
    EXPECT_NEAR(h->ratio->y, 50, 1e-9);
    // The sweep handle is 10 inside the right end, at (190, 50), and is hit within 7 pixels:
    // 6.9999 below it counts, 7.01 does not.
    EXPECT_EQ(arc_handle_at(b.doc, sel, {190, 56.9999}, 1), ArcHandleKind::sweep);
    EXPECT_EQ(arc_handle_at(b.doc, sel, {190, 57.01}, 1), std::nullopt);

    // No sweep: start and sweep handles meet, the sweep handle wins.
    b.node(e).kind = model::Ellipse{0, 0, 0};
    EXPECT_EQ(arc_handle_at(b.doc, sel, {190, 50}, 1), ArcHandleKind::sweep);

    const NodeId small = b.add(model::Ellipse{0, 2 * kPi, 0}, "C", 300, 0, 12, 12);
    const auto at = arc_handle_position(b.doc, small, ArcHandleKind::sweep, values(0, 2 * kPi), 1);
    // The radius is 6 and the right end at 312, so the handle goes in by 3 to 309; 10 would carry
    // it past the centre at 306.
    EXPECT_NEAR(at->x, 309, 1e-9) << "pulled in by half the radius, not by 10";
    const NodeId tall = b.add(model::Ellipse{0, 2 * kPi, 0}, "T", 400, 0, 30, 200);
    const std::vector<NodeId> tall_sel{tall};
    EXPECT_FALSE(arc_handles(b.doc, tall_sel, 1));
    EXPECT_TRUE(arc_handles(b.doc, tall_sel, 2));
}

TEST(ArcHandles, DragValues) {
    DocBuilder b;
    // A circle of radius 100 about (100, 100): parameter angles are plain page angles.
    const NodeId e = b.add(model::Ellipse{0, 2 * kPi, 0}, "E", 0, 0, 200, 200);
    const auto at = [](double angle, double r = 100) {
        return geom::Point{100 + r * std::cos(angle), 100 + r * std::sin(angle)};
    };
    struct Case {
        ArcHandleKind kind;
        ArcValues from;
        geom::Point to;
        bool steps;
        ArcValues want;
    };
    // With steps on, a start of 0.3, about 17 degrees, goes to 15 degrees, pi / 12, and a ratio of
    // 0.43 goes to 0.45. In the closing row the pointer is 0.05 * 100 = 5 pixels from the start. A
    // start dragged to -pi / 2 is given as 1.5 pi with the sweep kept, and a ratio beyond the
    // outline stops at 0.99.
    const Case cases[] = {
        // A quarter arc dragged clockwise past its start keeps a small negative sweep.
        {ArcHandleKind::sweep, values(0, kPi / 2), at(-0.1), false, values(0, -0.1)},
        // All the way round to within 6 pixels of the start after half a turn closes the ellipse.
        {ArcHandleKind::sweep, values(0, 1.8 * kPi), at(2 * kPi - 0.05), false, values(0, 2 * kPi)},
        {ArcHandleKind::start, values(0, kPi), at(0.3), true, values(kPi / 12, kPi)},
        {ArcHandleKind::start, values(0, kPi), at(-kPi / 2), false, values(1.5 * kPi, kPi)},
        {ArcHandleKind::ratio, values(0, 2 * kPi, 0.2), at(0, 43), true, values(0, 2 * kPi, 0.45)},
        {ArcHandleKind::ratio, values(0, 2 * kPi, 0.2), at(0, 150), false, values(0, 2 * kPi, 0.99)},
        // Beside the drawn half: the ratio handle takes the other half.
        {ArcHandleKind::ratio, values(0, kPi, 0), at(-kPi / 2, 50), false, values(kPi, kPi, 0.5)},
    };
    for (const Case& c : cases) {
        // The values to start from are passed in and not read from the layer, which is a full
        // ellipse in every case; this lets one layer serve all rows.
        const auto got = drag_arc_handle(b.doc, e, c.kind, c.from, c.to, c.steps, 1);
        ASSERT_TRUE(got);
        EXPECT_NEAR(got->start, c.want.start, 1e-9) << static_cast<int>(c.kind);
        EXPECT_NEAR(got->sweep, c.want.sweep, 1e-9) << static_cast<int>(c.kind);
        EXPECT_NEAR(got->inner, c.want.inner, 1e-9) << static_cast<int>(c.kind);
    }
    EXPECT_EQ(arc_handle_label(values(0, kPi / 2), ArcHandleKind::sweep), "Sweep 25%");
    EXPECT_EQ(arc_handle_label(values(0, kPi / 4), ArcHandleKind::sweep), "Sweep 12.5%");
    // A start label counts degrees within one turn: -270 becomes 90. Sweep is given as a share of
    // the full turn, so pi / 2 is 25 percent.
    EXPECT_EQ(arc_handle_label(values(-1.5 * kPi, 0), ArcHandleKind::start), "Start 90°");
    EXPECT_EQ(arc_handle_label(values(0, 0, 0.123), ArcHandleKind::ratio), "Ratio 12.3%");
}

TEST(ArcDrag, CarriesItsValuesAndIsOneStep) {
    DocBuilder b;
    const NodeId e = b.add(model::Ellipse{0, kPi, 0}, "E", 0, 0, 200, 100);
    Session s = b.session();
    s.tabs[0].selection = {e};
    Pointer p{s, {}};
    p.press(10, 50);  // the sweep handle at the end of the lower half
    ASSERT_TRUE(std::holds_alternative<ArcDragState>(s.tools.interaction));
    ASSERT_TRUE(s.tools.overlay.arc);
    EXPECT_EQ(s.tools.overlay.arc->label, "Sweep 50%");
    p.drag(100, 100);
    // The pointer is at the bottom of the ellipse, whose parameter angle is pi / 2 as y runs
    // downwards; from start 0 that is a quarter turn.
    EXPECT_NEAR(std::get<model::Ellipse>(node(s, e)->kind).sweep, kPi / 2, 1e-12);
    EXPECT_NEAR(std::get<ArcDragState>(s.tools.interaction).values.sweep, kPi / 2, 1e-12);
    EXPECT_EQ(canvas_tool_report(s)["overlay"]["arc"]["label"], "Sweep 25%");
    EXPECT_EQ(canvas_tool_report(s)["busy"], true);
    p.release(100, 100);
    ASSERT_EQ(s.tabs[0].history.undo.size(), 1u);
    EXPECT_EQ(s.tabs[0].history.undo.back().label, "Arc");
    EXPECT_TRUE(canvas_tool_report(s)["overlay"]["arc"].is_null());
}

TEST(SelectionBox, LayersTurnedAlikeShareATurnedBox) {
    struct Case {
        double first, second;  // degrees
        std::optional<double> box;
    };
    // Angles count as alike when they differ by half a turn, 30 and 210 or -20 and 160, and the
    // box takes the first layer's. Different angles give an unturned box, and so does 90, where an
    // upright box already fits.
    for (const Case& c :
         {Case{30, 210, 30}, Case{30, 40, std::nullopt}, Case{90, 90, std::nullopt}, Case{-20, 160, -20}}) {
        DocBuilder b;
        const NodeId a = b.rect("A", 0, 0, 100, 50);
        const NodeId d = b.rect("B", 300, 200, 40, 40);
        b.node(a).transform = geom::Affine::translate(10, 20) * geom::Affine::rotate(c.first * kPi / 180);
        b.node(d).transform = geom::Affine::translate(300, 200) * geom::Affine::rotate(c.second * kPi / 180);
        const std::vector<NodeId> ids{a, d};
        const auto box = selection_box(b.doc, ids);
        ASSERT_TRUE(box);
        const double angle = std::atan2(box->frame.b, box->frame.a) * 180 / kPi;
        EXPECT_NEAR(angle, c.box.value_or(0), 1e-9) << c.first << " " << c.second;
        // Every corner of both layers lies inside the box (in its own frame).
        const geom::Affine inv = box->frame.inverse();
        for (NodeId id : ids) {
            const model::NodeRecord n = model::node_by_id(b.doc, id);
            for (geom::Point q : {geom::Point{0, 0}, geom::Point{n->width, n->height},
                                  geom::Point{0, n->height}, geom::Point{n->width, 0}}) {
                // Layer point to page, then into the box's frame, where the box runs from (0, 0)
                // to its width and height whatever its turn. The margin absorbs rounding.
                const geom::Point l = inv.apply(n->transform.apply(q));
                EXPECT_GE(l.x, -1e-9);
                EXPECT_GE(l.y, -1e-9);
                EXPECT_LE(l.x, box->width + 1e-9);
                EXPECT_LE(l.y, box->height + 1e-9);
            }
        }
    }
}

}  // namespace
}  // namespace brendosta::engine
