/*
 * Converts a vector network, its vertices, segments and regions, between JSON and the model.
 * Reading follows the record tables, with the network's lists handing each entry to the codec of
 * its own record. Writing has two hand-written sets of functions, one building a Json tree and one
 * streaming text, each with a function per record that the next larger record calls. The tables
 * and both sets name the same keys and have to change together. The two sets differ on numbers
 * that are not finite: null in the tree, 0 in the text.
 */
#include "model/json/vector_network_codec.h"

#include <array>
#include <utility>

#include "json/name_table.h"
#include "json/record.h"
#include "json/scalars.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/enums.h"

namespace brendosta::model::json {

namespace {

using MirrorCodec = OptCodec<UnitEnumCodec<VertexMirroring, kHandleMirroringTable>>;
using CapCodec = OptCodec<UnitEnumCodec<StrokeCap, kStrokeCapTable>>;
using JoinCodec = OptCodec<UnitEnumCodec<StrokeJoin, kStrokeJoinTable>>;
using WindingCodec = UnitEnumCodec<WindingRule, kWindingRuleTable>;

// A tangent: the frame's pair of numbers as a vector.
struct TangentCodec {
    using Value = geom::Vec2;
    static CodecResult<Value> from_value(const Json& v) { return vec(PairCodec::from_value(v)); }
    static CodecResult<Value> from_buffered(const BufferedValue& v) {
        return vec(PairCodec::from_buffered(v));
    }
    static CodecResult<Value> from_text(TextReader& r) { return vec(PairCodec::from_text(r)); }
    // Reads both numbers into a local pair first, so `out` is assigned only when the read
    // succeeded and keeps its earlier value when this returns false.
    static bool read_in_place(TextReader& r, Value& out) {
        std::array<double, 2> p{};
        if (!read_plain_numbers(r, p)) return false;
        out = geom::Vec2{p[0], p[1]};
        return true;
    }

  private:
    // Shared by the three readers. A failure of the pair is passed on with its own error, and it
    // must be tested before the pair is opened. [3, 4] becomes the vector with x 3 and y 4.
    static CodecResult<Value> vec(CodecResult<std::array<double, 2>>&& p) {
        if (!p) return CodecFailure(std::move(p.error()));
        return geom::Vec2{(*p)[0], (*p)[1]};
    }
};

// Only x and y must be given: {"x": 1, "y": 2} is a complete vertex. The last three are optional
// in the model too, so a vertex that sets no mirror, cap or join stays distinct from one that
// names a value.
struct VertexRecord : RecordCodec<VertexRecord, Vertex> {
    static constexpr FieldDesc kFields[] = {
        field<&Vertex::x, F64Codec>("x", Presence::Required),
        field<&Vertex::y, F64Codec>("y", Presence::Required),
        field<&Vertex::radius, F64Codec>("radius"),
        field<&Vertex::mirror, MirrorCodec>("mirror"),
        field<&Vertex::cap, CapCodec>("cap"),
        field<&Vertex::join, JoinCodec>("join"),
    };
    static constexpr RecordDesc kRecord{"struct Vertex", kFields};
};

// The two tangents may be missing on reading, yet both writers always put them out.
struct SegmentRecord : RecordCodec<SegmentRecord, Segment> {
    static constexpr FieldDesc kFields[] = {
        field<&Segment::a, UsizeCodec>("a", Presence::Required),
        field<&Segment::b, UsizeCodec>("b", Presence::Required),
        field<&Segment::ta, TangentCodec>("ta"),
        field<&Segment::tb, TangentCodec>("tb"),
    };
    static constexpr RecordDesc kRecord{"struct Segment", kFields};
};

// The loops are a list of lists: [[0, 1, 2], [3, 4, 5]] is two loops of three numbers. Unlike a
// vertex's mirror or cap, the winding is not wrapped in OptCodec, so a region always has one and
// the writers need no test for it.
struct RegionRecord : RecordCodec<RegionRecord, Region> {
    static constexpr FieldDesc kFields[] = {
        field<&Region::loops, ListCodec<ListCodec<UsizeCodec>>>("loops", Presence::Required),
        field<&Region::winding, WindingCodec>("winding"),
    };
    static constexpr RecordDesc kRecord{"struct Region", kFields};
};

// A network without "regions" is accepted, but one without "vertices" or "segments" is refused,
// even if those lists would be empty.
struct NetworkRecord : RecordCodec<NetworkRecord, VectorNetwork> {
    static constexpr FieldDesc kFields[] = {
        field<&VectorNetwork::vertices, ListCodec<VertexCodec>>("vertices", Presence::Required),
        field<&VectorNetwork::segments, ListCodec<SegmentCodec>>("segments", Presence::Required),
        field<&VectorNetwork::regions, ListCodec<RegionCodec>>("regions"),
    };
    static constexpr RecordDesc kRecord{"struct VectorNetwork", kFields};
};

Json pair_to_value(geom::Vec2 v) {
    Json out = Json::array();
    out.push_back(json_f64(v.x));
    out.push_back(json_f64(v.y));
    return out;
}

}  // namespace

BRENDOSTA_JSON_CODEC_BY(VertexCodec, VertexRecord)
BRENDOSTA_JSON_CODEC_BY(SegmentCodec, SegmentRecord)
BRENDOSTA_JSON_CODEC_BY(RegionCodec, RegionRecord)
BRENDOSTA_JSON_CODEC_BY(VectorNetworkCodec, NetworkRecord)

Json handle_mirror_to_value(VertexMirroring m) {
    // The name is copied into a std::string, so the tree owns its text.
    return Json(std::string(base::name_of(m)));
}

Json winding_rule_to_value(WindingRule w) {
    return Json(std::string(base::name_of(w)));
}

Json vertex_to_value(const Vertex& v) {
    Json out = Json::object();
    out["x"] = json_f64(v.x);
    out["y"] = json_f64(v.y);
    out["radius"] = json_f64(v.radius);
    // None is shown by leaving the key out, not by null. The radius above has no such state and is
    // written even when it is 0.
    if (v.mirror) out["mirror"] = handle_mirror_to_value(*v.mirror);
    if (v.cap) out["cap"] = std::string(base::name_of(*v.cap));
    if (v.join) out["join"] = std::string(base::name_of(*v.join));
    return out;
}

Json segment_to_value(const Segment& s) {
    Json out = Json::object();
    out["a"] = json_uint(s.a);
    out["b"] = json_uint(s.b);
    out["ta"] = pair_to_value(s.ta);
    out["tb"] = pair_to_value(s.tb);
    return out;
}

Json region_to_value(const Region& r) {
    Json loops = Json::array();
    for (const auto& loop : r.loops) {
        // Each loop gets an array of its own, so the borders between loops survive and an empty
        // loop still appears as `[]`.
        Json l = Json::array();
        for (auto i : loop)
            l.push_back(json_uint(i));
        loops.push_back(std::move(l));
    }
    Json out = Json::object();
    out["loops"] = std::move(loops);
    out["winding"] = winding_rule_to_value(r.winding);
    return out;
}

Json vector_network_to_value(const VectorNetwork& n) {
    Json vertices = Json::array();
    for (const auto& v : n.vertices)
        vertices.push_back(vertex_to_value(v));
    Json segments = Json::array();
    for (const auto& s : n.segments)
        segments.push_back(segment_to_value(s));
    Json regions = Json::array();
    for (const auto& r : n.regions)
        regions.push_back(region_to_value(r));
    Json out = Json::object();
    out["vertices"] = std::move(vertices);
    out["segments"] = std::move(segments);
    out["regions"] = std::move(regions);
    return out;
}

// The 0.0 passed with each number is what gets written when it is not finite. A vertex whose x is
// NaN and y is 2 goes out with x as 0 and y as 2, where vertex_to_value would hold null for x.
void serialize_vertex(JsonWriter& w, const Vertex& v) {
    JsonObject o = w.object();
    o.field("x", v.x, 0.0);
    o.field("y", v.y, 0.0);
    o.field("radius", v.radius, 0.0);
    if (v.mirror) o.field("mirror", *v.mirror);
    if (v.cap) o.field("cap", *v.cap);
    if (v.join) o.field("join", *v.join);
    o.end();
}

namespace {

// Writes one whole array, ended before returning, so the caller can open its next key at once. The
// form is the pair that TangentCodec reads.
void serialize_tangent(JsonWriter& w, geom::Vec2 t) {
    JsonArray a = w.array();
    a.value(t.x, 0.0);
    a.value(t.y, 0.0);
    a.end();
}

}  // namespace

void serialize_segment(JsonWriter& w, const Segment& s) {
    JsonObject o = w.object();
    o.field("a", s.a);
    o.field("b", s.b);
    serialize_tangent(o.key("ta"), s.ta);
    serialize_tangent(o.key("tb"), s.tb);
    o.end();
}

void serialize_region(JsonWriter& w, const Region& r) {
    JsonObject o = w.object();
    JsonArray loops = o.key("loops").array();
    for (const auto& loop : r.loops)
        loops.element().list(loop);
    loops.end();
    o.field("winding", r.winding);
    o.end();
}

// Each list is ended before the next key is opened, and all three keys are written even when
// empty, as in vector_network_to_value.
void serialize_vector_network(JsonWriter& w, const VectorNetwork& n) {
    JsonObject o = w.object();
    JsonArray vertices = o.key("vertices").array();
    for (const auto& v : n.vertices)
        serialize_vertex(vertices.element(), v);
    vertices.end();
    JsonArray segments = o.key("segments").array();
    for (const auto& s : n.segments)
        serialize_segment(segments.element(), s);
    segments.end();
    JsonArray regions = o.key("regions").array();
    for (const auto& r : n.regions)
        serialize_region(regions.element(), r);
    regions.end();
    o.end();
}

}  // namespace brendosta::model::json
