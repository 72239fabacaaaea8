/*
 * Reads a free JSON value from a tree, buffered content or text by first obtaining a Json and then
 * wrapping it as a PropValue.
 */
#include "model/json/prop_value_codec.h"

#include <utility>

#include "json/value.h"

namespace brendosta::model::json {

namespace {

CodecResult<PropValue> wrap(CodecResult<Json>&& v) {
    // The error is moved into a new failure because the result type changes from Json to
    // PropValue.
    if (!v) return CodecFailure(std::move(v.error()));
    return PropValue(std::move(*v));
}

}  // namespace

// Through buffered content rather than a plain copy: the copy would recurse without bound.
CodecResult<PropValue> PropValueCodec::from_value(const Json& v) {
    auto content = content_from_json_value(v);
    if (!content) return CodecFailure(std::move(content.error()));
    return wrap(json_value_from_content(*content));
}

CodecResult<PropValue> PropValueCodec::from_buffered(const BufferedValue& v) {
    return wrap(json_value_from_content(v));
}

CodecResult<PropValue> PropValueCodec::from_text(TextReader& r) {
    auto out = wrap(json_read_value(r));
    // Errors from text go through r.place before they are returned.
    if (!out) return r.place(std::move(out.error()));
    return out;
}

}  // namespace brendosta::model::json
