/*
 * Checks how style values reach layers: which style fields a variable can be bound to, how bound
 * styles are refreshed from their variables, and how styles are applied to layers, detached from
 * them and written again after an edit. The tests first run single steps on a small document, then
 * the whole synchronisation, document opening and the command dispatcher. The tests that compare
 * with an earlier state share one order: build and link, clear the touched set, copy the document
 * as the state before, edit, then run the step. Much is checked by address, since an unchanged
 * style or layer must stay the same shared record.
 */
#include <gtest/gtest.h>

#include "engine/dispatcher.h"
#include "engine/sync.h"
#include "engine/sync/style_apply.h"
#include "engine/sync/variable_apply.h"
#include "engine/tests/engine_fixture.h"
#include "engine/tests/variable_fixture.h"
#include "geom/path_ops.h"
#include "model/hit_test.h"
#include "model/style_runs.h"
#include "model/tree.h"

#include <filesystem>
#include <fstream>

namespace brendosta::engine {
namespace {

using testing::kBlue;
using testing::kDark;
using testing::kRed;
using testing::solid;
using testing::VarDoc;

// The name is derived from the id, so a test can refer to the same style as "S:1" or as "Paint
// S:1". The style starts without bindings; tests that need them fill `bound` themselves.
model::Style paint_style(std::string id, model::Color c) {
    model::Style s;
    s.id = id;
    s.name = "Paint " + id;
    s.kind = model::StylePaint{{solid(c)}};
    return s;
}

// Fields other than the size keep the defaults of `TextStyle`, so a test that cares about the
// family has to set it.
model::Style text_style(std::string id, double size) {
    model::Style s;
    s.id = id;
    s.name = "Text " + id;
    model::TextStyle t;
    t.font_size = size;
    s.kind = model::StyleText{t};
    return s;
}

// In the fixture "VariableID:1" is red in the light mode and blue in the dark one, so green marks
// a value that came from the style's own paint and not from the variable.
const model::Color kGreen{0, 1, 0, 1};

// The type depends on the value at the path as well as on its spelling: an index past the end of a
// list, or a field the entry there doesn't have, gives no type.
TEST(StyleFieldType, PathsByValueKind) {
    model::Gradient g;
    g.stops = {{0, kRed}, {1, kGreen}};
    model::Paint gradient;
    gradient.kind = g;
    const model::StyleKind paints = model::StylePaint{{solid(kRed), gradient}};
    const model::StyleKind effects =
        model::StyleEffect{{{model::DropShadow{}, true}, {model::BackgroundBlur{}, true}}};
    const model::StyleKind grids = model::StyleGrid{{model::LayoutGrid{}}};
    const model::StyleKind text = model::StyleText{};
    using T = std::optional<model::VariableType>;
    // `none` has no initialiser, so it is an empty optional: the path can't take a variable.
    const T color = model::VariableType::color, number = model::VariableType::number,
            string = model::VariableType::string, none;
    struct Case {
        const model::StyleKind* value;
        const char* path;
        T expected;
    };
    // The gradient is paint 1 and has two stops, so stop 1 is the last one that resolves and stop
    // 2 gives none. A path is also refused when it belongs to another kind of style, as
    // "strokes/0/color" is for a paint style, which keeps its paints under "fills" even when a
    // layer uses it for strokes.
    const Case cases[] = {
        {&paints, "fill", color},
        {&paints, "fills/1/color", none},  // a gradient has no single colour
        {&paints, "fills/1/stops/1/color", color},
        {&paints, "fills/1/stops/2/color", none},
        {&paints, "fills/2/color", none},
        {&paints, "strokes/0/color", none},
        {&effects, "effects/0/color", color},
        {&effects, "effects/0/spread", number},
        {&effects, "effects/1/startRadius", number},
        {&effects, "effects/1/color", none},
        {&grids, "layoutGrids/0/count", number},
        {&grids, "layoutGrids/0/color", none},
        {&text, "fontFamily", string},
        {&text, "lineHeight", number},
        {&text, "fontWeight", none},
    };
    for (const auto& c : cases)
        EXPECT_EQ(style_field_type(*c.value, c.path), c.expected) << c.path;
    // Different spellings of one field must end as one key, or a binding could be missed or held
    // twice: the short "fill" becomes the first paint's colour and the index "+2" becomes 2. A key
    // outside a list is returned as it stands.
    EXPECT_EQ(canonical_field_key("fill"), "fills/0/color");
    EXPECT_EQ(canonical_field_key("strokes/+2/color"), "strokes/2/color");
    EXPECT_EQ(canonical_field_key("fontSize"), "fontSize");
}

// The style has one paint, so "fills/0/color" has a target and "fills/3/color" has none. The scan
// writes red, the light value, over the green and drops the second binding.
TEST(ResourceScan, BoundStylesTakeTheDefaultModeAndLoseBindingsTheyNoLongerHave) {
    VarDoc d;
    model::Style bound = paint_style("S:1", kGreen);
    bound.bound = {{"fills/0/color", "VariableID:1"}, {"fills/3/color", "VariableID:1"}};
    d.doc.styles.push_back(bound);
    d.doc.styles.push_back(paint_style("S:2", kGreen));
    // The address is kept so that the check after the scan can tell an untouched record from an
    // equal copy: a style without bindings must not be cloned.
    const model::Style* plain_before = d.doc.styles.find("S:2");

    document_resource_scan(d.doc);
    const model::Style& after = *d.doc.styles.find("S:1");
    EXPECT_EQ(std::get<model::StylePaint>(after.kind).paints[0], solid(kRed));
    EXPECT_EQ(after.bound, (std::map<std::string, std::string>{{"fills/0/color", "VariableID:1"}}));
    EXPECT_EQ(d.doc.styles.find("S:2"), plain_before);  // still shared

    // A second scan finds the style already equal to its variable and must write nothing, so the
    // address stays the same. Without this, repeated scans would make unchanged styles look
    // changed.
    const model::Style* settled = d.doc.styles.find("S:1");
    document_resource_scan(d.doc);
    EXPECT_EQ(d.doc.styles.find("S:1"), settled);
}

// Sizes are held to 1 through 5000, so 0 and -3 both give 1 and 9000 gives 5000. A blank family
// name is not written and the style keeps "Inter". Each row checks both fields, so a binding that
// spills into the other one is caught too.
TEST(ResourceScan, BoundTextFieldsKeepToTheirRanges) {
    struct Case {
        std::string key;
        model::VariableValue value;
        double font_size;
        std::string family;
    };
    const Case cases[] = {
        {"fontSize", model::NumberValue{0}, 1, "Inter"},
        {"fontSize", model::NumberValue{9000}, 5000, "Inter"},
        {"fontSize", model::NumberValue{-3}, 1, "Inter"},
        {"fontFamily", model::StringValue{"  "}, 30, "Inter"},
        {"fontFamily", model::StringValue{"Mono"}, 30, "Mono"},
    };
    for (const auto& c : cases) {
        VarDoc d;
        model::Style style = text_style("S:1", 30);
        std::get<model::StyleText>(style.kind).style.font_family = "Inter";
        style.bound = {{c.key, c.key == "fontSize" ? "VariableID:2" : "VariableID:3"}};
        d.doc.styles.push_back(style);
        model::Variable* v =
            d.doc.variables.variables.mutate(c.key == "fontSize" ? "VariableID:2" : "VariableID:3");
        // The value goes into each mode of the variable, so the outcome doesn't depend on which
        // mode the scan resolves.
        for (auto& [mode, value] : v->values)
            value = c.value;
        document_resource_scan(d.doc);
        const auto& t = std::get<model::StyleText>(d.doc.styles.find("S:1")->kind).style;
        EXPECT_EQ(t.font_size, c.font_size) << c.key;
        EXPECT_EQ(t.font_family, c.family) << c.key;
    }
}

// The file's stored colour is green in both the style and the layer while the variable says red,
// so opening has to run the refresh down the whole chain from variable to style to layer.
TEST(ResourceScan, ADocumentReadWithStaleStyleValuesFollowsItsVariables) {
    VarDoc d;
    model::Style style = paint_style("S:1", kGreen);  // stale: the variable is red
    style.bound = {{"fills/0/color", "VariableID:1"}};
    d.doc.styles.push_back(style);
    const NodeId r = d.add(model::Rectangle{});
    model::Node* n = model::node_mut(d.doc, r);
    n->fills = {solid(kGreen)};
    auto refs = *n->styles;
    refs.fill = "S:1";
    n->styles = refs;
    // Same green but no style link: it must stay green, which shows that the refresh follows links
    // and doesn't match colours.
    const NodeId plain = d.add(model::Rectangle{});
    model::node_mut(d.doc, plain)->fills = {solid(kGreen)};
    // Emptied so that the layers the setup touched are not handed to the opening as already
    // changed.
    d.doc.touched.clear();

    const DocumentTab tab = new_tab_from_document(d.doc);
    const model::Document& opened = *tab.document;
    EXPECT_EQ(std::get<model::StylePaint>(opened.styles.find("S:1")->kind).paints[0], solid(kRed));
    EXPECT_EQ(model::node_by_id(opened, r)->fills[0], solid(kRed));
    EXPECT_EQ(model::node_by_id(opened, plain)->fills[0], solid(kGreen));
}

// Applying a style takes over one field: its list is replaced and bindings into that list go,
// because a binding left there would write over the style's value later. Bindings into other lists
// stay, here the one on the effect radius.
TEST(ApplyStyleToNode, ListStylesReplaceTheFieldAndTakeOverItsBindings) {
    VarDoc d;
    d.doc.styles.push_back(paint_style("S:1", kGreen));
    model::Style effect;
    effect.id = "S:2";
    effect.name = "Shadow";
    effect.kind = model::StyleEffect{{{model::DropShadow{}, true}}};
    d.doc.styles.push_back(effect);
    NodeId r = d.add(model::Rectangle{});
    d.bind(r, "fills/0/color", "VariableID:1");
    d.bind(r, "effects/0/radius", "VariableID:2");

    ASSERT_TRUE(apply_style_to_node(d.doc, r, "fillStyle", "Paint S:1"));  // by name, stored by id
    EXPECT_EQ(d.node(r).fills, (std::vector<model::Paint>{solid(kGreen)}));
    EXPECT_EQ(d.node(r).styles->fill, "S:1");
    EXPECT_EQ(*d.node(r).bound, (std::map<std::string, std::string>{{"effects/0/radius", "VariableID:2"}}));

    // One paint style fits both fills and strokes; the word passed picks the field.
    ASSERT_TRUE(apply_style_to_node(d.doc, r, "strokeStyle", "S:1"));
    EXPECT_EQ(d.node(r).strokes, d.node(r).fills);
    EXPECT_EQ(d.node(r).bound->size(), 1u);  // the effect binding stays

    ASSERT_TRUE(apply_style_to_node(d.doc, r, "fillStyle", std::nullopt));
    EXPECT_FALSE(d.node(r).styles->fill);
    EXPECT_EQ(d.node(r).fills, (std::vector<model::Paint>{solid(kGreen)}));  // detaching keeps the value
}

// Each row must fail with its own message: an unknown style, a style of the wrong kind for the
// field, a field word in the wrong case, and an unknown layer.
TEST(ApplyStyleToNode, Errors) {
    VarDoc d;
    d.doc.styles.push_back(paint_style("S:1", kGreen));
    NodeId r = d.add(model::Rectangle{});
    struct Case {
        NodeId id;
        const char* word;
        const char* style;
        const char* text;
    };
    const Case cases[] = {
        {r, "fillStyle", "S:9", "no such style `S:9`"},
        {r, "effectStyle", "S:1", "style doesn't fit `effectStyle`"},
        {r, "textStyle", "S:1", "style doesn't fit `textStyle`"},
        {r, "fillstyle", "S:1", "style doesn't fit `fillstyle`"},
        {4242, "fillStyle", "S:1", "no such node 4242"},
    };
    // Holding the record keeps its address in use, so the comparison at the end shows that no
    // failed call replaced the layer's record, not even with an equal one.
    const model::NodeRecord before = model::node_by_id(d.doc, r);
    for (const auto& c : cases) {
        auto result = apply_style_to_node(d.doc, c.id, c.word, c.style);
        ASSERT_FALSE(result) << c.text;
        EXPECT_EQ(result.error().text(), c.text);
    }
    EXPECT_EQ(model::node_by_id(d.doc, r), before);
}

// A text layer holds the link twice, in its text style's `style_id` and in the layer's
// `styles->text`. Applying sets both and detaching clears both, while the size of 30 stays. The
// "fontSize" binding goes when the style is applied, since the style now decides that field.
TEST(ApplyStyleToNode, TextStyleOnTextAndDetachKeepsFormatting) {
    VarDoc d;
    d.doc.styles.push_back(text_style("S:1", 30));
    model::TextData data;
    data.characters = "hello";
    NodeId t = d.add(model::Text{data});
    d.bind(t, "fontSize", "VariableID:2");
    ASSERT_TRUE(apply_style_to_node(d.doc, t, "textStyle", "S:1"));
    const model::TextData& styled = *std::get<model::Text>(d.node(t).kind);
    EXPECT_EQ(styled.style.font_size, 30);
    EXPECT_EQ(styled.style.style_id, "S:1");
    EXPECT_TRUE(d.node(t).bound->empty());
    EXPECT_EQ(d.node(t).styles->text, "S:1");

    ASSERT_TRUE(apply_style_to_node(d.doc, t, "textStyle", std::nullopt));
    const model::TextData& detached = *std::get<model::Text>(d.node(t).kind);
    EXPECT_EQ(detached.style.font_size, 30);
    EXPECT_FALSE(detached.style.style_id);
    EXPECT_FALSE(d.node(t).styles->text);
}

// One edited style must reach a layer using it for fills and another using it for strokes, while a
// layer without the link keeps its very record.
TEST(ReapplyStyle, WritesTheEditedStyleIntoItsUsersAndLeavesEqualLayersShared) {
    VarDoc d;
    d.doc.styles.push_back(paint_style("S:1", kGreen));
    NodeId a = d.add(model::Rectangle{});
    NodeId b = d.add(model::Rectangle{});
    NodeId other = d.add(model::Rectangle{});
    ASSERT_TRUE(apply_style_to_node(d.doc, a, "fillStyle", "S:1"));
    ASSERT_TRUE(apply_style_to_node(d.doc, b, "strokeStyle", "S:1"));
    d.doc.touched.clear();
    const model::NodeRecord other_before = model::node_by_id(d.doc, other);
    const model::NodeRecord a_before = model::node_by_id(d.doc, a);

    // The layers already show the style's value, so nothing may be written: a new record or a
    // touched id here would make later steps treat the layer as changed.
    reapply_style(d.doc, "S:1");  // nothing to change
    EXPECT_EQ(model::node_by_id(d.doc, a), a_before);
    EXPECT_TRUE(d.doc.touched.empty());

    // The style is changed directly in the list, which leaves the layers green until the next
    // call. "S:1" is the only style, so it stands at position 0.
    std::get<model::StylePaint>(d.doc.styles.mutate("S:1")->kind).paints = {solid(kRed)};
    apply_style_to_layers(d.doc, 0);
    EXPECT_EQ(d.node(a).fills, (std::vector<model::Paint>{solid(kRed)}));
    EXPECT_EQ(d.node(b).strokes, (std::vector<model::Paint>{solid(kRed)}));
    EXPECT_EQ(model::node_by_id(d.doc, other), other_before);
}

// The style covers "ab" alone. After the edit character 0 has size 40, while character 4, the "d",
// keeps the default size although it is in the same layer.
TEST(ReapplyStyle, TextStyleRefreshesOnlyTheCharactersCarryingIt) {
    VarDoc d;
    d.doc.styles.push_back(text_style("S:1", 20));
    model::TextData data;
    data.characters = "ab cd";
    model::apply_text_style_range(data, 0, 2, std::get<model::StyleText>(d.doc.styles.front().kind).style,
                                  "S:1");
    NodeId t = d.add(model::Text{data});
    std::get<model::StyleText>(d.doc.styles.mutate("S:1")->kind).style.font_size = 40;
    reapply_style(d.doc, "S:1");
    const model::TextData& now = *std::get<model::Text>(d.node(t).kind);
    EXPECT_EQ(model::style_at(now, 0).font_size, 40);
    EXPECT_EQ(model::style_at(now, 4).font_size, model::TextStyle{}.font_size);
}

// The style itself holds a single value, red from the default mode, but a layer gets the value its
// own mode gives: red in light, blue in dark. Copying the stored paint as it is would be wrong for
// the dark layer.
TEST(ResourceCopy, ABoundStyleStandsForItsValueInEachLayersMode) {
    VarDoc d;
    model::Style s = paint_style("S:1", kGreen);
    s.bound = {{"fills/0/color", "VariableID:1"}};
    d.doc.styles.push_back(s);
    document_resource_scan(d.doc);
    NodeId light = d.add(model::Rectangle{});
    NodeId dark = d.add(model::Rectangle{});
    d.mut(dark).var_modes->insert_or_assign(testing::kCollection, kDark);
    for (NodeId id : {light, dark})
        ASSERT_TRUE(apply_style_to_node(d.doc, id, "fillStyle", "S:1"));
    EXPECT_EQ(d.node(light).fills, (std::vector<model::Paint>{solid(kRed)}));
    EXPECT_EQ(d.node(dark).fills, (std::vector<model::Paint>{solid(kBlue)}));

    // A mode change on the light layer: the sync copies the style's dark value into it.
    d.doc.touched.clear();
    // The sync finds the mode change by comparing with this copy, so it has to be taken after
    // linking and before the edit. The link must outlive the sync, as the new fill came from the
    // style and not from a direct edit.
    const model::Document previous = d.doc;
    model::node_mut(d.doc, light)->var_modes->insert_or_assign(testing::kCollection, kDark);
    sync_document_after_edit(d.doc, previous);
    EXPECT_EQ(d.node(light).fills, (std::vector<model::Paint>{solid(kBlue)}));
    EXPECT_EQ(d.node(light).styles->fill, "S:1");
}

// A layer linking its fills and strokes to two styles, one named by its id and one by its name, one
// bound to a variable: each list gets its own style's value in the layer's mode, also when both differ.
TEST(ResourceCopy, EachLinkedListTakesItsOwnStylesValue) {
    VarDoc d;
    model::Style bound = paint_style("S:1", kGreen);
    bound.bound = {{"fills/0/color", "VariableID:1"}};
    d.doc.styles.push_back(bound);
    d.doc.styles.push_back(paint_style("S:2", kGreen));
    document_resource_scan(d.doc);
    const NodeId light = d.add(model::Rectangle{});
    const NodeId dark = d.add(model::Rectangle{});
    d.mut(dark).var_modes->insert_or_assign(testing::kCollection, kDark);
    struct Case {
        std::string fill;
        std::string stroke;
    };
    // The pairs cover a bound fill with a plain stroke, the reverse, and one bound style named by
    // name in one list and by id in the other.
    for (const Case& c : {Case{"S:1", "Paint S:2"}, Case{"S:2", "S:1"}, Case{"Paint S:1", "S:1"}}) {
        // Linked, both lists showing other paints, as the document stood before the edit.
        for (const NodeId id : {light, dark}) {
            model::Node* n = model::node_mut(d.doc, id);
            n->styles->fill = c.fill;
            n->styles->stroke = c.stroke;
            // Two greys that match no style value and differ from each other, so a list that was
            // skipped or given the other's paints can't pass by chance. They are set again for
            // each pair, which wipes the previous result.
            n->fills = {solid(model::Color{0.5, 0.5, 0.5, 1})};
            n->strokes = {solid(model::Color{0.25, 0.25, 0.25, 1})};
        }
        d.doc.touched.clear();
        // Taken after the greys are set, so they count as the state before and not as an edit by
        // the command; paints edited after the copy would be left alone, as the next test shows.
        const model::Document previous = d.doc;
        const NodeId scope[] = {light, dark};
        document_resource_copy(d.doc, previous, scope);
        // Works out the expected paints from the reference alone: "S:2" is green in either mode,
        // while "S:1", by id or by name, is red in light and blue in dark.
        auto value_of = [&](const std::string& ref, bool in_dark) {
            const bool is_bound = ref == "S:1" || ref == "Paint S:1";
            if (!is_bound) return std::vector<model::Paint>{solid(kGreen)};
            return std::vector<model::Paint>{solid(in_dark ? kBlue : kRed)};
        };
        for (const NodeId id : {light, dark}) {
            EXPECT_EQ(d.node(id).fills, value_of(c.fill, id == dark)) << c.fill << " on " << id;
            EXPECT_EQ(d.node(id).strokes, value_of(c.stroke, id == dark)) << c.stroke << " on " << id;
        }
    }
}

// The fills and strokes are edited after the copy was taken, so this step must not put the style's
// green back over them. Whether the links then end is decided elsewhere; here just the paints are
// checked.
TEST(ResourceCopy, LeavesAFieldTheCommandEditedToTheLinkCheck) {
    VarDoc d;
    d.doc.styles.push_back(paint_style("S:1", kGreen));
    NodeId r = d.add(model::Rectangle{});
    ASSERT_TRUE(apply_style_to_node(d.doc, r, "fillStyle", "S:1"));
    ASSERT_TRUE(apply_style_to_node(d.doc, r, "strokeStyle", "S:1"));
    d.doc.touched.clear();
    const model::Document previous = d.doc;
    model::Node* n = model::node_mut(d.doc, r);
    n->fills = {solid(kRed)};
    n->strokes = {solid(kBlue)};
    // The link already has this value, so setting it again leaves it equal to the state before and
    // must not count as a newly made link that would bring the style's paint in.
    n->styles->stroke = "S:1";
    const NodeId scope[] = {r};
    document_resource_copy(d.doc, previous, scope);
    EXPECT_EQ(d.node(r).fills, (std::vector<model::Paint>{solid(kRed)}));
    EXPECT_EQ(d.node(r).strokes, (std::vector<model::Paint>{solid(kBlue)}));
}

// The binding uses the short key "fill", so the sync has to accept that spelling as well as the
// full path.
TEST(SyncWithStyles, AVariableEditRefreshesABoundStyleAndItsLayers) {
    VarDoc d;
    model::Style s = paint_style("S:1", kGreen);
    s.bound = {{"fill", "VariableID:1"}};
    d.doc.styles.push_back(s);
    // Turns the style from green to red before the layer is linked. Without it the style and layer
    // would be green from the start, and the checks for green at the end would hold even if the
    // sync did nothing.
    document_resource_scan(d.doc);
    NodeId r = d.add(model::Rectangle{});
    ASSERT_TRUE(apply_style_to_node(d.doc, r, "fillStyle", "S:1"));
    d.doc.touched.clear();
    const model::Document previous = d.doc;
    d.doc.variables.variables.mutate("VariableID:1")->values[testing::kLight] = model::ColorValue{kGreen};
    sync_document_after_edit(d.doc, previous);
    EXPECT_EQ(std::get<model::StylePaint>(d.doc.styles.front().kind).paints[0], solid(kGreen));
    EXPECT_EQ(d.node(r).fills, (std::vector<model::Paint>{solid(kGreen)}));
    EXPECT_EQ(d.node(r).styles->fill, "S:1");
}

// A handler that recolours the style "S:1" through the dispatcher.
CommandResult recolour_style(Session& s, const json::Json&) {
    auto doc = document_mut(s);
    if (!doc) return fail(doc.error());
    // Changes the style and no layer, so a layer that shows red afterwards got it from the
    // synchronisation. The style must exist and be a paint style: the result of `mutate` is used
    // unchecked, and `std::get` throws on another kind.
    std::get<model::StylePaint>((**doc).styles.mutate("S:1")->kind).paints = {solid(kRed)};
    return json::Json{{"ok", true}};
}

// The command edits the style and the sync edits the layer, yet a single undo must take the layer
// back to green, so both changes have to be in the same history step.
TEST(SyncWithStyles, AStyleEditThroughTheDispatcherReachesItsLayersInOneUndoStep) {
    VarDoc d;
    d.doc.styles.push_back(paint_style("S:1", kGreen));
    NodeId r = d.add(model::Rectangle{});
    ASSERT_TRUE(apply_style_to_node(d.doc, r, "fillStyle", "S:1"));
    d.doc.touched.clear();
    Session s = session_with_document(d.doc);
    std::vector<CommandRecord> commands = edit_history_commands();
    commands.push_back({"test.recolour", "Recolour", "{}", recolour_style, true});
    // The session keeps a pointer to this registry, so it has to stay alive until the last command
    // has run.
    const CommandRegistry registry(commands);
    s.registry = &registry;

    ASSERT_TRUE(execute_command(s, "test.recolour", json::Json::object()));
    const model::Document& now = *s.tabs[s.active].document;
    EXPECT_EQ(model::node_by_id(now, r)->fills, (std::vector<model::Paint>{solid(kRed)}));
    EXPECT_EQ(model::node_by_id(now, r)->styles->fill, "S:1");

    ASSERT_TRUE(execute_command(s, "edit.undo", json::Json::object()));
    // Read from the tab again, since undo can put another document in place and the earlier
    // reference would not follow it.
    const model::Document& back = *s.tabs[s.active].document;
    EXPECT_EQ(model::node_by_id(back, r)->fills, (std::vector<model::Paint>{solid(kGreen)}));
}

// The look-up goes by exact id and counts from 0: the name "Two" and the lower-case "s:1" find
// nothing, although applying a style to a layer does accept a name.
TEST(StyleApply, StylePositionById) {
    model::StyleList styles;
    styles.push_back(model::Style{"S:1", "One", "", {}, {}});
    styles.push_back(model::Style{"S:2", "Two", "", {}, {}});
    EXPECT_EQ(style_position_by_id(styles, "S:2"), 1u);
    EXPECT_EQ(style_position_by_id(styles, "Two"), std::nullopt);
    EXPECT_EQ(style_position_by_id(styles, "s:1"), std::nullopt);
}

}  // namespace
}  // namespace brendosta::engine
