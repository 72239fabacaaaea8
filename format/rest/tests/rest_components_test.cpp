/*
 * Checks how components, their instances and the properties between them come through the import:
 * slots, overrides, property names, swap defaults and links from copied layers to their sources.
 * The trees are put together from small builders, imported whole, and then searched by layer name
 * or by child position, because model ids differ from REST ids. The ids in the trees carry
 * meaning: a layer inside an instance is named by the instance's id and the id of the layer it
 * mirrors, so changing one id means changing those built from it. Two pure helpers, for field
 * groups and mirrored ids, are tested directly from tables.
 */
#include <gtest/gtest.h>

#include "format/rest/rest_file.h"
#include "format/rest/rest_layers.h"
#include "format/rest/tests/rest_trees.h"
#include "model/tree.h"

namespace brendosta::format::rest {
namespace {

using json = brendosta::json::Json;
using testing::instance_of;
using testing::layer;
using testing::page_of;

// Takes the node by value, so a builder's result can be named in place and the original stays as
// it was.
json named(json node, std::string name) {
    node["name"] = std::move(name);
    return node;
}

json component_with(std::string id, json defs, json children) {
    json c = layer("COMPONENT", std::move(id), std::move(children));
    c["componentPropertyDefinitions"] = std::move(defs);
    return c;
}
// A braced list of children ends up here and is made an array explicitly. Left to json's own
// reading of braces, a list could turn into something other than an array.
json component_with(std::string id, json defs, std::initializer_list<json> children) {
    return component_with(std::move(id), std::move(defs), testing::array_of(children));
}

// The layer made from the REST id, found by walking the document (ids of the model are not REST ids).
struct Lookup {
    // Names must be unique within a test, since by_name() returns the first match of the walk.
    // This is a reference, so the imported document has to outlive the Lookup.
    const model::Document& doc;
    const model::Node& by_name(std::string_view name) const {
        for (const auto& [id, n] : doc.nodes)
            if (n.name == name) return n;
        ADD_FAILURE() << "no layer " << name;
        // Static, so the reference returned after a failed search stays valid and the test can go
        // on to report its other failures.
        static const model::Node none;
        return none;
    }
};

TEST(RestSlots, SlotLayersBindToTheirComponentsSlotProperty) {
    const json slot_def = {{"type", "SLOT"}};
    json tree = page_of({
        // Bound by its name's base; the second slot layer finds the only property taken.
        component_with("1:1", {{"Content#5:1", slot_def}},
                       {named(layer("SLOT", "1:2"), "Content"), named(layer("SLOT", "1:3"), "Other")}),
        // Bound by its reference, though its name matches the other property.
        component_with("2:1", {{"Body#6:1", slot_def}, {"Head#6:2", slot_def}}, {[] {
                           json s = named(layer("SLOT", "2:2"), "Head");
                           // The key of the reference is arbitrary on purpose: the value, a
                           // property name of the component, is what binds the layer.
                           s["componentPropertyReferences"] = {{"anything", "Body#6:1"}};
                           return s;
                       }()}),
        // Outside any component: nothing to bind to.
        named(layer("SLOT", "3:1"), "Loose"),
        // Below an instance left as a frame: skipped without a note of its own.
        instance_of("4:1", "9:9", {named(layer("SLOT", "4:2"), "Lost")}),
    });
    auto r = import_rest_api_json(tree, nullptr, {});
    ASSERT_TRUE(r);
    const Lookup find{r->document};
    using Refs = std::map<std::string, std::string>;
    EXPECT_EQ(*find.by_name("Content").prop_refs, (Refs{{"slot", "Content"}}));
    // An empty map rather than a missing one: the layer carries references, but none was found for
    // it.
    EXPECT_EQ(*find.by_name("Other").prop_refs, Refs{});
    // Body#6:1 is the only name with its base, so it loses the suffix.
    EXPECT_EQ(*find.by_name("Head").prop_refs, (Refs{{"slot", "Body"}}));
    // The count of two stands for Other and Loose. Lost adds nothing to it, because the instance
    // around it already has the first note.
    EXPECT_EQ(r->notes, (std::vector<std::string>{
                            "instances of components that aren't in the file were imported as frames",
                            "slot layers without a matching slot property were imported as frames (×2)"}));
}

TEST(RestSlots, AnInstanceOverridesASlotWhenItsContentDiffersFromTheDefault) {
    struct Case {
        const char* what;
        json value;  // the instance's value for the slot; null: none given
        bool filled;
        bool overridden;
    };
    // With a value given, the comparison with the default decides, whatever the slot holds.
    // Without one, the content decides: a filled slot is overridden, an empty one is not.
    const Case cases[] = {
        {"the default, filled", json::array({"k"}), true, false},
        {"another value", json::array({"other"}), false, true},
        {"no value, filled", nullptr, true, true},
        {"no value, empty", nullptr, false, false},
        {"an integer against a float", 1, false, true},
    };
    for (const Case& c : cases) {
        // For the numeric case the default is 1.0 and the instance gives 1. The two are equal as
        // numbers but must count as different, so the kind of number matters in the comparison.
        json def = {{"type", "SLOT"}, {"defaultValue", c.value.is_number() ? json(1.0) : json::array({"k"})}};
        json main = component_with("1:1", {{"Content#5:1", def}}, {named(layer("SLOT", "1:2"), "Content")});
        // The id says that this layer stands for 1:2 inside instance 2:1, which is how it finds
        // the slot of the main component.
        json inner = named(
            layer("SLOT", "I2:1;1:2", c.filled ? json::array({layer("RECTANGLE", "9:9")}) : json::array()),
            "Placed");
        json use = instance_of("2:1", "1:1", {inner});
        // A null in the table leaves the property out altogether instead of writing a null value
        // into the file.
        if (!c.value.is_null())
            use["componentProperties"] = {{"Content#5:1", {{"type", "SLOT"}, {"value", c.value}}}};
        auto r = import_rest_api_json(page_of({main, use}), nullptr, {});
        ASSERT_TRUE(r);
        const Lookup find{r->document};
        EXPECT_EQ(find.by_name("Placed").overrides->contains("slot"), c.overridden) << c.what;
        // The first note is read only when the expectation fails, and then there is one to read.
        EXPECT_TRUE(r->notes.empty()) << c.what << ": " << r->notes.front();
    }
}

TEST(RestOverrides, FieldsBecomeGroupsOnLayersInsideTheirInstance) {
    json main = component_with("1:1", json::object(), {named(layer("TEXT", "1:2"), "Label")});
    json use = instance_of("2:1", "1:1", {named(layer("TEXT", "I2:1;1:2"), "Copy")});
    // Each entry names a layer by id. The fields of the first give three groups, while the unknown
    // name and the number are passed over without failing the import.
    use["overrides"] = {
        {{"id", "I2:1;1:2"}, {"overriddenFields", {"characters", "fontSize", "strokeWeight", "nope", 3}}},
        {{"id", "2:1"}, {"overriddenFields", {"opacity"}}},
        // Outside the instance: ignored.
        {{"id", "3:1"}, {"overriddenFields", {"fills"}}}};
    auto r = import_rest_api_json(page_of({main, use, named(layer("RECTANGLE", "3:1"), "Elsewhere")}),
                                  nullptr, {});
    ASSERT_TRUE(r);
    const Lookup find{r->document};
    using Groups = std::set<std::string>;
    EXPECT_EQ(*find.by_name("Copy").overrides, (Groups{"characters", "strokes", "textStyle"}));
    // The entry for 3:1 names a layer that exists but lies outside the instance, so it must not
    // gain the fills group.
    EXPECT_EQ(*find.by_name("Elsewhere").overrides, Groups{});
    const model::Node& instance = find.by_name("Instance");
    // An entry with the instance's own id puts the group on the instance itself.
    EXPECT_EQ(*instance.overrides, Groups{"opacity"});
}

TEST(RestOverrides, FieldGroups) {
    // Many fields fold into one group, so strokeDashes and individualStrokeWeights both give
    // strokes. The match is exact in case, and fields that belong to no group, layoutMode among
    // them, give nothing just like unknown ones.
    const std::pair<std::string_view, std::optional<std::string_view>> cases[] = {
        {"fillStyleId", "fills"},
        {"strokeDashes", "strokes"},
        {"topLeftRadius", "corners"},
        {"itemSpacing", "gap"},
        {"layoutGrids", "grids"},
        {"reactions", "interactions"},
        {"minWidth", "resizing"},
        {"height", "size"},
        {"letterSpacing", "textStyle"},
        {"Fills", std::nullopt},
        {"", std::nullopt},
        {"zzz", std::nullopt},
        {"FontSize", std::nullopt},
        {"layoutMode", std::nullopt},
        {"componentProperties", std::nullopt},
        {"interactions", "interactions"},
        {"rectangleCornerRadii", "corners"},
        {"primaryAxisAlignItems", "alignment"},
        {"primaryAxisSizingMode", "resizing"},
        {"individualStrokeWeights", "strokes"},
        {"textDecorationSkipInk", "textStyle"},
        {"verticalPadding", "padding"},
        {"hyperlink", std::nullopt},
    };
    for (const auto& [field, group] : cases)
        EXPECT_EQ(override_group_of_field(field), group) << field;
}

TEST(RestPropertyNames, SuffixesGoWhereNoOtherNameSharesTheBase) {
    // Label also occurs in the second component, so both keep their suffixes; Title occurs once as
    // a base and loses its own. The endings of "Tag#x1" and "Keep#" don't have the form of two
    // numbers with a colon, so they belong to the name.
    json a = component_with("1:1",
                            {{"Label#1:2", {{"type", "TEXT"}}},
                             {"Title#7:8", {{"type", "TEXT"}}},
                             {"Tag#x1", {{"type", "TEXT"}}},
                             {"Keep#", {{"type", "TEXT"}}}},
                            {[] {
                                json t = named(layer("TEXT", "1:3"), "T");
                                t["componentPropertyReferences"] = {{"characters", "Title#7:8"}};
                                return t;
                            }()});
    json b = component_with("2:1", {{"Label#3:4", {{"type", "BOOLEAN"}}}}, json::array());
    json use = instance_of("4:1", "1:1");
    // Values on instances and references on layers use the same names as the definitions and have
    // to be shortened with them, or they would no longer match.
    use["componentProperties"] = {{"Title#7:8", {{"type", "TEXT"}, {"value", "Hi"}}}};
    auto r = import_rest_api_json(page_of({a, b, use}), nullptr, {});
    ASSERT_TRUE(r);
    const model::Document& doc = r->document;
    const auto page = model::node_by_id(doc, doc.pages[0]);
    // The keys come out in the order of the map, so the expected lists are sorted by text and not
    // by their order in the file.
    auto keys = [](const auto& map) {
        std::vector<std::string> out;
        for (const auto& [k, v] : map)
            out.push_back(k);
        return out;
    };
    const auto& first = std::get<model::Component>(model::node_by_id(doc, page->children[0])->kind).props;
    EXPECT_EQ(keys(first), (std::vector<std::string>{"Keep#", "Label#1:2", "Tag#x1", "Title"}));
    const auto& second = std::get<model::Component>(model::node_by_id(doc, page->children[1])->kind).props;
    EXPECT_EQ(keys(second), std::vector<std::string>{"Label#3:4"});
    const auto& values = std::get<model::Instance>(model::node_by_id(doc, page->children[2])->kind).props;
    EXPECT_EQ(keys(values), std::vector<std::string>{"Title"});
    EXPECT_EQ(Lookup{doc}.by_name("T").prop_refs->at("characters"), "Title");
}

TEST(RestSwapDefaults, DefaultsMustNameComponents) {
    json set = layer("COMPONENT_SET", "1:1", {layer("COMPONENT", "1:2"), layer("COMPONENT", "1:3")});
    // 5:1 is a component, 6:1 only a frame. The second can't serve as the default of a swap, so
    // the whole property is left out.
    set["componentPropertyDefinitions"] = {{"Icon#1:8", {{"type", "INSTANCE_SWAP"}, {"defaultValue", "5:1"}}},
                                           {"Bad#1:9", {{"type", "INSTANCE_SWAP"}, {"defaultValue", "6:1"}}}};
    auto r =
        import_rest_api_json(page_of({set, layer("COMPONENT", "5:1"), layer("FRAME", "6:1")}), nullptr, {});
    ASSERT_TRUE(r);
    const model::Document& doc = r->document;
    const auto page = model::node_by_id(doc, doc.pages[0]);
    for (model::NodeId variant : model::node_by_id(doc, page->children[0])->children) {
        const auto& props = std::get<model::Component>(model::node_by_id(doc, variant)->kind).props;
        ASSERT_EQ(props.size(), 1u);
        EXPECT_EQ(props.at("Icon"), model::PropDef(model::PropInstanceSwap{page->children[1], {}}));
    }
    // The set passes its properties to two variants, yet the note has no count: the bad definition
    // is reported once and not for each variant.
    EXPECT_EQ(r->notes,
              std::vector<std::string>{
                  "instance swap properties whose default component isn't in the file were skipped"});
}

// Fig-shaped layers: an expanded copy names the layer it was copied from.
json copied(json node, std::string origin, bool slot = false) {
    // Marks the layer as an expanded copy with the id it came from. Slot content is flagged apart,
    // as it was placed by the user of the instance and has no counterpart in the component.
    node["_figSource"] = {{"origin", std::move(origin)}, {"expanded", true}, {"slotContent", slot}};
    return node;
}

TEST(RestSourceLinks, ExpandedLayersLinkToTheMainsLayersTheyCopy) {
    // A holds a rectangle; B holds an instance of A; an instance of B expands both levels.
    json a = layer("COMPONENT", "1:1", {named(layer("RECTANGLE", "1:2"), "A rect")});
    json b = layer(
        "COMPONENT", "2:1",
        {named(instance_of("2:3", "1:1", {copied(named(layer("RECTANGLE", "I2:3;1:2"), "B copy"), "1:2")}),
               "B's A")});
    // Ids grow by one part for each level. Taking the first part off leads one level up:
    // I3:1;2:3;1:2 becomes I2:3;1:2, the copy inside B, and that one becomes 1:2, the rectangle in
    // A.
    json use = instance_of(
        "3:1", "2:1",
        {copied(named(instance_of("I3:1;2:3", "1:1",
                                  {copied(named(layer("RECTANGLE", "I3:1;2:3;1:2"), "Deep"), "1:2")}),
                      "Use's A"),
                "2:3"),
         // Nothing in B has this key; slot content copies nothing.
         copied(named(layer("RECTANGLE", "I3:1;9:9"), "Stray"), "9:9"),
         // The id exists, but outside B.
         copied(named(layer("RECTANGLE", "I3:1;5:5"), "Outsider"), "5:5"),
         copied(named(layer("RECTANGLE", "I3:1;8:8"), "Placed"), "8:8", true)});
    // Below an instance of a component not in the file: nothing to link, nothing to note.
    json proxy = instance_of("4:1", "7:7", {copied(named(layer("RECTANGLE", "I4:1;7:8"), "Proxied"), "7:8")});
    auto r = import_rest_file(page_of({a, b, use, proxy, named(layer("RECTANGLE", "5:5"), "Loose")}), nullptr,
                              {}, {}, kRestLayerBudget, true);
    ASSERT_TRUE(r);
    const Lookup find{r->document};
    auto id_of = [&](std::string_view name) { return find.by_name(name).id; };
    struct Case {
        const char* layer;
        const char* source;  // none: unlinked
    };
    // Deep links to B copy and not to A rect, although its origin is 1:2: a link goes to the layer
    // in the direct main component, which has its own link further on.
    const Case cases[] = {
        {"B copy", "A rect"},  {"Use's A", "B's A"}, {"Deep", "B copy"},   {"Stray", nullptr},
        {"Outsider", nullptr}, {"Placed", nullptr},  {"Proxied", nullptr},
    };
    for (const Case& c : cases) {
        const auto& source = find.by_name(c.layer).source;
        if (c.source)
            EXPECT_EQ(source, std::optional<model::NodeId>(id_of(c.source))) << c.layer;
        else
            EXPECT_EQ(source, std::nullopt) << c.layer;
    }
    // The two are Stray and Outsider. Placed is slot content and Proxied sits below a component
    // that isn't in the file, so neither of them counts as a failed link.
    const std::string note = "2 .fig instance source link(s) could not be resolved and were left unlinked";
    // Searches for the note instead of comparing the whole list, since the instance of the absent
    // component can bring a note of its own.
    EXPECT_NE(std::find(r->notes.begin(), r->notes.end(), note), r->notes.end());
}

TEST(RestSourceLinks, MirroredIds) {
    const std::pair<std::string_view, std::optional<std::string>> cases[] = {
        {"I1:2;3:4", "3:4"},    {"I1:2;3:4;5:6", "I3:4;5:6"}, {"1:2", std::nullopt},
        {"I1:2", std::nullopt}, {"I;3:4", std::nullopt},      {"I1:2;", std::nullopt},
    };
    for (const auto& [id, mirrored] : cases)
        EXPECT_EQ(mirrored_rest_id(id), mirrored) << id;
}

}  // namespace
}  // namespace brendosta::format::rest
