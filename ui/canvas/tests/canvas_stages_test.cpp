// The canvas stages ahead of the engine: a press that a spacing handle, a guide, a comment pin or an edit
// handle takes sends the current tool nothing.

#include <gtest/gtest.h>

#include "engine/dispatcher.h"
#include "model/json/paint_codec.h"
#include "ui/canvas/canvas_dispatch.h"
#include "ui/canvas/guides.h"
#include "ui/canvas/handles.h"
#include "ui/canvas/selection_spacing.h"

namespace brendosta::ui {
namespace {

// The canvas fills (0, 0)–(1000, 600) at zoom 1 with the page's (0, 0) at its top-left.
struct Stages {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    CanvasInputState state;
    ui_support::WidgetMemory memory;
    const CanvasRect rect{0, 0, 1000, 600};
    Stages() {
        EXPECT_TRUE(engine::execute_command(app.session, "file.new", json::Json::object()));
        engine::ViewState& v = tab().view;
        v.center_x = 500;
        v.center_y = 300;
        v.zoom = 1;
        v.width = 1000;
        v.height = 600;
    }
    engine::DocumentTab& tab() { return app.session.tabs[app.session.active]; }
    model::NodeId add(double x, double y, double w, double h) {
        auto r = engine::execute_command(
            app.session, "node.create",
            json::Json{{"type", "rectangle"}, {"x", x}, {"y", y}, {"width", w}, {"height", h}});
        return (*r)["id"].get<model::NodeId>();
    }
    std::function<bool(AppState&, const CanvasFrameInput&)> pins;
    bool press(float x, float y) {
        CanvasFrameInput in;
        in.comment_pins_input = pins;
        in.pointer.x = x;
        in.pointer.y = y;
        in.pointer.primary_down = in.pointer.any_pressed = in.primary_pressed = true;
        in.primary_clicks = 1;
        in.memory = &memory;
        return canvas_input(app, state, rect, in);
    }
    // The engine saw a press: its pointer interaction started or the selection changed.
    bool engine_pressed(const std::vector<model::NodeId>& selection_before) {
        return state.pointer_captured ||
               !std::holds_alternative<engine::IdleState>(app.session.tools.interaction) ||
               tab().selection != selection_before;
    }
};

TEST(CanvasStages, AGuidePressReachesNoTool) {
    Stages s;
    s.tab().view.rulers = true;
    ASSERT_TRUE(
        engine::execute_command(s.app.session, "guide.add", json::Json{{"vertical", true}, {"offset", 300}}));
    const auto before = s.tab().selection;
    EXPECT_FALSE(s.press(300, 300));
    EXPECT_TRUE(guide_drag_get(s.memory));
    EXPECT_FALSE(s.engine_pressed(before));
    ASSERT_TRUE(s.state.stage_cursor);
    EXPECT_EQ(s.state.stage_cursor->kind, engine::CursorKind::Resize);
}

TEST(CanvasStages, ACommentPinPressReachesNoToolAPassedOneDoes) {
    Stages s;
    const model::NodeId id = s.add(200, 200, 200, 200);
    ASSERT_TRUE(engine::execute_command(s.app.session, "select.none", json::Json::object()));
    int asked = 0;
    bool take = true;
    s.pins = [&](AppState&, const CanvasFrameInput&) {
        ++asked;
        return take;
    };
    EXPECT_FALSE(s.press(300, 300));
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(s.engine_pressed({}));
    // A press the pins leave goes on to the tool: the layer under it is selected.
    take = false;
    s.press(300, 300);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(s.tab().selection, std::vector<model::NodeId>{id});
}

TEST(CanvasStages, ASpacingHandlePressReachesNoTool) {
    Stages s;
    std::vector<model::NodeId> ids{s.add(100, 100, 50, 50), s.add(160, 100, 50, 50), s.add(220, 100, 50, 50)};
    s.tab().selection = ids;
    EXPECT_FALSE(s.press(155, 125));
    EXPECT_TRUE(spacing_drag_get(s.memory));
    EXPECT_FALSE(s.state.pointer_captured);
    EXPECT_EQ(s.tab().selection, ids);
}

TEST(CanvasStages, AnEditHandlePressReachesNoToolAMissDoes) {
    Stages s;
    const model::NodeId id = s.add(100, 100, 200, 100);
    model::Gradient g;
    g.stops = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}};
    g.from = {0, 0.5};
    g.to = {1, 0.5};
    ASSERT_TRUE(engine::execute_command(s.app.session, "fill.set",
                                        json::Json{{"ids", json::Json::array({json::json_uint(id)})},
                                                   {"index", json::json_uint(0)},
                                                   {"paint", model::json::paint_to_value(model::Paint{g})}}));
    s.app.color_picker_target = LayerPaintTarget{{id}, 0, true};
    s.tab().selection = {};
    EXPECT_FALSE(s.press(100, 150));  // the from point
    EXPECT_TRUE(handle_drag_get(s.memory));
    EXPECT_TRUE(s.tab().selection.empty());
    EXPECT_FALSE(s.state.pointer_captured);
    // A comment pin stage that takes the press: nothing further.
    Stages c;
    CanvasFrameInput in;
    in.pointer.x = 500;
    in.pointer.y = 300;
    in.pointer.primary_down = in.pointer.any_pressed = in.primary_pressed = true;
    in.memory = &c.memory;
    bool asked = false;
    in.comment_pins_input = [&](AppState&, const CanvasFrameInput&) { return asked = true; };
    EXPECT_FALSE(canvas_input(c.app, c.state, c.rect, in));
    EXPECT_TRUE(asked);
    EXPECT_FALSE(c.state.pointer_captured);
    // Without any stage taking it, the press goes to the tool.
    Stages m;
    m.add(100, 100, 50, 50);
    m.tab().selection = {};
    m.press(125, 125);
    EXPECT_TRUE(m.state.pointer_captured);
}

}  // namespace
}  // namespace brendosta::ui
