// The left panel: the layer tree's rows and selection, the pages list's model, the rail and the modes,
// and the panel drawn headless with its commands run on a real session.
#include <gtest/gtest.h>

#include <functional>

#include "engine/history.h"
#include "model/node.h"
#include "model/tree.h"
#include "ui/a11y/access_tree.h"
#include "ui/a11y/atspi_bridge.h"
#include "ui/i18n/catalogues.h"
#include "ui/i18n/interface_language.h"
#include "ui/panels/layers/layer_rows.h"
#include "ui/panels/layers/layer_tree.h"
#include "ui/panels/layers/left_panel.h"
#include "ui/panels/layers/left_panel_draw.h"
#include "ui/panels/layers/pages_list.h"
#include "ui/shell/keyboard_pass.h"
#include "ui/state/app_state.h"
#include "ui/state/ui_requests.h"
#include "ui/testing/headless_ui.h"
#include "ui/testing/panel_builders.h"
#include "ui/testing/panel_expectations.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {
namespace {

using testing::IsCommand;

// Page 1: Card (frame) { Bg (rectangle), Inner (group) { Dot (ellipse) } }, then Title (text) on top.
struct Fixture {
    // The name given here is the document's name; the test of the panel modes looks for it in the
    // header.
    testing::PanelInputBuilder b{"Demo"};
    NodeId card = 0, bg = 0, inner = 0, dot = 0, title = 0;
    Fixture() {
        // Layers are added from the bottom up, so the rows show them the other way round: Title
        // before Card, and Inner before Bg.
        card = b.add(model::Frame{}, "Card");
        bg = b.add(model::Rectangle{}, "Bg", 0, 0, 10, 10, card);
        inner = b.add(model::Group{}, "Inner", 0, 0, 10, 10, card);
        // Dot has no name on purpose. Its row then falls back to the label of its kind, and the
        // drawn tests find it by the text "Ellipse".
        dot = b.add(model::Ellipse{}, "", 0, 0, 10, 10, inner);
        title = b.add(model::Text{}, "Title");
    }
    // The session is made from what the builder holds at this moment, so a test sets its extra
    // pages, flags and selection on `b` before calling this.
    AppState app() const { return app_state_new(testing::session_for(b.build()), PlatformServices{}); }
};

// Reduces rows to their ids in display order, so that an expectation covers which rows are present
// and how they are sorted without spelling out their flags.
std::vector<NodeId> ids(const std::vector<LayerRow>& rows) {
    std::vector<NodeId> out;
    for (const LayerRow& r : rows)
        out.push_back(r.id);
    return out;
}

// Makes the command that the tree's steps are compared with. Some tests also run it themselves, to
// stand for a selection that did not come from a click on a row.
Command select(std::vector<NodeId> v) {
    return select_set(v);
}

TEST(LayerRows, TopmostFirstExpandedOnlyWithInheritedFlags) {
    Fixture f;
    f.b.node(f.inner).visible = false;
    f.b.node(f.card).locked = true;
    const auto in = f.b.build();
    // With nothing expanded only the page's own children get rows; the four layers below Card and
    // Title's level appear once their parents are in this set.
    std::set<NodeId> expanded;
    EXPECT_EQ(ids(visible_layer_rows(*in.document, f.b.page(), "", expanded)),
              (std::vector<NodeId>{f.title, f.card}));
    expanded = {f.card, f.inner};
    const auto rows = visible_layer_rows(*in.document, f.b.page(), "", expanded);
    ASSERT_EQ(ids(rows), (std::vector<NodeId>{f.title, f.card, f.inner, f.dot, f.bg}));
    // After the id come the depth, whether the layer has children, and the hidden and locked flags
    // taken from its ancestors. Inner is hidden itself, yet its hidden flag is false because Card
    // is visible; its locked flag is true because Card is locked. A layer's own state is therefore
    // not in these two flags.
    EXPECT_EQ(rows[2], (LayerRow{f.inner, 1, true, false, true}));
    EXPECT_EQ(rows[3], (LayerRow{f.dot, 2, false, true, true}));  // under the hidden group
    EXPECT_EQ(rows[4], (LayerRow{f.bg, 1, false, false, true}));
}

TEST(LayerRows, SearchIsFlatTopmostFirstAndFindsUnnamedKinds) {
    testing::PanelInputBuilder b;
    const NodeId frame = b.add(model::Frame{}, "Rect holder");
    // This layer can match only through the label of its kind, "Rectangle", as it has no name.
    const NodeId unnamed = b.add(model::Rectangle{}, "", 0, 0, 10, 10, frame);
    b.add(model::Ellipse{}, "Circle");
    // Lower-cased, this name has "rect" in its middle (cor-rect-ion), so it checks both that case
    // is ignored and that a match need not start the name.
    const NodeId top = b.add(model::Rectangle{}, "CORRECTION");
    const auto in = b.build();
    const std::string q = normalise_layer_query("  RECT ");
    EXPECT_EQ(q, "rect");
    // The expanded set is empty, and still the rectangle inside the frame is found: a search looks
    // through the whole page whatever is folded.
    const auto rows = visible_layer_rows(*in.document, b.page(), q, {});
    EXPECT_EQ(ids(rows), (std::vector<NodeId>{top, frame, unnamed}));
    for (const LayerRow& r : rows) {
        // The result is a flat list. Even the frame, which does have a child, is reported without
        // children, so no row of a search offers a triangle to unfold.
        EXPECT_EQ(r.depth, 0u);
        EXPECT_FALSE(r.has_children);
    }
}

TEST(LayerRows, CacheRebuildsOnlyWhenItsKeyChanges) {
    Fixture f;
    const auto in = f.b.build();
    LayerRowsCache cache;
    std::set<NodeId> expanded;
    // The first call has to build the rows; the second has the same document, page, query and
    // expanded set, so the count stays at 1.
    cache.get(in.document, f.b.page(), "", expanded);
    cache.get(in.document, f.b.page(), "", expanded);
    EXPECT_EQ(cache.builds(), 1u);
    expanded.insert(f.card);
    // Title and Card were there before; opening Card adds Inner and Bg, which makes four. Dot
    // stays out because Inner is still folded.
    EXPECT_EQ(cache.get(in.document, f.b.page(), "", expanded).size(), 4u);
    EXPECT_EQ(cache.builds(), 2u);
    // While searching the expanded set is not part of the key.
    cache.get(in.document, f.b.page(), "bg", expanded);
    expanded.insert(f.inner);
    cache.get(in.document, f.b.page(), "bg", expanded);
    // The search itself was the third build. Adding Inner to the expanded set between the two
    // searches did not cause a fourth.
    EXPECT_EQ(cache.builds(), 3u);
    const auto copy = f.b.build();  // same content, another snapshot
    cache.get(copy.document, f.b.page(), "bg", expanded);
    // A document built separately counts as a change even with equal content. This differs from
    // the next test, where an edited copy of the same document can keep the rows.
    EXPECT_EQ(cache.builds(), 4u);
}

// An edit that leaves what the rows read alone (a move, an opacity) keeps them; one that hides or locks a
// layer or changes its children makes them again, and they show the change.
TEST(LayerRows, CacheKeepsItsRowsThroughEditsTheyDoNotShow) {
    Fixture f;
    const auto in = f.b.build();
    LayerRowsCache cache;
    const std::set<NodeId> expanded{f.card, f.inner};
    const std::vector<LayerRow> first = cache.get(in.document, f.b.page(), "", expanded);
    // Makes the next snapshot the way an edit would: copy the document, change one node in the
    // copy, and hand it out as const. The id must exist in the document, since the looked-up node
    // is dereferenced without a check.
    const auto edited = [&](const std::shared_ptr<const model::Document>& from, NodeId id, auto&& change) {
        auto doc = std::make_shared<model::Document>(*from);
        change(*model::node_mut(*doc, id));
        return std::shared_ptr<const model::Document>(std::move(doc));
    };
    const auto moved = edited(in.document, f.dot, [](model::Node& n) {
        n.opacity = 0.5;
        n.transform.e += 7;
    });
    // Equal rows alone would not show that the cache was used, as a rebuild gives the same result;
    // the build count below settles that.
    EXPECT_EQ(cache.get(moved, f.b.page(), "", expanded), first);
    EXPECT_EQ(cache.builds(), 1u);
    struct Case {
        const char* what;
        NodeId id;
        std::function<void(model::Node&)> change;
    };
    const Case cases[] = {
        {"hidden", f.inner, [](model::Node& n) { n.visible = false; }},
        {"locked", f.card, [](model::Node& n) { n.locked = true; }},
        {"children", f.inner, [](model::Node& n) { n.children = std::vector<NodeId>{}; }},
    };
    // The cases build on one another: each edits the document left by the case before, so the
    // cache meets one difference at a time and the count goes 2, 3, 4.
    std::shared_ptr<const model::Document> doc = moved;
    std::size_t builds = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        doc = edited(doc, c.id, c.change);
        const std::vector<LayerRow> rows = cache.get(doc, f.b.page(), "", expanded);
        EXPECT_EQ(cache.builds(), ++builds);
        // The cached rows are compared with rows made without the cache, so a rebuild that still
        // gave old flags or children would be noticed.
        EXPECT_EQ(rows, visible_layer_rows(*doc, f.b.page(), "", expanded));
        // Hiding Inner changes the inherited flag of Dot, locking Card changes that of the three
        // layers below it, and emptying Inner removes Dot's row. In all three cases the list
        // therefore differs from the first one.
        EXPECT_NE(rows, first);
    }
}

TEST(LayerRows, IconsAndLabels) {
    testing::PanelInputBuilder b;
    const NodeId frame = b.add(model::Frame{}, "F");
    const NodeId img = b.add(model::Rectangle{}, "");
    // The image fill is what this rectangle is here for: the icon is chosen from a layer's paints
    // as well as from its kind.
    b.node(img).fills.push_back(model::Paint{model::ImagePaint{}});
    const NodeId line = b.add(model::Line{}, "");
    // The arrow cap is written through the stroke, so the line must already have one when the
    // builder returns it.
    b.node(line).stroke->cap_end = model::StrokeCap::triangleArrow;
    const NodeId op = b.add(model::BooleanOp{model::BoolOp::exclude}, "");
    const auto in = b.build();
    // The icons are compared as numbers, hence the cast. The lookup goes by id through the
    // document, which lets the same function be asked about ids that are not there.
    const auto icon = [&](NodeId id) { return static_cast<int>(layer_icon(in.document.get(), id)); };
    EXPECT_EQ(icon(frame), 3);
    EXPECT_EQ(icon(img), 12);
    EXPECT_EQ(icon(line), 8);
    EXPECT_EQ(icon(op), 107);
    // An id without a node gives the same icon as a null document on the next line, so the caller
    // need not check either before asking.
    EXPECT_EQ(icon(999999), 6);
    EXPECT_EQ(static_cast<int>(layer_icon(nullptr, frame)), 6);
    // An unnamed boolean operation is labelled after its operation, not with a general word for
    // its kind; a name, as on the frame below, takes precedence.
    EXPECT_EQ(layer_display_name(*in.document->nodes.find(op)), "Exclude");
    EXPECT_EQ(layer_display_name(*in.document->nodes.find(frame)), "F");
}

TEST(LayerTree, ClickSelectionRangesAndToggles) {
    std::vector<LayerRow> rows;
    // Five flat rows with the ids 1 to 5 in display order, so a range in the cases below can be
    // read straight from the numbers.
    for (NodeId id = 1; id <= 5; ++id)
        rows.push_back({id, 0, false, false, false});
    struct Case {
        std::vector<NodeId> selection;
        std::optional<NodeId> anchor;
        NodeId clicked;
        // In the cases the second flag is Ctrl and the third is Shift.
        ClickModifiers mods;
        ClickSelection want;
    };
    // Each expected result pairs the new selection with the new anchor. A range keeps the old
    // anchor, so from 2 a Shift+click on 4 gives 2, 3, 4 and the next one stretches from 2 again.
    // Otherwise the clicked row becomes the anchor, even when Ctrl has just removed it. With
    // Ctrl+Shift the old selection stays in front and row 5, already in it, is not added twice.
    const std::vector<Case> cases = {
        {{2}, 2, 4, {}, {{4}, 4}},
        {{2}, 2, 4, {false, false, true}, {{2, 3, 4}, 2}},          // Shift: the range
        {{5}, 5, 3, {false, false, true}, {{3, 4, 5}, 5}},          // upwards, in display order
        {{1, 5}, 5, 3, {false, true, true}, {{1, 5, 3, 4}, 5}},     // Ctrl+Shift adds the range
        {{1, 3}, 1, 3, {false, true, false}, {{1}, 3}},             // Ctrl on a selected row removes it
        {{1}, 1, 4, {false, true, false}, {{1, 4}, 4}},             // Ctrl adds
        {{1}, std::nullopt, 4, {false, false, true}, {{1, 4}, 4}},  // Shift without an anchor toggles
        {{1}, 3, 4, {false, false, true}, {{1, 4}, 4}},             // an anchor outside the selection
    };
    for (const Case& c : cases)
        EXPECT_EQ(row_click_selection(rows, c.selection, c.anchor, c.clicked, c.mods), c.want) << c.clicked;
}

TEST(LayerTree, CollapseAllKeepsTheAncestorsOfADeepSelection) {
    Fixture f;
    f.b.select({f.dot});
    AppState app = f.app();
    // The last id belongs to no layer of the fixture. It stands for a leftover entry, which
    // collapsing should drop together with the rest.
    app.left_panel.expanded_layers = {f.card, f.inner, 12345};
    collapse_all_layers(app.left_panel, tree_view(app));
    // What remains is the chain of parents above the selected Dot: Inner, Card and the page
    // itself. The page has no row in the tree, but its id is part of the chain and stays in the
    // set.
    EXPECT_EQ(app.left_panel.expanded_layers, (std::set<NodeId>{f.b.page(), f.card, f.inner}));
    Fixture g;
    AppState none = g.app();
    none.left_panel.expanded_layers = {g.card};
    // Without a selection there is no chain to keep, so the same call empties the set.
    collapse_all_layers(none.left_panel, tree_view(none));
    EXPECT_TRUE(none.left_panel.expanded_layers.empty());
}

TEST(LayerTree, RenameRequestSelectsOnlyWhenNeededAndShowsTheTree) {
    Fixture f;
    f.b.select({f.bg});
    AppState app = f.app();
    // One view serves the three direct calls below. They change the panel's state and return
    // selections as steps that are not run here, so the session behind the view stays as it was.
    const TreeView v = tree_view(app);
    bool show = false;
    // Bg is hidden in a collapsed frame: the request expands its ancestors first.
    auto steps = reveal_layers(app.left_panel, v, std::vector<NodeId>{f.bg}, show);
    // `show` reports that the layer can be shown for renaming. The caller's variable starts out
    // false, so the function must have written it.
    EXPECT_TRUE(show);
    EXPECT_TRUE(steps.empty());  // already the only selected layer
    EXPECT_EQ(app.left_panel.layer_rename, (LayerRename{f.bg, RenamePhase::starting}));
    steps = reveal_layers(app.left_panel, v, std::vector<NodeId>{f.title}, show);
    // Bg is still the selected layer, so renaming Title needs one step that selects it. The range
    // anchor moves along, and a later Shift+click starts from the renamed layer.
    ASSERT_EQ(steps.size(), 1u);
    EXPECT_THAT(steps[0], IsCommand("select.set", select({f.title}).params, CommandMode::ui));
    EXPECT_EQ(app.left_panel.layer_range_anchor, f.title);
    // A search that hides the layer: no rename field.
    app.left_panel.layer_rename.reset();
    app.left_panel.layer_search_text = "title";
    steps = reveal_layers(app.left_panel, v, std::vector<NodeId>{f.bg}, show);
    // `show` was true after the first call, so false here means the function also writes the
    // refusal and does not leave the old value standing.
    EXPECT_FALSE(show);
    EXPECT_FALSE(app.left_panel.layer_rename);
    // Through the request, from the assets view and a collapsed panel.
    app.left_panel.layer_search_text.clear();
    app.left_tab = LeftTab::assets;
    app.left_collapsed = true;
    json::Json p = json::Json::object();
    p["ids"] = id_array(std::vector<NodeId>{f.card});
    // The request does what the calls above left to their caller: it leaves the assets view, opens
    // the collapsed panel and runs the selection step on the session.
    layers_rename_request(app, p);
    EXPECT_EQ(app.left_tab, LeftTab::layers);
    EXPECT_FALSE(app.left_collapsed);
    EXPECT_EQ(engine::selected_ids(app.session), (std::vector<NodeId>{f.card}));
    EXPECT_EQ(app.left_panel.layers_seen_selection, (std::vector<NodeId>{f.card}));
}

TEST(LayerTree, ArrowKeys) {
    Fixture f;
    AppState app = f.app();
    std::vector<UiStep> steps;
    // The keys are numbers: 0 is Down, 1 Left, 2 Right and 3 Up. Another number is not handled,
    // and the function says so by returning false.
    EXPECT_FALSE(layer_tree_key_nav(app.left_panel, tree_view(app), 4, false, steps));
    ASSERT_TRUE(layer_tree_key_nav(app.left_panel, tree_view(app), 0, false, steps));
    // With nothing selected there is no row to start from, so Down takes the top row; Up, checked
    // next, takes the bottom one.
    EXPECT_EQ(steps, (std::vector<UiStep>{select({f.title})}));
    steps.clear();
    layer_tree_key_nav(app.left_panel, tree_view(app), 3, false, steps);
    EXPECT_EQ(steps, (std::vector<UiStep>{select({f.card})}));  // the bottom row
    // Right on the collapsed frame expands it; again selects its first child; Left goes back.
    run_ui_steps(app, steps);
    steps.clear();
    layer_tree_key_nav(app.left_panel, tree_view(app), 2, false, steps);
    // Expanding changes the panel's own state at once and asks for no command, hence the empty
    // list of steps. Moving the selection does need a step, which this test runs before the next
    // key.
    EXPECT_TRUE(steps.empty());
    EXPECT_TRUE(app.left_panel.expanded_layers.count(f.card));
    layer_tree_key_nav(app.left_panel, tree_view(app), 2, false, steps);
    // The first child is the first one in display order, Inner, although Bg comes before it among
    // Card's children in the document.
    EXPECT_EQ(steps, (std::vector<UiStep>{select({f.inner})}));
    run_ui_steps(app, steps);
    steps.clear();
    layer_tree_key_nav(app.left_panel, tree_view(app), 1, false, steps);
    // Inner is folded, so Left has nothing to fold there and goes to its parent.
    EXPECT_EQ(steps, (std::vector<UiStep>{select({f.card})}));
    // Shift+Down from Inner extends to Bg... from the anchor.
    steps.clear();
    run_ui_steps(app, std::vector<UiStep>{select({f.inner})});
    // The anchor is set by hand because the selection above was run as a command and not made by a
    // click on a row.
    app.left_panel.layer_range_anchor = f.inner;
    layer_tree_key_nav(app.left_panel, tree_view(app), 0, true, steps);
    EXPECT_EQ(steps, (std::vector<UiStep>{select({f.inner, f.bg})}));
}

TEST(LayerTree, DragsDropsAndSweeps) {
    Fixture f;
    const auto in = f.b.build();
    const model::Document& doc = *in.document;
    // A dragged layer outside the selection travels alone. The next check has it inside the
    // selection, and then the whole selection goes, in the selection's order.
    EXPECT_EQ(dragged_layers(f.bg, std::vector<NodeId>{f.title}), (std::vector<NodeId>{f.bg}));
    EXPECT_EQ(dragged_layers(f.title, std::vector<NodeId>{f.bg, f.title}),
              (std::vector<NodeId>{f.bg, f.title}));
    const model::Node& card = *doc.nodes.find(f.card);
    const model::Node& bg = *doc.nodes.find(f.bg);
    // The number is how far down the row the pointer is, from 0 at the top to 1. A frame can take
    // layers in and has a middle zone for that. A rectangle cannot, so its row has just two zones,
    // split at 0.5, with 0.5 itself counted as below.
    EXPECT_EQ(drop_zone(card, 0.5), DropZone::inside);
    EXPECT_EQ(drop_zone(card, 0.2), DropZone::above);
    EXPECT_EQ(drop_zone(card, 0.8), DropZone::below);
    EXPECT_EQ(drop_zone(bg, 0.5), DropZone::below);
    EXPECT_EQ(drop_zone(bg, 0.49), DropZone::above);
    json::Json inside = json::Json::object();
    inside["ids"] = id_array(std::vector<NodeId>{f.title});
    inside["parent"] = json::json_uint(f.card);
    // A drop inside a frame names the parent and leaves out the index, while a drop beside a row
    // has to give one, as the next command shows.
    EXPECT_EQ(drop_command(doc, std::vector<NodeId>{f.title}, f.card, DropZone::inside),
              (Command{"node.reparent", inside, CommandMode::ui}));
    // Bg is Card's child 0; above (in front) is index 1, below index 0.
    json::Json above = json::Json::object();
    above["ids"] = id_array(std::vector<NodeId>{f.title});
    above["parent"] = json::json_uint(f.card);
    above["index"] = json::json_uint(1);
    EXPECT_EQ(drop_command(doc, std::vector<NodeId>{f.title}, f.bg, DropZone::above),
              (Command{"node.reparent", above, CommandMode::ui}));
    // Dot lies inside Card, so dropping Card there would put a layer into its own descendant. The
    // check must look through all ancestors of the target, as Card is not Dot's direct parent.
    EXPECT_TRUE(drop_on_dragged(doc, f.dot, std::vector<NodeId>{f.card}));
    EXPECT_TRUE(drop_refused(doc, f.dot, std::vector<NodeId>{f.card}));
    EXPECT_FALSE(drop_on_dragged(doc, f.title, std::vector<NodeId>{f.card}));
    json::Json hide = json::Json::object();
    hide["ids"] = id_array(std::vector<NodeId>{1, 2, 3, 4, 5});
    hide["visible"] = false;
    // A sweep over five rows becomes one command with all their ids, not five commands. That makes
    // it a single undo step, which the drawn sweep test below checks on a session.
    EXPECT_EQ(sweep_command({{1, 2, 3, 4, 5}, SweepColumn::visibility, true}),
              (Command{"object.toggleVisible", hide, CommandMode::ui}));
    std::set<NodeId> expanded;
    deep_expand(doc, f.card, true, expanded);
    // The leaves Bg and Dot are put into the set as well, though they have nothing to unfold.
    // Folding has to take out those same ids again, or the set would not end up empty.
    EXPECT_EQ(expanded, (std::set<NodeId>{f.card, f.bg, f.inner, f.dot}));
    deep_expand(doc, f.card, false, expanded);
    EXPECT_TRUE(expanded.empty());
}

TEST(PagesList, DividersFilterMovesAndHeight) {
    testing::PanelInputBuilder b;
    const NodeId dash = b.add_page("-");
    const NodeId dash_with = b.add_page("-");
    // One layer is enough to turn the page back into an ordinary one, although its name is the
    // same "-" as that of the divider before it.
    b.add(model::Rectangle{}, "R", 0, 0, 10, 10, dash_with);
    const NodeId word = b.add_page("--- Word");
    const auto in = b.build();
    const auto rows = page_rows(in.document.get());
    // The builder begins with a page of its own, so three added pages make four rows and the added
    // ones start at index 1.
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_FALSE(rows[0].divider);
    EXPECT_TRUE(rows[1].divider);
    EXPECT_EQ(rows[1].id, dash);
    EXPECT_FALSE(rows[2].divider);
    EXPECT_TRUE(rows[3].divider);
    EXPECT_EQ(rows[3].id, word);
    EXPECT_EQ(normalise_page_query("   "), "");
    // A query of blanks is trimmed to nothing and so filters nothing, which is why even the
    // divider in row 1 still shows.
    EXPECT_TRUE(page_row_shown(rows[1], normalise_page_query("   ")));
    EXPECT_TRUE(page_row_shown(rows[0], normalise_page_query("PAGE")));
    EXPECT_FALSE(page_row_shown(rows[3], normalise_page_query("word")));  // dividers hide while filtering
    // Own place and just below: nothing; the end of n rows: n - 1.
    EXPECT_EQ(page_move_index(1, 1), std::nullopt);
    EXPECT_EQ(page_move_index(1, 2), std::nullopt);
    EXPECT_EQ(page_move_index(0, 4), 3u);
    EXPECT_EQ(page_move_index(3, 0), 0u);
    const float centres[] = {16, 48, 80};
    // The centres 16 and 48 lie above the pointer at 50 and 80 does not, so two rows are counted
    // and the drop goes into the gap before the third.
    EXPECT_EQ(page_drop_slot(centres, 50), 2u);
    // With 500 available the default is 0.4 * 500 = 200 and the largest height is 500 - 136 = 364.
    // A chosen 50 is therefore raised to 96 and a chosen 1000 is cut to 364.
    EXPECT_EQ(pages_list_height(500, std::nullopt), 200);
    EXPECT_EQ(pages_list_height(500, 50.0f), 96);
    EXPECT_EQ(pages_list_height(500, 1000.0f), 364);
    EXPECT_EQ(pages_list_height(100, std::nullopt), 96);
    json::Json move = json::Json::object();
    move["ids"] = id_array(std::vector<NodeId>{4, 7});
    move["page"] = json::json_uint(dash);
    // Layer 7 is dragged while 4 and 7 are selected, so both ids go into the one command.
    EXPECT_EQ(move_to_page(7, std::vector<NodeId>{4, 7}, dash),
              (Command{"object.moveToPage", move, CommandMode::ui}));
}

TEST(PagesList, SplitterDoubleClickForgetsTheHeightOnlyWhenChosen) {
    LeftPanelState s;
    // Nothing has been chosen yet, so there is nothing to forget: the call reports false and must
    // not mark the preferences for writing.
    EXPECT_FALSE(pages_splitter_reset(s, true));
    EXPECT_FALSE(s.pages_height_pref_dirty);
    EXPECT_TRUE(pages_splitter_drag(s, 150, true));
    EXPECT_EQ(s.pages_height_pref, 150.0f);
    // The flag is cleared as if the preference had been written. Otherwise the check after the
    // reset would pass on the mark left by the drag.
    s.pages_height_pref_dirty = false;
    EXPECT_TRUE(pages_splitter_reset(s, true));
    EXPECT_FALSE(s.window_pages_height);
    EXPECT_FALSE(s.pages_height_pref);
    // Forgetting the height is a change to the preferences too, so it has to be marked for writing
    // just as the drag was.
    EXPECT_TRUE(s.pages_height_pref_dirty);
    LeftPanelState other;
    pages_splitter_drag(other, 150, false);  // another window: not for the preferences
    EXPECT_FALSE(other.pages_height_pref_dirty);
}

TEST(LeftRail, TabsModesAndCollapse) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    // Tab 0 is the layers tab and tab 1 the assets tab. A new state starts on the layers with the
    // panel open, even when the session has no document.
    EXPECT_TRUE(rail_tab_active(app, 0));
    rail_tab_click(app, 0);  // the active tab collapses the panel
    EXPECT_TRUE(app.left_collapsed);
    EXPECT_FALSE(rail_tab_active(app, 0));
    rail_tab_click(app, 1);  // collapsed + Assets: assets at once
    EXPECT_FALSE(app.left_collapsed);
    EXPECT_EQ(left_panel_mode(app), LeftPanelMode::assets);
    app.version_history_open = true;
    // The open version history comes before the chosen tab: the state still says assets, but the
    // mode is the history's and neither tab is marked as active.
    EXPECT_EQ(left_panel_mode(app), LeftPanelMode::version_history);
    EXPECT_FALSE(rail_tab_active(app, 0));
    EXPECT_FALSE(rail_tab_active(app, 1));
    // Choosing a tab also closes the history; without that the click would change the tab behind
    // it and the panel would look the same.
    rail_tab_click(app, 0);
    EXPECT_FALSE(app.version_history_open);
    EXPECT_EQ(left_panel_mode(app), LeftPanelMode::layers);
    EXPECT_FALSE(rail_tab_active(app, 2));
}

// ---- Drawn headless

std::vector<const ui_support::PaintShape*> texts(const testing::HeadlessUi& h, std::string_view text) {
    std::vector<const ui_support::PaintShape*> out;
    for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
        if (s->text == text) out.push_back(s);
    return out;
}

// The panel fills the whole 260 by 700 surface most of these tests use, so pointer positions are
// the same in the panel and on the surface.
constexpr ui_support::Rect kPanel{0, 0, 260, 700};

// Input set on `h` before the call is handled by these frames. A result that takes effect a frame
// later needs more than one, so the tests draw a few before they look. The tests of held presses
// count 60 frames as one second.
void frames(AppState& app, testing::HeadlessUi& h, int n) {
    for (int i = 0; i < n; ++i)
        h.frame([&](ui_support::Ui& ui) { left_panel(app, ui, kPanel); });
}

TEST(LeftPanelDrawn, ModesDecideWhatIsDrawn) {
    Fixture f;
    AppState app = f.app();
    testing::HeadlessUi h(260, 700);
    h.frame([&](ui_support::Ui& ui) { left_panel(app, ui, kPanel); });
    EXPECT_EQ(texts(h, "Drafts").size(), 1u);
    EXPECT_EQ(texts(h, "Pages").size(), 1u);
    EXPECT_EQ(texts(h, "Layers").size(), 1u);
    EXPECT_EQ(texts(h, "Demo").size(), 1u);
    app.left_tab = LeftTab::assets;
    h.frame([&](ui_support::Ui& ui) { left_panel(app, ui, kPanel); });
    // The header with the file's name and the pages section belong to the layers mode, so in
    // assets mode all of that is gone and the panel has its own title instead.
    EXPECT_TRUE(texts(h, "Drafts").empty());
    EXPECT_TRUE(texts(h, "Demo").empty());
    EXPECT_TRUE(texts(h, "Pages").empty());
    EXPECT_EQ(texts(h, "Assets").size(), 1u);
    app.version_history_open = true;
    bool handed = false;
    PanelHooks hooks;
    hooks.version_history = [&](AppState&, ui_support::Ui&, ui_support::Rect) { handed = true; };
    h.frame([&](ui_support::Ui& ui) { left_panel(app, ui, kPanel, hooks); });
    EXPECT_TRUE(handed);
    // The hook gets the whole panel and draws nothing itself, so an empty painter shows that the
    // panel adds neither header nor background around it.
    EXPECT_TRUE(h.painter.shapes().empty());
}

// Names are the user's own: a frame or a page named like an interface text keeps its name in a
// translated interface, while an unnamed layer's kind label is translated.
TEST(LeftPanelDrawn, UserNamesAreNeverTranslated) {
    testing::PanelInputBuilder b("Doc");
    // In German the interface word "Page" is "Seite". If the page's name were looked up like a
    // label, it would be drawn as "Seite", which is counted below.
    b.node(b.page()).name = "Page";
    b.add(model::Frame{}, "Star");
    // The second star has no name, so its kind label goes through the translation and becomes
    // "Stern", while the frame called "Star" must stay as it is.
    b.add(model::Star{5, 0.4}, "");
    AppState app = app_state_new(testing::session_for(b.build()), PlatformServices{});
    set_language("de", std::nullopt);
    testing::HeadlessUi h(260, 700);
    frames(app, h, 2);
    const auto star = texts(h, "Star").size();
    const auto page = texts(h, "Page").size();
    const auto stern = texts(h, "Stern").size();
    const auto seite = texts(h, "Seite").size();
    // The language is set without an app, so it outlasts this test. It is put back before the
    // expectations, and the counts were taken beforehand from the German frames.
    set_language("en", std::nullopt);
    EXPECT_EQ(star, 1u) << "the frame named Star";
    EXPECT_EQ(page, 1u) << "the page named Page";
    EXPECT_EQ(stern, 1u) << "only the unnamed star's kind label";
    EXPECT_EQ(seite, 0u);
}

// A row the pointer has left keeps no outline: after a click on Card and a move away to the canvas,
// with Title selected from there, Card's row is drawn plain.
TEST(LeftPanelDrawn, ARowThePointerLeftKeepsNoOutline) {
    Fixture f;
    AppState app = f.app();
    testing::HeadlessUi h(260, 700);
    frames(app, h, 2);
    const auto card = texts(h, "Card");
    ASSERT_EQ(card.size(), 1u);
    // The position is worked out now, while the pointers still lead to this frame's shapes, and
    // the number is then used in all later steps.
    const float y = (card[0]->rect.y0 + card[0]->rect.y1) / 2;
    h.click(120, y);
    frames(app, h, 3);
    h.move(600, 600);  // off the panel, over the canvas
    frames(app, h, 2);
    // The command selects Title without the pointer touching the panel, as a click on the canvas
    // would. Card therefore has neither the pointer nor the selection when it is drawn again.
    ASSERT_TRUE(run_ui_command(app, "select.set",
                               json::Json{{"ids", json::Json::array({json::json_uint(f.title)})}}));
    frames(app, h, 2);
    EXPECT_FALSE(app.left_panel.hovered_layer);
    // A row's outline is recognised by its radius of 5 and width of 1 together with a rectangle
    // that spans Card's centre. If the outline's look changes, these numbers must follow, or the
    // check passes without testing anything.
    for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::stroke_rect))
        EXPECT_FALSE(s->rect.y0 < y && y < s->rect.y1 && s->radius == 5 && s->width == 1)
            << "an outline stays on Card's row";
}

TEST(LeftPanelDrawn, RowColoursFacesAndEmptyLabels) {
    testing::PanelInputBuilder b("Doc");
    const NodeId top = b.add(model::Frame{}, "Top");
    const NodeId nested = b.add(model::Frame{}, "Nested", 0, 0, 10, 10, top);
    const NodeId hidden = b.add(model::Ellipse{}, "");
    b.node(hidden).visible = false;
    const NodeId holder = b.add(model::Frame{}, "Holder");
    b.node(holder).visible = false;
    b.add(model::Component{}, "Button", 0, 0, 10, 10, holder);
    (void)nested;
    AppState app = app_state_new(testing::session_for(b.build()), PlatformServices{});
    // Nested and Button have rows only while their parents are open, and the colours and faces
    // below are read from those rows.
    app.left_panel.expanded_layers = {top, holder};
    testing::HeadlessUi h(260, 700);
    h.frame([&](ui_support::Ui& ui) { left_panel(app, ui, kPanel); });
    const auto& t = ui_support::light_tokens();
    ASSERT_EQ(texts(h, "Ellipse").size(), 1u);
    // This ellipse is hidden by its own flag, while Button below is visible itself and sits in a
    // hidden frame. The two ways to be hidden are checked with different colours, the second one
    // on a component.
    EXPECT_EQ(texts(h, "Ellipse")[0]->colour, t[7]);
    ASSERT_EQ(texts(h, "Button").size(), 1u);
    EXPECT_EQ(texts(h, "Button")[0]->colour, (ui_support::Colour{76, 36, 128, 128}));
    ASSERT_EQ(texts(h, "Top").size(), 1u);
    // A frame directly on the page is set in semibold. The same kind of layer one level down uses
    // the ordinary face, so the face depends on the depth as well as on the kind.
    EXPECT_EQ(texts(h, "Top")[0]->galley->key.family, ui_support::FontFamily::semibold);
    ASSERT_EQ(texts(h, "Nested").size(), 1u);
    EXPECT_EQ(texts(h, "Nested")[0]->galley->key.family, ui_support::FontFamily::proportional);

    testing::PanelInputBuilder empty("Empty");
    AppState none = app_state_new(testing::session_for(empty.build()), PlatformServices{});
    h.frame([&](ui_support::Ui& ui) { left_panel(none, ui, kPanel); });
    // An empty page and a search without a match have different hints. The second is reached with
    // the same empty page, so the search text must be looked at first.
    EXPECT_EQ(texts(h, "Add a frame (F) or a shape (R) to get started").size(), 1u);
    none.left_panel.layer_search_open = true;
    none.left_panel.layer_search_text = "zzz";
    h.frame([&](ui_support::Ui& ui) { left_panel(none, ui, kPanel); });
    EXPECT_EQ(texts(h, "No matching layers").size(), 1u);
}

TEST(LeftPanelDrawn, ALongRailLabelIsCutWithAnEllipsis) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    // The translations are installed for the whole program, like the language. They are removed
    // straight after the frame and before the checks, so that a failure here does not change the
    // texts of later tests.
    install_translations({{"Assets", "Ressourcen der Bibliothek"}});
    testing::HeadlessUi h(56, 400);
    h.frame([&](ui_support::Ui& ui) { left_rail_contents(app, ui, {0, 0, 56, 400}); });
    install_translations({});
    bool cut = false;
    for (const auto* g : h.painter.of_kind(ui_support::PaintShape::Kind::galley)) {
        // The label is found by its first letters because the painter holds the text as it was
        // cut, not the full translation.
        if (g->text.starts_with("Res")) {
            cut = g->text.ends_with("\u2026");
            // The rail is 56 wide, and the label has to stay within 50 of that even with the
            // ellipsis added.
            EXPECT_LE(g->rect.width(), 50.0f);
        }
    }
    EXPECT_TRUE(cut);
}

// At the default interface size every language's rail labels read whole: a long word is set smaller.
// The built-in faces have no Bengali or Georgian letters: those are measured with the system's fonts
// by the screens' test of the rail.
TEST(LeftPanelDrawn, TheRailLabelsReadWholeInEveryLanguage) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    for (const i18n::LanguageInfo& language : i18n::language_table()) {
        if (language.code == "bn" || language.code == "ka") continue;
        SCOPED_TRACE(language.code);
        set_language(language.code, std::nullopt);
        // A new surface for each language keeps text laid out for the previous one out of this
        // frame.
        testing::HeadlessUi h(56, 400);
        h.frame([&](ui_support::Ui& ui) { left_rail_contents(app, ui, {0, 0, 56, 400}); });
        std::size_t labels = 0;
        for (const auto* g : h.painter.of_kind(ui_support::PaintShape::Kind::galley)) {
            ++labels;
            EXPECT_FALSE(g->text.ends_with("\u2026")) << g->text;
            EXPECT_LE(g->rect.width(), 50.0f) << g->text;
        }
        // The checks in the loop say nothing about a label that was not drawn at all, so the count
        // makes sure that each tab had one. It also means that the rail draws no other text.
        EXPECT_EQ(labels, kRailTabs.size());
    }
    set_language("en", std::nullopt);
}

TEST(LeftPanelDrawn, TheHeaderRenamesTheFile) {
    Fixture f;
    AppState app = f.app();
    // The request is a flag that the header picks up when it is drawn. It must be cleared at that
    // point, or the rename field would open again on later frames.
    app.left_panel.file_rename_requested = true;
    testing::HeadlessUi h(260, 700);
    frames(app, h, 2);
    EXPECT_FALSE(app.left_panel.file_rename_requested);
    // Selects the old name, so the typed text replaces it. The expected result is "Renamed" with
    // nothing of "Demo" left.
    h.key("A", false, false, true);
    h.type("Renamed");
    // A frame between the text and Enter lets the field take in the typed name before it is asked
    // to finish.
    frames(app, h, 1);
    h.key("Enter");
    frames(app, h, 2);
    EXPECT_EQ((*engine::current_tab(app.session))->document->name, "Renamed");
}

// The y of a layer row's centre in kPanel with the pages section open over one page.
float row_y(AppState& app, testing::HeadlessUi& h, std::string_view name) {
    // Draws a frame first so that the position fits the current state. The search is by drawn text
    // alone, so it serves page rows as well, but a name must be unique in the panel or the first
    // match wins.
    h.frame([&](ui_support::Ui& ui) { left_panel(app, ui, kPanel); });
    const auto found = texts(h, name);
    // A negative result means that no such row was drawn; it lies outside the panel, so a click
    // there would miss everything.
    if (found.empty()) return -1;
    return (found[0]->rect.y0 + found[0]->rect.y1) / 2;
}

TEST(LeftPanelDrawn, RowClickSelectsWithoutExpandingAndCanvasSelectionExpands) {
    Fixture f;
    AppState app = f.app();
    testing::HeadlessUi h(260, 700);
    const float y = row_y(app, h, "Title");
    ASSERT_GT(y, 0);
    h.click(120, y);
    for (int i = 0; i < 3; ++i)
        h.frame([&](ui_support::Ui& ui) { left_panel(app, ui, kPanel); });
    EXPECT_EQ(engine::selected_ids(app.session), (std::vector<NodeId>{f.title}));
    EXPECT_TRUE(app.left_panel.expanded_layers.empty());
    EXPECT_TRUE(app.left_panel.layer_tree_focused);
    // A selection made elsewhere, deep in the tree: its ancestors open.
    run_ui_steps(app, std::vector<UiStep>{select({f.dot})});
    h.frame([&](ui_support::Ui& ui) { left_panel(app, ui, kPanel); });
    EXPECT_EQ(app.left_panel.expanded_layers, (std::set<NodeId>{f.card, f.inner}));
    EXPECT_EQ(texts(h, "Ellipse").size(), 1u);
}

TEST(LeftPanelDrawn, AltClickOnATriangleExpandsAllDescendants) {
    Fixture f;
    AppState app = f.app();
    testing::HeadlessUi h(260, 700);
    const float y = row_y(app, h, "Card");
    // The triangle sits at content x + 6: 8 + 4 + 6 = 18.
    h.set_modifiers(false, true);
    h.click(18, y);
    for (int i = 0; i < 3; ++i)
        h.frame([&](ui_support::Ui& ui) { left_panel(app, ui, kPanel); });
    // Alt opens the whole branch, with the leaves in the set too, although the click was on Card's
    // triangle alone.
    EXPECT_EQ(app.left_panel.expanded_layers, (std::set<NodeId>{f.card, f.bg, f.inner, f.dot}));
    // Alt is still held, so the second click folds the branch completely. Without Alt, the ids
    // below Card could stay in the set.
    h.click(18, y);
    for (int i = 0; i < 3; ++i)
        h.frame([&](ui_support::Ui& ui) { left_panel(app, ui, kPanel); });
    EXPECT_TRUE(app.left_panel.expanded_layers.empty());
}

TEST(LeftPanelDrawn, AnEyeSweepHidesEverySweptRowOnRelease) {
    testing::PanelInputBuilder b("Doc");
    std::vector<NodeId> layers;
    for (int i = 0; i < 5; ++i)
        layers.push_back(b.add(model::Rectangle{}, "R" + std::to_string(i)));
    AppState app = app_state_new(testing::session_for(b.build()), PlatformServices{});
    testing::HeadlessUi h(260, 700);
    // R4 was added last and so has the top row; the sweep runs down from it to R0.
    const float top = row_y(app, h, "R4");
    const float bottom = row_y(app, h, "R0");
    // This is the eye's column, 238 here: the panel's width less 8 and 14 from the right edge.
    const float eye_x = 260 - 8 - 14;
    h.move(120, top);
    h.frame([&](ui_support::Ui& ui) { left_panel(app, ui, kPanel); });  // hover shows the eye
    h.move(eye_x, top);
    h.button(true);
    for (int i = 0; i < 2; ++i)
        h.frame([&](ui_support::Ui& ui) { left_panel(app, ui, kPanel); });
    // Steps of 8 with a frame after each let the panel see the pointer on every row it passes; one
    // long jump could skip the rows between.
    for (float y = top + 8; y <= bottom; y += 8) {
        h.move(eye_x, y);
        h.frame([&](ui_support::Ui& ui) { left_panel(app, ui, kPanel); });
    }
    h.button(false);
    for (int i = 0; i < 2; ++i)
        h.frame([&](ui_support::Ui& ui) { left_panel(app, ui, kPanel); });
    const auto tab = engine::current_tab(app.session);
    for (NodeId id : layers)
        EXPECT_FALSE((*tab)->document->nodes.find(id)->visible) << id;
    // One undo step for five hidden layers shows that the sweep collects its rows and sends a
    // single command when the button is released.
    EXPECT_EQ(engine::undo_count(**tab), 1u);
}

TEST(LeftPanelDrawn, DraggingARowOntoAFramesMiddleMovesItInside) {
    Fixture f;
    AppState app = f.app();
    testing::HeadlessUi h(260, 700);
    const float title = row_y(app, h, "Title"), card = row_y(app, h, "Card");
    h.move(120, title);
    h.button(true);
    frames(app, h, 2);
    for (float y = title; y <= card; y += 6) {
        h.move(120, y);
        frames(app, h, 1);
    }
    // The loop moves by 6 and can stop short of Card's centre. The drop must be in the frame's
    // middle zone to go inside, so the pointer is set exactly there before the release.
    h.move(120, card);
    frames(app, h, 1);
    h.button(false);
    frames(app, h, 2);
    const auto& doc = *(*engine::current_tab(app.session))->document;
    // Ids survive the move and only the parent changes, so Title is looked up by its old id in the
    // document the session holds now.
    EXPECT_EQ(doc.nodes.find(f.title)->parent, f.card);
}

TEST(LeftPanelDrawn, ASecondaryClickOnARowSelectsItAndAsksForTheContextMenu) {
    Fixture f;
    f.b.select({f.title});
    AppState app = f.app();
    testing::HeadlessUi h(260, 700);
    const float card = row_y(app, h, "Card");
    h.move(120, card);
    // Button 1 is the secondary button. Press and release are both queued before the next frame is
    // drawn.
    h.button(true, 1);
    h.button(false, 1);
    frames(app, h, 3);
    // Title was selected and Card was not, so the click first makes Card the selection. The menu
    // takes its ids from that, and its commands act on the row that was clicked.
    EXPECT_EQ(engine::selected_ids(app.session), (std::vector<NodeId>{f.card}));
    ASSERT_TRUE(app.context_menu);
    EXPECT_EQ(app.context_menu->ids, (std::vector<NodeId>{f.card}));
}

// A finger held on a row is its secondary click: an unselected row becomes the selection and the
// layer menu opens for it, a selected one keeps the selection; a tap only selects.
TEST(LeftPanelDrawn, ALongTouchOnARowAsksForTheContextMenuAndATapSelects) {
    struct Case {
        std::string_view what;
        bool card_selected;  // besides the title
        int held_frames;     // 60 a second
        bool menu;
        bool selection_kept;  // else the card alone
    };
    for (const Case& c :
         {Case{"a tap", false, 6, false, false}, Case{"held on an unselected row", false, 42, true, false},
          Case{"held on a selected row", true, 42, true, true}}) {
        Fixture f;
        const std::vector<NodeId> before =
            c.card_selected ? std::vector<NodeId>{f.title, f.card} : std::vector<NodeId>{f.title};
        f.b.select(before);
        AppState app = f.app();
        testing::HeadlessUi h(260, 700);
        const float card = row_y(app, h, "Card");
        h.move(120, card);
        h.touch(true);
        // The extra frame handles the touch itself, and the hold is counted from there: 42 frames
        // are 0.7 s, and the tap's 6 are 0.1 s.
        frames(app, h, 1 + c.held_frames);
        h.touch(false);
        frames(app, h, 3);
        // When Card is already among the selected layers, the hold keeps both and their order, so
        // the menu applies to the whole selection.
        EXPECT_EQ(engine::selected_ids(app.session), c.selection_kept ? before : std::vector<NodeId>{f.card})
            << c.what;
        EXPECT_EQ(static_cast<bool>(app.context_menu), c.menu) << c.what;
        if (app.context_menu) {
            EXPECT_EQ(app.context_menu->ids, c.selection_kept ? before : std::vector<NodeId>{f.card})
                << c.what;
            EXPECT_FLOAT_EQ(app.context_menu->y, card) << c.what;  // at the finger
        }
        EXPECT_FALSE(app.left_panel.layer_rename) << c.what;
        const auto& doc = *(*engine::current_tab(app.session))->document;
        // Both layers still share a parent, so the long touch did not also turn into a drag that
        // dropped one layer into another.
        EXPECT_EQ(doc.nodes.find(f.card)->parent, doc.nodes.find(f.title)->parent) << c.what << ": not moved";
    }
}

// A mouse press held still on a row for more than 0.6 s picks the layer up (its ghost follows the
// pointer); a shorter one does not, and a finger's hold is its long touch instead.
TEST(LeftPanelDrawn, APressHeldOnARowBecomesItsDrag) {
    struct Case {
        std::string_view what;
        bool finger;
        int held_frames;  // 60 a second
        bool dragging;
    };
    for (const Case& c : {Case{"held 0.5 s", false, 30, false}, Case{"held 0.7 s", false, 42, true},
                          Case{"a finger held 0.7 s", true, 42, false}}) {
        Fixture f;
        AppState app = f.app();
        testing::HeadlessUi h(260, 700);
        const float title = row_y(app, h, "Title");
        h.move(120, title);
        if (c.finger)
            h.touch(true);
        else
            h.button(true);
        // The limit of 0.6 s is 36 frames. The cases lie on either side of it with 30 and 42, so a
        // frame more or less does not decide the result.
        frames(app, h, 1 + c.held_frames);
        // The layer being dragged is kept in the toolkit's memory under this key, not in the app's
        // state. An absent value means that no drag is going on.
        const auto drag = h.memory.get<NodeId>(ui_support::key_id("layer_drag"));
        EXPECT_EQ(drag.has_value(), c.dragging) << c.what;
        if (drag) EXPECT_EQ(*drag, f.title) << c.what;
        // The ghost repeats the layer's name beside the pointer, so during a drag the text is
        // found twice.
        EXPECT_EQ(texts(h, "Title").size(), c.dragging ? 2u : 1u) << c.what << ": the row, and the ghost";
        if (c.finger)
            h.touch(false);
        else
            h.button(false);
        frames(app, h, 3);
        EXPECT_FALSE(h.memory.get<NodeId>(ui_support::key_id("layer_drag"))) << c.what;
        // Released in place: nothing moved, and the next press starts its own count.
        h.button(true);
        // 13 frames are about 0.2 s. If the count went on from the first press, the case held for
        // 30 frames would reach 43, past the 36 that start a drag.
        frames(app, h, 13);
        EXPECT_FALSE(h.memory.get<NodeId>(ui_support::key_id("layer_drag"))) << c.what << ": again 0.2 s";
        h.button(false);
        frames(app, h, 2);
        const auto& doc = *(*engine::current_tab(app.session))->document;
        // The children are listed from the bottom up. This is the order the fixture made, so
        // picking Title up and releasing it in place changed nothing.
        EXPECT_EQ(doc.nodes.find(doc.pages[0])->children, (std::vector<NodeId>{f.card, f.title})) << c.what;
    }
}

TEST(LeftPanelDrawn, PageRowsSelectAndTheirMenuDuplicates) {
    Fixture f;
    const NodeId second = f.b.add_page("Second");
    AppState app = f.app();
    testing::HeadlessUi h(260, 700);
    const float y = row_y(app, h, "Second");
    h.click(120, y);
    frames(app, h, 3);
    EXPECT_EQ((*engine::current_tab(app.session))->page, second);
    // A click on a page row must not leave the keyboard with the layer tree, where the arrow keys
    // would move through layers.
    EXPECT_FALSE(app.left_panel.layer_tree_focused);
    h.move(120, y);
    h.button(true, 1);
    h.button(false, 1);
    frames(app, h, 3);
    const auto entry = texts(h, "Duplicate page");
    ASSERT_EQ(entry.size(), 1u);
    // The entry is clicked just inside the left edge of its text, at its middle height, using the
    // shapes from the frame that drew the open menu.
    h.click(entry[0]->rect.x0 + 4, (entry[0]->rect.y0 + entry[0]->rect.y1) / 2);
    frames(app, h, 3);
    // The fixture's page, "Second" and the copy make three.
    EXPECT_EQ((*engine::current_tab(app.session))->document->pages.size(), 3u);
    EXPECT_TRUE(texts(h, "Duplicate page").empty());
}

// A page row's menu opens on a secondary click or on a finger held on the row; a tap only selects the
// page. "Rename page" opens the rename field on a copy of the page's name, "Delete page" removes it.
TEST(LeftPanelDrawn, APageRowsMenuOpensOnASecondaryClickOrALongTouch) {
    struct Case {
        std::string_view what;
        bool finger;
        int held_frames;         // 60 a second
        std::string_view entry;  // chosen in the menu; none: no menu opened
    };
    for (const Case& c : {Case{"a secondary click", false, 0, "Rename page"},
                          Case{"held 0.6 s", true, 36, "Delete page"}, Case{"a tap", true, 6, ""}}) {
        Fixture f;
        const NodeId second = f.b.add_page("Second");
        AppState app = f.app();
        testing::HeadlessUi h(260, 700);
        const float y = row_y(app, h, "Second");
        h.move(120, y);
        if (c.finger) {
            h.touch(true);
            frames(app, h, 1 + c.held_frames);
            h.touch(false);
        } else {
            h.button(true, 1);
            h.button(false, 1);
        }
        frames(app, h, 3);
        // The tap expects no menu, so it looks for an entry that an open menu would show and
        // expects to find none.
        const auto entry = texts(h, c.entry.empty() ? "Duplicate page" : c.entry);
        ASSERT_EQ(entry.size(), c.entry.empty() ? 0u : 1u) << c.what;
        // This reference is read only before an entry is chosen. After that the tab is fetched
        // again, because the command may have replaced what it leads to.
        const auto& tab = **engine::current_tab(app.session);
        if (c.entry.empty()) {
            EXPECT_EQ(tab.page, second) << c.what;
            continue;
        }
        EXPECT_NE(tab.page, second) << c.what << ": the menu does not switch pages";
        h.click(entry[0]->rect.x0 + 4, (entry[0]->rect.y0 + entry[0]->rect.y1) / 2);
        frames(app, h, 3);
        if (c.entry == "Rename page")
            EXPECT_EQ(app.left_panel.page_rename, (std::optional<PageRename>(PageRename{second, "Second"})));
        else
            EXPECT_EQ((*engine::current_tab(app.session))->document->pages.size(), 1u) << c.what;
        EXPECT_TRUE(texts(h, c.entry).empty()) << c.what << ": closed";
    }
}

// Presses at `from`, moves in steps to `to`, holds there `hold` frames, releases.
void drag(AppState& app, testing::HeadlessUi& h, ui_support::Point from, ui_support::Point to, int hold = 1) {
    h.move(from.x, from.y);
    h.button(true);
    frames(app, h, 2);
    // The way is split into eight moves with a frame after each, so the panel sees a drag and the
    // rows passed over. For a distance of 80 that is 10 per frame.
    const int steps = 8;
    for (int i = 1; i <= steps; ++i) {
        h.move(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps);
        frames(app, h, 1);
    }
    // The pointer rests here with the button still down. Callers use this for the time that opens
    // a folded group, at 60 frames a second.
    frames(app, h, hold);
    h.button(false);
    frames(app, h, 2);
}

TEST(LeftPanelDrawn, ACollapsedGroupHeldOverDuringADragExpands) {
    Fixture f;
    AppState app = f.app();
    testing::HeadlessUi h(260, 700);
    const float title = row_y(app, h, "Title"), card = row_y(app, h, "Card");
    // 0.3 s over the frame's middle: still folded.
    drag(app, h, {120, title}, {120, card}, 18);
    EXPECT_FALSE(app.left_panel.expanded_layers.count(f.card));
    // The first drag did drop Title inside Card. Undoing it puts Title back as a row on the page,
    // so the second drag can start from the same layout.
    run_ui_steps(app, std::vector<UiStep>{Command{"edit.undo", json::Json::object(), CommandMode::ui}});
    // Past 0.6 s: it opens while the pointer rests there.
    drag(app, h, {120, row_y(app, h, "Title")}, {120, row_y(app, h, "Card")}, 45);
    // 45 frames are 0.75 s, enough to pass the limit; the 18 of the first drag were 0.3 s.
    EXPECT_TRUE(app.left_panel.expanded_layers.count(f.card));
}

TEST(LeftPanelDrawn, PageRowsReorderByDragUnlessReleasedOutside) {
    testing::PanelInputBuilder b("Doc");
    b.add_page("Second");
    b.add_page("Third");
    AppState app = app_state_new(testing::session_for(b.build()), PlatformServices{});
    testing::HeadlessUi h(260, 700);
    // Both drags use these positions. That works because the first drag is cancelled and leaves
    // Page 1 in the top row.
    const float first = row_y(app, h, "Page 1"), third = row_y(app, h, "Third");
    // The document is fetched from the session on each call, so the names reflect the latest
    // command and not the state when the test began.
    const auto names = [&] {
        std::vector<std::string> out;
        const auto& doc = *(*engine::current_tab(app.session))->document;
        for (NodeId id : doc.pages)
            out.push_back(doc.nodes.find(id)->name);
        return out;
    };
    // Released far below the list: cancelled.
    drag(app, h, {120, first}, {120, third + 200});
    EXPECT_EQ(names(), (std::vector<std::string>{"Page 1", "Second", "Third"}));
    // Below the last row's centre: to the end, index n - 1.
    drag(app, h, {120, first}, {120, third + 10});
    // The drop lies below all three centres, which gives slot 3. Page 1 came from row 0, so
    // page_move_index turns that into index 2, the end of the list.
    EXPECT_EQ(names(), (std::vector<std::string>{"Second", "Third", "Page 1"}));
}

TEST(LeftPanelDrawn, ALayerDroppedOnAnotherPageMovesTheSelectionWithANotice) {
    Fixture f;
    f.b.add_page("Archive");
    f.b.select({f.title, f.card});
    AppState app = f.app();
    testing::HeadlessUi h(260, 700);
    const float title = row_y(app, h, "Title"), archive = row_y(app, h, "Archive");
    // Only Title is dragged, but Card is selected with it and must go too. The source page
    // therefore ends up empty and not just one layer shorter.
    drag(app, h, {120, title}, {120, archive});
    const auto& doc = *(*engine::current_tab(app.session))->document;
    EXPECT_TRUE(doc.nodes.find(f.b.page())->children.empty());
    EXPECT_EQ(app.status.text, "Moved to Archive");
}

// Frames as the window runs them: the accessibility pass first, then the panel.
void passes(AppState& app, testing::HeadlessUi& h, int n) {
    for (int i = 0; i < n; ++i)
        h.frame([&](ui_support::Ui& ui) {
            a11y_frame_pass(app, ui.memory(), h.last_input);
            left_panel(app, ui, kPanel);
        });
}

// Returns the first node with this role and label, or null. The pointer leads into the tree kept
// in the memory, so look the node up again after further frames, as the test below does.
const TreeNode* tree_node(testing::HeadlessUi& h, TreeRole role, std::string_view label) {
    for (const auto& [id, node] : frame_access_tree(h.memory).nodes)
        if (node.role == role && node.label == label) return &node;
    return nullptr;
}

TEST(LeftPanelDrawn, LayerRowsAreTreeItemsThatAnAccessActionSelects) {
    Fixture f;
    f.b.node(f.bg).visible = false;
    f.b.node(f.bg).locked = true;
    // Selecting Inner also opens Card, so the rows of Inner and Bg exist although the test does
    // not expand anything itself.
    f.b.select({f.inner});
    AppState app = f.app();
    testing::HeadlessUi h(260, 700);
    // The access tree is switched on before the first frame, so that the rows are entered into it
    // as they are drawn.
    set_access_tree_active(h.memory, true);
    passes(app, h, 2);
    struct Case {
        std::string_view label;
        std::uint32_t level;
        // An empty value marks a row that cannot be expanded. It is not the same as false, which
        // stands for a group that is folded.
        std::optional<bool> expanded;
        bool selected;
        std::string_view description;
    };
    for (const Case& c : {Case{"Card", 1, true, false, "Frame"}, Case{"Inner", 2, false, true, "Group"},
                          Case{"Bg", 2, std::nullopt, false, "Rectangle, hidden, locked"},
                          Case{"Title", 1, std::nullopt, false, "Text"}}) {
        const TreeNode* n = tree_node(h, TreeRole::tree_item, c.label);
        ASSERT_NE(n, nullptr) << c.label;
        EXPECT_EQ(n->level, c.level) << c.label;
        EXPECT_EQ(n->expanded, c.expanded) << c.label;
        EXPECT_EQ(n->selected, c.selected) << c.label;
        EXPECT_EQ(n->description, c.description) << c.label;
    }
    // The disclosure triangles and the shown toggles are named buttons with their states.
    EXPECT_NE(tree_node(h, TreeRole::button, "Collapse"), nullptr);
    // Card is open and Inner is folded, so both wordings of the triangle's label occur in this
    // tree.
    EXPECT_NE(tree_node(h, TreeRole::button, "Expand"), nullptr);
    // Bg is the hidden layer, and its eye is a toggle named after that state: it counts as on
    // while the layer is hidden.
    const TreeNode* eye = tree_node(h, TreeRole::button, "Hidden");
    ASSERT_NE(eye, nullptr);
    EXPECT_EQ(eye->toggled, Toggled::on);
    // The row is the layer list's focus candidate: the last selected layer's row.
    const KeyboardNav& nav = keyboard_nav(h.memory);
    EXPECT_EQ(nav.regions_now.layers_focus_id, ui_support::keyed_number("layer_row", f.inner));
    ASSERT_TRUE(nav.nodes_last.count(ui_support::keyed_number("layer_row", f.inner)));
    EXPECT_EQ(nav.nodes_last.at(ui_support::keyed_number("layer_row", f.inner)).role, AccessRole::tree_item);

    // An access client's action is a click at the node's centre: it selects the row.
    const TreeNode* title = tree_node(h, TreeRole::tree_item, "Title");
    ASSERT_NE(title, nullptr);
    // The events enter through the ordinary input queue, so the action takes the same way as a
    // mouse click and needs no code of its own in the panel.
    for (const ui_support::InputEvent& e : click_events(title->bounds))
        h.queue.push(e);
    passes(app, h, 3);
    EXPECT_EQ(engine::selected_ids(app.session), (std::vector<NodeId>{f.title}));
    title = tree_node(h, TreeRole::tree_item, "Title");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->selected, true);
}

TEST(LeftPanelDrawn, EndingARenameGivesTheKeyboardBackToItsRow) {
    for (const std::string_view key : {"Enter", "Escape"}) {
        Fixture f;
        f.b.select({f.title});
        AppState app = f.app();
        testing::HeadlessUi h(260, 700);
        passes(app, h, 1);
        app.left_panel.layer_rename = LayerRename{f.title, RenamePhase::starting};
        // The first frame turns the starting phase into an open field, and by the end of the
        // second the field has the keyboard, which the check on the focus relies on.
        passes(app, h, 2);
        const auto focus = [&] {
            return h.memory.get<ui_support::WidgetId>(ui_support::key_id("brendosta_focus"));
        };
        ASSERT_TRUE(app.left_panel.layer_rename) << key;
        ASSERT_NE(focus(), ui_support::keyed_number("layer_row", f.title)) << key;
        // Unlike in the header's test, no key selects the old name first: the typed text alone
        // becomes the new one.
        h.type("Heading");
        passes(app, h, 1);
        h.key(key);
        passes(app, h, 3);
        EXPECT_FALSE(app.left_panel.layer_rename) << key;
        // However the rename ends, the focus returns to the row. Without this the arrow keys would
        // have no row to go on from after Enter or Escape.
        EXPECT_EQ(focus(), ui_support::keyed_number("layer_row", f.title)) << key;
        EXPECT_EQ(keyboard_nav(h.memory).current_region, Region::layers) << key;
        const model::Node* n = (*engine::current_tab(app.session))->document->nodes.find(f.title);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(n->name, key == "Enter" ? "Heading" : "Title") << key;
    }
}

// Frames as the window runs them for the layers side: the pass, the left panel in its region beside the
// canvas, then the end of the frame.
void region_passes(AppState& app, testing::HeadlessUi& h, int n) {
    for (int i = 0; i < n; ++i)
        h.frame([&](ui_support::Ui& ui) {
            a11y_frame_pass(app, ui.memory(), h.last_input);
            record_region(ui.memory(), Region::layers, kPanel);
            // The canvas begins where the panel ends, at 260, and reaches to 1000, the width of
            // the surface used with this helper. Moving between regions needs more than one to be
            // recorded.
            record_region(ui.memory(), Region::canvas, {260, 0, 1000, 700});
            left_panel(app, ui, kPanel);
            a11y_frame_end(app, ui.memory());
        });
}

TEST(LeftPanelDrawn, TheKeyboardMovesTheSelectionThroughTheRowsAndTheFocusFollows) {
    Fixture f;
    f.b.select({f.card});
    AppState app = f.app();
    install_layer_tree_requests(app);
    testing::HeadlessUi h(1000, 700);
    const auto focus = [&] {
        return h.memory.get<ui_support::WidgetId>(ui_support::key_id("brendosta_focus"));
    };
    const auto row = [](NodeId id) { return ui_support::keyed_number("layer_row", id); };
    const auto selected = [&] { return engine::selected_ids(app.session); };
    region_passes(app, h, 2);
    // One step backwards goes to the layers region, and the focus lands on the row of the selected
    // Card, not on the top row.
    run_ui_request(app, "focus.region", json::Json{{"step", -1}});
    region_passes(app, h, 1);
    ASSERT_EQ(keyboard_nav(h.memory).current_region, Region::layers);
    ASSERT_EQ(focus(), row(f.card));
    // Right expands the card, Down goes to its first child, Shift extends, and the focus comes along to
    // the selected row.
    struct Step {
        std::string_view key;
        bool shift;
        std::vector<NodeId> selection;
    };
    // The rows: Title, Card, then (once expanded) Inner and Bg.
    for (const Step& s :
         {Step{"Right", false, {f.card}}, Step{"Down", false, {f.inner}}, Step{"Down", true, {f.inner, f.bg}},
          Step{"Up", false, {f.inner}}, Step{"Up", false, {f.card}}}) {
        h.key(s.key, s.shift);
        region_passes(app, h, 1);
        // The first frame takes the key and notes it as used; the selection and the focus are
        // checked after a second one, when the panel has been drawn with the result.
        EXPECT_EQ(keyboard_nav(h.memory).taken_keys, std::vector<std::string>{std::string(s.key)}) << s.key;
        region_passes(app, h, 1);
        EXPECT_EQ(selected(), s.selection) << s.key;
        // After a range the focus is on the layer selected last. Shift+Down leaves it on Bg, and
        // so the plain Up that follows goes to Inner.
        EXPECT_EQ(focus(), row(s.selection.back())) << s.key;
    }
    EXPECT_TRUE(app.left_panel.expanded_layers.count(f.card));
    // Enter and Space select the focused row when the selection is elsewhere.
    for (std::string_view key : {"Enter", "Space"}) {
        ASSERT_TRUE(run_ui_command(app, "select.set",
                                   json::Json{{"ids", json::Json::array({json::json_uint(f.title)})}}));
        region_passes(app, h, 1);
        // A selection made by a command does not pull the focus along: Title is selected while the
        // focus stays on Card's row. That gives Enter and Space something to change.
        ASSERT_EQ(focus(), row(f.card)) << key;
        h.key(key);
        region_passes(app, h, 2);
        EXPECT_EQ(selected(), std::vector<NodeId>{f.card}) << key;
    }
    // An open context menu has the arrows.
    app.context_menu = AppState::ContextMenu{.x = 40, .y = 40, .ids = {f.card}};
    h.key("Down");
    region_passes(app, h, 1);
    // The tree must leave the key alone while the menu is open, or Down would move through the
    // menu and change the selection behind it at once.
    EXPECT_TRUE(keyboard_nav(h.memory).taken_keys.empty());
    app.context_menu.reset();
    region_passes(app, h, 1);
    EXPECT_EQ(selected(), std::vector<NodeId>{f.card});
    // The rename chord renames the selected layer in place; its text then has the arrows.
    h.key("F2");
    region_passes(app, h, 2);
    ASSERT_TRUE(app.left_panel.layer_rename);
    EXPECT_EQ(app.left_panel.layer_rename->id, f.card);
    h.key("Up");
    region_passes(app, h, 1);
    // With the rename field open, Up belongs to the text. The tree does not take the key, the
    // selection stays on Card, and the field is still open afterwards.
    EXPECT_TRUE(keyboard_nav(h.memory).taken_keys.empty());
    region_passes(app, h, 1);
    EXPECT_EQ(selected(), std::vector<NodeId>{f.card});
    EXPECT_TRUE(app.left_panel.layer_rename);
}

}  // namespace
}  // namespace brendosta::ui
