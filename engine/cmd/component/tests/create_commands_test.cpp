/*
 * Runs the commands that turn layers into main components, gather mains into a variant set and add
 * variants to a set. Each test draws its layers in a DocBuilder first, then takes a Session from
 * it, runs commands by name and reads the resulting nodes back under the builder's ids. Successful
 * commands are checked by the id they answer with, by the tree and geometry they leave and, in
 * several tests, by the selection. Refused ones are checked by their exact message, built with
 * `invalid` or `not_now` from the fixture.
 */
#include <gtest/gtest.h>

#include "engine/cmd/component/tests/component_fixture.h"

namespace brendosta::engine::testing {
namespace {

// The group is given fills, a clip and a blend mode beforehand, so the later checks show the
// command clearing them. The answer carries the group's own id and the child list is unchanged:
// the layer changes kind where it stands, with no wrapper around it.
TEST(ComponentCreate, GroupBecomesComponentInPlaceWithoutFillsClipOrBlend) {
    DocBuilder b;
    NodeId group = b.add(model::Group{}, "Card", 10, 10, 50, 50);
    NodeId child = b.rect("Shape", 0, 0, 10, 10, group);
    b.node(group).fills = b.node(child).fills;
    b.node(group).clip = true;
    b.node(group).blend = model::BlendMode::multiply;
    Session s = b.session();
    EXPECT_EQ(run(s, "component.create", Json{{"ids", ids({group})}}), Json({{"id", group}}));
    auto n = node(s, group);
    EXPECT_TRUE(model::is_kind<model::Component>(n->kind));
    EXPECT_EQ(n->children, std::vector<NodeId>{child});
    EXPECT_TRUE(n->fills.empty());
    EXPECT_FALSE(n->clip);
    EXPECT_EQ(n->blend, model::BlendMode::passThrough);
    EXPECT_EQ(selected_ids(s), std::vector<NodeId>{group});
}

// The ids name a layer together with the frame that holds it. The child is covered by its
// ancestor, which leaves a single frame to convert in place, so the answer is the frame's own id
// and the child stays a rectangle.
TEST(ComponentCreate, FrameKeepsFillsAndAChildAlongsideCountsAsTheFrame) {
    DocBuilder b;
    NodeId frame = b.frame("Card", 0, 0, 50, 50);
    NodeId child = b.rect("Shape", 0, 0, 10, 10, frame);
    Session s = b.session();
    EXPECT_EQ(id_of(run(s, "component.create", Json{{"ids", ids({child, frame})}})), frame);
    EXPECT_TRUE(model::is_kind<model::Component>(node(s, frame)->kind));
    EXPECT_EQ(node(s, frame)->fills.size(), 1u);
    EXPECT_TRUE(model::is_kind<model::Rectangle>(node(s, child)->kind));
}

// A rectangle can't turn into a component in place, so it gets a new parent that does, and the
// answer is the parent's id. A single wrapped layer passes its name on to the wrapper.
TEST(ComponentCreate, OtherLayersAreWrappedInAFrameWithoutFills) {
    DocBuilder b;
    NodeId rect = b.rect("Badge", 30, 40, 10, 10);
    NodeId a = b.rect("", 0, 0);
    NodeId c = b.rect("Other", 100, 0);
    Session s = b.session();
    NodeId wrapped = id_of(run(s, "component.create", Json{{"ids", ids({rect})}}));
    EXPECT_NE(wrapped, rect);
    EXPECT_EQ(name_of(s, wrapped), "Badge");
    EXPECT_TRUE(model::is_kind<model::Component>(node(s, wrapped)->kind));
    EXPECT_TRUE(node(s, wrapped)->fills.empty());
    EXPECT_EQ(node(s, rect)->parent, wrapped);
    // The rectangle has moved under a new parent, but its page position must stay at the 30 it was
    // drawn at.
    EXPECT_EQ(page_x(s, rect), 30);

    // Two layers share one wrapper. The first has an empty name, and the wrapper must not fall
    // back on the name of the second.
    NodeId both = id_of(run(s, "component.create", Json{{"ids", ids({a, c})}}));
    EXPECT_EQ(children(s, both).size(), 2u);
    EXPECT_NE(name_of(s, both), "Other");
}

TEST(ComponentCreate, LayerInsideAnInstanceIsRefused) {
    DocBuilder b;
    NodeId frame = b.frame("Card", 0, 0, 50, 50);
    NodeId child = b.rect("Shape", 0, 0, 10, 10, frame);
    Session s = b.session();
    NodeId main = make_component(s, frame);
    NodeId inst = make_instance(s, main, 200, 0);
    // `copy_in` finds the layer by its source id, so the command receives the instance's copy of
    // the rectangle and not the rectangle in the main.
    expect_error(s, "component.create", Json{{"ids", ids({copy_in(s, inst, child)})}},
                 not_now("component.create", "layers inside an instance can't become components"));
}

// Three mains whose bounds join to 100..260 across and 100..150 down. Only `bb` already has a name
// in the `property=value` form.
struct Three {
    DocBuilder b;
    NodeId a = 0, bb = 0, c = 0;
    Three() {
        a = b.add(model::Component{}, "A", 100, 100, 40, 20);
        bb = b.add(model::Component{}, "B=1", 160, 100, 40, 20);
        c = b.add(model::Component{}, "C", 220, 130, 40, 20);
    }
};

TEST(CombineVariants, NamesVariantsAndFramesThemWithAMargin) {
    Three t;
    Session s = t.b.session();
    // The ids are passed as C, A, B, yet the set's children come out in the order the layers were
    // added, and the set takes its name from the first child, A.
    NodeId set = id_of(run(s, "component.combineVariants", Json{{"ids", ids({t.c, t.a, t.bb})}}));
    auto sn = node(s, set);
    EXPECT_TRUE(model::is_kind<model::ComponentSet>(sn->kind));
    EXPECT_EQ(sn->name, "A");
    EXPECT_TRUE(sn->fills.empty());
    EXPECT_EQ(sn->children, (std::vector<NodeId>{t.a, t.bb, t.c}));
    // A name without `=` is replaced by a value of `Property 1`: the first variant gets Default
    // and the third gets Variant3, numbered by its place in the set. `B=1` is kept as it is.
    EXPECT_EQ(name_of(s, t.a), "Property 1=Default");
    EXPECT_EQ(name_of(s, t.bb), "B=1");
    EXPECT_EQ(name_of(s, t.c), "Property 1=Variant3");
    auto box = model::node_page_bounds(doc_of(s), set);
    // The joined bounds grow by 20 on each side: 100 - 20 = 80 for left and top, 260 + 20 = 280
    // for right, 150 + 20 = 170 for bottom.
    EXPECT_EQ(*box, (geom::Rect{80, 80, 280, 170}));
    EXPECT_EQ(page_x(s, t.c), 220);
    EXPECT_EQ(page_y(s, t.c), 130);
    EXPECT_EQ(selected_ids(s), std::vector<NodeId>{set});
}

TEST(CombineVariants, SetNamesComeFromTheFirstName) {
    // The part before a slash names the set. A name that has `=` in it yields no usable set name
    // here, so `Component` stands in. One component is enough to make a set.
    for (auto [first, expected] : {std::pair{"Button/Primary", "Button"}, std::pair{"=x", "Component"},
                                   std::pair{"a, b=1", "Component"}}) {
        DocBuilder b;
        NodeId x = b.add(model::Component{}, first, 0, 0, 10, 10);
        Session s = b.session();
        NodeId set = id_of(run(s, "component.combineVariants", Json{{"ids", ids({x})}}));
        EXPECT_EQ(name_of(s, set), expected) << first;
    }
}

TEST(CombineVariants, OnlyComponents) {
    Three t;
    NodeId frame = t.b.frame("F", 0, 0, 10, 10);
    Session s = t.b.session();
    expect_error(s, "component.combineVariants", Json{{"ids", ids({t.a, frame})}},
                 invalid("component.combineVariants", "select components only"));
}

// Two variants, 20 and 30 high, with a gap of 20 between them. The margin of 20 puts them at 20
// and 60 inside a set that is 20 + 70 + 20 = 110 high.
struct SizeSet {
    DocBuilder b;
    NodeId small = 0, medium = 0;
    Session s;
    NodeId set = 0;
    SizeSet() {
        small = b.add(model::Component{}, "Size=S", 0, 0, 40, 20);
        medium = b.add(model::Component{}, "Size=M", 0, 40, 40, 30);
        s = b.session();
        set = id_of(run(s, "component.combineVariants", Json{{"ids", ids({small, medium})}}));
    }
};

TEST(AddVariant, NextFreeValueBelowTheLowestVariant) {
    SizeSet f;
    const double height = node(f.s, f.set)->height;
    NodeId added = id_of(run(f.s, "component.addVariant", Json{{"id", f.set}}));
    EXPECT_EQ(name_of(f.s, added), "Size=Variant3");
    EXPECT_EQ(node(f.s, added)->parent, f.set);
    // The medium variant ends at 20 + 40 + 30 = 90 in the set; the copy starts 20 below.
    EXPECT_EQ(node(f.s, added)->transform.f, 110);
    EXPECT_EQ(node(f.s, added)->transform.e, node(f.s, f.medium)->transform.e);
    // The copy starts at 110, is 30 high like the medium variant and keeps the margin of 20 below
    // it: 110 + 30 + 20 = 160.
    EXPECT_EQ(node(f.s, f.set)->height, 160);
    EXPECT_GT(node(f.s, f.set)->height, height);
    EXPECT_EQ(selected_ids(f.s), std::vector<NodeId>{added});
}

// Spaces around the property and the value are trimmed, so ` L ` gives `Size=L`. The id may be a
// variant instead of the set.
TEST(AddVariant, NamedValuesAndTheirErrors) {
    SizeSet f;
    NodeId large = id_of(
        run(f.s, "component.addVariant", Json{{"id", f.medium}, {"property", " Size "}, {"value", " L "}}));
    EXPECT_EQ(name_of(f.s, large), "Size=L");
    struct Case {
        Json params;
        std::string message;
    };
    // A comma separates pairs in a variant name and `=` splits each pair, so a value holding
    // either could not be read back from the name.
    const Case cases[] = {
        {Json{{"id", f.medium}, {"property", "Size"}, {"value", "S"}}, "that variant already exists"},
        {Json{{"id", f.medium}, {"property", "Size"}, {"value", "L, XL"}},
         "`value` must be non-empty without ',' or '='"},
        {Json{{"id", f.medium}, {"property", "Colour"}, {"value", "Red"}},
         "unknown variant property `Colour`"},
        {Json{{"id", f.medium}, {"property", "Size"}}, "`value` is required with `property`"},
    };
    for (const Case& c : cases)
        expect_error(f.s, "component.addVariant", c.params, invalid("component.addVariant", c.message));
}

TEST(AddVariant, AComponentOutsideASetIsNoVariant) {
    DocBuilder b;
    NodeId lone = b.add(model::Component{}, "Lone", 0, 0, 10, 10);
    NodeId frame = b.frame("F", 0, 0, 10, 10);
    Session s = b.session();
    expect_error(
        s, "component.addVariant", Json{{"id", lone}},
        invalid("component.addVariant", "the component isn't a variant (combine as variants first)"));
    expect_error(s, "component.addVariant", Json{{"id", frame}},
                 invalid("component.addVariant", "select a component set or variant"));
}

TEST(CreateMultiple, EachLayerItsOwnComponent) {
    DocBuilder b;
    NodeId f1 = b.frame("One", 0, 0, 10, 10);
    NodeId r = b.rect("Two", 50, 0);
    Session s = b.session();
    Json answer = run(s, "component.createMultiple", Json{{"ids", ids({f1, r})}});
    ASSERT_EQ(answer.at("ids").size(), 2u);
    EXPECT_EQ(answer["ids"][0], f1);
    EXPECT_EQ(selected_ids(s).size(), 2u);
    // The first call left both components selected. With the selection emptied and no ids given,
    // the command answers with an empty list instead of an error.
    set_selection(s, {});
    EXPECT_EQ(run(s, "component.createMultiple"), Json({{"ids", Json::array()}}));
}

}  // namespace
}  // namespace brendosta::engine::testing
