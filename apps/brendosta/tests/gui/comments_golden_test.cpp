// The comments interface against goldens, drawn through the window's own GL path: the panel with an
// unread thread, a resolved one, replies and a frame name; an open thread's card with a reaction and a
// reply that mentions a person; and pins with a cluster, a resolved pin and the draft marker.

#include <gtest/gtest.h>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "apps/brendosta/tests/gui/golden_files.h"
#include "base/unix_time.h"
#include "engine/dispatcher.h"
#include "ui-support/glyph_hooks.h"
#include "ui/panels/comments/comment_pins_draw.h"
#include "ui/panels/comments/comments_panel_draw.h"
#include "ui/panels/comments/thread_card_draw.h"
#include "ui/state/app_state.h"

namespace brendosta::app {
namespace {

// The sample with threads two hours old, so the times read the same on every run.
ui::AppState comments_app() {
    ui::AppState app = ui::app_state_new(engine::Session{}, ui::PlatformServices{});
    EXPECT_TRUE(engine::execute_command(app.session, "file.open",
                                        json::Json{{"path", std::string(PELTO_EXAMPLES) + "/sample.pelto"}}));
    const auto add = [&](double x, double y, const char* text, const char* author) {
        EXPECT_TRUE(engine::execute_command(
            app.session, "comment.add", json::Json{{"x", x}, {"y", y}, {"text", text}, {"author", author}}));
    };
    // The adds run in this order because the rest of the setup names comments by id: this first
    // one is 1 and gets the reply and the reaction, and "Resolved already" is 4 and gets resolved.
    // An add put in between shifts those ids.
    add(120, 140, "Can we tighten the spacing between the title and the cards? It feels loose.", "Ann Lee");
    // This comment and the next lie 6 units apart across and 4 down, about 7 pixels at zoom 1,
    // which is close enough for their pins to form the cluster. The other two stand far from them.
    add(300, 120, "Love this colour", "Bob Stone");
    add(306, 124, "Agreed, keep it", "Cy");
    add(500, 300, "Resolved already", "You");
    EXPECT_TRUE(engine::execute_command(app.session, "comment.reply",
                                        json::Json{{"id", 1}, {"text", "On it, @Ann Lee."}}));
    EXPECT_TRUE(engine::execute_command(app.session, "comment.react",
                                        json::Json{{"id", 1}, {"emoji", "\u2705"}, {"author", "Bob Stone"}}));
    EXPECT_TRUE(engine::execute_command(app.session, "comment.resolve", json::Json{{"id", 4}}));
    engine::DocumentTab& tab = app.session.tabs[app.session.active];
    // 7200 seconds before now. The times are overwritten after the last command that adds a
    // message, so the reply is covered too; a message added below the loop would keep its own time
    // and change the picture from run to run.
    const std::uint64_t two_hours_ago = base::unix_seconds() - 7200;
    model::Document& doc = engine::document_make_mut(tab.document);
    for (std::uint64_t id = 1; id <= 4; ++id) {
        model::Comment* c = doc.comments.mutate(id);
        c->message.created = two_hours_ago;
        for (model::Message& r : c->replies)
            r.created = two_hours_ago;
    }
    // With the 600 by 400 canvas used below, this centre at zoom 1 makes page coordinates equal
    // canvas pixels: page x 120 lands at 300 + (120 - 300) = 120.
    tab.view.center_x = 300;
    tab.view.center_y = 200;
    tab.view.zoom = 1;
    app.session.tools.current = engine::Tool::comment;
    app.settings.comment_filter = "all";
    return app;
}

TEST(CommentsGolden, PanelCardAndPins) {
    // Without a display the test runs itself again in a child process under xvfb-run and takes the
    // child's exit status as its result. The wish to update goldens is handed on explicitly, and
    // the return keeps this process from opening a window.
    if (!std::getenv("DISPLAY")) {
        if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
        EXPECT_EQ(rerun_under_xvfb("CommentsGolden.PanelCardAndPins",
                                   std::getenv("PELTO_UPDATE_GOLDENS") ? "PELTO_UPDATE_GOLDENS=1" : ""),
                  0);
        return;
    }
    ui_support::install_text_hooks();
    {
        auto window = ui::testing::GlFrame::open(240, 480);
        ASSERT_TRUE(window) << "no GL 3.3 context";
        ui::AppState app = comments_app();
        const auto draw = [&](ui_support::Ui& ui) { ui::comments_panel(app, ui); };
        // The picture of the first frame is dropped and the second is compared, so anything the
        // interface only knows after one pass is already in place. The blocks below do the same.
        window->frame(1, draw, false);
        expect_golden("comments_panel", window->frame(1, draw));
    }
    {
        auto window = ui::testing::GlFrame::open(600, 400);
        ASSERT_TRUE(window) << "no GL 3.3 context";
        ui::AppState app = comments_app();
        // No window layout runs here to place the canvas, so its rectangle is set by hand before
        // the pins are painted.
        app.canvas_rect = {0, 0, 600, 400};
        ui::comment_draft_begin(app, 1);
        // The pins are painted before the overlays, so the card lies over them where they meet.
        const auto draw = [&](ui_support::Ui& ui) {
            ui::paint_comment_pins(app, {ui.painter(), &ui.galleys(), ui.ppp()}, std::nullopt);
            ui::comment_overlays(app, ui);
        };
        window->frame(1, draw, false);
        expect_golden("comments_thread_card", window->frame(1, draw));
    }
    {
        auto window = ui::testing::GlFrame::open(600, 400);
        ASSERT_TRUE(window) << "no GL 3.3 context";
        ui::AppState app = comments_app();
        app.canvas_rect = {0, 0, 600, 400};
        // The draft stands clear of the pins: the nearest comment, at (500, 300), is 80 units away
        // both ways. Only the pins are painted in this block, so no card covers them.
        app.comment_draft = ui::CommentDraft{420, 220, {}};
        const auto draw = [&](ui_support::Ui& ui) {
            ui::paint_comment_pins(app, {ui.painter(), &ui.galleys(), ui.ppp()}, std::nullopt);
        };
        window->frame(1, draw, false);
        expect_golden("comments_pins", window->frame(1, draw));
    }
}

}  // namespace
}  // namespace brendosta::app
