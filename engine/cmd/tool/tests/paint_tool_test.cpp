// The paint tool of vector edit mode: which edited layer a press paints in, the outline of the area a
// press would fill or unfill while hovering, and a press outside every closed area.

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/cmd/tool/canvas_events.h"
#include "engine/cmd/tool/tests/pointer_driver.h"
#include "engine/vector/vector_edit.h"
#include "geom/path_ops.h"
#include "model/vector_network_edit.h"

namespace brendosta::engine::testing {
namespace {

using geom::Point;

// Two rectangles edited together, A at (0, 0) and B at (200, 0), 100 by 100, overlapping C at (50, 0),
// all with their areas filled; A is the active layer.
struct TwoLayers {
    DocBuilder b;
    NodeId a = b.rect("A", 0, 0, 100, 100);
    NodeId bee = b.rect("B", 200, 0, 100, 100);
    NodeId c = b.rect("C", 50, 0, 100, 100);
    Session s = make();
    Session make() {
        Session out = b.session();
        run(out, "vector.edit.begin", Json{{"ids", ids({a, bee, c})}});
        EXPECT_TRUE(set_vector_tool(out, VectorTool::paint));
        return out;
    }
    VectorEditState& state() { return *s.tabs[0].vector_edit; }
    std::size_t regions(NodeId id) const {
        return std::get<model::Vector>(node(s, id)->kind).network.regions.size();
    }
};

TEST(PaintTool, APressPaintsInTheActiveLayerOrTheFirstOtherWithAnAreaThere) {
    struct Case {
        const char* name;
        bool c_active;
        Point at;
        NodeId TwoLayers::*painted;  // the layer the press unfills, which becomes the active one
    };
    const std::vector<Case> cases = {
        {"inside the active layer only", false, {20, 50}, &TwoLayers::a},
        {"inside another layer only", false, {250, 50}, &TwoLayers::bee},
        // Where A and C overlap the active one keeps the press, whichever comes first.
        {"inside two layers, A active", false, {75, 50}, &TwoLayers::a},
        {"inside two layers, C active", true, {75, 50}, &TwoLayers::c},
        // Only C there, though B comes before it among the others.
        {"inside the last layer", false, {125, 50}, &TwoLayers::c},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        TwoLayers d;
        ASSERT_EQ(d.state().layer, d.a);
        if (k.c_active) {
            // Pressing on C's outline with the move tool makes it active.
            ASSERT_TRUE(set_vector_tool(d.s, VectorTool::move));
            Pointer{d.s, {}}.click(150, 50);
            ASSERT_EQ(d.state().layer, d.c);
            ASSERT_TRUE(set_vector_tool(d.s, VectorTool::paint));
        }
        Pointer p{d.s, {}};
        p.click(k.at.x, k.at.y);
        EXPECT_EQ(d.state().layer, d.*k.painted);
        for (NodeId id : {d.a, d.bee, d.c})
            EXPECT_EQ(d.regions(id), id == d.*k.painted ? 0u : 1u) << id;
        ASSERT_FALSE(d.s.tabs[0].history.undo.empty());
        EXPECT_EQ(d.s.tabs[0].history.undo.back().label, "Paint bucket");
    }
}

TEST(PaintTool, APressOutsideEveryAreaFailsAndLeavesNoEditOpen) {
    TwoLayers d;
    const std::size_t steps = d.s.tabs[0].history.undo.size();
    CanvasPointerEvent e;
    e.kind = CanvasPointerEventKind::Press;
    e.x = 170;
    e.y = 150;
    auto r = handle_canvas_event(d.s, e);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().text(), "invalid parameters for `vector.edit.paint`: click inside a closed area");
    EXPECT_FALSE(d.s.tabs[0].gesture);
    EXPECT_EQ(d.state().layer, d.a);
    // The next press records its own step.
    Pointer p{d.s, {}};
    p.click(20, 50);
    ASSERT_EQ(d.s.tabs[0].history.undo.size(), steps + 1);
    EXPECT_EQ(d.regions(d.a), 0u);
}

// The page box of the outlined area, if any.
std::optional<geom::Rect> outlined(const Session& s) {
    const auto& area = s.tools.vector_hover.fill_area;
    if (!area) return std::nullopt;
    return geom::bounding_box(*area);
}

TEST(PaintTool, TheHoverOutlinesTheActiveLayersAreaUnderThePointer) {
    struct Case {
        const char* name;
        VectorTool tool;
        Point at;
        std::optional<geom::Rect> want;
    };
    const std::vector<Case> cases = {
        {"inside", VectorTool::paint, {20, 50}, geom::Rect{0, 0, 100, 100}},
        {"outside", VectorTool::paint, {20, 150}, std::nullopt},
        // B has an area there, but only the active layer's is outlined.
        {"inside another layer", VectorTool::paint, {250, 50}, std::nullopt},
        {"another tool", VectorTool::move, {20, 50}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoLayers d;
        ASSERT_TRUE(set_vector_tool(d.s, c.tool));
        Pointer p{d.s, {}};
        p.send(CanvasPointerEventKind::Hover, c.at.x, c.at.y);
        const auto got = outlined(d.s);
        ASSERT_EQ(got.has_value(), c.want.has_value());
        if (!got) continue;
        EXPECT_NEAR(got->x0, c.want->x0, 1e-9);
        EXPECT_NEAR(got->y0, c.want->y0, 1e-9);
        EXPECT_NEAR(got->x1, c.want->x1, 1e-9);
        EXPECT_NEAR(got->y1, c.want->y1, 1e-9);
    }
    // Leaving the paint tool takes the outline away.
    TwoLayers d;
    Pointer p{d.s, {}};
    p.send(CanvasPointerEventKind::Hover, 20, 50);
    ASSERT_TRUE(d.s.tools.vector_hover.fill_area);
    ASSERT_TRUE(set_vector_tool(d.s, VectorTool::move));
    EXPECT_FALSE(d.s.tools.vector_hover.fill_area);
}

// The hovered region is the filled one a press of the bucket would unfill; its changes advance the tab.
TEST(PaintTool, TheHoverMarksTheFilledRegionUnderThePointer) {
    struct Case {
        const char* name;
        VectorTool tool;
        Point at;
        std::optional<std::size_t> want;
    };
    const std::vector<Case> cases = {
        {"inside", VectorTool::paint, {20, 50}, 0},
        {"outside", VectorTool::paint, {20, 150}, std::nullopt},
        {"on the outline", VectorTool::paint, {0.5, 50}, std::nullopt},
        {"another layer's region", VectorTool::paint, {250, 50}, std::nullopt},
        {"another tool", VectorTool::move, {20, 50}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TwoLayers d;
        ASSERT_TRUE(set_vector_tool(d.s, c.tool));
        const std::uint64_t before = d.s.tabs[0].revision;
        Pointer p{d.s, {}};
        p.send(CanvasPointerEventKind::Hover, c.at.x, c.at.y);
        EXPECT_EQ(d.state().region_hover, c.want);
        EXPECT_EQ(d.s.tabs[0].revision != before, c.want.has_value());
    }
    // Moving off it clears it; a press clears it too.
    TwoLayers d;
    Pointer p{d.s, {}};
    p.send(CanvasPointerEventKind::Hover, 20, 50);
    ASSERT_EQ(d.state().region_hover, 0u);
    const std::uint64_t on = d.s.tabs[0].revision;
    p.send(CanvasPointerEventKind::Hover, 20, 51);
    EXPECT_EQ(d.s.tabs[0].revision, on);  // the same region: nothing changed
    p.send(CanvasPointerEventKind::Hover, 20, 150);
    EXPECT_FALSE(d.state().region_hover);
    EXPECT_GT(d.s.tabs[0].revision, on);
    p.send(CanvasPointerEventKind::Hover, 20, 50);
    p.send(CanvasPointerEventKind::Press, 20, 50);
    EXPECT_FALSE(d.state().region_hover);
}

TEST(PaintTool, TheHoverOutlinesNoAreaOfALayerBeyondThreeThousandSegments) {
    for (const std::size_t n : {3000u, 3001u}) {
        // A closed polygon round (250, 250) of n segments, placed at (200, 200).
        std::vector<Point> ring;
        for (std::size_t i = 0; i < n; ++i) {
            const double a = 2 * std::numbers::pi * static_cast<double>(i) / static_cast<double>(n);
            ring.push_back({50 + 50 * std::cos(a), 50 + 50 * std::sin(a)});
        }
        DocBuilder b;
        const NodeId v =
            b.add(model::Vector{model::vector_network_from_points(ring, true)}, "V", 200, 200, 100, 100);
        Session s = b.session();
        run(s, "vector.edit.begin", Json{{"ids", ids({v})}});
        ASSERT_TRUE(set_vector_tool(s, VectorTool::paint));
        Pointer p{s, {}};
        p.send(CanvasPointerEventKind::Hover, 250, 250);
        const auto got = outlined(s);
        EXPECT_EQ(got.has_value(), n <= 3000) << n;
        if (got) {
            EXPECT_NEAR(got->x0, 200, 1e-6);
        }
    }
}

}  // namespace
}  // namespace brendosta::engine::testing
