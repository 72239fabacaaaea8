/*
 * Copies JSON value trees into buffered content and back, and words the errors for buffered values
 * of an unwanted kind. Both directions recurse through nested containers and stop at the first
 * failure, dropping what was built so far. Going in, the nesting allowance is read once and passed
 * down as a number; going out, each sequence or map holds a NestingGuard while its contents are
 * read. The error texts come from one visitor, whose callers differ only in how a character is
 * worded.
 */
#include "json/buffered.h"

#include <cmath>
#include <type_traits>

#include "base/unicode.h"
#include "json/nesting.h"
#include "json/value.h"

namespace brendosta::json {

// The view points into this value, so it holds only while the value lives unchanged. An empty text
// gives an empty view, not nullopt.
std::optional<std::string_view> BufferedValue::name() const {
    if (const auto* s = string()) return std::string_view(*s);
    if (const auto* b = std::get_if<BufferedBytes>(&v)) return std::string_view(b->data);
    return std::nullopt;
}

// Nullopt, not 0, marks the lack of a position, since 0 is a valid one. The kind decides, not the
// number: a u64 3 gives 3, while a u16 3 or an i64 3 gives nullopt.
std::optional<std::uint64_t> BufferedValue::index() const {
    if (const auto* u = std::get_if<std::uint8_t>(&v)) return *u;
    if (const auto* u = std::get_if<std::uint64_t>(&v)) return *u;
    return std::nullopt;
}

namespace {

std::string describe_with(const BufferedValue& v, bool char_as_text) {
    return std::visit(
        [&](const auto& x) -> std::string {
            using T = std::decay_t<decltype(x)>;
            // bool and char32_t count as unsigned integral types, so here and in to_json their
            // branches must stay above the integer ones; otherwise the character U'x' would be
            // described as the integer 120.
            if constexpr (std::is_same_v<T, std::monostate>) {
                return "null";
            } else if constexpr (std::is_same_v<T, bool>) {
                return describe_bool(x);
            } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
                return describe_float(static_cast<double>(x));
            } else if constexpr (std::is_same_v<T, char32_t>) {
                std::string c;
                base::append_utf8(c, x);
                if (char_as_text) return describe_string(c);
                return "character `" + c + "`";
            } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
                return describe_integer(static_cast<std::uint64_t>(x));
            } else if constexpr (std::is_integral_v<T>) {
                return describe_integer(static_cast<std::int64_t>(x));
            } else if constexpr (std::is_same_v<T, std::string>) {
                return describe_string(x);
            } else if constexpr (std::is_same_v<T, BufferedBytes>) {
                return "byte array";
            } else if constexpr (std::is_same_v<T, BufferedNone> || std::is_same_v<T, BufferedSome>) {
                return "Option value";
            } else if constexpr (std::is_same_v<T, BufferedNewtype>) {
                return "newtype struct";
            } else if constexpr (std::is_same_v<T, BufferedValue::Seq>) {
                return "sequence";
            } else {
                return "map";
            }
        },
        v.v);
}

}  // namespace

std::string describe(const BufferedValue& v) {
    return describe_with(v, false);
}

std::string describe_refused(const BufferedValue& v) {
    return describe_with(v, true);
}

CodecFailure refuse_buffered(const BufferedValue& v, std::string_view expected) {
    return de_invalid_type(describe_refused(v), expected);
}

namespace {

// Inside convert the elements are named lvalues, so each recursive call has to restore the mode:
// an rvalue when moving, a const reference when copying. Without it, a moving conversion would
// fall back to copying below the top level.
template <bool Move, class J>
decltype(auto) pass(J& v) {
    if constexpr (Move) {
        return std::move(v);
    } else {
        return std::as_const(v);
    }
}

template <class J>
CodecResult<BufferedValue> convert(J&& v, std::size_t budget) {
    // True only for a non-const rvalue; a const Json& argument makes J&& an lvalue reference and
    // selects copying.
    constexpr bool kMove = std::is_rvalue_reference_v<J&&> && !std::is_const_v<std::remove_reference_t<J>>;
    switch (v.type()) {
        case Json::value_t::null:
        case Json::value_t::discarded:
            return BufferedValue();
        case Json::value_t::boolean:
            return BufferedValue(v.template get<bool>());
        case Json::value_t::number_unsigned:
            return BufferedValue(v.template get<std::uint64_t>());
        case Json::value_t::number_integer: {
            auto i = v.template get<std::int64_t>();
            // A signed 5 becomes u64 5, so index() accepts it and it equals a buffered u64 5; -5
            // stays i64.
            if (i >= 0) return BufferedValue(static_cast<std::uint64_t>(i));
            return BufferedValue(i);
        }
        case Json::value_t::number_float:
            return BufferedValue(v.template get<double>());
        case Json::value_t::string:
            if constexpr (kMove) {
                return BufferedValue(std::move(v.template get_ref<std::string&>()));
            } else {
                return BufferedValue(v.template get_ref<const std::string&>());
            }
        case Json::value_t::binary: {
            const auto& bin = v.get_binary();
            return BufferedValue::of(BufferedBytes{std::string(bin.begin(), bin.end())});
        }
        case Json::value_t::array: {
            // Tested before anything is allocated, and for empty arrays too. With a budget of 3,
            // two arrays may nest; a third arrives with 1 and fails. Scalars never look at the
            // budget.
            if (budget <= 1) return NestingGuard::error();
            BufferedValue::Seq seq;
            seq.reserve(v.size());
            for (auto& e : v) {
                auto c = convert(pass<kMove>(e), budget - 1);
                if (!c) return CodecFailure(std::move(c.error()));
                seq.push_back(std::move(*c));
            }
            return BufferedValue(std::move(seq));
        }
        case Json::value_t::object: {
            if (budget <= 1) return NestingGuard::error();
            BufferedValue::Map map;
            map.reserve(v.size());
            for (auto it = v.begin(); it != v.end(); ++it) {
                auto c = convert(pass<kMove>(it.value()), budget - 1);
                if (!c) return CodecFailure(std::move(c.error()));
                map.push_back(entry(it.key(), std::move(*c)));
            }
            return BufferedValue(std::move(map));
        }
    }
    return BufferedValue();
}

constexpr std::string_view kAnyJson = "any valid JSON value";

CodecResult<Json> to_json(const BufferedValue& v) {
    return std::visit(
        [&](const auto& x) -> CodecResult<Json> {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, BufferedNone>) {
                return Json(nullptr);
            } else if constexpr (std::is_same_v<T, bool>) {
                return Json(x);
            } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
                return json_f64(static_cast<double>(x));
            } else if constexpr (std::is_same_v<T, char32_t>) {
                std::string c;
                base::append_utf8(c, x);
                return Json(std::move(c));
            } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
                return json_uint(x);
            } else if constexpr (std::is_integral_v<T>) {
                return json_int(x);
            } else if constexpr (std::is_same_v<T, std::string>) {
                return Json(x);
            } else if constexpr (std::is_same_v<T, BufferedSome>) {
                // The wrapper leaves no trace in the tree: Some holding u8 7 gives 7, and Some
                // holding None gives null. It takes no nesting level either.
                return to_json(x.inner.get());
            } else if constexpr (std::is_same_v<T, BufferedBytes> || std::is_same_v<T, BufferedNewtype>) {
                return de_invalid_type(describe(v), kAnyJson);
            } else if constexpr (std::is_same_v<T, BufferedValue::Seq>) {
                // The guard must live until the loop ends, because nested containers take their
                // own guards while this one is held.
                NestingGuard guard;
                if (!guard.ok()) return NestingGuard::error();
                Json out = Json::array();
                for (const auto& e : x) {
                    auto j = to_json(e);
                    if (!j) return j;
                    out.push_back(std::move(*j));
                }
                return out;
            } else {
                NestingGuard guard;
                if (!guard.ok()) return NestingGuard::error();
                Json out = Json::object();
                for (const auto& e : x) {
                    const auto* key = e.key.string();
                    // Only the text kind passes: a byte string key is refused, although name()
                    // would give its bytes.
                    if (!key) return de_invalid_type(describe(e.key), "a string key");
                    auto j = to_json(e.value);
                    if (!j) return j;
                    // Assignment lets the last of repeated keys win: entries a=1, a=2 give an
                    // object with a=2 alone.
                    out[*key] = std::move(*j);
                }
                return out;
            }
        },
        v.v);
}

}  // namespace

CodecResult<BufferedValue> content_from_json_value(const Json& v) {
    return convert(v, NestingGuard::remaining());
}

// Strings are moved out as the walk goes, so after the call, even a failed one, v must not be
// relied on for its texts.
CodecResult<BufferedValue> value_from_tagged(Json&& v) {
    return convert(std::move(v), NestingGuard::remaining());
}

CodecResult<Json> json_value_from_content(const BufferedValue& v) {
    return to_json(v);
}

// For example, read 2 and left 1 report length 3 against 2 expected elements.
CodecResult<void> end_of_map(std::size_t read, std::size_t left) {
    if (left == 0) return {};
    return de_invalid_length(read + left, elements_in(read, "map"));
}

}  // namespace brendosta::json
