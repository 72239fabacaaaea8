// Vector network blobs of `.fig` files over damaged data: decoding ends with a network whose indices
// all hold and whose coordinates are finite, or nothing; a decoded network encodes and decodes equal,
// and its JSON form reads back with the same items or is refused as a whole.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "format/fig/vector_network_blob.h"
#include "format/rest/vector_network_json.h"
#include "fuzz/fuzz_check.h"

using namespace brendosta::format::fig;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto net = decode_vector_network_blob({data, size});
    if (!net) return 0;
    for (const auto& s : net->segments)
        FUZZ_CHECK(s.start < net->vertices.size() && s.end < net->vertices.size(), "segment ends exist");
    for (const auto& v : net->vertices)
        FUZZ_CHECK(std::isfinite(v.x) && std::isfinite(v.y), "finite vertices");
    for (const auto& r : net->regions)
        for (const auto& loop : r.loops)
            for (auto i : loop)
                FUZZ_CHECK(i < net->segments.size(), "loop segments exist");
    auto again = decode_vector_network_blob(encode_vector_network_blob(*net));
    FUZZ_CHECK(again && *again == *net, "encode then decode gives the network back");
    const double sx = size > 0 ? data[0] / 16.0 : 1, sy = size > 1 ? 1e6 * data[1] : 1;
    const brendosta::json::Json form = {{"vertices", vertices_to_json(net->vertices, sx, sy, {})},
                                        {"segments", read_vector_segment_fields(net->segments, sx, sy)},
                                        {"regions", regions_to_json(net->regions)}};
    if (auto read = brendosta::format::rest::read_vector_network_json(form)) {
        FUZZ_CHECK(read->vertices.size() == net->vertices.size(), "every vertex is read");
        FUZZ_CHECK(read->segments.size() == net->segments.size(), "every segment is read");
        FUZZ_CHECK(read->regions.size() == net->regions.size(), "every region is read");
    }
    return 0;
}
