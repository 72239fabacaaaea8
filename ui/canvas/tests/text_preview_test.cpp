/*
 * Exercises the hovered-entry preview against a stub registry whose commands count their runs, the
 * preview one failing on demand. The counters show when the engine is really asked. The stubs put
 * no preview snapshot on the tab, so a changed revision alone is enough to force a rerun.
 */
#include "ui/canvas/text_preview.h"

#include <gtest/gtest.h>

#include "engine/registry.h"
#include "model/document.h"

namespace brendosta::ui {
namespace {

int g_previews = 0;
int g_ends = 0;
bool g_fail = false;

// Static because the session is given a bare pointer to it, so it has to outlive each fixture that
// uses it.
const engine::CommandRegistry& preview_registry() {
    static const engine::CommandRegistry registry({
        {"text.preview", "Preview", "{}",
         [](engine::Session&, const json::Json&) -> engine::CommandResult {
             ++g_previews;
             if (g_fail) return engine::fail(engine::Message{"no font"});
             return json::Json::object();
         },
         false},
        {"text.endPreview", "End preview", "{}",
         [](engine::Session&, const json::Json&) -> engine::CommandResult {
             ++g_ends;
             return json::Json::object();
         },
         false},
    });
    return registry;
}

struct TextPreview : ::testing::Test {
    AppState app = [] {
        model::Document doc = model::new_document("D");
        doc.current_page = model::add_page(doc, "Page 1");
        AppState a = app_state_new(engine::session_with_document(std::move(doc)), PlatformServices{});
        a.session.registry = &preview_registry();
        return a;
    }();
    // The captureless handlers count in globals, which outlive a test, so each test has to start
    // by clearing them.
    void SetUp() override { g_previews = g_ends = 0, g_fail = false; }
};

TEST_F(TextPreview, HoveringOneEntryRunsThePreviewOnce) {
    const json::Json inter{{"family", "Inter"}};
    // The first call stores the memo; the other four match it and return early.
    for (int frame = 0; frame < 5; ++frame)
        preview_text_style(app, "text.setFont", inter);
    EXPECT_EQ(g_previews, 1);
    preview_text_style(app, "text.setFont", json::Json{{"family", "Roboto"}});
    EXPECT_EQ(g_previews, 2);
    EXPECT_EQ(g_ends, 0);  // no end between two entries
    // The document changed under the preview (no preview snapshot is held): it runs again.
    app.session.tabs[0].revision += 1;
    preview_text_style(app, "text.setFont", json::Json{{"family", "Roboto"}});
    EXPECT_EQ(g_previews, 3);
    end_text_preview(app);
    end_text_preview(app);
    EXPECT_EQ(g_ends, 1);
}

TEST_F(TextPreview, AFailedPreviewIsTriedAgainSilently) {
    g_fail = true;
    preview_text_style(app, "text.setFont", json::Json{{"family", "Missing"}});
    preview_text_style(app, "text.setFont", json::Json{{"family", "Missing"}});
    // A failure leaves no memo, so the identical second call runs the command again.
    EXPECT_EQ(g_previews, 2);
    EXPECT_FALSE(app.preview_memo);
    EXPECT_FALSE(app.last_error);
    EXPECT_EQ(app.status.phase, ToastPhase::none);
    // Without a memo there is nothing to end, and the end command is not sent.
    end_text_preview(app);
    EXPECT_EQ(g_ends, 0);
}

TEST_F(TextPreview, AFrameWithoutAHoverEndsThePreview) {
    const json::Json inter{{"family", "Inter"}};
    preview_text_style(app, "text.setFont", inter);
    end_unkept_text_preview(app);  // kept alive this frame
    EXPECT_EQ(g_ends, 0);
    // The repeat runs no command but marks the preview as kept again, so the next end check passes
    // over it.
    preview_text_style(app, "text.setFont", inter);
    end_unkept_text_preview(app);
    EXPECT_EQ(g_ends, 0);
    end_unkept_text_preview(app);  // the pointer left the entry
    EXPECT_EQ(g_ends, 1);
    EXPECT_FALSE(app.preview_memo);
    end_unkept_text_preview(app);
    EXPECT_EQ(g_ends, 1);
    EXPECT_EQ(g_previews, 1);
}

}  // namespace
}  // namespace brendosta::ui
