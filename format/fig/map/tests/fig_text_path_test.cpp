/*
 * Follows a text's path from a vector network to the imported model in three steps:
 * read_fig_text_path on bare networks, map_fig_document on whole layers, and read_fig_file on a
 * finished file. One segment of the network is marked as the start, and reading yields path data,
 * a start given as a fraction of the whole length, and a flip flag. A layer whose path is refused
 * still arrives as text, with a note that gives the reason. The layer cases begin with one valid
 * layer and spoil it case by case.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "format/fig/map/fig_map.h"
#include "format/fig/map/fig_text_path.h"
#include "format/fig/map/tests/fig_builder.h"
#include "format/fig/read_fig_file.h"
#include "model/tree.h"

namespace brendosta::format::fig {
namespace {

using namespace testing;
using json = brendosta::json::Json;

// The marker travels in a segment's style_id, so a segment is marked by passing this as the third
// argument of seg().
constexpr std::uint32_t kStart = kFigTextPathStartMarker;

FigSegment seg(std::uint32_t a, std::uint32_t b, std::uint32_t style = 0) {
    FigSegment s;
    s.start = a;
    s.end = b;
    s.style_id = style;
    return s;
}

// Segment indexes are not checked against the points, which lets a case name a vertex that isn't
// there, such as 5 in a network of two points.
FigVectorNetwork net(std::vector<std::pair<double, double>> points, std::vector<FigSegment> segments) {
    FigVectorNetwork n;
    for (auto [x, y] : points)
        n.vertices.push_back({x, y, 0});
    n.segments = std::move(segments);
    return n;
}

// The marked segment sets the direction of the whole path, and the others are turned round where
// they run against it. In the triangle the walk goes 0, 1, 2, 0, so the segment stored as 2 to 1
// is walked from 1 to 2.
TEST(FigTextPath, ReadsOnePathOrCycle) {
    struct Case {
        std::string name;
        FigVectorNetwork network;
        // t runs along the marked segment alone, from 0 at its start to 1 at its end, while start
        // below is a fraction of the whole path.
        double sx = 1, sy = 1, t = 0.5;
        bool forward = true;
        std::string d;
        double start = 0;
    };
    // Tangents are offsets from their own vertices: 5 down from (0,0) and from (10,0) gives the
    // control points (0,5) and (10,5). By symmetry the middle of the curve is also half its
    // length.
    FigVectorNetwork curve = net({{0, 0}, {10, 0}}, {seg(0, 1, kStart)});
    curve.segments[0].start_tangent_y = 5;
    curve.segments[0].end_tangent_y = 5;
    // After a segment: half of the marked stretch from 10 to 40 is 25, and 25 of 40 is 0.625.
    // Backwards: 0.25 becomes 1 - 0.25 = 0.75, and the path data itself is not reversed. Scaled:
    // the scale applies to the points, so (11,1) by 2 and 3 ends at (22,3). Triangle: the end of
    // the marked side lies 10 along a length of 10 + 10 + sqrt(200).
    const std::vector<Case> cases = {
        {"line", net({{0, 0}, {10, 0}}, {seg(0, 1, kStart)}), 1, 1, 0.5, true, "M0,0 L10,0", 0.5},
        {"backwards", net({{0, 0}, {10, 0}}, {seg(0, 1, kStart)}), 1, 1, 0.25, false, "M0,0 L10,0", 0.75},
        {"scaled", net({{1, 1}, {11, 1}}, {seg(0, 1, kStart)}), 2, 3, 0, true, "M2,3 L22,3", 0},
        {"after a segment", net({{0, 0}, {10, 0}, {40, 0}}, {seg(0, 1), seg(1, 2, kStart)}), 1, 1, 0.5, true,
         "M0,0 L10,0 L40,0", 0.625},
        {"start against the walk", net({{0, 0}, {10, 0}, {40, 0}}, {seg(1, 0), seg(2, 1, kStart)}), 1, 1, 0,
         true, "M40,0 L10,0 L0,0", 0},
        {"triangle", net({{0, 0}, {10, 0}, {10, 10}}, {seg(2, 0), seg(0, 1, kStart), seg(2, 1)}), 1, 1, 1,
         true, "M0,0 L10,0 L10,10 L0,0 Z", 10 / (20 + std::sqrt(200.0))},
        {"isolated vertex", net({{0, 0}, {5, 5}, {10, 0}}, {seg(0, 2, kStart)}), 1, 1, 0.5, true,
         "M0,0 L10,0", 0.5},
        {"symmetric curve", curve, 1, 1, 0.5, true, "M0,0 C0,5 10,5 10,0", 0.5},
    };
    for (const Case& c : cases) {
        auto r = read_fig_text_path(c.network, c.sx, c.sy, c.t, c.forward);
        ASSERT_TRUE(r) << c.name << ": " << r.error();
        EXPECT_EQ(r->d, c.d) << c.name;
        // The start comes from a division of lengths, so it is compared within a tolerance,
        // whereas the path data must match to the letter.
        EXPECT_NEAR(r->start, c.start, 1e-9) << c.name;
        EXPECT_EQ(r->flip, !c.forward) << c.name;
    }
}

// Each refusal has its own text, compared whole, because these words come back in the notes a user
// reads when a layer's path is refused.
TEST(FigTextPath, RefusesWhatCannotCarryText) {
    // NaN needs its own case: every ordered comparison with it is false, so a test for below 0 or
    // above 1 alone would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const auto line = net({{0, 0}, {10, 0}}, {seg(0, 1, kStart)});
    struct Case {
        FigVectorNetwork network;
        double sx, t;
        std::string error;
    };
    // A vertex may join two segments at most: the first branched case has three at vertex 0, the
    // figure eight four. The two networks in separate parts get different texts: a marked line
    // beside a cycle has just two loose ends, as a sound path would, while two lines have four.
    // The last case differs from the segment 1 to 1, since its two vertices are distinct but lie
    // on the same point.
    const std::vector<Case> cases = {
        {line, 1, 1.0001, "invalid start parameter"},
        {line, 1, nan, "invalid start parameter"},
        {line, 0, 0.5, "invalid path scale"},
        {line, -1, 0.5, "invalid path scale"},
        {net({{0, 0}, {10, 0}}, {seg(0, 1)}), 1, 0.5, "missing or ambiguous start segment marker"},
        {net({{0, 0}, {10, 0}, {20, 0}}, {seg(0, 1, kStart), seg(1, 2, kStart)}), 1, 0.5,
         "missing or ambiguous start segment marker"},
        {net({{0, 0}, {10, 0}}, {seg(0, 5, kStart)}), 1, 0.5, "invalid path vertex index"},
        {net({{0, 0}, {10, 0}}, {seg(1, 1, kStart)}), 1, 0.5,
         "path contains a segment that starts and ends at the same vertex"},
        {net({{0, 0}, {10, 0}, {0, 10}, {-10, 0}}, {seg(0, 1, kStart), seg(0, 2), seg(0, 3)}), 1, 0.5,
         "branched path network"},
        // A figure eight through vertex 0.
        {net({{0, 0}, {10, 0}, {10, 10}, {-10, 0}, {-10, -10}},
             {seg(0, 1, kStart), seg(1, 2), seg(2, 0), seg(0, 3), seg(3, 4), seg(4, 0)}),
         1, 0.5, "branched path network"},
        {net({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}, {30, 10}},
             {seg(0, 1, kStart), seg(2, 3), seg(3, 4), seg(4, 5), seg(5, 2)}),
         1, 0.5, "disconnected path network"},
        {net({{0, 0}, {10, 0}, {20, 0}, {30, 0}}, {seg(0, 1, kStart), seg(2, 3)}), 1, 0.5,
         "disconnected or malformed path network"},
        {net({{5, 5}, {5, 5}}, {seg(0, 1, kStart)}), 1, 0.5, "zero-length path segment"},
    };
    for (const Case& c : cases) {
        // The vertical scale stays 1, so a scale error can come from the horizontal one alone.
        auto r = read_fig_text_path(c.network, c.sx, 1, c.t, true);
        ASSERT_FALSE(r) << c.error;
        EXPECT_EQ(r.error(), c.error);
    }
}

// A text on a path of one straight segment 10 long in a normalized box 10 x 0, on a layer 20 x 0.
struct TextPathLayer {
    std::vector<Entry> fields;

    // Replaces the whole value and does not merge into it, so a case that changes one part of
    // vectorData has to give the other part again. Adding a second entry of the same name instead
    // would leave both in the layer.
    void set(const std::string& name, KiwiValue value) {
        for (Entry& e : fields)
            if (e.name == name) {
                e.value = std::move(value);
                return;
            }
        fields.push_back({name, std::move(value)});
    }
    // A name that isn't there is no error; the fields then stay as they are.
    void drop(const std::string& name) {
        std::erase_if(fields, [&](const Entry& e) { return e.name == name; });
    }
};

// blob is the index that FigBuilder::blob returned for the network. The layer is 20 wide over a
// normalized 10, which gives a scale of 2 and turns the segment's end at 10 into 20. Height is 0
// on both sides, which is accepted for a flat path.
TextPathLayer text_path_layer(std::uint64_t blob) {
    return {{{"size", vec(20, 0)},
             {"textPathStart", obj({{"tValue", num(0.5f)}, {"forward", flag(true)}})},
             {"vectorData", obj({{"vectorNetworkBlob", uint(blob)}, {"normalizedSize", vec(10, 0)}})},
             {"textData", obj({{"characters", str("Hi")}})}}};
}

// A refused path costs the layer its _figTextPath but not its type: the result is a text layer in
// every case.
TEST(FigTextPath, MapsTheLayerOrSaysWhy) {
    // Ends the notes of cases that lose the path. The underline note goes without it, because
    // there the text keeps its path and loses just the decoration.
    const std::string off = "; text imports off its path";
    struct Case {
        std::string name;
        // A plain function pointer takes lambdas without captures, so the cases cannot be handed
        // blob indexes and write them as numbers: 0 good, 1 damaged, 2 with two markers.
        void (*change)(TextPathLayer&);
        std::vector<std::string> notes;
        bool path;
    };
    const std::vector<Case> cases = {
        {"valid", [](TextPathLayer&) {}, {}, true},
        {"no start",
         [](TextPathLayer& l) { l.drop("textPathStart"); },
         {"text path has no start data" + off},
         false},
        {"number forward",
         [](TextPathLayer& l) {
             // A number does not stand in for a boolean, not even 1.
             l.set("textPathStart", obj({{"tValue", num(0.25f)}, {"forward", uint(1)}}));
         },
         {"text path has invalid start data" + off},
         false},
        {"empty start",
         [](TextPathLayer& l) { l.set("textPathStart", obj({})); },
         {"text path has invalid start data" + off},
         false},
        {"no vector data",
         [](TextPathLayer& l) { l.drop("vectorData"); },
         {"text path has no vector data" + off},
         false},
        {"fractional blob",
         [](TextPathLayer& l) {
             // A fractional index is refused, not rounded down: 2 would be an existing blob and
             // lead to the note about start markers instead.
             l.set("vectorData", obj({{"vectorNetworkBlob", num(2.5f)}, {"normalizedSize", vec(10, 0)}}));
         },
         {"text path has no vector network" + off},
         false},
        {"negative blob",
         [](TextPathLayer& l) {
             l.set("vectorData",
                   obj({{"vectorNetworkBlob", KiwiValue{std::int64_t{-1}}}, {"normalizedSize", vec(10, 0)}}));
         },
         {"text path has no vector network" + off},
         false},
        {"blob past the end",
         [](TextPathLayer& l) {
             // The builder below holds blobs 0 to 2, so 3 is the first index past the end.
             l.set("vectorData", obj({{"vectorNetworkBlob", uint(3)}, {"normalizedSize", vec(10, 0)}}));
         },
         {"text path has no vector network" + off},
         false},
        {"damaged blob",
         [](TextPathLayer& l) {
             l.set("vectorData", obj({{"vectorNetworkBlob", uint(1)}, {"normalizedSize", vec(10, 0)}}));
         },
         {"text path has damaged vector data" + off},
         false},
        {"no normalized size",
         [](TextPathLayer& l) {
             // Blob 0 is the good one, which leaves the absent normalizedSize as the sole fault.
             l.set("vectorData", obj({{"vectorNetworkBlob", uint(0)}}));
         },
         {"text path has invalid normalized size" + off},
         false},
        {"no size",
         [](TextPathLayer& l) { l.drop("size"); },
         {"text path has invalid dimensions" + off},
         false},
        {"flat network on a layer with height",
         [](TextPathLayer& l) { l.set("size", vec(20, 10)); },
         {"text path has invalid path scale" + off},
         false},
        {"layer without width",
         [](TextPathLayer& l) {
             // Width 0 over 10 gives a scale of 0. The normalized height is raised to 50 along
             // with the layer's, so the vertical scale is 1 and cannot be the cause.
             l.set("size", vec(0, 50));
             l.set("vectorData", obj({{"vectorNetworkBlob", uint(0)}, {"normalizedSize", vec(10, 50)}}));
         },
         {"text path has invalid path scale" + off},
         false},
        {"centred",
         [](TextPathLayer& l) { l.set("textAlignVertical", en("CENTER")); },
         {"text path uses unsupported vertical placement" + off},
         false},
        {"top", [](TextPathLayer& l) { l.set("textAlignVertical", en("TOP")); }, {}, true},
        {"line feed",
         [](TextPathLayer& l) {
             l.set("textData", obj({{"characters", str("one\ntwo")}}));
         },
         {"text path contains multiple lines" + off},
         false},
        {"carriage return",
         [](TextPathLayer& l) {
             // A lone carriage return counts as a line break just as a line feed does.
             l.set("textData", obj({{"characters", str("one\rtwo")}}));
         },
         {"text path contains multiple lines" + off},
         false},
        {"two start markers",
         [](TextPathLayer& l) {
             l.set("vectorData", obj({{"vectorNetworkBlob", uint(2)}, {"normalizedSize", vec(10, 0)}}));
         },
         {"text path missing or ambiguous start segment marker" + off},
         false},
        {"underlined",
         [](TextPathLayer& l) { l.set("textDecoration", en("UNDERLINE")); },
         {"text path underline or strikethrough decoration is not rendered"},
         true},
    };
    for (const Case& c : cases) {
        FigBuilder b;
        b.add(0, "DOCUMENT", std::nullopt);
        b.add(1, "CANVAS", 0, "a");
        // The order of the three blob calls fixes the indexes that the cases use, so a new blob
        // belongs after them, and the past-the-end case then needs a higher number.
        const auto good = b.blob(encode_vector_network_blob(net({{0, 0}, {10, 0}}, {seg(0, 1, kStart)})));
        b.blob({1, 2, 3});
        b.blob(encode_vector_network_blob(
            net({{0, 0}, {10, 0}, {20, 0}}, {seg(0, 1, kStart), seg(1, 2, kStart)})));
        TextPathLayer layer = text_path_layer(good);
        c.change(layer);
        b.add(5, "TEXT_PATH", 1, "a", layer.fields);
        // A second layer failing alike adds no second note.
        if (!c.path) b.add(6, "TEXT_PATH", 1, "b", layer.fields);
        const auto r = map_fig_document(b.message(), "Design", 1000);
        const json& text = r.tree["document"]["children"][0]["children"][0];
        EXPECT_EQ(text["type"], "TEXT") << c.name;
        EXPECT_EQ(r.notes, c.notes) << c.name;
        // Asserted, not expected, because the lines below read the key and need it to be there.
        ASSERT_EQ(text.contains("_figTextPath"), c.path) << c.name;
        if (c.path) {
            EXPECT_EQ(text["_figTextPath"], (json{{"d", "M0,0 L20,0"}, {"start", 0.5}, {"flip", false}}))
                << c.name;
        }
    }
}

TEST(FigTextPath, ImportedTextFollowsItsPath) {
    FigBuilder b;
    b.add(0, "DOCUMENT", std::nullopt);
    b.add(1, "CANVAS", 0, "a");
    const auto blob = b.blob(encode_vector_network_blob(net({{0, 0}, {10, 0}}, {seg(0, 1, kStart)})));
    TextPathLayer layer = text_path_layer(blob);
    // Backwards from a quarter: the start becomes 1 - 0.25 = 0.75 and the flip flag is set, as the
    // model's TextPath shows below.
    layer.set("textPathStart", obj({{"tValue", num(0.25f)}, {"forward", flag(false)}}));
    b.add(5, "TEXT_PATH", 1, "a", layer.fields);
    auto r = read_fig_file(b.file(), "design");
    ASSERT_TRUE(r) << load_error_text(r.error());
    const model::Document& doc = r->document;
    const model::Node& page = *model::node_by_id(doc, doc.pages[0]);
    const model::Node& text = *model::node_by_id(doc, page.children.at(0));
    const auto& data = *std::get<model::Text>(text.kind);
    EXPECT_EQ(data.characters, "Hi");
    EXPECT_EQ(data.path, (model::TextPath{"M0,0 L20,0", 0.75, true}));
    // Nothing was lost on the way, so there is no note.
    EXPECT_EQ(r->notes, std::vector<std::string>{});
}

}  // namespace
}  // namespace brendosta::format::fig
