#include "ui/canvas/canvas_points.h"

#include <gtest/gtest.h>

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
    // A zero zoom divides by 1e-9 but multiplies by zero: everything lands on the origin.
    app.session.tabs[0].view.zoom = 0;
    EXPECT_EQ(doc_to_screen(app, {3, 4}, {1e6, -1e6}), (ScreenPoint{3, 4}));
    // Without an active tab every point is (0, 0).
    app.session.active = 5;
    EXPECT_EQ(doc_to_screen(app, {100, 50}, {7, 7}), (ScreenPoint{0, 0}));
}

}  // namespace
}  // namespace brendosta::ui
