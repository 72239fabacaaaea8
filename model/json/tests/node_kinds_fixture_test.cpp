// A fixture with one layer of every kind: written, read back and written again through document text,
// and through value trees and buffered content.

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "json/value.h"
#include "json/writer.h"
#include "model/effect.h"
#include "model/json/node_codec.h"
#include "model/json/node_kind_codec.h"
#include "model/paint.h"

namespace brendosta::model::json {
namespace {

// Builds one layer of each kind and checks that it survives being written and read by every route.
// all_kinds makes the layers with the help of layer and triangle, filling many optional fields
// with values that differ from their defaults. The text test compares them, in order, with the
// lines of a stored fixture file, reads those lines back and writes them again. The tree test
// sends the same layers through a value tree and buffered content, and sends the kind alone
// through its own codec. Adding a field means changing both the builder and the matching fixture
// line.
Node layer(NodeId id, std::string name, NodeKind kind, double w, double h) {
    Node n;
    n.id = id;
    n.name = std::move(name);
    n.kind = std::move(kind);
    n.width = w;
    n.height = h;
    // Layer 1 is the page and stays without a parent; the others hang from it, matching the list
    // of children that all_kinds gives it.
    if (id != 1) n.parent = 1;
    return n;
}

// Gives vertices, segments and a region, so that no list in the vector's network is empty in the
// fixture.
VectorNetwork triangle() {
    VectorNetwork n;
    n.vertices = {new_vertex({0, 0}), new_vertex({10, 0}), new_vertex({5, 8})};
    // Single vertices differ in radius, mirroring and join, so a value written to the wrong vertex
    // would show.
    n.vertices[2].radius = 2;
    n.vertices[2].mirror = VertexMirroring::angle;
    n.vertices[1].join = StrokeJoin::bevel;
    // The first two numbers are positions in the vertex list, and the segments run 0 to 1, 1 to 2
    // and 2 to 0, closing the triangle. The middle one alone has non-zero pairs after them.
    n.segments = {{0, 1, {}, {}}, {1, 2, {1, 1}, {-1, 0.5}}, {2, 0, {}, {}}};
    n.regions = {{{{0, 1, 2}}, WindingRule::evenOdd}};
    return n;
}

// One layer of each of the sixteen kinds, in kind order, with a spread of layer-level fields.
std::vector<Node> all_kinds() {
    std::vector<Node> out;
    Page page;
    page.background = {0.2f, 0.3f, 0.4f, 1};
    page.flows = {{"Onboarding", 2, "first run"}};
    page.prototype->device = "iPhone 14";
    page.prototype->rotation = Orientation::landscape;
    // A page's guides go in its body, while the frame below puts its guide in the extras, so both
    // places are covered.
    page.guides = {{true, 100}, {false, -12.5}};
    out.push_back(layer(1, "Page 1", page, 0, 0));
    // The ids run on from the page's 1, and a layer's place in the list is its id minus 1.
    for (NodeId id = 2; id <= 16; ++id)
        out.front().children.push_back(id);

    Node frame = layer(2, "Frame", Frame{}, 320, 200);
    frame.fills = {paint_solid({1, 1, 1, 1})};
    frame.clip = true;
    frame.layout = AutoLayout{};
    frame.corners.radii = {4, 4, 0, 0};
    frame.effects = {*default_effect("drop shadow")};
    frame.extras->exports = {ExportSetting{}};
    frame.extras->guides = {{false, 40}};
    frame.overflow = Overflow::vertical;
    out.push_back(std::move(frame));

    Node group = layer(3, "Group", Group{}, 10, 10);
    group.opacity = 0.5f;
    group.locked = true;
    group.visible = false;
    out.push_back(std::move(group));

    out.push_back(layer(4, "Section", Section{true}, 800, 600));

    Node rect = layer(5, "Rectangle", Rectangle{}, 100, 50);
    rect.strokes = {paint_solid({0, 0, 0, 1})};
    rect.stroke->weight = 2;
    rect.transform = geom::Affine::translate(10, 20);
    rect.constraints.horizontal = HConstraint::right;
    rect.blend = BlendMode::multiply;
    out.push_back(std::move(rect));

    out.push_back(layer(6, "Ring", Ellipse{0, 3.141592653589793, 0.5}, 40, 40));
    out.push_back(layer(7, "Hexagon", Polygon{6}, 30, 30));
    out.push_back(layer(8, "Star", Star{5, 0.4}, 30, 30));
    Node line = layer(9, "Line", Line{}, 100, 0);
    // The tiny and huge offsets, 1e-7 and 1e16, test number forms at both ends of the scale.
    line.transform = {0.5, -0.25, 0.25, 0.5, 1e-7, 1e16};
    out.push_back(std::move(line));
    out.push_back(layer(10, "Vector", Vector{triangle()}, 10, 8));

    TextData text;
    // The quotes and the line break have to be escaped in JSON, which also keeps the layer on one
    // line of the fixture.
    text.characters = "Hello, \"world\"\n";
    text.style = default_text_style();
    Node t = layer(11, "Hello", Text(text), 80, 16);
    t.styles->text = "S:text";
    out.push_back(std::move(t));

    Node op = layer(12, "Union", BooleanOp{BoolOp::subtract}, 20, 20);
    // The layer's own bool_op differs on purpose from the op inside the kind, exclude against
    // subtract, so mixing up the two fields cannot go unnoticed.
    op.bool_op = BoolOp::exclude;
    out.push_back(std::move(op));

    Component comp;
    comp.description = "A button";
    // Five properties of five different types, so the definitions are covered together in one
    // component.
    comp.props["Label"] = PropText{"OK"};
    comp.props["On"] = PropBoolean{true};
    comp.props["Size"] = PropVariant{{"S", "M"}, "M"};
    comp.props["Icon"] = PropInstanceSwap{15, {16}};
    comp.props["Slot"] = PropSlot{};
    out.push_back(layer(13, "Button", comp, 90, 32));

    out.push_back(layer(14, "Buttons", ComponentSet{"Sizes"}, 200, 100));

    Instance inst;
    inst.component = 13;
    inst.props["Label"] = PropValue(Json("Go"));
    inst.props["On"] = PropValue(Json(false));
    // Instance properties take free JSON, so this one nests a negative number, a fraction and an
    // object with a null.
    inst.props["n"] = PropValue(json_value_from_text(R"([1,-2,0.5,{"k":null}])").value());
    Node i = layer(15, "Button instance", inst, 90, 32);
    i.overrides->insert("fills");
    i.overrides->insert("characters");
    i.source = 13;
    i.exposed = true;
    out.push_back(std::move(i));

    Node slice = layer(16, "Export area", Slice{}, 64, 64);
    slice.dev_status = DevStatus::readyForDev;
    slice.dev_changed = true;
    slice.extras->dev_note = "ship it";
    (*slice.plugin_data)["org.example"] = "{\"v\":1}";
    (*slice.bound)["width"] = "VariableID:1:2";
    (*slice.var_modes)["VariableCollectionId:1:1"] = "1:0";
    (*slice.prop_refs)["visible"] = "On";
    slice.constrain_proportions = true;
    slice.mask_type = MaskType::luminance;
    slice.is_mask = true;
    out.push_back(std::move(slice));
    return out;
}

std::string write_text(const Node& n) {
    std::string out;
    JsonWriter w(out);
    serialize_node(w, n);
    return out;
}

std::vector<std::string> fixture_lines() {
    // The model's data folder is model/tests/data; its codecs' fixtures sit in model/json/tests/data.
    std::string dir = PELTO_TEST_DATA;
    // Cuts the last ten characters, the length of `tests/data`, so `model/tests/data` becomes
    // `model/`. The path must end exactly so, with no slash after it.
    dir.erase(dir.size() - std::string_view("tests/data").size());
    // A file that cannot be opened gives no lines, and the size check in TextRoundTrip then fails.
    std::ifstream in(dir + "json/tests/data/all_node_kinds.jsonl");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        // Blank lines are skipped so that they do not shift the pairing of lines with layers.
        if (!line.empty()) lines.push_back(line);
    }
    return lines;
}

// The position in the list must equal the variant index, so a layer left out, doubled or out of
// order fails here.
TEST(NodeKindsFixture, EveryKindIsPresent) {
    const auto nodes = all_kinds();
    ASSERT_EQ(nodes.size(), 16u);
    for (std::size_t i = 0; i < nodes.size(); ++i)
        EXPECT_EQ(nodes[i].kind.index(), i);
}

TEST(NodeKindsFixture, TextRoundTrip) {
    const auto nodes = all_kinds();
    const auto lines = fixture_lines();
    // Must come before the loop, which indexes lines by the position of the layer.
    ASSERT_EQ(lines.size(), nodes.size());
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        // Comparing with stored bytes catches a change made to the reader and writer together,
        // which a round trip alone would let through.
        EXPECT_EQ(write_text(nodes[i]), lines[i]);
        TextReader r(lines[i]);
        auto back = NodeCodec::from_text(r);
        ASSERT_TRUE(back) << back.error().to_string();
        ASSERT_TRUE(r.finish());
        EXPECT_EQ(*back, nodes[i]);
        // Writing the layer that was read must give the same line again, so the text is stable.
        EXPECT_EQ(write_text(*back), lines[i]);
    }
}

TEST(NodeKindsFixture, ValueTreeRoundTrip) {
    for (const auto& n : all_kinds()) {
        SCOPED_TRACE(n.name);
        const Json tree = node_to_value(n);
        auto back = node_from_value_collab(tree);
        ASSERT_TRUE(back) << back.error().to_string();
        EXPECT_EQ(*back, n);
        // Besides the layers, the two trees are compared, so a key lost or added on the second
        // writing is caught.
        EXPECT_TRUE(json_value_eq(node_to_value(*back), tree));
        // Buffered content is made from the same tree, so a difference in the result points to the
        // buffered reader or to this conversion.
        auto content = content_from_json_value(tree);
        ASSERT_TRUE(content);
        auto buffered = NodeCodec::from_buffered(*content);
        ASSERT_TRUE(buffered) << buffered.error().to_string();
        EXPECT_EQ(*buffered, n);
        // The kind on its own, as a change carries it.
        auto kind = node_kind_from_value(node_kind_to_value(n.kind));
        ASSERT_TRUE(kind) << kind.error().to_string();
        EXPECT_EQ(*kind, n.kind);
    }
}

}  // namespace
}  // namespace brendosta::model::json
