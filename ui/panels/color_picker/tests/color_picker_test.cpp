// The colour picker's model: targets and their staleness, the colour it shows and writes back, the HSB
// memory of greys, the commands an edit sends, the recent colours, and the one undo step of a drag.
#include <gtest/gtest.h>

#include "engine/history.h"
#include "model/effect.h"
#include "model/node.h"
#include "ui/panels/color_picker/color_picker_model.h"
#include "ui/panels/color_picker/paint_edits.h"
#include "ui/state/app_state.h"
#include "ui/testing/panel_builders.h"
#include "ui/testing/panel_expectations.h"

namespace brendosta::ui {
namespace {

using model::Color;
using model::Paint;
using testing::JsonEq;

// Keeps the colour's alpha and the paint's opacity as two separate values, so a test can set both,
// say 0.5 and 0.5, and see how the picker combines or splits them.
Paint solid(Color c, float opacity = 1) {
    Paint p;
    p.kind = model::SolidPaint{c};
    p.opacity = opacity;
    return p;
}

// The document under test has a red rectangle A and a blue rectangle C with one fill each. The app
// stays empty until open() runs, so a test may first change nodes through b, and must call open()
// before node() or tab(), which dereference the app.
struct Rig {
    testing::PanelInputBuilder b;
    NodeId a = 0, c = 0;
    std::optional<AppState> app;
    Rig() {
        a = b.add(model::Rectangle{}, "A");
        c = b.add(model::Rectangle{}, "C", 200);
        b.node(a).fills = {solid({1, 0, 0, 1})};
        b.node(c).fills = {solid({0, 0, 1, 1})};
    }
    AppState& open(std::vector<NodeId> selection) {
        app.emplace(
            app_state_new(testing::session_for(b.select(std::move(selection)).build()), PlatformServices{}));
        return *app;
    }
    // Looks the node up in the tab's current document on each call, so it shows the state after an
    // edit. The id must exist, since the result of find is dereferenced unchecked.
    const model::Node& node(NodeId id) { return *active_tab(*app)->document->nodes.find(id); }
    engine::DocumentTab& tab() { return *active_tab(*app); }
};

TEST(ColorPickerTarget, LayerTargetsCloseWhenTheSelectionIsNotExactlyTheirs) {
    Rig r;
    AppState& app = r.open({r.a, r.c});
    const ColorPickerTarget t = LayerPaintTarget{{r.a, r.c}, 0, true};
    EXPECT_FALSE(picker_target_stale(app, t));
    // The first case has the same two layers in another order, the second has one of them missing.
    // Both count as stale, so the ids are compared as an ordered list and not as a set.
    for (const std::vector<NodeId>& selection : {std::vector<NodeId>{r.c, r.a}, std::vector<NodeId>{r.a}}) {
        r.tab().selection = selection;
        EXPECT_TRUE(picker_target_stale(app, t));
    }
    // A text range only needs its layer among the selected.
    r.tab().selection = {r.c, r.a};
    EXPECT_FALSE(picker_target_stale(app, TextRangeTarget{r.a, 0, 1}));
}

TEST(ColorPickerTarget, PaintOfEachKindAndNoneWhenGone) {
    Rig r;
    // Added before open(), because the session is built from the builder's state at that moment.
    r.b.node(r.a).effects.push_back(*model::default_effect("dropShadow"));
    AppState& app = r.open({r.a});
    EXPECT_EQ(picker_target_paint(app, LayerPaintTarget{{r.a}, 0, true}), solid({1, 0, 0, 1}));
    // A has a single fill, so index 1 finds no paint. The next line has a valid index but no layer
    // to read it from. Both give an empty result instead of failing.
    EXPECT_FALSE(picker_target_paint(app, LayerPaintTarget{{r.a}, 1, true}));
    EXPECT_FALSE(picker_target_paint(app, LayerPaintTarget{{}, 0, true}));
    // A bare colour becomes a solid paint with its alpha as the opacity.
    EXPECT_EQ(picker_target_paint(app, EffectColorTarget{{r.a}, 0, false}),
              model::paint_solid({0, 0, 0, 0.25f}));
    EXPECT_FALSE(picker_target_paint(app, EffectColorTarget{{r.a}, 0, true}));
    EXPECT_TRUE(picker_target_paint(app, PageBackgroundTarget{}));
    // The rig defines no styles, so this id cannot be found and the target has no paint.
    EXPECT_FALSE(picker_target_paint(app, StylePaintTarget{"S:404", 0}));
    // A plugin control carries its colour as text inside the target. The last two hex digits, 80,
    // are 128 of 255 and become the opacity.
    EXPECT_EQ(picker_target_paint(app, PluginControlTarget{"p", "c", "#00FF0080"}),
              model::paint_solid({0, 1, 0, 128 / 255.0f}));
}

TEST(ColorPickerWindow, SitsLeftOfTheRightPanel) {
    const PickerPlacement p = color_picker_position(1400, 240);
    // The window's x is counted back from the right: 1400 less the 240 passed in and a further 260
    // is 900.
    EXPECT_EQ(p.x, 1400 - 240 - 260);
    EXPECT_EQ(p.y, 140);
}

TEST(ColorPickerColour, AlphaTimesOpacityShownAndAHueChangeWritesAlphaOne) {
    // Alpha 0.5 and opacity 0.5 are shown as one alpha, 0.5 * 0.5 = 0.25. Writing that back puts
    // all of it in the opacity and leaves the colour's alpha at 1. If the alpha stayed at 0.5 as
    // well, the paint would fade further with each edit.
    Paint p = solid({1, 0, 0, 0.5f}, 0.5f);
    const Color shown = *picker_colour(p, 0);
    EXPECT_FLOAT_EQ(shown.a, 0.25f);
    const model::Hsv hsb = picker_hsb(std::nullopt, shown);
    Color next = model::hsv_to_rgb(120, hsb.s, hsb.v);
    // hsv_to_rgb is given no alpha, so the shown 0.25 has to be carried over by hand. It is the
    // value that ends up as the paint's opacity below.
    next.a = shown.a;
    ASSERT_TRUE(write_picker_colour(p, 0, next));
    EXPECT_EQ(model::paint_get<model::SolidPaint>(p.kind).color, (Color{0, 1, 0, 1}));
    EXPECT_FLOAT_EQ(p.opacity, 0.25f);
}

TEST(ColorPickerColour, HueStripEndIsBelow360AndAGreyKeepsItsHue) {
    // The strip's far end stops just short of 360, because 360 is the same hue as 0 and could not
    // be told apart from the strip's start.
    EXPECT_FLOAT_EQ(hue_from_strip(1), 359.9f);
    EXPECT_FLOAT_EQ(hue_from_strip(0.5f), 180);
    // On a grey, the hue the user set survives brightness 0 and back.
    model::Hsv hsb{200, 0, 0.5f};
    Color c = model::hsv_to_rgb(hsb.h, hsb.s, hsb.v);
    // The memory pairs the HSB value with the 8-bit form of the colour it produced.
    HsbMemory memory{hsb, model::color_to_rgba8(c)};
    hsb = picker_hsb(memory, c);
    // Brightness 0 gives black, where RGB has lost the saturation too. This is the hardest point
    // for the memory to bridge.
    hsb.v = 0;
    c = model::hsv_to_rgb(hsb.h, hsb.s, hsb.v);
    // The memory is renewed after each colour change, so that its bytes are those of the colour
    // handed to picker_hsb next.
    memory = {hsb, model::color_to_rgba8(c)};
    hsb = picker_hsb(memory, c);
    EXPECT_FLOAT_EQ(hsb.h, 200);
    hsb.v = 0.5f;
    c = model::hsv_to_rgb(hsb.h, hsb.s, hsb.v);
    memory = {hsb, model::color_to_rgba8(c)};
    EXPECT_FLOAT_EQ(picker_hsb(memory, c).h, 200);
    // Without the memory a grey has hue 0.
    EXPECT_FLOAT_EQ(picker_hsb(std::nullopt, c).h, 0);
}

TEST(ColorPickerCommand, BareColoursTravelAsHexText) {
    Rig r;
    AppState& app = r.open({r.a});
    struct Case {
        Paint paint;
        std::string background;
        std::string variable;
    };
    // A gradient has no single colour to send as text, so it stands for the fallback case: the
    // page background then gets #F5F5F5 and the variable #000000.
    model::Gradient g = model::new_gradient(model::GradientKind::linear, {1, 0, 0, 1});
    Paint gradient;
    gradient.kind = g;
    // An opacity of 128/255 is written as the two extra digits 80, while an opaque colour gets six
    // digits. A channel of 0.5 is 127.5 in bytes and rounds up to 128, hence 80 in #0080FF.
    const Case cases[] = {
        {solid({1, 0, 0, 1}, 128 / 255.0f), "#FF000080", "#FF000080"},
        {solid({0, 0.5f, 1, 1}), "#0080FF", "#0080FF"},
        {gradient, "#F5F5F5", "#000000"},
    };
    for (const Case& c : cases) {
        const auto bg = color_picker_command(app, PageBackgroundTarget{}, c.paint);
        ASSERT_TRUE(bg);
        EXPECT_EQ(bg->id, "page.setBackground");
        EXPECT_EQ(bg->params["color"], c.background);
        const auto var = color_picker_command(app, VariableColorTarget{"Brand", "1:0"}, c.paint);
        ASSERT_TRUE(var);
        EXPECT_EQ(var->id, "variable.set");
        EXPECT_EQ(var->params["value"], c.variable);
    }
}

TEST(ColorPickerEdit, TwoLayersTakeTheFirstsPaintInOneCommand) {
    Rig r;
    AppState& app = r.open({r.a, r.c});
    const ColorPickerTarget t = LayerPaintTarget{{r.a, r.c}, 0, true};
    // This call just builds the command, so its id and parameters can be checked. The document
    // changes in apply_color_picker_edit below, which is why a single undo step is expected at the
    // end.
    const auto cmd = color_picker_command(app, t, solid({0, 1, 0, 1}));
    ASSERT_TRUE(cmd);
    EXPECT_EQ(cmd->id, "fill.set");
    EXPECT_THAT(cmd->params["ids"], JsonEq(json::Json::array({json::json_uint(r.a), json::json_uint(r.c)})));
    // The last argument is false for an edit that is complete in itself. With true the edit
    // belongs to a drag, and its gesture stays open until finish_color_picker_edit or
    // close_color_picker ends it.
    apply_color_picker_edit(app, t, solid({0, 1, 0, 1}), false);
    EXPECT_EQ(r.node(r.a).fills[0], solid({0, 1, 0, 1}));
    EXPECT_EQ(r.node(r.c).fills[0], solid({0, 1, 0, 1}));
    EXPECT_EQ(r.tab().history.undo.size(), 1u);
}

TEST(ColorPickerEdit, TwoShadowsBothTakeTheFirstsShadowRecoloured) {
    Rig r;
    model::Effect first = *model::default_effect("dropShadow");
    // The radii differ so that the test can tell copying from recolouring: C's 30 has to become
    // A's 7, which shows that the whole first shadow is taken over and not just its colour.
    std::get<model::DropShadow>(first.kind).radius = 7;
    model::Effect second = *model::default_effect("dropShadow");
    std::get<model::DropShadow>(second.kind).radius = 30;
    r.b.node(r.a).effects = {first};
    r.b.node(r.c).effects = {second};
    AppState& app = r.open({r.a, r.c});
    // A shadow stores a bare colour without a separate opacity, so the paint's opacity 0.5 ends up
    // as the alpha of the shadow's colour.
    apply_color_picker_edit(app, EffectColorTarget{{r.a, r.c}, 0, false}, solid({1, 0, 0, 1}, 0.5f), false);
    for (NodeId id : {r.a, r.c}) {
        const auto& shadow = std::get<model::DropShadow>(r.node(id).effects[0].kind);
        EXPECT_EQ(shadow.radius, 7);
        EXPECT_EQ(shadow.color, (Color{1, 0, 0, 0.5f}));
    }
}

TEST(ColorPickerEdit, ADragIsOneColorStepWithOneRecentColour) {
    Rig r;
    AppState& app = r.open({r.a});
    app.color_picker_target = LayerPaintTarget{{r.a}, 0, true};
    const ColorPickerTarget t = *app.color_picker_target;
    // Ten edits of one drag, with hues from 10 to 100. They must merge into one undo step, and the
    // last hue, 100, is the one that reaches the recent colours.
    for (int i = 1; i <= 10; ++i)
        apply_color_picker_edit(app, t, solid(model::hsv_to_rgb(static_cast<float>(i * 10), 1, 1)), true);
    // Nothing is recorded while the drag is still going on. Otherwise one drag would fill the
    // recent colours with its intermediate values.
    EXPECT_TRUE(app.session.tools.recent_colors.empty());
    finish_color_picker_edit(app);
    ASSERT_EQ(r.tab().history.undo.size(), 1u);
    EXPECT_EQ(r.tab().history.undo.back().label, "Color");
    ASSERT_EQ(app.session.tools.recent_colors.size(), 1u);
    EXPECT_EQ(model::color_to_rgba8(app.session.tools.recent_colors[0]),
              model::color_to_rgba8(model::hsv_to_rgb(100, 1, 1)));
}

TEST(ColorPickerEdit, EveryCloseEndsAnOpenGesture) {
    Rig r;
    AppState& app = r.open({r.a});
    app.color_picker_target = LayerPaintTarget{{r.a}, 0, true};
    apply_color_picker_edit(app, *app.color_picker_target, solid({0, 1, 0, 1}), true);
    ASSERT_TRUE(r.tab().gesture);
    // Closing has to do two things: end the gesture and clear the target. The edit made so far is
    // kept as an undo step rather than rolled back.
    close_color_picker(app);
    EXPECT_FALSE(r.tab().gesture);
    EXPECT_FALSE(app.color_picker_target);
    EXPECT_EQ(r.tab().history.undo.back().label, "Color");
}

TEST(ColorPickerEdit, AFailingEditShowsTheEnginesMessageAndStillRecords) {
    Rig r;
    AppState& app = r.open({r.a});
    // No layer has this id, so the engine refuses the command. The status text must name the id,
    // and the colour is still added to the recent ones although no paint took it.
    apply_color_picker_edit(app, LayerPaintTarget{{987654}, 0, true}, solid({0, 0, 1, 1}), false);
    EXPECT_NE(app.status.text.find("987654"), std::string::npos) << app.status.text;
    ASSERT_EQ(app.session.tools.recent_colors.size(), 1u);
}

TEST(RecentColours, OneEntryPerColourAndTheSixteenNewest) {
    std::vector<Color> recents;
    record_recent_color(recents, {1, 0, 0, 1});
    record_recent_color(recents, {1, 0, 0, 1});
    EXPECT_EQ(recents.size(), 1u);
    // Adds 17 different blues after the red, which makes 18 colours for 16 places. The newest,
    // 16/16, is at the front. The red and the blue of 0/16 have dropped out, so 1/16 is the last.
    for (int i = 0; i < 17; ++i)
        record_recent_color(recents, {0, 0, static_cast<float>(i) / 16, 1});
    ASSERT_EQ(recents.size(), 16u);
    EXPECT_EQ(recents.front(), (Color{0, 0, 1, 1}));
    EXPECT_EQ(model::color_to_rgba8(recents.back()), model::color_to_rgba8({0, 0, 1.0f / 16, 1}));
}

TEST(PaintKinds, ConversionsKeepOrResetWhatTheyShould) {
    Paint p = solid({0.2f, 0.4f, 0.6f, 1}, 0.7f);
    p.blend = model::BlendMode::multiply;
    // Kind 2 is radial, and further down 3 is angular and 0 is solid. The single colour becomes
    // two stops that fade from the colour itself to the same colour at alpha 0. The paint's
    // opacity 0.7 and its blend mode stay on the paint and are not worked into the stops.
    const Paint radial = paint_as_kind(p, 2);
    const auto& g = model::paint_get<model::Gradient>(radial.kind);
    EXPECT_EQ(g.kind, model::GradientKind::radial);
    ASSERT_EQ(g.stops.size(), 2u);
    EXPECT_EQ(g.stops[0], (model::ColorStop{0, {0.2f, 0.4f, 0.6f, 1}}));
    EXPECT_EQ(g.stops[1], (model::ColorStop{1, {0.2f, 0.4f, 0.6f, 0}}));
    EXPECT_EQ(g.from, (geom::Point{0.5, 0.5}));
    EXPECT_EQ(radial.opacity, 0.7f);
    EXPECT_EQ(radial.blend, model::BlendMode::multiply);

    Paint linear;
    model::Gradient three = model::new_gradient(model::GradientKind::linear, {1, 0, 0, 1});
    // Appended after the stop at position 1, so the list is not in order of position. The
    // conversion has to keep the list as it is, without sorting it.
    three.stops.push_back({0.5f, {0, 1, 0, 1}});
    // An unusual start point, to show that a change from one gradient kind to another keeps the
    // stops but resets the geometry to that of the new kind.
    three.from = {0.1, 0.1};
    linear.kind = three;
    const Paint as_angular = paint_as_kind(linear, 3);
    const auto& angular = model::paint_get<model::Gradient>(as_angular.kind);
    EXPECT_EQ(angular.stops, three.stops);
    EXPECT_EQ(angular.from, (geom::Point{0.5, 0.5}));

    // Solid again: alpha 1, opacity kept.
    const Paint back = paint_as_kind(solid({1, 0, 0, 0.5f}, 0.3f), 0);
    EXPECT_EQ(model::paint_get<model::SolidPaint>(back.kind).color.a, 1);
    EXPECT_FLOAT_EQ(back.opacity, 0.3f);
}

TEST(GradientStops, RemoveFlipRotate) {
    model::Gradient g = model::new_gradient(model::GradientKind::linear, {1, 0, 0, 1});
    ASSERT_EQ(g.stops.size(), 2u);
    // A gradient keeps at least two stops, so removal is refused here and succeeds below, where
    // there are three.
    EXPECT_FALSE(remove_stop(g, 0));
    g.stops = {{0, {}}, {0.25f, {}}, {1, {}}};
    // Each position p becomes 1 - p while the stops keep their places in the list: 0, 0.25, 1
    // turns into 1, 0.75, 0. An index to a stop therefore still means the same stop.
    flip_stops(g);
    EXPECT_EQ(g.stops[0].position, 1);
    EXPECT_EQ(g.stops[1].position, 0.75f);
    EXPECT_EQ(g.stops[2].position, 0);
    EXPECT_TRUE(remove_stop(g, 1));
    EXPECT_EQ(g.stops.size(), 2u);
    g.from = {0.5, 0};
    g.to = {0.5, 1};
    // The end turns a quarter around the start: the offset (0, 1) becomes (-1, 0), and 0.5 - 1
    // gives x = -0.5. The result may lie outside 0 to 1 and is not clamped.
    rotate_gradient(g);
    EXPECT_EQ(g.to, (geom::Point{-0.5, 0}));
}

TEST(GradientBar, ClicksAddTheColourThereAtTheEnd) {
    // With no stops there is nothing to interpolate, so the colour is opaque black and the first
    // stop added takes it.
    model::Gradient empty;
    EXPECT_EQ(model::gradient_color_at(empty, 0.3f), (Color{0, 0, 0, 1}));
    EXPECT_EQ(add_stop_at(empty, 0.3f), 0u);
    EXPECT_EQ(empty.stops[0], (model::ColorStop{0.3f, {0, 0, 0, 1}}));

    model::Gradient g;
    // Stored with the later position first. The colour at 0.5 must be found by position, halfway
    // between black and white, while the new stop goes to the end of the list as index 2.
    g.stops = {{1, {1, 1, 1, 1}}, {0, {0, 0, 0, 1}}};
    const std::size_t i = add_stop_at(g, 0.5f);
    EXPECT_EQ(i, 2u);
    EXPECT_EQ(g.stops[2].position, 0.5f);
    EXPECT_NEAR(g.stops[2].color.r, 0.5f, 1e-6);
    // A remembered index of 7 is brought back to the last of three stops. With no stops at all the
    // result is still 0, so a caller must check for an empty list before using it as an index.
    EXPECT_EQ(selected_stop_index(7, 3), 2u);
    EXPECT_EQ(selected_stop_index(std::nullopt, 0), 0u);
    // A pointer beyond the end of the bar gives 1, never a position above it.
    EXPECT_EQ(bar_position(300, 16, 208), 1);
}

TEST(Swatches, OnlyTheSelectedStopAndNothingOnImages) {
    Paint p;
    model::Gradient g;
    g.stops = {{0, {1, 0, 0, 1}}, {1, {0, 0, 1, 1}}};
    p.kind = g;
    // A stop has no opacity of its own, so the swatch's alpha 0.5 stays in the stop's colour. On
    // the solid paint below the same alpha moves to the paint's opacity and the colour gets alpha
    // 1.
    ASSERT_TRUE(apply_swatch(p, {0, 1, 0, 0.5f}, 1));
    const auto& after = model::paint_get<model::Gradient>(p.kind);
    EXPECT_EQ(after.stops[0].color, (Color{1, 0, 0, 1}));
    EXPECT_EQ(after.stops[1].color, (Color{0, 1, 0, 0.5f}));
    Paint image;
    image.kind = model::ImagePaint{};
    EXPECT_FALSE(apply_swatch(image, {0, 1, 0, 1}, 0));
    Paint s = solid({1, 1, 1, 1});
    ASSERT_TRUE(apply_swatch(s, {0, 1, 0, 0.5f}, 0));
    EXPECT_EQ(model::paint_get<model::SolidPaint>(s.kind).color, (Color{0, 1, 0, 1}));
    EXPECT_FLOAT_EQ(s.opacity, 0.5f);
}

TEST(ImageRows, RotationPresetsAndPatternClamps) {
    model::ImagePaint image;
    // The rotation counts steps from 0 to 3, so one more step from 3 wraps to 0.
    image.rotation = 3;
    rotate_image(image);
    EXPECT_EQ(image.rotation, 0);
    // The first of the seven values is the exposure, as the check after apply_preset_to_paint
    // shows.
    const std::vector<model::ImagePreset> presets = {{"Mine", {0.5f, 0, 0, 0, 0, 0, 0}}, {"Other", {}}};
    EXPECT_EQ(adjustment_preset_label({}, {}), "No preset");
    // Labels come from comparing values: all zeros is "No preset", a built-in set is found even
    // with no presets of the user's, and values that match nothing are "Custom".
    EXPECT_EQ(adjustment_preset_label({0, 0, 0.1f, 0.5f, 0.1f, 0, 0}, {}), "Warm");
    EXPECT_EQ(adjustment_preset_label({0.5f, 0, 0, 0, 0, 0, 0}, presets), "Mine");
    EXPECT_EQ(adjustment_preset_label({0.25f, 0, 0, 0, 0, 0, 0}, presets), "Custom");
    // The suggested name uses the number of presets plus one, so two presets give "Preset 3".
    EXPECT_EQ(next_preset_name(presets.size()), "Preset 3");
    Paint paint;
    paint.kind = model::ImagePaint{};
    EXPECT_TRUE(apply_preset_to_paint(paint, "Mine", presets));
    EXPECT_EQ(model::paint_get<model::ImagePaint>(paint.kind).filters.exposure, 0.5f);
    EXPECT_FALSE(apply_preset_to_paint(paint, "nope", presets));
    // A scale of 0 would leave tiles without size, so the lowest result is 0.01. Spacing is held
    // between 0 and 10000 in the same way.
    EXPECT_EQ(pattern_scale_from_percent(0), 0.01);
    EXPECT_EQ(pattern_scale_from_percent(250), 2.5);
    EXPECT_EQ(pattern_spacing_from_entry(20000), 10000);
    EXPECT_EQ(pattern_spacing_from_entry(-3), 0);
}

TEST(PatternSources, NothingToTileLeavesNoCandidate) {
    testing::PanelInputBuilder b;
    // The sole layer is the target itself, and a layer cannot be offered as the pattern that fills
    // it.
    const NodeId only = b.add(model::Rectangle{}, "Only");
    AppState app = app_state_new(testing::session_for(b.select({only}).build()), PlatformServices{});
    EXPECT_TRUE(pattern_source_candidates(app, LayerPaintTarget{{only}, 0, true}).empty());

    testing::PanelInputBuilder more;
    const NodeId frame = more.add(model::Frame{}, "Frame");
    // Inner lies inside Frame. A pattern of Frame on Inner would have to contain itself, so Frame
    // must not be offered.
    const NodeId inner = more.add(model::Rectangle{}, "Inner", 0, 0, 10, 10, frame);
    const NodeId other = more.add(model::Rectangle{}, "Other", 300);
    // Added last on purpose: its first place in the result comes from being a component, not from
    // the order in the document.
    const NodeId comp = more.add(model::Component{}, "Comp", 600);
    AppState app2 = app_state_new(testing::session_for(more.select({inner}).build()), PlatformServices{});
    const auto got = pattern_source_candidates(app2, LayerPaintTarget{{inner}, 0, true});
    // Components first; the target's ancestor is left out.
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].first, comp);
    EXPECT_EQ(got[1].first, other);
}

}  // namespace
}  // namespace brendosta::ui
