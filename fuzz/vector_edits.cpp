// The edits of vector edit mode on networks as damaged files and clients may hand them over: ends naming
// missing vertices, loops naming missing segments, extreme coordinates, and index lists and handle lists
// read leniently from parameters. Every edit ends; on a clean network every edit leaves it clean (every
// segment end and loop entry in range, no loop under two segments).

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/vector/vector_edit.h"
#include "fuzz/byte_source.h"
#include "fuzz/fuzz_check.h"
#include "json/value.h"
#include "model/vector_network.h"
#include "model/vector_network_edit.h"

using namespace brendosta;
using brendosta::fuzz::ByteSource;

namespace {

// Draws a network that may be damaged, passes it through sanitize_vector_network, and then applies
// up to six drawn edits to it. Whether the sanitized network is clean is recorded once before the
// edits, and only a clean start obliges each edit to leave it clean. In between, a JSON list of
// mixed values goes through the parameter readers, which work apart from the network. All choices
// come from one ByteSource, so a change in the order of draws changes what a saved input does.
model::VectorNetwork network_from(ByteSource& in) {
    model::VectorNetwork net;
    // May be zero; the segment ends are then drawn as 0 or 1, and both name missing vertices.
    const std::size_t vertices = in.below(13);
    for (std::size_t i = 0; i < vertices; ++i) {
        model::Vertex v = model::new_vertex({in.number(), in.number()});
        if (in.below(4) == 0) v.mirror = static_cast<model::VertexMirroring>(in.below(3));
        net.vertices.push_back(v);
    }
    const std::size_t segments = in.below(25);
    for (std::size_t i = 0; i < segments; ++i) {
        model::Segment s;
        // Reaches two past the last vertex: with 4 vertices the ends run from 0 to 5, and 4 and 5
        // are missing.
        s.a = in.below(vertices + 2);
        s.b = in.below(vertices + 2);
        if (in.below(2) == 0) {
            s.ta = {in.number(true), in.number()};
            s.tb = {in.number(), in.number(true)};
        }
        net.segments.push_back(s);
    }
    const std::size_t regions = in.below(4);
    for (std::size_t i = 0; i < regions; ++i) {
        model::Region r;
        const std::size_t loops = 1 + in.below(2);
        for (std::size_t l = 0; l < loops; ++l) {
            model::SegmentLoop loop;
            // A loop has 0 to 8 entries, which may repeat a segment or name one of two indices
            // past the last.
            const std::size_t n = in.below(9);
            for (std::size_t k = 0; k < n; ++k)
                loop.push_back(in.below(segments + 2));
            r.loops.push_back(loop);
        }
        net.regions.push_back(r);
    }
    return net;
}

bool clean(const model::VectorNetwork& net) {
    for (const model::Segment& s : net.segments)
        if (!net.valid_vertex(s.a) || !net.valid_vertex(s.b)) return false;
    for (const model::Region& r : net.regions)
        for (const model::SegmentLoop& loop : r.loops)
            for (std::uint64_t i : loop)
                if (!net.valid_segment(i)) return false;
    return true;
}

// Gives 0 to 5 indices in no order, possibly repeated. The top three values are out of range: for
// below = 4 the draw runs from 0 to 6, and 4, 5 and 6 name nothing.
std::vector<std::uint64_t> list_from(ByteSource& in, std::size_t below) {
    std::vector<std::uint64_t> out(in.below(6));
    for (std::uint64_t& v : out)
        v = in.below(below + 3);
    return out;
}

// Makes one list entry of a drawn JSON type, so that a single list can mix usable entries with
// ones a reader has to pass over or refuse.
json::Json entry_from(ByteSource& in) {
    switch (in.below(5)) {
        case 0:
            return json::json_f64(in.number(true));
        case 1:
            // Draws 0 to 9 give a digit, while 10 and 11 give the next characters, ':' and ';', so
            // strings that are almost numbers occur too.
            return std::string(1, static_cast<char>('0' + in.below(12)));
        case 2:
            return in.below(2) == 0;
        case 3:
            // A number with a boolean, the same pairing that a HandleRef is made from in the steps
            // below.
            return json::Json::array({json::json_f64(in.number()), in.below(2) == 0});
        default:
            return json::Json();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteSource in(data, size);
    model::VectorNetwork net = network_from(in);
    model::sanitize_vector_network(net);
    // Taken before the edits, because afterwards a network that was unclean from the start could
    // not be told from one that an edit spoiled.
    const bool start_clean = clean(net);

    json::Json params = json::Json::object();
    json::Json list = json::Json::array();
    for (std::size_t i = in.below(8); i > 0; --i)
        list.push_back(entry_from(in));
    // Both keys get the same list, so each reader also meets entries shaped for the other.
    params["vertices"] = list;
    params["handles"] = list;
    // A refused list passes; the bound applies to the indices of an accepted one.
    if (auto l = engine::index_list_param(params, "vertices"))
        for (std::uint64_t v : *l)
            FUZZ_CHECK(v < 1000000000, "an index from a list is below 1e9");
    (void)engine::handle_list_param(params);

    const std::size_t steps = 1 + in.below(6);
    for (std::size_t step = 0; step < steps && !in.empty(); ++step) {
        // Read again on each step, since the edit before may have added or removed vertices and
        // segments.
        const std::size_t nv = net.vertices.size();
        const std::size_t ns = net.segments.size();
        switch (in.below(12)) {
            case 0:
                (void)model::split_segment_at(net, in.below(ns + 2), in.number(true));
                break;
            case 1:
                // The two indices may be equal, so merging a vertex with itself is covered, as are
                // missing vertices.
                model::merge_vertices(net, in.below(nv + 2), in.below(nv + 2));
                break;
            case 2:
                model::delete_vertices(net, list_from(in, nv), in.below(2) == 0);
                break;
            case 3:
                model::delete_segments(net, list_from(in, ns));
                break;
            case 4:
                (void)model::connect_vertices(net, list_from(in, nv), in.below(2) == 0);
                break;
            case 5:
                model::bend_segment(net, in.below(ns + 2), in.number(), in.number(), in.number());
                break;
            case 6:
                // The six matrix entries are drawn freely, so nothing makes the transform
                // invertible or keeps its results small.
                model::transform_vertices(net, list_from(in, nv),
                                          geom::Affine{in.number(), in.number(), in.number(), in.number(),
                                                       in.number(), in.number()});
                break;
            case 7:
                (void)model::erase_at_point(net, in.number(), in.number(), in.number(true));
                break;
            case 8:
                (void)model::disconnect_vertex(net, in.below(nv + 2));
                break;
            case 9:
                (void)model::cut_along_line(net, {in.number(), in.number()}, {in.number(), in.number()});
                break;
            case 10: {
                const std::vector<model::HandleRef> handles{{in.below(ns + 2), in.below(2) == 0}};
                model::move_handles(net, handles, in.number(true), in.number(), in.below(2) == 0);
                break;
            }
            default: {
                const auto groups = model::connected_vertex_groups(net);
                // Later steps go on with just the extracted group. The test for no groups comes
                // first, as a network without any leaves nothing to pick from.
                if (!groups.empty()) net = model::extract_vertices(net, groups[in.below(groups.size())]);
                break;
            }
        }
        if (start_clean) FUZZ_CHECK(clean(net), "an edit keeps a clean network clean");
    }
    return 0;
}
