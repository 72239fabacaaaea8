// The local variables window as values: sources and the settled selection, groups and their batch
// renames and deletes (replayed on the engine), the table's rows and width, typed cell values, scopes and
// the menus' commands.
#include <gtest/gtest.h>

#include "engine/dispatcher.h"
#include "json/text_reader.h"
#include "ui/panels/variables/variables_window.h"
#include "ui/testing/panel_builders.h"

namespace brendosta::ui {
namespace {

// Literals given here must be valid JSON, since the parse result is dereferenced without a check.
json::Json parse(std::string_view text) {
    return *json::json_value_from_text(text);
}

// Mode ids are built from the collection's id and a position counted from 1, so collection("C",
// "Brand", {"Light", "Dark"}) has the modes C/1 and C/2. Tests below write such ids out by hand
// and break if this scheme changes.
model::Collection collection(std::string id, std::string name, std::vector<std::string> modes = {"Light"}) {
    model::Collection c;
    c.id = std::move(id);
    c.name = std::move(name);
    for (std::size_t i = 0; i < modes.size(); ++i)
        c.modes.push_back({c.id + "/" + std::to_string(i + 1), modes[i]});
    return c;
}

// No values and no scopes are filled in; a test that needs them sets them on the result.
model::Variable variable(std::string id, std::string name, std::string coll,
                         model::VariableType type = model::VariableType::color) {
    model::Variable v;
    v.id = std::move(id);
    v.name = std::move(name);
    v.collection = std::move(coll);
    v.resolved_type = type;
    return v;
}

// Mode ids follow from it too: the only mode of the "Brand" collection is
// VariableCollectionId:1/1.
constexpr std::string_view kBrand = "VariableCollectionId:1";

// One collection "Brand" holding variables of the given names, ids VariableID:1, 2, …
model::Document brand_doc(const std::vector<std::string>& names) {
    model::Document doc;
    doc.name = "Brand";
    doc.variables.collections = std::vector<model::Collection>{collection(std::string(kBrand), "Brand")};
    std::vector<model::Variable> vars;
    for (std::size_t i = 0; i < names.size(); ++i)
        vars.push_back(variable("VariableID:" + std::to_string(i + 1), names[i], std::string(kBrand)));
    doc.variables.variables = vars;
    return doc;
}

// Rows are compared by name and in order, so a test checks filtering and sorting at once without
// caring about pointers.
std::vector<std::string> names(const std::vector<const model::Variable*>& rows) {
    std::vector<std::string> out;
    for (const auto* v : rows)
        out.push_back(v->name);
    return out;
}

// Each case starts from a selection that can't be used as it stands and checks both the returned
// index and the rewritten state.
TEST(VariablesWindow, SelectionSettlesOnTheSources) {
    // No collections: this file, nothing selected.
    model::Document empty;
    VariablesWindowState s;
    // A stale collection must be cleared, not kept, when no source has a collection to offer.
    s.collection = "gone";
    auto sources = variable_sources(empty, {});
    // The file's own source comes first even when it has no collections, so index 0 is valid here.
    EXPECT_EQ(settle_selection(s, sources), 0u);
    EXPECT_FALSE(s.source);
    EXPECT_FALSE(s.collection);

    // A collection named rather than given by id is selected and rewritten to its id.
    model::Document doc = brand_doc({"a"});
    sources = variable_sources(doc, {});
    s = {};
    s.collection = "Brand";
    settle_selection(s, sources);
    EXPECT_EQ(s.collection, std::string(kBrand));

    // A library source that is gone falls back to this file and its first collection.
    s = {};
    // No source has the key lib-1, so there is no candidate and the stale collection id isn't even
    // looked up; the first collection of the first source is taken instead.
    s.source = "lib-1";
    s.collection = "VariableCollectionId:9";
    EXPECT_EQ(settle_selection(s, sources), 0u);
    EXPECT_FALSE(s.source);
    EXPECT_EQ(s.collection, std::string(kBrand));
}

// The library document holds two collections and the file holds a copy of one of them, which
// covers the publishing filter and the filter for imported copies in one set of sources.
TEST(VariablesWindow, LibrarySourcesAndImportedCopies) {
    auto lib_doc = std::make_shared<model::Document>();
    lib_doc->variables.collections =
        std::vector<model::Collection>{collection("C:lib", "Tokens"), collection("C:private", "Private")};
    lib_doc->variables.variables = std::vector<model::Variable>{variable("V:lib", "x", "C:lib")};
    auto published = std::make_shared<model::PublishedLibrary>();
    published->document = lib_doc;
    // The last flag decides: C:lib is published, while C:private stays out of the source although
    // the library document contains it.
    published->manifest.collections = {{"C:lib", "Tokens", 1, true}, {"C:private", "Private", 1, false}};
    const std::vector<LoadedLibrary> libs{{"lib-1", "Kit", published}};

    model::Document doc = brand_doc({"a"});
    // A local copy imported from the library is not one of this file's collections.
    auto records = std::make_shared<model::Libraries>();
    // The third field is the local id. It names the file's own Brand collection, which turns that
    // collection into an imported copy.
    records->collections.push_back({"lib-1", "C:lib", std::string(kBrand), 1});
    doc.libraries = records;
    const auto sources = variable_sources(doc, libs);
    ASSERT_EQ(sources.size(), 2u);
    // Brand was the file's only collection, so its own source is left with an empty list but still
    // stands at index 0.
    EXPECT_TRUE(sources[0].collections.empty());
    ASSERT_EQ(sources[1].collections.size(), 1u);
    EXPECT_EQ(sources[1].collections[0]->id, "C:lib");

    VariablesWindowState s;
    s.source = "Kit";  // by name
    EXPECT_EQ(settle_selection(s, sources), 1u);
    // The name "Kit" has been replaced by the key, and with no collection chosen the first
    // published one was filled in.
    EXPECT_EQ(s.source, std::string("lib-1"));
    EXPECT_EQ(s.collection, std::string("C:lib"));
    const TableNote note = table_note(doc, sources[1], *sources[1].collections[0]);
    EXPECT_EQ(note.kind, TableNoteKind::library);
    EXPECT_EQ(note.name, "Kit");

    // The details window closes on a library source and on a variable that is gone.
    s.details_variable = "a";
    // The file does have a variable "a", so it is the library flag alone that closes the details
    // here.
    EXPECT_FALSE(settle_details(s, doc, true));
    EXPECT_FALSE(s.details_variable);
    s.details_variable = "a";
    ASSERT_TRUE(settle_details(s, doc, false));
    s.details_variable = "missing";
    EXPECT_FALSE(settle_details(s, doc, false));
    EXPECT_FALSE(s.details_variable);
}

// The width loses 80 and is held between 480 and 880; the height loses 120 and is held between 240
// and 480. For 400 x 300 that is 320 and 180, raised to 480 and 240; for 2000 x 1200 it is 1920
// and 1080, cut to 880 and 480. Only 800 x 500 falls between the limits.
TEST(VariablesWindow, WindowSizeIsClamped) {
    const struct {
        float w, h, ew, eh;
    } cases[] = {{400, 300, 480, 240}, {800, 500, 720, 380}, {2000, 1200, 880, 480}};
    for (const auto& c : cases) {
        const auto [w, h] = variables_window_size(c.w, c.h);
        EXPECT_EQ(w, c.ew) << c.w;
        EXPECT_EQ(h, c.eh) << c.h;
    }
}

// Centred until moved; a moved window keeps its header height and 80 px of its width in the area.
TEST(VariablesWindow, MovedWindowKeepsItsHeaderInReach) {
    const ui_support::Rect area{0, 40, 1000, 740};  // the window is 880 x 480, centred at (60, 150)
    const struct {
        std::optional<ui_support::Point> place;
        float x, y;
    } cases[] = {{std::nullopt, 60, 150},
                 {ui_support::Point{100.4f, 200.6f}, 100, 201},
                 {ui_support::Point{-2000, -50}, -800, 40},
                 {ui_support::Point{990, 2000}, 920, 696}};
    // The second case only rounds. In the third, x stops at 0 - 880 + 80 = -800 and y at the
    // area's top, 40. In the fourth, x stops at 1000 - 80 = 920 and y at 740 - 44 = 696.
    for (const auto& c : cases) {
        const ui_support::Rect r = variables_window_frame(area, c.place);
        EXPECT_EQ(r.x0, c.x) << (c.place ? c.place->x : -1);
        EXPECT_EQ(r.y0, c.y) << (c.place ? c.place->y : -1);
        EXPECT_EQ(r.width(), 880);
        EXPECT_EQ(r.height(), 480);
    }
}

// The last case has a gap: "Collection 2" is taken but the plain name is free, so no number is
// added.
TEST(VariablesWindow, NewCollectionNames) {
    const struct {
        std::vector<std::string> taken;
        std::string expected;
    } cases[] = {{{}, "Collection"},
                 {{"Collection", "Collection 2"}, "Collection 3"},
                 {{"Collection 2"}, "Collection"}};
    for (const auto& c : cases) {
        model::Document doc;
        std::vector<model::Collection> list;
        for (std::size_t i = 0; i < c.taken.size(); ++i)
            list.push_back(collection("C:" + std::to_string(i), c.taken[i]));
        doc.variables.collections = list;
        EXPECT_EQ(new_collection_name(doc), c.expected);
        // The command works out the name itself, so it must agree with new_collection_name on the
        // same document.
        EXPECT_TRUE(
            json::json_value_eq(create_collection_command(doc).params,
                                json::Json{{"name", c.expected}, {"modes", json::Json::array({"Mode 1"})}}));
    }
}

TEST(VariablesWindow, GroupsCountTheirSubgroups) {
    const model::Document doc =
        brand_doc({"color/brand/primary", "color/brand/secondary", "color/bg", "spacing"});
    const auto sources = variable_sources(doc, {});
    // The parent counts variables at any depth below it, hence 3 for "color": two in "color/brand"
    // and "color/bg". "spacing" has no slash and so makes no group.
    const std::vector<GroupRow> expected = {{"color", "color", 0, 3}, {"color/brand", "brand", 1, 2}};
    EXPECT_EQ(collection_groups(sources[0], kBrand), expected);
}

// Covers the three steps of a rename: turning typed text into a path, building the batch from it,
// and moving the selection along.
TEST(VariablesWindow, GroupRenameIsOneBatch) {
    const model::Document doc = brand_doc({"color/brand/primary", "color/brand/secondary", "color/bg"});
    const auto sources = variable_sources(doc, {});
    // Blank text gives no path, so there is nothing to rename to.
    EXPECT_FALSE(renamed_group_path("color/brand", "   "));
    // The text is trimmed and its slash becomes a dash; otherwise the rename would add a level
    // below "color".
    const auto path = renamed_group_path("color/brand", " hue/x ");
    ASSERT_EQ(path, std::string("color/hue-x"));
    EXPECT_EQ(renamed_group_path("color", "tint"), std::string("tint"));
    const Command cmd = rename_group_command(sources[0], kBrand, "color/brand", *path);
    EXPECT_EQ(cmd.id, "command.batch");
    // "color/bg" shares the parent but not the renamed group, so it gets no step.
    EXPECT_TRUE(json::json_value_eq(cmd.params, parse(R"({"label": "Rename group", "commands": [
        {"command": "variable.update", "params": {"variable": "VariableID:1", "name": "color/hue-x/primary"}},
        {"command": "variable.update", "params": {"variable": "VariableID:2", "name": "color/hue-x/secondary"}}]})")));
    EXPECT_EQ(group_after_rename(std::string("color/brand"), "color/brand", *path),
              std::string("color/hue-x"));
    EXPECT_EQ(group_after_rename(std::string("color/brand/dark"), "color/brand", *path),
              std::string("color/hue-x/dark"));
    // "color/brandy" begins with the same letters, but no slash follows them, so it isn't part of
    // the group.
    EXPECT_FALSE(group_after_rename(std::string("color/brandy"), "color/brand", *path));
}

// Deleting "brand" must keep "branding/x": the steps match "brand/" and the engine runs them as one step.
TEST(VariablesWindow, GroupDeleteKeepsALookAlikeGroup) {
    testing::PanelInputBuilder b("Doc");
    b.document().variables = brand_doc({"brand/primary", "branding/x", "brand/dark/bg"}).variables;
    engine::Session session = testing::session_for(b.build());
    // The document handle is copied because the sources point into this document and are used
    // again after the command has run.
    const auto doc = (*engine::current_tab(session))->document;
    const auto sources = variable_sources(*doc, {});
    const Command cmd = delete_group_command(sources[0], kBrand, "brand");
    ASSERT_TRUE(engine::execute_command(session, cmd.id, cmd.params));
    // The tab is fetched again to read the document as the command left it; doc above is the one
    // from before.
    const auto& tab = **engine::current_tab(session);
    std::vector<std::string> left;
    for (const model::Variable& v : tab.document->variables.variables)
        left.push_back(v.name);
    EXPECT_EQ(left, std::vector<std::string>{"branding/x"});
    // Two variables were deleted, yet there must be a single undo entry, carrying the batch's
    // label.
    ASSERT_EQ(tab.history.undo.size(), 1u);
    EXPECT_EQ(tab.history.undo[0].label, "Delete group");

    // An empty group still sends its (empty) list.
    EXPECT_TRUE(json::json_value_eq(delete_group_command(sources[0], kBrand, "nothing").params,
                                    parse(R"({"label": "Delete group", "commands": []})")));
    EXPECT_TRUE(group_within("brand/dark", "brand"));
    EXPECT_FALSE(group_within("branding", "brand"));
}

// One document holds names that tell the filters apart: "colorful" against the group "color", and
// "color/Accent" against a search in capitals.
TEST(VariablesWindow, TableRowsFilterAndSort) {
    const model::Document doc =
        brand_doc({"b/x", "a", "b/y", "a/z", "color/Accent", "color/bg", "color/fg/strong", "colorful"});
    const auto sources = variable_sources(doc, {});
    EXPECT_EQ(names(table_rows(sources[0], kBrand, std::nullopt, "ACC")),
              std::vector<std::string>{"color/Accent"});
    EXPECT_EQ(names(table_rows(sources[0], kBrand, std::string("color"), "")),
              (std::vector<std::string>{"color/Accent", "color/bg", "color/fg/strong"}));
    // A search of spaces is trimmed to nothing and filters nothing out, so all eight rows remain.
    EXPECT_EQ(table_rows(sources[0], kBrand, std::nullopt, "   ").size(), 8u);
    const model::Document small = brand_doc({"b/x", "a", "b/y", "a/z"});
    const auto s2 = variable_sources(small, {});
    // Ungrouped "a" comes first because its group is empty; "b/x" and "b/y" keep the order they
    // have in the document.
    EXPECT_EQ(names(table_rows(s2[0], kBrand, std::nullopt, "")),
              (std::vector<std::string>{"a", "a/z", "b/x", "b/y"}));
    // Three modes need 200 * 3 + 296 = 896, which wins over 300; with 1000 available the table
    // fills the space.
    EXPECT_EQ(table_width(300, 3), 896);
    EXPECT_EQ(table_width(1000, 3), 1000);
}

TEST(VariablesWindow, RowTopsLeaveRoomForEachHeading) {
    const model::Document doc = brand_doc({"a", "b/x", "b/y", "c", "d/z"});
    const auto sources = variable_sources(doc, {});
    const auto rows = table_rows(sources[0], kBrand, std::nullopt, "");
    // a, c (no group), then heading b: b/x, b/y, then heading d: d/z.
    EXPECT_EQ(table_row_tops(rows, 28, 36), (std::vector<float>{0, 36, 100, 136, 200, 236}));
}

// The child is never added to the document, because only its parent is looked up there.
TEST(VariablesWindow, ExtendsNoteNamesAParentThatExists) {
    model::Document doc = brand_doc({});
    model::Collection child = collection("C:child", "Dark");
    child.extends = "VariableCollectionId:404";
    const auto sources = variable_sources(doc, {});
    EXPECT_EQ(table_note(doc, sources[0], child).kind, TableNoteKind::none);
    // The parent may be given by name as well as by id.
    child.extends = "Brand";
    const TableNote note = table_note(doc, sources[0], child);
    EXPECT_EQ(note.kind, TableNoteKind::extends);
    EXPECT_EQ(note.name, "Brand");
}

// Eight hex digits bring their own alpha, with or without "#"; other colours take the current one.
// An alpha of 0.5 is written as 80 and 0.25 as 40, while NaN counts as 0 and gives 00.
TEST(VariablesWindow, TypedColoursKeepOrTakeAlpha) {
    const struct {
        std::string_view typed;
        float alpha;
        std::optional<std::string> sent;
    } cases[] = {
        {"FF000080", 1.0f, "#FF000080"}, {"#00FF0040", 1.0f, "#00FF0040"}, {" 0000FF ", 0.5f, "#0000FF80"},
        {"red", 0.25f, "#FF000040"},     {"00FF00", NAN, "#00FF0000"},     {"nope", 1.0f, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(typed_colour_hex(c.typed, c.alpha), c.sent) << c.typed;
    // 300 - 26 = 274 for a plain collection and 300 - 50 = 250 for one that extends another.
    EXPECT_EQ(value_area_end(300, false), 274);
    EXPECT_EQ(value_area_end(300, true), 250);
}

// First detaches an alias that resolves, then points the same alias at an id that doesn't exist.
TEST(VariablesWindow, DetachingAMissingAliasSendsNothing) {
    model::Document doc = brand_doc({"base"});
    model::Variable a = variable("VariableID:2", "alias", std::string(kBrand));
    const std::string mode = std::string(kBrand) + "/1";
    a.values[mode] = model::AliasValue{"VariableID:1"};
    // The list is copied out, changed and assigned back as a whole; changes to vars don't reach
    // the document before that.
    std::vector<model::Variable> vars = doc.variables.variables.to_vector();
    vars[0].values[mode] = model::ColorValue{{1, 0, 0, 1}};
    vars.push_back(a);
    doc.variables.variables = vars;
    const auto detached = detach_alias_command(doc.variables, a, kBrand, mode);
    ASSERT_TRUE(detached);
    // The alias is replaced by the target's colour. Opaque red is written without alpha digits.
    EXPECT_TRUE(json::json_value_eq(
        detached->params, json::Json{{"variable", "VariableID:2"}, {"mode", mode}, {"value", "#FF0000"}}));
    a.values[mode] = model::AliasValue{"VariableID:99"};
    // The document's copy has to change as well, because the alias is resolved by its id in
    // doc.variables and not from the variable passed in.
    vars.back() = a;
    doc.variables.variables = vars;
    EXPECT_FALSE(alias_target_name(doc.variables, "VariableID:99"));
    EXPECT_FALSE(detach_alias_command(doc.variables, a, kBrand, mode));
}

TEST(VariablesWindow, ScopeBoxes) {
    using L = std::vector<std::string>;
    // Plays a click on one box: builds the rows, finds the one named and returns the scopes that
    // would be sent. If no row has the name, the result is a null value, which matches none of the
    // expected lists.
    const auto scopes_after = [](model::VariableType type, std::optional<L> scopes,
                                 std::string_view clicked) {
        model::Variable v = variable("V", "v", "C", type);
        v.scopes = std::move(scopes);
        const auto rows = scope_rows(v);
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].name == clicked) return scope_toggle_command(v, rows, i).params["scopes"];
        return json::Json();
    };
    const auto list = [](const L& l) {
        json::Json a = json::Json::array();
        for (const auto& s : l)
            a.push_back(s);
        return a;
    };
    // Unset scopes tick every box, so clearing one must write out the other four.
    EXPECT_TRUE(json::json_value_eq(scopes_after(model::VariableType::color, std::nullopt, "TEXT_FILL"),
                                    list({"FRAME_FILL", "SHAPE_FILL", "STROKE_COLOR", "EFFECT_COLOR"})));
    // ALL_FILLS ticks the three fill boxes. Ticking another box writes those fills out one by one
    // and puts the new scope last.
    EXPECT_TRUE(json::json_value_eq(scopes_after(model::VariableType::color, L{"ALL_FILLS"}, "STROKE_COLOR"),
                                    list({"FRAME_FILL", "SHAPE_FILL", "TEXT_FILL", "STROKE_COLOR"})));
    // ALL_SCOPES ticks all the number rows, so clearing GAP leaves the twelve others and neither
    // of the two names stored before.
    EXPECT_TRUE(
        json::json_value_eq(scopes_after(model::VariableType::number, L{"GAP", "ALL_SCOPES"}, "GAP"),
                            list({"CORNER_RADIUS", "WIDTH_HEIGHT", "OPACITY", "STROKE_FLOAT", "EFFECT_FLOAT",
                                  "FONT_WEIGHT", "FONT_SIZE", "LINE_HEIGHT", "LETTER_SPACING",
                                  "PARAGRAPH_SPACING", "PARAGRAPH_INDENT", "TEXT_CONTENT"})));
    model::Variable colour = variable("V", "v", "C");
    std::size_t checked = 0;
    for (const ScopeRow& r : scope_rows(colour))
        checked += r.checked;
    EXPECT_EQ(checked, 5u);
    EXPECT_TRUE(scope_rows(variable("V", "v", "C", model::VariableType::boolean)).empty());
    // Unset scopes turn into an empty list; below, a list that is set, even an empty one, turns
    // into null.
    EXPECT_TRUE(
        json::json_value_eq(all_scopes_command(colour).params, parse(R"({"variable": "V", "scopes": []})")));
    colour.scopes = L{};
    EXPECT_TRUE(json::json_value_eq(all_scopes_command(colour).params,
                                    parse(R"({"variable": "V", "scopes": null})")));
}

TEST(VariablesWindow, ModeMenu) {
    using A = ModeAction;
    // The first mode of three can't become the default or move left; the last one can't move
    // right, and a lone mode can't be removed.
    EXPECT_EQ(mode_menu_actions(0, 3), (std::vector<A>{A::rename, A::duplicate, A::move_right, A::remove}));
    EXPECT_EQ(mode_menu_actions(2, 3),
              (std::vector<A>{A::rename, A::duplicate, A::set_default, A::move_left, A::remove}));
    EXPECT_EQ(mode_menu_actions(0, 1), (std::vector<A>{A::rename, A::duplicate}));
    const model::Collection c = collection("C", "Brand", {"Light", "Dark", "Dark copy"});
    // "Dark copy" is taken by the third mode, so the duplicate is numbered.
    EXPECT_TRUE(json::json_value_eq(mode_action_command(A::duplicate, c, 1)->params,
                                    parse(R"({"collection": "C", "name": "Dark copy 2", "from": "C/2"})")));
    EXPECT_TRUE(json::json_value_eq(mode_action_command(A::move_left, c, 2)->params,
                                    parse(R"({"collection": "C", "mode": "C/3", "to": 1})")));
    // A rename needs text from the user, so the action has no ready command.
    EXPECT_FALSE(mode_action_command(A::rename, c, 0));
}

TEST(VariablesWindow, VariableMenuAndCreation) {
    using A = VariableMenuAction;
    // The first flag says the variable is overridden, the second that it comes from a library.
    // Library variables lose rename and remove.
    EXPECT_EQ(variable_menu_actions(true, true), (std::vector<A>{A::edit, A::reset_overrides, A::duplicate}));
    EXPECT_EQ(variable_menu_actions(false, false),
              (std::vector<A>{A::edit, A::rename, A::duplicate, A::remove}));
    model::Document doc = brand_doc({"Number", "Number 2"});
    std::vector<model::Variable> vars = doc.variables.variables.to_vector();
    vars.push_back(variable("VariableID:9", "Number 3", "elsewhere"));  // another collection's name is free
    doc.variables.variables = vars;
    // Entry 1 is the number type. "Number" and "Number 2" are taken in Brand, so 3 is next even
    // though another collection uses it.
    EXPECT_TRUE(json::json_value_eq(
        create_variable_command(doc.variables, kBrand, 1).params,
        json::Json{{"collection", std::string(kBrand)}, {"name", "Number 3"}, {"type", "number"}}));
}

// The kept values follow a new snapshot, a new group and a new search, never an old one.
TEST(VariablesWindow, CacheFollowsTheSnapshotAndTheSelection) {
    // sources() has to run before the other calls, since they index into what it stored.
    VariablesWindowCache cache;
    auto doc = std::make_shared<const model::Document>(brand_doc({"a/x", "a/y", "b"}));
    cache.sources(doc, {});
    EXPECT_EQ(cache.count(0, kBrand), 3u);
    EXPECT_EQ(cache.rows(0, kBrand, std::nullopt, "").size(), 3u);
    EXPECT_EQ(cache.rows(0, kBrand, std::string("a"), "").size(), 2u);
    EXPECT_EQ(cache.rows(0, kBrand, std::string("a"), "Y").size(), 1u);
    EXPECT_EQ(cache.groups(0, kBrand).size(), 1u);
    auto next = std::make_shared<const model::Document>(brand_doc({"a/x", "a/y", "b", "c/z"}));
    cache.sources(next, {});
    EXPECT_EQ(cache.count(0, kBrand), 4u);
    // The key is the same as in the earlier search, so only the new snapshot makes the cache work
    // this out again, with pointers into the new document.
    EXPECT_EQ(cache.rows(0, kBrand, std::string("a"), "Y").size(), 1u);
    EXPECT_EQ(cache.rows(0, kBrand, std::nullopt, "").size(), 4u);
    EXPECT_EQ(cache.groups(0, kBrand).size(), 2u);
    // An unknown collection counts as zero.
    EXPECT_EQ(cache.count(0, "VariableCollectionId:404"), 0u);
}

TEST(VariablesWindow, ExportNames) {
    EXPECT_EQ(variables_export_name(std::string("Brand"), "json"), "Brand.variables.json");
    EXPECT_EQ(variables_export_name(std::string("Brand"), "css"), "Brand.variables.css");
    EXPECT_EQ(variables_export_name(std::nullopt, "css"), "variables.css");
}

}  // namespace
}  // namespace brendosta::ui
