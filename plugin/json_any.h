#pragma once
// Codecs of free-form JSON inside plug-in records: any value (a parameter's default) and an object (a
// widget's state). From text a repeated key keeps its last value; every source keeps the 128-level
// nesting bound.

#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>

#include "json/json_fwd.h"

#include "base/unicode.h"
#include "json/buffered.h"
#include "json/errors.h"
#include "json/text_reader.h"

namespace brendosta::plugin {

struct JsonAnyCodec {
    using Value = json::Json;
    static json::CodecResult<json::Json> from_value(const json::Json& v);
    static json::CodecResult<json::Json> from_buffered(const json::BufferedValue& v);
    static json::CodecResult<json::Json> from_text(json::TextReader& r);
};

// An object only ("a map" otherwise).
struct JsonObjectCodec {
    using Value = json::Json;
    static json::CodecResult<json::Json> from_value(const json::Json& v);
    static json::CodecResult<json::Json> from_buffered(const json::BufferedValue& v);
    static json::CodecResult<json::Json> from_text(json::TextReader& r);
};

// Where the text opens its 128th level of arrays and objects (outside strings), if it does. The record
// reader skips unknown values without counting their levels; plug-in texts are bounded everywhere.
std::optional<std::size_t> first_too_deep(std::string_view text);

// A whole text read by codec C: UTF-8, one value, then only white space; 127 levels of nesting at most,
// wherever they are. Of two faults the one earlier in the text is reported.
template <class C>
json::CodecResult<typename C::Value> read_whole_text(std::string_view text) {
    json::TextReader r(text);
    // The reader takes UTF-8 for granted; texts copied out of it must be.
    if (auto bad = base::first_utf8_error(text))
        return json::CodecFailure(r.error_after(base::utf8_error_message(*bad), bad->valid_up_to + 1));
    auto out = C::from_text(r);
    if (out) {
        if (auto end = r.finish(); !end) out = json::CodecFailure(std::move(end.error()));
    }
    if (auto deep = first_too_deep(text)) {
        json::CodecError e = r.error_after(json::kRecursionLimit, *deep + 1);
        if (out || std::pair(out.error().line, out.error().column) > std::pair(e.line, e.column))
            out = json::CodecFailure(std::move(e));
    }
    return out;
}

}  // namespace brendosta::plugin
