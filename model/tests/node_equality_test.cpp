/*
 * Compares layers, their kinds and their stroke, brush and text records through the *_eq
 * functions. The central test applies one edit at a time to a copy of a sample layer and asks for
 * inequality in both operand orders, with the record's own == as a cross-check. The rest settle
 * finer points: numbers compare by value, so signed zeros are equal and NaN is not equal even to
 * itself, while a different kind, unit or set-but-empty value counts as a difference.
 */
#include <cmath>
#include <functional>
#include <limits>

#include <gtest/gtest.h>

#include "json/json_type.h"
#include "model/node_equality.h"

namespace brendosta::model {
namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Two children and two fills are the least that lets the edits below swap an order; the parent is
// set so that resetting it is a change.
Node sample() {
    Node n = new_node(7, Frame{}, "Card", 100, 50);
    n.parent = 1;
    n.children = {8, 9};
    n.fills = {paint_solid(Color{1, 0, 0, 1}), paint_solid(Color{0, 0, 1, 1})};
    return n;
}

// One edit per field of the layer: node_eq must see every one, and agree with the record's own
// equality, so a field added to Node and forgotten in node_eq fails here.
TEST(NodeEq, SeesEveryField) {
    // Every edit has to leave a value different from the sample's, or the loop's EXPECT_FALSE
    // fails without node_eq being at fault. Clip is flipped rather than set, so its starting value
    // does not matter; several lists just gain a default element, because the extra entry alone is
    // the difference.
    const std::vector<std::function<void(Node&)>> edits = {
        [](Node& n) { n.id = 70; },
        [](Node& n) { n.parent.reset(); },
        [](Node& n) {
            // The same two ids in reverse order: child order is part of equality.
            n.children = {n.children[1], n.children[0]};
        },
        [](Node& n) { n.name = "card"; },
        [](Node& n) { n.kind = Group{}; },
        [](Node& n) { n.transform = geom::Affine::translate(1, 0); },
        [](Node& n) { n.width = 101; },
        [](Node& n) { n.height = 51; },
        [](Node& n) { n.opacity = 0.5f; },
        [](Node& n) { n.blend = BlendMode::multiply; },
        [](Node& n) { n.visible = false; },
        [](Node& n) { n.locked = true; },
        [](Node& n) { n.clip = !n.clip; },
        [](Node& n) { n.is_mask = true; },
        [](Node& n) { n.mask_type = MaskType::luminance; },
        [](Node& n) { n.overflow = Overflow::both; },
        [](Node& n) { n.scroll_position = ScrollPosition::fixed; },
        [](Node& n) { n.bool_op = BoolOp::subtract; },
        [](Node& n) { n.constrain_proportions = true; },
        [](Node& n) { n.exposed = true; },
        [](Node& n) { n.dev_status = DevStatus::completed; },
        [](Node& n) { n.dev_changed = true; },
        [](Node& n) { std::swap(n.fills[0], n.fills[1]); },
        [](Node& n) {
            n.strokes.push_back(paint_solid(Color{0, 0, 0, 1}));
        },
        [](Node& n) {
            n.stroke->dashes = {2, 2};
        },
        [](Node& n) { n.effects.push_back(Effect{}); },
        [](Node& n) { n.corners.smoothing = 0.6; },
        [](Node& n) { n.constraints.vertical = VConstraint::bottom; },
        [](Node& n) { n.layout.emplace(); },
        [](Node& n) { n.child_layout->absolute = true; },
        [](Node& n) { n.extras->grids.emplace_back(); },
        [](Node& n) {
            n.extras->guides.push_back(Guide{true, 3});
        },
        [](Node& n) { n.extras->exports.emplace_back(); },
        [](Node& n) { n.interactions.push_back({}); },
        [](Node& n) { n.styles->fill = "S:1"; },
        [](Node& n) { (*n.bound)["width"] = "VariableID:1"; },
        [](Node& n) { (*n.var_modes)["C"] = "M"; },
        [](Node& n) { n.source = 3; },
        [](Node& n) { n.extras->dev_note = "x"; },
        [](Node& n) { n.overrides->insert("fills"); },
        [](Node& n) { (*n.prop_refs)["visible"] = "Show"; },
        [](Node& n) { (*n.plugin_data)["k"] = "v"; },
        [](Node& n) { n.extras->annotations.emplace_back(); },
        [](Node& n) { n.extras->code_links.emplace_back(); },
        [](Node& n) { n.extras->dev_resources.emplace_back(); },
    };
    const Node base = sample();
    // Without this, a node_eq that returned false for everything would pass the loop.
    ASSERT_TRUE(node_eq(base, Node(base)));
    for (std::size_t i = 0; i < edits.size(); ++i) {
        // A fresh copy per round keeps the edits apart, so a failure points to one field by its
        // index.
        Node changed = base;
        edits[i](changed);
        EXPECT_EQ(node_eq(base, changed), base == changed) << "edit " << i;
        EXPECT_FALSE(node_eq(base, changed)) << "edit " << i;
        EXPECT_FALSE(node_eq(changed, base)) << "edit " << i;
    }
}

TEST(NodeEq, FloatsByValue) {
    Node a = sample();
    a.width = -0.0;
    Node b = sample();
    b.width = 0.0;
    EXPECT_TRUE(node_eq(a, b));

    Node nan = sample();
    nan.opacity = std::numeric_limits<float>::quiet_NaN();
    EXPECT_FALSE(node_eq(nan, Node(nan)));
    Node nan_width = sample();
    nan_width.width = kNaN;
    // The same object is on both sides: an early return on equal addresses would answer true here.
    EXPECT_FALSE(node_eq(nan_width, nan_width));
}

TEST(NodeKindEq, KindsAndBodies) {
    // Both values start with 5, so it is the kind that has to separate them.
    EXPECT_FALSE(node_kind_eq(Star{5, 0.5}, Polygon{5}));
    EXPECT_TRUE(node_kind_eq(Frame{}, Frame{}));
    EXPECT_FALSE(node_kind_eq(Star{5, kNaN}, Star{5, kNaN}));

    Instance one{3, {{"Size", PropValue(brendosta::json::Json(1))}}};
    Instance one_float{3, {{"Size", PropValue(brendosta::json::Json(1.0))}}};
    // The integer 1 and the float 1.0 count as different JSON values, although they are
    // numerically equal.
    EXPECT_FALSE(node_kind_eq(one, one_float));
    EXPECT_TRUE(node_kind_eq(one, Instance(one)));

    Text a;
    a->characters = "hi";
    Text b = a;
    EXPECT_TRUE(node_kind_eq(a, b));
    // Writing through b leaves a alone. The NaN sits deep in the text's style, and b then differs
    // even from its own copy, so the comparison must reach it.
    b->style.variations["wght"] = kNaN;
    EXPECT_FALSE(node_kind_eq(b, Text(b)));
}

TEST(RecordEq, StrokeAndTextStyle) {
    StrokeProps s;
    StrokeProps brushed = s;
    brushed.brush = Brush{};
    EXPECT_FALSE(stroke_props_eq(s, brushed));
    EXPECT_TRUE(stroke_props_eq(brushed, StrokeProps(brushed)));
    Brush other_seed;
    other_seed.seed = 2;
    EXPECT_FALSE(brush_eq(Brush{}, other_seed));

    TextStyle t;
    TextStyle with_id = t;
    with_id.style_id = "S:1";
    EXPECT_FALSE(text_style_eq(t, with_id));
    TextStyle no_fills = t;
    TextStyle empty_fills = t;
    // An unset fill list and a set but empty one are different states.
    empty_fills.fills.emplace();
    EXPECT_FALSE(text_style_eq(no_fills, empty_fills));

    // Decoration looks: unit tags count even when the numbers agree.
    TextStyle px = t;
    px.decoration_look.emplace();
    px.decoration_look->thickness = LineHeightPixels{2};
    TextStyle pct = t;
    pct.decoration_look.emplace();
    pct.decoration_look->thickness = LineHeightPercent{2};
    EXPECT_FALSE(text_style_eq(px, pct));
    EXPECT_FALSE(text_style_eq(t, px));

    TextData d;
    TextData runs = d;
    runs.runs.push_back(StyleRun{0, 1, t});
    EXPECT_FALSE(text_data_eq(d, runs));
    EXPECT_TRUE(text_data_eq(runs, TextData(runs)));
}

}  // namespace
}  // namespace brendosta::model
