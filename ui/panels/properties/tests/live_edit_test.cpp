// The property plumbing on a real session: which undo steps a typed value, a scrub and a relative
// entry make, the value shapings, and the paint row's colour, opacity and picker rules.
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "engine/dispatcher.h"
#include "engine/history.h"
#include "model/json/layout_codec.h"
#include "model/node.h"
#include "ui/canvas/selection_spacing.h"
#include "ui/panels/properties/live_edit.h"
#include "ui/panels/properties/paint_row.h"
#include "ui/state/app_state.h"
#include "ui/testing/panel_builders.h"
#include "ui/testing/panel_expectations.h"

namespace brendosta::ui {
namespace {

using testing::JsonEq;

// Two selected rectangles, A 100 wide and B 50 wide. The differing widths let a test tell a change
// made from each layer's own value from one that gives both the same value.
struct Doc {
    testing::PanelInputBuilder b{"Doc"};
    NodeId a = 0, c = 0;
    Doc() {
        a = b.add(model::Rectangle{}, "A", 0, 0, 100, 40);
        c = b.add(model::Rectangle{}, "B", 0, 0, 50, 40);
    }
    // Builds a new session from the builder as it stands, so a test that needs other layer
    // properties sets them through `b` before calling this.
    AppState app() {
        return app_state_new(testing::session_for(b.select({a, c}).build()), PlatformServices{});
    }
};

// Finds the layer in the document that is current at the call. Call it again after each edit
// rather than keep the reference, and only with an id that exists, since the result is
// dereferenced unchecked.
const model::Node& node(AppState& app, NodeId id) {
    return *(*engine::current_tab(app.session))->document->nodes.find(id);
}
const engine::History& history(AppState& app) {
    return (*engine::current_tab(app.session))->history;
}
// Undo labels from the oldest step to the newest. Steps that have been undone are not in the list.
std::vector<std::string> labels(AppState& app) {
    std::vector<std::string> out;
    for (const auto& e : history(app).undo)
        out.push_back(e.label);
    return out;
}

// Tries a drag frame, a relative entry and a plain property patch with no layers. Each must return
// before it touches the engine: an open gesture or an undo step would mean that something was
// started for nothing.
TEST(LiveEdit, EmptyIdsSendNothingAndOpenNoGesture) {
    Doc d;
    AppState app = d.app();
    // The two flags of a FieldSet give the kind of edit throughout these tests: false, false is a
    // typed value, true, false a frame during a drag, and true, true the frame that ends it.
    live_edit_number(app, {}, "topLeftRadius", FieldSet{5, true, false});
    live_edit_layer_value(app, {}, LayerValue::width, FieldRelative{EntryOperation::multiply, 2});
    node_set_for_ids(app, {}, json::Json::object());
    EXPECT_FALSE((*engine::current_tab(app.session))->gesture);
    EXPECT_TRUE(labels(app).empty());
}

// The label tells the two routes apart. A typed value is a single command and reads "Set
// properties"; a scrub is a gesture that folds its frames into one step and reads "Edit".
TEST(LiveEdit, TypedIsOneSetPropertiesStepAndAScrubOneEditStep) {
    Doc d;
    AppState app = d.app();
    const std::vector<NodeId> one{d.a};
    live_edit_layer_value(app, one, LayerValue::corner_radius, FieldSet{12, false, false});
    EXPECT_EQ(node(app, d.a).corners.radii[0], 12);
    EXPECT_EQ(labels(app), (std::vector<std::string>{"Set properties"}));
    for (double v : {0.0, 10.0, 20.0})
        live_edit_layer_value(app, one, LayerValue::corner_radius, FieldSet{v, true, false});
    // The fourth value of the drag and the one that is kept. The frames 0, 10 and 20 before it
    // must not appear in the history.
    live_edit_layer_value(app, one, LayerValue::corner_radius, FieldSet{30, true, true});
    EXPECT_EQ(node(app, d.a).corners.radii[0], 30);
    EXPECT_EQ(labels(app), (std::vector<std::string>{"Set properties", "Edit"}));
    // One undo has to jump from 30 straight to the typed 12. Landing on 20 would mean that a drag
    // frame had been recorded.
    ASSERT_TRUE(engine::session_undo(app.session));
    EXPECT_EQ(node(app, d.a).corners.radii[0], 12);
    // A drag that ends where it began leaves no step.
    live_edit_layer_value(app, one, LayerValue::corner_radius, FieldSet{20, true, false});
    // The drag began at 12, went to 20 and ends at 12 again, so nothing has changed. The one step
    // left is the typed value, as the scrub was undone above.
    live_edit_layer_value(app, one, LayerValue::corner_radius, FieldSet{12, true, true});
    EXPECT_EQ(history(app).undo.size(), 1u);
}

// While an earlier version is shown the document cannot be edited. A typed value reports this on
// the status line, but a frame in mid-drag stays silent, or the message would come again with
// every movement of the mouse.
TEST(LiveEdit, TypingOnAnEarlierVersionShowsTheRefusalAndADragRecordsNothingOnTheWay) {
    Doc d;
    AppState app = d.app();
    // A version has to be saved first, so that there is one at index 0 to preview.
    ASSERT_TRUE(engine::execute_command(app.session, "file.saveVersion", json::Json::object()));
    json::Json at = json::Json::object();
    at["index"] = json::json_uint(0);
    ASSERT_TRUE(engine::execute_command(app.session, "version.preview", at));
    const std::vector<NodeId> one{d.a};
    live_edit_layer_value(app, one, LayerValue::width, FieldSet{12, false, false});
    EXPECT_EQ(
        app.status.text,
        "command `node.set` is not available right now: you're viewing an earlier version: restore it or go "
        "back to the current version to edit");
    // Clears the typed value's message, so the next check sees only what the drag frame writes.
    app.status = {};
    live_edit_layer_value(app, one, LayerValue::width, FieldSet{20, true, false});
    EXPECT_EQ(app.status.text, "");
    EXPECT_EQ(node(app, d.a).width, 100);
}

// Doubling takes each layer from its own width, 100 to 200 and 50 to 100, in one undo step for
// both.
TEST(LiveEdit, ARelativeEntryChangesEachLayerFromItsOwnValueInOneStep) {
    Doc d;
    AppState app = d.app();
    const std::vector<NodeId> both{d.a, d.c};
    live_edit_layer_value(app, both, LayerValue::width, FieldRelative{EntryOperation::multiply, 2});
    EXPECT_EQ(node(app, d.a).width, 200);
    EXPECT_EQ(node(app, d.c).width, 100);
    EXPECT_EQ(labels(app), (std::vector<std::string>{"Edit"}));
    // Division by zero has no usable result, so it must add no step and must not leave a gesture
    // open behind it.
    live_edit_layer_value(app, both, LayerValue::width, FieldRelative{EntryOperation::divide, 0});
    EXPECT_EQ(labels(app).size(), 1u);
    EXPECT_FALSE((*engine::current_tab(app.session))->gesture);
}

// The field has room for one number, so corners of 4, 4, 8 and 4 show the largest, 8, and four
// equal corners show their common 6. Values are read from a built document without any session.
TEST(LiveEdit, CurrentCornerRadiusIsTheCommonOrTheLargest) {
    testing::PanelInputBuilder b;
    const NodeId r = b.add(model::Rectangle{}, "R");
    b.node(r).corners.radii = {4, 4, 8, 4};
    const NodeId s = b.add(model::Rectangle{}, "S");
    b.node(s).corners.radii = {6, 6, 6, 6};
    const auto in = b.build();
    EXPECT_EQ(layer_current_value(*in.document, *in.document->nodes.find(r), LayerValue::corner_radius), 8);
    EXPECT_EQ(layer_current_value(*in.document, *in.document->nodes.find(s), LayerValue::corner_radius), 6);
}

TEST(LiveEdit, Shapings) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Opacity is entered in percent and stored as a fraction from 0 to 1, so 150 and -20 end at
    // the two limits.
    EXPECT_THAT(shape_layer_value(LayerValue::opacity, 150), JsonEq(json::json_f64(1.0)));
    EXPECT_THAT(shape_layer_value(LayerValue::opacity, -20), JsonEq(json::json_f64(0.0)));
    struct Case {
        double (*shape)(double);
        double in, out;
    };
    // Points are rounded and then kept from 3 to 120, so 2.4 becomes 3 and 200 becomes 120. A
    // sweep is a percentage of a full turn, 50 giving 180 degrees, and stops at -360 for -150. The
    // arc's inner ratio stops short of 1, at 0.99, and the inner radius short of 0, at 0.001.
    const Case cases[] = {{shape_point_count, 2.4, 3},    {shape_point_count, 7.5, 8},
                          {shape_point_count, 200, 120},  {shape_arc_sweep, 50, 180},
                          {shape_arc_sweep, -150, -360},  {shape_arc_inner, 100, 0.99},
                          {shape_inner_radius, 0, 0.001}, {shape_fraction, 42.5, 0.425}};
    for (const Case& c : cases)
        EXPECT_EQ(c.shape(c.in), c.out) << c.in;
    // Grid counts.
    using model::GridAlign;
    // The lower limit depends on the alignment: min, center and max accept zero, but stretch needs
    // at least one. The upper limit is 1000.
    EXPECT_EQ(shape_grid_count(0, GridAlign::min), 0u);
    EXPECT_EQ(shape_grid_count(0, GridAlign::center), 0u);
    EXPECT_EQ(shape_grid_count(0, GridAlign::max), 0u);
    EXPECT_EQ(shape_grid_count(0, GridAlign::stretch), 1u);
    EXPECT_EQ(shape_grid_count(-5, GridAlign::stretch), 1u);
    EXPECT_EQ(shape_grid_count(5000, GridAlign::min), 1000u);
    EXPECT_EQ(shape_grid_count(1e9, GridAlign::min), 1000u);
    // A half rounds up here; rounding to the nearest even number would give 2.
    EXPECT_EQ(shape_grid_count(2.5, GridAlign::min), 3u);
    // NaN ends at the alignment's lower limit, 1 for stretch and 0 for min, and so never reaches
    // the conversion to an integer.
    EXPECT_EQ(shape_grid_count(nan, GridAlign::stretch), 1u);
    EXPECT_EQ(shape_grid_count(nan, GridAlign::min), 0u);
    json::Json fill = json::Json::object();
    fill["sizing"] = "fill";
    fill["value"] = json::json_f64(0);
    // A fill track cannot have a negative share, so -1 goes out as 0.
    EXPECT_THAT(track_value(true, -1), JsonEq(fill));
    // With the flag off an infinite size becomes null, as JSON cannot hold it.
    EXPECT_TRUE(track_value(false, std::numeric_limits<double>::infinity())["value"].is_null());
    // Spacing, always from a gesture.
    const NodeId ids[] = {1};
    // The distance is limited to a million, so two million goes out halved.
    const json::Json sp = spacing_args(ids, "horizontal", 2000000);
    EXPECT_THAT(sp["horizontal"], JsonEq(json::json_f64(1000000)));
    EXPECT_EQ(sp["fromGesture"], true);
    // A brush whose spacing is not finite goes out with 1.5.
    model::Brush brush;
    brush.spacing = std::numeric_limits<double>::infinity();
    EXPECT_THAT(brush_json(brush)["spacing"], JsonEq(json::json_f64(1.5)));
}

// Covers the two ways a grid value travels: a cell position as a property command of its own, and
// a layout grid as part of the complete list.
TEST(LiveEdit, GridCellsAndGrids) {
    Doc d;
    AppState app = d.app();
    live_edit_grid_column(app, d.a, 1, FieldSet{1, false, false});
    const auto& last = history(app).undo.back();
    EXPECT_EQ(last.label, "Set properties");
    std::vector<model::LayoutGrid> grids(3);
    grids[1].size = 10;
    const std::vector<NodeId> one{d.a};
    // The callback changes only the grid at index 1, where a size of 0 is raised to 1. The
    // arguments still hold all three grids, since the property is replaced as a whole and a
    // missing grid would be lost.
    const json::Json args =
        grids_edit_args(one, grids, 1, [](model::LayoutGrid& g) { grid_size_field(g, 0); });
    ASSERT_EQ(args["props"]["grids"].size(), 3u);
    std::vector<model::LayoutGrid> want = grids;
    want[1].size = 1;
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_THAT(args["props"]["grids"][i], JsonEq(model::json::layout_grid_to_value(want[i]))) << i;
    model::LayoutGrid g;
    // A gutter may be zero but not negative, unlike the size above, which starts at 1.
    grid_gutter_field(g, -8);
    EXPECT_EQ(g.gutter, 0);
    EXPECT_EQ(grid_binding_key(0, "size"), "layoutGrids/0/size");
}

// Accepted text is turned into upper-case hex with a leading #. The # may be left out, eight
// digits keep their alpha, and colour names match in either case. Text that is no colour gives
// neither a value nor a command.
TEST(PaintRow, TypedColours) {
    EXPECT_EQ(paint_color_text("ff0000"), "#FF0000");
    EXPECT_EQ(paint_color_text("#80FF0080"), "#80FF0080");
    EXPECT_EQ(paint_color_text("red"), "#FF0000");
    EXPECT_EQ(paint_color_text("RED"), "#FF0000");
    EXPECT_EQ(paint_color_text("blah"), std::nullopt);
    // Layer 7, the paint at index 2, in the fill list. The last flag is why the command below is
    // fill.set.
    const PaintRowContext row{{7}, 2, true};
    EXPECT_FALSE(paint_hex_command(row, "blah"));
    const auto c = paint_hex_command(row, "ff0000");
    ASSERT_TRUE(c);
    EXPECT_EQ(c->id, "fill.set");
    EXPECT_EQ(c->params["color"], "#FF0000");
    EXPECT_THAT(c->params["index"], JsonEq(json::json_uint(2)));
    EXPECT_THAT(paint_opacity_value(42.5), JsonEq(json::json_f64(0.425)));
    EXPECT_THAT(paint_opacity_value(150), JsonEq(json::json_f64(1.0)));
}

// Three frames and the end make one step, labelled "Opacity" and not "Edit" as for the layer
// values. The stored opacity is a float, hence the comparison with 0.6f.
TEST(PaintRow, AnOpacityDragIsOneOpacityStep) {
    Doc d;
    d.b.node(d.a).fills.push_back(model::Paint{model::SolidPaint{}});
    AppState app = d.app();
    const PaintRowContext row{{d.a}, 0, true};
    for (double v : {90.0, 80.0, 70.0})
        paint_opacity_edit(app, row, FieldSet{v, true, false});
    paint_opacity_edit(app, row, FieldSet{60, true, true});
    EXPECT_FLOAT_EQ(node(app, d.a).fills[0].opacity, 0.6f);
    EXPECT_EQ(labels(app), (std::vector<std::string>{"Opacity"}));
}

// The picker is open on fill 2 of layer 1. Removing that fill closes it, and removing fill 0 moves
// it to 1, where its paint now sits. Removing a stroke, or a fill of layer 9, leaves it alone
// although the removed index is lower.
TEST(PaintRow, RemovalMovesThePickerOnlyOnTheSameLayersList) {
    const PaintRowContext fill0{{1}, 0, true}, fill2{{1}, 2, true}, stroke0{{1}, 0, false},
        other{{9}, 0, true};
    const std::optional<ColorPickerTarget> on_fill2 = LayerPaintTarget{{1}, 2, true};
    struct Case {
        PaintRowContext removed;
        std::optional<ColorPickerTarget> want;
    };
    const Case cases[] = {{fill2, std::nullopt},
                          {fill0, ColorPickerTarget{LayerPaintTarget{{1}, 1, true}}},
                          {stroke0, on_fill2},
                          {other, on_fill2}};
    for (const Case& c : cases) {
        // A fresh copy for each case, because the function changes the target in place.
        std::optional<ColorPickerTarget> t = on_fill2;
        adjust_picker_after_remove(t, c.removed);
        EXPECT_EQ(t, c.want) << c.removed.index << c.removed.is_fill;
    }
}

// Only A carries the binding, so the row for A alone finds the variable while the row for A and B
// finds none.
TEST(PaintRow, ABindingSharedByAllLayersShowsItsVariable) {
    Doc d;
    model::Variable v;
    v.id = "VariableID:1";
    v.name = "Brand/Primary";
    // The binding stores only the variable's id. The document needs the variable itself for the
    // name to be found.
    d.b.document().variables.variables.push_back(v);
    (*d.b.node(d.a).bound)["fills/0/color"] = "VariableID:1";
    auto in = d.b.build();
    const PaintRowContext one{{d.a}, 0, true}, both{{d.a, d.c}, 0, true};
    const auto found = paint_binding(*in.document, one);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->name, "Brand/Primary");
    // The chip keeps only the part after the slash.
    EXPECT_EQ(variable_chip_text(found->name), "Primary");
    EXPECT_FALSE(paint_binding(*in.document, both));
}

}  // namespace
}  // namespace brendosta::ui
