// The preview pane as the window draws it: where it opens and how small it can get, when it reads the
// game controller and asks to be drawn again, and that it closes when another tab becomes active.
#include "ui/player/preview_pane.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <imgui.h>
#include <imgui_internal.h>

#include "engine/dispatcher.h"
#include "model/tree.h"
#include "ui/player/player_state.h"
#include "ui/testing/headless_ui.h"

namespace brendosta::ui {
namespace {

using model::NodeId;

class RepaintLog final : public Toolkit {
  public:
    std::vector<double> delays;
    double now() const override { return 0; }
    void repaint(std::uint64_t) override { delays.push_back(0); }
    void repaint_after(std::uint64_t, double seconds) override { delays.push_back(seconds); }
    std::optional<bool> window_hidden(std::uint64_t) const override { return std::nullopt; }
    void capture_screenshot(std::uint64_t) override {}
    void close_main_window() override {}
};

struct PaneWindow {
    bool drawn = false;
    ImVec2 pos, size;
};

// Two screens; with `controller`, A's button goes to B on the controller's A button.
struct PaneDoc {
    model::Document doc = model::new_document("D");
    NodeId page = model::add_page(doc, "Page 1");
    NodeId a = *model::add_new_node(doc, page, model::Frame{}, "A", 0, 0, 200, 400);
    NodeId b = *model::add_new_node(doc, page, model::Frame{}, "B", 300, 0, 200, 400);
    NodeId button = *model::add_new_node(doc, a, model::Rectangle{}, "Button", 10, 10, 100, 40);

    explicit PaneDoc(bool controller) {
        doc.current_page = page;
        if (controller)
            model::node_mut(doc, button)->interactions = {
                model::Interaction{model::KeyPress{"Gamepad A"}, {model::Action{model::Navigate{b, false}}}}};
    }
};

struct PaneFixture {
    PaneDoc d;
    NodeId a = d.a, b = d.b;
    AppState app;
    RepaintLog toolkit;
    testing::HeadlessUi h{1400, 900};
    int reads = 0;
    std::uint32_t held = 0;

    explicit PaneFixture(bool controller)
        : d(controller), app(app_state_new(engine::session_with_document(d.doc), PlatformServices{})) {
        app.toolkit = &toolkit;
        app.canvas_rect = {240, 48, 1160, 880};
        app.platform.gamepad_buttons = [this] {
            ++reads;
            return held;
        };
        install_preview_hooks(app);
        app.request_hooks.at("preview")(app, json::Json{{"start", json::json_uint(a)}});
    }

    PaneWindow frame() {
        PaneWindow out;
        h.frame([&](ui_support::Ui& ui) {
            proto_preview_pane(app, ui);
            if (const ImGuiWindow* w = ImGui::FindWindowByName("###proto_preview_pane"); w && w->Active)
                out = {true, w->Pos, w->Size};
        });
        return out;
    }
    std::size_t controller_repaints() const {
        return static_cast<std::size_t>(std::count(toolkit.delays.begin(), toolkit.delays.end(), 1.0 / 30));
    }
};

TEST(PreviewPane, OpensAtTheCanvasTopRightAndKeepsItsMinimumSize) {
    PaneFixture f(false);
    const PaneWindow first = f.frame();
    ASSERT_TRUE(first.drawn);
    EXPECT_EQ(first.pos.x, 1160 - 16 - 320) << "16 px inside the canvas's right edge";
    EXPECT_EQ(first.pos.y, 48 + 16);
    EXPECT_EQ(first.size.x, 320);
    EXPECT_EQ(first.size.y, 600);

    // Its corner dragged far up and left: it stops at the minimum, its top-left where it was.
    const float cx = first.pos.x + first.size.x - 2, cy = first.pos.y + first.size.y - 2;
    f.h.move(cx, cy);
    f.frame();
    f.h.button(true);
    f.frame();
    f.h.move(cx - 500, cy - 700);
    f.frame();
    f.frame();
    f.h.button(false);
    const PaneWindow small = f.frame();
    ASSERT_TRUE(small.drawn);
    EXPECT_EQ(small.size.x, 220);
    EXPECT_EQ(small.size.y, 260);
    EXPECT_EQ(small.pos.x, first.pos.x);
    EXPECT_EQ(small.pos.y, first.pos.y);

    // Where the user left it counts from then on, wherever the canvas goes.
    f.app.canvas_rect = {0, 0, 800, 600};
    const PaneWindow later = f.frame();
    EXPECT_EQ(later.pos.x, first.pos.x);
    EXPECT_EQ(later.size.x, 220);
}

TEST(PreviewPane, TheControllerIsReadOnlyWhileThePrototypeListensAndThePaneHasFocus) {
    // A prototype without controller triggers: nothing read, nothing asked to be drawn again.
    PaneFixture off(false);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(off.frame().drawn);
    EXPECT_FALSE(off.app.preview_player->gamepad);
    EXPECT_EQ(off.reads, 0);
    EXPECT_TRUE(off.toolkit.delays.empty()) << "a still frame is drawn again only on input";

    PaneFixture on(true);
    on.frame();
    ASSERT_TRUE(on.app.preview_player->gamepad);
    EXPECT_GT(on.reads, 0);
    EXPECT_EQ(on.controller_repaints(), 1u) << "polled again after 1/30 s";
    on.held = 1;  // A
    on.frame();
    EXPECT_EQ(on.app.preview_player->current, on.b) << "the press reached the prototype";
    on.frame();
    EXPECT_EQ(on.app.preview_player->gamepad_buttons, 1u);

    // A click on the canvas beside the pane takes its focus: the controller is left alone.
    on.h.click(300, 800);
    on.frame();
    on.frame();
    const int reads = on.reads;
    const std::size_t repaints = on.controller_repaints();
    on.frame();
    on.frame();
    EXPECT_EQ(on.reads, reads);
    EXPECT_EQ(on.controller_repaints(), repaints);
}

TEST(PreviewPane, AnotherActiveTabClosesIt) {
    PaneFixture f(false);
    ASSERT_TRUE(f.frame().drawn);
    model::Document other = model::new_document("Other");
    other.current_page = model::add_page(other, "Page 1");
    f.app.session.tabs.push_back(engine::new_tab_from_document(std::move(other)));
    f.app.session.active = 1;
    EXPECT_FALSE(f.frame().drawn);
    EXPECT_FALSE(f.app.preview_player);
    f.app.session.active = 0;
    EXPECT_FALSE(f.frame().drawn) << "going back does not bring it back";
}

TEST(PreviewPane, DrawsNoInspectOutline) {
    PaneFixture f(false);
    f.app.preview_player->inspect = true;
    const PaneWindow w = f.frame();
    ASSERT_TRUE(w.drawn);
    const PlayerView& v = *f.app.preview_player->last_view;
    // The pointer over the button.
    f.h.move(static_cast<float>(v.screen_x + 50 * v.scale), static_cast<float>(v.screen_y + 30 * v.scale));
    f.frame();
    f.frame();
    EXPECT_FALSE(f.app.preview_player->inspected);
    for (const ui_support::PaintShape* s : f.h.painter.of_kind(ui_support::PaintShape::Kind::stroke_rect))
        EXPECT_NE(s->colour, (ui_support::Colour{0x00, 0x87, 0x5F, 255}));
}

}  // namespace
}  // namespace brendosta::ui
