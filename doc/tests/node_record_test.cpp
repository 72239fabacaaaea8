/*
 * Pins down what new_node gives for each node kind, how nodes compare, and how kinds and
 * enumeration names are looked up. Defaults shared by the kinds are checked on one node, those
 * that depend on the kind through a table, and the paint colours separately. The equality tests
 * change one copy of a node at a time and compare it with the other.
 */
#include "doc/node.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "doc/json/value.h"

namespace brendosta::doc {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// std::get throws if the paint is not solid, so a default paint of another kind fails the calling
// test.
Color solid_colour(const Paint& p) {
    return std::get<SolidPaint>(p.kind).color;
}

// A negative width is raised to 0 and a NaN height becomes 0 too; a NaN that got through would
// fail the comparison, as it equals nothing.
TEST(NodeNew, SizeIsClampedAndNaNCountsZero) {
    const Node n = new_node(4, Rectangle{}, "R", -5, kNaN);
    EXPECT_EQ(n.id, 4u);
    EXPECT_EQ(n.name, "R");
    EXPECT_EQ(n.width, 0.0);
    EXPECT_EQ(n.height, 0.0);
    EXPECT_EQ(new_node(1, Frame{}, "F", 30, 20).width, 30.0);
}

TEST(NodeNew, CommonDefaults) {
    const Node n = new_node(1, Group{}, "G", 1, 1);
    EXPECT_FALSE(n.parent);
    EXPECT_TRUE(n.children.empty());
    EXPECT_TRUE(n.visible);
    EXPECT_EQ(n.opacity, 1.0f);
    EXPECT_EQ(n.transform, geom::Affine::identity());
    // This holds for a Group but not for every kind: Line and Vector centre their stroke, and
    // ComponentSet has dashes.
    EXPECT_EQ(n.stroke, StrokeProps{});
    EXPECT_EQ(n.stroke.weight, 1.0);
    EXPECT_EQ(n.stroke.align, StrokeAlign::inside);
    EXPECT_EQ(n.mask_type, MaskType::alpha);
    EXPECT_EQ(n.dev_status, DevStatus::none);
}

struct KindDefaults {
    NodeKind kind;
    std::size_t fills;
    std::size_t strokes;
    BlendMode blend;
    bool clip;
    StrokeAlign align;
};

TEST(NodeNew, DefaultsDependOnKind) {
    const std::vector<KindDefaults> table = {
        {Page{}, 0, 0, BlendMode::passThrough, false, StrokeAlign::inside},
        {Frame{}, 1, 0, BlendMode::passThrough, true, StrokeAlign::inside},
        {Group{}, 0, 0, BlendMode::passThrough, false, StrokeAlign::inside},
        {Section{}, 1, 0, BlendMode::passThrough, false, StrokeAlign::inside},
        {Rectangle{}, 1, 0, BlendMode::normal, false, StrokeAlign::inside},
        {Ellipse{}, 1, 0, BlendMode::normal, false, StrokeAlign::inside},
        {Polygon{}, 1, 0, BlendMode::normal, false, StrokeAlign::inside},
        {Star{}, 1, 0, BlendMode::normal, false, StrokeAlign::inside},
        {Line{}, 0, 1, BlendMode::normal, false, StrokeAlign::center},
        {Vector{}, 1, 0, BlendMode::normal, false, StrokeAlign::center},
        {Text{}, 1, 0, BlendMode::normal, false, StrokeAlign::inside},
        {BooleanOp{}, 0, 0, BlendMode::passThrough, false, StrokeAlign::inside},
        {Component{}, 1, 0, BlendMode::passThrough, true, StrokeAlign::inside},
        {ComponentSet{}, 0, 1, BlendMode::passThrough, true, StrokeAlign::inside},
        {Instance{}, 0, 0, BlendMode::passThrough, true, StrokeAlign::inside},
        {Slice{}, 0, 0, BlendMode::normal, false, StrokeAlign::inside},
    };
    // A kind added to the variant without a row here fails at this point, before the rows are
    // tried.
    ASSERT_EQ(table.size(), std::variant_size_v<NodeKind>);
    for (const KindDefaults& row : table) {
        SCOPED_TRACE(node_kind_name(row.kind));
        const Node n = new_node(1, row.kind, "n", 10, 10);
        EXPECT_EQ(n.kind, row.kind);
        EXPECT_EQ(n.fills.size(), row.fills);
        EXPECT_EQ(n.strokes.size(), row.strokes);
        EXPECT_EQ(n.blend, row.blend);
        EXPECT_EQ(n.clip, row.clip);
        EXPECT_EQ(n.stroke.align, row.align);
        // Kinds without fills pass this loop unchecked, and default strokes are not looked at
        // here; the tests below check those of Line and ComponentSet.
        for (const Paint& p : n.fills) {
            EXPECT_EQ(p.opacity, 1.0f);
            EXPECT_TRUE(p.visible);
            EXPECT_EQ(solid_colour(p).a, 1.0f);
        }
    }
}

TEST(NodeNew, PaintColours) {
    const Color grey = solid_colour(new_node(1, Rectangle{}, "", 1, 1).fills[0]);
    // The comparison is exact and needs the f suffix: as a double, 0.8509804 would differ from the
    // nearest float that the colour stores.
    EXPECT_EQ(grey.r, 0.8509804f);
    EXPECT_EQ(grey.g, 0.8509804f);
    EXPECT_EQ(grey.b, 0.8509804f);
    // The parentheses around Color keep the macro from splitting its argument at the commas inside
    // the braces.
    EXPECT_EQ(solid_colour(new_node(1, Frame{}, "", 1, 1).fills[0]), (Color{1, 1, 1, 1}));
    EXPECT_EQ(solid_colour(new_node(1, Text{}, "", 1, 1).fills[0]), (Color{0, 0, 0, 1}));
    EXPECT_EQ(solid_colour(new_node(1, Line{}, "", 1, 1).strokes[0]), (Color{0, 0, 0, 1}));
}

TEST(NodeNew, ComponentSetIsDashedPurpleRoundedAndClips) {
    const Node n = new_node(1, ComponentSet{}, "Set", 100, 100);
    // at() throws if the set has no stroke, where an index would be undefined behaviour.
    const Color purple = solid_colour(n.strokes.at(0));
    EXPECT_EQ(purple.r, 0.5921569f);
    EXPECT_EQ(purple.g, 0.2784314f);
    EXPECT_EQ(purple.b, 1.0f);
    EXPECT_EQ(n.stroke.dashes, (std::vector<double>{10, 5}));
    EXPECT_EQ(n.corners.radii, (std::array<double, 4>{5, 5, 5, 5}));
    EXPECT_EQ(n.corners.smoothing, 0.0);
    EXPECT_TRUE(n.clip);
}

TEST(NodeEquality, ComparesEveryFieldNumerically) {
    Node a = new_node(1, Ellipse{0, 6.28, 0}, "E", 10, 10);
    Node b = a;
    EXPECT_EQ(a, b);
    b.kind = Ellipse{0, 6.28, 0.5};
    EXPECT_NE(a, b);
    // b starts again from a before each change, so every inequality comes from a single field.
    b = a;
    b.id = 2;
    EXPECT_NE(a, b);
    b = a;
    a.opacity = std::numeric_limits<float>::quiet_NaN();
    b.opacity = a.opacity;
    EXPECT_NE(a, b);  // NaN equals nothing, not even itself
    // Zero and negative zero differ in their bits but compare equal, so a bytewise comparison
    // would break this check as well as the NaN one.
    a.opacity = 0.0f;
    b.opacity = -0.0f;
    EXPECT_EQ(a, b);
}

TEST(NodeEquality, SameContentIgnoresDevFieldsOnly) {
    Node a = new_node(1, Section{}, "S", 10, 10);
    Node b = a;
    b.dev_note = "check spacing";
    b.dev_status = DevStatus::readyForDev;
    b.dev_changed = true;
    // This flag sits inside the kind, not among the node's own dev fields, and same_node_content
    // has to ignore it there too.
    std::get<Section>(b.kind).contents_hidden = true;
    EXPECT_NE(a, b);
    EXPECT_TRUE(same_node_content(a, b));
    b.name = "other";
    EXPECT_FALSE(same_node_content(a, b));

    Node nan = new_node(1, Frame{}, "F", 1, 1);
    nan.opacity = std::numeric_limits<float>::quiet_NaN();
    // The content comparison stays numeric as well, so it must not take a shortcut when both
    // arguments are the same object.
    EXPECT_FALSE(same_node_content(nan, nan));
}

TEST(NodeEquality, InstancePropsKeepIntegerAndFloatApart) {
    Instance one;
    one.props["count"] = PropValue(json::json_uint(1));
    Instance one_float;
    one_float.props["count"] = PropValue(json::json_f64(1.0));
    // nlohmann's own comparison treats 1 and 1.0 as equal, so PropValue has to tell the number
    // kinds apart itself.
    EXPECT_NE(one, one_float);
    Instance copy = one;
    EXPECT_EQ(copy, one);
    copy.props["count"].mut() = json::json_uint(2);
    EXPECT_EQ(one.props["count"].get(), json::json_uint(1));  // deep copy
}

TEST(NodeKinds, ContainersAndNames) {
    const std::vector<std::pair<NodeKind, bool>> table = {
        {Page{}, true},       {Frame{}, true},        {Group{}, true},    {Section{}, true},
        {Rectangle{}, false}, {Ellipse{}, false},     {Polygon{}, false}, {Star{}, false},
        {Line{}, false},      {Vector{}, false},      {Text{}, false},    {BooleanOp{}, true},
        {Component{}, true},  {ComponentSet{}, true}, {Instance{}, true}, {Slice{}, false},
    };
    for (const auto& [kind, container] : table)
        EXPECT_EQ(is_container(kind), container) << node_kind_name(kind);
    EXPECT_EQ(node_kind_name(BooleanOp{}), "booleanOp");
    EXPECT_EQ(node_kind_name(ComponentSet{}), "componentSet");
    // The enumerator ends in an underscore because union is a C++ keyword; the name looked up does
    // not have it.
    EXPECT_EQ(bool_op_from_name("union"), BoolOp::union_);
    EXPECT_EQ(dev_status_from_name("readyForDev"), DevStatus::readyForDev);
    // An unknown name gives an empty result, not a default value.
    EXPECT_FALSE(overflow_from_name("diagonal"));
}

}  // namespace
}  // namespace brendosta::doc
