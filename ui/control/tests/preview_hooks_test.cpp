/*
 * Drives the preview player through the same named request hooks and control calls that outside
 * callers use, then inspects the state they leave on the app. The player tests start with a bare
 * app, install the hooks, and try a request before any tab exists, to pin down the refusal. They
 * then add a tab with a one-page document and repeat the request, which now creates the player.
 * The last test needs no app: it checks the pane's position as plain rectangle arithmetic.
 */
#include "ui/player/preview_pane.h"

#include <gtest/gtest.h>

#include "engine/session.h"
#include "model/tree.h"
#include "ui/control/control_methods.h"
#include "ui/control/input_synthesis.h"
#include "ui/control/ui_state_report.h"
#include "ui/player/player_state.h"

namespace brendosta::ui {
namespace {

TEST(PreviewHooks, TheRequestsOpenAndCloseThePanesPlayer) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    // Must come before the lookups below: at() throws if no hook is registered under the name.
    install_preview_hooks(app);
    app.request_hooks.at("preview")(app, json::Json{{"start", 7}});
    EXPECT_FALSE(app.preview_player) << "no document tab: nothing to preview";
    EXPECT_TRUE(ui_state_snapshot(app)["preview"].is_null());

    model::Document doc = model::new_document("D");
    doc.current_page = model::add_page(doc, "Page 1");
    // The document is moved into the tab, so from here on it is reached only through
    // app.session.tabs.
    app.session.tabs.push_back(engine::new_tab_from_document(std::move(doc)));
    app.request_hooks.at("preview")(app, json::Json{{"start", 7}});
    ASSERT_TRUE(app.preview_player);
    // The start id from the request arrives unchanged as the player's current id.
    EXPECT_EQ(app.preview_player->current, 7u);
    EXPECT_EQ(app.preview_player->tab_id, app.session.tabs[0].id);
    const json::Json report = ui_state_snapshot(app)["preview"];
    EXPECT_EQ(report["start"], 7);
    // Pins the number of fields in the report, so adding or removing one means updating this
    // count.
    EXPECT_EQ(report.size(), 27u);
    app.request_hooks.at("preview.close")(app, json::Json::object());
    EXPECT_FALSE(app.preview_player);
}

TEST(PreviewHooks, ControllerButtonsGoToThePlayingPrototype) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    install_preview_hooks(app);
    const json::Json press{{"events", json::Json::array({json::Json{{"gamepad", "A"}}})}};
    EXPECT_EQ(ui_control(app, "ui.input", press).error(), kNoPlayingPrototype);
    model::Document doc = model::new_document("D");
    doc.current_page = model::add_page(doc, "Page 1");
    app.session.tabs.push_back(engine::new_tab_from_document(std::move(doc)));
    app.request_hooks.at("preview")(app, json::Json{{"start", 7}});
    ASSERT_TRUE(app.preview_player);
    ASSERT_TRUE(ui_control(app, "ui.input", press));
    // A press is queued on the player under a prefixed name, "A" becoming "Gamepad A", rather than
    // being consumed at once.
    EXPECT_EQ(app.preview_player->pending_keys, std::vector<std::string>{"Gamepad A"});
}

TEST(PreviewHooks, PresentScrollNeedsAPlayingPrototypeAndStaysInRange) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    install_preview_hooks(app);
    EXPECT_EQ(ui_control(app, "ui.set", json::Json{{"presentScroll", {0, 10}}}).error(),
              "nothing is presented");
    model::Document doc = model::new_document("D");
    const model::NodeId page = model::add_page(doc, "Page 1");
    doc.current_page = page;
    const model::NodeId list = *model::add_new_node(doc, page, model::Frame{}, "List", 0, 0, 100, 200);
    model::node_mut(doc, list)->overflow = model::Overflow::vertical;
    // The content is 500 high in a 200 high frame, which leaves 500 - 200 = 300 of vertical
    // travel.
    model::add_new_node(doc, list, model::Rectangle{}, "Rows", 0, 0, 100, 500);
    app.session.tabs.push_back(engine::new_tab_from_document(std::move(doc)));
    app.request_hooks.at("preview")(app, json::Json{{"start", list}});
    // Gives the player the tab's document before the scroll request, since the scroll limits
    // depend on the node sizes.
    sync_player_document(*app.preview_player, app.session.tabs[0].document, 0);
    // Both axes are clamped: y drops from 1000 to 300, and x from 5 to 0 because the frame
    // overflows only vertically.
    ASSERT_TRUE(ui_control(app, "ui.set", json::Json{{"presentScroll", {5, 1000}}}));
    EXPECT_EQ(player_scroll_offset(*app.preview_player, ScrollTarget{list}), (geom::Vec2{0, 300}));
    ASSERT_TRUE(ui_control(app, "ui.set", json::Json{{"preview", false}}));
    EXPECT_FALSE(app.preview_player);
}

TEST(PreviewPanePlacement, ThePaneMakesRoomForTheInteractionEditor) {
    using ui_support::Point;
    using ui_support::Rect;
    // Rectangles are left, top, right, bottom, not width and height.
    const Rect wide{296, 40, 1200, 900}, narrow{296, 40, 700, 900};
    struct Case {
        const char* what;
        Rect canvas;
        std::optional<Rect> editor;
        Point origin;
    };
    // With a 320 by 600 pane and a 16 margin, the corner is x = 1200 - 320 - 16 = 864, y = 40 + 16
    // = 56. The pane then ends at y = 656, so an editor starting at 700 doesn't move it, while one
    // starting at 200 pushes it to 912 - 320 - 16 = 576. In the narrow canvas the same step gives
    // 412 - 336 = 76, which is raised to 296 + 16 = 312 even though the pane then overlaps the
    // editor.
    const Case cases[] = {
        {"no editor: the canvas's top-right corner", wide, std::nullopt, {864, 56}},
        {"editor beside the right panel: left of it", wide, Rect{912, 200, 1192, 600}, {576, 56}},
        {"editor below the pane: the corner", wide, Rect{912, 700, 1192, 900}, {864, 56}},
        {"a narrow canvas: no further left than its edge", narrow, Rect{412, 60, 692, 400}, {312, 56}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(preview_pane_origin(c.canvas, 320, 600, c.editor), c.origin) << c.what;
}

}  // namespace
}  // namespace brendosta::ui
