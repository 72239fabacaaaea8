#include "ui/files/version_checkpoint.h"

#include <gtest/gtest.h>

#include "engine/registry.h"
#include "model/document.h"

namespace brendosta::ui {
namespace {

// The tab each checkpoint ran on, by tab id.
std::vector<std::uint64_t>& checkpointed() {
    static std::vector<std::uint64_t> ids;
    return ids;
}

const engine::CommandRegistry& test_registry() {
    static const engine::CommandRegistry registry({
        {"version.autosave", "Autosave version", "{}",
         [](engine::Session& s, const json::Json&) -> engine::CommandResult {
             checkpointed().push_back(s.tabs.at(s.active).id);
             if (s.tabs[s.active].id == s.tabs.front().id) return engine::fail(engine::Message{"disk full"});
             return json::Json{{"saved", true}};
         },
         false},
    });
    return registry;
}

AppState app_with_tabs(std::size_t n) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    app.session.registry = &test_registry();
    for (std::size_t i = 0; i < n; ++i) {
        model::Document doc = model::new_document("D");
        doc.current_page = model::add_page(doc, "Page 1");
        app.session.tabs.push_back(engine::new_tab_from_document(std::move(doc)));
    }
    checkpointed().clear();
    return app;
}

TEST(VersionCheckpoint, EveryTabInTurnAtTheDeadlineThenTheActiveTabAgain) {
    AppState app = app_with_tabs(3);
    app.session.active = 1;
    // The first frame only sets the deadline; frames before it wait for the rest.
    EXPECT_EQ(version_checkpoint(app, 5), kCheckpointSeconds);
    EXPECT_EQ(version_checkpoint(app, 105), 1700);
    EXPECT_TRUE(checkpointed().empty());

    // A failure on one tab (silent) does not stop the others.
    EXPECT_EQ(version_checkpoint(app, 1805), kCheckpointSeconds);
    const std::vector<std::uint64_t> all = {app.session.tabs[0].id, app.session.tabs[1].id,
                                            app.session.tabs[2].id};
    EXPECT_EQ(checkpointed(), all);
    EXPECT_EQ(app.session.active, 1u);
    EXPECT_FALSE(app.last_error.has_value());
    EXPECT_EQ(app.status.phase, ToastPhase::none);

    // Missed deadlines are not caught up: one pass, the next 1800 s from this frame.
    checkpointed().clear();
    EXPECT_EQ(version_checkpoint(app, 9000), kCheckpointSeconds);
    EXPECT_EQ(checkpointed(), all);
    EXPECT_EQ(version_checkpoint(app, 9001), 1799);
    EXPECT_EQ(checkpointed().size(), 3u);
}

TEST(VersionCheckpoint, WithoutTabsOnlyTheDeadlineMoves) {
    AppState app = app_with_tabs(0);
    version_checkpoint(app, 10);
    EXPECT_EQ(version_checkpoint(app, 1810), kCheckpointSeconds);
    EXPECT_TRUE(checkpointed().empty());
    EXPECT_EQ(app.autosave_deadline, 3610);
}

}  // namespace
}  // namespace brendosta::ui
