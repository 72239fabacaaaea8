/*
 * Checks the binary network format and its JSON form. The first tests encode a small triangle,
 * damage one property at a time and expect the decoder to return nothing. The later ones compare
 * the JSON pieces with literal documents, then run random networks through two paths: pieces to
 * JSON to the model reader, and direct_network straight to the model. Both paths must end in equal
 * model networks, so a change to a field mapping has to be made in both.
 */
#include <gtest/gtest.h>

#include <limits>

#include "format/fig/vector_network_blob.h"

namespace brendosta::format::fig {
namespace {

// Vertices are x, y, style; segments are the two tangents, start, end, style; regions are loops,
// style, winding flag. Loop entries index segments, not vertices. The coordinates, 8.5 included,
// are exact as 32-bit floats, so the round trip can be compared for equality.
FigVectorNetwork triangle() {
    FigVectorNetwork n;
    n.vertices = {{0, 0, 0}, {10, 0, 2}, {5, 8.5, 0}};
    n.segments = {{0, 0, 1, -1, 0, 1, 0}, {0, 0, 0, 0, 1, 2, 0}, {0, 0, 0, 0, 2, 0, 4}};
    n.regions = {{{{0, 1, 2}}, 3, true}, {{{2}}, 3, false}};
    return n;
}

TEST(FigVectorNetwork, RoundTripAndRegionWords) {
    const auto bytes = encode_vector_network_blob(triangle());
    auto back = decode_vector_network_blob(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, triangle());
    // Encoding the decoded value again must give identical bytes, which also catches a field that
    // is read and written in the wrong place.
    EXPECT_EQ(encode_vector_network_blob(*back), bytes);
    // The first region's word is 7 (style 3, non-zero), the second's 6.
    const std::size_t regions_at = 12 + 12 * 3 + 28 * 3;
    EXPECT_EQ(bytes[regions_at], 7);
    // Bytes after the last region are ignored rather than refused.
    auto with_tail = bytes;
    with_tail.push_back(0xEE);
    EXPECT_EQ(decode_vector_network_blob(with_tail), triangle());
}

TEST(FigVectorNetwork, RefusesWhatDoesNotHold) {
    auto bad_end = triangle();
    // Three vertices make 0 to 2 the valid ends, so 3 is the first value out of range. The encoder
    // does no checking, which is what lets it build these bad blobs.
    bad_end.segments[2].end = 3;
    EXPECT_FALSE(decode_vector_network_blob(encode_vector_network_blob(bad_end)));
    auto bad_loop = triangle();
    // Likewise the first index past the three segments.
    bad_loop.regions[0].loops[0].push_back(3);
    EXPECT_FALSE(decode_vector_network_blob(encode_vector_network_blob(bad_loop)));
    auto not_finite = triangle();
    not_finite.vertices[1].x = std::numeric_limits<double>::infinity();
    EXPECT_FALSE(decode_vector_network_blob(encode_vector_network_blob(not_finite)));

    // Too many vertices, whatever follows.
    std::vector<std::uint8_t> many = {0x41, 0x0D, 0x03, 0, 0, 0, 0, 0, 0, 0, 0, 0};  // 200,001
    // The buffer is filled to the full length for 200,001 zeroed vertices, so the refusal comes
    // from the count and not from missing bytes.
    many.resize(12 + 12 * 200001, 0);
    EXPECT_FALSE(decode_vector_network_blob(many));
    // One byte short of the 12-byte header.
    EXPECT_FALSE(decode_vector_network_blob(std::vector<std::uint8_t>(11, 0)));

    // 150,000 indices in each of two regions pass the limit together.
    FigVectorNetwork big;
    big.vertices = {{0, 0, 0}};
    // One segment from vertex 0 to itself keeps all the zero indices below valid, leaving the
    // index total as the sole reason to refuse.
    big.segments = {{0, 0, 0, 0, 0, 0, 0}};
    big.regions = {{{std::vector<std::uint32_t>(150000, 0)}, 0, false}};
    EXPECT_TRUE(decode_vector_network_blob(encode_vector_network_blob(big)));
    big.regions.push_back(big.regions[0]);
    EXPECT_FALSE(decode_vector_network_blob(encode_vector_network_blob(big)));
}

}  // namespace
}  // namespace brendosta::format::fig

#include <random>

#include "format/fig/map/tests/fig_builder.h"
#include "format/rest/vector_network_json.h"
#include "model/json/import_support.h"

namespace brendosta::format::fig {
namespace {

using namespace testing;
using json = brendosta::json::Json;

TEST(FigVectorNetworkJson, ItemsInTheDocumentForm) {
    // Style 0 means no style, so this entry must be ignored although the table holds it and its
    // radius is positive.
    const KiwiValue zero = obj({{"styleID", uint(0)}, {"cornerRadius", num(9)}});
    // One name is given as an enum and the other as a string; both must be understood.
    const KiwiValue full = obj({{"styleID", uint(2)},
                                {"cornerRadius", num(4)},
                                {"handleMirroring", en("ANGLE_AND_LENGTH")},
                                {"strokeJoin", str("BEVEL")}});
    // Values that must leave their keys out: a negative radius, an unknown mirroring name, and a
    // join name in the wrong case.
    const KiwiValue odd = obj({{"styleID", uint(3)},
                               {"cornerRadius", num(-2)},
                               {"handleMirroring", en("SIDEWAYS")},
                               {"strokeJoin", en("Round")}});
    const FigStyleTable table = {{0, &zero}, {2, &full}, {3, &odd}};
    // Style 7 is absent from the table and gives a plain vertex. The last x overflows when
    // multiplied by 10 and must become null, while its y is still written as -0.5.
    const std::vector<FigVertex> vertices = {{1, 2, 0}, {1, 2, 2}, {1, 2, 3}, {1, 2, 7}, {1e308, -1, 0}};
    EXPECT_EQ(vertices_to_json(vertices, 10, 0.5, table),
              json::parse(
                  R"([{"x": 10.0, "y": 1.0}, {"x": 10.0, "y": 1.0, "radius": 4.0, "mirror": "angleAndLength",
                  "join": "bevel"}, {"x": 10.0, "y": 1.0}, {"x": 10.0, "y": 1.0}, {"x": null, "y": -0.5}])"));
    // With scales 2 and 3 the start tangent (1, 2) becomes (2, 6) and the end tangent (3, 4)
    // becomes (6, 12). The segment's style 5 does not appear in the output.
    const std::vector<FigSegment> segments = {{1, 2, 3, 4, 0, 1, 5}};
    EXPECT_EQ(read_vector_segment_fields(segments, 2, 3),
              json::parse(R"([{"a": 0, "b": 1, "ta": [2.0, 6.0], "tb": [6.0, 12.0]}])"));
    const std::vector<FigRegion> regions = {{{{0, 1}, {2}}, 3, true}, {{{4}}, 3, false}};
    EXPECT_EQ(
        regions_to_json(regions),
        json::parse(
            R"([{"loops": [[0, 1], [2]], "winding": "nonZero"}, {"loops": [[4]], "winding": "evenOdd"}])"));
}

// The conversion the map made before it went through the JSON form: straight to the model network.
model::VectorNetwork direct_network(const FigVectorNetwork& net, double sx, double sy,
                                    const FigStyleTable& table) {
    model::VectorNetwork out;
    for (const FigVertex& v : net.vertices) {
        model::Vertex m;
        m.x = v.x * sx;
        m.y = v.y * sy;
        // The same lookup rule as in vertices_to_json: style 0 and unknown styles leave the vertex
        // at its defaults.
        auto it = v.style_id == 0 ? table.end() : table.find(v.style_id);
        if (it != table.end()) {
            const KiwiValue& e = *it->second;
            if (const KiwiValue* r = model::json::kiwi_field(e, "cornerRadius"))
                if (auto n = model::json::kiwi_number(*r); n && *n > 0) m.radius = *n;
            const KiwiValue* mirror = model::json::kiwi_field(e, "handleMirroring");
            // A missing field gives an empty optional, which equals none of the names below, so
            // the default mirroring stays.
            const auto name = mirror ? model::json::kiwi_name(*mirror) : std::nullopt;
            if (name == "NONE") m.mirror = model::VertexMirroring::none;
            if (name == "ANGLE") m.mirror = model::VertexMirroring::angle;
            if (name == "ANGLE_AND_LENGTH") m.mirror = model::VertexMirroring::angleAndLength;
            const KiwiValue* join = model::json::kiwi_field(e, "strokeJoin");
            const auto j = join ? model::json::kiwi_name(*join) : std::nullopt;
            if (j == "MITER") m.join = model::StrokeJoin::miter;
            if (j == "BEVEL") m.join = model::StrokeJoin::bevel;
            if (j == "ROUND") m.join = model::StrokeJoin::round;
        }
        out.vertices.push_back(m);
    }
    for (const FigSegment& s : net.segments)
        out.segments.push_back({s.start,
                                s.end,
                                {s.start_tangent_x * sx, s.start_tangent_y * sy},
                                {s.end_tangent_x * sx, s.end_tangent_y * sy}});
    for (const FigRegion& r : net.regions) {
        model::Region m;
        m.winding = r.non_zero ? model::WindingRule::nonZero : model::WindingRule::evenOdd;
        for (const auto& loop : r.loops)
            m.loops.emplace_back(loop.begin(), loop.end());
        out.regions.push_back(std::move(m));
    }
    return out;
}

TEST(FigVectorNetworkJson, ReadsBackAsTheDirectConversionDid) {
    const KiwiValue round =
        obj({{"styleID", uint(1)}, {"cornerRadius", num(3)}, {"strokeJoin", en("ROUND")}});
    const KiwiValue mirror = obj({{"styleID", uint(2)}, {"handleMirroring", en("ANGLE")}});
    const KiwiValue miter =
        obj({{"styleID", uint(3)}, {"strokeJoin", str("MITER")}, {"handleMirroring", en("NONE")}});
    const FigStyleTable table = {{1, &round}, {2, &mirror}, {3, &miter}};
    // The fixed seed makes a build repeat the same networks on each run, so the printed round_no
    // is enough to find a failing case again.
    std::mt19937 rng(7);
    // Draws from 0 to n - 1. n must be at least 1, since n - 1 would wrap around at 0.
    auto pick = [&](std::uint32_t n) { return std::uniform_int_distribution<std::uint32_t>(0, n - 1)(rng); };
    // Rounding to float leaves enough spare bits in a double for the products with the scales
    // below to be exact.
    auto coordinate = [&] {
        return static_cast<float>(std::uniform_real_distribution<double>(-500, 500)(rng));
    };
    for (int round_no = 0; round_no < 300; ++round_no) {
        FigVectorNetwork net;
        // At least one vertex and one segment, so that pick(nv) and pick(ns) have a valid range
        // and the indices they give exist.
        const std::uint32_t nv = 1 + pick(12), ns = 1 + pick(12);
        for (std::uint32_t i = 0; i < nv; ++i)
            net.vertices.push_back({coordinate(), coordinate(), pick(5)});  // style 4 is not in the table
        for (std::uint32_t i = 0; i < ns; ++i)
            net.segments.push_back(
                {coordinate(), coordinate(), coordinate(), coordinate(), pick(nv), pick(nv), 0});
        // Zero to two regions, each with one or two loops of one to four segment indices. The
        // loops need not be connected, and an index may repeat.
        for (std::uint32_t r = pick(3); r > 0; --r) {
            FigRegion region;
            region.non_zero = pick(2) == 1;
            for (std::uint32_t l = 1 + pick(2); l > 0; --l) {
                std::vector<std::uint32_t> loop;
                for (std::uint32_t k = 1 + pick(4); k > 0; --k)
                    loop.push_back(pick(ns));
                region.loops.push_back(std::move(loop));
            }
            net.regions.push_back(std::move(region));
        }
        // Scales run from 0.25 to 2.0 in quarter steps, drawn separately so that a mix-up of the
        // two axes shows.
        const double sx = 0.25 * (1 + pick(8)), sy = 0.25 * (1 + pick(8));
        const json form = {{"vertices", vertices_to_json(net.vertices, sx, sy, table)},
                           {"segments", read_vector_segment_fields(net.segments, sx, sy)},
                           {"regions", regions_to_json(net.regions)}};
        const auto read = rest::read_vector_network_json(form);
        // Stops the test here when nothing was read, because the next line dereferences the
        // result.
        ASSERT_TRUE(read) << round_no;
        EXPECT_EQ(*read, direct_network(net, sx, sy, table)) << round_no;
    }
}

}  // namespace
}  // namespace brendosta::format::fig
