/*
 * Runs the commands that add, edit, delete, bind and report component properties. A property shows
 * up in three places that must agree: its definition on the main, the prop_refs of the layers it
 * drives, and the values or variable bindings on instances. Variant properties differ in that they
 * live in the names of the variants, such as "Size=S, State=On", so changing one means renaming
 * components. The tests run a command and then read all the places it should have reached, and the
 * tables of bad calls check the exact messages.
 */
#include <gtest/gtest.h>

#include "engine/cmd/component/tests/component_fixture.h"
#include "engine/components/instance_links.h"

namespace brendosta::engine::testing {
namespace {

// Works for a single component or a variant but not for a set, as std::get throws on another kind.
// The reference points into the node's record, so read it again after each command.
const std::map<std::string, model::PropDef>& defs(const Session& s, NodeId component) {
    return std::get<model::Component>(node(s, component)->kind).props;
}

// A standalone Button with a text layer, and one instance of it.
struct Button {
    DocBuilder b;
    NodeId main = 0, text = 0, inst = 0;
    Session s;
    // The caption is added before the session exists, and the instance after it, so the instance
    // has a copy of the caption.
    Button() {
        main = b.add(model::Component{}, "Button", 0, 0, 100, 40);
        text = b.text("Caption", "Press", main);
        s = b.session();
        inst = make_instance(s, main, 200, 0);
    }
};

TEST(AddProperty, TextPropertyFromATextLayerIsBoundToIt) {
    Button f;
    // The id is a text layer, yet the property lands on the component around it, whose id is in
    // the answer. The name is trimmed and the type is accepted in capitals.
    EXPECT_EQ(run(f.s, "component.addProperty", Json{{"id", f.text}, {"name", " Label "}, {"type", "TEXT"}}),
              Json({{"id", f.main}, {"name", "Label"}}));
    // No default was passed, so the layer's present text, "Press", becomes the default.
    EXPECT_EQ(defs(f.s, f.main).at("Label"), model::PropDef(model::PropText{"Press"}));
    // The map goes from the field of the layer to the name of the property, so a field has at most
    // one property driving it.
    EXPECT_EQ(node(f.s, f.text)->prop_refs->at("characters"), "Label");
    EXPECT_EQ(prop_of(f.s, f.inst, "Label"), Json("Press"));

    // Here the id is the component, so there is no text to take or layer to bind: the property's
    // own name becomes the default and no reference is written.
    run(f.s, "component.addProperty", Json{{"id", f.main}, {"name", "Note"}, {"type", "text"}});
    EXPECT_EQ(defs(f.s, f.main).at("Note"), model::PropDef(model::PropText{"Note"}));
    EXPECT_TRUE(node(f.s, f.main)->prop_refs->empty());
}

TEST(AddProperty, NamesTypesAndPreferredLists) {
    Button f;
    // One character over the limit; a name of exactly 200 is accepted further down.
    const std::string long_name(201, 'x');
    struct Case {
        Json params;
        std::string message;
    };
    // A comma or an equals sign is refused because variant names use both as separators. For an
    // instance swap, the id of an existing layer is not enough: it must be a component, and each
    // preferred entry a component or a set.
    const Case cases[] = {
        {Json{{"id", f.main}, {"name", long_name}, {"type", "boolean"}},
         "property names are at most 200 characters"},
        {Json{{"id", f.main}, {"name", std::string(100000, 'x')}, {"type", "boolean"}},
         "property names are at most 200 characters"},
        {Json{{"id", f.main}, {"name", "a=b"}, {"type", "boolean"}},
         "property names must be without ',' or '='"},
        {Json{{"id", f.main}, {"name", "  "}, {"type", "boolean"}}, "property names must be non-empty"},
        {Json{{"id", f.main}, {"name", "Flag"}, {"type", "toggle"}},
         "type: boolean|text|instanceSwap|variant|slot"},
        {Json{{"id", f.main}, {"name", "Flag"}}, "`type` must be a string"},
        {Json{{"id", f.main}, {"name", "Icon"}, {"type", "instanceSwap"}, {"default", f.text}},
         "default: a component id"},
        {Json{
             {"id", f.main}, {"name", "Icon"}, {"type", "INSTANCE"}, {"default", f.main}, {"preferred", "x"}},
         "`preferred`: an array of component ids"},
        {Json{{"id", f.main},
              {"name", "Icon"},
              {"type", "Instance_Swap"},
              {"default", f.main},
              {"preferred", {f.main, true}}},
         "`preferred`: true is not a component or component set"},
        {Json{{"id", f.main}, {"name", "Content"}, {"type", "slot"}},
         "a slot is a frame inside the component: select one (or pass `layer`)"},
    };
    // All cases share one fixture, so a refused call must leave nothing behind: "Icon" is refused
    // here several times and can still be added below.
    for (const Case& c : cases)
        expect_error(f.s, "component.addProperty", c.params, invalid("component.addProperty", c.message));
    run(f.s, "component.addProperty",
        Json{{"id", f.main}, {"name", std::string(200, 'x')}, {"type", "Bool"}, {"default", Json::array()}});
    // The type "Bool" is accepted as another spelling of boolean, and a default that is an array
    // ends up as true.
    EXPECT_EQ(defs(f.s, f.main).at(std::string(200, 'x')), model::PropDef(model::PropBoolean{true}));
    run(f.s, "component.addProperty",
        Json{{"id", f.main},
             {"name", "Icon"},
             {"type", "instanceSwap"},
             {"default", f.main},
             {"preferred", {f.main, f.main}}});
    // The main was listed twice as preferred and is kept once.
    EXPECT_EQ(defs(f.s, f.main).at("Icon"), model::PropDef(model::PropInstanceSwap{f.main, {f.main}}));
    // Names are unique across types, so a text property can't share the name of an instance swap.
    expect_error(f.s, "component.addProperty", Json{{"id", f.main}, {"name", "Icon"}, {"type", "text"}},
                 invalid("component.addProperty", "a property named `Icon` already exists"));
}

TEST(AddProperty, VariantPropertyWrapsAStandaloneComponentInASet) {
    Button f;
    Json answer =
        run(f.s, "component.addProperty", Json{{"id", f.main}, {"name", "State"}, {"type", "variant"}});
    // The answer holds the id of the new set, not of the component that was passed in.
    const NodeId set = id_of(answer);
    EXPECT_TRUE(model::is_kind<model::ComponentSet>(node(f.s, set)->kind));
    EXPECT_EQ(node(f.s, f.main)->parent, set);
    // The component's name now has to state its variant value, so its old name, "Button", moves to
    // the set.
    EXPECT_EQ(name_of(f.s, f.main), "State=Default");
    EXPECT_EQ(name_of(f.s, set), "Button");
    run(f.s, "component.addProperty",
        Json{{"id", set}, {"name", "Size"}, {"type", "variant"}, {"default", "M"}});
    // A second variant property is appended to the name of the variant already in the set, with
    // the given default as its value.
    EXPECT_EQ(name_of(f.s, f.main), "State=Default, Size=M");
}

// Two variants joined in a set, where "Size" comes from their names. The instance is of the
// second, medium, so its values can be told apart from those of the first variant.
struct SizeSet {
    DocBuilder b;
    NodeId small = 0, medium = 0, set = 0, inst = 0;
    Session s;
    SizeSet() {
        small = b.add(model::Component{}, "Size=S", 0, 0, 40, 20);
        medium = b.add(model::Component{}, "Size=M", 100, 0, 40, 20);
        s = b.session();
        set = id_of(run(s, "component.combineVariants", Json{{"ids", ids({small, medium})}}));
        inst = make_instance(s, medium, 300, 0);
    }
};

TEST(AddProperty, ABooleanOnASetReachesEveryVariantAndItsInstances) {
    SizeSet f;
    run(f.s, "component.addProperty",
        Json{{"id", f.set}, {"name", "Shown"}, {"type", "boolean"}, {"default", false}});
    // The definition is written into each variant, as the set is not a Component that defs could
    // read.
    EXPECT_EQ(defs(f.s, f.small).at("Shown"), model::PropDef(model::PropBoolean{false}));
    EXPECT_EQ(defs(f.s, f.medium).at("Shown"), model::PropDef(model::PropBoolean{false}));
    EXPECT_EQ(prop_of(f.s, f.inst, "Shown"), Json(false));
    // "Size" has no definition in props, only in the variants' names, and still counts as taken.
    expect_error(f.s, "component.addProperty", Json{{"id", f.set}, {"name", "Size"}, {"type", "boolean"}},
                 invalid("component.addProperty", "a property named `Size` already exists"));
}

TEST(EditProperty, RenamingFollowsBindingsValuesAndVariableBindings) {
    Button f;
    run(f.s, "component.addProperty", Json{{"id", f.text}, {"name", "Label"}, {"type", "text"}});
    // Gives the instance a value other than the default "Press", so the test can tell a value that
    // was carried over from one that fell back to the default.
    run(f.s, "instance.setProperties", Json{{"id", f.inst}, {"properties", {{"Label", "Stop"}}}});
    run(f.s, "component.editProperty", Json{{"id", f.main}, {"name", "Label"}, {"newName", "Title"}});
    EXPECT_FALSE(defs(f.s, f.main).contains("Label"));
    EXPECT_TRUE(defs(f.s, f.main).contains("Title"));
    EXPECT_EQ(node(f.s, f.text)->prop_refs->at("characters"), "Title");
    EXPECT_EQ(prop_of(f.s, f.inst, "Title"), Json("Stop"));
    // The value has moved rather than been copied: nothing is left under the old name.
    EXPECT_TRUE(prop_of(f.s, f.inst, "Label").is_null());
    // Passing `preferred` at all is refused for a text property, even as an empty list.
    expect_error(f.s, "component.editProperty",
                 Json{{"id", f.main}, {"name", "Title"}, {"preferred", Json::array()}},
                 invalid("component.editProperty", "`preferred` is for instance swap and slot properties"));
    expect_error(f.s, "component.editProperty", Json{{"id", f.main}, {"name", "Nope"}},
                 invalid("component.editProperty", "no property named `Nope`"));
}

// A "Plan card" main holding a "Badge" main of its own, whose text and mark are bound to the badge's
// properties; an instance of the badge stands beside them.
struct NestedMains {
    DocBuilder b;
    NodeId card = 0, badge = 0, label = 0, mark = 0, inst = 0;
    Session s;
    // Order matters here: the badge becomes a main first, so the properties added from its layers
    // belong to it and not to the card. The card is made a main afterwards and then contains
    // another main.
    NestedMains() {
        card = b.add(model::Frame{}, "Plan card", 0, 0, 300, 200);
        badge = b.add(model::Frame{}, "Badge", 10, 10, 120, 40, card);
        label = b.text("Label", "New", badge);
        mark = b.add(model::Rectangle{}, "Mark", 80, 4, 20, 20, badge);
        s = b.session();
        make_component(s, badge);
        run(s, "component.addProperty", Json{{"id", label}, {"name", "Label"}, {"type", "text"}});
        run(s, "component.addProperty", Json{{"id", mark}, {"name", "Featured"}, {"type", "boolean"}});
        make_component(s, card);
        inst = make_instance(s, badge, 400, 0);
    }
};

TEST(EditProperty, AnOuterMainsPropertyLeavesTheBindingsOfANestedMain) {
    // The outer main's own property of a name the badge uses, renamed or deleted.
    struct Case {
        // One case renames the card's "Featured" to "Label", the name of the badge's text
        // property; a rename that went by name alone would mix the two up.
        std::string name, type;
        std::optional<std::string> new_name;  // none: deleted
    };
    const Case cases[] = {
        {"Label", "text", "Title"},
        {"Featured", "boolean", "Label"},  // to a name of the badge's text property
        {"Featured", "boolean", std::nullopt},
        {"Label", "text", std::nullopt},
    };
    // Each case starts from a fresh fixture, since a rename or deletion would change what the next
    // one finds.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " -> " + c.new_name.value_or("(deleted)"));
        NestedMains f;
        run(f.s, "component.addProperty", Json{{"id", f.card}, {"name", c.name}, {"type", c.type}});
        if (c.new_name)
            run(f.s, "component.editProperty",
                Json{{"id", f.card}, {"name", c.name}, {"newName", *c.new_name}});
        else
            run(f.s, "component.deleteProperty", Json{{"id", f.card}, {"name", c.name}});
        // The whole map is compared, so an added reference fails the test as well as a lost or
        // renamed one.
        EXPECT_EQ(*node(f.s, f.label)->prop_refs,
                  (std::map<std::string, std::string>{{"characters", "Label"}}));
        EXPECT_EQ(*node(f.s, f.mark)->prop_refs,
                  (std::map<std::string, std::string>{{"visible", "Featured"}}));
        // The badge's instance still shows its values.
        run(f.s, "instance.setProperties",
            Json{{"id", f.inst}, {"properties", {{"Label", "Sale"}, {"Featured", false}}}});
        // Values reach the copies through the badge's references, so this would fail if the
        // references looked right but no longer matched the badge's definitions.
        EXPECT_EQ(std::get<model::Text>(node(f.s, copy_in(f.s, f.inst, f.label))->kind)->characters, "Sale");
        EXPECT_FALSE(node(f.s, copy_in(f.s, f.inst, f.mark))->visible);
    }
}

TEST(AddProperty, AReferenceLeftByAGonePropertyIsNotTakenOverByOneOfAnotherType) {
    // The price, bound to the card's text property, goes into a frame made a main of its own: the
    // reference names a property the new main does not have.
    DocBuilder b;
    const NodeId card = b.add(model::Frame{}, "Plan card", 0, 0, 300, 200);
    const NodeId box = b.add(model::Frame{}, "Price box", 10, 10, 120, 40, card);
    const NodeId price = b.text("Price", "9", box);
    Session s = b.session();
    // The card has to be a main before the property is added, so that the price is bound to the
    // card's property. Only then does the box become a main between the two.
    make_component(s, card);
    run(s, "component.addProperty", Json{{"id", price}, {"name", "Price"}, {"type", "text"}});
    make_component(s, box);
    // Making the box a main leaves the reference as it was, and this is the state both halves of
    // the test need.
    ASSERT_EQ(node(s, price)->prop_refs->at("characters"), "Price");
    // A boolean of that name on the new main must not take over the text.
    run(s, "component.addProperty", Json{{"id", box}, {"name", "Price"}, {"type", "boolean"}});
    // A boolean can't drive `characters`, so the old reference is dropped instead of being joined
    // to the new property.
    EXPECT_TRUE(node(s, price)->prop_refs->empty());
    // Nor one renamed onto the name.
    run(s, "component.deleteProperty", Json{{"id", box}, {"name", "Price"}});
    // Two undos: the first takes back the deletion, the second the adding of the boolean, which
    // also brings the dropped reference back.
    run(s, "edit.undo");
    run(s, "edit.undo");
    ASSERT_EQ(node(s, price)->prop_refs->at("characters"), "Price");
    run(s, "component.addProperty", Json{{"id", box}, {"name", "Shown"}, {"type", "boolean"}});
    // Reaches the same clash by another way: "Shown" does no harm when added and meets the old
    // reference when it is renamed.
    run(s, "component.editProperty", Json{{"id", box}, {"name", "Shown"}, {"newName", "Price"}});
    EXPECT_TRUE(node(s, price)->prop_refs->empty());
}

TEST(EditProperty, RenamingMovesTheInstancesVariableBinding) {
    DocBuilder b;
    // A collection with a single mode; the variable's value below is stored under that mode's id.
    model::Collection c{"VariableCollectionId:1", "Words", {{"VariableCollectionId:1/mode1", "Default"}}, {}};
    b.doc.variables.collections.push_back(c);
    model::Variable word;
    word.id = "VariableID:1";
    word.name = "word";
    word.collection = c.id;
    word.resolved_type = model::VariableType::string;
    word.values = {{c.modes[0].id, model::StringValue{"Hi"}}};
    b.doc.variables.variables.push_back(word);
    model::Component body;
    body.props["Label"] = model::PropText{"Go"};
    NodeId main = b.add(body, "Button", 0, 0, 100, 40);
    // Made directly in the document, before the session exists, so that the binding can be written
    // by hand.
    NodeId inst = *create_instance(b.doc, main, b.page, 200, 0);
    (*b.node(inst).bound)["componentProperties/Label"] = "VariableID:1";
    Session s = b.session();
    run(s, "component.editProperty", Json{{"id", main}, {"name", "Label"}, {"newName", "Title"}});
    // The property's name is part of the binding's key, after the slash, so a rename must rewrite
    // the key and keep the variable id it leads to.
    EXPECT_EQ(*node(s, inst)->bound,
              (std::map<std::string, std::string>{{"componentProperties/Title", "VariableID:1"}}));
}

TEST(EditProperty, BooleanDefaults) {
    Button f;
    run(f.s, "component.addProperty",
        Json{{"id", f.main}, {"name", "Show"}, {"type", "boolean"}, {"default", false}});
    // The text "true" is taken as a boolean, while "maybe" below is refused. Starting from false
    // makes the change visible.
    run(f.s, "component.editProperty", Json{{"id", f.main}, {"name", "Show"}, {"default", "true"}});
    EXPECT_EQ(defs(f.s, f.main).at("Show"), model::PropDef(model::PropBoolean{true}));
    expect_error(f.s, "component.editProperty", Json{{"id", f.main}, {"name", "Show"}, {"default", "maybe"}},
                 invalid("component.editProperty", "`Show` is a boolean property"));
}

TEST(EditProperty, VariantValuesOrderAndDefault) {
    DocBuilder b;
    NodeId on_s = b.add(model::Component{}, "Size=S, State=On", 0, 0, 40, 20);
    NodeId on_l = b.add(model::Component{}, "Size=L, State=On", 100, 0, 40, 20);
    Session s = b.session();
    NodeId set = id_of(run(s, "component.combineVariants", Json{{"ids", ids({on_s, on_l})}}));
    // A variant property's place is its place in the names, so moving State to 0 rewrites them:
    // "Size=S, State=On" becomes "State=On, Size=S".
    run(s, "component.editProperty", Json{{"id", set}, {"name", "State"}, {"index", 0}});
    EXPECT_EQ(name_of(s, on_s), "State=On, Size=S");
    // A place past the end means the last one: with two properties, 99 puts State back behind
    // Size.
    run(s, "component.editProperty", Json{{"id", set}, {"name", "State"}, {"index", 99}});
    EXPECT_EQ(name_of(s, on_l), "Size=L, State=On");
    // With `value` and `newValue` one value is renamed, here from S to Small with the outer spaces
    // trimmed. The variants that have it are renamed.
    run(s, "component.editProperty",
        Json{{"id", set}, {"name", "Size"}, {"value", "S"}, {"newValue", " Small "}});
    EXPECT_EQ(name_of(s, on_s), "Size=Small, State=On");
    // Read before the default changes, because making L the default swaps the places of the two
    // variants.
    const double small_x = node(s, on_s)->transform.e, large_x = node(s, on_l)->transform.e;
    run(s, "component.editProperty", Json{{"id", set}, {"name", "Size"}, {"default", "L"}});
    EXPECT_EQ(node(s, on_l)->transform.e, small_x);
    EXPECT_EQ(node(s, on_s)->transform.e, large_x);
    struct Case {
        Json params;
        std::string message;
    };
    // A large index is accepted above, but a negative or fractional one is refused. `value` and
    // `default` must each name something that exists, and a new name must not be one that another
    // property has.
    const Case cases[] = {
        {Json{{"id", set}, {"name", "Size"}, {"index", -1}}, "`index`: a property place (0 = first)"},
        {Json{{"id", set}, {"name", "Size"}, {"index", 1.5}}, "`index`: a property place (0 = first)"},
        {Json{{"id", set}, {"name", "Size"}, {"value", "XL"}, {"newValue", "X"}}, "`Size` has no value `XL`"},
        {Json{{"id", set}, {"name", "Size"}, {"value", "L"}, {"newValue", "S,M"}},
         "`newValue` must be non-empty, without ',' or '='"},
        {Json{{"id", set}, {"name", "Size"}, {"default", "Huge"}}, "no variant has Size=Huge"},
        {Json{{"id", set}, {"name", "Size"}, {"newName", "State"}},
         "a property named `State` already exists"},
    };
    for (const Case& c : cases)
        expect_error(s, "component.editProperty", c.params, invalid("component.editProperty", c.message));
}

TEST(DeleteProperty, VariantPropertiesAndDefinitions) {
    SizeSet f;
    run(f.s, "component.addProperty", Json{{"id", f.set}, {"name", "Shown"}, {"type", "boolean"}});
    // Given the set, the deletion goes through its variants and also clears the value seen on the
    // instance.
    run(f.s, "component.deleteProperty", Json{{"id", f.set}, {"name", "Shown"}});
    EXPECT_FALSE(defs(f.s, f.small).contains("Shown"));
    EXPECT_TRUE(prop_of(f.s, f.inst, "Shown").is_null());
    // Size was the one property in the names, so nothing remains to build them from and both
    // variants become "Default", even though the names are then equal.
    run(f.s, "component.deleteProperty", Json{{"id", f.set}, {"name", "Size"}});
    EXPECT_EQ(name_of(f.s, f.small), "Default");
    EXPECT_EQ(name_of(f.s, f.medium), "Default");
    expect_error(f.s, "component.deleteProperty", Json{{"id", f.set}, {"name", "Gone"}},
                 invalid("component.deleteProperty", "no property named `Gone`"));
}

TEST(BindProperty, RulesOfTheFields) {
    Button f;
    run(f.s, "component.addProperty", Json{{"id", f.main}, {"name", "Label"}, {"type", "text"}});
    run(f.s, "component.addProperty", Json{{"id", f.main}, {"name", "Show"}, {"type", "boolean"}});
    struct Case {
        Json params;
        std::string message;
    };
    // Field names are matched exactly, so "Visible" is refused, unlike the property types, which
    // may be written in capitals. A named field must also suit the type: a text property drives
    // `characters`.
    const Case cases[] = {
        {Json{{"layer", f.text}, {"property", "Label"}, {"field", "Visible"}},
         "field: visible|characters|mainComponent|slot"},
        {Json{{"layer", f.text}, {"property", "Label"}, {"field", "visible"}},
         "`Label` can only control `characters`"},
        {Json{{"layer", f.main}, {"property", "Show"}},
         "the component itself can't be hidden by its own property"},
        {Json{{"layer", f.text}, {"property", "Missing"}}, "the component has no property `Missing`"},
        {Json{{"layer", copy_in(f.s, f.inst, f.text)}, {"property", "Label"}},
         "layers inside an instance can't be bound (bind the nested instance itself, or edit its main)"},
    };
    for (const Case& c : cases)
        expect_error(f.s, "component.bindProperty", c.params, invalid("component.bindProperty", c.message));
    // Clears the selection so that the call has neither a `layer` nor a selected one to use.
    set_selection(f.s, {});
    expect_error(f.s, "component.bindProperty", Json{{"property", "Label"}},
                 invalid("component.bindProperty", "`layer` required"));
    // Without `field` the type decides: the boolean goes to `visible` and the text to
    // `characters`. The two sit side by side on one layer, and the second binding leaves the first
    // in place.
    run(f.s, "component.bindProperty", Json{{"layer", f.text}, {"property", "Show"}});
    run(f.s, "component.bindProperty", Json{{"layer", f.text}, {"property", "Label"}});
    EXPECT_EQ(*node(f.s, f.text)->prop_refs,
              (std::map<std::string, std::string>{{"characters", "Label"}, {"visible", "Show"}}));
    run(f.s, "component.bindProperty", Json{{"layer", f.text}, {"property", ""}});
    EXPECT_TRUE(node(f.s, f.text)->prop_refs->empty());
}

TEST(PropertiesReport, SetsVariantsAndInstances) {
    DocBuilder b;
    NodeId son = b.add(model::Component{}, "Size=S, State=On", 0, 0, 40, 20);
    NodeId mon = b.add(model::Component{}, "Size=M, State=On", 100, 0, 40, 20);
    // Has the same values as the first variant, to give the report a conflict.
    NodeId twin = b.add(model::Component{}, "Size=S, State=On", 200, 0, 40, 20);
    NodeId outside = b.rect("Outside", 500, 500);
    Session s = b.session();
    NodeId set = id_of(run(s, "component.combineVariants", Json{{"ids", ids({son, mon, twin})}}));
    run(s, "component.addProperty", Json{{"id", set}, {"name", "Shown"}, {"type", "boolean"}});
    NodeId inst = make_instance(s, mon, 400, 0);
    Json report = run(s, "component.properties", Json{{"id", set}});
    // Asked about a set, the report also names a component, here the first variant.
    EXPECT_EQ(report.at("component"), son);
    EXPECT_EQ(report.at("set"), set);
    // Conflicts come in groups, one list of ids for variants that share the same values.
    EXPECT_EQ(report.at("conflicts"), Json::array({ids({son, twin})}));
    ASSERT_EQ(report.at("properties").size(), 3u);
    // S is listed once although two variants have it, and the options keep the order of the
    // variants. The default, S, is the first variant's value.
    EXPECT_EQ(report["properties"][0],
              Json({{"name", "Size"}, {"type", "variant"}, {"options", {"S", "M"}}, {"default", "S"}}));
    EXPECT_EQ(report["properties"][2], Json({{"name", "Shown"}, {"type", "boolean"}, {"default", true}}));
    // For an instance each property checked here also has its current value: "M" comes from the
    // variant it was made from, true from the default of "Shown".
    Json of_instance = run(s, "component.properties", Json{{"id", inst}});
    EXPECT_EQ(of_instance["properties"][0].at("value"), "M");
    EXPECT_EQ(of_instance["properties"][2].at("value"), true);
    // A layer outside any component is not an error; it has an empty list of properties.
    EXPECT_EQ(run(s, "component.properties", Json{{"id", outside}}), Json({{"properties", Json::array()}}));
}

}  // namespace
}  // namespace brendosta::engine::testing
