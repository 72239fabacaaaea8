/*
 * Checks how vector networks given as JSON are read, first alone and then as part of a layer. The
 * first test calls the reader directly and compares the segment count and the first vertex's
 * radius, or expects a refusal. The second imports a whole document, where a layer has both a
 * network and an outline, and tells from the resulting network which of them was used.
 */
#include <gtest/gtest.h>

#include "format/rest/rest_file.h"
#include "format/rest/vector_network_json.h"
#include "model/tree.h"

namespace brendosta::format::rest {
namespace {

using json = brendosta::json::Json;

// Coordinates are taken as JSON and not as numbers so that a case can pass null.
json vertex(json x, json y, double radius = 0) {
    return {{"x", std::move(x)}, {"y", std::move(y)}, {"radius", radius}};
}
json segment(int a, int b, json ta = {0, 0}) {
    return {{"a", a}, {"b", b}, {"ta", std::move(ta)}, {"tb", {0, 0}}};
}
json network(json vertices, json segments, json regions = json::array()) {
    return {{"vertices", std::move(vertices)},
            {"segments", std::move(segments)},
            {"regions", std::move(regions)}};
}
// Segments in braces are an array whatever their count: some compilers take a braced list of one value
// for a copy of that value.
json network(json vertices, std::initializer_list<json> segments) {
    json list = json::array();
    for (const json& s : segments)
        list.push_back(s);
    return network(std::move(vertices), std::move(list));
}

TEST(RestVectorNetworkJson, BoundsRadiiAndSegmentsOfMissingVertices) {
    // The first radius, 2e6, lies between the clamp of 1e6 and the coordinate bound of 1e7, so it
    // is lowered to 1e6. The 2e7 used in a later case is past both and refuses the network.
    const json triangle = json::array({vertex(0, 0, 2e6), vertex(10, 0), vertex(0, 10)});
    struct Case {
        const char* what;
        json value;
        std::optional<std::size_t> segments;  // none: refused
        double first_radius = 0;
    };
    // The triangle has vertices 0 to 2. Segment 1-5 is dropped and leaves one, while 4-5 on its
    // own leaves none, which refuses the whole network.
    const Case cases[] = {
        {"a triangle, its radius clamped",
         network(triangle, {segment(0, 1), segment(1, 2), segment(2, 0)},
                 {{{"loops", {{0, 1, 2}}}, {"winding", "nonZero"}}}),
         3, 1e6},
        {"a segment to a missing vertex is dropped", network(triangle, {segment(0, 1), segment(1, 5)}), 1,
         1e6},
        {"no segment left", network(triangle, {segment(4, 5)}), std::nullopt},
        {"no segments", network(triangle, json::array()), std::nullopt},
        {"a coordinate too far", network({vertex(2e7, 0), vertex(0, 0)}, {segment(0, 1)}), std::nullopt},
        {"a tangent too long", network({vertex(0, 0), vertex(1, 0)}, {segment(0, 1, {1e8, 0})}),
         std::nullopt},
        {"a radius too large", network({vertex(0, 0, 2e7), vertex(1, 0)}, {segment(0, 1)}), std::nullopt},
        {"a null coordinate", network({vertex(nullptr, 0), vertex(1, 0)}, {segment(0, 1)}), std::nullopt},
        {"not a network", "M 0 0", std::nullopt},
    };
    for (const Case& c : cases) {
        auto read = read_vector_network_json(c.value);
        // Past this check a network that was read also has an expected count, so both can be
        // dereferenced below.
        ASSERT_EQ(read.has_value(), c.segments.has_value()) << c.what;
        if (!read) continue;
        EXPECT_EQ(read->segments.size(), *c.segments) << c.what;
        EXPECT_EQ(read->vertices[0].radius, c.first_radius) << c.what;
    }
}

TEST(RestVectorNetworkJson, ALayersNetworkComesBeforeItsOutlines) {
    // Lays the extra fields over a vector layer that has a triangle outline, imports it, and
    // returns the layer's network with the notes. The check inside is EXPECT because ASSERT can't
    // be used in a function that returns a value.
    auto import_vector = [](json extra) {
        json v = {{"type", "VECTOR"},
                  {"relativeTransform", {{1, 0, 0}, {0, 1, 0}}},
                  {"fillGeometry", {{{"path", "M 0 0 L 5 0 L 5 5 Z"}, {"windingRule", "NONZERO"}}}}};
        v.update(extra);
        json tree = {
            {"document", {{"type", "DOCUMENT"}, {"children", {{{"type", "CANVAS"}, {"children", {v}}}}}}}};
        auto r = import_rest_api_json(tree, nullptr, {});
        EXPECT_TRUE(r);
        const auto page = model::node_by_id(r->document, r->document.pages[0]);
        const auto layer = model::node_by_id(r->document, page->children[0]);
        return std::pair{std::get<model::Vector>(layer->kind).network, r->notes};
    };
    // The x of 7 occurs nowhere in the outline, whose coordinates stop at 5, so finding it shows
    // that the network was used.
    const json line = network({vertex(0, 0), vertex(7, 0)}, {segment(0, 1)});
    const std::string refused = "invalid or oversized vector networks import as outlines";
    {
        auto [net, notes] = import_vector({{"vectorNetwork", line}});
        EXPECT_EQ(net.vertices.size(), 2u);
        EXPECT_EQ(net.vertices[1].x, 7);
        EXPECT_TRUE(notes.empty());
    }
    // A reference outside the table wins over a network that reads; both fall back to the outline.
    for (const json& extra : {json{{"vectorNetworkRef", 3}, {"vectorNetwork", line}},
                              json{{"vectorNetwork", network({vertex(0, 0)}, json::array())}}}) {
        auto [net, notes] = import_vector(extra);
        // The outline has two drawn lines and the closing one, hence three segments; the line
        // network would give one.
        EXPECT_EQ(net.segments.size(), 3u) << extra;
        EXPECT_EQ(notes, std::vector<std::string>{refused}) << extra;
    }
}

}  // namespace
}  // namespace brendosta::format::rest
