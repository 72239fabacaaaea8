/*
 * Checks what the REST import makes of components, variables, prototypes, placement, styles,
 * paints, flows, page settings, bindings, text and source links. A typical test builds a small
 * tree, imports it, finds the resulting layers by their position in the page's children, and
 * compares model values and notes. Positions work because the layers come out in the order they
 * were written. Variables are passed either as a separate JSON or in the tree's own meta member. A
 * few small readers, for colours and device sizes, are called directly.
 */
#include <cmath>

#include <gtest/gtest.h>

#include "format/rest/rest_file.h"
#include "format/rest/rest_layers.h"
#include "format/rest/tests/rest_trees.h"
#include "model/tree.h"

namespace brendosta::format::rest {
namespace {

using json = brendosta::json::Json;
using testing::instance_of;
using testing::layer;
using testing::page_of;

// An instance the import cannot keep becomes a frame, so the node's kind shows which way it went.
bool is_instance(const model::Document& doc, model::NodeId id) {
    return model::is_kind<model::Instance>(model::node_by_id(doc, id)->kind);
}

TEST(RestComponents, InstancesThatWouldNestTheirComponentStayFrames) {
    // A holds an instance of B, B one of C, C one of A: a cycle of three. D holds an instance of A, and
    // A one of itself.
    const json tree = page_of({layer("COMPONENT", "A", {instance_of("a1", "B"), instance_of("a2", "A")}),
                               layer("COMPONENT", "B", {instance_of("b1", "C")}),
                               layer("COMPONENT", "C", {instance_of("c1", "A")}),
                               layer("COMPONENT", "D", {instance_of("d1", "A")}), instance_of("x", "E")});
    auto r = import_rest_api_json(tree, nullptr, {});
    ASSERT_TRUE(r);
    const model::Document& doc = r->document;
    const auto page = model::node_by_id(doc, doc.pages[0]);
    // The child j of the page's layer i, where A, B, C, D and x are layers 0 to 4.
    auto child = [&](std::size_t i, std::size_t j) {
        return model::node_by_id(doc, page->children[i])->children[j];
    };
    // The links of the cycle from A to B to C and back to A all become frames, not just the one
    // that would close it, so the result does not depend on which component is read first.
    EXPECT_FALSE(is_instance(doc, child(0, 0)));
    // This instance sits directly in the component it names. It is noted apart from the longer
    // cycle.
    EXPECT_FALSE(is_instance(doc, child(0, 1)));
    EXPECT_FALSE(is_instance(doc, child(1, 0)));
    EXPECT_FALSE(is_instance(doc, child(2, 0)));
    // D points into the cycle but nothing in the cycle points back to D, so its instance stays,
    // linked to the node made for A.
    EXPECT_TRUE(is_instance(doc, child(3, 0)));
    EXPECT_EQ(std::get<model::Instance>(model::node_by_id(doc, child(3, 0))->kind).component,
              page->children[0]);
    // The count of three covers a1, b1 and c1. The instance a2 falls under the first note, and x
    // under the second, as no component E exists.
    EXPECT_EQ(r->notes,
              (std::vector<std::string>{
                  "instances inside their own main component were imported as frames",
                  "instances of components that aren't in the file were imported as frames",
                  "instances that would nest a component inside itself were imported as frames (\u00d73)"}));
}

TEST(RestComponents, PropertyValuesAreKeptByTheirType) {
    json use = instance_of("2:1", "A");
    // The part of a name from the # on is cut off. A value is kept if it fits its type: the text
    // "false" will do for a boolean, but "no" will not, and neither will a number for a text. An
    // instance swap needs the id of a component, which 2:1 is not, as it is this instance itself.
    // The VARIANT entry gives no property value.
    use["componentProperties"] = {{"Label#1:1", {{"type", "TEXT"}, {"value", "Buy"}}},
                                  {"Count#1:2", {{"type", "TEXT"}, {"value", 3}}},
                                  {"On#1:3", {{"type", "BOOLEAN"}, {"value", "false"}}},
                                  {"Off#1:4", {{"type", "BOOLEAN"}, {"value", "no"}}},
                                  {"Icon#1:5", {{"type", "INSTANCE_SWAP"}, {"value", "B"}}},
                                  {"Bad#1:6", {{"type", "INSTANCE_SWAP"}, {"value", "2:1"}}},
                                  {"Size", {{"type", "VARIANT"}, {"value", "Large"}}}};
    auto r =
        import_rest_api_json(page_of({layer("COMPONENT", "A"), layer("COMPONENT", "B"), use}), nullptr, {});
    ASSERT_TRUE(r);
    const auto page = model::node_by_id(r->document, r->document.pages[0]);
    const auto& props =
        std::get<model::Instance>(model::node_by_id(r->document, page->children[2])->kind).props;
    // Copied into a map of plain JSON values so that one comparison covers names, values and any
    // property that should not be there.
    std::map<std::string, json> got;
    for (const auto& [name, value] : props)
        got[name] = value.get();
    // The swap value B has become the id of the node made for component B, the page's second
    // layer.
    const std::map<std::string, json> expected = {
        {"Label", "Buy"}, {"On", false}, {"Icon", json(std::uint64_t{page->children[1]})}};
    EXPECT_EQ(got, expected);
}

json variables_with_chain(int length, bool grounded) {
    json vars = json::object();
    for (int i = 0; i < length; ++i) {
        // The last variable ends the chain: with a number when grounded, otherwise with an alias
        // to one past the end. For length 2, V0 points to V1, and V1 is either 4 or an alias to
        // V2, which does not exist.
        json value = i + 1 < length || !grounded
                         ? json{{"type", "VARIABLE_ALIAS"}, {"id", "V" + std::to_string(i + 1)}}
                         : json(4);
        // The chain runs against key order, so that one pass in key order settles nothing.
        vars["V" + std::to_string(i)] = {{"name", "v"},
                                         {"resolvedType", "FLOAT"},
                                         {"variableCollectionId", "C"},
                                         {"valuesByMode", {{"M", value}}}};
    }
    return {
        {"meta",
         {{"variableCollections", {{"C", {{"name", "C"}, {"modes", {{{"modeId", "M"}, {"name", "M"}}}}}}}},
          {"variables", vars}}}};
}

TEST(RestVariables, AliasChainsAreCheckedToTheEnd) {
    struct Case {
        int length;
        bool grounded;
        // A chain is kept whole or lost whole. If its last alias leads nowhere, the variables
        // before it have no value either.
        std::size_t kept;
    };
    // With twelve links, a check that follows just a few aliases or makes a single pass would
    // leave some variables undecided. The length of 2 covers the short broken chain.
    for (const Case c : {Case{12, false, 0}, Case{12, true, 12}, Case{2, false, 0}}) {
        const json vars = variables_with_chain(c.length, c.grounded);
        // The page is empty, since just the variables matter here.
        auto r = import_rest_api_json(page_of(json::array()), &vars, {});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->document.variables.variables.size(), c.kept) << c.length << " " << c.grounded;
        const bool noted = std::find(r->notes.begin(), r->notes.end(),
                                     "variable aliases to variables that aren't in the variables JSON (or of "
                                     "another type) were skipped") != r->notes.end();
        EXPECT_EQ(noted, !c.grounded);
    }
}

TEST(RestPrototypes, TriggersKeysAndDelays) {
    struct Case {
        json trigger;
        std::optional<model::Trigger> expected;
        std::uint32_t delay = 0;
        // Compared just for triggers that are dropped; for the others it stays empty and is not
        // looked at.
        std::string note;
    };
    // Key codes become one key name with its modifiers in front, so 17, 16 and 75 read
    // Ctrl+Shift+K. Times are capped at 60000 milliseconds, which is why 90000 comes out lower.
    // The wait of a timeout belongs to the trigger itself and leaves the interaction's delay at 0,
    // while the delay of a mouse trigger goes into that separate delay.
    const Case cases[] = {
        {{{"type", "ON_KEY_DOWN"}, {"keyCodes", {17, 16, 75}}}, model::KeyPress{"Ctrl+Shift+K"}, 0, ""},
        {{{"type", "ON_KEY_DOWN"}, {"keyCodes", {112}}}, model::KeyPress{"F1"}, 0, ""},
        {{{"type", "ON_MEDIA_HIT"}}, std::nullopt, 0, "video triggers are not supported and were skipped"},
        {{{"type", "AFTER_TIMEOUT"}, {"timeout", 90000}}, model::AfterDelay{60000}, 0, ""},
        {{{"type", "MOUSE_ENTER"}, {"delay", 90000}}, model::MouseEnter{}, 60000, ""},
    };
    for (const Case& c : cases) {
        json frame = layer("FRAME", "1:1");
        frame["interactions"] = {{{"trigger", c.trigger}, {"actions", {{{"type", "BACK"}}}}}};
        auto r = import_rest_api_json(page_of({frame}), nullptr, {});
        ASSERT_TRUE(r);
        const auto page = model::node_by_id(r->document, r->document.pages[0]);
        const auto& list = model::node_by_id(r->document, page->children[0])->interactions;
        // An unsupported trigger takes the whole interaction with it, although its BACK action is
        // valid, because nothing could start it.
        if (!c.expected) {
            EXPECT_TRUE(list.empty()) << c.trigger;
            EXPECT_EQ(r->notes, std::vector<std::string>{c.note}) << c.trigger;
            continue;
        }
        ASSERT_EQ(list.size(), 1u) << c.trigger;
        EXPECT_EQ(list[0].trigger, *c.expected) << c.trigger;
        EXPECT_EQ(list[0].delay_ms, c.delay) << c.trigger;
    }
}

TEST(RestPlacement, BoxRotationAndRelativeTransform) {
    struct Case {
        json node;
        double w, h;
        geom::Affine page;  // the layer's transform against the page
    };
    // The arc cosine of -1 is pi, so this is 45 degrees in radians, the unit in which the rotation
    // member is given.
    const double quarter = std::acos(-1.0) / 4;
    // A square of 100 turned by 45 degrees fills a box of 100 times the square root of 2, about
    // 141.42, on a side. The second case gives the importer that box and expects the 100 back. The
    // zeros at the end of its affine are placeholders, as the loop checks its offset by the centre
    // instead.
    const Case cases[] = {
        {{{"size", {{"x", 100}, {"y", 50}}},
          {"absoluteBoundingBox", {{"x", 10}, {"y", 20}, {"width", 100}, {"height", 50}}}},
         100,
         50,
         geom::Affine::translate(10, 20)},
        // Without a size, a box of a layer turned by 45 degrees gives back the layer's own size.
        {{{"rotation", quarter},
          {"absoluteBoundingBox", {{"x", 0}, {"y", 0}, {"width", 141.4213562}, {"height", 141.4213562}}}},
         100,
         100,
         geom::Affine{std::cos(quarter), -std::sin(quarter), std::sin(quarter), std::cos(quarter), 0, 0}},
        // A transform past its bounds is no transform: the box places the layer.
        {{{"size", {{"x", 4}, {"y", 4}}},
          {"relativeTransform", {{1, 0, 2e7}, {0, 1, 0}}},
          {"absoluteBoundingBox", {{"x", 3}, {"y", 4}, {"width", 4}, {"height", 4}}}},
         4,
         4,
         geom::Affine::translate(3, 4)},
    };
    for (const Case& c : cases) {
        json node = c.node;
        node["type"] = "RECTANGLE";
        auto r = import_rest_api_json(page_of({node}), nullptr, {});
        ASSERT_TRUE(r);
        const auto page = model::node_by_id(r->document, r->document.pages[0]);
        const auto made = model::node_by_id(r->document, page->children[0]);
        // The looser tolerance allows for the box sizes above being rounded to seven decimals.
        EXPECT_NEAR(made->width, c.w, 1e-6) << c.node;
        EXPECT_NEAR(made->height, c.h, 1e-6) << c.node;
        const geom::Affine& t = made->transform;
        EXPECT_NEAR(t.a, c.page.a, 1e-9) << c.node;
        EXPECT_NEAR(t.b, c.page.b, 1e-9) << c.node;
        EXPECT_NEAR(t.c, c.page.c, 1e-9) << c.node;
        EXPECT_NEAR(t.d, c.page.d, 1e-9) << c.node;
        // The rotated case keeps the box centre.
        if (c.page.b != 0) {
            EXPECT_NEAR(t.a * 50 + t.c * 50 + t.e, 141.4213562 / 2, 1e-6);
            EXPECT_NEAR(t.b * 50 + t.d * 50 + t.f, 141.4213562 / 2, 1e-6);
        } else {
            EXPECT_NEAR(t.e, c.page.e, 1e-9) << c.node;
            EXPECT_NEAR(t.f, c.page.f, 1e-9) << c.node;
        }
    }
}

TEST(RestPlacement, AFlattenedFrameChainKeepsItsGroupsFinite) {
    json frame = layer("FRAME", "1:1", {layer("BOOLEAN_OPERATION", "1:2", {layer("RECTANGLE", "1:3")})});
    // The determinant is 0 * 1 - (-10) * 0 = 0, so the frame squeezes its content onto a line and
    // a page position cannot be turned back into a position inside it.
    frame["relativeTransform"] = {{0, -10, 5}, {0, 1, 0}};  // no area: nothing inverts it
    frame["children"][0]["absoluteBoundingBox"] = {{"x", 3}, {"y", 4}, {"width", 10}, {"height", 10}};
    // Without a transform of its own the group has just its page box to go by, and placing it from
    // that box would need the inverse the frame does not have.
    frame["children"][0].erase("relativeTransform");
    auto r = import_rest_api_json(page_of({frame}), nullptr, {});
    ASSERT_TRUE(r);
    // The page, the frame, the group and the rectangle: no layer may be dropped to get round the
    // bad transform.
    ASSERT_EQ(r->document.nodes.size(), 4u);
    for (const auto& [id, node] : r->document.nodes) {
        const geom::Affine& t = node.transform;
        // One infinite or NaN number in a parent would spread to the layers inside it, so the
        // offsets and sizes are checked as well as the four matrix parts.
        for (double v : {t.a, t.b, t.c, t.d, t.e, t.f, node.width, node.height})
            EXPECT_TRUE(std::isfinite(v)) << node.name;
    }
}

TEST(RestStyles, TheFirstLayerNamingAStyleGivesItsValuesAndUnusedStylesAreNoted) {
    // Both rectangles name style S:1 but differ in red, so the stored style shows which of them
    // supplied it. The number 7 is no style id and must be passed over without a note.
    auto filled = [](std::string id, double red) {
        json r = layer("RECTANGLE", std::move(id));
        r["fills"] = {{{"type", "SOLID"}, {"color", {{"r", red}, {"g", 0}, {"b", 0}}}}};
        r["styles"] = {{"fill", "S:1"}, {"effect", 7}};
        return r;
    };
    json text = layer("TEXT", "1:3");
    text["characters"] = "a";
    text["style"] = {{"fontSize", 30}};
    text["styles"] = {{"text", "S:4"}, {"fill", "S:5"}};
    json tree = page_of({filled("1:1", 1), filled("1:2", 0), text});
    // S:2 and S:3 are declared but used by no layer. S:4 and S:5 are the reverse: the text layer
    // uses them, but nothing here declares them.
    tree["styles"] = {{"S:1", {{"name", "Brand"}, {"description", "Red"}}},
                      {"S:2", json::object()},
                      {"S:3", json::object()}};
    auto r = import_rest_api_json(tree, nullptr, {});
    ASSERT_TRUE(r);
    const model::Document& doc = r->document;
    // The three are S:1, S:4 and S:5, so being used by a layer decides whether a style exists, not
    // being declared.
    ASSERT_EQ(doc.styles.size(), 3u);
    const model::Style* brand = doc.styles.find("S:1");
    EXPECT_EQ(brand->name, "Brand");
    EXPECT_EQ(brand->description, "Red");
    const auto& paints = std::get<model::StylePaint>(brand->kind).paints;
    ASSERT_EQ(paints.size(), 1u);
    EXPECT_EQ(model::paint_get<model::SolidPaint>(paints[0].kind).color.r, 1.0f);  // the first layer's
    // A style without a declared name gets one made from its id.
    EXPECT_EQ(doc.styles.find("S:4")->name, "Style S:4");
    EXPECT_EQ(std::get<model::StyleText>(doc.styles.find("S:4")->kind).style.font_size, 30);
    const auto page = model::node_by_id(doc, doc.pages[0]);
    // The second rectangle keeps its link to S:1 even though its own red of 0 differs from the
    // style's.
    EXPECT_EQ(model::node_by_id(doc, page->children[1])->styles->fill, "S:1");
    EXPECT_EQ(model::node_by_id(doc, page->children[2])->styles->text, "S:4");
    EXPECT_EQ(r->notes,
              (std::vector<std::string>{"2 styles that no layer uses were skipped (the file JSON carries "
                                        "style values only on layers)"}));
}

TEST(RestStyles, TheFirstLayerGivesAStyleItsBindingsAndRepeatsAreDropped) {
    const json solid = {{"type", "SOLID"}, {"color", {{"r", 1}, {"g", 0}, {"b", 0}}}};
    auto alias = [](std::string id) { return json{{"type", "VARIABLE_ALIAS"}, {"id", std::move(id)}}; };
    // A rectangle that takes its fill from style S:1 and also binds that fill to a variable of its
    // own.
    auto bound_rect = [&](std::string id, std::string variable) {
        json r = layer("RECTANGLE", std::move(id));
        r["fills"] = json::array({solid});
        r["styles"] = {{"fill", "S:1"}};
        r["boundVariables"] = {{"fills", {alias(std::move(variable))}}};
        return r;
    };
    json tree = page_of({bound_rect("1:1", "V1"), bound_rect("1:2", "V1"), bound_rect("1:3", "V2")});
    // The definition of S:1 has a paint but no binding, so a layer has to supply one. S:2 carries
    // its binding in its definition and is used by no layer.
    tree["styleDefinitions"] = {
        {{"id", "S:1"}, {"styleType", "FILL"}, {"node", {{"fills", {solid}}}}},
        {{"id", "S:2"},
         {"styleType", "FILL"},
         {"node", {{"fills", {solid}}, {"boundVariables", {{"fills", {alias("V2")}}}}}}}};
    json vars = json::object();
    for (const char* id : {"V1", "V2"})
        vars[id] = {{"resolvedType", "COLOR"},
                    {"variableCollectionId", "C"},
                    {"valuesByMode", {{"M", {{"r", 0}, {"g", 0}, {"b", 1}}}}}};
    // The variables sit in the tree itself, so the separate variables argument stays null.
    tree["meta"] = {{"variableCollections", {{"C", {{"modes", {{{"modeId", "M"}}}}}}}}, {"variables", vars}};
    auto r = import_rest_api_json(tree, nullptr, {});
    ASSERT_TRUE(r);
    const model::Document& doc = r->document;
    using Bound = std::map<std::string, std::string>;
    // The first rectangle binds V1, so S:1 takes V1, and the V2 of the third rectangle does not
    // replace it. A style names the place by its full path, fills/0/color, where a layer says just
    // fill.
    EXPECT_EQ(doc.styles.find("S:1")->bound, (Bound{{"fills/0/color", "V1"}}));
    EXPECT_EQ(doc.styles.find("S:2")->bound, (Bound{{"fills/0/color", "V2"}}));
    const auto page = model::node_by_id(doc, doc.pages[0]);
    std::vector<Bound> layers;
    for (model::NodeId id : page->children)
        layers.push_back(*model::node_by_id(doc, id)->bound);
    // The first two layers lose their binding because it repeats what the style now gives. The
    // third differs from the style and must keep V2, or it would show the colour of V1.
    EXPECT_EQ(layers, (std::vector<Bound>{{}, {}, {{"fill", "V2"}}}));
    // The message is built just when the check fails, and then there is a first note to print.
    EXPECT_TRUE(r->notes.empty()) << r->notes.front();
}

}  // namespace
}  // namespace brendosta::format::rest

namespace brendosta::format::rest {
namespace {

// The fills of one rectangle carrying the paints, and the import's notes.
std::pair<std::vector<model::Paint>, std::vector<std::string>> paints_of(brendosta::json::Json fills) {
    // The identity transform places the rectangle, so that no note about placement mixes with
    // those about paints.
    brendosta::json::Json rect = {
        {"type", "RECTANGLE"}, {"relativeTransform", {{1, 0, 0}, {0, 1, 0}}}, {"fills", fills}};
    brendosta::json::Json tree = {
        {"document", {{"type", "DOCUMENT"}, {"children", {{{"type", "CANVAS"}, {"children", {rect}}}}}}}};
    auto r = import_rest_api_json(tree, nullptr, {});
    // An EXPECT because gtest's ASSERT macros return without a value and so do not compile in a
    // function that returns one.
    EXPECT_TRUE(r);
    const auto page = model::node_by_id(r->document, r->document.pages[0]);
    return {model::node_by_id(r->document, page->children[0])->fills, r->notes};
}

TEST(RestColors, ChannelsMustBeNumbersAlphaDefaultsToOne) {
    struct Case {
        const char* text;
        std::optional<model::Color> color;
    };
    // Channels outside 0 to 1 are clamped, so 2 becomes 1 and -1 becomes 0. A red, green or blue
    // that is missing or not a number rejects the whole colour, while an unusable alpha just
    // counts as 1.
    const Case cases[] = {
        {R"({"r": 1, "g": 0.5, "b": 0})", model::Color{1, 0.5f, 0, 1}},
        {R"({"r": 2, "g": -1, "b": 0.5, "a": 0.25})", model::Color{1, 0, 0.5f, 0.25f}},
        {R"({"r": 1, "g": 1, "b": 1, "a": "x"})", model::Color{1, 1, 1, 1}},
        {R"({"r": 1, "g": 1})", std::nullopt},
        {R"({"r": "1", "g": 1, "b": 1})", std::nullopt},
        {R"([1, 1, 1])", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(read_rest_color(brendosta::json::Json::parse(c.text)), c.color) << c.text;
}

TEST(RestPaints, SolidsFoldTheirAlphaAndGradientsFillInTheirHandles) {
    auto [paints, notes] = paints_of(brendosta::json::Json::parse(R"([
        {"type": "SOLID", "opacity": 0.5, "color": {"r": 1, "g": 0, "b": 0, "a": 0.5}},
        {"type": "SOLID", "opacity": 0.5, "color": {"r": 1, "g": 0}},
        {"type": "GRADIENT_RADIAL", "gradientHandlePositions": [{"x": 0, "y": 0}, {"x": 1, "y": 2}],
         "gradientStops": [{"position": 0.5, "color": {"r": 1}}, {"color": {"r": 1, "g": 1, "b": 1}}]},
        {"type": "GRADIENT_CONIC"}])"));
    // Four paints go in and three come out, as the conic gradient is dropped; the indexes below
    // still match because it comes last.
    ASSERT_EQ(paints.size(), 3u);
    EXPECT_EQ(model::paint_get<model::SolidPaint>(paints[0].kind).color, (model::Color{1, 0, 0, 1}));
    // The colour's alpha moves into the paint's opacity: 0.5 * 0.5 = 0.25, and the colour itself
    // is left opaque. Keeping it in both places would apply it twice.
    EXPECT_EQ(paints[0].opacity, 0.25f);
    // A solid with an unreadable colour is kept as opaque black with its opacity untouched.
    EXPECT_EQ(model::paint_get<model::SolidPaint>(paints[1].kind).color, (model::Color{0, 0, 0, 1}));
    EXPECT_EQ(paints[1].opacity, 0.5f);
    const auto& g = model::paint_get<model::Gradient>(paints[2].kind);
    // The third handle is missing and is worked out from the other two: the line from (0, 0) to
    // (1, 2) turned by a quarter is (-2, 1), the same length at a right angle.
    EXPECT_EQ(g.width, (geom::Point{-2, 1}));
    // Neither stop is usable, one for its colour and the other for its missing position, so the
    // gradient falls back to black fading to transparent.
    EXPECT_EQ(g.stops, (std::vector<model::ColorStop>{{0, {0, 0, 0, 1}}, {1, {0, 0, 0, 0}}}));
    EXPECT_EQ(notes, std::vector<std::string>{"GRADIENT_CONIC paints are not supported and were skipped"});
}

TEST(RestPaints, ImageRotationScaleModeAndFilters) {
    struct Case {
        double degrees;
        std::int32_t quarters;
    };
    // Degrees are rounded to the nearest quarter turn, with 45 going up, and wrapped into 0 to 3.
    // So -90 becomes 3, and 1e6 / 90 is about 11111.1, where 11111 leaves 3 when divided by 4.
    for (const Case c : {Case{90, 1}, Case{-90, 3}, Case{45, 1}, Case{44, 0}, Case{1e6, 3}}) {
        auto [paints, notes] =
            paints_of({{{"type", "IMAGE"}, {"rotation", c.degrees}, {"scaleMode", "CROP"}}});
        ASSERT_EQ(paints.size(), 1u);
        const auto& image = model::paint_get<model::ImagePaint>(paints[0].kind);
        EXPECT_EQ(image.rotation, c.quarters) << c.degrees;
        // A CROP image without a transform of its own comes out as fill.
        EXPECT_EQ(image.scale_mode, model::ImageScaleMode::fill);
    }
    auto [paints, notes] = paints_of(brendosta::json::Json::parse(R"([
        {"type": "IMAGE", "filters": {"tint": 0.3, "glow": 0.5, "blur": 0, "exposure": "x"}},
        {"type": "IMAGE", "filters": [1]}])"));
    ASSERT_EQ(paints.size(), 2u);
    // The sign of tint is the other way round in the model, so 0.3 is stored as -0.3.
    EXPECT_EQ(model::paint_get<model::ImagePaint>(paints[0].kind).filters.tint, -0.3f);
    // The blur filter is as unknown as glow, but at 0 it changes nothing and so gets no note. A
    // bad filter costs just that filter, not the paint.
    EXPECT_EQ(notes, (std::vector<std::string>{
                         "malformed image filter `exposure` was skipped",
                         "nonzero unsupported image filter `glow` was skipped",
                         "malformed image filters container was skipped",
                         // One reference (the empty one), resolved once.
                         "1 image without image data shows a grey placeholder named by its imageRef (put the "
                         "downloaded images, named by imageRef, in an `images` folder next to the JSON)"}));
}

}  // namespace
}  // namespace brendosta::format::rest

namespace brendosta::format::rest {
namespace {

using json = brendosta::json::Json;
using testing::layer;

TEST(RestFlows, FlowStartsBecomeFlowsOfTheirOwnPageOnly) {
    struct Case {
        std::string name;
        json first_page;                                         // members added to the first page
        std::vector<std::pair<std::string, std::string>> flows;  // (name, start layer's REST id) on page 1
    };
    // An unnamed start from the list is called Flow, while the one made from the prototype start
    // is called Flow 1. The prototype start counts just when the list gives no entries, and an
    // empty id there counts as none.
    const std::vector<Case> cases = {
        {"named and unnamed starts, in order",
         {{"flowStartingPoints", {{{"nodeId", "B"}, {"name", "Checkout"}}, {{"nodeId", "A"}}}}},
         {{"Checkout", "B"}, {"Flow", "A"}}},
        {"a start on another page, an unknown one and one without an id are dropped",
         {{"flowStartingPoints", {{{"nodeId", "C"}}, {{"nodeId", "Z"}}, {{"name", "x"}}, {{"nodeId", "A"}}}}},
         {{"Flow", "A"}}},
        {"the prototype start stands in for an empty list",
         {{"flowStartingPoints", json::array()}, {"prototypeStartNodeID", "B"}},
         {{"Flow 1", "B"}}},
        {"the prototype start is not used beside a list",
         {{"flowStartingPoints", {{{"nodeId", "A"}}}}, {"prototypeStartNodeID", "B"}},
         {{"Flow", "A"}}},
        {"an empty prototype start makes no flow", {{"prototypeStartNodeID", ""}}, {}},
    };
    for (const Case& c : cases) {
        json first = {{"type", "CANVAS"}, {"children", {layer("FRAME", "A"), layer("FRAME", "B")}}};
        // The case's members are merged into the page object, so a case states just what matters
        // to it.
        first.update(c.first_page);
        const json second = {{"type", "CANVAS"}, {"children", {layer("FRAME", "C")}}};
        const json tree = {{"document", {{"type", "DOCUMENT"}, {"children", {first, second}}}}};
        auto r = import_rest_api_json(tree, nullptr, {});
        ASSERT_TRUE(r) << c.name;
        const model::Document& doc = r->document;
        ASSERT_EQ(doc.pages.size(), 2u) << c.name;
        const auto page = model::node_by_id(doc, doc.pages[0]);
        const auto& flows = std::get<model::Page>(page->kind).flows;
        ASSERT_EQ(flows.size(), c.flows.size()) << c.name;
        for (std::size_t i = 0; i < flows.size(); ++i) {
            EXPECT_EQ(flows[i].name, c.flows[i].first) << c.name;
            // The expected flows name A or B alone, so whatever is not A is the page's second
            // child.
            const std::size_t at = c.flows[i].second == "A" ? 0 : 1;
            EXPECT_EQ(flows[i].start, page->children[at]) << c.name;
        }
        // The second page stays without flows even when the first page lists its layer C: a start
        // is dropped there, not moved to the page it belongs to.
        EXPECT_TRUE(std::get<model::Page>(model::node_by_id(doc, doc.pages[1])->kind).flows.empty())
            << c.name;
    }
}

}  // namespace
}  // namespace brendosta::format::rest

namespace brendosta::format::rest {
namespace {

using json = brendosta::json::Json;

TEST(RestPages, PrototypeDevicesAndBackgrounds) {
    model::PrototypeSettings defaults;
    // Gives a copy of the default settings with one change applied. A case names just what should
    // differ, and the comparison still covers the settings that should have stayed at their
    // defaults.
    auto with = [&](auto change) {
        model::PrototypeSettings s = defaults;
        change(s);
        return s;
    };
    struct Case {
        const char* what;
        json keys;
        model::PrototypeSettings expected;
    };
    const json grey_bg = json::array({{{"r", 0.5}, {"g", 0.5}, {"b", 0.5}, {"a", 0.5}}});
    // Preset identifiers match in upper or lower case. An unknown preset is named by its size when
    // it has one and otherwise leaves the defaults. A custom size below the minimum is not stored,
    // so just a device name comes out. A background is made opaque, unless its alpha is 0, in
    // which case it is ignored.
    const Case cases[] = {
        {"a preset found by its longer fragment first",
         {{"prototypeDevice", {{"type", "PRESET"}, {"presetIdentifier", "galaxy_tab_s7"}}}},
         with([](auto& s) { s.device = "iPad mini"; })},
        {"a large phone",
         {{"prototypeDevice", {{"type", "PRESET"}, {"presetIdentifier", "IPHONE_14_PLUS"}}}},
         with([](auto& s) { s.device = "iPhone 16 Pro Max"; })},
        {"an unknown preset named by its size",
         {{"prototypeDevice",
           {{"type", "PRESET"}, {"presetIdentifier", "WATCH"}, {"size", {{"width", 393}, {"height", 852}}}}}},
         with([](auto& s) { s.device = "iPhone 16"; })},
        {"an unknown preset without a size", {{"prototypeDevice", {{"type", "PRESET"}}}}, defaults},
        {"a custom size turned",
         {{"prototypeDevice",
           {{"type", "CUSTOM"}, {"rotation", "CCW_90"}, {"size", {{"width", 800}, {"height", 600}}}}}},
         with([](auto& s) {
             s.device = "Custom size";
             // The quarter turn swaps the sides, so 800 by 600 is stored as 600 by 800.
             s.custom_size = {600, 800};
         })},
        {"a custom size too small to keep",
         {{"prototypeDevice", {{"type", "CUSTOM"}, {"size", {{"width", 0.5}, {"height", 0.5}}}}}},
         with([](auto& s) { s.device = "iPhone 16"; })},
        {"a background alone, made opaque", {{"prototypeBackgrounds", grey_bg}}, with([](auto& s) {
             s.background = {0.5, 0.5, 0.5, 1};
         })},
        {"a transparent background is ignored",
         {{"prototypeBackgrounds", json::array({{{"r", 1}, {"g", 1}, {"b", 1}, {"a", 0}}})}},
         defaults},
    };
    for (const Case& c : cases) {
        json page = {{"type", "CANVAS"}, {"children", json::array()}};
        page.update(c.keys);
        auto r =
            import_rest_api_json({{"document", {{"type", "DOCUMENT"}, {"children", {page}}}}}, nullptr, {});
        ASSERT_TRUE(r) << c.what;
        const auto p = model::node_by_id(r->document, r->document.pages[0]);
        EXPECT_EQ(*std::get<model::Page>(p->kind).prototype, c.expected) << c.what;
    }
    // The size 500 by 899 is no preset's own, so a name is found without an exact match. A width
    // of 0 counts as no size and gives None, as an absent size does below.
    const std::pair<geom::Vec2, std::string_view> sizes[] = {{{1440, 1024}, "Desktop"},
                                                             {{744, 1133}, "iPad mini"},
                                                             {{440, 956}, "iPhone 16 Pro Max"},
                                                             {{500, 899}, "iPhone 16"},
                                                             {{0, 899}, "None"}};
    for (const auto& [size, name] : sizes)
        EXPECT_EQ(device_preset_for_size(size), name);
    EXPECT_EQ(device_preset_for_size(std::nullopt), "None");
}

}  // namespace
}  // namespace brendosta::format::rest

namespace brendosta::format::rest {
namespace {

// Bindings on effects, layout grids and the four corners of `rectangleCornerRadii`, written as the REST
// API writes them.
TEST(RestBindings, EffectsGridsAndCornerRadii) {
    const auto tree = brendosta::json::Json::parse(R"({
      "document": {"type": "DOCUMENT", "children": [{"type": "CANVAS", "children": [
        {"type": "FRAME", "id": "1:1", "relativeTransform": [[1, 0, 0], [0, 1, 0]],
         "effects": [
           {"type": "DROP_SHADOW", "visible": true, "radius": 4, "color": {"r": 0, "g": 0, "b": 0, "a": 0.5},
            "offset": {"x": 0, "y": 2},
            "boundVariables": {"radius": {"type": "VARIABLE_ALIAS", "id": "N"},
                               "color": {"type": "VARIABLE_ALIAS", "id": "C"},
                               "blendMode": {"type": "VARIABLE_ALIAS", "id": "N"}}},
           {"type": "LAYER_BLUR", "visible": true, "radius": 3,
            "boundVariables": {"radius": {"type": "VARIABLE_ALIAS", "id": "N"}}}],
         "layoutGrids": [
           {"pattern": "COLUMNS", "alignment": "STRETCH", "count": 4, "gutterSize": 8, "offset": 0,
            "sectionSize": 10, "visible": true, "color": {"r": 1, "g": 0, "b": 0, "a": 0.1},
            "boundVariables": {"count": {"type": "VARIABLE_ALIAS", "id": "N"},
                               "gutterSize": {"type": "VARIABLE_ALIAS", "id": "N"},
                               "sectionSize": {"type": "VARIABLE_ALIAS", "id": "N"},
                               "offset": {"type": "VARIABLE_ALIAS", "id": "N"}}}]},
        {"type": "RECTANGLE", "id": "1:2", "relativeTransform": [[1, 0, 0], [0, 1, 0]],
         "boundVariables": {"rectangleCornerRadii": {
           "RECTANGLE_TOP_LEFT_CORNER_RADIUS": {"type": "VARIABLE_ALIAS", "id": "N"},
           "RECTANGLE_TOP_RIGHT_CORNER_RADIUS": {"type": "VARIABLE_ALIAS", "id": "N"},
           "RECTANGLE_BOTTOM_LEFT_CORNER_RADIUS": {"type": "VARIABLE_ALIAS", "id": "N"},
           "RECTANGLE_BOTTOM_RIGHT_CORNER_RADIUS": {"type": "VARIABLE_ALIAS", "id": "N"}}}},
        {"type": "RECTANGLE", "id": "1:3", "relativeTransform": [[1, 0, 0], [0, 1, 0]],
         "boundVariables": {"rectangleCornerRadii": {
           "RECTANGLE_TOP_LEFT_CORNER_RADIUS": {"type": "VARIABLE_ALIAS", "id": "N"},
           "RECTANGLE_BOTTOM_RIGHT_CORNER_RADIUS": {"type": "VARIABLE_ALIAS", "id": "M"}}}},
        {"type": "FRAME", "id": "1:4", "relativeTransform": [[1, 0, 0], [0, 1, 0]],
         "effects": [{"type": "LAYER_BLUR", "visible": true, "radius": 3,
                      "boundVariables": {"radius": {"type": "VARIABLE_ALIAS", "id": "N"}}},
                     {"type": "WHIRL", "boundVariables": {"radius": {"type": "VARIABLE_ALIAS", "id": "N"}}}]}
      ]}]},
      "meta": {
        "variableCollections": {"K": {"modes": [{"modeId": "m"}]}},
        "variables": {
          "N": {"resolvedType": "FLOAT", "variableCollectionId": "K", "valuesByMode": {"m": 2}},
          "M": {"resolvedType": "FLOAT", "variableCollectionId": "K", "valuesByMode": {"m": 3}},
          "C": {"resolvedType": "COLOR", "variableCollectionId": "K",
                "valuesByMode": {"m": {"r": 0, "g": 0, "b": 1, "a": 1}}}}}
    })");
    auto r = import_rest_api_json(tree, nullptr, {});
    ASSERT_TRUE(r);
    const model::Document& doc = r->document;
    const auto page = model::node_by_id(doc, doc.pages[0]);
    using Bound = std::map<std::string, std::string>;
    // Takes the layer by its position on the page and copies its bindings, so the comparisons
    // below can be written by index.
    auto bound = [&](std::size_t i) { return *model::node_by_id(doc, page->children.at(i))->bound; };
    // The keys use the model's names, so gutterSize becomes gutter and sectionSize becomes size,
    // and the number is the place in the list. The blendMode binding gives no key, but the other
    // bindings of the same effect are kept.
    EXPECT_EQ(bound(0), (Bound{{"effects/0/color", "C"},
                               {"effects/0/radius", "N"},
                               {"effects/1/radius", "N"},
                               {"layoutGrids/0/count", "N"},
                               {"layoutGrids/0/gutter", "N"},
                               {"layoutGrids/0/offset", "N"},
                               {"layoutGrids/0/size", "N"}}));
    // Four corners bound to the same variable fold into one cornerRadius binding.
    EXPECT_EQ(bound(1), (Bound{{"cornerRadius", "N"}}));
    // With just two corners bound, and to different variables, the corners keep keys of their own.
    EXPECT_EQ(bound(2), (Bound{{"bottomRightRadius", "M"}, {"topLeftRadius", "N"}}));
    // The layer kept one effect of two: the list no longer matches, so its bindings are passed over.
    EXPECT_EQ(bound(3), Bound{});
    EXPECT_EQ(r->notes,
              (std::vector<std::string>{"variables bound to `effects` are not supported and were skipped",
                                        "WHIRL effects are not supported and were skipped"}));
}

}  // namespace
}  // namespace brendosta::format::rest

namespace brendosta::format::rest {
namespace {

// A paint variable on a layer without paints binds to nothing: the note says so, not that it is unsupported.
TEST(RestVariables, APaintVariableWithoutAPaintIsNotedAsSuch) {
    // The variable exists and is a colour, as a fill needs, so the empty fills list is the one
    // thing that stops the binding.
    const auto tree = brendosta::json::Json::parse(R"({
      "document": {"type": "DOCUMENT", "children": [{"type": "CANVAS", "children": [
        {"type": "RECTANGLE", "id": "1:1", "relativeTransform": [[1, 0, 0], [0, 1, 0]], "fills": [],
         "boundVariables": {"fills": [{"type": "VARIABLE_ALIAS", "id": "C"}]}}]}]},
      "meta": {
        "variableCollections": {"K": {"modes": [{"modeId": "m"}]}},
        "variables": {
          "C": {"resolvedType": "COLOR", "variableCollectionId": "K",
                "valuesByMode": {"m": {"r": 0, "g": 0, "b": 1, "a": 1}}}}}
    })");
    auto r = import_rest_api_json(tree, nullptr, {});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->notes,
              std::vector<std::string>{"variables bound to `fills` were skipped: the layer has none"});
}

// Puts one text node on a page, imports it and returns a copy of its text data. When notes is
// given its content is replaced, not added to, so one vector can serve several calls.
model::TextData text_of_node(const brendosta::json::Json& node, std::vector<std::string>* notes = nullptr) {
    auto r = import_rest_api_json(testing::page_of({node}), nullptr, {});
    EXPECT_TRUE(r);
    if (notes) *notes = r->notes;
    const auto page = model::node_by_id(r->document, r->document.pages[0]);
    return *std::get<model::Text>(model::node_by_id(r->document, page->children.at(0))->kind);
}

// Override ids count UTF-16 code units: the emoji takes two, so the id at its second unit is not used.
TEST(RestText, OverrideIdsCountUtf16Units) {
    const auto node = brendosta::json::Json::parse(R"({
      "type": "TEXT", "relativeTransform": [[1, 0, 0], [0, 1, 0]],
      "characters": "a\ud83d\ude00bc",
      "style": {"fontSize": 12},
      "characterStyleOverrides": [0, 1, 1, 2, 7],
      "styleOverrideTable": {"1": {"fontSize": 20}, "2": {"fontSize": 30}, "3": {"fontSize": 12}}
    })");
    std::vector<std::string> notes;
    const model::TextData text = text_of_node(node, &notes);
    // The text has five UTF-16 units: a, two for the emoji, b and c. Unit 1 gives the emoji size
    // 20 and unit 3 gives b size 30. The runs count characters instead, so the emoji is the run
    // from 1 to 2 and b the one from 2 to 3.
    ASSERT_EQ(text.runs.size(), 2u);
    EXPECT_EQ(text.runs[0].start, 1u);
    EXPECT_EQ(text.runs[0].end, 2u);
    EXPECT_EQ(text.runs[0].style.font_size, 20);
    EXPECT_EQ(text.runs[1].start, 2u);
    EXPECT_EQ(text.runs[1].end, 3u);
    EXPECT_EQ(text.runs[1].style.font_size, 30);
    // The letter c asks for entry 7, which the table lacks. It keeps the base style and gets no
    // run.
    EXPECT_EQ(notes, std::vector<std::string>{"text style overrides refer to missing table entries"});
}

TEST(RestText, LongTextIsCutWithANote) {
    brendosta::json::Json node = testing::layer("TEXT", "1:1");
    // The last letter takes two bytes but is one character, so this text is one character over the
    // limit and loses exactly that letter.
    node["characters"] = std::string(1048576, 'x') + "\xC3\xA9";
    std::vector<std::string> notes;
    const model::TextData text = text_of_node(node, &notes);
    EXPECT_EQ(text.characters, std::string(1048576, 'x'));
    EXPECT_EQ(notes, std::vector<std::string>{"very long text was cut to 1,048,576 characters"});
    // Now the text is 1,048,576 characters long, just at the limit, yet 1,048,577 bytes. It is
    // kept whole, which shows that the limit counts characters and not bytes.
    node["characters"] = std::string(1048575, 'x') + "\xC3\xA9";
    EXPECT_EQ(text_of_node(node, &notes).characters.size(), 1048577u);
    EXPECT_EQ(notes, std::vector<std::string>{});
}

TEST(RestText, FeatureFlagsAndSkipInkOnlyUnderUnderlines) {
    const auto node = brendosta::json::Json::parse(R"({
      "type": "TEXT", "relativeTransform": [[1, 0, 0], [0, 1, 0]], "characters": "ab",
      "style": {"textDecoration": "STRIKETHROUGH", "textDecorationSkipInk": true,
                "openTypeFlags": {"LIGA": false, "liga": true, "kern2": true, "SS01": 1, "calt": 0,
                                  "zero": "yes"}},
      "characterStyleOverrides": [0, 1],
      "styleOverrideTable": {"1": {"textDecoration": "UNDERLINE", "textDecorationSkipInk": true}}
    })");
    const model::TextData text = text_of_node(node);
    // Feature names are lowered, so LIGA and liga share one entry, which ends up true. OpenType
    // tags have four characters, so kern2 gives no entry. Numbers count as on or off by being
    // nonzero, and the text given for zero turns into false.
    EXPECT_EQ(text.features, (std::map<std::string, bool>{
                                 {"calt", false}, {"liga", true}, {"ss01", true}, {"zero", false}}));
    EXPECT_EQ(text.style.decoration, model::TextDecoration::strikethrough);
    // The base style asks for skip-ink but is struck through, so the setting is dropped; the run
    // below is underlined and keeps it.
    EXPECT_FALSE(text.style.decoration_look.has_value());
    ASSERT_EQ(text.runs.size(), 1u);
    EXPECT_EQ(text.runs[0].style.decoration, model::TextDecoration::underline);
    ASSERT_TRUE(text.runs[0].style.decoration_look.has_value());
    EXPECT_TRUE(text.runs[0].style.decoration_look->skip_ink);
}

}  // namespace
}  // namespace brendosta::format::rest

namespace brendosta::format::rest {
namespace {

// The `.fig` form's override marks become override groups, and source links that cannot be read are
// counted with those that cannot be resolved.
TEST(RestFigSource, OverrideMarksAndUnreadableLinks) {
    const auto tree = brendosta::json::Json::parse(R"({"document": {"type": "DOCUMENT", "children": [
      {"type": "CANVAS", "id": "0:1", "children": [
        {"type": "FRAME", "id": "1:1", "relativeTransform": [[1, 0, 0], [0, 1, 0]],
         "_figSource": {"slotOverride": true, "sizeOverride": true}},
        {"type": "FRAME", "id": "1:2", "relativeTransform": [[1, 0, 0], [0, 1, 0]],
         "_figSource": {"expanded": false, "origin": "1:2"}},
        {"type": "FRAME", "id": "1:3", "relativeTransform": [[1, 0, 0], [0, 1, 0]],
         "_figSource": {"expanded": true, "origin": "not an id"}},
        {"type": "FRAME", "id": "1:4", "relativeTransform": [[1, 0, 0], [0, 1, 0]],
         "_figSource": {"expanded": true, "origin": "1:9"}},
        {"type": "FRAME", "id": "1:5", "relativeTransform": [[1, 0, 0], [0, 1, 0]],
         "_figSource": {"expanded": false, "origin": "1:6"}}]}]}})");
    // Calls import_rest_file directly, as the source marks tested here need its longer argument
    // list.
    auto r = import_rest_file(tree, nullptr, {}, {}, 1000, true);
    ASSERT_TRUE(r);
    const model::Document& doc = r->document;
    const auto page = model::node_by_id(doc, doc.pages[0]);
    // The two marks become the group names slot and size.
    EXPECT_EQ(*model::node_by_id(doc, page->children[0])->overrides, (std::set<std::string>{"size", "slot"}));
    // A layer without marks still has a set of overrides, just an empty one.
    EXPECT_TRUE(model::node_by_id(doc, page->children[1])->overrides->empty());
    // Three origins lead nowhere: the one of 1:3 cannot be read as an id, and 1:9 and 1:6 name no
    // layer in the tree. The layer 1:2 names itself and is not counted.
    EXPECT_EQ(r->notes, std::vector<std::string>{
                            "3 .fig instance source link(s) could not be resolved and were left unlinked"});
}

}  // namespace
}  // namespace brendosta::format::rest
