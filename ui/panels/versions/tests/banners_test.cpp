// Which banner the canvas shows, their texts and commands, and the control server's rows of the branch
// review and the annotation filter.
#include "ui/panels/versions/banners.h"

#include <gtest/gtest.h>

#include "engine/dispatcher.h"
#include "ui/control/ui_settings.h"
#include "ui/panels/versions/branch_review.h"
#include "ui/state/app_state.h"
#include "ui/testing/panel_builders.h"

namespace brendosta::ui {
namespace {

using json::Json;

struct BannerFixture {
    // Members are initialised in declaration order. Declared after `app`, this field's initialiser
    // would run last and set the id written by make() back to 0.
    engine::NodeId frame = 0;  // before `app`, which sets it
    AppState app;
    BannerFixture() : app(make()) {}
    AppState make() {
        testing::PanelInputBuilder b("Sample");
        frame = b.add(model::Frame{}, "Card", 0, 0, 120, 80);
        return app_state_new(testing::session_for(b.build()), PlatformServices{});
    }
    // Looks the tab up on each call, because commands such as branch.create change which tab is
    // active.
    engine::DocumentTab& tab() { return app.session.tabs[app.session.active]; }
};

// Walks one session through its states to pin which banner wins: an earlier version beats the
// focus bar, and an open review hides the banner altogether.
TEST(CanvasBanners, OneBannerByTheTabsState) {
    BannerFixture f;
    EXPECT_EQ(canvas_banner_kind(f.app), CanvasBanner::none);
    f.tab().focus = f.frame;
    EXPECT_EQ(canvas_banner_kind(f.app), CanvasBanner::focus_bar);
    f.tab().focus.reset();

    // A preview needs a saved version, so one is saved first and then shown by its index.
    ASSERT_TRUE(engine::execute_command(f.app.session, "file.saveVersion", Json{{"name", "Kickoff"}}));
    ASSERT_TRUE(engine::execute_command(f.app.session, "version.preview", Json{{"index", 0}}));
    EXPECT_EQ(canvas_banner_kind(f.app), CanvasBanner::version);
    f.tab().focus = f.frame;  // focus view does not show over an earlier version
    EXPECT_EQ(canvas_banner_kind(f.app), CanvasBanner::version);
    f.tab().focus.reset();
    ASSERT_TRUE(engine::execute_command(f.app.session, "version.exitPreview", Json::object()));

    // Creating a branch also makes its tab active, so the branch banner appears without a tab
    // switch.
    ASSERT_TRUE(engine::execute_command(f.app.session, "branch.create", Json{{"name", "Try"}}));
    EXPECT_EQ(canvas_banner_kind(f.app), CanvasBanner::branch);
    ASSERT_TRUE(open_branch_review_named(f.app, "Try"));
    EXPECT_EQ(canvas_banner_kind(f.app), CanvasBanner::none);  // not while its review is open
}

// Checks the texts and the steps as values: the commands are compared, not run. Only the spotlight
// check needs an app.
TEST(CanvasBanners, TextsAndCommands) {
    EXPECT_EQ(version_banner_title("Kickoff"), "Viewing \u201cKickoff\u201d");
    EXPECT_EQ(branch_banner_detail("Sample", true), "Branch of Sample");
    EXPECT_EQ(branch_banner_detail("Sample", false), "Branch of Sample \u00b7 merged or archived");
    EXPECT_EQ(version_banner_steps(VersionBannerResult::back_to_current, "v"),
              (std::vector<UiStep>{Command{"version.exitPreview", Json::object()}}));
    EXPECT_EQ(version_banner_steps(VersionBannerResult::restore, "v"),
              (std::vector<UiStep>{Command{"version.restore", Json{{"id", "v"}}}}));
    // No click on the banner gives an empty list of steps.
    EXPECT_TRUE(version_banner_steps(VersionBannerResult::none, "v").empty());
    BannerFixture f;
    EXPECT_FALSE(spotlight_banner(f.app));  // no live session
}

TEST(CanvasBanners, ControlRows) {
    BannerFixture f;
    // The error quotes the requested name.
    EXPECT_EQ(apply_ui_settings(f.app, Json{{"branchReview", "Nothing"}}).error(),
              "no branch named \u201cNothing\u201d");
    ASSERT_TRUE(engine::execute_command(f.app.session, "branch.create", Json{{"name", "Try"}}));
    ASSERT_TRUE(apply_ui_settings(f.app, Json{{"branchReview", "Try"}}));
    EXPECT_TRUE(f.app.branch_review);
    // The value is an object, as it should be, but 1 is no choice, so the whole setting is
    // refused.
    EXPECT_FALSE(apply_ui_settings(f.app, Json{{"branchReviewPicks", Json{{"k", 1}}}}));
    // Null closes the open review.
    ASSERT_TRUE(apply_ui_settings(f.app, Json{{"branchReview", nullptr}}));
    EXPECT_FALSE(f.app.branch_review);

    // The category is given by its name and stored as its id, hence the lower case below.
    ASSERT_TRUE(apply_ui_settings(f.app, Json{{"annotationFilter", "Content"}}));
    EXPECT_EQ(f.app.annotation_filter.category, "content");
    EXPECT_EQ(apply_ui_settings(f.app, Json{{"annotationFilter", "Later"}}).error(),
              "annotationFilter: all|none|a category id or name");
    EXPECT_EQ(f.app.annotation_filter.category, "content");  // a failing row changes nothing
}

}  // namespace
}  // namespace brendosta::ui
