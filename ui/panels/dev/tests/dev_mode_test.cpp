// Dev mode's panes as values and their commands: names for automation, the focus bar, the Status
// section, the ready-for-dev list and plug-in commands, the compare window, inspect code, dev resources,
// code connect and the playground; checked, catalogued and replayed on the engine.
#include <gtest/gtest.h>

#include "base/unicode.h"
#include "engine/dispatcher.h"
#include "engine/session.h"
#include "model/tree.h"
#include "ui/control/ui_settings.h"
#include "ui/panels/annotations/annotations.h"
#include "ui/panels/dev/dev_compare.h"
#include "ui/panels/dev/dev_names.h"
#include "ui/panels/dev/dev_status_section.h"
#include "ui/panels/dev/focus_bar.h"
#include "ui/panels/dev/handoff_sections.h"
#include "ui/panels/dev/inspect_code.h"
#include "ui/panels/dev/playground.h"
#include "ui/panels/dev/ready_for_dev_list.h"
#include "ui/state/app_state.h"
#include "ui/testing/panel_builders.h"
#include "ui/testing/panel_expectations.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {
namespace {

using engine::NodeId;
using json::Json;
using testing::IsCommand;
using testing::JsonEq;
using testing::PanelInputBuilder;

// Takes the document by value and moves it into the session, so a test that passes its builder's
// document keeps the original, and later edits to either one don't reach the other.
AppState app_with(model::Document doc) {
    return app_state_new(engine::session_with_document(std::move(doc)), PlatformServices{});
}

// Dereferences the active tab without a check, so the app must have one, as those from app_with
// do. The app built on a bare engine::Session further down must not be passed here.
engine::DocumentTab& tab_of(AppState& app) {
    return *active_tab(app);
}

// Marks the frame ready for dev with a snapshot of its subtree as it is now.
void mark_ready(model::Document& doc, NodeId frame) {
    // The nodes are gathered before the status is set at the end, so the snapshot describes the
    // subtree as it stood before this call touched the frame.
    model::DevSnapshot snap;
    for (NodeId id : model::node_and_descendants(doc, frame))
        snap.nodes.push_back(doc.nodes.get(id));
    // Marking the same frame again replaces its earlier snapshot, since insert_or_assign
    // overwrites the entry under that id.
    doc.dev_snapshots.insert_or_assign(frame, std::make_shared<model::DevSnapshot>(snap));
    model::node_mut(doc, frame)->dev_status = model::DevStatus::readyForDev;
}

// ---- Names

TEST(DevNames, CursorsRegionsAndTheFilterLabel) {
    using K = engine::CursorKind;
    // Rotation angles are rounded to whole degrees: 44.6 reads 45, and -0.4 reads 0 without a
    // minus sign. A pen with no mode given is plain "pen", and the four resize angles, 45 degrees
    // apart, each map to their own two-way arrow name.
    const std::pair<engine::Cursor, std::string_view> cursors[] = {
        {{K::Rotate, 44.6}, "rotate 45"},
        {{K::Rotate, -0.4}, "rotate 0"},
        {{K::Pen, 0, engine::PenCursorMode::Close}, "pen-close"},
        {{K::Pen, 0, engine::PenCursorMode::Bend}, "pen-bend"},
        {{K::Pen}, "pen"},
        {{K::Resize, 0}, "ew-resize"},
        {{K::Resize, 90}, "ns-resize"},
        {{K::Resize, 45}, "nwse-resize"},
        {{K::Resize, 135}, "nesw-resize"},
        {{K::NotAllowed}, "not-allowed"},
        {{K::Pointer}, "pointer"},
        {{K::Eyedropper}, "eyedropper"},
    };
    for (const auto& [cursor, name] : cursors)
        EXPECT_EQ(cursor_report_name(cursor), name);

    // Case is ignored but the whole name has to match: a missing "s" or a trailing space gives no
    // region.
    EXPECT_EQ(ui_region_from_name("Layers"), UiRegion::layers);
    EXPECT_EQ(ui_region_from_name("CANVAS"), UiRegion::canvas);
    EXPECT_EQ(ui_region_from_name("layer"), std::nullopt);
    EXPECT_EQ(ui_region_from_name("layers "), std::nullopt);

    PanelInputBuilder b;
    model::Document doc = b.document();
    // The filter holds the category's id, "development", while the label is looked up in the
    // document. That is why the same filter can read differently below.
    const AnnotationFilter dev{AnnotationFilter::Kind::category, "development"};
    // Without categories of its own the document answers from the built-in ones.
    EXPECT_EQ(annotation_category_filter_label(dev, doc), "Development");
    // A list of the document's own replaces the built-in categories rather than adding to them.
    // "development" is then no longer found, and its label falls back to "All categories".
    doc.annotation_categories = std::vector<model::AnnotationCategory>{{"review", "Review", {}}};
    EXPECT_EQ(annotation_category_filter_label(dev, doc), "All categories");
    EXPECT_EQ(annotation_category_filter_label({AnnotationFilter::Kind::category, "review"}, doc), "Review");
    EXPECT_EQ(annotation_category_filter_label({AnnotationFilter::Kind::none, {}}, doc), "No category");
    // The JSON form is the bare category id and takes no document, so it stays "development" even
    // though this document no longer has that category. A default filter is written as "all".
    EXPECT_EQ(annotation_filter_json(dev), "development");
    EXPECT_EQ(annotation_filter_json({}), "all");
}

// ---- Focus bar and Status section

struct ReadyDoc {
    // Shared fixture: the requested number of ready frames on the first page, plus layers that the
    // focus bar and the Status section must treat differently. The ids stay valid for copies of
    // the document too, since copying keeps them.
    PanelInputBuilder b{"Dev"};
    std::vector<NodeId> frames;
    // plain is a top-level frame without a status, inner a frame nested in it, instance a use of a
    // component, and elsewhere a frame on the second page.
    NodeId other_page = 0, elsewhere = 0, plain = 0, inner = 0, instance = 0;
    explicit ReadyDoc(int ready) {
        // The frames are 200 wide and set 300 apart, so they don't overlap and their left-to-right
        // order is their order in the vector. Names count from 1, so frames[1] is "Screen 2".
        for (int i = 0; i < ready; ++i) {
            frames.push_back(
                b.add(model::Frame{}, "Screen " + std::to_string(i + 1), 300.0 * i, 0, 200, 200));
            // Sets the status alone, without the snapshot that mark_ready stores; these tests need
            // no earlier state to compare with.
            b.node(frames.back()).dev_status = model::DevStatus::readyForDev;
        }
        plain = b.add(model::Frame{}, "Plain", 0, 400, 100, 100);
        inner = b.add(model::Frame{}, "Inner", 0, 0, 10, 10, plain);
        const NodeId main = b.add(model::Component{}, "Main", 0, 600, 50, 50);
        instance = b.add(model::Instance{main, {}}, "Use", 100, 600, 50, 50);
        other_page = b.add_page("Page 2");
        elsewhere = b.add(model::Frame{}, "Elsewhere", 0, 0, 100, 100, other_page);
    }
};

// Walks one tab through the bar's cases. The work counter shows when the list of ready frames is
// rebuilt and when it is reused.
TEST(DevFocusBar, CountsThePositionAndHidesWhereItMust) {
    ReadyDoc d(3);
    AppState app = app_with(d.b.document());
    engine::DocumentTab& tab = tab_of(app);
    tab.focus = d.plain;  // not in the list of three
    std::optional<FocusBarModel> m = build_focus_bar(app.dev, &tab);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->name, "Plain");
    // A focused frame that isn't in the list still gets the arrows, because there are ready frames
    // to go to. The position then gives the size of the list instead of a place in it.
    EXPECT_TRUE(m->navigation);
    EXPECT_EQ(m->position, "3 ready");
    EXPECT_FALSE(m->compare);

    tab.focus = d.frames[1];
    // frames[1] is the second of three, so the zero-based index 1 is shown as 2. Moving the focus
    // keeps the same document snapshot, which is why the list isn't walked again.
    EXPECT_EQ(build_focus_bar(app.dev, &tab)->position, "2 of 3");
    // The list was walked once for the snapshot.
    EXPECT_EQ(app.dev.work.focus_list, 1u);

    // Changed since it was marked: "Compare changes".
    model::Document changed = *tab.document;
    model::node_mut(changed, d.frames[1])->dev_changed = true;
    // The edit goes into a copy that is then installed as a new snapshot. Replacing the snapshot
    // is what makes the cached list stale, so the counter below goes from 1 to 2.
    tab.document = engine::make_snapshot(std::move(changed));
    EXPECT_TRUE(build_focus_bar(app.dev, &tab)->compare);
    EXPECT_EQ(app.dev.work.focus_list, 2u);

    // Another page, or an earlier version on show, hides it.
    tab.focus = d.elsewhere;
    EXPECT_FALSE(build_focus_bar(app.dev, &tab));
    tab.focus = d.frames[0];
    // Focus goes back to a frame that would show the bar, so the preview alone accounts for its
    // absence.
    tab.preview = engine::VersionPreview{};
    EXPECT_FALSE(build_focus_bar(app.dev, &tab));
    // No open tab is a valid input and gives no bar.
    EXPECT_FALSE(build_focus_bar(app.dev, nullptr));
}

// The number of ready frames decides the arrows: with one, and that one focused, there is nowhere
// to go, so both the arrows and the position are left out.
TEST(DevFocusBar, TheOnlyReadyFrameHasNoArrowsAndFiveGiveTheirPlace) {
    ReadyDoc one(1);
    AppState a1 = app_with(one.b.document());
    tab_of(a1).focus = one.frames[0];
    const std::optional<FocusBarModel> m = build_focus_bar(a1.dev, &tab_of(a1));
    ASSERT_TRUE(m);
    EXPECT_FALSE(m->navigation);
    EXPECT_TRUE(m->position.empty());

    ReadyDoc five(5);
    AppState a5 = app_with(five.b.document());
    tab_of(a5).focus = five.frames[1];
    EXPECT_EQ(build_focus_bar(a5.dev, &tab_of(a5))->position, "2 of 5");
    // The label function itself still answers "1 ready" when no place is given; leaving the
    // position empty for a sole focused frame is the bar's decision.
    EXPECT_EQ(focus_position_label(std::nullopt, 1), "1 ready");
}

// Just the compare button puts the frame id, 7 here, into its command. The arrows send a direction
// and exit sends an empty object, so the engine works from its own focus for those three.
TEST(DevFocusBar, EachButtonSendsItsCommand) {
    EXPECT_THAT(
        act_focus_bar(FocusBarAction::previous, 7),
        ::testing::ElementsAre(IsCommand("dev.focus", Json{{"direction", "previous"}}, CommandMode::ui)));
    EXPECT_THAT(act_focus_bar(FocusBarAction::next, 7),
                ::testing::ElementsAre(IsCommand("dev.focus", Json{{"direction", "next"}}, CommandMode::ui)));
    EXPECT_THAT(act_focus_bar(FocusBarAction::compare, 7),
                ::testing::ElementsAre(IsCommand(
                    "dev.compare", Json{{"id", json::json_uint(7)}, {"show", true}}, CommandMode::ui)));
    EXPECT_THAT(act_focus_bar(FocusBarAction::exit, 7),
                ::testing::ElementsAre(IsCommand("dev.unfocus", Json::object(), CommandMode::ui)));
}

// The section answers for the selection as a whole and then adapts to how many layers are selected
// and whether the tab is focused on the frame.
TEST(DevStatusSection, ShowsOnlyForLayersThatCarryAStatus) {
    ReadyDoc d(2);
    AppState app = app_with(d.b.document());
    engine::DocumentTab& tab = tab_of(app);
    // A reference into the tab's current snapshot; it stays good because nothing in this test
    // replaces tab.document.
    const model::Document& doc = *tab.document;
    // In order: nothing selected, a frame nested in another frame, an instance, a ready frame
    // together with the nested one, and an id that isn't in the document. The fourth case shows
    // that one unfit layer hides the section for the whole selection.
    const std::vector<NodeId> none_cases[] = {{}, {d.inner}, {d.instance}, {d.frames[0], d.inner}, {999999}};
    for (const auto& ids : none_cases)
        EXPECT_FALSE(build_dev_status_section(tab, doc, ids)) << ids.size();
    // Several fitting frames do show the section, with single turned off.
    const auto two = build_dev_status_section(tab, doc, std::vector<NodeId>{d.frames[0], d.frames[1]});
    ASSERT_TRUE(two);
    EXPECT_FALSE(two->single);
    const std::vector<NodeId> one{d.frames[0]};
    EXPECT_EQ(build_dev_status_section(tab, doc, one), (DevStatusSectionModel{true, false, false}));
    // Focusing the selected frame flips the second value of the model and leaves the other two as
    // they were.
    tab.focus = d.frames[0];
    EXPECT_EQ(build_dev_status_section(tab, doc, one), (DevStatusSectionModel{true, true, false}));
}

// ---- Ready-for-dev list and plug-in commands

TEST(ReadyForDevList, CachedPerRevisionAndFilter) {
    ReadyDoc d(2);
    model::Document doc = d.b.document();
    // Gives the document two ready frames and one completed one, so the filters below return
    // different counts.
    model::node_mut(doc, d.plain)->dev_status = model::DevStatus::completed;
    AppState app = app_with(doc);
    engine::DocumentTab& tab = tab_of(app);
    // A new app filters on "Ready for dev", which leaves out the completed frame: two entries. The
    // repeat call returns the same two from the cache, and the counter stays at 1.
    EXPECT_EQ(refresh_ready_for_dev_cache(app.dev, tab).size(), 2u);
    EXPECT_EQ(refresh_ready_for_dev_cache(app.dev, tab).size(), 2u);
    EXPECT_EQ(app.dev.work.ready_list, 1u);
    app.dev.dev_status_filter = 7;  // counts as "Any status"
    // Changing the filter is enough to rebuild the list, with the document untouched. Two ready
    // frames and one completed make three entries.
    const auto& any = refresh_ready_for_dev_cache(app.dev, tab);
    ASSERT_EQ(any.size(), 3u);
    EXPECT_EQ(app.dev.work.ready_list, 2u);
    std::size_t completed = 0;
    // The comparison yields a bool that adds as 0 or 1, so this counts the completed entries.
    for (const auto& e : any)
        completed += e.status == model::DevStatus::completed;
    EXPECT_EQ(completed, 1u);
    // Only the revision number moves here, not the document, yet the list is rebuilt: the cache
    // goes by the revision, so a change that doesn't raise it would go on showing the old list.
    ++tab.revision;
    refresh_ready_for_dev_cache(app.dev, tab);
    EXPECT_EQ(app.dev.work.ready_list, 3u);
}

TEST(PluginsRunMenu, ReadOnlyPluginsGiveOneRowPerCommand) {
    // Builds an installed plug-in with the given access. Command ids come from the position of the
    // label, so the first is "c0", the second "c1" and so on.
    auto plugin = [](std::string id, std::string name, plugin::Access access,
                     std::vector<std::string> labels) {
        plugin::InstalledPlugin p;
        p.manifest.id = std::move(id);
        p.manifest.name = std::move(name);
        p.manifest.permissions.access = access;
        for (std::size_t i = 0; i < labels.size(); ++i)
            p.manifest.commands.push_back({"c" + std::to_string(i), labels[i], {}});
        return p;
    };
    const std::vector<plugin::InstalledPlugin> plugins = {
        plugin("w", "Writer", plugin::Access::write, {"Write"}),
        plugin("t", "Tools", plugin::Access::read, {"Count", "Lint", "Sizes"}),
        plugin("o", "Once", plugin::Access::read, {"Only"}),
        plugin("e", "Empty", plugin::Access::read, {}),
    };
    // The writing plug-in and the one without commands give no rows. Three commands give three
    // rows labelled with plug-in and command, while a single command goes by the plug-in's name
    // alone. Rows keep the order of the plug-ins and of their commands.
    const std::vector<PluginRunEntry> entries = plugin_run_entries(plugins);
    EXPECT_EQ(entries, (std::vector<PluginRunEntry>{{"t", "c0", "Tools \u00B7 Count"},
                                                    {"t", "c1", "Tools \u00B7 Lint"},
                                                    {"t", "c2", "Tools \u00B7 Sizes"},
                                                    {"o", "c0", "Once"}}));
}

// ---- Compare window

struct CompareDoc {
    // The member initialisers run in declaration order, which the fixture relies on: the builder
    // has to exist before card, and card before box, because box is added inside it.
    PanelInputBuilder b{"Cmp"};
    NodeId card = b.add(model::Frame{}, "Card", 0, 0, 200, 100);
    NodeId box = b.add(model::Rectangle{}, "Box", 10, 10, 20, 20, card);
    CompareDoc() {
        b.node(box).fills = {model::paint_solid(model::Color{1, 0, 0, 1})};
        // Comes after the fill is set, so the red fill belongs to the remembered state and doesn't
        // count as a change later.
        mark_ready(b.document(), card);
    }
    // The box moved and a layer added since the frame was marked.
    model::Document changed() {
        // Works on a copy, so the builder's document keeps the state that was marked, and each
        // call starts from it again.
        model::Document doc = b.document();
        // e is the horizontal offset of the transform: the box goes from x = 10 to x = 120 inside
        // the card.
        model::node_mut(doc, box)->transform.e = 120;
        // The flag is set by hand, since these edits are made directly on the nodes and not by a
        // command.
        model::node_mut(doc, card)->dev_changed = true;
        (void)model::add_new_node(doc, card, model::Rectangle{}, "New", 0, 50, 10, 10);
        return doc;
    }
};

// Follows one compare window from opening to the deletion of its frame. refresh_dev_compare is
// called once per frame, and the counter tells a real recomputation from a reused result.
TEST(DevCompareWindow, RecomputesOnlyForANewSnapshotAndClosesWithItsFrame) {
    CompareDoc d;
    AppState app = app_with(d.changed());
    open_dev_compare(app.dev, d.card);
    // The mode and split are moved off their defaults first, so that opening again, even for the
    // same frame, visibly puts them back to side by side and 0.5.
    app.dev.compare->mode = CompareMode::overlay;
    app.dev.compare->split = 0.9f;
    open_dev_compare(app.dev, d.card);
    EXPECT_EQ(app.dev.compare->mode, CompareMode::side_by_side);
    EXPECT_EQ(app.dev.compare->split, 0.5f);

    const DevComparison* c = refresh_dev_compare(app);
    ASSERT_TRUE(c);
    EXPECT_EQ(app.dev.work.compare, 1u);
    // The new rectangle is the one added layer and the moved box the one modified layer. The
    // card's own dev_changed flag doesn't add a third.
    EXPECT_EQ(c->report.added, 1u);
    EXPECT_EQ(c->report.modified, 1u);
    ASSERT_TRUE(c->before && c->now);
    // The rendered picture is limited to 1400 pixels on its longer side, whichever side that is.
    EXPECT_LE(std::max(c->now->image.width, c->now->image.height), 1400u);
    // The moved box shows on both sides, the added layer only now.
    EXPECT_EQ(c->before->boxes.size(), 1u);
    EXPECT_EQ(c->now->boxes.size(), 2u);
    // The total is the sum of the two groups, 1 + 1, and a group with nothing in it isn't
    // mentioned.
    EXPECT_EQ(dev_change_summary(c->report), "2 layers · 1 changed, 1 added");

    // An unchanged frame does no work.
    refresh_dev_compare(app);
    EXPECT_EQ(app.dev.work.compare, 1u);
    // An edit makes the next frame recompute.
    ASSERT_TRUE(run_ui_command(app, "node.set",
                               Json{{"ids", ids_json(std::vector<NodeId>{d.box})},
                                    {"props", Json{{"opacity", json::json_f64(0.5)}}}}));
    // The command has put a new snapshot into the tab, and the refresh notices that without being
    // told.
    refresh_dev_compare(app);
    EXPECT_EQ(app.dev.work.compare, 2u);

    // Deleting the frame closes the window on the next frame.
    ASSERT_TRUE(run_ui_command(app, "edit.delete", Json{{"ids", ids_json(std::vector<NodeId>{d.card})}}));
    // The null result and the cleared compare state go together, so after this call nothing still
    // refers to the deleted frame.
    EXPECT_FALSE(refresh_dev_compare(app));
    EXPECT_FALSE(app.dev.compare);
}

TEST(DevCompareWindow, SummarySizeAndRows) {
    engine::CompareReport r;
    // snapshot says that there is an earlier state to compare with. Only then does an empty list
    // of changes mean "No changes".
    r.snapshot = true;
    EXPECT_EQ(dev_change_summary(r), "No changes");
    // The summary takes its total from the length of changes and its parts from the separate
    // counters, so the test has to fill both in step.
    for (int i = 0; i < 3; ++i)
        r.changes.push_back({});
    r.modified = 3;
    EXPECT_EQ(dev_change_summary(r), "3 layers · 3 changed");
    // One change left checks the singular "layer", and the counter at zero drops the "changed"
    // part.
    r.changes.resize(1);
    r.modified = 0;
    r.added = 1;
    EXPECT_EQ(dev_change_summary(r), "1 layer · 1 added");
    // Without a snapshot the summary ignores the counters: one added layer is still recorded in
    // the report, yet the text is "Changes unknown".
    r.snapshot = false;
    EXPECT_EQ(dev_change_summary(r), "Changes unknown");
    r.changed = true;
    EXPECT_TRUE(dev_compare_message(r)->starts_with("What this changed from isn't known"));

    // The window is the screen less 64 in width and 96 in height, kept within 560 to 1120 by 320
    // to 700. A 1000 × 700 screen gives 936 × 604; on a 400 × 300 screen the minimum wins, even
    // though the window is then larger than the screen.
    EXPECT_EQ(dev_compare_window_size(1000, 700), (ui_support::Rect{0, 0, 936, 604}));
    EXPECT_EQ(dev_compare_window_size(400, 300), (ui_support::Rect{0, 0, 560, 320}));
    EXPECT_EQ(dev_compare_window_size(3000, 2000), (ui_support::Rect{0, 0, 1120, 700}));

    // The count is added to the label only above one layer.
    EXPECT_EQ(dev_change_row_label("Cards", 5), "Cards (5 layers)");
    EXPECT_EQ(dev_change_row_label("Cards", 1), "Cards");
    // Indentation stops growing at depth 6, so deeply nested rows keep room for their names.
    EXPECT_EQ(dev_change_row_indent(9), dev_change_row_indent(6));
    EXPECT_EQ(dev_change_row_indent(2), 36);
}

TEST(DevCompareWindow, TheOverlaySplitAndThePlacements) {
    // Two shapes that pull in opposite directions: one limited by the width available, the other
    // by the height.
    CompareSide wide, tall;
    wide.bounds = {0, 0, 400, 100};
    tall.bounds = {0, 0, 100, 400};
    // The margins are 24 on the left and right, 42 above and 20 below: 848 - 48 = 800 and 462 - 62
    // = 400.
    const ui_support::Rect rect{0, 0, 848, 462};  // a 800 × 400 picture area
    // Side by side leaves a gap of 24 between two columns of (800 - 24) / 2 = 388. The wide side
    // has to shrink from 400 to 388, while the tall one fits its 400 of height at full size.
    const ComparePlacement side = compare_view_layout(rect, wide, tall, CompareMode::side_by_side);
    EXPECT_FLOAT_EQ(side.left_scale, 388.0f / 400);
    EXPECT_FLOAT_EQ(side.right_scale, 1.0f);
    // The second column starts at 24 + 388 + 24 = 436, and the picture, 100 wide, is centred in
    // it: 436 + 144 = 580.
    EXPECT_FLOAT_EQ(side.right_at.x, 24 + 388 + 24 + (388 - 100) / 2.0f);
    // The overlay uses one scale and one box for both sides, so that they line up. Together they
    // cover 400 × 400, which fits at scale 1 and is centred across: 24 + (800 - 400) / 2 = 224, up
    // to 624.
    const ComparePlacement over = compare_view_layout(rect, wide, tall, CompareMode::overlay);
    EXPECT_FLOAT_EQ(over.left_scale, 1.0f);
    EXPECT_EQ(over.box, (ui_support::Rect{224, 42, 624, 442}));
    // The split is the pointer's place across the box as a fraction, held between 0 and 1. At x =
    // 324 it is (324 - 224) / 400 = 0.25, and positions outside the box stop at the nearer edge.
    EXPECT_EQ(compare_split_at(over.box, 100), 0.0f);
    EXPECT_EQ(compare_split_at(over.box, 900), 1.0f);
    EXPECT_FLOAT_EQ(compare_split_at(over.box, 324), 0.25f);
}

// The result of apply_dev_compare_action says whether the window stays open. The failing case runs
// first, because once a resolve succeeds its message would be in the status line.
TEST(DevCompareWindow, ResolveClosesOnlyWhenItSucceeds) {
    CompareDoc d;
    AppState app = app_with(d.changed());
    open_dev_compare(app.dev, d.card);
    // A frame that cannot be resolved (nothing ready for dev there) keeps the window open, unsaid.
    EXPECT_TRUE(apply_dev_compare_action(app, d.box, {1, 0}));
    EXPECT_NE(app.status.text, "Change resolved");
    // The failure is still recorded as the app's last error, although the success message is
    // withheld.
    EXPECT_TRUE(app.last_error.has_value());
    EXPECT_FALSE(apply_dev_compare_action(app, d.card, {1, 0}));
    EXPECT_EQ(app.status.text, "Change resolved");
    // Resolving goes through to the document and clears the changed flag on the frame.
    EXPECT_FALSE(model::node_by_id(*tab_of(app).document, d.card)->dev_changed);
    // Select keeps it open and selects the layer.
    EXPECT_TRUE(apply_dev_compare_action(app, d.card, {0, d.box}));
    EXPECT_EQ(tab_of(app).selection, (std::vector<NodeId>{d.box}));
    // The plain close action needs no layer and just answers that the window should go.
    EXPECT_FALSE(apply_dev_compare_action(app, d.card, {2, 0}));
}

// Drives the window through ui_set, which returns the resulting state as JSON. The steps build on
// one another: the mode and split set midway are what the last opening has to reset.
TEST(DevCompareWindow, AutomationOpensItSetsItsModeAndSplitAndReportsIt) {
    CompareDoc d;
    AppState app = app_with(d.changed());
    // Without a comparison the mode and the split change nothing, whatever they say.
    auto r = ui_set(app, Json{{"devCompareMode", "sideways"}, {"devCompareSplit", 0.2}});
    ASSERT_TRUE(r) << r.error();
    EXPECT_TRUE((*r)["devCompare"].is_null());
    r = ui_set(app, Json{{"devCompare", json::json_uint(d.card)}});
    ASSERT_TRUE(r);
    EXPECT_THAT((*r)["devCompare"], JsonEq(Json{{"id", json::json_uint(d.card)},
                                                {"mode", "sideBySide"},
                                                {"split", json::json_f64(0.5)}}));
    // The split is limited to the range 0 to 1, so 7 is taken as 1 and not refused.
    r = ui_set(app, Json{{"devCompareMode", "overlay"}, {"devCompareSplit", 7}});
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)["devCompare"]["mode"], "overlay");
    EXPECT_THAT((*r)["devCompare"]["split"], JsonEq(json::json_f64(1)));
    // With a comparison open a mode is checked, and by exact case: "Overlay" is refused with the
    // list of accepted names, unlike the region names below.
    const auto bad = ui_set(app, Json{{"devCompareMode", "Overlay"}});
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error(), "devCompareMode: sideBySide|overlay");
    // Anything but a node id closes it; the engine's request opens it again, side by side.
    EXPECT_TRUE((*ui_set(app, Json{{"devCompare", false}}))["devCompare"].is_null());
    ASSERT_TRUE(run_ui_command(app, "dev.compare", Json{{"id", json::json_uint(d.card)}, {"show", true}}));
    ASSERT_TRUE(app.dev.compare);
    EXPECT_EQ(app.dev.compare->frame, d.card);
    // The overlay mode chosen earlier doesn't survive closing; each opening starts from the
    // defaults.
    EXPECT_EQ(app.dev.compare->mode, CompareMode::side_by_side);
    // Region names ignore case.
    ASSERT_TRUE(ui_set(app, Json{{"focusRegion", "CANVAS"}}));
    EXPECT_EQ(app.settings.focus_region, "canvas");
}

// ---- Inspect code

struct ComponentDoc {
    // A component with a text layer inside and one instance of it, shared by the tests for code,
    // resources, code connect and the playground.
    PanelInputBuilder b{"Comp"};
    NodeId main = b.add(model::Component{}, "Button", 0, 0, 120, 40);
    NodeId label = b.add(model::Text{}, "Label", 10, 10, 60, 20, main);
    NodeId use = b.add(model::Instance{main, {}}, "Use", 200, 0, 120, 40);
    ComponentDoc() {
        // std::get throws if the node isn't a Component, so this depends on main having been added
        // as one. The three properties cover text, variant and boolean, one of each.
        auto& c = std::get<model::Component>(b.node(main).kind);
        c.props["Label"] = model::PropText{"Go"};
        c.props["Size"] = model::PropVariant{{"small", "large"}, "small"};
        c.props["Icon"] = model::PropBoolean{false};
    }
};

// The counter app.dev.work.code tells a generated text from a cached one. The cases then move from
// the cache to the template being typed, which must show at once without being stored.
TEST(InspectCode, CachedPerSnapshotLayerAndLanguageAndPreviewsTheTemplate) {
    ComponentDoc d;
    AppState app = app_with(d.b.document());
    ui_support::WidgetMemory memory;
    const std::string css = inspect_code_text(app, memory, std::nullopt, d.main, engine::CodeLanguage::Css);
    EXPECT_EQ(inspect_code_text(app, memory, std::nullopt, d.main, engine::CodeLanguage::Css), css);
    EXPECT_EQ(app.dev.work.code, 1u);
    // Another language for the same layer is an entry of its own, hence the second generation.
    inspect_code_text(app, memory, std::nullopt, d.main, engine::CodeLanguage::React);
    EXPECT_EQ(app.dev.work.code, 2u);

    ASSERT_TRUE(run_ui_command(app, "codeConnect.set",
                               Json{{"id", json::json_uint(d.main)},
                                    {"language", "react"},
                                    {"name", "Btn"},
                                    {"importPath", "ui/btn"},
                                    {"template", "<Btn/>"}}));
    // The editor is identified by its field name, the component that owns the link and the
    // language. Its text is kept under the child id "buf" and its keyboard focus under "te"; the
    // preview needs both to match.
    const ui_support::WidgetId editor =
        code_connect_field_id("code_connect_template", d.main, engine::CodeLanguage::React);
    memory.set(ui_support::child_id(editor, "buf"), std::string("<Btn typed={label} />"));
    // Passing the "te" id plays the part of a focused editor. The code is asked for the instance,
    // while the editor belongs to its main component, so the template has to be found through the
    // instance.
    const std::string typed = inspect_code_text(app, memory, ui_support::child_id(editor, "te"), d.use,
                                                engine::CodeLanguage::React);
    // The search stops before {label}, so the test doesn't depend on what is put in its place.
    EXPECT_NE(typed.find("<Btn typed="), std::string::npos) << typed;
    EXPECT_EQ(app.dev.work.code, 2u);  // the preview leaves the cache alone
    // Without the focus the saved template speaks.
    const std::string saved =
        inspect_code_text(app, memory, std::nullopt, d.use, engine::CodeLanguage::React);
    EXPECT_NE(saved.find("<Btn/>"), std::string::npos) << saved;
    // With no open tab there is no document to generate from, and the answer is an empty string.
    AppState empty = app_state_new(engine::Session{}, PlatformServices{});
    EXPECT_EQ(inspect_code_text(empty, memory, std::nullopt, d.main, engine::CodeLanguage::Css), "");
}

// ---- Dev resources

TEST(DevResources, OwnAndInheritedLinksAndWhenAddingIsOffered) {
    ComponentDoc d;
    model::Document doc = d.b.document();
    // The link goes on the component alone; the instance's row below can therefore only be
    // inherited.
    model::node_mut(doc, d.main)->extras->dev_resources = {{"https://docs.example/button", "Docs"}};
    model::node_mut(doc, d.label)->extras->dev_resources.clear();
    const std::optional<DevResourcesModel> use = build_dev_resources(doc, d.use);
    ASSERT_TRUE(use);
    ASSERT_EQ(use->rows.size(), 1u);
    // An inherited row names the component it comes from on its second line, where an own row
    // shows the address. Adding is still offered, because the instance may hold links of its own
    // beside the inherited ones.
    EXPECT_FALSE(use->rows[0].own);
    EXPECT_EQ(use->rows[0].second_line, "From Button");
    EXPECT_TRUE(use->add_offered);

    const std::optional<DevResourcesModel> main = build_dev_resources(doc, d.main);
    ASSERT_TRUE(main);
    EXPECT_TRUE(main->rows[0].own);
    EXPECT_EQ(main->rows[0].second_line, "https://docs.example/button");

    // A layer inside an instance gets none of its own; 32 own links are the most.
    const NodeId inside = *model::add_new_node(doc, d.use, model::Rectangle{}, "In", 0, 0, 5, 5);
    EXPECT_FALSE(build_dev_resources(doc, inside)->add_offered);
    // Fills the text layer exactly to the limit of 32, at which adding is no longer offered.
    model::node_mut(doc, d.label)
        ->extras->dev_resources.assign(32, model::DevResource{"https://a.example", "a"});
    EXPECT_FALSE(build_dev_resources(doc, d.label)->add_offered);
    // A page and an unknown id are not layers that can carry links, so there is no model at all.
    EXPECT_FALSE(build_dev_resources(doc, doc.pages[0]));
    EXPECT_FALSE(build_dev_resources(doc, 999999));
}

// Covers both ends of a link: what may be sent when one is added and what may be opened when one
// is clicked.
TEST(DevResources, CommandsAndLinksThatOpen) {
    EXPECT_FALSE(dev_resource_add_command(4, "   "));
    EXPECT_FALSE(dev_resource_add_command(4, ""));
    // Spaces alone count as nothing typed, but the spaces around a real address are passed on as
    // they are; the command doesn't trim them.
    const std::optional<Command> add = dev_resource_add_command(4, " https://x.example ");
    ASSERT_TRUE(add);
    EXPECT_THAT(UiStep(*add),
                IsCommand("devResource.add", Json{{"id", json::json_uint(4)}, {"url", " https://x.example "}},
                          CommandMode::ui));
    // An address that may not be opened gives an empty list of steps, not an error. ftp is turned
    // down this way, while mailto passes and yields an OpenUrl step.
    EXPECT_TRUE(act_dev_resource_open("ftp://x").empty());
    EXPECT_TRUE(act_dev_resource_open("").empty());
    EXPECT_EQ(act_dev_resource_open("mailto:a@b"), (std::vector<UiStep>{OpenUrl{"mailto:a@b"}}));
}

// ---- Code connect

TEST(CodeConnect, TheOwnerTheHintsAndTheUnknownNames) {
    ComponentDoc d;
    model::Document doc = d.b.document();
    // Builds the variant case: a component set holding the variant "State=On", and an instance
    // that points to the variant, not to the set.
    const NodeId set =
        *model::add_new_node(doc, doc.pages[0], model::ComponentSet{}, "Toggle", 0, 300, 200, 100);
    const NodeId on = *model::add_new_node(doc, set, model::Component{}, "State=On", 0, 0, 50, 50);
    const NodeId use_on =
        *model::add_new_node(doc, doc.pages[0], model::Instance{on, {}}, "T", 0, 500, 50, 50);

    const std::optional<CodeConnectModel> css = build_code_connect(doc, d.use, engine::CodeLanguage::Css);
    ASSERT_TRUE(css);
    // For a plain component the owner is the main component of the instance. CSS has no component
    // to connect, so the header offers no action and the hint names the languages that do.
    EXPECT_EQ(css->owner, d.main);
    EXPECT_EQ(css->action, CodeConnectHeaderAction::none);
    EXPECT_EQ(css->hint,
              "Choose React, Leptos, SwiftUI or Compose above to connect this component to its code.");
    const std::optional<CodeConnectModel> react =
        build_code_connect(doc, use_on, engine::CodeLanguage::React);
    ASSERT_TRUE(react);
    EXPECT_EQ(react->owner, set);  // a variant's links live on its set
    EXPECT_EQ(react->action, CodeConnectHeaderAction::connect);
    // A text layer inside the component isn't an owner itself and doesn't lead to one, so it gets
    // no section.
    EXPECT_FALSE(build_code_connect(doc, d.label, engine::CodeLanguage::React));

    // The link starts with an empty import path, and the description is then the bare name. Once a
    // path is filled in, it reads "Btn from ui/btn".
    model::node_mut(doc, d.main)->extras->code_links = {{"react", "", "Btn", "<Btn/>"}};
    const std::optional<CodeConnectModel> linked =
        build_code_connect(doc, d.main, engine::CodeLanguage::React);
    // A link for the chosen language turns the header's action from connect to disconnect.
    EXPECT_EQ(linked->action, CodeConnectHeaderAction::disconnect);
    EXPECT_EQ(linked->description, "Btn");
    model::node_mut(doc, d.main)->extras->code_links[0].import_path = "ui/btn";
    EXPECT_EQ(build_code_connect(doc, d.main, engine::CodeLanguage::React)->description, "Btn from ui/btn");

    EXPECT_EQ(code_connect_unknown_status(Json{{"unknown", Json::array({"a", "b"})}}),
              "Not properties, kept as written: a, b");
    // No status is shown when the reply has no list, an empty list, or something that isn't a
    // list; a bare string isn't treated as one name.
    for (const Json& quiet : {Json::object(), Json{{"unknown", Json::array()}}, Json{{"unknown", "a"}}})
        EXPECT_FALSE(code_connect_unknown_status(quiet));
}

// ---- Playground

TEST(Playground, TriedOnACopyAndForgottenForAnotherComponent) {
    ComponentDoc d;
    AppState app = app_with(d.b.document());
    engine::DocumentTab& tab = tab_of(app);
    // Keeps the snapshot from before any value is tried, to be compared with the tab's at the end.
    const engine::Snapshot before = tab.document;
    const PlaygroundResult* r = refresh_playground(app.dev, tab, d.use, engine::CodeLanguage::React);
    ASSERT_TRUE(r);
    const std::vector<PlaygroundRow> rows = playground_rows(r->properties);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(app.dev.work.playground, 1u);
    // Nothing tried: no code in place of the layer's.
    EXPECT_FALSE(playground_code(app.dev.playground));
    // The row is found by name, so the test doesn't depend on the order in which the properties
    // come.
    const auto text =
        std::find_if(rows.begin(), rows.end(), [](const auto& row) { return row.name == "Label"; });
    ASSERT_NE(text, rows.end());
    // Text equal to what is already shown gives no edit, so leaving the field unchanged doesn't
    // count as trying a value.
    EXPECT_FALSE(playground_text_edit(*text, playground_shown_text(*text)));
    std::string typed(12000, 'x');
    // Two letters give way to one character of two bytes: the string is still 12000 bytes long but
    // has 11999 characters. The cut has to count characters, or it would come out one short.
    typed.replace(0, 2, "\u00E9");  // a two-byte character counts once
    const std::optional<PlaygroundEdit> edit = playground_text_edit(*text, typed);
    ASSERT_TRUE(edit);
    EXPECT_EQ(base::char_count(edit->second.get<std::string>()), kMaxPlaygroundTextChars);
    // false keeps the values tried so far; the edit is added to them.
    apply_playground_edits(app.dev.playground, false, PlaygroundEdit{"Label", Json("Stop")});
    // The result is fetched again after the edit, because the earlier pointer was for the values
    // before it. The new value makes this a second run; the same call with nothing new below is
    // answered without one.
    r = refresh_playground(app.dev, tab, d.use, engine::CodeLanguage::React);
    ASSERT_TRUE(r);
    EXPECT_EQ(app.dev.work.playground, 2u);
    ASSERT_TRUE(playground_code(app.dev.playground));
    EXPECT_NE(playground_code(app.dev.playground)->find("Stop"), std::string::npos);
    refresh_playground(app.dev, tab, d.use, engine::CodeLanguage::React);
    EXPECT_EQ(app.dev.work.playground, 2u);
    // The file never sees it.
    EXPECT_EQ(tab.document, before);
    // Another component starts from nothing tried.
    refresh_playground(app.dev, tab, d.main, engine::CodeLanguage::React);
    EXPECT_TRUE(app.dev.playground.values.empty());
    // The text layer is neither a component nor an instance, so there is nothing to try and the
    // result is null.
    EXPECT_FALSE(refresh_playground(app.dev, tab, d.label, engine::CodeLanguage::React));
}

TEST(Playground, RowsByTypeAndTheirValues) {
    // Of five properties three become rows: the instance swap has no row of its own kind here, and
    // the one whose name is a number is skipped.
    const std::vector<Json> props = {
        Json{{"name", "Size"}, {"type", "variant"}, {"value", 3}, {"options", Json::array({"s", 2, "l"})}},
        Json{{"name", "On"}, {"type", "boolean"}},
        Json{{"name", "Swap"}, {"type", "instanceSwap"}, {"value", "1"}},
        Json{{"name", 5}, {"type", "text"}},
        Json{{"name", "Label"}, {"type", "text"}, {"value", "Go"}},
    };
    const std::vector<PlaygroundRow> rows = playground_rows(props);
    ASSERT_EQ(rows.size(), 3u);
    // The number 2 among the options is dropped and the strings keep their order. The value 3
    // isn't a string either, so the row shows empty text.
    EXPECT_EQ(rows[0].options, (std::vector<std::string>{"s", "l"}));
    EXPECT_EQ(playground_shown_text(rows[0]), "");
    EXPECT_EQ(playground_row_height(rows[1].kind), 28);
    // A boolean edit flips the current value. This property has none, which counts as false, so
    // the first edit gives true.
    const PlaygroundEdit on = playground_boolean_edit(rows[1]);
    EXPECT_THAT(on.second, JsonEq(Json(true)));
    // Clearing the field is a real edit to an empty string, not the absence of one: it differs
    // from the "Go" shown before.
    EXPECT_THAT(playground_text_edit(rows[2], "")->second, JsonEq(Json("")));
    PlaygroundState s;
    apply_playground_edits(s, false, on);
    // true with no edit is a reset: it empties all the tried values.
    apply_playground_edits(s, true, std::nullopt);
    EXPECT_TRUE(s.values.empty());
}

// ---- The commands, on the engine

PanelInput ready_input() {
    ReadyDoc d(2);
    // Selects the first ready frame, the one that ready_frame() names in the checks.
    return d.b.select({d.frames[0]}).build();
}
PanelInput compare_input() {
    // changed() returns a separate document, so a second builder is filled with it and builds the
    // input.
    CompareDoc d;
    PanelInputBuilder b("Cmp");
    b.document() = d.changed();
    return b.build();
}
PanelInput resources_input() {
    ComponentDoc d;
    // One link, at index 0, is what the edit and remove steps need to find when they are replayed.
    d.b.node(d.main).extras->dev_resources = {{"https://docs.example", "Docs"}};
    return d.b.build();
}

// Joins the step lists of several actions into one, in the order given, so that a check can run
// them as a sequence.
std::vector<UiStep> all_of(std::initializer_list<std::vector<UiStep>> parts) {
    std::vector<UiStep> out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

// The builders are deterministic: the same layers get the same ids each time.
NodeId ready_frame() {
    // Builds a throwaway fixture just to learn the id. It has to be the same fixture that the
    // check's input uses, or the expected commands would name another layer.
    return ReadyDoc(2).frames[0];
}
NodeId compared_card() {
    return CompareDoc().card;
}
NodeId main_component() {
    return ComponentDoc().main;
}
Json id_json(NodeId id) {
    return json::json_uint(id);
}

// A static object, so the checks are registered before the tests run. Each entry has a title, a
// function that builds the input, the actions to take and the commands expected from them, in
// order.
const testing::PanelCheckRegistration
    kDevChecks("dev-mode", {
                               {"focus bar: next, previous, exit",
                                ready_input,
                                [](const PanelInput&) {
                                    // The frame is focused first because the later steps move from
                                    // it: with two ready frames, next goes to the second and
                                    // previous comes back. The id 0 will do for the three buttons,
                                    // since none of them sends it.
                                    return all_of({act_focus_view(ready_frame()),
                                                   act_focus_bar(FocusBarAction::next, 0),
                                                   act_focus_bar(FocusBarAction::previous, 0),
                                                   act_focus_bar(FocusBarAction::exit, 0)});
                                },
                                {Command{"dev.focus", Json{{"id", id_json(ready_frame())}}},
                                 Command{"dev.focus", Json{{"direction", "next"}}},
                                 Command{"dev.focus", Json{{"direction", "previous"}}},
                                 Command{"dev.unfocus", Json::object()}}},
                               {"ready list: go to a frame",
                                ready_input,
                                [](const PanelInput&) { return act_ready_go_to(ready_frame()); },
                                {Command{"select.set", Json{{"ids", Json::array({id_json(ready_frame())})}}},
                                 Command{"view.zoomSelection", Json::object()}}},
                               {"compare changes",
                                compare_input,
                                [](const PanelInput&) { return act_compare_changes(compared_card()); },
                                {Command{"dev.compare",
                                         Json{{"id", id_json(compared_card())}, {"show", true}}}}},
                               {"dev resources: edit and remove",
                                resources_input,
                                [](const PanelInput&) {
                                    // The edit has to come before the removal. Both address index
                                    // 0, and the input has a single link, so after a removal there
                                    // would be nothing left to edit.
                                    return all_of(
                                        {act_dev_resource_edit(main_component(), 0, "name", "Guide"),
                                         act_dev_resource_remove(main_component(), 0)});
                                },
                                {Command{"devResource.edit", Json{{"id", id_json(main_component())},
                                                                  {"index", json::json_uint(0)},
                                                                  {"name", "Guide"}}},
                                 Command{"devResource.remove",
                                         Json{{"id", id_json(main_component())},
                                              {"index", json::json_uint(0)}}}}},
                               {"code connect: connect, edit, disconnect",
                                resources_input,
                                [](const PanelInput&) {
                                    const NodeId c = main_component();
                                    // Setting with no field makes the connection, setting one
                                    // field edits it, and the removal comes last, when there is a
                                    // link to remove. The empty import path is sent as an empty
                                    // string and not left out, so a path can be cleared.
                                    return std::vector<UiStep>{
                                        code_connect_command("codeConnect.set", c,
                                                             engine::CodeLanguage::React),
                                        code_connect_command(
                                            "codeConnect.set", c, engine::CodeLanguage::React,
                                            std::pair<std::string_view, std::string>{"importPath", ""}),
                                        code_connect_command("codeConnect.remove", c,
                                                             engine::CodeLanguage::React)};
                                },
                                {Command{"codeConnect.set",
                                         Json{{"id", id_json(main_component())}, {"language", "react"}}},
                                 Command{"codeConnect.set", Json{{"id", id_json(main_component())},
                                                                 {"language", "react"},
                                                                 {"importPath", ""}}},
                                 Command{"codeConnect.remove",
                                         Json{{"id", id_json(main_component())}, {"language", "react"}}}}},
                           });

// The name passed here has to be the one the checks are registered under. Beyond matching the
// expected commands, their ids must be in the catalogue and the sequences must run on the engine.
TEST(DevModeChecks, HoldAreCataloguedAndReplay) {
    testing::expect_checks_hold("dev-mode");
    testing::expect_ids_in_catalogue("dev-mode");
    testing::replay("dev-mode");
}

}  // namespace
TEST(DevStatusFilter, Labels) {
    // The stored number is brought into range before it is used as an index, so a setting of 7
    // reads the last label instead of running past the end of the array.
    const struct {
        unsigned stored;
        std::string label;
    } cases[] = {{0, "Ready for dev"}, {1, "Completed"}, {2, "Any status"}, {7, "Any status"}};
    for (const auto& c : cases)
        EXPECT_EQ(tr(kDevStatusFilterLabels[clamped_dev_status_filter(c.stored)]), c.label) << c.stored;
}

}  // namespace brendosta::ui
