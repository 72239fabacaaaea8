/*
 * Reads and writes stroke settings as JSON. Reading is table-driven: a field table per record
 * tells RecordCodec which member each key fills and which codec reads it, and the codec names from
 * the header are bound to those records. Writing is done by hand twice, once into a value tree and
 * once as compact text through JsonWriter. The two writers share no code, so their omissions and
 * their substitutes for non-finite floats have to be changed together. Larger records call the
 * readers and writers of the smaller ones: stroke, then width profile or brush, then width point.
 */
#include "model/json/stroke_codec.h"

#include <cmath>
#include <iterator>
#include <span>
#include <utility>

#include "json/record.h"
#include "json/scalars.h"
#include "json/value.h"
#include "json/writer.h"
#include "model/json/enums.h"

namespace brendosta::model::json {

namespace {

using AlignEnum = UnitEnumCodec<StrokeAlign, kStrokeAlignTable>;
using CapEnum = UnitEnumCodec<StrokeCap, kStrokeCapTable>;
using JoinEnum = UnitEnumCodec<StrokeJoin, kStrokeJoinTable>;

// A point without `t` or `scale` fails to read, while `bias` may be missing. Both writers drop a
// zero bias, so the round trip relies on a WidthPoint starting with bias 0.
struct WidthPointRecord : RecordCodec<WidthPointRecord, WidthPoint> {
    // Entry order matters here and in the tables below, since a record may also arrive as an array
    // matched by position: [0.5,2] gives t 0.5 and scale 2. Swapping two entries would silently
    // change what such arrays mean.
    static constexpr FieldDesc kFields[] = {
        field<&WidthPoint::t, F64Codec>("t", Presence::Required),
        field<&WidthPoint::scale, F64Codec>("scale", Presence::Required),
        field<&WidthPoint::bias, F64Codec>("bias"),
    };
    static constexpr RecordDesc kRecord{"struct WidthPoint", kFields};
};

struct WidthProfileRecord : RecordCodec<WidthProfileRecord, WidthProfile> {
    static constexpr FieldDesc kFields[] = {
        field<&WidthProfile::points, ListCodec<WidthPointCodec>>("points"),
    };
    static constexpr RecordDesc kRecord{"struct WidthProfile", kFields};
};

// None of the six keys is marked required, so a brush may name just the ones it sets. Positions in
// this table are also what brush_field_from_str returns.
struct BrushRecord : RecordCodec<BrushRecord, Brush> {
    static constexpr FieldDesc kFields[] = {
        field<&Brush::preset, TextCodec>("preset"),
        field<&Brush::spacing, F64Codec>("spacing"),
        field<&Brush::size_jitter, F64Codec>("size_jitter"),
        field<&Brush::rotation_jitter, F64Codec>("rotation_jitter"),
        field<&Brush::scatter, F64Codec>("scatter"),
        field<&Brush::seed, U32Codec>("seed"),
    };
    static constexpr RecordDesc kRecord{"struct Brush", kFields};
};

// The three fields wrapped in OptCodec accept null as none. The plain float fields refuse it,
// which is why the writers below must not let a NaN turn into null.
struct StrokePropsRecord : RecordCodec<StrokePropsRecord, StrokeProps> {
    static constexpr FieldDesc kFields[] = {
        field<&StrokeProps::weight, F64Codec>("weight"),
        field<&StrokeProps::align, AlignEnum>("align"),
        field<&StrokeProps::sides, OptCodec<NumberArrayCodec<4>>>("sides"),
        field<&StrokeProps::cap_start, CapEnum>("cap_start"),
        field<&StrokeProps::cap_end, CapEnum>("cap_end"),
        field<&StrokeProps::join, JoinEnum>("join"),
        field<&StrokeProps::miter_limit, F64Codec>("miter_limit"),
        field<&StrokeProps::dashes, ListCodec<F64Codec>>("dashes"),
        field<&StrokeProps::width_profile, OptCodec<WidthProfileCodec>>("width_profile"),
        field<&StrokeProps::brush, OptCodec<BrushCodec>>("brush"),
    };
    static constexpr RecordDesc kRecord{"struct StrokeProps", kFields};
};

// Turns a bare name into an enumerator by way of its table index. The cast is right just as long
// as the enumerators of T are numbered from 0 in the same order as the rows of `table`.
template <class T>
CodecResult<T> from_name(std::string_view name, const NameTable& table) {
    auto i = variant_from_name(name, table);
    if (!i) return CodecFailure(std::move(i.error()));
    return static_cast<T>(*i);
}

// A float that is not finite takes `fallback`: its reader refuses null.
Json number(double v, double fallback) {
    // The test is on finiteness, not on zero: number(NaN, 1.5) gives 1.5, but number(0, 1.5) stays
    // 0.
    return json_f64(std::isfinite(v) ? v : fallback);
}

// Each element is replaced on its own, so the length is kept: {4, infinity, 2} with fallback 0
// becomes [4.0,0.0,2.0]. Dropping bad elements instead would leave `sides` short of the four its
// reader expects.
Json numbers(std::span<const double> v, double fallback) {
    Json out = Json::array();
    for (double d : v)
        out.push_back(number(d, fallback));
    return out;
}

}  // namespace

// These pair the codec names declared in the header with the file-local engines. The tables above
// can already use WidthPointCodec, WidthProfileCodec and BrushCodec because the header declares
// them.
BRENDOSTA_JSON_CODEC_BY(StrokeAlignCodec, AlignEnum)
BRENDOSTA_JSON_CODEC_BY(StrokeCapCodec, CapEnum)
BRENDOSTA_JSON_CODEC_BY(StrokeJoinCodec, JoinEnum)
BRENDOSTA_JSON_CODEC_BY(WidthPointCodec, WidthPointRecord)
BRENDOSTA_JSON_CODEC_BY(WidthProfileCodec, WidthProfileRecord)
BRENDOSTA_JSON_CODEC_BY(BrushCodec, BrushRecord)
BRENDOSTA_JSON_CODEC_BY(StrokePropsCodec, StrokePropsRecord)

#undef BRENDOSTA_STROKE_CODEC_BY

CodecResult<StrokeProps> stroke_props_from_value(const Json& v) {
    return StrokePropsCodec::from_value(v);
}
CodecResult<std::optional<Brush>> brush_from_value(const Json& v) {
    return OptCodec<BrushCodec>::from_value(v);
}
CodecResult<std::optional<WidthProfile>> width_profile_from_value(const Json& v) {
    return OptCodec<WidthProfileCodec>::from_value(v);
}
CodecResult<WidthPoint> width_point_from_value(const Json& v) {
    return WidthPointCodec::from_value(v);
}
// Takes a JSON value, so the one-key object form is accepted as well as the plain string.
// stroke_align_from_str further down matches a bare name.
CodecResult<StrokeAlign> stroke_align_from_value(const Json& v) {
    return StrokeAlignCodec::from_value(v);
}
CodecResult<StrokeCap> stroke_cap_from_value(const Json& v) {
    return StrokeCapCodec::from_value(v);
}
CodecResult<StrokeJoin> stroke_join_from_value(const Json& v) {
    return StrokeJoinCodec::from_value(v);
}

CodecResult<StrokeAlign> stroke_align_from_str(std::string_view name) {
    return from_name<StrokeAlign>(name, kStrokeAlignTable);
}
CodecResult<StrokeCap> stroke_cap_from_str(std::string_view name) {
    return from_name<StrokeCap>(name, kStrokeCapTable);
}
CodecResult<StrokeJoin> stroke_join_from_str(std::string_view name) {
    return from_name<StrokeJoin>(name, kStrokeJoinTable);
}

// `weight` gives 0, `brush` gives 9 and an unknown key gives 10. That last result is one past the
// table, so compare it with the field count before using it as an index.
std::size_t stroke_field_from_str(std::string_view key) {
    return StrokePropsRecord::kRecord.field_index(key).value_or(std::size(StrokePropsRecord::kFields));
}
std::size_t brush_field_from_str(std::string_view key) {
    return BrushRecord::kRecord.field_index(key).value_or(std::size(BrushRecord::kFields));
}

// --- Value-tree writers ------------------------------------------------------------------------------

Json stroke_align_to_value(StrokeAlign a) {
    // The enumerator names from name_of must agree with the name tables used for reading, or a
    // written value would not read back.
    return Json(base::name_of(a));
}
Json stroke_cap_to_value(StrokeCap c) {
    return Json(base::name_of(c));
}
Json stroke_join_to_value(StrokeJoin j) {
    return Json(base::name_of(j));
}
Json stroke_side_to_value(StrokeSide s) {
    return Json(base::name_of(s));
}

// `t` and `scale` are written even at their default values because the reader requires them.
Json width_point_to_value(const WidthPoint& p) {
    Json out = Json::object();
    out["t"] = number(p.t, 0);
    out["scale"] = number(p.scale, 1);
    // NaN compares unequal to 0, so a NaN bias passes this test and is written as 0.0. A bias of
    // -0.0 compares equal and is left out.
    if (p.bias != 0.0) out["bias"] = number(p.bias, 0);
    return out;
}

// An empty profile still gets its key, as {"points":[]}.
Json width_profile_to_value(const WidthProfile& p) {
    Json points = Json::array();
    for (const auto& point : p.points)
        points.push_back(width_point_to_value(point));
    Json out = Json::object();
    out["points"] = std::move(points);
    return out;
}

// The fallbacks, 1.5 for spacing and 0 for the jitters and scatter, are repeated in
// serialize_brush. The seed goes through json_uint so that it stays an integer for its U32Codec
// reader.
Json brush_to_value(const Brush& b) {
    Json out = Json::object();
    out["preset"] = b.preset;
    out["spacing"] = number(b.spacing, 1.5);
    out["size_jitter"] = number(b.size_jitter, 0);
    out["rotation_jitter"] = number(b.rotation_jitter, 0);
    out["scatter"] = number(b.scatter, 0);
    out["seed"] = json_uint(b.seed);
    return out;
}

Json stroke_props_to_value(const StrokeProps& s) {
    Json out = Json::object();
    out["weight"] = number(s.weight, 1);
    out["align"] = stroke_align_to_value(s.align);
    // An absent `sides` keeps its key with null, unlike `width_profile` and `brush` below, whose
    // keys disappear.
    out["sides"] = s.sides ? numbers(*s.sides, 0) : Json();
    out["cap_start"] = stroke_cap_to_value(s.cap_start);
    out["cap_end"] = stroke_cap_to_value(s.cap_end);
    out["join"] = stroke_join_to_value(s.join);
    out["miter_limit"] = number(s.miter_limit, 4);
    out["dashes"] = numbers(s.dashes, 0);
    if (s.width_profile) out["width_profile"] = width_profile_to_value(*s.width_profile);
    if (s.brush) out["brush"] = brush_to_value(*s.brush);
    return out;
}

// --- Compact text ------------------------------------------------------------------------------------

void serialize_width_point(JsonWriter& w, const WidthPoint& p) {
    // The third argument of each float field equals the fallback that width_point_to_value passes
    // to number().
    JsonObject o = w.object();
    o.field("t", p.t, 0.0);
    o.field("scale", p.scale, 1.0);
    if (p.bias != 0.0) o.field("bias", p.bias, 0.0);
    o.end();
}

void serialize_width_profile(JsonWriter& w, const WidthProfile& p) {
    JsonObject o = w.object();
    JsonArray points = o.key("points").array();
    for (const auto& point : p.points)
        serialize_width_point(points.element(), point);
    // The array is ended before the object that holds it, since the text is produced in call
    // order.
    points.end();
    o.end();
}

void serialize_brush(JsonWriter& w, const Brush& b) {
    JsonObject o = w.object();
    o.field("preset", b.preset);
    o.field("spacing", b.spacing, 1.5);
    o.field("size_jitter", b.size_jitter, 0.0);
    o.field("rotation_jitter", b.rotation_jitter, 0.0);
    o.field("scatter", b.scatter, 0.0);
    o.field("seed", b.seed);
    o.end();
}

void serialize_stroke_props(JsonWriter& w, const StrokeProps& s) {
    // Call order here is key order in the output, so moving a line changes the text. In the value
    // tree the keys sort themselves.
    JsonObject o = w.object();
    o.field("weight", s.weight, 1.0);
    o.field("align", s.align);
    if (s.sides) {
        o.key("sides").value(std::span<const double>(*s.sides), 0.0);
    } else {
        o.key("sides").null();
    }
    o.field("cap_start", s.cap_start);
    o.field("cap_end", s.cap_end);
    o.field("join", s.join);
    o.field("miter_limit", s.miter_limit, 4.0);
    o.key("dashes").value(std::span<const double>(s.dashes), 0.0);
    // The condition covers the key and the value together, because a key written without a value
    // would break the JSON.
    if (s.width_profile) serialize_width_profile(o.key("width_profile"), *s.width_profile);
    if (s.brush) serialize_brush(o.key("brush"), *s.brush);
    o.end();
}

}  // namespace brendosta::model::json
