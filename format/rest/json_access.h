#pragma once
// Reading members of REST JSON values: a missing member, or one of another type, reads as absent;
// numbers must be finite.

#include <cmath>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace brendosta::format::rest {

inline const nlohmann::json* member(const nlohmann::json& v, std::string_view key) {
    if (!v.is_object()) return nullptr;
    auto it = v.find(key);
    return it == v.end() ? nullptr : &*it;
}
inline const std::string* text_of(const nlohmann::json& v, std::string_view key) {
    const nlohmann::json* m = member(v, key);
    return m && m->is_string() ? m->get_ptr<const std::string*>() : nullptr;
}
inline std::optional<double> number_of(const nlohmann::json& v, std::string_view key) {
    const nlohmann::json* m = member(v, key);
    if (!m || !m->is_number()) return std::nullopt;
    const double d = m->get<double>();
    return std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}
inline std::optional<bool> bool_of(const nlohmann::json& v, std::string_view key) {
    const nlohmann::json* m = member(v, key);
    return m && m->is_boolean() ? std::optional<bool>(m->get<bool>()) : std::nullopt;
}
inline bool is(const std::string* s, std::string_view v) {
    return s && *s == v;
}

}  // namespace brendosta::format::rest
