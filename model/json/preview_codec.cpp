/*
 * Reads a map of layers from JSON text, keeping one free value per layer. The map reader builds
 * its entries through PreviewNodeRecord, whose single field goes through OptionalJsonCodec, and
 * that hands the text back to deserialize_optional_json_value for the value itself.
 */
#include "model/json/preview_codec.h"

#include <utility>

#include "json/record.h"

namespace brendosta::model::json {

namespace {

// Free values are read from text only: the preview never meets a tree or buffered content.
struct OptionalJsonCodec {
    using Value = std::optional<Json>;
    static CodecResult<Value> from_value(const Json& v) {
        if (v.is_null()) return Value();
        return Value(v);
    }
    static CodecResult<Value> from_buffered(const BufferedValue& v) {
        if (v.is_unit() || v.kind() == ValueKind::None) return Value();
        auto j = json_value_from_content(v);
        if (!j) return CodecFailure(std::move(j.error()));
        // The conversion can itself produce null, as from a float that is not finite, so the
        // result is tested again to keep one form of "none".
        if (j->is_null()) return Value();
        return Value(std::move(*j));
    }
    static CodecResult<Value> from_text(TextReader& r) { return deserialize_optional_json_value(r); }
};

struct PreviewNodeRecord : RecordCodec<PreviewNodeRecord, PreviewNode> {
    static constexpr FieldDesc kFields[] = {
        field<&PreviewNode::background, OptionalJsonCodec>("background"),
    };
    static constexpr RecordDesc kRecord{"struct Node", kFields};
};

}  // namespace

CodecResult<std::optional<Json>> deserialize_optional_json_value(TextReader& r) {
    // Without this branch a null would come back as an optional holding a null Json. peek only
    // looks ahead, so read_null still has to consume the literal.
    if (r.peek() == TextReader::Next::Null) {
        if (auto n = r.read_null(); !n) return CodecFailure(std::move(n.error()));
        return std::optional<Json>();
    }
    auto v = json_read_value(r);
    if (!v) return CodecFailure(std::move(v.error()));
    return std::optional<Json>(std::move(*v));
}

CodecResult<PreviewNode> deserialize_preview_node(TextReader& r) {
    return PreviewNodeRecord::from_text(r);
}

CodecResult<PreviewNodeMap> deserialize_preview_node_map(TextReader& r) {
    return TextMapCodec<PreviewNodeRecord, PreviewNodeMap>::from_text(r);
}

}  // namespace brendosta::model::json
