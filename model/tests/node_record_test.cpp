/*
 * Checks node records from three sides: the values new_node fills in, how equality compares nodes,
 * and whether an edit to a copy can reach its original. The defaults tests walk a table with one
 * row per node kind and compare a fresh node against it, so the expected values sit together. The
 * equality tests start from two identical nodes and change one thing at a time, which ties a
 * failure to a single field. The last test covers container kinds and the conversion between enum
 * values and their text names. Tests share just constants and small helpers, so they can run in
 * any order.
 */
#include "model/node.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "json/value.h"

namespace brendosta::model {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// The paint must hold a SolidPaint, because that alternative is fetched without checking the kind
// first.
Color solid_colour(const Paint& p) {
    return paint_get<SolidPaint>(p.kind).color;
}

// Returns a writable reference into the node's own settings, so assigning through it edits the
// node. std::get throws std::bad_variant_access when the node is not a Page, and the reference
// must not be used after the node's kind is replaced.
PrototypeSettings& page_prototype(Node& page) {
    return *std::get<Page>(page.kind).prototype;
}

// A width of -5 and a NaN height both end up as exactly 0, while an ordinary width of 30 passes
// through unchanged.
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
    EXPECT_EQ(n.stroke, StrokeProps{});
    EXPECT_EQ(n.stroke->weight, 1.0);
    EXPECT_EQ(n.stroke->align, StrokeAlign::inside);
    EXPECT_EQ(n.mask_type, MaskType::alpha);
    EXPECT_EQ(n.dev_status, DevStatus::none);
}

const Color kWhite{1, 1, 1, 1};
const Color kBlack{0, 0, 0, 1};
// Each channel is a byte divided by 255: 0xD9 is 217, and 217 / 255 = 0.8509804. Colours are
// compared exactly, so the literal needs enough digits to round to the same float.
const Color kGrey{0.8509804f, 0.8509804f, 0.8509804f, 1};  // #D9D9D9
const Color kPurple{0.5921569f, 0.2784314f, 1.0f, 1};      // #9747FF

// Solid paints of the colour with the paint defaults (opaque, visible); none for no colour.
std::vector<Paint> solid(std::optional<Color> c) {
    // No colour means an empty list, not a transparent paint, so comparing with it demands that
    // the node has no paints at all.
    if (!c) return {};
    return {paint_solid(*c)};
}

// One row of expected defaults. An empty fill or stroke colour means the node starts with no paint
// in that list.
struct KindDefaults {
    NodeKind kind;
    std::optional<Color> fill;
    std::optional<Color> stroke;
    BlendMode blend;
    bool clip;
    StrokeAlign align;
};

// The pass-through rows are the same kinds that the container table at the end of these tests
// marks true. Clipping is narrower: Frame, Component, ComponentSet and Instance. Line and Vector
// are the two whose stroke is centred.
TEST(NodeNew, DefaultsDependOnKind) {
    const auto pass = BlendMode::passThrough;
    const auto normal = BlendMode::normal;
    const auto inside = StrokeAlign::inside;
    const auto center = StrokeAlign::center;
    const std::vector<KindDefaults> table = {
        {Page{}, {}, {}, pass, false, inside},           {Frame{}, kWhite, {}, pass, true, inside},
        {Group{}, {}, {}, pass, false, inside},          {Section{}, kWhite, {}, pass, false, inside},
        {Rectangle{}, kGrey, {}, normal, false, inside}, {Ellipse{}, kGrey, {}, normal, false, inside},
        {Polygon{}, kGrey, {}, normal, false, inside},   {Star{}, kGrey, {}, normal, false, inside},
        {Line{}, {}, kBlack, normal, false, center},     {Vector{}, kGrey, {}, normal, false, center},
        {Text{}, kBlack, {}, normal, false, inside},     {BooleanOp{}, {}, {}, pass, false, inside},
        {Component{}, kWhite, {}, pass, true, inside},   {ComponentSet{}, {}, kPurple, pass, true, inside},
        {Instance{}, {}, {}, pass, true, inside},        {Slice{}, {}, {}, normal, false, inside},
    };
    // Ties the table to the variant: adding a kind without adding a row fails here instead of
    // leaving the new kind's defaults untested.
    ASSERT_EQ(table.size(), std::variant_size_v<NodeKind>);
    for (const KindDefaults& row : table) {
        // Names the kind in the failure message, since the expectations below are the same lines
        // for each row.
        SCOPED_TRACE(node_kind_name(row.kind));
        const Node n = new_node(1, row.kind, "n", 10, 10);
        EXPECT_EQ(n.kind, row.kind);
        EXPECT_EQ(n.fills, solid(row.fill));
        EXPECT_EQ(n.strokes, solid(row.stroke));
        EXPECT_EQ(n.blend, row.blend);
        EXPECT_EQ(n.clip, row.clip);
        EXPECT_EQ(n.stroke->align, row.align);
        // ComponentSet is left out because it starts with dashes and rounded corners, which the
        // next test checks.
        if (!is_kind<ComponentSet>(n.kind)) {
            EXPECT_TRUE(n.stroke->dashes.empty());
            EXPECT_EQ(n.corners, Corners{});
        }
    }
}

TEST(NodeNew, ComponentSetIsDashedPurpleRoundedAndClips) {
    const Node n = new_node(1, ComponentSet{}, "Set", 100, 100);
    // at() throws when there is no stroke, so a missing paint shows up as a test failure instead
    // of an out-of-range read.
    const Color purple = solid_colour(n.strokes.at(0));
    EXPECT_EQ(purple.r, 0.5921569f);
    EXPECT_EQ(purple.g, 0.2784314f);
    EXPECT_EQ(purple.b, 1.0f);
    EXPECT_EQ(n.stroke->dashes, (std::vector<double>{10, 5}));
    EXPECT_EQ(n.corners.radii, (std::array<double, 4>{5, 5, 5, 5}));
    EXPECT_EQ(n.corners.smoothing, 0.0);
    EXPECT_TRUE(n.clip);
}

TEST(NodeEquality, ComparesEveryFieldNumerically) {
    Node a = new_node(1, Ellipse{0, 6.28, 0}, "E", 10, 10);
    Node b = a;
    EXPECT_EQ(a, b);
    // Same kind as before with just the last number changed from 0 to 0.5, so equality has to look
    // inside the kind and not merely at which alternative is held.
    b.kind = Ellipse{0, 6.28, 0.5};
    EXPECT_NE(a, b);
    // Resetting b before each edit keeps the two nodes one field apart; without it an earlier
    // difference would hide a field that is not compared.
    b = a;
    b.id = 2;
    EXPECT_NE(a, b);
    b = a;
    a.opacity = std::numeric_limits<float>::quiet_NaN();
    b.opacity = a.opacity;
    EXPECT_NE(a, b);  // NaN equals nothing, not even itself
    // The two zeros differ in their sign bit but are numerically equal, so a bytewise comparison
    // would fail here.
    a.opacity = 0.0f;
    b.opacity = -0.0f;
    EXPECT_EQ(a, b);
}

// The four edits to b make the nodes unequal, yet same_node_content skips them, including
// contents_hidden, which lives inside the Section kind. Changing the name afterwards shows that
// ordinary fields still count.
TEST(NodeEquality, SameContentIgnoresDevFieldsOnly) {
    Node a = new_node(1, Section{}, "S", 10, 10);
    Node b = a;
    b.extras->dev_note = "check spacing";
    b.dev_status = DevStatus::readyForDev;
    b.dev_changed = true;
    std::get<Section>(b.kind).contents_hidden = true;
    EXPECT_NE(a, b);
    EXPECT_TRUE(same_node_content(a, b));
    b.name = "other";
    EXPECT_FALSE(same_node_content(a, b));

    Node nan = new_node(1, Frame{}, "F", 1, 1);
    nan.opacity = std::numeric_limits<float>::quiet_NaN();
    // Both arguments are the same object, so a shortcut that compares addresses would wrongly
    // report equal content.
    EXPECT_FALSE(same_node_content(nan, nan));
}

TEST(NodeCopy, EditingACopyLeavesTheOriginal) {
    // The boxed parts (text body, page prototype settings, stroke, layout, maps) are shared by the
    // copies until one of them writes.
    TextData body;
    body.characters = "Hello";
    Node a = new_node(1, Text{body}, "T", 10, 10);
    a.layout = AutoLayout{};
    (*a.plugin_data)["k"] = "v";
    a.styles->fill = "S:1";
    a.extras->dev_note = "Why";
    Node page = new_node(2, Page{}, "P", 0, 0);
    page_prototype(page).device = "Phone";

    // The copies are taken after the originals are filled in, so from here a and b start with
    // equal contents. Each write below goes through a copy.
    Node b = a;
    Node page_copy = page;
    std::get<Text>(b.kind)->characters = "Bye";
    b.layout->gap = 99;
    (*b.plugin_data)["k"] = "w";
    b.styles->fill = "S:2";
    b.stroke->weight = 3;
    b.extras->dev_note = "Because";
    set_extra(b, &NodeExtras::grids, {LayoutGrid{}});
    page_prototype(page_copy).device = "Tablet";

    EXPECT_EQ(std::get<Text>(a.kind)->characters, "Hello");
    // The 10 is the default gap of AutoLayout, which a was given above; b's 99 must not appear
    // here.
    EXPECT_EQ(a.layout->gap, 10.0);
    EXPECT_EQ(a.plugin_data->at("k"), "v");
    EXPECT_EQ(a.styles->fill, "S:1");
    // The stroke of a was not written in this test, so 1 is still the default from new_node.
    EXPECT_EQ(a.stroke->weight, 1.0);
    EXPECT_EQ(a.dev_note(), "Why");
    EXPECT_TRUE(a.grids().empty());
    EXPECT_EQ(b.dev_note(), "Because");
    EXPECT_EQ(std::get<Page>(page.kind).prototype->device, "Phone");
    EXPECT_NE(a, b);
}

TEST(NodeEquality, BoxedPartsCompareByValue) {
    const Node a = new_node(1, Rectangle{}, "R", 1, 1);
    Node b = a;
    // Writing a boxed part back to its default value is no change.
    b.stroke->weight = 1;
    b.child_layout = ChildLayout{};
    // Clearing a map that is already empty goes through write access but changes no content, so
    // the nodes must stay equal.
    b.var_modes->clear();
    b.overrides->clear();
    EXPECT_EQ(a, b);
    EXPECT_EQ(b, a);
    // A text node made without a body equals one made with an explicit default body.
    EXPECT_EQ(new_node(1, Text{}, "T", 1, 1), new_node(1, Text{TextData{}}, "T", 1, 1));

    // An absent layout differs from a default one.
    b.layout = AutoLayout{};
    EXPECT_NE(a, b);
    b.layout = std::nullopt;
    EXPECT_EQ(a, b);

    b.stroke->weight = std::numeric_limits<double>::quiet_NaN();
    // Comparing a node with itself must still reach the NaN inside the boxed stroke. An equality
    // that stops when both sides share the same box would call them equal.
    EXPECT_NE(b, b);
}

TEST(NodeEquality, InstancePropsKeepIntegerAndFloatApart) {
    Instance one;
    one.props["count"] = PropValue(json::json_uint(1));
    Instance one_float;
    one_float.props["count"] = PropValue(json::json_f64(1.0));
    // 1 and 1.0 have the same numeric value, but the stored JSON number type is part of the
    // property's value.
    EXPECT_NE(one, one_float);
    Instance copy = one;
    EXPECT_EQ(copy, one);
    // mut() gives write access to the copy's value; the original must still read 1 afterwards.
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
    // The enumerator has a trailing underscore because union is a C++ keyword, while the text form
    // is the plain word.
    EXPECT_EQ(base::enum_from_name<BoolOp>("union"), BoolOp::union_);
    EXPECT_EQ(base::enum_from_name<DevStatus>("readyForDev"), DevStatus::readyForDev);
    // An unknown name gives an empty result instead of some default enumerator.
    EXPECT_FALSE(base::enum_from_name<Overflow>("diagonal"));
}

}  // namespace
}  // namespace brendosta::model
