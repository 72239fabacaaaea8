// Binding properties to variables: the bound value a row shows, the picker's request, its filter, groups
// and empty texts, the mode rows, and the drawn picker's pick and dismissal (commands run on the engine).
#include <gtest/gtest.h>

#include "engine/dispatcher.h"
#include "engine/history.h"
#include "json/text_reader.h"
#include "ui/panels/design/grid_editor.h"
#include "ui/panels/properties/live_edit.h"
#include "ui/panels/variables_bind/variable_binding.h"
#include "ui/panels/variables_bind/variable_picker_draw.h"
#include "ui/state/app_state.h"
#include "ui/testing/headless_ui.h"
#include "ui/testing/panel_builders.h"
#include "ui/testing/panel_expectations.h"
#include "ui/testing/recording_runner.h"
#include "ui/widgets/focus_nodes.h"

namespace brendosta::ui {
namespace {

using testing::JsonEq;
using testing::PanelInputBuilder;

// Dereferences the parse result without a check, so the text must be valid JSON; the callers pass
// literals.
json::Json parse(std::string_view text) {
    return *json::json_value_from_text(text);
}

// Builds a variable with one value, stored under the mode key "VariableCollectionId:1/1" whatever
// collection is passed. The tests that pass another collection rely only on its type, name and
// collection, not on that value.
model::Variable var(std::string id, std::string name, model::VariableType type,
                    std::string collection = "VariableCollectionId:1") {
    model::Variable v;
    v.id = std::move(id);
    v.name = std::move(name);
    v.resolved_type = type;
    v.collection = std::move(collection);
    // The number is the default value. For the other three types a line below overwrites the same
    // key, so the variable ends with one value that matches its type.
    v.values["VariableCollectionId:1/1"] = model::NumberValue{8};
    if (type == model::VariableType::string) v.values["VariableCollectionId:1/1"] = model::StringValue{"hi"};
    if (type == model::VariableType::color)
        v.values["VariableCollectionId:1/1"] = model::ColorValue{model::Color{1, 0, 0, 1}};
    if (type == model::VariableType::boolean)
        v.values["VariableCollectionId:1/1"] = model::BooleanValue{true};
    return v;
}

// Mode ids are the collection id, a slash and a count from 1: "VariableCollectionId:1" with one
// mode gets "VariableCollectionId:1/1", the key under which var() stores its value. The default of
// one mode makes a collection that variable_mode_rows leaves out.
model::Collection collection(std::string id, std::string name, int modes = 1) {
    // The id is copied here while the name is moved, because the loop below still reads the id to
    // build the mode ids.
    model::Collection c{id, std::move(name), {}, {}};
    for (int i = 1; i <= modes; ++i)
        c.modes.push_back({id + "/" + std::to_string(i), "Mode " + std::to_string(i)});
    return c;
}

// A document with one local collection of mixed variables.
struct Vars {
    PanelInputBuilder b{"Doc"};
    Vars() {
        b.document().variables.collections.push_back(collection("VariableCollectionId:1", "Tokens"));
        // The order matters, since the expected lists in the tests follow it. The two numbers
        // differ in the case of "space" and "Space", which the search test uses, and each other
        // type appears once.
        for (auto v : {var("VariableID:1", "space/small", model::VariableType::number),
                       var("VariableID:2", "Space/Large", model::VariableType::number),
                       var("VariableID:3", "label", model::VariableType::string),
                       var("VariableID:4", "brand", model::VariableType::color),
                       var("VariableID:5", "shown", model::VariableType::boolean)})
            b.document().variables.variables.push_back(v);
    }
};

// Flattens the groups in order, then the variables within each group, so comparing the result
// checks both orders. Group borders are lost; a test that needs them looks at the groups
// themselves.
std::vector<std::string> names(const std::vector<PickerGroup>& groups) {
    std::vector<std::string> out;
    for (const PickerGroup& g : groups)
        for (const model::Variable& v : g.variables)
            out.push_back(v.name);
    return out;
}

// Runs the real app state over a built document, with a headless screen to draw the picker on.
// Commands are read back from the session's journal, so a test sees what the engine recorded and
// can also check the changed document.
struct Rig {
    AppState app;
    testing::HeadlessUi h{800, 600};
    std::size_t journal_start = 0;
    Rig(PanelInputBuilder& b, std::vector<NodeId> selection)
        : app(app_state_new(testing::session_for(b.select(std::move(selection)).build()),
                            PlatformServices{})) {
        // Taken once the session stands, so entries the journal already holds are not counted as
        // commands of the test.
        journal_start = app.session.journal.size();
    }
    // Rebuilds the list from the journal at each call, starting at journal_start. The ui mode is
    // filled in here for every entry and is not read from the journal, so it proves nothing about
    // how a command was sent.
    std::vector<testing::RecordedCommand> commands() const {
        std::vector<testing::RecordedCommand> out;
        for (std::size_t i = journal_start; i < app.session.journal.size(); ++i)
            out.push_back({app.session.journal[i].command, *app.session.journal[i].params, CommandMode::ui});
        return out;
    }
    // Looks the document up at each call, so a check made after a command reads what the tab holds
    // by then.
    const model::Document& doc() const { return *(*engine::current_tab(app.session))->document; }
    // Draws nothing but the picker. A request must be in the memory of h, not in a separate
    // WidgetMemory, for these frames to show it.
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            h.frame([&](ui_support::Ui& ui) { show_variable_picker(app, ui); });
    }
    // Matches the whole text of a drawn shape, not a part, and returns the first match or null.
    // The pointer comes from the painter's shapes, so read its rect before running another frame.
    const ui_support::PaintShape* text(std::string_view t) const {
        for (const auto* s : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
            if (s->text == t) return s;
        return nullptr;
    }
};

// Checks that a name is shown only when every layer exists, carries the field and holds the same
// reference, and that reference leads to a variable.
TEST(VariableBinding, SharedBoundVariable) {
    Vars v;
    const NodeId a = v.b.add(model::Rectangle{}, "A");
    const NodeId b = v.b.add(model::Rectangle{}, "B");
    const NodeId c = v.b.add(model::Rectangle{}, "C");
    const NodeId d = v.b.add(model::Rectangle{}, "D");
    v.b.node(a).bound->emplace("width", "VariableID:1");
    v.b.node(b).bound->emplace("width", "VariableID:1");
    v.b.node(c).bound->emplace("width", "Space/Large");  // by name
    // No variable has this id or name, so the binding is there but there is nothing to show for
    // it.
    v.b.node(d).bound->emplace("width", "VariableID:99");
    const model::Document& doc = v.b.document();
    struct Case {
        std::vector<NodeId> ids;
        std::optional<std::string> shown;
    };
    // {a, b} share one reference, while {a, c} hold "VariableID:1" and "Space/Large", which
    // differ. 777 is no node, {c} is found by name, {d} leads nowhere, and an empty list has no
    // value to share.
    const Case cases[] = {
        {{a, b}, "space/small"}, {{a, c}, std::nullopt}, {{a, 777}, std::nullopt},  {{c}, "Space/Large"},
        {{d}, std::nullopt},     {{}, std::nullopt},     {{a, b, c}, std::nullopt},
    };
    for (const Case& k : cases)
        EXPECT_EQ(shared_bound_variable(doc, k.ids, "width"), k.shown) << k.ids.size();
    // The layer is bound, but under "width" only; another field of the same layer must not pick
    // that binding up.
    EXPECT_EQ(shared_bound_variable(doc, std::vector<NodeId>{a}, "height"), std::nullopt);
}

// Covers the three actions of run_variable_bind: detaching sends a command, opening only stores a
// request, and none does neither.
TEST(VariableBinding, DetachIsOneCommandAndOpeningReplacesTheRequest) {
    Vars v;
    std::vector<NodeId> ids;
    for (const char* n : {"A", "B", "C"}) {
        ids.push_back(v.b.add(model::Rectangle{}, n));
        v.b.node(ids.back()).bound->emplace("width", "VariableID:1");
    }
    Rig rig(v.b, ids);
    ui_support::WidgetMemory memory;
    // All three layers go into one call, so the journal must grow by one entry and not by one per
    // layer.
    run_variable_bind(rig.app, memory, ids, "width", VariableTypeFilter::number, DetachVariable{});
    ASSERT_EQ(rig.commands().size(), 1u);
    EXPECT_EQ(rig.commands()[0].id, "variable.bind");
    // The three rectangles have the node ids 2, 3 and 4. The JSON null is what asks for the
    // binding to be removed; the key must be present.
    EXPECT_THAT(rig.commands()[0].params,
                JsonEq(parse(R"({"ids":[2,3,4],"field":"width","variable":null})")));
    // "width" was the one binding of each layer, so removing it leaves the map empty.
    for (NodeId id : ids)
        EXPECT_TRUE(rig.doc().nodes.find(id)->bound->empty());

    // This request is never read: the next call stores another under the same key, and the checks
    // below must find "height" at (5, 6) instead of "width" at (10, 20).
    run_variable_bind(rig.app, memory, ids, "width", VariableTypeFilter::number,
                      OpenVariablePicker{{10, 20}});
    request_variable_picker(memory, std::vector<NodeId>{ids[0]}, "height", VariableTypeFilter::number,
                            {5, 6});
    const auto req = variable_picker_request_get(memory);
    ASSERT_TRUE(req);
    EXPECT_EQ(std::get<LayersTarget>(req->target), (LayersTarget{{ids[0]}, "height"}));
    EXPECT_EQ(req->anchor, (ui_support::Point{5, 6}));
    // The count is still 1 from the detach, which shows that neither opening the picker nor the
    // empty action reached the engine.
    run_variable_bind(rig.app, memory, ids, "width", VariableTypeFilter::number, VariableActionNone{});
    EXPECT_EQ(rig.commands().size(), 1u);
}

TEST(VariablePickerFilter, TypeSearchScopeAndAliasRules) {
    Vars v;
    // A chain 6 → 7 (6 aliases 7): choosing the alias of 7 must not offer 6.
    auto six = var("VariableID:6", "alias/of-seven", model::VariableType::number);
    // Overwrites the number that var() stored, so the variable's only mode is an alias and the
    // filter takes its chain-resolving path.
    six.values["VariableCollectionId:1/1"] = model::AliasValue{"VariableID:7"};
    v.b.document().variables.variables.push_back(six);
    v.b.document().variables.variables.push_back(var("VariableID:7", "seven", model::VariableType::number));
    const NodeId text = v.b.add(model::Text{}, "T");
    const model::Document& doc = v.b.document();
    const auto offered = [&](const VariablePickerRequest& r, std::string_view query) {
        // Passes no libraries, so the names come from the local document alone, in document order.
        return names(variable_picker_groups(doc, {}, picker_filter_for(r, doc, query)));
    };
    const std::vector<NodeId> ids{text};
    const VariablePickerRequest characters{LayersTarget{ids, "characters"}, VariableTypeFilter::string, {}};
    // Text content takes numbers as well as strings, so five of the seven variables are offered;
    // only the colour "brand" and the boolean "shown" drop out.
    EXPECT_EQ(offered(characters, ""),
              (std::vector<std::string>{"space/small", "Space/Large", "label", "alias/of-seven", "seven"}));
    // The same layer with a number field loses "label", since the exception for numbers and
    // strings holds for "characters" alone.
    const VariablePickerRequest size{LayersTarget{ids, "fontSize"}, VariableTypeFilter::number, {}};
    EXPECT_EQ(offered(size, ""),
              (std::vector<std::string>{"space/small", "Space/Large", "alias/of-seven", "seven"}));
    // Case-blind both ways, white space trimmed.
    EXPECT_EQ(offered(size, "  SPACE "), (std::vector<std::string>{"space/small", "Space/Large"}));
    EXPECT_EQ(offered(size, "large"), (std::vector<std::string>{"Space/Large"}));
    // The target and whatever leads back to it are never offered.
    const VariablePickerRequest alias{
        VariableAliasTarget{"VariableID:7", "VariableCollectionId:1/1"}, VariableTypeFilter::number, {}};
    // Of the four numbers, 7 is the target and 6 aliases it, which leaves 1 and 2.
    EXPECT_EQ(offered(alias, ""), (std::vector<std::string>{"space/small", "Space/Large"}));
    // A scope list without the field's scope refuses.
    model::Variable scoped = var("VariableID:8", "gap-only", model::VariableType::number);
    // With this list the variable is refused for "fontSize" and accepted for "gap", though its
    // type fits both.
    scoped.scopes = std::vector<std::string>{"GAP"};
    EXPECT_FALSE(variable_picker_filter(picker_filter_for(size, doc, ""), doc, nullptr, scoped));
    const VariablePickerRequest gap{LayersTarget{ids, "gap"}, VariableTypeFilter::number, {}};
    EXPECT_TRUE(variable_picker_filter(picker_filter_for(gap, doc, ""), doc, nullptr, scoped));
    // Library candidates skip the alias rules, and are refused for style fields.
    model::PublishedLibrary lib;
    const model::Variable seven = var("VariableID:7", "seven", model::VariableType::number);
    // The candidate has the same id as the alias target, yet it passes: with a library given, the
    // id belongs to another document and is not compared.
    EXPECT_TRUE(variable_picker_filter(picker_filter_for(alias, doc, ""), doc, &lib, seven));
    const VariablePickerRequest style{StyleFieldTarget{"S:1", "fontSize"}, VariableTypeFilter::number, {}};
    // The same candidate is tried with and without a library, so the difference in result comes
    // from the library alone.
    EXPECT_FALSE(variable_picker_filter(picker_filter_for(style, doc, ""), doc, &lib, seven));
    EXPECT_TRUE(variable_picker_filter(picker_filter_for(style, doc, ""), doc, nullptr, seven));
    // A prototype action offers a library's variables too: the pick copies the variable in.
    const VariablePickerRequest action{
        PickRequest{PickedFor::set_variable, 0, {{0}, text, 0}}, VariableTypeFilter::number, {}};
    EXPECT_TRUE(variable_picker_filter(picker_filter_for(action, doc, ""), doc, &lib, seven));
}

// A library publishing one colour collection, linked and loaded.
LoadedLibrary colour_library(bool published) {
    auto ldoc = std::make_shared<model::Document>();
    // The ids equal those of the local "Tokens" collection and its first variable, so code that
    // looked a library id up in the wrong document would find "space/small" instead of "lib/red".
    // Two modes are needed for variable_mode_rows to list the collection.
    ldoc->variables.collections.push_back(collection("VariableCollectionId:1", "Brand", 2));
    ldoc->variables.variables.push_back(var("VariableID:1", "lib/red", model::VariableType::color));
    auto lib = std::make_shared<model::PublishedLibrary>();
    lib->manifest.id = "L";
    // The manifest's flag decides whether the collection is offered; the document alone is not
    // enough. The id here must equal the one in the document, as the two are matched by it.
    lib->manifest.collections.push_back({"VariableCollectionId:1", "Brand", 1, published});
    lib->document = ldoc;
    return {"L", "Kit", lib};
}

TEST(VariablePicker, GroupsTitlesAndEmptyTexts) {
    Vars v;
    v.b.document().variables.collections.push_back(collection("VariableCollectionId:2", "Empty"));
    // A linked copy of the library's collection and variable: never listed, never counted.
    v.b.document().variables.collections.push_back(collection("VariableCollectionId:3", "Brand copy"));
    v.b.document().variables.variables.push_back(
        var("VariableID:9", "copy/red", model::VariableType::color, "VariableCollectionId:3"));
    // This record is what marks collection 3 as a copy. Without it "Brand copy" would form a third
    // group holding "copy/red".
    model::libraries_mut(v.b.document())
        .collections.push_back({"L", "VariableCollectionId:1", "VariableCollectionId:3", 1});
    model::libraries_mut(v.b.document()).variables.push_back({"L", "VariableID:1", "VariableID:9", 1});
    const NodeId r = v.b.add(model::Rectangle{}, "R");
    const model::Document& doc = v.b.document();
    const std::vector<NodeId> ids{r};
    const VariablePickerRequest fill{LayersTarget{ids, "fills/0/color"}, VariableTypeFilter::color, {}};

    const std::vector<LoadedLibrary> libs{colour_library(true)};
    const auto groups = variable_picker_groups(doc, libs, picker_filter_for(fill, doc, ""));
    ASSERT_EQ(groups.size(), 2u);  // no header for "Empty" nor for the linked copy
    EXPECT_EQ(picker_group_title(groups[0]), "Tokens");
    EXPECT_EQ(picker_group_title(groups[1]), "Kit \u00b7 Brand");
    EXPECT_EQ(groups[1].library, "L");
    // "copy/red" is missing although its type fits, because its whole collection is passed over;
    // the library's own "lib/red" stands for it.
    EXPECT_EQ(names(groups), (std::vector<std::string>{"brand", "lib/red"}));
    // An unpublished collection is not offered.
    const std::vector<LoadedLibrary> hidden{colour_library(false)};
    // Only "Tokens" remains, as the library's single collection was its only source of a group.
    EXPECT_EQ(variable_picker_groups(doc, hidden, picker_filter_for(fill, doc, "")).size(), 1u);

    // The document has the local colour "brand", so the text says that nothing fits rather than
    // that nothing exists.
    EXPECT_EQ(variable_picker_empty_text(doc, {}, VariableTypeFilter::color),
              "No colour variables fit here.");
    EXPECT_EQ(variable_picker_empty_text(doc, {}, VariableTypeFilter::any), "No variables fit here.");
    // Only a linked copy holds a colour variable: "yet", unless a library publishes one.
    PanelInputBuilder copies("Copies");
    copies.document().variables.collections.push_back(collection("VariableCollectionId:3", "Brand copy"));
    copies.document().variables.variables.push_back(
        var("VariableID:9", "copy/red", model::VariableType::color, "VariableCollectionId:3"));
    // Only the variable has a record here, not its collection. The collection is therefore
    // examined, and it is the check on the variable that keeps "copy/red" from counting.
    model::libraries_mut(copies.document()).variables.push_back({"L", "VariableID:1", "VariableID:9", 1});
    EXPECT_EQ(variable_picker_empty_text(copies.document(), {}, VariableTypeFilter::color),
              "No colour variables yet. Create them in Local variables.");
    EXPECT_EQ(variable_picker_empty_text(copies.document(), libs, VariableTypeFilter::color),
              "No colour variables fit here.");
    EXPECT_EQ(variable_picker_empty_text(copies.document(), {}, VariableTypeFilter::number),
              "No number variables yet. Create them in Local variables.");
}

// Checks which collections get a mode row and in what order, and which name and local id a
// library's row carries.
TEST(VariableModeRows, LocalThenLibrariesThenImportedRecords) {
    PanelInputBuilder b("Doc");
    model::Document& doc = b.document();
    doc.variables.collections.push_back(collection("VariableCollectionId:1", "Theme", 2));
    // One mode leaves nothing to choose, so this collection must give no row.
    doc.variables.collections.push_back(collection("VariableCollectionId:2", "Single", 1));
    doc.variables.collections.push_back(collection("VariableCollectionId:3", "Brand copy", 2));
    doc.variables.collections.push_back(collection("VariableCollectionId:4", "Other copy", 3));
    auto& libs = model::libraries_mut(doc);
    libs.enabled.push_back({"L", "Kit", "/tmp/kit.pelto", 1});
    // Ties the library's collection 1 to the local collection 3. The local collection 1, "Theme",
    // has the same id as the library's and must still count as a local one.
    libs.collections.push_back({"L", "VariableCollectionId:1", "VariableCollectionId:3", 1});
    // No link names "M", so its row has to fall back to the key as the library name.
    libs.collections.push_back({"M", "VariableCollectionId:7", "VariableCollectionId:4", 1});
    const std::vector<LoadedLibrary> loaded{colour_library(true)};
    const auto rows = variable_mode_rows(doc, loaded);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].collection.name, "Theme");
    EXPECT_FALSE(rows[0].library);
    EXPECT_EQ(rows[1].collection.name, "Brand copy");  // the library's collection, through its local copy
    EXPECT_EQ(rows[1].library, "L");
    EXPECT_EQ(rows[1].library_name, "Kit");
    EXPECT_EQ(rows[1].local_id, "VariableCollectionId:3");
    EXPECT_EQ(rows[2].collection.name, "Other copy");  // an imported record of a library not loaded
    EXPECT_EQ(rows[2].library_name, "M");
    // Without loaded libraries the imported records still come after the local ones.
    const auto bare = variable_mode_rows(doc, {});
    // "Theme" comes first, then both recorded copies in the order of their records. "Brand copy"
    // is now listed from its record instead of from the library, and keeps its place.
    ASSERT_EQ(bare.size(), 3u);
    EXPECT_EQ(bare[1].collection.name, "Brand copy");
}

TEST(VariablePickerDrawn, PickBindsAndClosesEscapeDismisses) {
    Vars v;
    const NodeId r = v.b.add(model::Rectangle{}, "R");
    Rig rig(v.b, {r});
    const std::vector<NodeId> ids{r};
    // Stores the request in the memory of the headless screen, where the frames look for it.
    request_variable_picker(rig.h.memory, ids, "width", VariableTypeFilter::number, {100, 100});
    rig.frames(2);
    ASSERT_TRUE(rig.text("Variables"));
    EXPECT_GE(rig.text("Variables")->rect.y0, 104);
    // The caret starts in the search field.
    EXPECT_EQ(rig.h.memory.get<ui_support::WidgetId>(ui_support::key_id("brendosta_focus")),
              ui_support::key_id(kPickerQueryKey));
    EXPECT_FALSE(rig.text("label"));  // a string variable is not offered for a width
    const auto* row = rig.text("Space/Large");
    ASSERT_TRUE(row);
    // The row is hit through its text: 4 to the right of the text's left edge and halfway down, so
    // the point lies inside the drawn name.
    rig.h.click(row->rect.x0 + 4, (row->rect.y0 + row->rect.y1) / 2);
    rig.frames(3);
    ASSERT_EQ(rig.commands().size(), 1u);
    EXPECT_EQ(rig.commands()[0].id, "variable.bind");
    // The click on "Space/Large" must send its id, VariableID:2, not its name.
    EXPECT_THAT(rig.commands()[0].params,
                JsonEq(parse(R"({"ids":[2],"field":"width","variable":"VariableID:2"})")));
    EXPECT_FALSE(variable_picker_request_get(rig.h.memory));

    // Typing filters; Escape closes without a command and forgets the search.
    request_variable_picker(rig.h.memory, ids, "width", VariableTypeFilter::number, {100, 100});
    rig.frames(2);
    rig.h.type("zzz");
    rig.frames(2);
    EXPECT_EQ(rig.h.memory.get<std::string>(ui_support::key_id(kPickerQueryKey)), "zzz");
    // Two number variables exist, so the search that matches none gives "fit here" and not "yet".
    EXPECT_TRUE(rig.text("No number variables fit here."));
    rig.h.key("Escape");
    rig.frames(2);
    EXPECT_FALSE(variable_picker_request_get(rig.h.memory));
    // The query has its own memory key. Were it left behind, the next picker would open filtered
    // by "zzz".
    EXPECT_FALSE(rig.h.memory.get<std::string>(ui_support::key_id(kPickerQueryKey)));
    EXPECT_EQ(rig.commands().size(), 1u);

    // A press outside closes too.
    request_variable_picker(rig.h.memory, ids, "width", VariableTypeFilter::number, {100, 100});
    rig.frames(2);
    // A point on the 800 by 600 screen but far from the anchor at (100, 100), so the press lands
    // outside the picker.
    rig.h.click(700, 550);
    rig.frames(2);
    EXPECT_FALSE(variable_picker_request_get(rig.h.memory));
    EXPECT_EQ(rig.commands().size(), 1u);
}

// The same pick as above, but for an alias target: it has to set a mode's value, and no layer is
// selected or bound.
TEST(VariablePickerDrawn, AliasPickSetsTheValue) {
    Vars v;
    Rig rig(v.b, {});
    request_variable_alias_picker(rig.h.memory, "VariableID:1", "VariableCollectionId:1/1",
                                  VariableTypeFilter::number, {50, 50});
    rig.frames(2);
    EXPECT_FALSE(rig.text("space/small"));  // the target itself
    const auto* row = rig.text("Space/Large");
    ASSERT_TRUE(row);
    rig.h.click(row->rect.x0 + 4, (row->rect.y0 + row->rect.y1) / 2);
    rig.frames(3);
    ASSERT_EQ(rig.commands().size(), 1u);
    EXPECT_EQ(rig.commands()[0].id, "variable.set");
    // The picked id goes inside "value" as an alias, while "variable" and "mode" name the place
    // that receives it.
    EXPECT_THAT(rig.commands()[0].params,
                JsonEq(parse(R"({"variable":"VariableID:1","mode":"VariableCollectionId:1/1",)"
                             R"("value":{"alias":"VariableID:2"}})")));
}

// The drawn field of grid 1's gutter in a list of three, on one frame or two.
struct GridFieldRig {
    Vars v;
    std::vector<NodeId> ids;
    std::vector<model::LayoutGrid> grids = std::vector<model::LayoutGrid>(3);
    // Optional because the layers must be added before the app is built from the builder; the
    // constructor fills it last.
    std::optional<Rig> rig;
    explicit GridFieldRig(bool bound, int layers = 1) {
        // The gutters become 10, 11 and 12, so each grid can be told apart and the field of grid 1
        // starts at 11.
        for (std::size_t i = 0; i < grids.size(); ++i)
            grids[i].gutter = 10 + static_cast<double>(i);
        for (int k = 0; k < layers; ++k) {
            ids.push_back(v.b.add(model::Frame{}, "F" + std::to_string(k)));
            v.b.node(ids.back()).extras->grids = grids;
            // The index is part of the binding key: "layoutGrids/1/gutter" binds grid 1 and leaves
            // grids 0 and 2 alone.
            if (bound) v.b.node(ids.back()).bound->emplace("layoutGrids/1/gutter", "VariableID:1");
        }
        rig.emplace(v.b, ids);
    }
    void frames(int n = 1) {
        for (int i = 0; i < n; ++i)
            rig->h.frame([&](ui_support::Ui& ui) {
                // Starts the record that node() reads afterwards, so it has to come before the
                // field is drawn in each frame.
                start_accessibility_frame(ui.memory());
                ui.move_to({10, 10});
                // The field is drawn from the rig's own list, not from the document. After a
                // command that list still holds 10, 11 and 12, so results are checked in the
                // document.
                layout_grid_field(rig->app, ui, GridEditContext{ids, grids, 1, 100}, "gutter",
                                  grids[1].gutter, grid_gutter_field);
            });
    }
    // Returns a copy of the first node with that role, so its bounds stay usable after later
    // frames.
    std::optional<AccessNode> node(AccessRole role) {
        for (const auto& [id, n] : accessibility_frame(rig->h.memory).nodes)
            if (n.role == role) return n;
        return std::nullopt;
    }
};

TEST(LayoutGridFieldDrawn, ATypedValueIsClampedAndSentWithEveryGridForEveryLayer) {
    GridFieldRig g(false, 2);
    g.frames();
    const auto field = g.node(AccessRole::number_field);
    ASSERT_TRUE(field);
    EXPECT_EQ(field->value, "11");
    const ui_support::Rect b = field->bounds;
    g.rig->h.click((b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2);
    g.frames(3);
    g.rig->h.type("-8");
    g.frames();
    g.rig->h.key("Enter");
    g.frames(2);
    // Two layers change with one command, which also means one step to undo.
    ASSERT_EQ(g.rig->commands().size(), 1u);
    EXPECT_EQ(g.rig->commands()[0].id, "node.set");
    EXPECT_EQ((*engine::current_tab(g.rig->app.session))->history.undo.back().label, "Set properties");
    for (NodeId id : g.ids) {
        const std::vector<model::LayoutGrid>& now = g.rig->doc().nodes.find(id)->grids();
        // The whole list is written to each layer, so the neighbours must come back with 10 and 12
        // while only grid 1 changes.
        ASSERT_EQ(now.size(), 3u);
        EXPECT_EQ(now[0].gutter, 10);
        EXPECT_EQ(now[1].gutter, 0);  // a negative gutter becomes 0
        EXPECT_EQ(now[2].gutter, 12);
    }
}

TEST(LayoutGridFieldDrawn, TheVariableButtonAsksUnderTheGridsKeyAndABindingShowsTheChip) {
    GridFieldRig g(false);
    g.frames();
    const auto field = g.node(AccessRole::number_field);
    ASSERT_TRUE(field);
    // The button shows at the field's right end while the pointer is over the field.
    const float cy = (field->bounds.y0 + field->bounds.y1) / 2;
    // The pointer moves first and a frame is drawn, so the button is there to be hit when the
    // click comes.
    g.rig->h.move(field->bounds.x1 - 11, cy);
    g.frames();
    g.rig->h.click(field->bounds.x1 - 11, cy);
    g.frames(2);
    const auto req = variable_picker_request_get(g.rig->h.memory);
    ASSERT_TRUE(req);
    EXPECT_EQ(std::get<LayersTarget>(req->target), (LayersTarget{g.ids, "layoutGrids/1/gutter"}));
    // Asking for the picker changes nothing in the document; a command comes only with a pick.
    EXPECT_TRUE(g.rig->commands().empty());

    GridFieldRig bound(true);
    bound.frames();
    // With a binding the chip takes the place of the number field, so neither the field nor its
    // value 11 may be drawn.
    EXPECT_FALSE(bound.node(AccessRole::number_field));
    EXPECT_TRUE(bound.rig->text("small"));  // the chip: the last part of "space/small"
    EXPECT_FALSE(bound.rig->text("11"));
}

}  // namespace
}  // namespace brendosta::ui
