/*
 * Reads single command parameters out of a JSON object, turning loosely typed values into numbers,
 * switches, texts and node ids. The `value_as_` readers convert one value and give none when they
 * cannot; the `_param` readers look a key up first and, where they take a command name, turn a
 * failure into an error for that command. Lookups through `given` count null as an absent key.
 * `target_ids_param` checks its input strictly, then relies on the lenient `ids_or_selection`, and
 * last looks the ids up in the current document.
 */
#include "engine/params/params.h"

#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "base/unicode.h"
#include "engine/session.h"
#include "json/print.h"
#include "model/document.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Optional sign, digits with an optional fraction, optional exponent; nothing else.
std::optional<double> parse_decimal(std::string_view t) {
    std::size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    std::size_t int_digits = 0, frac_digits = 0;
    while (i < t.size() && is_digit(t[i]))
        ++i, ++int_digits;
    if (i < t.size() && t[i] == '.') {
        ++i;
        while (i < t.size() && is_digit(t[i]))
            ++i, ++frac_digits;
    }
    // `5.` and `.5` pass; a lone `.` or sign does not.
    if (int_digits + frac_digits == 0) return std::nullopt;
    if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        std::size_t exp_digits = 0;
        while (i < t.size() && is_digit(t[i]))
            ++i, ++exp_digits;
        if (exp_digits == 0) return std::nullopt;
    }
    if (i != t.size()) return std::nullopt;
    std::string_view body = t;
    // `std::from_chars` takes a leading minus but no plus. The scan above has already shut out the
    // `inf` and `nan` it would accept.
    if (!body.empty() && body[0] == '+') body.remove_prefix(1);
    double v = 0;
    auto r = std::from_chars(body.data(), body.data() + body.size(), v);
    if (r.ec == std::errc::result_out_of_range) return std::nullopt;  // an exponent too large
    if (r.ec != std::errc() || r.ptr != body.data() + body.size()) return std::nullopt;
    return v;
}

std::string ascii_lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

const json::Json* present(const json::Json& params, std::string_view key) {
    if (!params.is_object()) return nullptr;
    auto it = params.find(key);
    return it == params.end() ? nullptr : &*it;
}

const json::Json* given(const json::Json& params, std::string_view key) {
    const json::Json* v = present(params, key);
    return v && !v->is_null() ? v : nullptr;
}

}  // namespace

std::optional<double> value_as_number(const json::Json& v) {
    std::optional<double> out;
    if (v.is_boolean()) {
        out = v.get<bool>() ? 1.0 : 0.0;
    } else if (v.is_number_unsigned()) {
        // Tested ahead of the signed case, which also holds for unsigned values; reading through
        // `std::int64_t` would spoil numbers above its range.
        out = static_cast<double>(v.get<std::uint64_t>());
    } else if (v.is_number_integer()) {
        out = static_cast<double>(v.get<std::int64_t>());
    } else if (v.is_number_float()) {
        out = v.get<double>();
    } else if (v.is_string()) {
        std::string_view t = base::trim_white_space(v.get_ref<const std::string&>());
        // Units are dropped and not converted: `50%` gives 50, `12 px` gives 12. Since `px` goes
        // first, `12%px` reads but `12px%` does not.
        while (t.ends_with("px"))
            t.remove_suffix(2);
        while (t.ends_with("%"))
            t.remove_suffix(1);
        out = parse_decimal(base::trim_white_space(t));
    }
    if (out && !std::isfinite(*out)) return std::nullopt;
    return out;
}

std::optional<bool> value_as_bool(const json::Json& v) {
    if (v.is_boolean()) return v.get<bool>();
    // Any number but 0 is true, while a text has to be one of the words below: the number 2 reads,
    // the text `2` does not.
    if (v.is_number()) return v.get<double>() != 0;
    if (v.is_string()) {
        std::string t = ascii_lower(v.get_ref<const std::string&>());
        if (t == "true" || t == "yes" || t == "on" || t == "1") return true;
        if (t == "false" || t == "no" || t == "off" || t == "0") return false;
    }
    return std::nullopt;
}

std::optional<std::uint64_t> whole_number_up_to(const json::Json& v, std::uint64_t max) {
    std::uint64_t n = 0;
    if (v.is_number_unsigned()) {
        n = v.get<std::uint64_t>();
    } else if (v.is_number_integer()) {
        const auto i = v.get<std::int64_t>();
        if (i < 0) return std::nullopt;
        n = static_cast<std::uint64_t>(i);
    } else if (v.is_number_float()) {
        const double d = v.get<double>();
        // Written so that NaN fails too. The range is checked before the cast, which is undefined
        // for a double that does not fit; 3.0 passes, 3.5 does not.
        if (!(d >= 0 && d <= static_cast<double>(max)) || std::floor(d) != d) return std::nullopt;
        n = static_cast<std::uint64_t>(d);
    } else {
        return std::nullopt;
    }
    if (n > max) return std::nullopt;
    return n;
}

std::optional<NodeId> value_as_node_id(const json::Json& v) {
    // No float is taken as an id, not even a whole one such as 3.0.
    if (v.is_number_unsigned()) return v.get<std::uint64_t>();
    if (v.is_number_integer()) {
        auto i = v.get<std::int64_t>();
        if (i >= 0) return static_cast<NodeId>(i);
        return std::nullopt;
    }
    if (v.is_string()) {
        auto id = model::parse_node_id(v.get_ref<const std::string&>());
        if (id) return *id;
    }
    return std::nullopt;
}

std::string value_preview(const json::Json& v) {
    std::string text = json::json_to_compact_text(v);
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so the cut
        // falls in front of a whole character. A text of exactly 40 characters comes back whole; a
        // 41st brings the cut.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (chars == 40) return text.substr(0, i) + "\u2026";
        ++chars;
    }
    return text;
}

std::optional<geom::Point> point_field(const json::Json& object, std::string_view key) {
    const json::Json* v = present(object, key);
    // Elements past the second are ignored, and number texts are refused, unlike in
    // `value_as_number`.
    if (!v || !v->is_array() || v->size() < 2 || !(*v)[0].is_number() || !(*v)[1].is_number())
        return std::nullopt;
    return geom::Point{(*v)[0].get<double>(), (*v)[1].get<double>()};
}

const json::Json* param_value(const json::Json& params, std::string_view key) {
    return given(params, key);
}

// A number or boolean is taken as its text, 12 as `12`; arrays and objects give none, just like an
// absent key.
std::optional<std::string> text_param(const json::Json& params, std::string_view key) {
    const json::Json* v = given(params, key);
    if (!v) return std::nullopt;
    if (v->is_string()) return v->get<std::string>();
    if (v->is_boolean()) return std::string(v->get<bool>() ? "true" : "false");
    if (v->is_number()) return json::json_to_compact_text(*v);
    return std::nullopt;
}

EngineResult<std::string> required_text_param(std::string_view command, const json::Json& params,
                                              std::string_view key) {
    auto t = text_param(params, key);
    if (!t) return invalid_params(command, fmt::format("`{}` must be a string", key));
    return *t;
}

std::optional<double> number_param(const json::Json& params, std::string_view key) {
    const json::Json* v = given(params, key);
    return v ? value_as_number(*v) : std::nullopt;
}

// The fallback also stands in for a value that does not read, not only for an absent key.
double number_param_or(const json::Json& params, std::string_view key, double fallback) {
    return number_param(params, key).value_or(fallback);
}

EngineResult<double> required_number_param(std::string_view command, const json::Json& params,
                                           std::string_view key) {
    auto n = number_param(params, key);
    if (!n) return invalid_params(command, fmt::format("`{}` must be a number", key));
    return *n;
}

EngineResult<std::uint64_t> required_count_param(std::string_view command, const json::Json& params,
                                                 std::string_view key) {
    auto n = required_number_param(command, params, key);
    if (!n) return fail(n.error());
    // The upper bound is exclusive: 999999999 passes, 1000000000 does not. Number texts count as
    // well, so `12px` gives 12, while 1.5 fails as no whole number.
    if (!(*n >= 0 && *n < 1e9) || std::floor(*n) != *n)
        return invalid_params(command, fmt::format("`{}` out of range", key));
    return static_cast<std::uint64_t>(*n);
}

EngineResult<std::optional<std::uint64_t>> optional_count_param(std::string_view command,
                                                                const json::Json& params,
                                                                std::string_view key) {
    // Absent and null give an empty success; any other value has to read or the call fails.
    if (!given(params, key)) return std::optional<std::uint64_t>();
    auto n = required_count_param(command, params, key);
    if (!n) return fail(n.error());
    return std::optional<std::uint64_t>(*n);
}

std::optional<bool> bool_param(const json::Json& params, std::string_view key) {
    const json::Json* v = given(params, key);
    return v ? value_as_bool(*v) : std::nullopt;
}

std::optional<NodeId> node_id_param(const json::Json& params, std::string_view key) {
    const json::Json* v = present(params, key);
    return v ? value_as_node_id(*v) : std::nullopt;
}

EngineResult<std::optional<NodeId>> optional_node_id_param(std::string_view command, const json::Json& params,
                                                           std::string_view key) {
    const json::Json* v = given(params, key);
    if (!v) return std::optional<NodeId>();
    auto id = value_as_node_id(*v);
    if (!id)
        return invalid_params(command,
                              fmt::format("`{}` must be a node id (got {})", key, value_preview(*v)));
    return std::optional<NodeId>(*id);
}

EngineResult<NodeId> required_node_id_param(std::string_view command, const json::Json& params,
                                            std::string_view key) {
    auto id = node_id_param(params, key);
    if (!id) return invalid_params(command, fmt::format("`{}` must be a node id", key));
    return *id;
}

// An `ids` array settles the matter even when it is empty or nothing in it reads; the selection is
// not used then. An `id` that does not read does fall back to the selection.
std::vector<NodeId> ids_or_selection(const Session& s, const json::Json& params) {
    if (const json::Json* ids = present(params, "ids"); ids && ids->is_array()) {
        std::vector<NodeId> out;
        // Entries that do not read are left out without an error; `target_ids_param` refuses them
        // beforehand.
        for (const auto& e : *ids)
            if (auto id = value_as_node_id(e)) out.push_back(*id);
        return out;
    }
    if (const json::Json* id = present(params, "id")) {
        if (auto v = value_as_node_id(*id)) return {*v};
    }
    return selected_ids(s);
}

EngineResult<std::vector<NodeId>> target_ids_param(std::string_view command, const Session& s,
                                                   const json::Json& params) {
    // These checks must come before `ids_or_selection`, which would quietly drop a bad entry or
    // put the selection in place of a bad `id`. `id` is looked at only when `ids` is absent or
    // null, matching the order used there.
    const json::Json* ids = present(params, "ids");
    if (ids && ids->is_array()) {
        for (const auto& e : *ids)
            if (!value_as_node_id(e))
                return invalid_params(
                    command, fmt::format("`ids`: every entry must be a node id (got {})", value_preview(e)));
    } else if (ids && !ids->is_null()) {
        return invalid_params(command, fmt::format("`ids` must be an array (got {})", value_preview(*ids)));
    } else if (const json::Json* id = given(params, "id"); id && !value_as_node_id(*id)) {
        return invalid_params(command, fmt::format("`id` must be a node id (got {})", value_preview(*id)));
    }
    std::vector<NodeId> out = ids_or_selection(s, params);
    // An empty `ids` array ends here too, as it does not turn to the selection.
    if (out.empty()) return unavailable(command, "nothing is selected (pass `ids`)");
    // The first id missing from the current document fails the call; with no current tab there is
    // nothing to look in and the ids pass as they are.
    if (auto tab = current_tab(s)) {
        for (NodeId id : out)
            if (!model::contains_node(*(*tab)->document, id)) return fail(NoSuchNode{id});
    }
    return out;
}

}  // namespace brendosta::engine
