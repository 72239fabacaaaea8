/*
 * Checks how single node properties are compared, turned into JSON and written back. Comparison
 * decides whether a property counts as changed, node_prop_value gives the value to pass on, and
 * set_node_prop_from_value puts such a value into another node. Parent and Position belong to the
 * same enum but stand apart: they are never reported as different and have no value to read or
 * write.
 */
#include "collab/node_props.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "json/print.h"
#include "json/value.h"
#include "model/tests/tree_fixture.h"

namespace brendosta::collab {
namespace {

using model::Node;

// Every call must build an equal node: the tests use fresh ones as the baseline for comparison and
// for proving that nothing was written.
Node rect() {
    return model::new_node(5, model::Rectangle{}, "", 10, 10);
}

std::string value_text(NodeProp p, const Node& n) {
    auto v = node_prop_value(p, n);
    return v ? json::json_to_compact_text(*v) : "error: " + fmt_collab_error(v.error());
}

TEST(NodeProps, DiffersFollowsExactEquality) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    Node a = rect(), b = rect();
    // NaN is unequal even to itself, so the property counts as changed although both nodes hold
    // the same thing. JSON has no NaN, hence null.
    a.opacity = b.opacity = std::numeric_limits<float>::quiet_NaN();
    EXPECT_TRUE(node_prop_differs(NodeProp::opacity, a, b));
    EXPECT_EQ(value_text(NodeProp::opacity, a), "null");

    a = rect(), b = rect();
    // The two zeros compare equal, while the smallest step above zero already counts as a
    // difference: there is no tolerance.
    a.width = 0.0, b.width = -0.0;
    EXPECT_FALSE(node_prop_differs(NodeProp::width, a, b));
    b.width = std::nextafter(0.0, 1.0);
    EXPECT_TRUE(node_prop_differs(NodeProp::width, a, b));
    a.height = nan;
    EXPECT_EQ(value_text(NodeProp::height, a), "null");

    a = rect(), b = rect();
    EXPECT_FALSE(node_prop_differs(NodeProp::layout, a, b));
    // An unset layout and a default one are different states; only the unset one is written as
    // null.
    b.layout = model::AutoLayout{};
    EXPECT_TRUE(node_prop_differs(NodeProp::layout, a, b));
    EXPECT_EQ(value_text(NodeProp::layout, a), "null");

    a = rect(), b = rect();
    b.source = 77;
    EXPECT_TRUE(node_prop_differs(NodeProp::source, a, b));
    EXPECT_EQ(value_text(NodeProp::source, a), "null");
    EXPECT_EQ(value_text(NodeProp::source, b), "77");

    // Order of paints matters.
    a = rect(), b = rect();
    model::Paint red = model::paint_solid(model::Color{1, 0, 0, 1});
    model::Paint blue = model::paint_solid(model::Color{0, 0, 1, 1});
    a.fills = {red, blue};
    b.fills = {blue, red};
    EXPECT_TRUE(node_prop_differs(NodeProp::fills, a, b));
    // This helper accepts the swapped lists as equal, so it cannot stand in for the property
    // comparison.
    EXPECT_TRUE(paint_lists_equal(a.fills, b.fills, 0));

    // Parent and Position are never compared.
    a.parent = 1;
    EXPECT_FALSE(node_prop_differs(NodeProp::parent, a, b));
}

TEST(NodeProps, ValueOfPlaceIsNotAField) {
    auto v = node_prop_value(NodeProp::parent, rect());
    ASSERT_FALSE(v);
    EXPECT_EQ(v.error(), CollabError(CollabMessage{"Parent is not a field"}));
    EXPECT_EQ(value_text(NodeProp::position, rect()), "error: Position is not a field");
}

TEST(NodeProps, ValuesRoundTripThroughTheWriter) {
    Node n = rect();
    n.name = "Card";
    n.opacity = 0.5f;
    n.transform = geom::Affine::translate(3, 4);
    n.fills = {model::paint_solid(model::Color{1, 0, 0, 1})};
    n.layout = model::AutoLayout{};
    n.bool_op = model::BoolOp::subtract;
    n.overrides = std::set<std::string>{"b", "a"};
    n.bound = std::map<std::string, std::string>{{"width", "VariableID:1"}};
    n.dev_status = model::DevStatus::readyForDev;
    n.source = 9;
    const Node fresh = rect();
    // Starts at 2 to leave out Parent and Position, which give no value. A property that n leaves
    // at its default would pass even if the write did nothing, so a new one needs a distinct value
    // above.
    for (std::size_t code = 2; code < kNodePropCount; ++code) {
        const auto prop = static_cast<NodeProp>(code);
        auto v = node_prop_value(prop, n);
        ASSERT_TRUE(v) << code;
        Node back = fresh;
        auto w = set_node_prop_from_value(back, prop, *v);
        ASSERT_TRUE(w) << base::name_of(prop) << ": " << w.error();
        EXPECT_FALSE(node_prop_differs(prop, n, back)) << base::name_of(prop);
    }
    // The set sorts its entries, so the text does not depend on the order of insertion.
    EXPECT_EQ(value_text(NodeProp::overrides, n), R"(["a","b"])");
    // The translation comes last, after the four numbers of the identity matrix.
    EXPECT_EQ(value_text(NodeProp::transform, n), "[1.0,0.0,0.0,1.0,3.0,4.0]");
}

TEST(NodeProps, WritingNamesTheField) {
    Node n = rect();
    struct Row {
        NodeProp prop;
        Json value;
        std::string_view starts;
    };
    // Errors begin with the field's snake_case name, not the enumerator's spelling; Parent is
    // refused before any such prefix.
    const Row rows[] = {
        {NodeProp::childLayout, Json(3), "child_layout: "},
        {NodeProp::scrollPosition, Json("sideways"), "scroll_position: "},
        {NodeProp::width, Json("wide"), "width: "},
        {NodeProp::parent, Json(nullptr), "Parent is not a field"},
    };
    for (const Row& r : rows) {
        // All rows write to the same node, so the comparison after the loop covers every failed
        // write.
        auto w = set_node_prop_from_value(n, r.prop, r.value);
        ASSERT_FALSE(w) << r.starts;
        EXPECT_TRUE(w.error().starts_with(r.starts)) << w.error();
    }
    EXPECT_EQ(n, rect());  // a failed write leaves the field alone
}

}  // namespace
}  // namespace brendosta::collab
