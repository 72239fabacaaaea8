/*
 * Exercises the step that resolves the variables bound to layers and writes their values into
 * paints, scalars, text, grids, effects and instance properties. A typical case builds a small
 * document, binds property keys to variables, picks light or dark mode on a layer or its parent,
 * runs the step and reads the layers back. Two side results are checked along with the values: a
 * layer that needs no write keeps its very record, and the touched set names the layers that were
 * written. Later cases compare the stock shortcuts with the general way and run the whole document
 * sync against a copy taken before the edit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <set>
#include <vector>

#include "engine/sync.h"
#include "engine/sync/variable_apply.h"
#include "engine/tests/variable_fixture.h"
#include "model/component_index.h"

namespace brendosta::engine {
namespace {

using testing::kBlue;
using testing::kDark;
using testing::kRed;
using testing::solid;
using testing::VarDoc;

// Rounding comes first and trailing zeros are dropped after it, so -2.004 becomes -2.00 and then
// "-2", and 2.999999 becomes "3" rather than "2.99".
TEST(BoundNumberText, RoundsToTwoDecimalsAndKeepsHugeValuesWhole) {
    struct Case {
        double value;
        const char* text;
    };
    // 0.125 is exact in binary, so it is a true tie and must go away from zero to "0.13"; rounding
    // ties to even would give "0.12". 1e19 lies beyond a signed 64-bit integer (about 9.22e18), so
    // whole numbers of that size cannot be printed through such a cast.
    const Case cases[] = {
        {3.14159, "3.14"},
        {2.0, "2"},
        {-2.004, "-2"},
        {0.125, "0.13"},
        {1e19, "10000000000000000000"},
        {-1e19, "-10000000000000000000"},
        {2.999999, "3"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(bound_number_text(c.value), c.text) << c.value;
}

// The same variable value means different things under different keys: the key chooses the
// conversion, and the stored variable stays as it is.
TEST(ApplyBoundVariables, NumbersAreConvertedByKey) {
    struct Case {
        const char* key;
        double value;
        double expected;
    };
    // Opacity is a percentage divided by 100 and held to 0..1, so 150 gives 1 and -10 gives 0. A
    // sweep is a percentage of a full turn: 25 gives 0.25 * 2 * pi = pi / 2.
    const Case cases[] = {
        {"opacity", 50, 0.5},
        {"opacity", 150, 1},
        {"opacity", -10, 0},
        {"arcSweep", 25, std::numbers::pi / 2},
    };
    for (const auto& c : cases) {
        // A new document for each case, so that no value or binding of the case before can make
        // this one pass.
        VarDoc d;
        auto& v = *d.doc.variables.variables.mutate("VariableID:2");
        v.values[testing::kLight] = model::NumberValue{c.value};
        NodeId e = d.add(model::Ellipse{0, 2 * std::numbers::pi, 0});
        d.bind(e, c.key, "VariableID:2");
        apply_bound_variables_to_all(d.doc);
        const model::Node& n = d.node(e);
        // The key is made a std::string because comparing two const char pointers would compare
        // addresses. The get throws if the layer is no longer an ellipse.
        double got = std::string(c.key) == "opacity" ? n.opacity : std::get<model::Ellipse>(n.kind).sweep;
        EXPECT_NEAR(got, c.expected, 1e-6) << c.key << " " << c.value;
    }
}

// A number reaches a text layer in its rounded display form, the one bound_number_text gives, not
// with all its digits.
TEST(ApplyBoundVariables, NumberBoundToCharactersWritesItsText) {
    VarDoc d;
    NodeId t = d.add(model::Text{model::TextData{}});
    d.doc.variables.variables.mutate("VariableID:2")->values[testing::kLight] = model::NumberValue{3.14159};
    d.bind(t, "characters", "VariableID:2");
    apply_bound_variables_to_all(d.doc);
    EXPECT_EQ(std::get<model::Text>(d.node(t).kind)->characters, "3.14");
}

// There is no paint to recolour here, so the binding has to make one. With dark mode set on the
// layer itself the result is an opaque blue whose transparency sits in the paint's opacity, 0.5,
// and not in the colour.
TEST(ApplyBoundVariables, ColourOnAnEmptyFillListAddsASolidPaint) {
    VarDoc d;
    NodeId r = d.add(model::Rectangle{});
    d.mut(r).fills.clear();
    d.bind(r, "fill", "VariableID:1");
    d.mut(r).var_modes->insert_or_assign(testing::kCollection, kDark);
    apply_bound_variables_to_all(d.doc);
    ASSERT_EQ(d.node(r).fills.size(), 1u);
    const model::Paint& p = d.node(r).fills[0];
    EXPECT_EQ(p.opacity, 0.5f);
    EXPECT_EQ(model::paint_get<model::SolidPaint>(p.kind).color, (model::Color{0, 0, 1, 1}));
}

// The two layers show the two outcomes of a key that does not fit the paint: a plain colour key
// replaces the image with a solid paint but keeps its opacity of 0.7, while a stop key on a solid
// paint finds no stop and writes nothing.
TEST(ApplyBoundVariables, ColourTurnsAnImagePaintSolidButLeavesASolidPaintsStopsAlone) {
    VarDoc d;
    NodeId a = d.add(model::Rectangle{});
    model::Paint image;
    model::ImagePaint picture;
    picture.image = "abc";
    image.kind = picture;
    image.opacity = 0.7f;
    d.mut(a).fills = {image};
    d.bind(a, "fills/0/color", "VariableID:1");
    NodeId b = d.add(model::Rectangle{});
    d.mut(b).fills = {solid({0, 1, 0, 1})};
    d.bind(b, "fills/0/stops/1/color", "VariableID:1");
    // Held across the run: if the layer were written, even with equal content, its record would be
    // a different one and the comparison below would fail.
    const model::NodeRecord before_b = model::node_by_id(d.doc, b);

    apply_bound_variables_to_all(d.doc);
    EXPECT_EQ(d.node(a).fills[0], solid(kRed, 0.7f));
    EXPECT_EQ(model::node_by_id(d.doc, b), before_b);  // shared, not copied
    EXPECT_FALSE(d.doc.touched.contains(b));
}

// The mode is set on the parent frame and not on the rectangle, so the blue arrives only if the
// mode is looked up through the layer's ancestors. Stop indexes count from 0: key 1 recolours the
// second stop and leaves the black first one.
TEST(ApplyBoundVariables, GradientStopTakesTheColourInTheLayersMode) {
    VarDoc d;
    NodeId frame = d.add(model::Frame{});
    NodeId r = d.add(model::Rectangle{}, frame);
    model::Gradient g;
    g.stops = {{0, {0, 0, 0, 1}}, {1, {1, 1, 1, 1}}};
    model::Paint p;
    p.kind = g;
    d.mut(r).strokes = {p};
    d.bind(r, "strokes/0/stops/1/color", "VariableID:1");
    d.mut(frame).var_modes->insert_or_assign(testing::kCollection, kDark);
    apply_bound_variables_to_all(d.doc);
    const auto& stops = model::paint_get<model::Gradient>(d.node(r).strokes[0].kind).stops;
    EXPECT_EQ(stops[1].color, kBlue);
    EXPECT_EQ(stops[0].color, (model::Color{0, 0, 0, 1}));
}

// A gap binding must not create an auto layout on a frame that has none. The plain frame keeps its
// record, while the stack takes the 50 unconverted.
TEST(ApplyBoundVariables, AutoLayoutKeysNeedAnAutoLayout) {
    VarDoc d;
    NodeId plain = d.add(model::Frame{});
    NodeId stack = d.add(model::Frame{});
    d.mut(stack).layout = model::AutoLayout{};
    for (NodeId id : {plain, stack})
        d.bind(id, "gap", "VariableID:2");
    const model::NodeRecord before = model::node_by_id(d.doc, plain);
    apply_bound_variables_to_all(d.doc);
    EXPECT_EQ(model::node_by_id(d.doc, plain), before);
    EXPECT_EQ(d.node(stack).layout->gap, 50);
}

// A value equal to the one already held must not count as a write; otherwise each sync would mark
// bound layers as changed again. The bindings mix a paint, converted and plain numbers, a boolean
// and a skipped key, so each way of writing has to make that comparison.
TEST(ApplyBoundVariables, ASecondRunChangesNothingAndTouchesNothing) {
    VarDoc d;
    NodeId r = d.add(model::Rectangle{});
    d.bind(r, "fills/0/color", "VariableID:1");
    d.bind(r, "opacity", "VariableID:2");
    d.bind(r, "width", "VariableID:2");
    d.bind(r, "visible", "VariableID:4");
    d.bind(r, "rotation", "VariableID:2");  // not a property the writer knows: skipped
    apply_bound_variables_to_all(d.doc);
    EXPECT_EQ(d.node(r).width, 50);
    EXPECT_EQ(d.node(r).opacity, 0.5f);
    // The first run rightly touched the layer, so the set is emptied before the run that must
    // leave it empty.
    d.doc.touched.clear();
    const model::NodeRecord first = model::node_by_id(d.doc, r);
    apply_bound_variables_to_all(d.doc);
    EXPECT_EQ(model::node_by_id(d.doc, r), first);
    EXPECT_TRUE(d.doc.touched.empty());
}

TEST(ApplyBoundVariables, OnlyTheGivenLayersAreVisited) {
    VarDoc d;
    NodeId a = d.add(model::Rectangle{});
    NodeId b = d.add(model::Rectangle{});
    d.bind(a, "opacity", "VariableID:2");
    d.bind(b, "opacity", "VariableID:2");
    // The list also holds 999, an id this test never gave to a layer: the step has to pass over
    // such ids instead of failing. Layer a is bound in the same way as b but not listed, so it
    // stays at 1.
    const NodeId ids[] = {b, 999};
    apply_bound_variables(d.doc, std::span<const NodeId>(ids));
    EXPECT_EQ(d.node(a).opacity, 1.0f);
    EXPECT_EQ(d.node(b).opacity, 0.5f);
}

// The stock writer takes a lone opacity binding, and repaints, by a shorter way; a writer wrapped in a
// lambda goes the general way. Both must leave the same layers and the same touched set.
TEST(ApplyBoundVariables, StockWriterMatchesTheGeneralWayOnOpacityAndColours) {
    struct Case {
        const char* name;
        model::VariableValue value;
        float opacity_before;
        bool also_visible;  // a second scalar binding beside the opacity
        bool also_fill;     // a colour binding beside it
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // For values that are not finite or not numbers the outcome itself is not fixed here, only
    // that both ways agree on it. The starting opacity of 0.25 makes a stray write visible, and
    // the "already there" and "unchanged" rows start at the converted value, where 50 gives 0.5
    // and 30 gives 0.3.
    const Case cases[] = {
        {"half", model::NumberValue{50}, 1, false, false},
        {"already there", model::NumberValue{50}, 0.5f, false, false},
        {"above", model::NumberValue{150}, 1, false, false},
        {"below", model::NumberValue{-10}, 1, false, false},
        {"nan", model::NumberValue{nan}, 0.25f, false, false},
        {"infinite", model::NumberValue{inf}, 0.25f, false, false},
        {"minus infinite", model::NumberValue{-inf}, 0.25f, false, false},
        {"colour", model::ColorValue{kRed}, 0.25f, false, false},
        {"text", model::StringValue{"50"}, 0.25f, false, false},
        {"boolean", model::BooleanValue{true}, 0.25f, false, false},
        {"with visible", model::NumberValue{30}, 1, true, false},
        {"with visible, unchanged", model::NumberValue{30}, 0.3f, true, false},
        {"with fill", model::NumberValue{30}, 1, false, true},
        {"with fill, unchanged", model::NumberValue{30}, 0.3f, false, true},
    };
    for (const auto& c : cases) {
        VarDoc d;
        d.doc.variables.variables.mutate("VariableID:2")->values[testing::kLight] = c.value;
        std::vector<NodeId> ids;
        // Several layers share one variable, so a value worked out for the first layer and reused
        // for the next ones is covered too.
        for (int i = 0; i < 3; ++i) {
            NodeId r = d.add(model::Rectangle{});
            d.mut(r).opacity = c.opacity_before;
            d.bind(r, "opacity", "VariableID:2");
            if (c.also_visible) d.bind(r, "visible", "VariableID:4");
            if (c.also_fill) d.bind(r, "fills/0/color", "VariableID:1");
            ids.push_back(r);
        }
        const NodeId plain = d.add(model::Rectangle{});  // no binding: left alone either way
        // Both copies start from the same document, so any difference afterwards comes from the
        // way the writes were made.
        model::Document stock = d.doc;
        model::Document general = d.doc;
        apply_bound_variables(stock, std::nullopt);
        // The lambda does the same work as the stock writer, but being another callable it is not
        // recognised as the stock one and gets no shortcut.
        apply_bound_variables(general, std::nullopt,
                              [](model::Document& doc, NodeId id, const json::Json& props) {
                                  write_bound_properties(doc, id, props);
                              });
        for (NodeId id : ids) {
            const model::Node& a = *stock.nodes.find(id);
            const model::Node& b = *general.nodes.find(id);
            EXPECT_TRUE(a == b) << c.name << " " << id << ": " << a.opacity << " vs " << b.opacity;
        }
        EXPECT_EQ(model::node_by_id(stock, plain), model::node_by_id(d.doc, plain)) << c.name;
        EXPECT_EQ(stock.touched.to_vector(), general.touched.to_vector()) << c.name;
    }
}

// Repainted layers join the touched set together at the end of a run: whatever the sizes, the set afterwards
// holds exactly what it held before and every layer written, and no layer left as it was.
TEST(ApplyBoundVariables, TouchedSetGainsExactlyTheWrittenLayers) {
    struct Case {
        const char* name;
        int layers;
        int touched_before;     // layers in the set beforehand, every third one
        bool scalar_in_middle;  // a layer with a scalar binding halfway, which ends a run
    };
    // The sizes vary both the number of layers written and the number of ids already held, since
    // ids may be merged into the set in bulk or inserted singly depending on the two.
    const Case cases[] = {
        {"a few", 5, 0, false},
        {"many", 120, 0, false},
        {"many into a set holding some", 120, 40, false},
        {"few into a large set", 40, 2000, false},
        {"many, run broken halfway", 120, 30, true},
    };
    for (const auto& c : cases) {
        VarDoc d;
        std::vector<NodeId> extra;
        for (int i = 0; i < c.touched_before; ++i)
            extra.push_back(d.add(model::Rectangle{}));
        std::vector<NodeId> layers;
        for (int i = 0; i < c.layers; ++i) {
            // With 5 layers, numbers 1, 2 and 3 start blue and are repainted red, while 0 and 4
            // are red already and must be left out of the written ones.
            NodeId r = d.add(model::Rectangle{});
            // Every fourth layer already shows the colour and is not written.
            d.mut(r).fills = {solid(i % 4 == 0 ? kRed : kBlue)};
            d.bind(r, "fills/0/color", "VariableID:1");
            // In the 120 layer case this is layer 60. It is a multiple of 3 and so in the set
            // beforehand, which means the expected set holds whether or not its visible binding
            // writes anything.
            if (c.scalar_in_middle && i == c.layers / 2) d.bind(r, "visible", "VariableID:4");
            layers.push_back(r);
        }
        std::set<NodeId> expected;
        for (int i = 0; i < c.touched_before; ++i)
            if (i % 3 == 0) expected.insert(extra[static_cast<std::size_t>(i)]);
        // Some bound layers are in the set beforehand as well, so written ids overlap held ones.
        // With 5 layers, 0 and 3 are held and 1, 2 and 3 are written: the set must end as 0, 1, 2,
        // 3, with 3 once and 4 absent.
        for (int i = 0; i < c.layers; i += 3)
            expected.insert(layers[static_cast<std::size_t>(i)]);
        // This has to come before the written layers join the expected ids; inserted later, it
        // would hand the document the answer and the test could not fail on a missing id.
        for (NodeId id : expected)
            d.doc.touched.insert(id);
        for (int i = 0; i < c.layers; ++i)
            if (i % 4 != 0) expected.insert(layers[static_cast<std::size_t>(i)]);

        apply_bound_variables_to_all(d.doc);
        // A std::set iterates in ascending order, so this also requires the touched ids to come
        // out sorted and without repeats.
        EXPECT_EQ(d.doc.touched.to_vector(), std::vector<NodeId>(expected.begin(), expected.end())) << c.name;
        for (NodeId r : layers)
            EXPECT_EQ(model::paint_get<model::SolidPaint>(d.node(r).fills.at(0).kind).color, kRed) << c.name;
    }
}

// Each expected effect differs from its starting one in at most one field. A negative radius is
// raised to 0, a NaN is dropped, and a field the effect kind lacks, such as a colour on a layer
// blur, changes nothing.
TEST(SetEffectValue, FieldsByEffectKind) {
    using model::VariableValue;
    struct Case {
        model::EffectKind kind;
        const char* field;
        VariableValue value;
        model::EffectKind expected;
    };
    model::DropShadow shadow;
    model::DropShadow moved = shadow;
    moved.offset.x = 7;
    model::DropShadow coloured = shadow;
    coloured.color = kRed;
    model::DropShadow flat = shadow;
    flat.radius = 0;
    model::LayerBlur blur;
    model::LayerBlur started = blur;
    started.start_radius = 3;
    const Case cases[] = {
        {shadow, "offsetX", model::NumberValue{7}, moved},
        {shadow, "color", model::ColorValue{kRed}, coloured},
        {shadow, "radius", model::NumberValue{-4}, flat},
        {shadow, "radius", model::NumberValue{NAN}, shadow},
        {shadow, "startRadius", model::NumberValue{3}, shadow},
        {blur, "startRadius", model::NumberValue{3}, started},
        {blur, "color", model::ColorValue{kRed}, blur},
        {blur, "spread", model::NumberValue{3}, blur},
    };
    for (const auto& c : cases) {
        std::vector<model::Effect> effects{{c.kind, true}};
        set_effect_value(effects, 0, c.field, c.value);
        // The list has one effect, so index 1 is past its end: the call must neither write nor
        // lengthen the list.
        set_effect_value(effects, 1, c.field, c.value);  // outside the list
        EXPECT_EQ(effects, (std::vector<model::Effect>{{c.expected, true}})) << c.field;
    }
}

// Number keys inside grids and effects are addressed by list index, like paints. Dark mode gives
// 150 for both the count and the spread, and the gutter keeps its default because a colour cannot
// be a length.
TEST(ApplyBoundVariables, GridAndEffectBindings) {
    VarDoc d;
    NodeId f = d.add(model::Frame{});
    d.mut(f).extras->grids = {model::LayoutGrid{}};
    d.mut(f).effects = {model::Effect{model::InnerShadow{}, true}};
    d.bind(f, "layoutGrids/0/count", "VariableID:2");
    d.bind(f, "layoutGrids/0/gutter", "VariableID:1");  // a colour on a grid: skipped
    d.bind(f, "effects/0/spread", "VariableID:2");
    d.mut(f).var_modes->insert_or_assign(testing::kCollection, kDark);
    apply_bound_variables_to_all(d.doc);
    EXPECT_EQ(d.node(f).grids()[0].count, 150u);
    EXPECT_EQ(d.node(f).grids()[0].gutter, model::LayoutGrid{}.gutter);
    EXPECT_EQ(std::get<model::InnerShadow>(d.node(f).effects[0].kind).spread, 150);
}

// A set with the variants "Size=Large" and "Size=Small", a main component of its own with a text and a
// boolean property, and an instance of each.
struct Components : VarDoc {
    NodeId set = 0, large = 0, small = 0, card = 0, of_variant = 0, of_card = 0;
    // The order matters: the variants need the id of their set, and the instances need the ids of
    // their mains. Both instances start without property values of their own, so whatever shows up
    // in them later was written by the step.
    Components() {
        set = add(model::ComponentSet{});
        large = add(model::Component{}, set, "Size=Large");
        small = add(model::Component{}, set, "Size=Small");
        model::Component c;
        c.props = {{"Label", model::PropText{"x"}}, {"Shown", model::PropBoolean{false}}};
        card = add(c, 0, "Card");
        of_variant = add(model::Instance{large, {}});
        of_card = add(model::Instance{card, {}});
    }
};

// A string bound to a variant property is matched against the variant names of the set: "Small"
// under the key Size leads to "Size=Small", and the instance's main is switched to it.
TEST(ApplyComponentPropertyValues, VariantValuesPickAVariantOnlyWhenTheSetHasThem) {
    Components d;
    d.bind(d.of_variant, "componentProperties/Size", "VariableID:3");
    apply_bound_variables_to_all(d.doc);  // Light: "Large", the current variant
    EXPECT_EQ(std::get<model::Instance>(d.node(d.of_variant).kind).component, d.large);
    d.mut(d.of_variant).var_modes->insert_or_assign(testing::kCollection, kDark);
    apply_bound_variables_to_all(d.doc);  // Dark: "Small"
    EXPECT_EQ(std::get<model::Instance>(d.node(d.of_variant).kind).component, d.small);

    // The instance is still in dark mode, so this is the value it reads now. No variant is called
    // "Size=Huge", and the instance must stay on the small one rather than lose its main or fall
    // back to the first variant.
    d.doc.variables.variables.mutate("VariableID:3")->values[kDark] = model::StringValue{"Huge"};
    apply_bound_variables_to_all(d.doc);
    EXPECT_EQ(std::get<model::Instance>(d.node(d.of_variant).kind).component, d.small);
}

// A value is written when the main component declares a property of that name and type. "Missing"
// is not declared by the card, so the instance ends with two values and not three.
TEST(ApplyComponentPropertyValues, TextAndBooleanPropertiesTakeMatchingTypesOnly) {
    Components d;
    d.bind(d.of_card, "componentProperties/Label", "VariableID:3");
    d.bind(d.of_card, "componentProperties/Shown", "VariableID:4");
    d.bind(d.of_card, "componentProperties/Missing", "VariableID:3");
    apply_bound_variables_to_all(d.doc);
    const auto& props = std::get<model::Instance>(d.node(d.of_card).kind).props;
    ASSERT_EQ(props.size(), 2u);
    EXPECT_EQ(props.at("Label").get(), "Large");
    EXPECT_EQ(props.at("Shown").get(), true);

    d.bind(d.of_card, "componentProperties/Label", "VariableID:4");  // boolean on a text property
    // Label now reads a boolean while the property is a text, so the "Large" written earlier has
    // to survive; this record keeps the old values for the comparison.
    const model::NodeRecord before = model::node_by_id(d.doc, d.of_card);
    apply_bound_variables_to_all(d.doc);
    EXPECT_EQ(std::get<model::Instance>(d.node(d.of_card).kind).props,
              std::get<model::Instance>(before->kind).props);
}

// The binding step carries an up-to-date component index past its own writes only when none of them can
// change a layer's main or source: after a variant swap the index must still be brought up to date.
TEST(ApplyBoundVariables, CarriesTheComponentIndexOnlyPastPaintWrites) {
    struct Case {
        const char* what;
        const char* key;
        const char* variable;
        bool carried;
    };
    const Case cases[] = {
        {"a fill colour", "fills/0/color", "VariableID:1", true},
        {"opacity", "opacity", "VariableID:2", true},
        {"a variant", "componentProperties/Size", "VariableID:3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Components d;
        // Starting values that differ from each bound result, so that every case really writes the
        // layer: green becomes blue, 0.25 becomes 1 (150 held to the limit), and the large variant
        // becomes the small one.
        d.mut(d.of_variant).fills = {solid({0, 1, 0, 1})};
        d.mut(d.of_variant).opacity = 0.25f;
        d.bind(d.of_variant, c.key, c.variable);
        // A paint write on another layer runs in every case, so in the variant case the step has
        // both kinds of write and must still not carry the index.
        d.bind(d.of_card, "fills/0/color", "VariableID:1");
        model::refresh_component_index(d.doc);
        d.mut(d.of_variant).var_modes->insert_or_assign(testing::kCollection, kDark);
        // Refreshed again because the mode change came after the first refresh. The index must
        // match the layers right before the step, or the check on carrying it would fail for a
        // reason of its own.
        model::refresh_component_index(d.doc);
        const model::NodeRecord was = model::node_by_id(d.doc, d.of_variant);
        apply_bound_variables_to_all(d.doc);
        ASSERT_NE(model::node_by_id(d.doc, d.of_variant), was);  // the layer was written
        EXPECT_EQ(d.doc.component_index.indexed.same_as(d.doc.nodes), c.carried);
        model::refresh_component_index(d.doc);
        EXPECT_TRUE(model::same_index_entries(d.doc.component_index, model::build_component_index(d.doc)));
        // A colour or opacity write leaves the instance on the large variant, so the small one has
        // no instances; after the variant swap it has exactly this one.
        EXPECT_EQ(model::instances_with_main(d.doc, d.small),
                  c.carried ? std::vector<NodeId>{} : std::vector<NodeId>{d.of_variant});
    }
}

// A writer may replace layers other than the one it writes: the binding step, finding the bound layers as
// it reads them, must then read the later layers as they now stand, as a step over a scope found first
// does.
TEST(ApplyBoundVariables, LayersFoundAsTheyAreReadAreReadAgainAfterAWriterReplacedThem) {
    VarDoc d;
    d.doc.styles.push_back(model::Style{"S:1", "Fill", "", model::StylePaint{{solid(kBlue)}}, {}});
    // This layer is added first and its binding is the one that sets off the changes, so the
    // layers after it are altered before the step gets to them.
    const NodeId writes_others = d.add(model::Rectangle{});
    const NodeId unlinked = d.add(model::Rectangle{});
    const NodeId removed = d.add(model::Rectangle{});
    const NodeId plain = d.add(model::Rectangle{});
    d.bind(writes_others, "cornerRadius", "VariableID:2");
    d.bind(unlinked, "strokes/0/color", "VariableID:1");
    d.mut(unlinked).styles->fill = "S:1";
    d.bind(removed, "fills/0/color", "VariableID:1");
    d.bind(plain, "fills/0/color", "VariableID:1");
    // Besides its own layer, the writer cuts the style link of a later layer and deletes another,
    // the two changes that make a layer read too early out of date.
    const PropertyWriter writer = [&](model::Document& doc, NodeId id, const json::Json& props) {
        write_bound_properties(doc, id, props);
        model::node_mut(doc, unlinked)->styles->fill.reset();
        model::delete_node(doc, removed);
    };
    const VariableRefs refs{"VariableID:1", "VariableID:2"};
    model::Document walked = d.doc;
    std::vector<NodeId> walked_styled;
    RepaintableLayers walked_told;
    // The scope is empty and the variables are passed instead, so bound layers are discovered
    // during the walk. The second run below gets the same layers as a list joined beforehand,
    // without the refs.
    apply_bound_variables(walked, std::vector<NodeId>{}, writer, &walked_styled, &walked_told, &refs);
    model::Document found_first = d.doc;
    std::vector<NodeId> first_styled;
    RepaintableLayers first_told;
    apply_bound_variables(found_first, join_layers_bound_to(found_first, {}, refs), writer, &first_styled,
                          &first_told);
    // The only layer given a style link has lost it by the time it is read, so neither run may
    // report a styled layer; a report here would come from a stale record.
    EXPECT_EQ(first_styled, std::vector<NodeId>{});
    EXPECT_EQ(walked_styled, first_styled);
    EXPECT_EQ(walked_told.ids, first_told.ids);
    EXPECT_EQ(walked_told.linked, first_told.linked);
    EXPECT_TRUE(walked.nodes == found_first.nodes);
    EXPECT_EQ(walked.touched.to_vector(), found_first.touched.to_vector());
    EXPECT_EQ(model::paint_get<model::SolidPaint>(walked.nodes.find(plain)->fills[0].kind).color, kRed);
}

// This narrower pass recolours paints but leaves the bound opacity at 1, and it does not record
// its work: a is repainted yet stays out of the touched set, while b, put there beforehand,
// remains.
TEST(RefreshBoundPaintColors, WritesOnlyPaintColoursAndKeepsTheTouchedSet) {
    VarDoc d;
    NodeId a = d.add(model::Rectangle{});
    NodeId b = d.add(model::Rectangle{});
    d.bind(a, "fills/0/color", "VariableID:1");
    d.bind(a, "opacity", "VariableID:2");
    d.bind(b, "strokes/0/color", "VariableID:1");
    d.mut(b).strokes = {solid({0, 0, 0, 1})};
    d.doc.touched.insert(b);
    refresh_bound_paint_colors(d.doc);
    EXPECT_EQ(model::paint_get<model::SolidPaint>(d.node(a).fills[0].kind).color, kRed);
    EXPECT_EQ(d.node(a).opacity, 1.0f);
    EXPECT_EQ(model::paint_get<model::SolidPaint>(d.node(b).strokes[0].kind).color, kRed);
    EXPECT_FALSE(d.doc.touched.contains(a));
    EXPECT_TRUE(d.doc.touched.contains(b));
}

// The instance does not lie under the main, so its layers see the new mode only by way of the
// component link. The unrelated layer has the same binding and must keep its record, which shows
// that the sync did not simply visit every bound layer.
TEST(SyncWithVariables, AModeChangeOnAMainReachesItsInstancesSubtree) {
    VarDoc d;
    NodeId main = d.add(model::Component{});
    NodeId inside_main = d.add(model::Rectangle{}, main);
    NodeId inst = d.add(model::Instance{main, {}});
    NodeId inside_inst = d.add(model::Rectangle{}, inst);
    NodeId elsewhere = d.add(model::Rectangle{});
    for (NodeId id : {inside_main, inside_inst, elsewhere})
        d.bind(id, "fills/0/color", "VariableID:1");
    // Brings all three layers to the light red first, so that the mode change is the one
    // difference between the previous document and the edited one.
    apply_bound_variables_to_all(d.doc);
    d.doc.touched.clear();
    const model::Document previous = d.doc;
    const model::NodeRecord untouched = model::node_by_id(d.doc, elsewhere);

    model::node_mut(d.doc, main)->var_modes->insert_or_assign(testing::kCollection, kDark);
    sync_document_after_edit(d.doc, previous);
    for (NodeId id : {inside_main, inside_inst})
        EXPECT_EQ(model::paint_get<model::SolidPaint>(d.node(id).fills[0].kind).color, kBlue) << id;
    EXPECT_EQ(model::node_by_id(d.doc, elsewhere), untouched);
}

// The edit changes a variable and no layer, so the sync has to find the bound layers from the
// difference in variables. Each key then converts 20 in its own way: 0.2 as an opacity, and 20 on
// all four corners as a radius.
TEST(SyncWithVariables, EditingAVariableReachesEveryBoundLayer) {
    VarDoc d;
    NodeId a = d.add(model::Rectangle{});
    NodeId b = d.add(model::Frame{});
    d.bind(a, "opacity", "VariableID:2");
    d.bind(b, "cornerRadius", "VariableID:2");
    // Copied after the bindings are made and before the variable is edited; taken later, it would
    // equal the document and the sync would see no change of the variable.
    const model::Document previous = d.doc;
    d.doc.variables.variables.mutate("VariableID:2")->values[testing::kLight] = model::NumberValue{20};
    sync_document_after_edit(d.doc, previous);
    EXPECT_EQ(d.node(a).opacity, 0.2f);
    EXPECT_EQ(d.node(b).corners.radii, (std::array<double, 4>{20, 20, 20, 20}));
}

}  // namespace
}  // namespace brendosta::engine
