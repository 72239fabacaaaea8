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
    const std::vector<Case> cases = {
        {1.7, 1.0f}, {-0.2, 0.0f}, {0.5, 0.5f}, {"0.5", std::nullopt}, {nullptr, std::nullopt}};
    for (const Case& c : cases) {
        auto e = pointer_event_from_params(engine::CanvasPointerEventKind::Press, 10, 20, 2,
                                           json::Json{{"pressure", c.pressure}, {"shift", true}, {"alt", 1}});
        EXPECT_EQ(e.pressure, c.expected) << c.pressure.dump();
        EXPECT_TRUE(e.shift);
        EXPECT_FALSE(e.alt);  // only JSON true counts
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

TEST(ControlSupport, BranchPreviewsShowTheLayerOnEachSideAtMost1400PixelsLong) {
    model::Document main = model::new_document("Main");
    const model::NodeId page = model::add_page(main, "Page 1");
    const model::NodeId big = *model::add_new_node(main, page, model::Rectangle{}, "Big", 0, 0, 2800, 700);
    model::node_mut(main, big)->fills = {model::Paint{model::SolidPaint{model::Color{1, 0, 0, 1}}}};
    model::Document branch = main;
    const model::NodeId added = *model::add_new_node(branch, page, model::Rectangle{}, "New", 10, 10, 50, 20);
    model::node_mut(branch, added)->fills = {model::Paint{model::SolidPaint{model::Color{0, 0, 1, 1}}}};

    const BranchPreviewPair both = branch_preview_pair(main, branch, big);
    EXPECT_EQ(both.id, big);
    ASSERT_TRUE(both.main && both.branch);
    EXPECT_EQ(both.main->image.width, 1400u);
    EXPECT_EQ(both.main->image.height, 350u);
    EXPECT_EQ(both.main->area, (geom::Rect{0, 0, 2800, 700}));
    EXPECT_EQ(both.main->image.data, both.branch->image.data);

    const BranchPreviewPair only_branch = branch_preview_pair(main, branch, added);
    EXPECT_FALSE(only_branch.main);
    ASSERT_TRUE(only_branch.branch);
    EXPECT_EQ(only_branch.branch->image.width, 50u);  // small layers keep their size
    EXPECT_EQ(only_branch.branch->image.height, 20u);
}

}  // namespace
}  // namespace brendosta::ui
