// Vector networks as damaged files may hold them: ends naming missing vertices, loops naming missing
// segments, extreme coordinates. Every operation ends; cleaning is idempotent; finite networks give finite
// paths, bounds, rounded corners and face areas.

#include <cmath>
#include <cstddef>
#include <cstdint>

#include "fuzz/byte_source.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/path_checks.h"
#include "geom/path_ops.h"
#include "model/vector_network.h"
#include "model/vector_network_faces.h"
#include "model/vector_network_paths.h"

using namespace brendosta;
using brendosta::fuzz::ByteSource;

namespace {

using brendosta::fuzz::all_finite;
using brendosta::fuzz::finite_point;

// Every vertex, handle and control point of the network finite.
bool all_finite(const model::VectorNetwork& net) {
    for (const model::Vertex& v : net.vertices)
        if (!finite_point(v.position())) return false;
    for (const model::Segment& s : net.segments) {
        if (!finite_point({s.ta.x, s.ta.y}) || !finite_point({s.tb.x, s.tb.y})) return false;
        // The sum needs its own test: 1e308 and 1e308 are finite doubles, but together they
        // overflow to infinity. valid_vertex comes first because a missing end has no point to add
        // to.
        if (net.valid_vertex(s.a) && !finite_point(net.point(s.a) + s.ta)) return false;
        if (net.valid_vertex(s.b) && !finite_point(net.point(s.b) + s.tb)) return false;
    }
    return true;
}

// Builds a possibly damaged network and reports through finite_input whether its geometry is
// finite. The flag is only ever lowered here, so the caller has to pass it in as true.
model::VectorNetwork network_from(ByteSource& in, bool& finite_input) {
    model::VectorNetwork net;
    const std::size_t vertices = in.below(13);
    for (std::size_t i = 0; i < vertices; ++i) {
        model::Vertex v = model::new_vertex({in.number(), in.number()});
        if (in.below(4) == 0) v.radius = in.number();
        if (in.below(4) == 0) v.mirror = static_cast<model::VertexMirroring>(in.below(3));
        // The radius counts as well, because the result of rounding the corners is held to this
        // flag.
        finite_input = finite_input && finite_point(v.position()) && std::isfinite(v.radius);
        net.vertices.push_back(v);
    }
    const std::size_t segments = in.below(25);
    for (std::size_t i = 0; i < segments; ++i) {
        model::Segment s;
        s.a = in.below(vertices + 2);  // now and then a missing vertex
        s.b = in.below(vertices + 2);
        if (in.below(2) == 0) {
            s.ta = {in.number(), in.number()};
            s.tb = {in.number(), in.number()};
        }
        // Finite geometry means finite control points too: a vertex and its handle may each be finite
        // while their sum is not.
        if (s.a < vertices) finite_input = finite_input && finite_point(net.vertices[s.a].position() + s.ta);
        if (s.b < vertices) finite_input = finite_input && finite_point(net.vertices[s.b].position() + s.tb);
        net.segments.push_back(s);
    }
    const std::size_t regions = in.below(4);
    for (std::size_t i = 0; i < regions; ++i) {
        model::Region r;
        r.winding = in.below(2) == 0 ? model::WindingRule::nonZero : model::WindingRule::evenOdd;
        const std::size_t loops = 1 + in.below(2);
        for (std::size_t l = 0; l < loops; ++l) {
            model::SegmentLoop loop;
            // A loop may be empty, repeat a segment, or name one of the two indices past the last.
            const std::size_t n = in.below(9);
            for (std::size_t k = 0; k < n; ++k)
                loop.push_back(in.below(segments + 2));
            r.loops.push_back(loop);
        }
        net.regions.push_back(r);
    }
    return net;
}

}  // namespace

// Runs the queries on the network both as drawn and after cleaning, then tests faces and the paint
// bucket on the cleaned one alone. For non-finite input the geometry calls still run, but their
// values are not judged.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    ByteSource in(data, size);
    bool finite_input = true;
    model::VectorNetwork net = network_from(in, finite_input);
    // One point serves the containment, region, fillable area and bucket calls, so their answers
    // concern the same place. It does not lower finite_input.
    const geom::Point probe{in.number(), in.number()};

    // The copy holds its vertices and segments in other memory, so a hash that took in addresses
    // would differ here.
    FUZZ_CHECK(model::vector_network_hash(net) == model::vector_network_hash(model::VectorNetwork(net)),
               "the hash depends on the network only");
    // Cleaning works on a copy, as the uncleaned network is still needed for the loop below.
    model::VectorNetwork clean = net;
    model::sanitize_vector_network(clean);
    model::VectorNetwork twice = clean;
    model::sanitize_vector_network(twice);
    FUZZ_CHECK(twice == clean, "cleaning a clean network changes nothing");

    for (const model::VectorNetwork* n : {&net, &clean}) {
        geom::Path path = model::vector_network_path(*n);
        geom::Path fill = model::vector_network_fill_path(*n);
        (void)model::vector_network_stroke_subpaths(*n);
        (void)model::vector_network_contains(*n, probe.x, probe.y);
        (void)model::region_at_point(*n, probe.x, probe.y);
        // Each region is tried, including those whose loops are empty or name missing segments.
        for (std::uint64_t r = 0; r < n->regions.size(); ++r) {
            (void)model::region_path(*n, r);
            (void)model::region_vertices(*n, r);
        }
        for (std::uint64_t v = 0; v < n->vertices.size(); ++v)
            (void)model::segment_ends_at_vertex(*n, v);
        // May come back empty, in which case there is nothing to check for finiteness.
        const auto rounded = model::round_vector_network_corners(*n);
        if (finite_input) {
            if (rounded) FUZZ_CHECK(all_finite(*rounded), "rounding a finite network keeps it finite");
            FUZZ_CHECK(all_finite(path), "a finite network has a finite path");
            FUZZ_CHECK(all_finite(fill), "a finite network has a finite fill");
            if (auto box = model::vector_network_bounds(*n))
                FUZZ_CHECK(std::isfinite(box->x0) && std::isfinite(box->x1) && std::isfinite(box->y0) &&
                               std::isfinite(box->y1),
                           "a finite network has finite bounds");
        }
    }

    for (const model::NetworkFace& face : model::vector_network_faces(clean)) {
        // Only NaN is ruled out, not infinity: coordinates of 1e200 are finite, yet their product
        // overflows a double.
        if (finite_input) FUZZ_CHECK(!std::isnan(face.area), "a face of a finite network has an area");
    }
    // Asked of the cleaned network, while the bucket paints a copy of it, so both answers start
    // from the same state.
    const bool fillable = model::fillable_area_at(clean, probe).has_value();
    model::VectorNetwork bucket = clean;
    const std::uint8_t painted =
        model::paint_bucket(bucket, probe.x, probe.y, static_cast<std::uint8_t>(in.below(3)));
    // Holds in both directions: a miss where an area is fillable fails, and so does painting where
    // none is.
    FUZZ_CHECK(fillable == (painted != model::kPaintBucketMissed),
               "the bucket paints exactly where a fillable area is");
    return 0;
}
