// The drawn forms of the review window, the callouts and the annotations section, headless: the texts
// and colours they paint.
#include <gtest/gtest.h>

#include "engine/dispatcher.h"
#include "ui/canvas/canvas_overlay.h"
#include "ui/panels/annotations/annotations_draw.h"
#include "ui/panels/annotations/callouts_draw.h"
#include "ui/panels/versions/branch_review_draw.h"
#include "ui/panels/versions/version_panel_draw.h"
#include "ui/player/player_state.h"
#include "ui/state/app_state.h"
#include "ui/testing/headless_ui.h"
#include "ui/testing/panel_builders.h"

namespace brendosta::ui {
namespace {

using json::Json;
using ui_support::PaintShape;

// Checks what the annotation, callout, branch review and version panels paint, without a window. A
// test builds a small document, wraps it in an AppState, draws one panel into a recording painter
// and then searches the recorded shapes. Texts are compared whole and by exact spelling, so a
// changed label breaks a test; leaving out the colour accepts the text in whatever colour it has.
// State is often set directly on the session to reach a case quickly, and the last two tests drive
// the history panel with clicks through a shared fixture.
bool painted_text(const ui_support::RecordingPainter& p, std::string_view text,
                  std::optional<ui_support::Colour> colour = std::nullopt) {
    for (const PaintShape* s : p.of_kind(PaintShape::Kind::galley))
        if (s->text == text && (!colour || s->colour == *colour)) return true;
    return false;
}

// The conflict comes from renaming the same card on both sides after the branch was made: "B" on
// the branch and "M" on main. One property changed twice gives the count of 1 in the footer and in
// the headings.
TEST(VersionsDraw, TheReviewFooterNamesTheUnresolvedConflictsInTone22) {
    testing::PanelInputBuilder b("Main");
    const auto card = b.add(model::Frame{}, "Card", 0, 0, 120, 80);
    AppState app = app_state_new(testing::session_for(b.build()), PlatformServices{});
    // The command also makes the new branch's tab the active one, so the node.set that follows
    // renames the card on the branch and leaves main as it was.
    const std::string branch = (*engine::execute_command(app.session, "branch.create", Json::object()))["id"];
    const Json ids = Json::array({json::json_uint(card)});
    ASSERT_TRUE(
        engine::execute_command(app.session, "node.set", Json{{"ids", ids}, {"props", Json{{"name", "B"}}}}));
    // Back to the main tab. Without this the second rename would overwrite "B" on the branch, and
    // main would have no change to conflict with.
    app.session.active = 0;
    ASSERT_TRUE(
        engine::execute_command(app.session, "node.set", Json{{"ids", ids}, {"props", Json{{"name", "M"}}}}));
    app.branch_review = fresh_branch_review(branch, app.session.tabs[0].id);

    testing::HeadlessUi h(1000, 700);
    h.frame([&](ui_support::Ui& ui) { branch_review_window(app, ui); });
    ASSERT_TRUE(app.branch_review);
    EXPECT_TRUE(painted_text(h.painter, "1 conflict to resolve", ui_support::light_tokens()[22]));
    EXPECT_TRUE(painted_text(h.painter, "Conflicts \u00b7 1"));
    EXPECT_TRUE(painted_text(h.painter, "Changes on main \u00b7 1"));

    // The main tab closes: the window goes without a word.
    app.branch_review->main_tab_id = 424242;
    // No tab is really closed: the review is pointed at an id that matches no open tab. Drawing
    // the window is what clears branch_review, so the check has to come after the frame.
    h.frame([&](ui_support::Ui& ui) { branch_review_window(app, ui); });
    EXPECT_FALSE(app.branch_review);
}

TEST(VersionsDraw, CalloutsOfASelectedLayerHaveTheAccentBorder) {
    testing::PanelInputBuilder b("Cards");
    const auto a = b.add(model::Rectangle{}, "A", 0, 0, 100, 50);
    // The three values are the note's text, its pinned properties and its category id. The id
    // "content" is painted as the label "Content", which is checked below.
    b.node(a).extras->annotations = {{"Check the radius", {"width"}, std::string("content")}};
    AppState app = app_state_new(testing::session_for(b.select({a}).build()), PlatformServices{});
    engine::ViewState& v = app.session.tabs[0].view;
    // This view makes page and screen coordinates equal: at zoom 1 the left edge is 500 - 1000 / 2
    // = 0 and the top edge is 400 - 800 / 2 = 0. The layer's right side, page x 100, is thus at
    // screen x 100.
    v.zoom = 1;
    v.width = 1000;
    v.height = 800;
    v.center_x = 500;
    v.center_y = 400;

    testing::HeadlessUi h(1000, 800);
    // The callouts are painted straight through an overlay context and not inside h.frame, so the
    // helper clears the earlier shapes itself. Otherwise the last check for an empty painter would
    // still see the callout of the draw before it.
    const auto draw = [&] {
        h.painter.clear();
        OverlayContext ctx{h.painter,
                           h.galleys.get(),
                           1,
                           ui_support::light_tokens(),
                           ui_support::kFocusGreen,
                           {0, 0, 1000, 800},
                           0,
                           std::nullopt};
        annotation_callouts(app, ctx);
    };
    draw();
    EXPECT_TRUE(h.painter.shapes().empty());  // the Design tab shows none
    app.right_tab = RightTab::inspect;
    draw();
    EXPECT_TRUE(painted_text(h.painter, "Check the radius"));
    EXPECT_TRUE(painted_text(h.painter, "Content"));
    bool accent = false;
    // The expected left edge of 124 is the layer's right side at 100 plus a gap of 24. It holds
    // only with the one-to-one view set above.
    for (const PaintShape* s : h.painter.of_kind(PaintShape::Kind::stroke_rect))
        accent = accent || (s->colour == ui_support::Colour{0x00, 0x87, 0x5F, 255} && s->rect.x0 == 124);
    EXPECT_TRUE(accent);
    // Nothing while a presentation runs.
    app.presenter = std::make_shared<PlayerState>(new_player_state(a));
    // The right tab is still on inspect and the layer is still selected, so the presenter is the
    // only thing that can have hidden the callout.
    draw();
    EXPECT_TRUE(h.painter.shapes().empty());
}

TEST(VersionsDraw, AnArchivedBranchsBannerDisablesReviewAndMerge) {
    testing::PanelInputBuilder b("Main");
    (void)b.add(model::Frame{}, "Card", 0, 0, 120, 80);
    AppState app = app_state_new(testing::session_for(b.build()), PlatformServices{});
    ASSERT_TRUE(engine::execute_command(app.session, "branch.create", Json{{"name", "Try"}}));
    ASSERT_TRUE(active_tab(app)->branch_of);
    // The branch's record, with its state, is kept by the main tab, while the banner is drawn for
    // the active branch tab. Changing the record here is enough to change the banner.
    app.session.tabs[0].branches.at(0).state = engine::BranchState::archived;

    testing::HeadlessUi h(1000, 700);
    const auto banner = [&](ui_support::Ui& ui) { branch_banner(app, ui, {0, 0, 1000, 700}); };
    const auto& t = ui_support::light_tokens();
    h.frame(banner);
    EXPECT_TRUE(painted_text(h.painter, "Branch of Main \u00b7 merged or archived"));
    EXPECT_TRUE(painted_text(h.painter, "Review and merge", t[7]));  // the disabled button's label
    // An active branch's button is the enabled primary one.
    app.session.tabs[0].branches.at(0).state = engine::BranchState::active;
    h.frame(banner);
    EXPECT_TRUE(painted_text(h.painter, "Branch of Main"));
    EXPECT_TRUE(painted_text(h.painter, "Review and merge", t[16]));
}

TEST(VersionsDraw, TheAnnotationsSectionShowsNotesAndTheAddField) {
    testing::PanelInputBuilder b("Notes");
    const auto a = b.add(model::Rectangle{}, "A", 0, 0, 100, 50);
    b.node(a).extras->annotations = {{"First", {"fontFamily"}, std::nullopt}};
    AppState app = app_state_new(testing::session_for(b.select({a}).build()), PlatformServices{});
    // A reference into the tab's current document. It is good for this test because no command
    // runs after it that could replace the document.
    const model::Document& doc = *app.session.tabs[0].document;
    testing::HeadlessUi h(300, 800);
    h.frame([&](ui_support::Ui& ui) { annotations_section(app, ui, doc, a); });
    EXPECT_TRUE(painted_text(h.painter, "Annotations"));
    EXPECT_TRUE(painted_text(h.painter, "Note 1"));
    EXPECT_TRUE(painted_text(h.painter, "No category"));
    EXPECT_TRUE(painted_text(h.painter, "Pin a property"));
    EXPECT_TRUE(painted_text(h.painter, "\u2014"));  // a rectangle has no font
    EXPECT_TRUE(painted_text(h.painter, "Add an annotation for developers"));
}

TEST(VersionsDraw, TheCategoriesEditorShowsTheCanvasFilterUnderItsTitle) {
    testing::PanelInputBuilder b("Notes");
    (void)b.add(model::Rectangle{}, "A", 0, 0, 100, 50);
    AppState app = app_state_new(testing::session_for(b.build()), PlatformServices{});
    testing::HeadlessUi h(300, 800);
    const auto editor = [&](ui_support::Ui& ui) { annotation_categories_editor(app, ui); };
    // Gives the top of the first painted text that matches, or nothing when it was not painted, so
    // a missing text fails the ASSERT instead of passing for a wrong position.
    const auto text_y = [&](std::string_view text) -> std::optional<float> {
        for (const PaintShape* s : h.painter.of_kind(PaintShape::Kind::galley))
            if (s->text == text) return s->rect.y0;
        return std::nullopt;
    };
    h.frame(editor);
    const std::optional<float> title = text_y("Annotations"), filter = text_y("All categories"),
                               caption = text_y("Categories");
    ASSERT_TRUE(title && filter && caption);
    EXPECT_LT(*title, *filter);
    EXPECT_LT(*filter, *caption);
    // A category filter names the category with a dot in its colour before it.
    app.annotation_filter = {AnnotationFilter::Kind::category, "content"};
    h.frame(editor);
    const std::optional<float> named = text_y("Content");
    ASSERT_TRUE(named);
    EXPECT_LT(*named, *caption);
    bool dot = false;
    // The circle must overlap the band between the top of the category name and the caption. One
    // that starts below the caption, down in the category list, does not count.
    for (const PaintShape* s : h.painter.of_kind(PaintShape::Kind::circle))
        dot = dot || (s->rect.y0 < *caption && s->rect.y1 > *named);
    EXPECT_TRUE(dot);
}

TEST(VersionsDraw, TheFormsFieldsAndHints) {
    testing::HeadlessUi h(240, 400);
    // The fourth value selects the kind of form: 0 here for a version, with title and description,
    // and 1 further down for a branch, which has only a name.
    VersionForm form{"", "", std::nullopt, 0, true, true};
    h.frame([&](ui_support::Ui& ui) { version_form_body(ui, form, "Save"); });
    EXPECT_FALSE(form.focus_request);  // taken by the name field
    EXPECT_TRUE(painted_text(h.painter, "Title"));
    EXPECT_TRUE(painted_text(h.painter, "Describe what changed"));
    EXPECT_TRUE(painted_text(h.painter, "Save"));
    EXPECT_TRUE(painted_text(h.painter, "Cancel"));

    VersionForm branch{"", "", std::nullopt, 1, true, false};
    h.frame([&](ui_support::Ui& ui) { version_form_body(ui, branch, "Save"); });
    EXPECT_TRUE(painted_text(h.painter, "Branch name"));
    EXPECT_FALSE(painted_text(h.painter, "Describe what changed"));  // a branch has no description
}

// The history panel drawn on a real session: a row's More button opens its menu, and its entries run the
// panel's actions.
struct HistoryPanel {
    // The same size as the headless window below. open_more counts from its right edge, so the two
    // sizes must change together.
    static constexpr ui_support::Rect kArea{0, 0, 320, 700};
    AppState app;
    testing::HeadlessUi h{320, 700};
    HistoryPanel() : app(make()) { app.version_history_open = true; }
    static AppState make() {
        testing::PanelInputBuilder b("File");
        b.add(model::Frame{}, "Card", 0, 0, 120, 80);
        return app_state_new(testing::session_for(b.build()), PlatformServices{});
    }
    // The first tab, which owns the versions and the branches. It stays the right one to ask after
    // branch.create has made the branch's tab active.
    const engine::DocumentTab& tab() const { return app.session.tabs[0]; }
    // Returns the id of the first version with this name, so a test must give its versions
    // different names. The command is checked with EXPECT because a gtest ASSERT cannot be used in
    // a function that returns a value.
    std::string save(const std::string& name) {
        EXPECT_TRUE(engine::execute_command(app.session, "file.saveVersion", Json{{"name", name}}));
        for (const engine::SavedVersion& v : tab().versions)
            if (v.name == name) return v.id;
        return {};
    }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i)
            h.frame([&](ui_support::Ui& ui) { version_history_panel(app, ui, kArea); });
    }
    // The result points at a shape held by the painter: read it before drawing again, and search
    // anew after a click.
    const PaintShape* find(std::string_view text) const {
        for (const PaintShape* s : h.painter.of_kind(PaintShape::Kind::galley))
            if (s->text == text) return s;
        return nullptr;
    }
    // The extra frames let the panel handle the click and then paint what it changed; the checks
    // that follow look at that later painting.
    void click(float x, float y) {
        h.click(x, y);
        frame(3);
    }
    // Clicks the middle of the first matching text. A failed ASSERT leaves only this helper, not
    // the calling test, which goes on with its next check.
    void click_text(std::string_view text) {
        const PaintShape* s = find(text);
        ASSERT_TRUE(s) << text;
        click((s->rect.x0 + s->rect.x1) / 2, (s->rect.y0 + s->rect.y1) / 2);
    }
    // The More button sits 22 points in from the row's right end, level with the row's title.
    void open_more(std::string_view title) {
        const PaintShape* s = find(title);
        ASSERT_TRUE(s) << title;
        // With the area 320 wide the click lands at x = 298. The height is taken from the title's
        // own middle, so rows may move without breaking this.
        click(kArea.x1 - 22, (s->rect.y0 + s->rect.y1) / 2);
    }
};

TEST(VersionsDraw, AVersionRowsMoreMenuListsItsEntriesAndRunsThem) {
    HistoryPanel p;
    const std::string first = p.save("First");
    const std::string second = p.save("Second");
    p.frame(2);
    // "Duplicate" occurs only in the menu, which makes it the sign for whether the menu is open,
    // here and after the click on Delete.
    EXPECT_FALSE(p.find("Duplicate"));
    p.open_more("First");

    const char* entries[] = {"Restore this version", "Rename", "Duplicate", "Delete"};
    // Starts below zero so that the first entry passes at the very top too; from then on each
    // entry must lie lower than the one before.
    float above = -1;
    for (const char* e : entries) {
        const PaintShape* s = p.find(e);
        ASSERT_TRUE(s) << e;
        EXPECT_GT(s->rect.y0, above) << e;  // listed downwards in this order
        above = s->rect.y0;
    }
    const PaintShape* title = p.find("First");
    ASSERT_TRUE(title);
    EXPECT_GT(p.find("Restore this version")->rect.y0, title->rect.y0);  // the menu opens below its button

    // Delete asks first, in place under the row; the menu is gone and nothing is deleted yet.
    p.click_text("Delete");
    EXPECT_FALSE(p.find("Duplicate"));
    EXPECT_EQ(p.app.version_panel.pending_version_delete, first);
    EXPECT_TRUE(p.find("Delete \u201cFirst\u201d? This can't be undone."));
    EXPECT_EQ(p.tab().versions.size(), 2u);

    // The other row's Rename opens the form in place of that row, with its name.
    p.open_more("Second");
    p.click_text("Rename");
    EXPECT_TRUE(p.app.version_form.open);
    EXPECT_EQ(p.app.version_form.version, second);
    EXPECT_EQ(p.app.version_form.name, "Second");
}

TEST(VersionsDraw, ABranchRowsMoreMenuOffersArchiveOnlyWhileActive) {
    HistoryPanel p;
    ASSERT_TRUE(engine::execute_command(p.app.session, "branch.create", Json{{"name", "Try"}}));
    p.frame(2);
    p.open_more("Try");
    EXPECT_TRUE(p.find("Open"));
    EXPECT_TRUE(p.find("Review and merge"));
    p.click_text("Archive");
    // Guards the index on the next line: with an empty list, branches[0] would be undefined
    // behaviour instead of a failed test.
    ASSERT_EQ(p.tab().branches.size(), 1u);
    EXPECT_EQ(p.tab().branches[0].state, engine::BranchState::archived);
    EXPECT_EQ(p.app.status.text, "Branch archived");
    EXPECT_FALSE(p.find("Review and merge"));  // the menu closed

    p.open_more("Try");
    // Finding this entry proves that the menu is open again, which gives the missing "Archive" its
    // meaning. As texts are compared whole, a label such as "Archived" would not be taken for the
    // entry.
    EXPECT_TRUE(p.find("Review and merge"));
    EXPECT_FALSE(p.find("Archive"));
}

}  // namespace
}  // namespace brendosta::ui
