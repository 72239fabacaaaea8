/*
 * Checks how shapes, connectors and vectors of a small in-memory file come out of
 * map_fig_document, both as JSON layers and as notes. The tests fill a FigBuilder with a document
 * record 0, a canvas 1 under it and layers under the canvas, then pass b.message() to the mapper
 * and walk from the document through its first child to the layers. Blobs go into the builder
 * first, because a layer's record carries the number that b.blob returned. The position strings
 * "a", "b" and so on set the order of siblings, which the child indexes in the checks rely on.
 * Table-driven tests start a new builder for each case, so ids such as 1:5 can be reused.
 */
#include <gtest/gtest.h>

#include "format/fig/map/fig_map.h"
#include "format/fig/map/tests/fig_builder.h"
#include "format/fig/vector_network_blob.h"

namespace brendosta::format::fig {
namespace {

using namespace testing;
using json = brendosta::json::Json;

// The bytes 1 and 2 are each followed by an x, y pair, while the closing 0 stands alone. The
// second pair, (20, 10), equals the size of the layer that uses the blob, so the outline spans the
// whole box.
std::vector<std::uint8_t> outline_commands() {
    std::vector<std::uint8_t> cmds{1};
    put_f32(cmds, 0);
    put_f32(cmds, 0);
    cmds.push_back(2);
    put_f32(cmds, 20);
    put_f32(cmds, 10);
    cmds.push_back(0);
    return cmds;
}

TEST(FigShapes, ShapesWithTextCarryTheirOutlineAsAFirstChild) {
    struct Case {
        std::string name;
        std::string type = "SHAPE_WITH_TEXT";
        // Without a value the shapeWithTextType field is left out of the record altogether, which
        // is a different input from an unknown type.
        std::optional<std::string> shape;
        // "emptyFill" matches no branch of the loop that reads these words. It only documents that
        // fillGeometry is then written as an empty array.
        std::vector<std::string> geometry;  // "fill", "emptyFill", "stroke", "damaged"
        // Passed to the mapper as its layer limit. With 1 the frame itself still fits but the
        // outline child does not, and the paints then stay on the frame without a further note.
        std::uint64_t budget = 100;
        // Tells which layer must carry the paints: the child when true, the frame when false. It
        // has no default, so each row has to decide it.
        bool child;
        std::vector<std::string> notes;
    };
    const std::string as_frames = "shape with text layers import as frames with their text";
    // Squares, rounded rectangles and shapes of no stated type keep their paints on the frame even
    // though their fill outline is readable. The sticky row has the same fields as a diamond,
    // which shows that the layer type matters as well as the shape type. The damaged row ends
    // without a child too, but with two extra notes telling why the outline was lost.
    const std::vector<Case> cases = {
        {"ellipse", "SHAPE_WITH_TEXT", "ELLIPSE", {"fill"}, 100, true, {as_frames}},
        {"square", "SHAPE_WITH_TEXT", "SQUARE", {"fill"}, 100, false, {as_frames}},
        {"rounded rectangle", "SHAPE_WITH_TEXT", "ROUNDED_RECTANGLE", {"fill"}, 100, false, {as_frames}},
        {"no shape type", "SHAPE_WITH_TEXT", std::nullopt, {"fill"}, 100, false, {as_frames}},
        {"stroke outline only",
         "SHAPE_WITH_TEXT",
         "DIAMOND",
         {"emptyFill", "stroke"},
         100,
         true,
         {as_frames}},
        {"damaged outline",
         "SHAPE_WITH_TEXT",
         "DIAMOND",
         {"damaged"},
         100,
         false,
         {as_frames, "damaged vector geometry was skipped", "vectors without geometry are empty"}},
        {"no room in the budget", "SHAPE_WITH_TEXT", "DIAMOND", {"fill"}, 1, false, {as_frames}},
        {"another frame type",
         "STICKY",
         "DIAMOND",
         {"fill"},
         100,
         false,
         {"sticky layers import as frames with their text"}},
    };
    for (const Case& c : cases) {
        FigBuilder b;
        b.add(0, "DOCUMENT", std::nullopt);
        b.add(1, "CANVAS", 0, "a");
        const auto good = b.blob(outline_commands());
        // The byte 9 starts none of the commands that outline_commands writes, and the damaged row
        // expects this blob to be noted and skipped instead of failing the import.
        const auto bad = b.blob({9, 9});
        std::vector<Entry> fields{
            {"size", vec(20, 10)}, {"fillPaints", arr({solid(1, 0, 0)})}, {"strokeWeight", num(2)}};
        if (c.shape) fields.push_back({"shapeWithTextType", en(*c.shape)});
        KiwiArray fill, stroke;
        for (const std::string& g : c.geometry) {
            if (g == "fill") fill.push_back(obj({{"commandsBlob", uint(good)}}));
            if (g == "damaged") fill.push_back(obj({{"commandsBlob", uint(bad)}}));
            if (g == "stroke") stroke.push_back(obj({{"commandsBlob", uint(good)}}));
        }
        fields.push_back({"fillGeometry", arr(fill)});
        // Unlike fillGeometry, this field is absent when there is nothing to put in it, so only
        // the stroke row tests that a stroke outline alone is enough for a child.
        if (!stroke.empty()) fields.push_back({"strokeGeometry", arr(stroke)});
        b.add(5, c.type, 1, "a", fields);
        const auto r = map_fig_document(b.message(), "Design", c.budget);
        const json& frame = r.tree["document"]["children"][0]["children"][0];
        EXPECT_EQ(frame["type"], "FRAME") << c.name;
        // The whole list is compared, so an extra note, a repeated one or a changed order fails
        // the case.
        EXPECT_EQ(r.notes, c.notes) << c.name;
        if (!c.child) {
            EXPECT_FALSE(frame.contains("children")) << c.name;
            EXPECT_EQ(frame["fills"].size(), 1u) << c.name;
            continue;
        }
        const json& shape = frame["children"][0];
        EXPECT_EQ(shape["id"], "1:5;shape") << c.name;
        EXPECT_EQ(shape["type"], "VECTOR") << c.name;
        // Only ellipse and diamond rows get this far, so two names cover them. A new row with a
        // child of another shape needs this expression extended.
        EXPECT_EQ(shape["name"], c.shape == "ELLIPSE" ? "ellipse" : "diamond") << c.name;
        EXPECT_EQ(shape["size"], (json{{"x", 20.0}, {"y", 10.0}})) << c.name;
        EXPECT_EQ(shape["strokeWeight"], 2.0) << c.name;
        EXPECT_EQ(shape["fills"].size(), 1u) << c.name;
        // The paints must move, not be copied: if the frame kept its fill or stroke, the box would
        // be painted behind the outline.
        EXPECT_EQ(frame["fills"], json::array()) << c.name;
        EXPECT_EQ(frame["strokes"], json::array()) << c.name;
        EXPECT_TRUE(shape.contains("fillGeometry") || shape.contains("strokeGeometry")) << c.name;
    }
}

}  // namespace
}  // namespace brendosta::format::fig

namespace brendosta::format::fig {
namespace {

// Puts the path that names part n in front of the given fields. A connector has one list for
// placement and one for looks, and records in the two belong together when they carry the same n.
KiwiValue part(std::uint64_t n, std::vector<Entry> fields) {
    fields.insert(
        fields.begin(),
        {"guidPath", obj({{"guids", arr({obj({{"sessionID", uint(40000000)}, {"localID", uint(n)}})})}})});
    return obj(std::move(fields));
}

// A straight connector with its drawn copy: the line (part 0), the label text (1) and its background (2).
struct Connector {
    // The spaces around the word are deliberate: the label must keep them in its name and its
    // characters, whereas a label of nothing but spaces is dropped.
    std::vector<Entry> generated_text{{"textData", obj({{"characters", str(" Hi ")}})},
                                      {"fontSize", num(12)}};
    // Three states matter here. A list with a paint gives a background layer, an empty list writes
    // the style record without paints and drops the background silently, and no value leaves the
    // record out, which drops it with a note.
    std::optional<KiwiArray> background_paints = KiwiArray{solid(1, 1, 1)};
    // When false, parts 1 and 2 are missing from both lists and the connector is a bare line.
    bool label = true;

    void add_to(FigBuilder& b) const {
        std::vector<std::uint8_t> cmds{1};
        put_f32(cmds, 0);
        put_f32(cmds, 0);
        cmds.push_back(2);
        put_f32(cmds, 100);
        put_f32(cmds, 0);
        // Stored before the records below are built, since part 0 needs the blob's number for its
        // strokeGeometry.
        const auto line = b.blob(cmds);
        KiwiArray derived{part(0, {{"transform", translate(0, 0)},
                                   {"size", vec(100, 1)},
                                   {"strokeGeometry", arr({obj({{"commandsBlob", uint(line)}})})}})};
        // The line has an opacity of its own, 0.5, besides the 0.8 of the connector layer. A
        // connector that becomes a single vector has to combine them: 0.8 * 0.5 = 0.4.
        KiwiArray generated{part(
            0, {{"strokePaints", arr({solid(0, 0, 1)})}, {"strokeWeight", num(2)}, {"opacity", num(0.5f)}})};
        if (label) {
            // This offset counts from the background's corner, not from the connector's, so the
            // text lands at (100 + 8, 50 + 4) = (108, 54) once it is a sibling of the background.
            derived.push_back(part(1, {{"transform", translate(8, 4)}, {"size", vec(40, 12)}}));
            derived.push_back(part(2, {{"transform", translate(100, 50)}, {"size", vec(56, 20)}}));
            generated.push_back(part(1, generated_text));
            if (background_paints) generated.push_back(part(2, {{"fillPaints", arr(*background_paints)}}));
        }
        b.add(5, "CONNECTOR", 1, "a",
              {{"name", str("Link")},
               {"opacity", num(0.8f)},
               {"connectorType", en("MANUAL")},
               {"connectorVersion", uint(1)},
               {"connectorLineStyle", en("STRAIGHT")},
               {"connectorEndCap", en("ARROW_LINES")},
               {"derivedImmutableFrameData", obj({{"version", uint(1)}, {"overrides", arr(derived)}})},
               {"nodeGenerationData", obj({{"overrides", arr(generated)}})}});
    }
};

TEST(FigShapes, ConnectorSnapshots) {
    const std::string as_vectors = "connector layers import as vectors";
    struct Case {
        std::string name;
        Connector connector;
        std::uint64_t budget;
        // VECTOR when the line is the whole result, FRAME as soon as the line needs siblings.
        std::string type;
        // Ids in painting order: the line, then the background, then the text on top of it.
        std::vector<std::string> children;
        std::vector<std::string> notes;
    };
    Connector plain;
    plain.label = false;
    Connector no_look;
    no_look.background_paints.reset();
    Connector unpainted;
    // An engaged but empty list, not the same as the reset above: the style record is still
    // written.
    unpainted.background_paints = KiwiArray{};
    Connector blank;
    // Replaces the whole default list, so the font size goes along with the word.
    blank.generated_text = {{"textData", obj({{"characters", str("   ")}})}};
    // The last two rows trace the budget. With 2, the frame and its line use it up, and the
    // background and the text are each refused with a note. With 1, there is no room for a child
    // at all, so the connector falls back to a single vector and one note covers the label.
    const std::vector<Case> cases = {
        {"in place", plain, 100, "VECTOR", {}, {as_vectors}},
        {"with a label",
         Connector{},
         100,
         "FRAME",
         {"1:5;vector", "1:5;label-background", "1:5;label-text"},
         {as_vectors}},
        {"a background without style data",
         no_look,
         100,
         "FRAME",
         {"1:5;vector", "1:5;label-text"},
         {as_vectors, "connector label background was skipped: style data is missing: \u201CLink\u201D"}},
        {"a background without paints",
         unpainted,
         100,
         "FRAME",
         {"1:5;vector", "1:5;label-text"},
         {as_vectors}},
        {"blank label characters", blank, 100, "VECTOR", {}, {as_vectors}},
        {"the budget reached after the line",
         Connector{},
         2,
         "FRAME",
         {"1:5;vector"},
         {as_vectors,
          "the file has more than 2 layers; connector label background was skipped: \u201CLink\u201D",
          "the file has more than 2 layers; connector label was skipped: \u201CLink\u201D"}},
        {"no room for children",
         Connector{},
         1,
         "VECTOR",
         {},
         {as_vectors,
          "connector label was skipped: node budget prevents nested snapshot children: \u201CLink\u201D"}},
    };
    for (const Case& c : cases) {
        FigBuilder b;
        b.add(0, "DOCUMENT", std::nullopt);
        b.add(1, "CANVAS", 0, "a");
        c.connector.add_to(b);
        const auto r = map_fig_document(b.message(), "Design", c.budget);
        const json& layer = r.tree["document"]["children"][0]["children"][0];
        EXPECT_EQ(layer["type"], c.type) << c.name;
        EXPECT_EQ(r.notes, c.notes) << c.name;
        std::vector<std::string> ids;
        // The empty default lets a VECTOR layer, which has no children key, compare equal to an
        // empty list of ids.
        for (const json& child : layer.value("children", json::array()))
            ids.push_back(child["id"]);
        EXPECT_EQ(ids, c.children) << c.name;
        if (c.type == "VECTOR") {
            EXPECT_EQ(layer["strokes"].size(), 1u) << c.name;
            EXPECT_EQ(layer["strokeCapEnd"], "LINE_ARROW") << c.name;
            // The factors are stored as floats and 0.8f is not exactly 0.8, so the product is
            // compared with a tolerance.
            EXPECT_NEAR(layer["opacity"].get<double>(), 0.4, 1e-7) << c.name;
            EXPECT_TRUE(layer.contains("strokeGeometry")) << c.name;
            continue;
        }
        // The frame only groups the parts: it paints nothing itself and must not clip, since the
        // label may lie outside the line's box.
        EXPECT_EQ(layer["fills"], json::array()) << c.name;
        EXPECT_EQ(layer["clipsContent"], false) << c.name;
        EXPECT_EQ(layer["children"][0]["name"], "Link vector") << c.name;
        const json& text = layer["children"].back();
        // In the row with a budget of 2 the last child is the line, which has no text to check.
        if (text["id"] != "1:5;label-text") continue;
        EXPECT_EQ(text["name"], " Hi ") << c.name;
        EXPECT_EQ(text["characters"], " Hi ") << c.name;
        // Placed inside its background: (100, 50) + (8, 4).
        EXPECT_EQ(text["relativeTransform"], json::parse("[[1,0,108],[0,1,54]]")) << c.name;
    }
}

}  // namespace
}  // namespace brendosta::format::fig

namespace brendosta::format::fig {
namespace {

// Settings of single vector points come from the vector data's style table by the point's style id.
TEST(FigShapes, VectorPointSettings) {
    struct Case {
        std::string name;
        KiwiValue join;
        // No value means the point sets no join of its own and follows the layer's.
        std::optional<model::StrokeJoin> want_join;
        std::vector<std::string> notes;
    };
    // Expected in both rows, because the second vertex always asks for style 2 and the table has
    // entries for 1 and 0 only.
    const std::string missing =
        "some vector points refer to point settings missing from the file; they use the layer's joins and "
        "plain "
        "corners";
    const std::vector<Case> cases = {
        {"round join", en("ROUND"), model::StrokeJoin::round, {missing}},
        {"unknown join",
         en("WAVY"),
         std::nullopt,
         {missing, "vector points with unknown stroke joins use the layer join"}},
    };
    for (const Case& c : cases) {
        FigBuilder b;
        b.add(0, "DOCUMENT", std::nullopt);
        b.add(1, "CANVAS", 0, "a");
        FigVectorNetwork net;
        // The third number is the style id, and the three vertices cover the three outcomes: 1 is
        // found in the table, 2 is missing from it, and 0 means no settings.
        net.vertices = {{0, 0, 1}, {10, 0, 2}, {10, 10, 0}};
        // Two segments join the three vertices into an open path, so the first and last vertex are
        // ends that can carry a cap.
        net.segments = {{0, 0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 1, 2, 0}};
        const auto blob = b.blob(encode_vector_network_blob(net));
        b.add(
            5, "VECTOR", 1, "a",
            {{"size", vec(10, 10)},
             {"vectorData",
              obj({{"vectorNetworkBlob", uint(blob)},
                   {"normalizedSize", vec(10, 10)},
                   {"styleOverrideTable", arr({obj({{"styleID", uint(1)},
                                                    {"cornerRadius", num(4)},
                                                    {"handleMirroring", en("ANGLE")},
                                                    {"strokeJoin", c.join},
                                                    {"strokeCap", en("ARROW_LINES")}}),
                                               obj({{"styleID", uint(0)}, {"cornerRadius", num(9)}})})}})}});
        const auto r = map_fig_document(b.message(), "Design", 100);
        const json& v = r.tree["document"]["children"][0]["children"][0];
        // These two checks stop the test on failure, as the next lines index the list and follow
        // the pointer.
        ASSERT_EQ(r.networks.size(), 1u) << c.name;
        ASSERT_TRUE(r.networks[0]) << c.name;
        const auto& points = r.networks[0]->vertices;
        EXPECT_EQ(points[0].radius, 4) << c.name;
        EXPECT_EQ(points[0].mirror, model::VertexMirroring::angle) << c.name;
        EXPECT_EQ(points[0].join, c.want_join) << c.name;
        EXPECT_EQ(points[2].radius, 0) << c.name;  // style id 0 never reads the table
        // The cap of an end comes from its point: style 1 gives the first one an arrow, while the
        // last one has style 0 and stays plain.
        EXPECT_EQ(v["strokeCapStart"], "LINE_ARROW") << c.name;
        EXPECT_EQ(v["strokeCapEnd"], "NONE") << c.name;
        EXPECT_EQ(r.notes, c.notes) << c.name;
    }
}

}  // namespace
}  // namespace brendosta::format::fig

namespace brendosta::format::fig {
namespace {

using namespace testing;
using json = brendosta::json::Json;

// A missing value leaves the field out, which gives an entry that matches by plug-in and key but
// has nothing to read.
KiwiValue plugin_entry(std::string plugin, std::string key, std::optional<std::string> value) {
    std::vector<Entry> e{{"pluginID", str(std::move(plugin))}};
    if (value) e.push_back({"value", str(std::move(*value))});
    e.push_back({"key", str(std::move(key))});
    return obj(std::move(e));
}

// Each triple holds the position, the full width and the share of it on one side. Ascent 1 and
// descent 1 give width 2 and 0, ascent 0 and descent 2 give width 2 and 1, and the negative ascent
// gives width 0 rather than -1. The points keep the order of the file and are not sorted by
// position.
TEST(FigShapes, WidthPointsBecomeTheWidthProfile) {
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a");
    auto point = [](float t, float ascent, std::optional<float> descent) {
        std::vector<Entry> e{{"position", num(t)}, {"ascent", num(ascent)}};
        if (descent) e.push_back({"descent", num(*descent)});
        return obj(std::move(e));
    };
    b.add(5, "ROUNDED_RECTANGLE", 1, "a",
          {{"size", vec(20, 10)},
           {"variableWidthPoints",
            arr({point(0.5, 1, 1), point(0, 0, 2), point(1, -1, 0), point(0.25, 1, std::nullopt)})}});
    // Its one point has no descent and is dropped, and a profile left without points must not be
    // written at all. In the first layer such a point merely disappears from the list.
    b.add(6, "ROUNDED_RECTANGLE", 1, "b",
          {{"size", vec(20, 10)}, {"variableWidthPoints", arr({point(0.5, 1, std::nullopt)})}});
    const auto r = map_fig_document(b.message(), "Design", 100);
    const json& layers = r.tree["document"]["children"][0]["children"];
    EXPECT_EQ(layers[0]["strokeWidthProfile"],
              json::parse("[[0.5, 2.0, 0.0], [0.0, 2.0, 1.0], [1.0, 0.0, 0.0]]"));
    EXPECT_FALSE(layers[1].contains("strokeWidthProfile"));
}

TEST(FigShapes, OutlinedStrokeComesFromTheFirstMatchingPluginEntry) {
    struct Case {
        std::string name;
        KiwiArray data;
        // No value means the layer must lack the outlinedStroke key, not hold a null.
        std::optional<json> expected;
    };
    // The first entry that matches both plug-in and key decides alone. Entries of others are
    // passed over, but a match that is malformed or has no value gives no result, even though a
    // good one follows it.
    const std::vector<Case> cases = {
        {"another plug-in first",
         {plugin_entry("other", "stroke", "{\"x\":1}"), plugin_entry("pelto", "stroke", "{\"x\":2}")},
         json{{"x", 2}}},
        {"a second match is never read",
         {plugin_entry("pelto", "stroke", "[1]"), plugin_entry("pelto", "stroke", "[2]")},
         json::array({1})},
        {"malformed text ends the walk",
         {plugin_entry("pelto", "stroke", "{\"x\":"), plugin_entry("pelto", "stroke", "[2]")},
         std::nullopt},
        {"a match without a value ends the walk",
         {plugin_entry("pelto", "stroke", std::nullopt), plugin_entry("pelto", "stroke", "[2]")},
         std::nullopt},
        {"another key", {plugin_entry("pelto", "fill", "[1]")}, std::nullopt},
    };
    for (const Case& c : cases) {
        FigBuilder b;
        b.add(0, "DOCUMENT", std::nullopt);
        b.add(1, "CANVAS", 0, "a");
        b.add(5, "ROUNDED_RECTANGLE", 1, "a", {{"size", vec(20, 10)}, {"pluginData", arr(c.data)}});
        const auto r = map_fig_document(b.message(), "Design", 100);
        const json& layer = r.tree["document"]["children"][0]["children"][0];
        ASSERT_EQ(layer.contains("outlinedStroke"), c.expected.has_value()) << c.name;
        if (c.expected) {
            EXPECT_EQ(layer["outlinedStroke"], *c.expected) << c.name;
        }
    }
}

}  // namespace
}  // namespace brendosta::format::fig

namespace brendosta::format::fig {
namespace {

using namespace testing;
using json = brendosta::json::Json;

// Every layer's `vectorNetworkRef`, in pre-order.
void collect_refs(const json& node, std::vector<std::size_t>& out) {
    // Layers without a network add nothing, so a place in the list counts vector layers, not all
    // layers.
    if (node.contains("vectorNetworkRef")) out.push_back(node["vectorNetworkRef"].get<std::size_t>());
    if (node.contains("children"))
        for (const json& c : node["children"])
            collect_refs(c, out);
}

TEST(FigShapes, CopiesOfOneVectorShareOneNetwork) {
    FigVectorNetwork net;
    net.vertices = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}};
    net.segments = {{0, 0, 0, 0, 0, 1, 0}, {0, 0, 0, 0, 1, 2, 0}, {0, 0, 0, 0, 2, 0, 0}};
    net.regions = {{{{0, 1, 2}}, 0, true}};
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a");
    const auto blob = b.blob(encode_vector_network_blob(net));
    // Every vector below points to the same blob, so what keeps entries apart is the layer that
    // owns the data, not the blob number.
    auto vector_data = [&] {
        return obj({{"vectorNetworkBlob", uint(blob)}, {"normalizedSize", vec(10, 10)}});
    };
    b.add(20, "SYMBOL", 1, "a", {{"size", vec(10, 10)}});
    b.add(21, "VECTOR", 20, "a", {{"size", vec(10, 10)}, {"vectorData", vector_data()}});
    b.add(40, "INSTANCE", 1, "b", {{"size", vec(10, 10)}, {"symbolData", obj({{"symbolID", guid(1, 20)}})}});
    b.add(41, "INSTANCE", 1, "c", {{"size", vec(10, 10)}, {"symbolData", obj({{"symbolID", guid(1, 20)}})}});
    // An equal network of another layer's own vector data is an entry of its own.
    b.add(50, "VECTOR", 1, "d", {{"size", vec(10, 10)}, {"vectorData", vector_data()}});
    // Twice as wide as the normalized size, so x is scaled by 20 / 10 = 2 and the vertex at 10
    // moves to 20.
    b.add(51, "VECTOR", 1, "e", {{"size", vec(20, 10)}, {"vectorData", vector_data()}});
    // Scaled past the reader's bounds: refused, yet referred to, so the import notes it and uses outlines.
    b.add(52, "VECTOR", 1, "f", {{"size", vec(2e7, 10)}, {"vectorData", vector_data()}});
    const auto r = map_fig_document(b.message(), "Design", 100);
    std::vector<std::size_t> refs;
    collect_refs(r.tree["document"], refs);
    // The symbol's own vector and its copies in both instances share entry 0, then layers 50, 51
    // and 52 take 1, 2 and 3.
    EXPECT_EQ(refs, (std::vector<std::size_t>{0, 0, 0, 1, 2, 3}));
    ASSERT_EQ(r.networks.size(), 4u);
    ASSERT_TRUE(r.networks[2]);
    EXPECT_EQ(r.networks[2]->vertices[1].x, 20);
    // The refused network keeps its place as an empty entry, so anyone who follows a reference
    // must test the entry before using it.
    EXPECT_FALSE(r.networks[3]);
}

}  // namespace
}  // namespace brendosta::format::fig
