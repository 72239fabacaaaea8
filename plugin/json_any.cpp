#include "plugin/json_any.h"

#include <utility>

#include "json/json_type.h"
#include "json/tree_access.h"
#include "json/value.h"

namespace brendosta::plugin {

using namespace json;

// Through buffered content rather than a plain copy: a copy would recurse without bound.
CodecResult<Json> JsonAnyCodec::from_value(const Json& v) {
    auto content = content_from_json_value(v);
    if (!content) return CodecFailure(std::move(content.error()));
    return json_value_from_content(*content);
}

CodecResult<Json> JsonAnyCodec::from_buffered(const BufferedValue& v) {
    return json_value_from_content(v);
}

CodecResult<Json> JsonAnyCodec::from_text(TextReader& r) {
    auto out = json_read_value(r);
    if (!out) return r.place(std::move(out.error()));
    return out;
}

CodecResult<Json> JsonObjectCodec::from_value(const Json& v) {
    if (!json_is_object(v)) return de_invalid_type(describe_json(v), "a map");
    return JsonAnyCodec::from_value(v);
}

CodecResult<Json> JsonObjectCodec::from_buffered(const BufferedValue& v) {
    if (!v.map()) return refuse_buffered(v, "a map");
    return JsonAnyCodec::from_buffered(v);
}

CodecResult<Json> JsonObjectCodec::from_text(TextReader& r) {
    if (r.peek() != TextReader::Next::Object) return r.refuse("a map");
    return JsonAnyCodec::from_text(r);
}

std::optional<std::size_t> first_too_deep(std::string_view text) {
    std::size_t depth = 0;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (in_string) {
            if (c == '\\') {
                ++i;
            } else if (c == '"') {
                in_string = false;
            }
            continue;
        }
        switch (c) {
            case '"':
                in_string = true;
                break;
            case '[':
            case '{':
                if (++depth >= kMaxNesting) return i;
                break;
            case ']':
            case '}':
                if (depth > 0) --depth;
                break;
            default:
                break;
        }
    }
    return std::nullopt;
}

}  // namespace brendosta::plugin
