/*
 * Checks how two helpers turn loosely typed JSON parameters into a pointer event and into the
 * paint a colour picker edits. Both tests walk a table that mixes good, out-of-range and wrongly
 * typed input, and print the JSON of a failing case.
 */
#include "ui/control/control_params.h"

#include <gtest/gtest.h>

#include "engine/dispatcher.h"

#include "model/tree.h"

namespace brendosta::ui {
namespace {

TEST(ControlSupport, PointerEventFlagsAndPressure) {
    struct Case {
        json::Json pressure;
        std::optional<float> expected;
    };
    // Pressure is clamped to 0..1, and anything but a number counts as not given.
    const std::vector<Case> cases = {
        {1.7, 1.0f}, {-0.2, 0.0f}, {0.5, 0.5f}, {"0.5", std::nullopt}, {nullptr, std::nullopt}};
    for (const Case& c : cases) {
        auto e = pointer_event_from_params(engine::CanvasPointerEventKind::Press, 10, 20, 2,
                                           json::Json{{"pressure", c.pressure}, {"shift", true}, {"alt", 1}});
        EXPECT_EQ(e.pressure, c.expected) << c.pressure.dump();
        EXPECT_TRUE(e.shift);
        EXPECT_FALSE(e.alt);  // only JSON true counts
        // Screen positions are the page's times the zoom: (10, 20) at zoom 2 gives (20, 40).
        EXPECT_EQ(e.screen_x, 20);
        EXPECT_EQ(e.screen_y, 40);
        EXPECT_EQ(e.zoom, 2);
    }
}

TEST(ControlSupport, ColorPickerTargetFromParams) {
    engine::Session s;
    ASSERT_TRUE(engine::execute_command(s, "file.new", json::Json::object()));
    auto made = engine::execute_command(s, "node.create", json::Json{{"type", "rectangle"}});
    ASSERT_TRUE(made);
    const model::NodeId r = (*made)["id"].get<model::NodeId>();
    engine::set_selection(s, {r});
    struct Case {
        json::Json picker;
        std::size_t index;
        bool is_fill;
    };
    // The index is held to 0..1000, with -1 and 2.5 read as 0. Only JSON false turns `fills` off,
    // so "no" still means a fill.
    const Case cases[] = {
        {json::Json{{"index", json::json_uint(5000)}}, 1000, true},
        {json::Json{{"index", json::json_uint(3)}, {"fills", false}}, 3, false},
        {json::Json{{"index", -1}}, 0, true},
        {json::Json{{"index", 2.5}, {"fills", "no"}}, 0, true},
        {json::Json::object(), 0, true},
    };
    for (const Case& c : cases) {
        const LayerPaintTarget t = color_picker_target_from_params(c.picker, s);
        EXPECT_EQ(t, (LayerPaintTarget{{r}, c.index, c.is_fill})) << c.picker.dump();
    }
}

}  // namespace
}  // namespace brendosta::ui
