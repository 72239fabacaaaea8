/*
 * Exercises binding layer fields to variables: which variable types a field takes, how bound
 * values reach the layer, and what happens to a paint's transparency. Each test starts from a
 * Bound, which holds a rectangle, a text layer and one variable of each type, and sends commands
 * to its session. The later tests also check that repeating a step that is already in effect
 * leaves the document alone.
 */
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "engine/sync/variable_apply.h"

namespace brendosta::engine::testing {
namespace {

// Members are initialised in the order they are declared, so `b` must stay ahead of the two
// layers, and the layers are in the builder before the constructor asks it for a session.
struct Bound {
    DocBuilder b;
    NodeId rect = b.rect("R", 0, 0);
    NodeId text = b.text("T", "x");
    Session s;

    Bound() : s(b.session()) {
        run(s, "variable.createCollection", Json{{"name", "Theme"}, {"modes", {"Light", "Dark"}}});
        // Each variable is named after its use, not its type: "ink" is the colour, "size" the
        // number, "label" the string and "on" the boolean.
        for (auto [name, type] :
             {std::pair{"ink", "color"}, {"size", "number"}, {"label", "string"}, {"on", "boolean"}})
            run(s, "variable.create", Json{{"collection", "Theme"}, {"name", name}, {"type", type}});
    }
    // The result of the lookup is used without a null check, so pass only names that the
    // constructor has created.
    std::string id_of(std::string_view name) const {
        return model::variable_by_id_or_name(doc_of(s).variables, name)->id;
    }
};

TEST(VariableBind, TypeChecks) {
    Bound t;
    // Each row gives the layer, the field, the variable and the end of the message. The component
    // property row is refused for its layer, not its type, and its message includes the layer's
    // id.
    const std::tuple<NodeId, std::string, std::string, std::string> refused[] = {
        {t.rect, "width", "ink", "`width` doesn't take a color variable"},
        {t.rect, "visible", "size", "`visible` doesn't take a number variable"},
        {t.rect, "layoutGrids/0/size", "ink", "`layoutGrids/0/size` doesn't take a color variable"},
        {t.rect, "fills/0/color", "size", "`fills/0/color` doesn't take a number variable"},
        {t.rect, "componentProperties/Label", "label",
         fmt::format("{} is not an instance (component properties are bound on instances)", t.rect)},
        {t.rect, "width", "nope", "no such variable"},
    };
    for (const auto& [id, field, var, text] : refused)
        expect_error(t.s, "variable.bind", Json{{"ids", ids({id})}, {"field", field}, {"variable", var}},
                     "invalid parameters for `variable.bind`: " + text);
    // The types needn't be identical: `characters` takes a number and `rotation` takes a string
    // variable.
    const std::tuple<NodeId, std::string, std::string> accepted[] = {
        {t.text, "characters", "size"},  {t.rect, "visible", "on"},          {t.rect, "rotation", "label"},
        {t.text, "fontFamily", "label"}, {t.rect, "effects/0/color", "ink"},
    };
    for (const auto& [id, field, var] : accepted)
        run(t.s, "variable.bind", Json{{"ids", ids({id})}, {"field", field}, {"variable", var}});
    // The command was given a name, but the binding stores the variable's id.
    EXPECT_EQ(node(t.s, t.text)->bound->at("characters"), t.id_of("size"));
    // Nothing named, nothing selected: nothing to bind.
    run(t.s, "variable.bind", Json{{"field", "width"}, {"variable", "size"}});
}

TEST(VariableBind, PaintTransparencyMovesOnlyWhenTheBindingChanges) {
    Bound t;
    {
        // The paint starts with both a colour alpha of 0.5 and an opacity of 0.8, so the test can
        // see what binding does to each. Clearing `touched` keeps this hand-made edit out of the
        // list.
        model::Document& doc = document_make_mut(t.s.tabs[0].document);
        model::Paint p{model::SolidPaint{{0, 1, 0, 0.5f}}};
        p.opacity = 0.8f;
        model::node_mut(doc, t.rect)->fills = {p};
        doc.touched.clear();
    }
    // A function rather than a value, so that each check reads the paint as it is after the latest
    // command.
    auto paint = [&] { return node(t.s, t.rect)->fills.at(0); };
    run(t.s, "variable.bind", Json{{"ids", ids({t.rect})}, {"field", "fill"}, {"variable", "ink"}});
    EXPECT_EQ(node(t.s, t.rect)->bound->at("fill"), t.id_of("ink"));
    EXPECT_EQ(paint().opacity, 1);
    // The bound colour (opaque black) is written by the synchronisation.
    EXPECT_EQ(model::paint_get<model::SolidPaint>(paint().kind).color, (model::Color{0, 0, 0, 1}));
    // The alpha byte 80 is 128 in decimal, so 128/255, about 0.502, arrives in the colour's alpha.
    run(t.s, "variable.set", Json{{"variable", "ink"}, {"value", "#FF000080"}});
    EXPECT_NEAR(model::paint_get<model::SolidPaint>(paint().kind).color.a, 128.0 / 255, 1e-6);
    // Binding the same variable again must leave that alpha in the colour.
    run(t.s, "variable.bind", Json{{"ids", ids({t.rect})}, {"field", "fill"}, {"variable", "ink"}});
    EXPECT_NEAR(model::paint_get<model::SolidPaint>(paint().kind).color.a, 128.0 / 255, 1e-6);
    // Unbinding hands the alpha over to the paint's opacity and makes the colour opaque, so the
    // layer looks the same as before.
    run(t.s, "variable.bind", Json{{"ids", ids({t.rect})}, {"field", "fill"}, {"variable", nullptr}});
    EXPECT_TRUE(node(t.s, t.rect)->bound->empty());
    EXPECT_NEAR(paint().opacity, 128.0 / 255, 1e-6);
    EXPECT_EQ(model::paint_get<model::SolidPaint>(paint().kind).color.a, 1);
}

TEST(VariableBind, BoundValuesReachTheLayerAndASecondRunTouchesNothing) {
    Bound t;
    run(t.s, "variable.bind", Json{{"ids", ids({t.rect})}, {"field", "opacity"}, {"variable", "size"}});
    run(t.s, "variable.bind", Json{{"ids", ids({t.text})}, {"field", "characters"}, {"variable", "size"}});
    // One number feeds both layers. Opacity is a hundredth of it, held between 0 and 1, so 150
    // gives 1 and -10 gives 0. The text shows the number itself with at most two decimals in these
    // cases: 3.14159 becomes "3.14" and 2.0 becomes "2".
    const std::tuple<double, double, std::string> cases[] = {
        {50, 0.5, "50"}, {150, 1, "150"}, {3.14159, 0.0314159, "3.14"}, {2.0, 0.02, "2"}, {-10, 0, "-10"}};
    for (const auto& [value, opacity, chars] : cases) {
        run(t.s, "variable.set", Json{{"variable", "size"}, {"value", value}});
        EXPECT_NEAR(node(t.s, t.rect)->opacity, opacity, 1e-6) << value;
        EXPECT_EQ(std::get<model::Text>(node(t.s, t.text)->kind)->characters, chars) << value;
    }
    // The values are already in place, so applying them once more to a copy must touch no layer.
    model::Document copy = doc_of(t.s);
    apply_bound_variables_to_all(copy);
    EXPECT_TRUE(copy.touched.empty());
    EXPECT_EQ(copy.nodes.find(t.rect), doc_of(t.s).nodes.find(t.rect));
}

}  // namespace
}  // namespace brendosta::engine::testing

namespace brendosta::engine::testing {
namespace {

// Repeating a binding or a mode choice leaves the document shared and records no undo step.
TEST(VariableBind, RepeatsChangeNothing) {
    Bound t;
    run(t.s, "variable.bind", Json{{"ids", ids({t.rect})}, {"field", "width"}, {"variable", "size"}});
    run(t.s, "variable.setMode", Json{{"ids", ids({t.rect})}, {"collection", "Theme"}, {"mode", "Dark"}});
    // Taken after the first binding and mode choice, so only the repeats below are measured.
    const Snapshot before = t.s.tabs[0].document;
    const std::size_t undo = t.s.tabs[0].history.undo.size();
    run(t.s, "variable.bind", Json{{"ids", ids({t.rect})}, {"field", "width"}, {"variable", "size"}});
    // This isn't a repeat: `height` was never bound, and clearing a binding that doesn't exist
    // must change nothing either.
    run(t.s, "variable.bind", Json{{"ids", ids({t.rect})}, {"field", "height"}, {"variable", nullptr}});
    run(t.s, "variable.setMode", Json{{"ids", ids({t.rect})}, {"collection", "Theme"}, {"mode", "Dark"}});
    EXPECT_EQ(t.s.tabs[0].document, before);
    EXPECT_EQ(t.s.tabs[0].history.undo.size(), undo);
}

}  // namespace
}  // namespace brendosta::engine::testing
