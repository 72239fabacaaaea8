// The version history panel's actions on a real session: the form's toggles and submissions, restore,
// duplicate and delete with their status texts, closing while an earlier version shows.
#include "ui/panels/versions/version_panel.h"

#include <gtest/gtest.h>

#include "engine/dispatcher.h"
#include "ui/state/app_state.h"
#include "ui/testing/panel_builders.h"

namespace brendosta::ui {
namespace {

using json::Json;
using K = VersionPanelActionKind;

// An app with one open document holding a single frame, and the history panel already open. Tests
// send actions through act and read the outcome from app.
struct PanelFixture {
    AppState app;
    PanelFixture() : app(make()) { app.version_history_open = true; }
    // Static because it runs while app is being initialised, before there is a complete fixture to
    // call it on.
    static AppState make() {
        testing::PanelInputBuilder b("File");
        b.add(model::Frame{}, "Card", 0, 0, 120, 80);
        return app_state_new(testing::session_for(b.build()), PlatformServices{});
    }
    void act(K kind, std::string payload = {}) { act_version_panel(app, {kind, std::move(payload)}); }
    // Looks up the active tab on every call, so the result follows session.active when an action
    // opens another tab or a test sets it back.
    const engine::DocumentTab& tab() const { return app.session.tabs[app.session.active]; }
    // Saves through the real command and returns the new version's id, relying on the newest
    // version being first. It uses EXPECT because the ASSERT macros of GoogleTest only work in
    // functions returning void.
    std::string save(const std::string& name) {
        EXPECT_TRUE(engine::execute_command(app.session, "file.saveVersion", Json{{"name", name}}));
        return tab().versions.front().id;
    }
};

TEST(VersionPanel, FormTogglesAndReplacesEachOther) {
    PanelFixture f;
    f.act(K::toggle_new_version_form);
    EXPECT_TRUE(new_version_form_open(f.app.version_form));
    EXPECT_TRUE(f.app.version_form.focus_request);
    f.act(K::toggle_new_version_form);
    EXPECT_FALSE(f.app.version_form.open);

    const std::string id = f.save("First");
    f.act(K::toggle_new_version_form);
    f.act(K::rename_version, id);  // a rename replaces the new-version form
    EXPECT_EQ(f.app.version_form.version, id);
    EXPECT_EQ(f.app.version_form.name, "First");
    // The open form is a rename, so the branch toggle switches it to mode 1 and drops the version
    // id instead of closing it. Only a second toggle closes it.
    f.act(K::toggle_new_branch_form);
    EXPECT_EQ(f.app.version_form.mode, 1);
    EXPECT_FALSE(f.app.version_form.version);
    f.act(K::toggle_new_branch_form);
    EXPECT_FALSE(f.app.version_form.open);
    // An id that matches no version opens nothing.
    f.act(K::rename_version, "no-such-version");
    EXPECT_FALSE(f.app.version_form.open);
}

TEST(VersionPanel, SubmittingRunsTheFormsCommand) {
    // The mode and the version id together choose the command: mode 0 saves without an id and
    // renames with one, mode 1 creates a branch.
    const struct {
        std::uint8_t mode;
        std::optional<std::string> version;
        std::string name;
        bool may;
        std::string command;
    } cases[] = {
        {0, std::nullopt, "", true, "file.saveVersion"},  // unnamed new versions are allowed
        {0, std::string("v"), "   ", false, "version.rename"},
        {0, std::string("v"), " New ", true, "version.rename"},
        {1, std::nullopt, " Try ", true, "branch.create"},
    };
    for (const auto& c : cases) {
        VersionForm form{c.name, " What changed ", c.version, c.mode, true, false};
        // Permission and command are separate answers: a rename to blanks may not be submitted,
        // yet form_command still gives version.rename for it. Callers have to ask form_may_submit
        // first.
        EXPECT_EQ(form_may_submit(form), c.may) << c.name;
        EXPECT_EQ(form_command(form).id, c.command);
    }
    // Both texts lose their outer spaces on the way into the parameters: " New " becomes "New" and
    // " d " becomes "d".
    const Command rename = form_command(VersionForm{" New ", " d ", std::string("v"), 0, true, false});
    EXPECT_EQ(rename.params, (Json{{"id", "v"}, {"name", "New"}, {"description", "d"}}));

    PanelFixture f;
    f.act(K::toggle_new_version_form);
    f.app.version_form.name = "  Milestone ";
    f.act(K::submit_form);
    EXPECT_FALSE(f.app.version_form.open);
    ASSERT_FALSE(f.tab().versions.empty());
    // The whole path from typed text to stored version trims too: "  Milestone " is saved as
    // "Milestone".
    EXPECT_EQ(f.tab().versions.front().name, "Milestone");
}

TEST(VersionPanel, AFailedSubmissionKeepsTheForm) {
    PanelFixture f;
    const std::string id = f.save("First");
    f.act(K::rename_version, id);
    // No version has this id, so the rename command fails when the form is submitted.
    f.app.version_form.version = "gone";  // deleted meanwhile
    f.app.version_form.name = "Renamed";
    const VersionForm before = f.app.version_form;
    f.act(K::submit_form);
    // After the failure the form stays open with everything that was typed, ready for another try.
    EXPECT_EQ(f.app.version_form, before);
}

TEST(VersionPanel, RestoreDuplicateDeleteAndTheirTexts) {
    PanelFixture f;
    const std::string id = f.save("Kickoff");
    f.act(K::restore_version, id);
    EXPECT_EQ(f.app.status.text, "Restored \u201cKickoff\u201d");
    const std::size_t tabs = f.app.session.tabs.size();
    f.act(K::duplicate_version, id);
    EXPECT_EQ(f.app.session.tabs.size(), tabs + 1);
    EXPECT_EQ(f.app.status.text, "Opened \u201cKickoff\u201d in a new tab");
    // Returns to the first tab, the one whose versions contain id, before the delete steps use
    // tab() again.
    f.app.session.active = 0;

    f.act(K::toggle_new_version_form);
    // Asking to delete closes the open form and only records the id; the version goes with
    // delete_version below.
    f.act(K::ask_delete_version, id);
    EXPECT_FALSE(f.app.version_form.open);
    EXPECT_EQ(f.app.version_panel.pending_version_delete, id);
    f.act(K::cancel_delete);
    EXPECT_FALSE(f.app.version_panel.pending_version_delete);
    // Counted here instead of assumed to be 1, so the check depends only on what the delete itself
    // removes.
    const std::size_t versions = f.tab().versions.size();
    f.act(K::ask_delete_version, id);
    f.act(K::delete_version, id);
    EXPECT_FALSE(f.app.version_panel.pending_version_delete);
    EXPECT_EQ(f.tab().versions.size(), versions - 1);
}

TEST(VersionPanel, ClosingLeavesThePreviewAndForgetsThePanel) {
    PanelFixture f;
    const std::string id = f.save("Earlier");
    // "g" is the key of no real group; toggling simply records the key, which is enough to see
    // that closing clears the set.
    f.act(K::toggle_autosave_group, "g");
    EXPECT_TRUE(f.app.version_panel.expanded_autosave_groups.contains("g"));
    f.act(K::preview_version, id);
    ASSERT_TRUE(f.tab().preview);
    f.act(K::toggle_new_version_form);
    f.act(K::close_panel);
    // Closing has to reset state in two places: the preview lives on the document tab, the form
    // and the opened groups in the app.
    EXPECT_FALSE(f.tab().preview);
    EXPECT_FALSE(f.app.version_history_open);
    EXPECT_FALSE(f.app.version_form.open);
    EXPECT_TRUE(f.app.version_panel.expanded_autosave_groups.empty());
}

TEST(VersionPanel, BranchActions) {
    PanelFixture f;
    f.act(K::toggle_new_branch_form);
    f.app.version_form.name = "Try";
    f.act(K::submit_form);
    // The new branch is recorded on the tab it was created from, so the test goes back to tab 0 to
    // find it.
    f.app.session.active = 0;
    ASSERT_EQ(f.tab().branches.size(), 1u);
    const std::string id = f.tab().branches[0].id;
    f.act(K::review_branch, id);
    ASSERT_TRUE(f.app.branch_review);
    EXPECT_EQ(f.app.branch_review->branch_id, id);
    // The review remembers the main document by tab id, not by its position among the tabs.
    EXPECT_EQ(f.app.branch_review->main_tab_id, f.tab().id);
    f.act(K::archive_branch, id);
    EXPECT_EQ(f.app.status.text, "Branch archived");
    EXPECT_EQ(f.app.session.tabs[0].branches[0].state, engine::BranchState::archived);
    // The menu of a merged or archived branch has no "Archive".
    EXPECT_EQ(branch_menu(engine::BranchState::archived).size(), 2u);
    EXPECT_EQ(branch_menu(engine::BranchState::active).size(), 3u);
}

TEST(VersionPanel, ListActionsMapOntoThePanels) {
    EXPECT_EQ(panel_action_of({VersionActionKind::create_branch, {}}).kind, K::toggle_new_branch_form);
    // The payload must pass through unchanged, since it carries the id the panel action works on.
    EXPECT_EQ(panel_action_of({VersionActionKind::ask_delete, "v"}),
              (VersionPanelAction{K::ask_delete_version, "v"}));
    EXPECT_NE(save_version_tooltip().find("Save version  "), std::string::npos);
}

}  // namespace
}  // namespace brendosta::ui
