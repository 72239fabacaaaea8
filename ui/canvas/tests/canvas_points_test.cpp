#include "ui/canvas/canvas_points.h"

#include <gtest/gtest.h>

#include <numbers>

#include "model/document.h"

namespace brendosta::ui {
namespace {

AppState app_with_view(double cx, double cy, double zoom, double w, double h) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    model::Document doc = model::new_document("D");
    doc.current_page = model::add_page(doc, "Page 1");
    app.session.tabs.push_back(engine::new_tab_from_document(std::move(doc)));
    engine::ViewState& v = app.session.tabs[0].view;
    v.center_x = cx;
    v.center_y = cy;
    v.zoom = zoom;
    v.width = w;
    v.height = h;
    return app;
}

TEST(CanvasPoints, PagePointsToTheScreenOfTheActiveView) {
    AppState app = app_with_view(0, 0, 1, 800, 600);
    EXPECT_EQ(doc_to_screen(app, {100, 50}, {0, 0}), (ScreenPoint{500, 350}));
    // Zoom 2 shows half the area: 100 page units lie 200 points right of the centre.
    app.session.tabs[0].view.zoom = 2;
    EXPECT_EQ(doc_to_screen(app, {100, 50}, {100, 0}), (ScreenPoint{700, 350}));
    // Polylines keep their shape.
    auto lines = polylines_to_screen(app, {0, 0}, {{{0, 0}, {10, -5}}, {}, {{-200, -150}}});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], (ScreenPolyline{{400, 300}, {420, 290}}));
    EXPECT_TRUE(lines[1].empty());
    EXPECT_EQ(lines[2], (ScreenPolyline{{0, 0}}));
    // A zero zoom divides by 1e-9 but multiplies by zero: everything lands on the origin.
    app.session.tabs[0].view.zoom = 0;
    EXPECT_EQ(doc_to_screen(app, {3, 4}, {1e6, -1e6}), (ScreenPoint{3, 4}));
    // Without an active tab every point is (0, 0).
    app.session.active = 5;
    EXPECT_EQ(doc_to_screen(app, {100, 50}, {7, 7}), (ScreenPoint{0, 0}));
}

TEST(CanvasPoints, TurnedByFortyFiveDegrees) {
    auto turned = rotate_polylines_45({{{1, 0}, {0, 2}}});
    ASSERT_EQ(turned.size(), 1u);
    EXPECT_EQ(turned[0][0], (ScreenPoint{0.70710677f, -0.70710677f}));
    EXPECT_EQ(turned[0][1], (ScreenPoint{2 * 0.70710677f, 2 * 0.70710677f}));
}

TEST(CanvasPoints, EasingCurveRisesTowardsTheTop) {
    const ScreenRect rect{10, 20, 110, 220};
    const ScreenPolyline linear = sample_easing(model::Linear{}, rect, 4, 0, 4);
    EXPECT_EQ(linear, (ScreenPolyline{{10, 220}, {35, 170}, {60, 120}, {85, 70}, {110, 20}}));
    // A part of the range, and ranges that give nothing.
    EXPECT_EQ(sample_easing(model::Linear{}, rect, 4, 2, 3), (ScreenPolyline{{60, 120}, {85, 70}}));
    EXPECT_TRUE(sample_easing(model::Linear{}, rect, 4, 3, 2).empty());
    // An ease-in stays below the diagonal in the middle (screen y larger).
    const ScreenPolyline in = sample_easing(model::EaseIn{}, rect, 4, 2, 2);
    ASSERT_EQ(in.size(), 1u);
    EXPECT_GT(in[0].y, 120);
}

TEST(CanvasPoints, ArcFromStartToEndAngle) {
    const ScreenPolyline half = sample_arc({50, 40}, 10, 0, std::numbers::pi_v<float>, 12, 0, 12);
    ASSERT_EQ(half.size(), 13u);
    EXPECT_EQ(half.front(), (ScreenPoint{60, 40}));
    EXPECT_NEAR(half.back().x, 40, 1e-5);
    EXPECT_NEAR(half.back().y, 40, 1e-5);
    EXPECT_NEAR(half[6].x, 50, 1e-5);  // a quarter turn: straight below the centre on screen
    EXPECT_NEAR(half[6].y, 50, 1e-5);
    EXPECT_TRUE(sample_arc({0, 0}, 1, 0, 1, 4, 1, 0).empty());
}

}  // namespace
}  // namespace brendosta::ui
