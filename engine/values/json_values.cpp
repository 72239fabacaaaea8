/*
 * Wraps plain values as Json for callers that build results. Numbers go through the json_uint,
 * json_int, json_f32 and json_f64 helpers, chosen by the type of the value. Points, rectangles,
 * ranges and pairs become arrays in which position alone gives an element its meaning, so the
 * order of elements is part of the format.
 */
#include "engine/values/json_values.h"

#include <utility>

namespace brendosta::engine {

json::Json str_to_json(std::string_view text) {
    return json::Json(std::string(text));
}

json::Json string_to_json(const std::string& text) {
    return json::Json(text);
}

json::Json opt_string_to_json(const std::optional<std::string>& text) {
    // None becomes null while an empty text stays a string, so a reader can tell them apart.
    return text ? json::Json(*text) : json::Json(nullptr);
}

json::Json texts_to_json(const std::vector<std::string>& texts) {
    // Starting from an explicit array makes an empty list come out as an empty array.
    json::Json out = json::Json::array();
    for (const std::string& t : texts)
        out.push_back(t);
    return out;
}

json::Json btree_map_to_json(const std::map<std::string, json::Json, std::less<>>& map) {
    json::Json out = json::Json::object();
    for (const auto& [key, value] : map)
        out[key] = value;
    return out;
}

json::Json point_pair_to_json(double x, double y) {
    return json::Json::array({json::json_f64(x), json::json_f64(y)});
}

json::Json point_quad_to_json(double a, double b, double c, double d) {
    return json::Json::array({json::json_f64(a), json::json_f64(b), json::json_f64(c), json::json_f64(d)});
}

json::Json page_point_to_json(std::uint64_t page, double x, double y) {
    return json::Json::array({json::json_uint(page), json::json_f64(x), json::json_f64(y)});
}

json::Json page_rect_to_json(std::uint64_t page, double x, double y, double w, double h) {
    return json::Json::array(
        {json::json_uint(page), json::json_f64(x), json::json_f64(y), json::json_f64(w), json::json_f64(h)});
}

json::Json text_range_to_json(std::uint64_t start, std::uint64_t end) {
    return json::Json::array({json::json_uint(start), json::json_uint(end)});
}

json::Json pair_to_json(json::Json first, json::Json second) {
    json::Json out = json::Json::array();
    out.push_back(std::move(first));
    out.push_back(std::move(second));
    return out;
}

json::Json scalar_to_json(bool v) {
    return json::Json(v);
}
// Without this overload a std::uint8_t would promote to int and take the signed one. A type that
// has no overload and no promotion to one, such as std::int64_t, is ambiguous and does not
// compile.
json::Json scalar_to_json(std::uint8_t v) {
    return json::json_uint(v);
}
json::Json scalar_to_json(std::uint32_t v) {
    return json::json_uint(v);
}
json::Json scalar_to_json(std::uint64_t v) {
    return json::json_uint(v);
}
json::Json scalar_to_json(std::int32_t v) {
    return json::json_int(v);
}
// Without this overload a float would promote to double and be written by json_f64.
json::Json scalar_to_json(float v) {
    return json::json_f32(v);
}
json::Json scalar_to_json(double v) {
    return json::json_f64(v);
}

}  // namespace brendosta::engine
