// The branch review window's model against the engine's review: footer texts and buttons, choices that
// vanish with their conflict, the update and merge through the runner, and the rows of the lists.
#include "ui/panels/versions/branch_review.h"

#include <gtest/gtest.h>

#include "engine/dispatcher.h"
#include "ui/state/app_state.h"
#include "ui/testing/panel_builders.h"

namespace brendosta::ui {
namespace {

using json::Json;

// Builds only what the footer and the compared layer depend on. Conflicts get the keys k0, k1 and
// so on, which the choices in the cases refer to, and all of them sit on layer 7, as does main's
// one change.
BranchReviewReport report_with(std::size_t conflicts, bool main_changes, bool active = true) {
    BranchReviewReport r;
    r.name = "Try";
    r.active = active;
    for (std::size_t i = 0; i < conflicts; ++i)
        r.conflicts.push_back({"k" + std::to_string(i), 7, "Card", "name", "A", "B", DeletedBy::neither});
    if (main_changes) r.main.layers.push_back({"Card", 7, 1, "Frame", ReviewChange::changed, {}});
    return r;
}

// The cases pin these rules: a merge needs an active branch and a choice for every conflict, and
// an update also needs changes on main. A merged or archived branch replaces the status text and
// disables both buttons, while the warning still follows the unresolved conflicts, so the last two
// cases differ only in it.
TEST(BranchReviewFooter, StatusAndButtonsFollowTheChoices) {
    using Choices = std::map<std::string, ConflictChoice, std::less<>>;
    const struct {
        BranchReviewReport report;
        Choices choices;
        ReviewFooter want;
    } cases[] = {
        {report_with(0, false), {}, {"No conflicts.", false, true, false}},
        {report_with(0, true), {}, {"No conflicts.", false, true, true}},
        {report_with(2, true), {{"k0", ConflictChoice::main}}, {"1 conflict to resolve", true, false, false}},
        {report_with(2, true), {}, {"2 conflicts to resolve", true, false, false}},
        {report_with(2, false),
         {{"k0", ConflictChoice::main}, {"k1", ConflictChoice::branch}},
         {"Every conflict has a choice.", false, true, false}},
        {report_with(1, true, false), {}, {"This branch was merged or archived.", true, false, false}},
        {report_with(0, true, false), {}, {"This branch was merged or archived.", false, false, false}},
    };
    // The expected status is added to the failure messages to tell which case failed.
    for (const auto& c : cases) {
        const ReviewFooter got = review_footer(c.report, c.choices);
        EXPECT_EQ(got.status, c.want.status);
        EXPECT_EQ(got.warning, c.want.warning) << c.want.status;
        EXPECT_EQ(got.merge_enabled, c.want.merge_enabled) << c.want.status;
        EXPECT_EQ(got.update_enabled, c.want.update_enabled) << c.want.status;
    }
}

TEST(BranchReviewWindow, SizeIsClampedToTheScreen) {
    // Within both ranges only the margins count: 1000 − 64 = 936 and 700 − 96 = 604.
    EXPECT_EQ(review_window_size(1000, 700), (ReviewWindowSize{936, 604}));
    // 336 and 204 fall below the minimums, so the window becomes larger than the screen.
    EXPECT_EQ(review_window_size(400, 300), (ReviewWindowSize{560, 320}));
    EXPECT_EQ(review_window_size(4000, 3000), (ReviewWindowSize{1120, 700}));
}

TEST(BranchReviewRows, LabelsIndentsAndTruncation) {
    ReviewConflict c{"k", 3, "Logo", "fills", "red", "blue", DeletedBy::main};
    // A deletion takes the place of the property, so "fills" shows only when neither side deleted
    // the layer.
    EXPECT_EQ(conflict_row_label(c), "Logo \u00b7 deleted on main");
    c.deleted_by = DeletedBy::branch;
    EXPECT_EQ(conflict_row_label(c), "Logo \u00b7 deleted on the branch");
    c.deleted_by = DeletedBy::neither;
    EXPECT_EQ(conflict_row_label(c), "Logo \u00b7 fills");
    EXPECT_EQ(review_section_title("Conflicts", 2), "Conflicts \u00b7 2");

    EXPECT_EQ(review_property_indent(9), 76);
    EXPECT_EQ(review_property_indent(0), 16);
    EXPECT_EQ(review_property_indent(2), 26);
    // The text keeps 28 less than what the indent leaves: 330 − 76 − 28 = 226. For a width of 100
    // that would be −4, so the minimum of 40 applies.
    EXPECT_EQ(review_property_wrap(330, 76), 226);
    EXPECT_EQ(review_property_wrap(100, 76), 40);

    ReviewSide side;
    side.layers.resize(2500);
    EXPECT_EQ(review_listed_layers(side), 2000u);
    EXPECT_TRUE(review_side_truncated(side));
    side.layers.resize(3);
    EXPECT_FALSE(review_side_truncated(side));
    // Three layers are all listed, yet the line appears, because the report itself says that it
    // was cut short.
    side.truncated = true;
    EXPECT_TRUE(review_side_truncated(side));
}

// Adds to one report from the weakest candidate to the strongest, so each step shows that the
// newcomer takes precedence over what was there before.
TEST(BranchReviewRows, ComparedLayerAndPaneMessages) {
    BranchReviewReport r = report_with(0, true);
    EXPECT_EQ(review_compared_layer(r, std::nullopt), 7u);  // main's first changed layer
    r.branch.layers.push_back({"Button", 9, 1, "Frame", ReviewChange::added, {}});
    EXPECT_EQ(review_compared_layer(r, std::nullopt), 9u);
    // This conflict comes first but has no layer, so the search must pass over it to layer 11.
    r.conflicts.push_back({"doc", std::nullopt, "File", "name", "a", "b", DeletedBy::neither});
    r.conflicts.push_back({"k", 11, "Title", "name", "a", "b", DeletedBy::neither});
    EXPECT_EQ(review_compared_layer(r, std::nullopt), 11u);  // the first conflict with a layer
    // A selection is taken as it is, even when the report doesn't mention that layer.
    EXPECT_EQ(review_compared_layer(r, 4), 4u);
    EXPECT_FALSE(review_compared_layer(BranchReviewReport{}, std::nullopt));

    EXPECT_EQ(frame_comparison_message(std::nullopt), "No layer changes to show.");
    // By default the frame is on neither side, which gives the same message as no comparison at
    // all.
    FrameComparison f;
    EXPECT_EQ(frame_comparison_message(f), "No layer changes to show.");
    f.on_branch = true;
    EXPECT_EQ(frame_comparison_message(f), "This frame is new on the branch.");
    f = {};
    f.on_main = true;
    EXPECT_EQ(frame_comparison_message(f), "This frame isn't on the branch.");
    f.on_branch = true;
    EXPECT_FALSE(frame_comparison_message(f));
}

TEST(BranchReviewChoices, JsonIsSortedAndVanishedKeysGo) {
    // "gone" has no conflict in the report below, so it is the one entry to be dropped; the other
    // two must keep their values.
    std::map<std::string, ConflictChoice, std::less<>> choices = {
        {"b", ConflictChoice::main}, {"a", ConflictChoice::branch}, {"gone", ConflictChoice::main}};
    const Json j = resolutions_to_json(choices);
    EXPECT_EQ(j.dump(), R"({"a":"branch","b":"main","gone":"main"})");
    BranchReviewReport r;
    r.conflicts.push_back({"a", 1, "", "", "", "", DeletedBy::neither});
    r.conflicts.push_back({"b", 1, "", "", "", "", DeletedBy::neither});
    drop_vanished_resolutions(choices, r);
    EXPECT_EQ(resolutions_to_json(choices).dump(), R"({"a":"branch","b":"main"})");
}

// A main file with a layer renamed on both sides: one conflict on its name.
struct ReviewFixture {
    engine::NodeId card = 0;  // before `app`, which sets it
    AppState app;
    std::string branch;
    std::string key;
    // The order makes the conflict: the branch is created while the layer is still called "Card",
    // then each side gives it another name. Renaming main before creating the branch would leave
    // nothing to conflict.
    ReviewFixture() : app(make()) {
        const Json created = *engine::execute_command(app.session, "branch.create", Json::object());
        branch = created["id"].get<std::string>();
        rename("On branch");  // the branch tab is active
        // The main file is the first tab, so the next rename applies to it and not to the branch.
        app.session.active = 0;
        rename("On main");
        // A conflict on a property is keyed by layer id and property, such as "5/name" for layer
        // 5.
        key = std::to_string(card) + "/name";
        // The review starts without a result, so tests call refresh_branch_review before they read
        // report().
        app.branch_review = fresh_branch_review(branch, app.session.tabs[0].id);
    }
    AppState make() {
        testing::PanelInputBuilder b("Main");
        card = b.add(model::Frame{}, "Card", 0, 0, 120, 80);
        return app_state_new(testing::session_for(b.build()), PlatformServices{});
    }
    // Works on whichever tab is active. A failed ASSERT leaves only this helper, so the test
    // itself would go on.
    void rename(const std::string& name) {
        const Json p{{"ids", Json::array({json::json_uint(card)})}, {"props", Json{{"name", name}}}};
        ASSERT_TRUE(engine::execute_command(app.session, "node.set", p));
    }
    // Needs a computed review: the optional is dereferenced unchecked, and std::get throws if the
    // outcome is an error text.
    const BranchReviewReport& report() const {
        return std::get<BranchReviewReport>(app.branch_review->review->outcome);
    }
};

// Compares the snapshot the review was computed from by pointer: equal after an idle refresh,
// different after an edit.
TEST(BranchReviewStep, RecomputesOnlyWhenADocumentChanges) {
    ReviewFixture f;
    ASSERT_TRUE(refresh_branch_review(f.app.session, *f.app.branch_review));
    ASSERT_EQ(f.report().conflicts.size(), 1u);
    EXPECT_EQ(f.report().conflicts[0].key, f.key);
    ASSERT_TRUE(f.app.branch_review->frame_comparison);
    EXPECT_EQ(f.app.branch_review->frame_comparison->frame, f.card);
    EXPECT_TRUE(f.app.branch_review->frame_comparison->on_main);
    EXPECT_TRUE(f.app.branch_review->frame_comparison->on_branch);
    // Holding the snapshot keeps the old document alive, so a later one can't get the same address
    // and pass for it.
    const engine::Snapshot computed_from = f.app.branch_review->review->main;
    ASSERT_TRUE(refresh_branch_review(f.app.session, *f.app.branch_review));
    EXPECT_EQ(f.app.branch_review->review->main, computed_from);  // nothing changed: kept

    // Main takes the branch's name: the conflict and its choice are gone before anything is sent.
    f.app.branch_review->resolutions[f.key] = ConflictChoice::main;
    // The fixture left main active, so main is renamed. Both sides now agree on the name, which
    // ends the conflict, and the refresh drops the choice stored for it.
    f.rename("On branch");
    ASSERT_TRUE(refresh_branch_review(f.app.session, *f.app.branch_review));
    EXPECT_NE(f.app.branch_review->review->main, computed_from);
    EXPECT_TRUE(f.report().conflicts.empty());
    EXPECT_TRUE(f.app.branch_review->resolutions.empty());
}

// Goes through a whole review: a refused update, a choice, an accepted update, a fresh result
// without conflicts, then the merge.
TEST(BranchReviewStep, UpdateKeepsTheWindowMergeClosesIt) {
    ReviewFixture f;
    ASSERT_TRUE(refresh_branch_review(f.app.session, *f.app.branch_review));
    // Without a choice the engine refuses: the window and its (empty) choices stay.
    apply_review_action(f.app, {ReviewAction::Kind::update_from_main, 0, {}, {}});
    ASSERT_TRUE(f.app.branch_review);
    // Only the success text is ruled out, so the wording of the refusal stays free.
    EXPECT_NE(f.app.status.text, "Branch updated from main");

    apply_review_action(f.app, {ReviewAction::Kind::set_resolution, 0, f.key, ConflictChoice::main});
    // Builds the command without running it, to check that the choice is sent under the conflict's
    // key.
    EXPECT_EQ(review_action_command(*f.app.branch_review, {ReviewAction::Kind::merge, 0, {}, {}})->params,
              (Json{{"id", f.branch}, {"resolutions", Json{{f.key, "main"}}}}));
    apply_review_action(f.app, {ReviewAction::Kind::update_from_main, 0, {}, {}});
    ASSERT_TRUE(f.app.branch_review);
    // The choices were used up by the update. The window stays open, so that the merge can follow.
    EXPECT_TRUE(f.app.branch_review->resolutions.empty());
    EXPECT_EQ(f.app.status.text, "Branch updated from main");

    // The update changed the branch's document, so the report has to be recomputed before it can
    // show that the conflict is gone.
    ASSERT_TRUE(refresh_branch_review(f.app.session, *f.app.branch_review));
    EXPECT_TRUE(f.report().conflicts.empty());
    // With no conflicts left, the merge goes through without choices.
    apply_review_action(f.app, {ReviewAction::Kind::merge, 0, {}, {}});
    EXPECT_FALSE(f.app.branch_review);
    EXPECT_EQ(f.app.status.text, "Branch merged");
    EXPECT_EQ(f.app.session.tabs[0].branches[0].state, engine::BranchState::merged);
}

// The review finds its documents through the main tab's id and the branch id, not through the
// active tab, so it must work while an unrelated file is shown.
TEST(BranchReviewStep, AnotherFileShownMeanwhile) {
    ReviewFixture f;
    ASSERT_TRUE(engine::execute_command(f.app.session, "file.new", Json::object()));
    // Remembered to check that neither the refresh nor the update leaves the user in another tab.
    const std::size_t shown = f.app.session.active;
    ASSERT_TRUE(refresh_branch_review(f.app.session, *f.app.branch_review));
    ASSERT_EQ(f.report().conflicts.size(), 1u);
    EXPECT_EQ(f.app.session.active, shown);
    apply_review_action(f.app, {ReviewAction::Kind::set_resolution, 0, f.key, ConflictChoice::branch});
    apply_review_action(f.app, {ReviewAction::Kind::update_from_main, 0, {}, {}});
    EXPECT_EQ(f.app.status.text, "Branch updated from main");
    EXPECT_EQ(f.app.session.active, shown);
}

// The two lookups fail separately: first an unknown branch in a tab that exists, then a known
// branch under a tab id that doesn't. False tells the window to close.
TEST(BranchReviewStep, ClosesWhenTheBranchOrItsTabIsGone) {
    ReviewFixture f;
    BranchReviewState lost = fresh_branch_review("nope", f.app.session.tabs[0].id);
    EXPECT_FALSE(refresh_branch_review(f.app.session, lost));
    lost = fresh_branch_review(f.branch, 999999);
    EXPECT_FALSE(refresh_branch_review(f.app.session, lost));
}

TEST(BranchReviewControl, OpenByNamePicksAndReport) {
    ReviewFixture f;
    // Drops the fixture's review, so the one found later must come from opening it by name.
    f.app.branch_review.reset();
    EXPECT_FALSE(open_branch_review_named(f.app, "Nothing"));
    // The fixture creates its branch without a name; "Branch 1" is the one the engine gave it.
    ASSERT_TRUE(open_branch_review_named(f.app, "Branch 1"));
    ASSERT_TRUE(f.app.branch_review);
    EXPECT_EQ(f.app.branch_review->branch_id, f.branch);
    // The values are matched exactly: "Main" with a capital is refused, with the same text as a
    // value that is no object.
    EXPECT_EQ(set_branch_review_picks(f.app, Json{{f.key, "Main"}}).error(),
              "branchReviewPicks: \"branch\" or \"main\"");
    EXPECT_EQ(set_branch_review_picks(f.app, Json::array()).error(),
              "branchReviewPicks: \"branch\" or \"main\"");
    ASSERT_TRUE(set_branch_review_picks(f.app, Json{{f.key, "branch"}}));
    // No mode was set, so the report shows the one a fresh review starts with.
    EXPECT_EQ(branch_review_report_json(f.app),
              (Json{{"id", f.branch}, {"mode", "sideBySide"}, {"picks", Json{{f.key, "branch"}}}}));
}

// The "branch.review" request names the branch by `id`; a wrong or missing id, or a branch merged or
// archived, leaves the window's review as it was.
TEST(BranchReviewControl, TheReviewRequestOpensByIdWithTheLookupsErrors) {
    ReviewFixture f;
    // The selection serves as a mark: if it survives, the review wasn't replaced. A fresh one has
    // none.
    f.app.branch_review->selection = f.card;
    const struct {
        Json params;
        std::string error;
    } refused[] = {
        {Json::object(), "invalid parameters for `branch.review`: pass the branch `id`"},
        {Json{{"id", "b-none"}}, "invalid parameters for `branch.review`: no branch `b-none`"},
    };
    for (const auto& c : refused) {
        // The main file's tab is shown here, so a request without an id has no branch tab to fall
        // back on.
        EXPECT_EQ(open_branch_review(f.app, c.params), tl::unexpected(c.error)) << c.params.dump();
        ASSERT_TRUE(f.app.branch_review);
        EXPECT_EQ(f.app.branch_review->selection, f.card);
    }
    // A fresh review replaces the earlier one: nothing selected, no entries, the divider halfway.
    ASSERT_TRUE(open_branch_review(f.app, Json{{"id", f.branch}}));
    EXPECT_EQ(f.app.branch_review->branch_id, f.branch);
    EXPECT_EQ(f.app.branch_review->main_tab_id, f.app.session.tabs[0].id);
    EXPECT_FALSE(f.app.branch_review->selection);
    EXPECT_FALSE(f.app.branch_review->review);
    EXPECT_EQ(f.app.branch_review->compare_split, 0.5f);

    // The branch still exists after archiving, so the lookup succeeds and the request is refused
    // for the branch's state instead.
    ASSERT_TRUE(engine::execute_command(f.app.session, "branch.archive", Json{{"id", f.branch}}));
    // The successful request above cleared the mark, so it is set again before the refusal.
    f.app.branch_review->selection = f.card;
    EXPECT_EQ(open_branch_review(f.app, Json{{"id", f.branch}}),
              tl::unexpected(std::string("command `branch.review` is not available right now: the branch "
                                         "was already merged or archived")));
    EXPECT_EQ(f.app.branch_review->selection, f.card);
}

// One layer of one version: a wide one at the comparison's size, a small one (120 by 80) at the comparison's
// scale limit, nothing for a layer the version lacks or for no version at all.
TEST(BranchReviewPreview, RendersTheLayerOfThatVersionOnly) {
    testing::PanelInputBuilder b("Doc");
    const engine::NodeId wide = b.add(model::Rectangle{}, "Wide", 0, 0, 700, 350);
    const engine::NodeId small = b.add(model::Rectangle{}, "Small", 800, 0, 120, 80);
    for (const engine::NodeId id : {wide, small}) {
        model::Paint red;
        red.kind = model::SolidPaint{model::Color{1, 0, 0, 1}};
        b.node(id).fills = {red};
    }
    // Copies the builder's document, so the layer added further down doesn't appear in this
    // version.
    const engine::Snapshot version = std::make_shared<const model::Document>(b.document());
    const auto w = branch_review_preview(version, wide);
    ASSERT_TRUE(w);
    // The longer side sets the scale: 1400 / 700 = 2, so the height is 350 × 2 = 700.
    EXPECT_EQ(w->image.width, 1400u);
    EXPECT_EQ(w->image.height, 700u);
    const auto s = branch_review_preview(version, small);
    ASSERT_TRUE(s);
    // Filling 1400 would take a scale of almost 12; with the limit of four, 120 × 4 = 480.
    EXPECT_EQ(s->image.width, 480u);  // at most four times its size
    EXPECT_FALSE(branch_review_preview(version, 999999));
    EXPECT_FALSE(branch_review_preview(nullptr, wide));

    // A layer the branch added: its picture on the branch's side only, where it lies on the page.
    const engine::NodeId added = b.add(model::Rectangle{}, "New", 1000, 0, 50, 20);
    b.node(added).fills = b.node(wide).fills;
    const engine::Snapshot branch = std::make_shared<const model::Document>(b.document());
    EXPECT_FALSE(branch_review_preview(version, added));
    const auto on_branch = branch_review_preview(branch, added);
    ASSERT_TRUE(on_branch);
    // The bounds are in page coordinates: x from 1000 to 1000 + 50, y from 0 to 20.
    EXPECT_EQ(on_branch->bounds, (geom::Rect{1000, 0, 1050, 20}));
    const auto wide_on_branch = branch_review_preview(branch, wide);
    ASSERT_TRUE(wide_on_branch);
    // Equal pixels show that a layer's picture doesn't depend on what else was added to the
    // document.
    EXPECT_EQ(wide_on_branch->image.rgba, w->image.rgba);
}

// Reads a hand-written answer, which covers what the fixture doesn't produce: an archived branch,
// a side cut short and a deletion on one side.
TEST(BranchReviewReport, ReadsTheEnginesAnswer) {
    const Json answer = Json::parse(R"({
      "name": "Try", "state": "archived", "id": "b1",
      "branch": {"document": [{"change": "Added", "what": "style “Red”"}],
                 "layers": [{"change": "removed", "depth": 2, "id": 5, "name": "Old", "type": "Rectangle",
                             "properties": [{"text": "Fill: red → blue"}]}],
                 "truncated": true},
      "main": {"document": [], "layers": [], "truncated": false},
      "conflicts": [{"key": "5", "id": 5, "name": "Old", "property": "layer", "branch": "deleted",
                     "main": "edited", "deletedBy": "branch"}]})");
    const std::optional<BranchReviewReport> r = branch_review_report(answer);
    ASSERT_TRUE(r);
    // The state is "archived", so the report is not active.
    EXPECT_FALSE(r->active);
    ASSERT_EQ(r->branch.layers.size(), 1u);
    EXPECT_EQ(r->branch.layers[0].change, ReviewChange::removed);
    EXPECT_EQ(r->branch.layers[0].properties, std::vector<std::string>{"Fill: red \u2192 blue"});
    EXPECT_EQ(r->branch.document[0].label, "style \u201cRed\u201d");
    EXPECT_TRUE(r->branch.truncated);
    ASSERT_EQ(r->conflicts.size(), 1u);
    // This conflict is about the whole layer, so its key is the bare id "5", without a property
    // after it.
    EXPECT_EQ(r->conflicts[0].deleted_by, DeletedBy::branch);
    EXPECT_EQ(r->conflicts[0].layer, 5u);
    // An answer that is no object gives no report instead of an empty one.
    EXPECT_FALSE(branch_review_report(Json::array()));
}

}  // namespace
}  // namespace brendosta::ui
