// The vector network operations of the edit commands on networks as clients and damaged files hand them
// over: every operation ends, a clean network stays clean (segment ends and loop entries in range), the
// returned indices name vertices of the network, and non-finite input changes nothing.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

#include "fuzz/byte_source.h"
#include "fuzz/fuzz_check.h"
#include "model/vector_network.h"
#include "model/vector_network_edit.h"

using namespace brendosta;
using brendosta::fuzz::ByteSource;

namespace {

// Runs a chain of up to 24 edit operations on one small vector network, both built from the same
// fuzz bytes. network_from draws a start whose segment ends and loop entries are in range, and the
// entry point then picks an operation and its arguments for each step. The network is carried from
// step to step, so an edit also meets what earlier edits left behind. Index arguments may lie one
// past the end, while clean() must still hold after each step.
model::VectorNetwork network_from(ByteSource& in) {
    model::VectorNetwork net;
    // At least one vertex, because the segment ends are drawn below this count and need a valid
    // index to land on.
    const std::size_t vertices = 1 + in.below(10);
    for (std::size_t i = 0; i < vertices; ++i) {
        model::Vertex v = model::new_vertex({in.number(), in.number()});
        if (in.below(4) == 0) v.mirror = static_cast<model::VertexMirroring>(in.below(3));
        net.vertices.push_back(v);
    }
    const std::size_t segments = in.below(16);
    for (std::size_t i = 0; i < segments; ++i) {
        model::Segment s;
        // The two ends are drawn independently, so a segment may start and end at the same vertex
        // and two segments may join the same pair.
        s.a = in.below(vertices);
        s.b = in.below(vertices);
        if (in.below(2) == 0) {
            s.ta = {in.number(), in.number()};
            s.tb = {in.number(), in.number()};
        }
        net.segments.push_back(s);
    }
    // The one region names every segment once in index order, whether or not they meet end to end,
    // so its loop need not be a closed outline.
    if (segments > 0 && in.below(2) == 0) {
        model::Region r;
        model::SegmentLoop loop;
        for (std::size_t k = 0; k < segments; ++k)
            loop.push_back(k);
        r.loops.push_back(loop);
        net.regions.push_back(r);
    }
    return net;
}

// Looks at indices alone: coordinates may be infinite or NaN and a loop may be disconnected, and
// the network still counts as clean.
bool clean(const model::VectorNetwork& net) {
    for (const model::Segment& s : net.segments)
        if (!net.valid_vertex(s.a) || !net.valid_vertex(s.b)) return false;
    for (const model::Region& r : net.regions)
        for (const model::SegmentLoop& loop : r.loops)
            for (std::uint64_t i : loop)
                if (!net.valid_segment(i)) return false;
    return true;
}

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteSource in(data, size);
    model::VectorNetwork net = network_from(in);
    for (int step = 0; step < 24 && !in.empty(); ++step) {
        // Counts from before the edit, used to draw arguments: with nv = 5, below(nv + 1) gives 0
        // to 5, and 5 names no vertex.
        const std::size_t nv = net.vertices.size();
        const std::size_t ns = net.segments.size();
        // Reads the vertex count when it is called, not when it is made, so returned indices are
        // measured against the network after the edit, which may have changed its size.
        auto in_range = [&](std::uint64_t v) {
            FUZZ_CHECK(v < net.vertices.size(), "vertex index in range");
        };
        switch (in.below(10)) {
            case 0:
                for (const auto& [v, twin] :
                     model::cut_along_line(net, {in.number(), in.number()}, {in.number(), in.number()})) {
                    in_range(v);
                    in_range(twin);
                }
                break;
            case 1:
                // An empty result is accepted, since the segment index may be one past the end.
                if (auto pair = model::cut_segment_at(net, in.below(ns + 1), in.number(true))) {
                    in_range(pair->first);
                    in_range(pair->second);
                }
                break;
            case 2:
                for (std::uint64_t v : model::disconnect_vertex(net, in.below(nv + 1)))
                    in_range(v);
                break;
            case 3:
                model::set_segment_tangent(net, {in.below(ns + 1), in.below(2) == 0}, in.number(),
                                           in.number(), in.below(2) == 0);
                break;
            case 4: {
                // Both references may name the same segment, differing then only in their flag.
                const std::vector<model::HandleRef> handles{{in.below(ns + 1), true},
                                                            {in.below(ns + 1), false}};
                model::move_handles(net, handles, in.number(), in.number(), in.below(2) == 0);
                break;
            }
            case 5:
                model::smooth_vertex(net, in.below(nv + 1));
                break;
            case 6:
                model::pull_handles(net, in.below(nv + 1), {in.number(), in.number()});
                break;
            case 7: {
                // The list may hold the same vertex twice, or an index one past the end.
                const std::vector<std::uint64_t> vertices{in.below(nv + 1), in.below(nv + 1)};
                model::apply_vertex_mirroring(net, vertices,
                                              static_cast<model::VertexMirroring>(in.below(3)));
                break;
            }
            case 8:
                model::normalize_region_loops(net);
                break;
            default: {
                // Non-finite input leaves the network exactly as it was.
                const model::VectorNetwork before = net;
                // In each of these calls a NaN stands beside a finite second coordinate, so one
                // bad coordinate has to be enough to stop the edit.
                model::set_segment_tangent(net, {in.below(ns + 1), true}, kNaN, 1, false);
                model::pull_handles(net, in.below(nv + 1), {kNaN, 1});
                (void)model::cut_along_line(net, {kNaN, 0}, {1, 1});
                model::move_handles(net, std::vector<model::HandleRef>{{0, true}}, kNaN, 0, false);
                // A network already holding a NaN (from huge numbers) does not equal itself.
                if (before == before) FUZZ_CHECK(net == before, "non-finite input changes nothing");
                break;
            }
        }
        // Checked after each step rather than once at the end, so a failure belongs to the
        // operation that just ran.
        FUZZ_CHECK(clean(net), "the network stays clean");
    }
    return 0;
}
