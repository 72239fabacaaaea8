// The style picker's model and actions: placement, default names, folders and search, the commands its
// actions send, the shared style of a selection, the text style fields and the local styles list.
#include <gtest/gtest.h>

#include "engine/session.h"
#include "model/node.h"
#include "ui/panels/color_picker/selection_colors.h"
#include "ui/panels/styles/style_picker_actions.h"
#include "ui/panels/styles/style_picker_model.h"
#include "ui/state/app_state.h"
#include "ui/testing/panel_builders.h"
#include "ui/testing/panel_expectations.h"

namespace brendosta::ui {
namespace {

using testing::JsonEq;

// Every style made here holds the same opaque red paint, so the tests tell them apart by id and
// name alone. The StylePaint kind is what makes them count for fills and strokes.
model::Style paint_style(std::string id, std::string name) {
    model::Style s;
    s.id = std::move(id);
    s.name = std::move(name);
    s.kind = model::StylePaint{{model::paint_solid({1, 0, 0, 1})}};
    return s;
}

// Sets only the font size and leaves the rest at its defaults. It supplies the style of another
// kind that a list of fill styles has to leave out.
model::Style text_style(std::string id, std::string name) {
    model::Style s;
    s.id = std::move(id);
    s.name = std::move(name);
    model::TextStyle t;
    t.font_size = 16;
    s.kind = model::StyleText{t};
    return s;
}

// Gives full names, folder prefix included. The pointers are borrowed, so the styles behind them
// must still be alive and unmoved when this is called.
std::vector<std::string> names(const std::vector<const model::Style*>& styles) {
    std::vector<std::string> out;
    for (const model::Style* s : styles)
        out.push_back(s->name);
    return out;
}

// Without an opener the left edge is counted back from the window's right: 1400 - 240 - 272 = 888.
// The top follows the requested y, but is kept between 48 and the window height less 460.
TEST(StylePickerPlacement, LeftOfThePanelsAndClampedVertically) {
    PopupPlacement p = style_picker_position(0, 1400, 900, 240, false, 140);
    EXPECT_EQ(p.x, 1400 - 240 - 272);
    EXPECT_EQ(p.y, 140);
    // The set flag moves the picker a further 260 to the left, to 628.
    EXPECT_EQ(style_picker_position(0, 1400, 900, 240, true, 140).x, 1400 - 240 - 272 - 260);
    EXPECT_EQ(style_picker_position(0, 1400, 900, 240, false, 10).y, 48);
    // 900 - 460 = 440 is the lowest top allowed. At a height of 400 that limit would be -60, below
    // the minimum of 48, so the minimum has to win.
    EXPECT_EQ(style_picker_position(0, 1400, 900, 240, false, 800).y, 440);
    // A window shorter than 508 keeps the top at 48.
    EXPECT_EQ(style_picker_position(0, 1400, 400, 240, false, 300).y, 48);
}

// Opened by a click at (x, y), the 300-high picker sits right-aligned above its opener (below it without
// the room): by its opener, not across the canvas, and off the rows it styles.
TEST(StylePickerPlacement, ByItsOpener) {
    // The right edge is the click's x plus 12, at most 1396, and the left edge lies 256 before it.
    // A click at 1370 gives 1382 - 256 = 1126, while 1395 + 12 = 1407 is cut to 1396. Above the
    // opener the top is y - 16 - 300, so 600 gives 284. For y = 200 that would be -116, so the
    // picker goes to 200 + 16 instead.
    const struct {
        float x, y;
        std::optional<float> colour_left;
        PopupPlacement at;
    } cases[] = {
        {1370, 600, std::nullopt, {1382 - 256, 600 - 16 - 300}},  // a section's styles button
        {1395, 600, std::nullopt, {1396 - 256, 284}},             // inside the window's right edge
        {1370, 200, std::nullopt, {1382 - 256, 216}},             // no room above: below it
        {1370, 800, std::nullopt, {1382 - 256, 484}},             // room above, none below
        {1370, 600, 1100, {1100 - 8 - 256, 284}},                 // beside an open colour picker
        {100, 600, std::nullopt, {4, 284}},                       // never past the window's left edge
    };
    for (const auto& c : cases) {
        // The requested y is 12 above the click, while the expected tops are written from the
        // click itself. For a click at 600 the call gets 588, and 284 leaves a gap of 4 between
        // the picker's bottom and that y. The flag is set exactly when a colour picker's left edge
        // is given, so the two arguments agree.
        const PopupPlacement p = style_picker_position(0, 1400, 900, 240, c.colour_left.has_value(), c.y - 12,
                                                       c.x, c.colour_left, 300);
        EXPECT_EQ(p.x, c.at.x) << c.x << "," << c.y;
        EXPECT_EQ(p.y, c.at.y) << c.x << "," << c.y;
    }
}

TEST(StyleNames, DefaultNamesLeavesAndFolders) {
    model::Document doc;
    // The names leave a gap at 2, so the next name shows that the lowest free number is taken:
    // neither the count plus one, which is in use, nor the highest plus one.
    doc.styles = model::StyleList({paint_style("S:1", "Color 1"), paint_style("S:2", "Color 3")});
    EXPECT_EQ(next_free_style_name(doc.styles, "Color"), "Color 2");
    EXPECT_EQ(next_free_style_name(doc.styles, "Text"), "Text 1");
    EXPECT_EQ(style_leaf_name("Colors/Brand/Primary"), "Primary");
    // The folder is everything before the last slash, so nested folders stay one path and are not
    // split into levels.
    EXPECT_EQ(style_folder("Colors/Brand/Primary"), "Colors/Brand");
    EXPECT_EQ(folder_header_text("Colors/Brand"), "Colors / Brand");
    // Spaces are trimmed at the ends of the folder and of the leaf, but those around an inner
    // slash stay. "Brand / Blog" and "Brand/Blog" are therefore different folder strings.
    EXPECT_EQ(style_folder(" Brand / Blog / Hero"), "Brand / Blog");
    EXPECT_EQ(style_leaf_name(" Brand / Blog / Hero"), "Hero");
    EXPECT_EQ(style_leaf_name("Plain"), "Plain");
    model::TextStyle t;
    t.font_size = 16;
    // A text style whose line height was never set reads as Auto.
    EXPECT_EQ(text_style_summary(t), "16/Auto");
    // Sizes are rounded to two decimals, 13.456 to 13.46, and whole numbers such as 150 print
    // without any.
    t.font_size = 13.456;
    t.line_height = model::LineHeightPercent{150};
    EXPECT_EQ(text_style_summary(t), "13.46/150%");
}

TEST(StyleFolders, EmptyFolderFirstThenByFirstStyle) {
    // Folder b is met first and its two styles are not neighbours. This shows that the empty
    // folder still leads, and that b gathers styles 1 and 3 in list order.
    const std::vector<model::Style> styles = {paint_style("1", "b/x"), paint_style("2", "a"),
                                              paint_style("3", "b/y"), paint_style("4", "c/z")};
    std::vector<const model::Style*> ptrs;
    // The loop variable must be a reference: the address of a copy would dangle after each pass.
    for (const model::Style& s : styles)
        ptrs.push_back(&s);
    const std::vector<StyleFolder> folders = style_folders(ptrs);
    ASSERT_EQ(folders.size(), 3u);
    EXPECT_EQ(folders[0].path, "");
    EXPECT_EQ(names(folders[0].styles), (std::vector<std::string>{"a"}));
    EXPECT_EQ(folders[1].path, "b");
    EXPECT_EQ(names(folders[1].styles), (std::vector<std::string>{"b/x", "b/y"}));
    EXPECT_EQ(folders[2].path, "c");
    // The library prefix keeps a library's folder b apart from the file's own folder b, so that
    // collapsing one leaves the other open.
    EXPECT_EQ(folder_key(std::string("lib"), "b"), "lib/b");
    EXPECT_EQ(folder_key(std::nullopt, "b"), "b");
}

TEST(StyleSearch, CaseIgnoredAnywhereInTheName) {
    // The query is trimmed and its case evened out once, before the names are matched against it.
    // A query of spaces alone becomes empty and matches every name.
    const std::string q = picker_query("  BLU ");
    EXPECT_TRUE(name_matches_query("dark blue", q));
    EXPECT_FALSE(name_matches_query("red", q));
    EXPECT_TRUE(name_matches_query("anything", picker_query("   ")));
}

TEST(StyleList, EmptyTextsAndGrid) {
    model::Document doc;
    EXPECT_EQ(empty_list_text(doc, StylePickerKind::fill),
              "No styles yet. Click + to create one from the selection.");
    EXPECT_EQ(empty_list_text(doc, StylePickerKind::text),
              "No text styles yet. Click + to create one from the selected text.");
    doc.styles = model::StyleList({paint_style("S:1", "Red")});
    // The file now has a paint style of its own, so an empty list can only come from the search.
    // Strokes draw on the same paint styles as fills, which is why Red counts here.
    EXPECT_EQ(empty_list_text(doc, StylePickerKind::stroke), "No matching styles");
    // A linked library copy is not the file's own.
    model::Libraries libs;
    // This entry names S:1 as the linked copy. That leaves the file with no style of its own, and
    // the text goes back to the invitation to create one.
    libs.styles.push_back({"lib", "k", "S:1", 1});
    doc.libraries = std::make_shared<model::Libraries>(libs);
    EXPECT_EQ(empty_list_text(doc, StylePickerKind::fill),
              "No styles yet. Click + to create one from the selection.");
    EXPECT_EQ(grid_layout(true).columns, 3u);
    EXPECT_EQ(grid_layout(true).width, 54);
    EXPECT_EQ(grid_layout(false).columns, 7u);
    // Effect and grid styles stay a list even with the grid view switched on.
    // StylePickerKind::grid is a kind of style, not that view.
    EXPECT_FALSE(shows_grid(StylePickerKind::effect, true));
    EXPECT_FALSE(shows_grid(StylePickerKind::grid, true));
    EXPECT_TRUE(shows_grid(StylePickerKind::text, true));
}

TEST(StyleApply, LocalStrokeAndLibraryText) {
    const NodeId ids[] = {4, 9};
    // Without a library the command is style.apply, and the picker's kind travels as the target,
    // since one paint style can go on a fill or a stroke.
    const Command local = style_apply_command({"S:3", std::nullopt}, ids, StylePickerKind::stroke);
    EXPECT_EQ(local.id, "style.apply");
    EXPECT_THAT(local.params,
                JsonEq(json::Json{{"ids", json::Json::array({json::json_uint(4), json::json_uint(9)})},
                                  {"style", "S:3"},
                                  {"target", "stroke"}}));
    // A library id switches to the library's own command. Its parameters have no target, so the
    // text kind passed here does not show up in them.
    const Command library = style_apply_command({"S:7", std::string("lib-1")}, ids, StylePickerKind::text);
    EXPECT_EQ(library.id, "library.applyStyle");
    EXPECT_THAT(library.params,
                JsonEq(json::Json{{"library", "lib-1"},
                                  {"style", "S:7"},
                                  {"ids", json::Json::array({json::json_uint(4), json::json_uint(9)})}}));
}

TEST(StyleEditCommit, OnlyWhatChanged) {
    model::Document doc;
    model::Style s = paint_style("S:1", "Brand");
    s.description = "old";
    doc.styles = model::StyleList({s});
    // A blank name never replaces the old one, and the description is unchanged, so nothing is
    // left to send.
    EXPECT_FALSE(commit_style_edit(doc, {"S:1", "   ", "old", false}));
    // An unknown style gives no command, even though both fields hold new values.
    EXPECT_FALSE(commit_style_edit(doc, {"S:404", "New", "x", false}));
    const auto description = commit_style_edit(doc, {"S:1", "Brand", "new", false});
    ASSERT_TRUE(description);
    // The name equals the stored one, so it is left out and only the description is sent.
    EXPECT_THAT(description->params, JsonEq(json::Json{{"style", "S:1"}, {"description", "new"}}));
    // Found by name; the key travels as typed.
    const auto by_name = commit_style_edit(doc, {"Brand", " Accent ", "old", false});
    ASSERT_TRUE(by_name);
    EXPECT_THAT(by_name->params, JsonEq(json::Json{{"style", "Brand"}, {"name", "Accent"}}));
}

TEST(TextStyleFields, LineHeightAndLetterSpacingTexts) {
    // The word auto is accepted in any case, a number with a percent sign is relative, and a bare
    // number is pixels once the spaces around it are trimmed.
    EXPECT_EQ(parse_style_line_height("AUTO"), (std::optional<model::LineHeight>(model::LineHeightAuto{})));
    EXPECT_EQ(parse_style_line_height("150%"),
              (std::optional<model::LineHeight>(model::LineHeightPercent{150})));
    EXPECT_EQ(parse_style_line_height(" 24 "),
              (std::optional<model::LineHeight>(model::LineHeightPixels{24})));
    // The whole text has to match: a word that merely starts with auto is refused.
    EXPECT_FALSE(parse_style_line_height("autos"));
    EXPECT_FALSE(parse_style_line_height("abc"));
    EXPECT_EQ(parse_style_letter_spacing("2%"),
              (std::optional<model::LetterSpacing>(model::LetterSpacingPercent{2})));
    // Letter spacing has no automatic value, so the word that line height accepts is refused here.
    EXPECT_FALSE(parse_style_letter_spacing("auto"));
}

// Two rectangles and two paint styles, with no style applied to either node. The names leave Color
// 2 free for the test that creates a style. The builder stays in the rig so that a test can still
// change nodes before it builds its input.
struct StyledRig {
    testing::PanelInputBuilder b;
    NodeId a = 0, c = 0;
    StyledRig() {
        a = b.add(model::Rectangle{}, "A");
        c = b.add(model::Rectangle{}, "C", 200);
        b.document().styles =
            model::StyleList({paint_style("S:1", "Color 1"), paint_style("S:2", "Color 3")});
    }
};

TEST(CommonAppliedStyle, SharedMixedAndNone) {
    StyledRig r;
    // A reference into the builder, so the changes made through node() below are seen by the later
    // checks.
    model::Document& doc = r.b.document();
    const NodeId both[] = {r.a, r.c};
    EXPECT_EQ(common_applied_style(doc, both, StylePickerKind::fill), (StyleRowState{NoStyle{}}));
    r.b.node(r.a).styles->fill = "S:1";
    // One node with a style and one without count as mixed; an unstyled node is not skipped.
    EXPECT_EQ(common_applied_style(doc, both, StylePickerKind::fill), (StyleRowState{MixedStyles{}}));
    r.b.node(r.c).styles->fill = "S:1";
    EXPECT_EQ(common_applied_style(doc, both, StylePickerKind::fill), (StyleRowState{SharedStyle{"S:1"}}));
    const NodeId missing[] = {999};
    // An id without a node reads as mixed rather than as having no style.
    EXPECT_EQ(common_applied_style(doc, missing, StylePickerKind::fill), (StyleRowState{MixedStyles{}}));
}

TEST(CommonAppliedStyle, TextRunsAndTheEditedRange) {
    testing::PanelInputBuilder b;
    const NodeId t = b.add(model::Text{}, "T");
    model::TextData data;
    data.characters = "abcdef";
    // Runs are half-open ranges that meet at 3: "abc" has the first style and "def" the second.
    data.runs = {{0, 3, {}}, {3, 6, {}}};
    data.runs[0].style.style_id = "S:1";
    data.runs[1].style.style_id = "S:2";
    // The text data goes into the node only now, after both runs have their style ids.
    b.node(t).kind = model::Text{data};
    const NodeId ids[] = {t};
    EXPECT_EQ(common_applied_style(b.document(), ids, StylePickerKind::text), (StyleRowState{MixedStyles{}}));
    // With a range, only the runs it touches count. 0 to 2 stays inside the first run, while 2 to
    // 4 crosses the border at 3 and is mixed again.
    EXPECT_EQ(common_applied_style(b.document(), ids, StylePickerKind::text, TextSelection{t, 0, 2}),
              (StyleRowState{SharedStyle{"S:1"}}));
    EXPECT_EQ(common_applied_style(b.document(), ids, StylePickerKind::text, TextSelection{t, 2, 4}),
              (StyleRowState{MixedStyles{}}));
}

TEST(StylePickerActions, CreateOpensTheEditViewOnTheNewStyle) {
    StyledRig r;
    AppState app = app_state_new(testing::session_for(r.b.select({r.a}).build()), PlatformServices{});
    StylePickerRequest req;
    req.ids = {r.a};
    req.kind = StylePickerKind::stroke;
    // False means that the picker stays open, here to show the edit view. Color 2 is the first
    // free name between the rig's Color 1 and Color 3, and strokes use the same base name as
    // fills.
    EXPECT_FALSE(run_style_picker_action(app, req, PickCreate{}));
    ASSERT_TRUE(req.edit);
    EXPECT_EQ(req.edit->name, "Color 2");
    EXPECT_TRUE(req.edit->is_new);
    // Looking the style up by the edit's id shows that the view points at a style really present
    // in the document.
    const model::Style* made = find_style(*active_tab(app)->document, req.edit->id);
    ASSERT_TRUE(made);
    EXPECT_EQ(made->name, "Color 2");
}

TEST(StylePickerActions, ApplySavesAPendingNameFirstAndCloses) {
    StyledRig r;
    AppState app = app_state_new(testing::session_for(r.b.select({r.a}).build()), PlatformServices{});
    StylePickerRequest req;
    req.ids = {r.a};
    // The pending edit is on S:2 while S:1 is applied. Applying closes the picker, so a rename not
    // saved before that would be lost. The empty description matches the style's own, which leaves
    // only the name to send.
    req.edit = StyleEdit{"S:2", "Renamed", "", false};
    EXPECT_TRUE(run_style_picker_action(app, req, PickApply{{"S:1", std::nullopt}}));
    // Read after the action, so this is the document with both the rename and the apply in it.
    const model::Document& doc = *active_tab(app)->document;
    EXPECT_TRUE(find_style(doc, "Renamed"));
    EXPECT_EQ(doc.nodes.find(r.a)->styles->fill, std::optional<std::string>("S:1"));
}

TEST(StylePickerActions, ToggleGroupAndView) {
    StyledRig r;
    AppState app = app_state_new(testing::session_for(r.b.build()), PlatformServices{});
    StylePickerRequest req;
    // The key has the form that folder_key gives for a library folder. The set of collapsed
    // folders lives in the app state, so it outlasts a single picker request.
    run_style_picker_action(app, req, PickToggleGroup{"lib/Brand"});
    EXPECT_TRUE(app.collapsed_style_groups.contains("lib/Brand"));
    run_style_picker_action(app, req, PickToggleGroup{"lib/Brand"});
    EXPECT_FALSE(app.collapsed_style_groups.contains("lib/Brand"));
    run_style_picker_action(app, req, PickToggleView{});
    EXPECT_TRUE(app.styles_as_grid);
    run_style_picker_action(app, req, PickEditPaint{"S:1", 0});
    ASSERT_TRUE(app.color_picker_target);
    // The target is the style's id and the index of the paint within it, so the colour picker
    // edits the style itself and not a node.
    EXPECT_EQ(std::get<StylePaintTarget>(*app.color_picker_target), (StylePaintTarget{"S:1", 0}));
}

TEST(LocalStyles, GroupsAndDrops) {
    model::Document doc;
    doc.styles = model::StyleList({paint_style("1", "Brand/Primary"), paint_style("2", "Accent"),
                                   paint_style("3", "Brand/Secondary"), text_style("4", "Body")});
    const std::vector<LocalStyleGroup> groups = local_style_groups(doc, StylePickerKind::fill);
    // Body would fall into the empty folder if the kind were not checked. Being a text style, it
    // is left out.
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].folder, "");
    EXPECT_EQ(names(groups[0].styles), (std::vector<std::string>{"Accent"}));
    EXPECT_EQ(groups[1].folder, "Brand");
    EXPECT_EQ(names(groups[1].styles), (std::vector<std::string>{"Brand/Primary", "Brand/Secondary"}));

    // Drops use indices into the order shown, not the document's. Flattening the groups gives
    // Accent, Brand/Primary, Brand/Secondary, with ids 2, 1, 3.
    std::vector<const model::Style*> order;
    for (const LocalStyleGroup& g : groups)
        order.insert(order.end(), g.styles.begin(), g.styles.end());
    // The last one to the top lands in the first one's folder, before it.
    const auto top = local_style_drop(order, 2, 0);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->id, "style.move");
    // Index 2 is style 3. Dropped at 0 it takes the folder of Accent, which is empty, and is
    // placed before id 2.
    EXPECT_THAT(top->params,
                JsonEq(json::Json{{"styles", json::Json::array({"3"})}, {"folder", ""}, {"before", "2"}}));
    const auto end = local_style_drop(order, 0, 2);
    ASSERT_TRUE(end);
    // At the end no style follows, so "before" is absent and the folder comes from the last style.
    EXPECT_THAT(end->params, JsonEq(json::Json{{"styles", json::Json::array({"2"})}, {"folder", "Brand"}}));
    // A drop on its own place, or on an index past the end, gives no command.
    EXPECT_FALSE(local_style_drop(order, 1, 1));
    EXPECT_FALSE(local_style_drop(order, 0, 9));
    const std::vector<const model::Style*> single = {order[0]};
    EXPECT_FALSE(local_style_drop(single, 0, 0));
}

TEST(SelectionColoursCache, ReorderRecomputesAndATextEditShowsNothingNew) {
    testing::PanelInputBuilder b;
    const NodeId a = b.add(model::Rectangle{}, "A");
    const NodeId c = b.add(model::Rectangle{}, "C", 200);
    b.node(a).fills = {model::paint_solid({1, 0, 0, 1})};
    b.node(c).fills = {model::paint_solid({0, 0, 1, 1})};
    // Each snapshot is a fresh copy behind its own pointer, so an equal document made later still
    // counts as a different snapshot.
    const engine::Snapshot doc = std::make_shared<const model::Document>(b.document());
    std::optional<SelectionColorsCache> cache;
    EXPECT_EQ(selection_colours(cache, doc, {a, c}, 1, false).size(), 2u);
    ASSERT_TRUE(cache);
    EXPECT_EQ(cache->ids, (std::vector<NodeId>{a, c}));
    // The same two nodes in another order miss the cache, and the stored ids take on the new
    // order.
    selection_colours(cache, doc, {c, a}, 1, false);
    EXPECT_EQ(cache->ids, (std::vector<NodeId>{c, a}));
    // A text edit with a new selection: nothing shown, nothing stored.
    EXPECT_TRUE(selection_colours(cache, doc, {a}, 1, true).empty());
    EXPECT_EQ(cache->ids, (std::vector<NodeId>{c, a}));
    // During the edit the cached list stays, whatever the snapshot.
    const engine::Snapshot other = std::make_shared<const model::Document>(b.document());
    // The ids equal the stored ones, order included, so the edit keeps showing both colours. The
    // selection of a alone above did not match and got nothing.
    EXPECT_EQ(selection_colours(cache, other, {c, a}, 1, true).size(), 2u);
}

}  // namespace
}  // namespace brendosta::ui
