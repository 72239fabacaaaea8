#include "engine/vector/edit_hints.h"

#include <gtest/gtest.h>

#include "engine/dispatcher.h"

namespace brendosta::engine {
namespace {

struct EditedShape {
    Session s;
    NodeId id = 0;
    explicit EditedShape(std::string_view path) {
        EXPECT_TRUE(execute_command(s, "file.new", json::Json::object()));
        auto made = execute_command(
            s, "node.create",
            json::Json{{"type", "vector"}, {"x", 100}, {"y", 50}, {"path", std::string(path)}});
        EXPECT_TRUE(made) << made.error().text();
        id = (*made)["id"].get<NodeId>();
        EXPECT_TRUE(execute_command(s, "select.set", json::Json{{"ids", json::Json::array({id})}}));
        EXPECT_TRUE(execute_command(s, "vector.edit.begin", json::Json::object()));
    }
    VectorEditState& state() { return *s.tabs[s.active].vector_edit; }
};

TEST(VectorRegionOutlines, TheSelectedAndHoveredRegionsInPageSpace) {
    EditedShape e("M0 0 L40 0 L40 20 L0 20 Z");
    ASSERT_TRUE(e.s.tabs[e.s.active].vector_edit);
    // Nothing selected or hovered: nothing to hatch.
    EXPECT_TRUE(vector_region_outlines(e.s, 0.5).empty());
    for (bool hovered : {false, true}) {
        e.state().regions.clear();
        e.state().region_hover.reset();
        if (hovered)
            e.state().region_hover = 0;
        else
            e.state().regions = {0};
        const auto rings = vector_region_outlines(e.s, 0.5);
        ASSERT_EQ(rings.size(), 1u) << hovered;
        // The layer's four corners, moved to its place on the page.
        geom::Rect box{1e9, 1e9, -1e9, -1e9};
        for (geom::Point p : rings[0])
            box = {std::min(box.x0, p.x), std::min(box.y0, p.y), std::max(box.x1, p.x),
                   std::max(box.y1, p.y)};
        EXPECT_EQ(box, (geom::Rect{100, 50, 140, 70})) << hovered;
    }
    // Selected and hovered at once: drawn once. A region the network no longer has: skipped.
    e.state().regions = {0, 7};
    e.state().region_hover = 0;
    EXPECT_EQ(vector_region_outlines(e.s, 0.5).size(), 1u);
    // Out of vector edit mode: nothing.
    e.s.tabs[e.s.active].vector_edit.reset();
    EXPECT_TRUE(vector_region_outlines(e.s, 0.5).empty());
}

TEST(VectorRegionOutlines, ARegionWithAHoleGivesBothLoops) {
    EditedShape e("M0 0 L100 0 L100 100 L0 100 Z M25 25 L25 75 L75 75 L75 25 Z");
    ASSERT_TRUE(e.s.tabs[e.s.active].vector_edit);
    e.state().regions = {0};
    const auto rings = vector_region_outlines(e.s, 0.5);
    ASSERT_EQ(rings.size(), 2u);
    EXPECT_EQ(rings[0].size(), 4u);
    EXPECT_EQ(rings[1].size(), 4u);
}

TEST(VectorHintSegments, TheCutLineOnScreenCutToTheCanvas) {
    EditedShape e("M0 0 L40 0");
    ASSERT_TRUE(e.s.tabs[e.s.active].vector_edit);
    const geom::Affine to_screen{2, 0, 0, 2, 10, 0};  // zoom 2, shifted 10 right
    const geom::Rect canvas{0, 0, 500, 300};
    EXPECT_TRUE(vector_hint_segments(e.s, to_screen, canvas).empty());
    struct Case {
        geom::Point from, to;
        std::vector<geom::Line> want;
    };
    const Case cases[] = {
        {{10, 20}, {100, 20}, {{{30, 40}, {210, 40}}}},
        // Past the canvas's right edge: cut there.
        {{100, 100}, {400, 100}, {{{210, 200}, {500, 200}}}},
        // Wholly outside, and a press that has not moved yet: nothing.
        {{-100, -100}, {-50, -60}, {}},
        {{10, 20}, {10, 20}, {}},
        {{10, std::nan("")}, {10, 20}, {}},
    };
    for (const Case& c : cases) {
        e.s.tools.overlay.cut_line = std::pair{c.from, c.to};
        EXPECT_EQ(vector_hint_segments(e.s, to_screen, canvas), c.want) << c.from.x << "," << c.from.y;
    }
    // Out of vector edit mode the line is not shown.
    e.s.tools.overlay.cut_line = std::pair{geom::Point{10, 20}, geom::Point{100, 20}};
    e.s.tabs[e.s.active].vector_edit.reset();
    EXPECT_TRUE(vector_hint_segments(e.s, to_screen, canvas).empty());
}

}  // namespace
}  // namespace brendosta::engine
