#pragma once
// Shared styles and a layer's style references in JSON.
//
// A Style is an object only: its own keys `id`, `name` (required), `description` and `bound`, and its
// kind flattened among them: the tag `type` ("paint", "text", "effect", "grid", or from kept entries the
// index 0..3) and the kind's one body key (`paints`, `style`, `effects`, `grids`), required; the body
// keys of other kinds are ignored. The own keys are settled before the kind, so a style lacking `id` and
// `type` reports `id`.
//
// StyleRefs: five optional style ids, an object or the array of them in the order fill, stroke, effect,
// grid, text.

#include <vector>

#include "json/json_fwd.h"

#include "json/buffered.h"
#include "json/errors.h"
#include "json/text_reader.h"
#include "model/json/frame.h"
#include "model/styles.h"

namespace brendosta::json {
class JsonWriter;
}

namespace brendosta::model::json {

struct StyleCodec {
    using Value = Style;
    static CodecResult<Style> from_value(const Json& v);
    static CodecResult<Style> from_buffered(const BufferedValue& v);
    static CodecResult<Style> from_text(TextReader& r);
};

struct StyleRefsCodec {
    using Value = StyleRefs;
    static CodecResult<StyleRefs> from_value(const Json& v);
    static CodecResult<StyleRefs> from_buffered(const BufferedValue& v);
    static CodecResult<StyleRefs> from_text(TextReader& r);
};

// The kind of a style from the entries its reader did not claim, in the order met.
CodecResult<StyleKind> style_kind_from_entries(BufferedValue::Map&& kept);

CodecResult<std::vector<Style>> deserialize_style_list(TextReader& r);
inline CodecResult<Style> deserialize_style(TextReader& r) {
    return StyleCodec::from_text(r);
}
inline CodecResult<StyleRefs> deserialize_style_refs(TextReader& r) {
    return StyleRefsCodec::from_text(r);
}

// Value trees: a style's `bound` is left out when empty, `description` always written; StyleRefs always
// has its five keys, null for a missing link.
Json style_to_value(const Style& s);
Json style_refs_to_value(const StyleRefs& r);

// Compact text: id, name, description, type, the body key, then bound when it has entries.
void serialize_style(JsonWriter& w, const Style& s);
void serialize_style_refs(JsonWriter& w, const StyleRefs& r);

}  // namespace brendosta::model::json
