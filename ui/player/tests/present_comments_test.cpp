// The Present view's comments toggle is one setting: automation, the kept options and the playing view
// agree on it.
#include <gtest/gtest.h>

#include "engine/dispatcher.h"
#include "json/text_reader.h"
#include "model/tree.h"
#include "ui/control/ui_settings.h"
#include "ui/player/player_state.h"
#include "ui/player/present_window.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {
namespace {

TEST(PresentComments, TheToggleReachesThePlayingViewAndIsKeptForTheNext) {
    model::Document doc = model::new_document("Doc");
    const model::NodeId page = model::add_page(doc, "Page");
    doc.current_page = page;
    const model::NodeId frame = *model::add_new_node(doc, page, model::Frame{}, "Screen", 0, 0, 400, 300);
    AppState app = app_state_new(engine::session_with_document(std::move(doc)), PlatformServices{});
    // The hooks have to be installed first, because the "present" entry is looked up with at(),
    // which needs it to exist.
    install_present_hooks(app);
    // Set before the view opens, so the view can only have taken its value from the kept options.
    app.presentation.comments = true;
    app.request_hooks.at("present")(app, json::Json{{"start", json::json_uint(frame)}});
    ASSERT_TRUE(app.presenter);
    EXPECT_TRUE(app.presenter->show_comments) << "a view opens with the kept choice";
    // No second present request is made: the setting has to reach the view that is already open,
    // as well as the kept option read by the next one.
    ASSERT_TRUE(apply_ui_settings(app, *json::json_value_from_text(R"({"presentComments": false})")));
    EXPECT_FALSE(app.presenter->show_comments) << "automation turns them off in the playing view";
    EXPECT_FALSE(app.presentation.comments);
}

}  // namespace
}  // namespace brendosta::ui
