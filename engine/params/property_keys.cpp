/*
 * Rebuilds a JSON value depth first into a fresh copy with converted object keys. The first
 * refusal travels up through the recursion unchanged, so a caller gets the whole result or an
 * error.
 */
#include "engine/params/property_keys.h"

#include <string>
#include <utility>

#include "engine/values/text_cutting.h"

namespace brendosta::engine {

namespace {

json::CodecResult<json::Json> convert(const json::Json& v, std::size_t depth) {
    if (!v.is_object() && !v.is_array()) return v;
    // Tested after plain values return, so a number at depth 64 passes while an array or object
    // there is refused, even an empty one.
    if (depth >= kMaxPropertyNesting) return json::json_error_custom(std::string(json::kRecursionLimit));
    if (v.is_array()) {
        json::Json out = json::Json::array();
        for (const json::Json& e : v) {
            auto c = convert(e, depth + 1);
            if (!c) return c;
            out.push_back(std::move(*c));
        }
        return out;
    }
    json::Json out = json::Json::object();
    for (auto it = v.begin(); it != v.end(); ++it) {
        const std::string& key = it.key();
        if (key == "type" || key == "kind") {
            out[key] = it.value();
            continue;
        }
        auto c = convert(it.value(), depth + 1);
        if (!c) return c;
        // Keys that convert to the same name share one slot: the later in iteration order wins.
        out[snake_case_key(key)] = std::move(*c);
    }
    return out;
}

}  // namespace

json::CodecResult<json::Json> snake_case_property_keys(const json::Json& value) {
    return convert(value, 0);
}

}  // namespace brendosta::engine
