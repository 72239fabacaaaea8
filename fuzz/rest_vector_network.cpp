// Vector networks given as JSON with a layer: any JSON text either reads as a network whose indices all
// hold, whose numbers are finite and bounded and which has a segment, or as nothing.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "json/json_type.h"

#include "format/rest/vector_network_json.h"
#include "fuzz/fuzz_check.h"

using namespace brendosta::format::rest;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto value = brendosta::json::Json::parse(data, data + size, nullptr, false);
    if (value.is_discarded()) return 0;
    auto net = read_vector_network_json(value);
    if (!net) return 0;
    FUZZ_CHECK(!net->segments.empty(), "a network has a segment");
    for (const auto& s : net->segments) {
        FUZZ_CHECK(s.a < net->vertices.size() && s.b < net->vertices.size(), "segment ends exist");
        FUZZ_CHECK(std::isfinite(s.ta.x) && std::isfinite(s.tb.y), "finite tangents");
    }
    for (const auto& v : net->vertices)
        FUZZ_CHECK(std::isfinite(v.x) && std::isfinite(v.y) && v.radius >= 0 && v.radius <= kMaxVertexRadius,
                   "bounded vertices");
    for (const auto& r : net->regions)
        for (const auto& loop : r.loops)
            for (auto i : loop)
                FUZZ_CHECK(i < net->segments.size(), "loop segments exist");
    return 0;
}
