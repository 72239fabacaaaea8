/*
 * Checks how styles connect to layers, to ranges of characters and to variables, through
 * `style.apply`, `style.detach` and `style.bind`. A link and the value it brought are stored
 * separately, so the tests look at both: detaching drops the link and keeps the value, and binding
 * changes the value while the link stays. Where variables are needed, `add_theme` fills the
 * builder's document before the session is taken from it. A bound style holds the Light value
 * itself, while a layer set to Dark receives the Dark one.
 */
#include <string>

#include <gtest/gtest.h>

#include "engine/cmd/edit/tests/edit_fixture.h"
#include "model/style_runs.h"

namespace brendosta::engine::testing {
namespace {

// These ids tie the pieces together: the collection lists the modes, each variable keys its values
// by them, and a layer's chosen mode pairs a collection id with a mode id.
constexpr const char* kTheme = "VariableCollectionId:1";
constexpr const char* kLight = "VariableCollectionId:1/mode1";
constexpr const char* kDark = "VariableCollectionId:1/mode2";

// Takes two kinds of transparency, the colour's alpha and then the paint's opacity. A variable's
// alpha lands in the colour, so the tests must tell the two apart.
model::Paint solid(float r, float g, float b, float a = 1, float opacity = 1) {
    model::Paint p{model::SolidPaint{model::Color{r, g, b, a}}};
    p.opacity = opacity;
    return p;
}

// A Light/Dark collection with a number "size" (16 / 24) and a colour "ink" (red / blue at half alpha).
void add_theme(DocBuilder& b) {
    // Light comes first, and its values are the ones a bound style stores for itself.
    model::Collection c{kTheme, "Theme", {{kLight, "Light"}, {kDark, "Dark"}}, std::nullopt};
    b.doc.variables.collections.push_back(c);
    model::Variable size;
    size.id = "VariableID:1";
    size.name = "size";
    size.collection = kTheme;
    size.resolved_type = model::VariableType::number;
    size.values = {{kLight, model::NumberValue{16}}, {kDark, model::NumberValue{24}}};
    b.doc.variables.variables.push_back(size);
    // Copying `size` carries over the collection id. The id, name, type and values must all be
    // replaced, or the two variables would clash.
    model::Variable ink = size;
    ink.id = "VariableID:2";
    ink.name = "ink";
    ink.resolved_type = model::VariableType::color;
    ink.values = {{kLight, model::ColorValue{{1, 0, 0, 1}}}, {kDark, model::ColorValue{{0, 0, 1, 0.5f}}}};
    b.doc.variables.variables.push_back(ink);
}

// The reference points into the session's document, so fetch it again after a command. A node that
// isn't text makes `std::get` throw.
const model::TextData& text_of(const Session& s, NodeId id) {
    return *std::get<model::Text>(node(s, id)->kind);
}

TEST(StyleApply, FieldWordTargetsAndTextLayers) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    NodeId f = b.frame("F", 0, 0, 50, 50);
    NodeId g = b.frame("G", 0, 0, 50, 50);
    NodeId t = b.text("T", "Hello world");
    Session s = b.session();
    std::string red =
        run(s, "style.create", Json{{"type", "paint"}, {"name", "Red"}, {"value", "#FF0000"}})["id"];
    // The target word is matched exactly. "Stroke" with a capital is not recognised and the style
    // goes on the fill; the lower-case word below reaches the stroke.
    run(s, "style.apply", Json{{"ids", ids({r})}, {"style", "Red"}, {"target", "Stroke"}});
    EXPECT_EQ(node(s, r)->styles->fill, red);
    EXPECT_FALSE(node(s, r)->styles->stroke);
    run(s, "style.apply", Json{{"ids", ids({r})}, {"style", red}, {"target", "stroke"}});
    EXPECT_EQ(node(s, r)->styles->stroke, red);
    EXPECT_EQ(node(s, r)->strokes, (std::vector{solid(1, 0, 0)}));

    model::TextStyle big;
    big.font_size = 30;
    std::string title =
        run(s, "style.create",
            Json{{"type", "text"}, {"name", "Title"}, {"value", Json{{"font_size", 30}}}})["id"];
    // Neither target is a text layer, so there is nothing the style could go on. In the mixed call
    // below, the frame is passed over and the text layer still gets the style.
    expect_error(s, "style.apply", Json{{"ids", ids({f, g})}, {"style", title}},
                 "invalid parameters for `style.apply`: a text style goes on text layers");
    expect_error(s, "style.apply", Json{{"ids", ids({f})}, {"style", "Nope"}},
                 "invalid parameters for `style.apply`: no style `Nope`");
    // Without `end` the range runs to the end of the text: from 6, that is "world" in "Hello
    // world". Position 0 therefore keeps no style id, and positions 6 and 10 show the style.
    run(s, "style.apply", Json{{"ids", ids({f, t})}, {"style", title}, {"start", 6}});
    const model::TextData& text = text_of(s, t);
    EXPECT_EQ(model::style_at(text, 0).style_id, std::nullopt);
    EXPECT_EQ(model::style_at(text, 6).style_id, title);
    EXPECT_EQ(model::style_at(text, 10).font_size, 30);
    EXPECT_FALSE(node(s, t)->styles->text);  // a range leaves the layer's link alone
    EXPECT_FALSE(node(s, f)->styles->text);
}

// A text style bound to a variable, applied to some characters of a layer in the Dark mode: the characters
// get the Dark value, so the link check after the command keeps their style id.
TEST(StyleApply, RangeTakesTheValueOfTheLayersMode) {
    DocBuilder b;
    add_theme(b);
    NodeId t = b.text("T", "Hello world");
    b.node(t).var_modes = model::ChosenModes{{kTheme, kDark}};
    Session s = b.session();
    std::string title =
        run(s, "style.create",
            Json{{"type", "text"}, {"name", "Title"}, {"value", Json{{"font_size", 10}}}})["id"];
    run(s, "style.bind", Json{{"style", title}, {"field", "fontSize"}, {"variable", "size"}});
    // Binding replaced the style's own size of 10 with 16, the Light value. The Dark layer below
    // must not simply copy this number.
    EXPECT_EQ(std::get<model::StyleText>(doc_of(s).styles.nth(0).kind).style.font_size, 16);
    // The range 0 to 5 covers "Hello", which gets 24 from the layer's Dark mode; position 7 lies
    // outside it and stays unlinked.
    run(s, "style.apply", Json{{"ids", ids({t})}, {"style", title}, {"start", 0}, {"end", 5}});
    const model::TextData& text = text_of(s, t);
    EXPECT_EQ(model::style_at(text, 0).font_size, 24);
    EXPECT_EQ(model::style_at(text, 0).style_id, title);
    EXPECT_EQ(model::style_at(text, 7).style_id, std::nullopt);
}

TEST(StyleDetach, KeepsValuesAndChecksTheWord) {
    DocBuilder b;
    NodeId r = b.rect("R", 0, 0);
    NodeId t = b.text("T", "Hello");
    Session s = b.session();
    std::string red =
        run(s, "style.create", Json{{"type", "paint"}, {"name", "Red"}, {"value", "#FF0000"}})["id"];
    std::string title =
        run(s, "style.create",
            Json{{"type", "text"}, {"name", "Title"}, {"value", Json{{"font_size", 30}}}})["id"];
    run(s, "style.apply", Json{{"ids", ids({r})}, {"style", red}});
    run(s, "style.apply", Json{{"ids", ids({t})}, {"style", title}});
    ASSERT_EQ(node(s, t)->styles->text, title);

    // Unlike the target of `style.apply`, a word that isn't recognised is refused here, and a
    // capital letter is enough for that.
    expect_error(s, "style.detach", Json{{"ids", ids({r})}, {"which", "Fill"}},
                 "invalid parameters for `style.detach`: which: fill|stroke|effect|grid|text");
    // Both the id and the word are wrong in this call, and the missing node is the one reported.
    expect_error(s, "style.detach", Json{{"ids", ids({999})}, {"which", "Fill"}}, "no such node 999");
    run(s, "style.detach", Json{{"ids", ids({r})}, {"which", "fill"}});
    EXPECT_FALSE(node(s, r)->styles->fill);
    EXPECT_EQ(node(s, r)->fills, (std::vector{solid(1, 0, 0)}));

    // A text style is recorded on the layer and on its characters, and detaching clears both. The
    // size of 30 stays.
    run(s, "style.detach", Json{{"ids", ids({t})}, {"which", "text"}});
    EXPECT_FALSE(node(s, t)->styles->text);
    EXPECT_EQ(model::style_at(text_of(s, t), 0).style_id, std::nullopt);
    EXPECT_EQ(model::style_at(text_of(s, t), 0).font_size, 30);
    // Nothing named and nothing selected: nothing to do.
    run(s, "style.detach", Json{{"which", "fill"}});
}

TEST(StyleBind, FieldsTypesAndModes) {
    DocBuilder b;
    add_theme(b);
    NodeId light = b.rect("L", 0, 0);
    NodeId dark = b.rect("D", 0, 0);
    b.node(dark).var_modes = model::ChosenModes{{kTheme, kDark}};
    Session s = b.session();
    std::string fill =
        run(s, "style.create", Json{{"type", "paint"}, {"name", "Fill"}, {"value", "#00FF00"}})["id"];
    // A gradient has stops rather than one colour, which makes it the case where the short field
    // name `fill` has nothing to refer to.
    std::string grad =
        run(s, "style.create",
            Json{{"type", "paint"},
                 {"name", "Grad"},
                 {"value", Json::parse(R"({"type":"linearGradient","stops":["#ffffff","#000000"]})")}})["id"];
    // Both layers are linked before anything is bound, so the binding has to reach layers that
    // already use the style.
    run(s, "style.apply", Json{{"ids", ids({light, dark})}, {"style", fill}});

    // A field must exist on the style, and the variable's type must suit it: `size` is a number
    // and can't fill a colour. Leaving out the variable means unbinding, but the style and the
    // field are still checked.
    const std::pair<Json, std::string> errors[] = {
        {Json{{"style", grad}, {"field", "fill"}, {"variable", "ink"}},
         "the style has no field `fill` to bind"},
        {Json{{"style", fill}, {"field", "fill"}, {"variable", "size"}},
         "`fill` takes a color variable, not a number one"},
        {Json{{"style", fill}, {"field", "fill"}, {"variable", "nope"}}, "no such variable"},
        {Json{{"style", "nope"}, {"field", "fill"}}, "no such style"},
        {Json{{"style", fill}}, "`field` must be a string"},
    };
    for (const auto& [params, text] : errors)
        expect_error(s, "style.bind", params, "invalid parameters for `style.bind`: " + text);
    // A gradient's colour is reached by its full path; the stop index counts from 0, so this binds
    // the second stop.
    run(s, "style.bind", Json{{"style", grad}, {"field", "fills/0/stops/1/color"}, {"variable", "ink"}});

    run(s, "style.bind", Json{{"style", fill}, {"field", "fill"}, {"variable", "ink"}});
    // "Fill" was created first, so it is at index 0. The short name `fill` is stored under its
    // full path, `fills/0/color`, which is also the form used below to unbind.
    const model::Style& st = doc_of(s).styles.nth(0);
    EXPECT_EQ(st.bound.at("fills/0/color"), "VariableID:2");
    EXPECT_EQ(std::get<model::StylePaint>(st.kind).paints, (std::vector{solid(1, 0, 0)}));
    EXPECT_EQ(node(s, light)->fills, (std::vector{solid(1, 0, 0)}));
    // The half alpha of the Dark value stands in the colour, and the paint's opacity stays 1.
    EXPECT_EQ(node(s, dark)->fills, (std::vector{solid(0, 0, 1, 0.5f)}));
    EXPECT_EQ(node(s, dark)->styles->fill, fill);  // still linked: it shows the style in its mode

    // Unbinding moves the bound alpha into the paint's opacity; unbinding again changes nothing.
    run(s, "style.bind", Json{{"style", fill}, {"field", "fills/0/color"}});
    EXPECT_TRUE(doc_of(s).styles.nth(0).bound.empty());
    run(s, "style.bind", Json{{"style", fill}, {"field", "fills/0/color"}});
}

TEST(StyleBind, BindingTheSameVariableTwiceAdjustsThePaintOnce) {
    DocBuilder b;
    add_theme(b);
    Session s = b.session();
    // The last two hex digits are the alpha, 128 of 255 or about a half. Binding resets the
    // paint's opacity to 1, so that this half doesn't also thin the variable's colour.
    std::string fill =
        run(s, "style.create", Json{{"type", "paint"}, {"name", "Fill"}, {"value", "#00FF0080"}})["id"];
    run(s, "style.bind", Json{{"style", fill}, {"field", "fill"}, {"variable", "ink"}});
    // Held by value, so it stays usable after the document is changed below.
    auto paint = std::get<model::StylePaint>(doc_of(s).styles.nth(0).kind).paints.at(0);
    EXPECT_EQ(paint.opacity, 1);
    // The variable's colour now stands in the paint; binding it again leaves the paint as it is.
    {
        // The first binding left the opacity at 1, so 0.25 can only survive if the second one
        // leaves the paint alone.
        model::Style* st = document_make_mut(s.tabs[0].document).styles.mutate_nth(0);
        std::get<model::StylePaint>(st->kind).paints[0].opacity = 0.25f;
    }
    run(s, "style.bind", Json{{"style", fill}, {"field", "fill"}, {"variable", "ink"}});
    EXPECT_EQ(std::get<model::StylePaint>(doc_of(s).styles.nth(0).kind).paints.at(0).opacity, 0.25f);
}

}  // namespace
}  // namespace brendosta::engine::testing
