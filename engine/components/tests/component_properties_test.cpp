/*
 * Checks the helpers that name component properties, find which component or set owns them, and
 * pick the variant, layer or default text a property uses. Each test builds its own small document
 * and compares the helpers' answers with ids kept from building it, so names defined in one test
 * cannot take names in another. Most cases pair an ordinary input with its edge: a name already
 * taken, an id the document does not hold, a layer outside the component, or text that cannot be
 * used.
 */
#include <cmath>
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/components/component_properties.h"
#include "engine/new_file.h"
#include "engine/tests/component_doc.h"
#include "geom/path_ops.h"
#include "json/value.h"
#include "model/hit_test.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// Members initialise in declaration order, and each id comes from adding a node to doc, so doc
// must stay first and set must precede its variants.
struct Components {
    model::Document doc = new_file_document(std::string("d"));
    NodeId page = doc.pages[0];
    NodeId set = *model::add_new_node(doc, page, model::ComponentSet{}, "Set", 0, 0, 100, 100);
    NodeId on = *model::add_new_node(doc, set, model::Component{}, "State=On, Size=Big", 50, 0, 10, 10);
    NodeId off = *model::add_new_node(doc, set, model::Component{}, "State=Off, Size=Big", 0, 5, 10, 10);
    NodeId lone = *model::add_new_node(doc, page, model::Component{}, "Card", 0, 0, 10, 10);
    // Reaches the component through node_mut, and std::get throws if the id names a node of
    // another kind.
    void define(NodeId c, const std::string& name) {
        std::get<model::Component>(model::node_mut(doc, c)->kind).props[name] = model::PropBoolean{};
    }
};

TEST(ComponentProperties, SlotNamesSkipTakenNames) {
    Components c;
    // Commas and equals signs are dropped from the wanted name; nothing is left here, so the
    // fallback name is used.
    EXPECT_EQ(slot_property_name(c.doc, ",=,=", c.lone), "Slot");
    c.define(c.lone, "Slot");
    EXPECT_EQ(slot_property_name(c.doc, ",=,=", c.lone), "Slot 2");
    EXPECT_EQ(slot_property_name(c.doc, "  Icon, left = ", c.lone), "Icon left");
    // Names are cut to 100 characters.
    EXPECT_EQ(slot_property_name(c.doc, std::string(150, 'x'), c.lone), std::string(100, 'x'));
    // On a variant: names defined on any variant and the variant properties are taken.
    c.define(c.off, "Leading");
    // The name is defined on the Off variant only, yet it counts as taken for its sibling On.
    EXPECT_EQ(slot_property_name(c.doc, "Leading", c.on), "Leading 2");
    EXPECT_EQ(slot_property_name(c.doc, "State", c.on), "State 2");
    // The lone component lies outside the set, so the set's variant properties do not reserve
    // names for it.
    EXPECT_EQ(slot_property_name(c.doc, "Size", c.lone), "Size");
}

TEST(ComponentProperties, VariantNamesAndComponentsOfLayers) {
    EXPECT_EQ(variant_property_name("  Size = Big"), "Size");
    EXPECT_EQ(variant_property_name("Icons/Arrow"), "Icons");
    // "Loose" has no equals sign, so it contributes no property.
    EXPECT_EQ(variant_name_properties("State=On, Size=Big,Loose"),
              (std::vector<std::string>{"State", "Size"}));
    EXPECT_EQ(trimmed_property_name("  Label \t"), "Label");
    Components c;
    EXPECT_EQ(default_variant(c.doc, c.set), c.off);  // 0 + 5 < 50 + 0
    // A set stands for its default variant, here the one added second, because position decides
    // and not child order.
    EXPECT_EQ(component_of_layer(c.doc, c.set), c.off);
    EXPECT_EQ(component_of_layer(c.doc, c.lone), c.lone);
    EXPECT_EQ(component_of_layer(c.doc, c.page), std::nullopt);
}

using testing::ComponentDoc;

TEST(ComponentProperties, PropertyOwnerFindsSetComponentOrNothing) {
    ComponentDoc c;
    // A layer inside a variant resolves past that variant to the set around it.
    EXPECT_EQ(property_owner(c.doc, c.inside_variant), (PropertyOwner{PropertyOwnerKind::set, c.set}));
    EXPECT_EQ(property_owner(c.doc, c.set), (PropertyOwner{PropertyOwnerKind::set, c.set}));
    EXPECT_EQ(property_owner(c.doc, c.inside_lone), (PropertyOwner{PropertyOwnerKind::component, c.lone}));
    EXPECT_EQ(property_owner(c.doc, c.rect), PropertyOwner{});
    EXPECT_EQ(property_owner(c.doc, 999999), PropertyOwner{});
}

TEST(ComponentProperties, PropertyTargetsAreTheComponentOrTheSetsVariants) {
    ComponentDoc c;
    EXPECT_EQ(property_targets(PropertyOwnerKind::set, c.set, c.doc),
              (std::vector<NodeId>{c.variant_a, c.variant_b}));
    EXPECT_EQ(property_targets(PropertyOwnerKind::component, c.lone, c.doc), std::vector<NodeId>{c.lone});
    EXPECT_TRUE(property_targets(PropertyOwnerKind::set, 999999, c.doc).empty());
    // The kind decides before the id does: even a real set yields no targets under none.
    EXPECT_TRUE(property_targets(PropertyOwnerKind::none, c.set, c.doc).empty());
}

TEST(ComponentProperties, DrivenPropertyNames) {
    model::Node n = model::new_node(1, model::Rectangle{}, "", 1, 1);
    n.prop_refs = std::map<std::string, std::string>{
        {"characters", "a"}, {"mainComponent", "b"}, {"slot", "c"}, {"visible", "d"}};
    // The result lists the bound fields in the map's key order, not the property names a to d, and
    // mainComponent is reported as component.
    EXPECT_EQ(driven_property_names(n), (std::vector<std::string>{"characters", "component", "", "visible"}));
}

TEST(VariantValueFilter, CommasEqualsAndEmpty) {
    EXPECT_EQ(variant_value_filter("Large"), "Large");
    EXPECT_EQ(variant_value_filter(""), std::nullopt);
    // Comma and equals sign separate the pairs in a variant name such as "State=On, Size=Big", so
    // a value holding either gives no filter.
    EXPECT_EQ(variant_value_filter("a,b"), std::nullopt);
    EXPECT_EQ(variant_value_filter("a=b"), std::nullopt);
    EXPECT_EQ(variant_value_filter(std::nullopt), std::nullopt);
}

TEST(ComponentPropertyLookups, LayerVariantAndDefault) {
    model::Document doc = model::new_document("D");
    const NodeId page = model::add_page(doc, "P");
    const NodeId set = *model::add_new_node(doc, page, model::ComponentSet{}, "Button", 0, 0, 10, 10);
    const NodeId small =
        *model::add_new_node(doc, set, model::Component{}, "Size=Small, State=On", 0, 0, 1, 1);
    const NodeId large =
        *model::add_new_node(doc, set, model::Component{}, "Size=Large, State=On", 0, 0, 1, 1);
    model::TextData data;
    data.characters = "Label";
    const NodeId label = *model::add_new_node(doc, small, model::Text(data), "T", 0, 0, 1, 1);

    // The id 999 names no node; the search must step over it to reach large.
    const std::vector<NodeId> variants = {small, 999, large};
    EXPECT_EQ(find_variant_with_value(doc, variants, "Size", "Large"), large);
    // Both variants have State=On, so the first in the list wins.
    EXPECT_EQ(find_variant_with_value(doc, variants, "State", "On"), small);
    EXPECT_EQ(find_variant_with_value(doc, variants, "Size", "large"), std::nullopt);

    // An explicit id is returned as it is, ahead of label.
    EXPECT_EQ(property_layer_choice(doc, 5, label, small), 5u);
    EXPECT_EQ(property_layer_choice(doc, std::nullopt, label, small), label);
    // Without an explicit id, the layer must lie strictly inside the component: neither small
    // itself nor its sibling large qualifies.
    EXPECT_EQ(property_layer_choice(doc, std::nullopt, small, small), std::nullopt);
    EXPECT_EQ(property_layer_choice(doc, std::nullopt, large, small), std::nullopt);

    EXPECT_EQ(text_property_default(doc, "Given", label), "Given");
    // With no text given, the default comes from the layer's characters; a set has none, so the
    // last case yields nothing.
    EXPECT_EQ(text_property_default(doc, std::nullopt, label), "Label");
    EXPECT_EQ(text_property_default(doc, std::nullopt, set), std::nullopt);
}

}  // namespace
}  // namespace brendosta::engine
