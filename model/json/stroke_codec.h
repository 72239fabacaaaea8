#pragma once
// A layer's stroke settings in JSON: StrokeProps with its WidthProfile, WidthPoints and Brush, and the
// stroke enumerations. Each record is an object or the array of its fields in declaration order, read
// from a value tree, buffered content and text by the frame's engines; only WidthPoint has required
// fields. Written as value trees and as compact text (keys in declaration order).
//
// A float that is not finite is written as the field's default where its reader refuses null, so a
// written stroke always reads back.

#include <cstddef>
#include <optional>
#include <string_view>

#include "json/json_fwd.h"

#include "json/buffered.h"
#include "json/errors.h"
#include "json/text_reader.h"
#include "model/json/frame.h"
#include "model/stroke.h"

namespace brendosta::json {
class JsonWriter;
}

namespace brendosta::model::json {

#define BRENDOSTA_STROKE_CODEC(Name, Type)                              \
    struct Name {                                                       \
        using Value = Type;                                             \
        static CodecResult<Type> from_value(const Json& v);             \
        static CodecResult<Type> from_buffered(const BufferedValue& v); \
        static CodecResult<Type> from_text(TextReader& r);              \
    }

// Unit enumerations: the name, or an object whose one key is the name with null.
BRENDOSTA_STROKE_CODEC(StrokeAlignCodec, StrokeAlign);
BRENDOSTA_STROKE_CODEC(StrokeCapCodec, StrokeCap);
BRENDOSTA_STROKE_CODEC(StrokeJoinCodec, StrokeJoin);
BRENDOSTA_STROKE_CODEC(WidthPointCodec, WidthPoint);      // "struct WidthPoint"; `t`, `scale` required
BRENDOSTA_STROKE_CODEC(WidthProfileCodec, WidthProfile);  // "struct WidthProfile"
BRENDOSTA_STROKE_CODEC(BrushCodec, Brush);                // "struct Brush"
BRENDOSTA_STROKE_CODEC(StrokePropsCodec, StrokeProps);    // "struct StrokeProps"

#undef BRENDOSTA_STROKE_CODEC

// --- Value trees -------------------------------------------------------------------------------------

CodecResult<StrokeProps> stroke_props_from_value(const Json& v);
// The stroke of an imported outline: the same reader.
inline CodecResult<StrokeProps> original_stroke_from_value(const Json& v) {
    return stroke_props_from_value(v);
}
// Null is none.
CodecResult<std::optional<Brush>> brush_from_value(const Json& v);
CodecResult<std::optional<WidthProfile>> width_profile_from_value(const Json& v);
CodecResult<WidthPoint> width_point_from_value(const Json& v);
CodecResult<StrokeAlign> stroke_align_from_value(const Json& v);
CodecResult<StrokeCap> stroke_cap_from_value(const Json& v);
CodecResult<StrokeJoin> stroke_join_from_value(const Json& v);

// Name matching alone: exact, case-sensitive.
CodecResult<StrokeAlign> stroke_align_from_str(std::string_view name);
CodecResult<StrokeCap> stroke_cap_from_str(std::string_view name);
CodecResult<StrokeJoin> stroke_join_from_str(std::string_view name);

// The field a key names, by declaration index; any other key (to be skipped) gives the field count.
std::size_t stroke_field_from_str(std::string_view key);  // 10: skip
std::size_t brush_field_from_str(std::string_view key);   // 6: skip

// `sides` is null when absent; `width_profile` and `brush` are left out when absent; a width point's
// `bias` is left out when 0.
Json stroke_props_to_value(const StrokeProps& s);
Json width_profile_to_value(const WidthProfile& p);
Json width_point_to_value(const WidthPoint& p);
Json brush_to_value(const Brush& b);
Json stroke_align_to_value(StrokeAlign a);
Json stroke_cap_to_value(StrokeCap c);
Json stroke_join_to_value(StrokeJoin j);
Json stroke_side_to_value(StrokeSide s);

// --- Document text -----------------------------------------------------------------------------------

inline CodecResult<StrokeProps> deserialize_stroke_props(TextReader& r) {
    return StrokePropsCodec::from_text(r);
}
inline CodecResult<WidthProfile> deserialize_width_profile(TextReader& r) {
    return WidthProfileCodec::from_text(r);
}
inline CodecResult<WidthPoint> deserialize_width_point(TextReader& r) {
    return WidthPointCodec::from_text(r);
}
inline CodecResult<Brush> deserialize_brush(TextReader& r) {
    return BrushCodec::from_text(r);
}

// Compact text, keys in declaration order, with the omissions of the value-tree writers.
void serialize_stroke_props(JsonWriter& w, const StrokeProps& s);
void serialize_width_profile(JsonWriter& w, const WidthProfile& p);
void serialize_width_point(JsonWriter& w, const WidthPoint& p);
void serialize_brush(JsonWriter& w, const Brush& b);

}  // namespace brendosta::model::json
