// Inspecting in the Present window: the layer under the pointer is outlined on the played frame and its
// properties fill the panel on the right.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/dispatcher.h"
#include "model/node_geometry.h"
#include "model/tree.h"
#include "ui/player/player_actions.h"
#include "ui/player/player_state.h"
#include "ui/player/present_window.h"
#include "ui/state/app_state.h"
#include "ui/testing/headless_ui.h"

namespace brendosta::ui {
namespace {

using model::NodeId;
using ui_support::PaintShape;

// Outlines are picked out of the painted shapes by this exact colour together with a stroke width
// of 1.5.
constexpr ui_support::Colour kInspectGreen{0x00, 0x87, 0x5F, 255};
// The inspector takes the rightmost 280 points, so its column starts at x = 920.
constexpr float kWidth = 1200, kHeight = 800, kInspectorLeft = kWidth - 280;

// The members are initialised in the order they are declared, so a parent has to stand above its
// children: page before screen, and screen before button and card. Coordinates are relative to the
// parent, and since the screen sits at 0, 0 its children's positions are page points too.
struct InspectDoc {
    model::Document doc = model::new_document("D");
    NodeId page = model::add_page(doc, "Page 1");
    NodeId screen = *model::add_new_node(doc, page, model::Frame{}, "Screen", 0, 0, 400, 300);
    NodeId button = *model::add_new_node(doc, screen, model::Rectangle{}, "Button", 10, 10, 100, 40);
    NodeId card = *model::add_new_node(doc, screen, model::Rectangle{}, "Card", 200, 150, 120, 80);
    NodeId other = *model::add_new_node(doc, page, model::Frame{}, "Other", 500, 0, 400, 300);
    NodeId menu = *model::add_new_node(doc, page, model::Frame{}, "Menu", 1000, 0, 100, 100);
    NodeId item = *model::add_new_node(doc, menu, model::Rectangle{}, "Item", 0, 0, 100, 50);
    InspectDoc() { doc.current_page = page; }
};

// Presents the document in a headless window and reads results back from what was painted. `d`
// must stay above `app`, whose initialiser uses its document, and its node ids are then used to
// check the player.
struct InspectFixture {
    InspectDoc d;
    AppState app;
    testing::HeadlessUi h{kWidth, kHeight};

    explicit InspectFixture(bool inspect)
        : app(app_state_new(engine::session_with_document(d.doc), PlatformServices{})) {
        install_present_hooks(app);
        app.presentation.inspect = inspect;
        app.request_hooks.at("present")(app, json::Json{{"start", json::json_uint(d.screen)}});
        // Draws once before any test starts, because at() dereferences last_view and needs a view
        // that has been laid out.
        frame();
    }
    void frame() {
        h.frame([&](ui_support::Ui& ui) { present_window(app, ui); });
    }
    PlayerState& player() { return *app.presenter; }
    // The screen point of a page point of the frame shown.
    std::pair<float, float> at(double x, double y) {
        // Uses the view of the last frame drawn, so take a point again after anything that moves
        // or rescales the view.
        const PlayerView& v = *player().last_view;
        return {static_cast<float>(v.screen_x + (x - v.page_origin.x) * v.scale),
                static_cast<float>(v.screen_y + (y - v.page_origin.y) * v.scale)};
    }
    // Moving the pointer alone changes nothing that the tests read. The frame drawn afterwards is
    // what picks the layer and repaints the outline and the panel.
    void point_at(double x, double y) {
        const auto [sx, sy] = at(x, y);
        h.move(sx, sy);
        frame();
    }
    std::vector<ui_support::Rect> outlines() const {
        std::vector<ui_support::Rect> out;
        for (const PaintShape* s : h.painter.of_kind(PaintShape::Kind::stroke_rect))
            if (s->colour == kInspectGreen && s->width == 1.5f) out.push_back(s->rect);
        return out;
    }
    // Texts drawn in the inspector's column.
    std::vector<std::string> inspector_texts() const {
        std::vector<std::string> out;
        // Texts are chosen by their left edge alone, so with the panel closed the toolbar's texts
        // in that column are returned as well.
        for (const PaintShape* s : h.painter.of_kind(PaintShape::Kind::galley))
            if (s->rect.x0 >= kInspectorLeft) out.push_back(s->text);
        return out;
    }
    // The text drawn after `label` in the inspector's column: a row's value.
    std::string inspector_value(std::string_view label) const {
        // Relies on paint order, where a value is drawn right after its label. Only the first
        // match is used, and a label that is missing or comes last gives an empty string.
        const auto texts = inspector_texts();
        const auto it = std::find(texts.begin(), texts.end(), label);
        return it == texts.end() || it + 1 == texts.end() ? std::string() : *(it + 1);
    }
    bool in_inspector(std::string_view text) const {
        const auto texts = inspector_texts();
        return std::find(texts.begin(), texts.end(), text) != texts.end();
    }
};

TEST(PresentInspect, TheLayerUnderThePointerIsOutlinedAndListed) {
    InspectFixture f(true);
    EXPECT_TRUE(f.in_inspector("Hover a layer to see its properties"));
    EXPECT_TRUE(f.outlines().empty());

    // The centre of the button, which spans 10 to 110 across and 10 to 50 down.
    f.point_at(60, 30);
    EXPECT_EQ(f.player().inspected, f.d.button);
    const auto [x0, y0] = f.at(10, 10);
    const auto [x1, y1] = f.at(110, 50);
    ASSERT_EQ(f.outlines().size(), 1u);
    const ui_support::Rect r = f.outlines()[0];
    // 0.75 is half the stroke width of 1.5. Moving the line out by that much keeps it from
    // covering the layer, and it is a screen distance that does not grow with the view's scale.
    EXPECT_FLOAT_EQ(r.x0, x0 - 0.75f) << "outside the layer's edge";
    EXPECT_FLOAT_EQ(r.y0, y0 - 0.75f);
    EXPECT_FLOAT_EQ(r.x1, x1 + 0.75f);
    EXPECT_FLOAT_EQ(r.y1, y1 + 0.75f);
    EXPECT_EQ(f.inspector_value("Button"), "Layout") << "the layer's name heads its sections";
    EXPECT_EQ(f.inspector_value("Width"), "100");
    EXPECT_EQ(f.inspector_value("Height"), "40");
    EXPECT_FALSE(f.in_inspector("Hover a layer to see its properties"));

    // The centre of the card: 200 + 120 / 2 and 150 + 80 / 2.
    f.point_at(260, 190);
    EXPECT_EQ(f.player().inspected, f.d.card);
    ASSERT_EQ(f.outlines().size(), 1u);
    EXPECT_FLOAT_EQ(f.outlines()[0].x0, f.at(200, 150).first - 0.75f);
    EXPECT_EQ(f.inspector_value("Width"), "120");
    EXPECT_FALSE(f.in_inspector("Button"));

    // Beside the frame there is no layer: the last one stays.
    f.point_at(-20, 150);
    EXPECT_EQ(f.player().inspected, f.d.card);
    EXPECT_EQ(f.outlines().size(), 1u);
    EXPECT_EQ(f.inspector_value("Width"), "120");

    // On another screen the layer is not outlined.
    player_navigate(f.player(), f.d.other, model::Instant{}, 0, model::EaseOut{}, f.h.now, true, false);
    // Parks the pointer in the bottom left corner, away from the new screen's content, so an
    // outline could only be left over from the card.
    f.h.move(1, kHeight - 1);
    f.frame();
    f.frame();
    EXPECT_TRUE(f.outlines().empty());
}

TEST(PresentInspect, AnOpenOverlayIsTheScreenInspected) {
    InspectFixture f(true);
    RunParams open;
    open.source = f.d.button;
    open.now = f.h.now;
    // The action is performed directly instead of by a click, with the button named as its source.
    // The frame after it lays the overlay out before anything is pointed at.
    ASSERT_TRUE(perform_proto_action(f.player(), model::Action{model::OpenOverlay{f.d.menu}}, open));
    f.frame();
    // The button lies outside the centred menu: pointing at it inspects nothing.
    f.point_at(60, 30);
    EXPECT_FALSE(f.player().inspected);
    EXPECT_TRUE(f.outlines().empty());

    // The menu's item, at the menu's own place on screen.
    const PlayerView& v = *f.player().last_view;
    // 200, 150 is the middle of the 400 by 300 screen, and the overlay is centred on it.
    const float cx = static_cast<float>(v.screen_x + 200 * v.scale);
    const float cy = static_cast<float>(v.screen_y + 150 * v.scale);
    f.h.move(cx, cy - 30);  // the item spans the menu's top half
    f.frame();
    EXPECT_EQ(f.player().inspected, f.d.item);
    ASSERT_EQ(f.outlines().size(), 1u);
    // The menu is 100 high, so its top, which is also the item's top, lies 50 page units above the
    // centre. The stroke then adds its half width.
    EXPECT_FLOAT_EQ(f.outlines()[0].y0, cy - static_cast<float>(50 * v.scale) - 0.75f);
    EXPECT_EQ(f.inspector_value("Height"), "50");
}

TEST(PresentInspect, OffItInspectsNothingUntilTheToolbarTurnsItOn) {
    InspectFixture f(false);
    f.point_at(60, 30);
    EXPECT_FALSE(f.player().inspected);
    EXPECT_TRUE(f.outlines().empty());
    // No inspector panel: the toolbar reaches the right edge.
    for (std::string_view text : {"Hover a layer to see its properties", "Button", "Layout", "Width"})
        EXPECT_FALSE(f.in_inspector(text)) << text;
    EXPECT_TRUE(f.in_inspector("Close"));

    // The toolbar button is found through its painted label, so the test does not depend on the
    // toolbar's layout.
    std::optional<ui_support::Rect> button;
    for (const PaintShape* s : f.h.painter.of_kind(PaintShape::Kind::galley))
        if (s->text == "Inspect") button = s->rect;
    ASSERT_TRUE(button);
    f.h.click((button->x0 + button->x1) / 2, (button->y0 + button->y1) / 2);
    f.frame();
    f.frame();
    // Checks that the click has not closed the presentation, because player() dereferences the
    // presenter.
    ASSERT_TRUE(f.app.presenter);
    // The click has to change both the running view and the kept option. With only the first, the
    // next presentation would open without inspecting.
    EXPECT_TRUE(f.player().inspect);
    EXPECT_TRUE(f.app.presentation.inspect) << "kept for the next presentation";
    f.frame();
    EXPECT_TRUE(f.in_inspector("Hover a layer to see its properties"));
    f.point_at(60, 30);
    EXPECT_EQ(f.player().inspected, f.d.button);
    EXPECT_EQ(f.outlines().size(), 1u);
}

}  // namespace
}  // namespace brendosta::ui
