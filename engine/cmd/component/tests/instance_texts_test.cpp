// Texts of instances and the defaults of text properties: an instance's text emptied in the editor stays
// as an empty text, a text property bound after it was made takes the bound text as its default, and a
// default changed on the main reaches the instances that still show the old one.

#include <gtest/gtest.h>

#include "engine/cmd/component/tests/component_fixture.h"

namespace brendosta::engine::testing {
namespace {

const model::PropDef& def_of(const Session& s, NodeId component, const std::string& name) {
    return std::get<model::Component>(node(s, component)->kind).props.at(name);
}

std::string characters(const Session& s, NodeId id) {
    return std::get<model::Text>(node(s, id)->kind)->characters;
}

// A main "Plan card" with the text "€9", and two instances of it.
struct Plan {
    Session s;
    NodeId main = 0, price = 0, first = 0, second = 0;
    Plan() {
        DocBuilder b;
        main = b.add(model::Component{}, "Plan card", 0, 0, 200, 100);
        price = b.text("Price", "€9", main);
        s = b.session();
        first = make_instance(s, main, 300, 0);
        second = make_instance(s, main, 600, 0);
    }
};

TEST(InstanceText, EmptiedInTheEditorStaysAsAnEmptyText) {
    Plan p;
    const NodeId copy = copy_in(p.s, p.first, p.price);
    ASSERT_NE(copy, 0u);
    run(p.s, "text.edit.begin", Json{{"id", copy}});  // all of it selected
    run(p.s, "text.edit.key", Json{{"key", "Backspace"}});
    run(p.s, "text.edit.end");
    ASSERT_TRUE(node(p.s, copy)) << "the instance lost its text layer";
    EXPECT_EQ(characters(p.s, copy), "");
    EXPECT_TRUE(node(p.s, copy)->overrides->contains("characters"));
    EXPECT_EQ(characters(p.s, copy_in(p.s, p.second, p.price)), "€9");
    run(p.s, "edit.undo");
    EXPECT_EQ(characters(p.s, copy), "€9");

    // The main's own text, emptied, still goes.
    run(p.s, "text.edit.begin", Json{{"id", p.price}});
    run(p.s, "text.edit.key", Json{{"key", "Backspace"}});
    run(p.s, "text.edit.end");
    EXPECT_FALSE(node(p.s, p.price));
}

TEST(TextProperty, BoundAfterItWasMadeTakesTheLayersText) {
    Plan p;
    // Made with "+" (the menu's default text), then bound to the price.
    run(p.s, "component.addProperty",
        Json{{"id", p.main}, {"name", "Price"}, {"type", "text"}, {"default", "Text"}});
    run(p.s, "instance.setProperties",
        Json{{"ids", ids({p.second})}, {"properties", Json{{"Price", "€19"}}}});
    run(p.s, "component.bindProperty", Json{{"layer", p.price}, {"property", "Price"}});
    EXPECT_EQ(def_of(p.s, p.main, "Price"), model::PropDef(model::PropText{"€9"}));
    EXPECT_EQ(prop_of(p.s, p.first, "Price"), Json("€9"));
    EXPECT_EQ(characters(p.s, copy_in(p.s, p.first, p.price)), "€9");
    // An instance given a value of its own keeps it.
    EXPECT_EQ(characters(p.s, copy_in(p.s, p.second, p.price)), "€19");
    EXPECT_EQ(characters(p.s, copy_in(p.s, make_instance(p.s, p.main, 900, 0), p.price)), "€9");
}

TEST(TextProperty, ASecondBoundLayerLeavesTheDefault) {
    DocBuilder b;
    NodeId main = b.add(model::Component{}, "Plan card", 0, 0, 200, 100);
    NodeId price = b.text("Price", "€9", main);
    NodeId again = b.text("Footnote", "from €9", main);
    Session s = b.session();
    run(s, "component.addProperty", Json{{"id", price}, {"name", "Price"}, {"type", "text"}});
    run(s, "component.bindProperty", Json{{"layer", again}, {"property", "Price"}});
    EXPECT_EQ(def_of(s, main, "Price"), model::PropDef(model::PropText{"€9"}));
}

TEST(EditProperty, ANewDefaultReachesTheMainAndTheInstancesStillShowingTheOld) {
    Plan p;
    run(p.s, "component.addProperty", Json{{"id", p.price}, {"name", "Price"}, {"type", "text"}});
    run(p.s, "component.addProperty", Json{{"id", p.price}, {"name", "Featured"}, {"type", "boolean"}});
    run(p.s, "instance.setProperties",
        Json{{"ids", ids({p.second})}, {"properties", Json{{"Price", "€19"}}}});

    run(p.s, "component.editProperty", Json{{"id", p.main}, {"name", "Price"}, {"default", "€12"}});
    EXPECT_EQ(characters(p.s, p.price), "€12");
    EXPECT_EQ(characters(p.s, copy_in(p.s, p.first, p.price)), "€12");
    EXPECT_EQ(characters(p.s, copy_in(p.s, p.second, p.price)), "€19");

    // The boolean bound to the price's visibility: the main hides it, and so does the instance.
    run(p.s, "component.editProperty", Json{{"id", p.main}, {"name", "Featured"}, {"default", false}});
    EXPECT_FALSE(node(p.s, p.price)->visible);
    EXPECT_FALSE(node(p.s, copy_in(p.s, p.first, p.price))->visible);
    EXPECT_EQ(prop_of(p.s, p.first, "Featured"), Json(false));
}

}  // namespace
}  // namespace brendosta::engine::testing
