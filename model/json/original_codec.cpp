/*
 * Converts an Original between JSON and its struct: a table of four required fields does the
 * reading, and original_to_value builds the tree by hand with the same keys.
 */
#include "model/json/original_codec.h"

#include "json/record.h"
#include "json/value.h"
#include "model/json/node_kind_codec.h"
#include "model/json/paint_codec.h"
#include "model/json/stroke_codec.h"

namespace brendosta::model::json {

namespace {

// A record lacking a key is refused, so a layer is not put back with paints or a stroke that were
// merely left out.
struct OriginalRecord : RecordCodec<OriginalRecord, Original> {
    static constexpr FieldDesc kFields[] = {
        field<&Original::kind, NodeKindCodec>("kind", Presence::Required),
        field<&Original::fills, ListCodec<PaintCodec>>("fills", Presence::Required),
        field<&Original::strokes, ListCodec<PaintCodec>>("strokes", Presence::Required),
        field<&Original::stroke, StrokePropsCodec>("stroke", Presence::Required),
    };
    static constexpr RecordDesc kRecord{"struct Original", kFields};
};

Json paints_to_value(const std::vector<Paint>& paints) {
    // An empty list has to come out as [], because the key is required on reading.
    Json out = Json::array();
    for (const auto& p : paints)
        out.push_back(paint_to_value(p));
    return out;
}

}  // namespace

CodecResult<Original> OriginalCodec::from_value(const Json& v) {
    return OriginalRecord::from_value(v);
}
CodecResult<Original> OriginalCodec::from_buffered(const BufferedValue& v) {
    return OriginalRecord::from_buffered(v);
}
CodecResult<Original> OriginalCodec::from_text(TextReader& r) {
    return OriginalRecord::from_text(r);
}

Json original_to_value(const Original& o) {
    Json out = Json::object();
    // The kind gets its own object here, so its keys do not mix with the record's.
    out["kind"] = node_kind_to_value(o.kind);
    out["fills"] = paints_to_value(o.fills);
    out["strokes"] = paints_to_value(o.strokes);
    out["stroke"] = stroke_props_to_value(o.stroke);
    return out;
}

}  // namespace brendosta::model::json
