/*
 * Reads booleans, integers, floats and strings from a value tree, buffered content or JSON text
 * under one set of rules. The scalar_of overloads turn a source into a Scalar, a rule such as
 * int_of or text_of accepts or refuses it, and describe words what was found for the error. On the
 * text side from_text_scalar peeks to choose the reader call and places a refusal, while strings
 * and floats have shorter paths of their own. A Scalar borrows its text and its buffered source,
 * so it must be used up before the value it was made from goes away.
 */
#include "json/scalars.h"

#include <cmath>
#include <limits>
#include <string_view>
#include <type_traits>
#include <variant>

#include "base/number_text.h"
#include "base/unicode.h"
#include "json/value.h"

namespace brendosta::json {

namespace {

// One view of a scalar from any source, so that every leaf rule is written once. Integers of every
// width are seen as unsigned when not negative; a 32-bit float is widened exactly.
struct Scalar {
    // Says which of the fields below holds the value; the others keep their defaults and mean
    // nothing. I64 from a tree or from buffered content is below zero, since scalar_of turns the
    // rest into U64.
    enum class Kind : std::uint8_t { Unit, Bool, U64, I64, F64, String, Bytes, Other } kind = Kind::Unit;
    bool b = false;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0;
    // A view into the source's own storage, for String and Bytes; the rules copy it when they
    // accept it.
    std::string_view s;
    const BufferedValue* source = nullptr;  // for the description of the other buffered kinds
    std::string_view other;                 // "sequence", "map" from a tree
};

Scalar scalar_of(const Json& v) {
    Scalar s;
    using K = Scalar::Kind;
    switch (v.type()) {
        case Json::value_t::boolean:
            s.kind = K::Bool, s.b = v.get<bool>();
            break;
        case Json::value_t::number_unsigned:
            s.kind = K::U64, s.u = v.get<std::uint64_t>();
            break;
        // The tree may hold a non-negative number under its signed type. It becomes U64 here, so 5
        // is judged and described alike whichever way it was stored.
        case Json::value_t::number_integer: {
            auto i = v.get<std::int64_t>();
            if (i >= 0) {
                s.kind = K::U64, s.u = static_cast<std::uint64_t>(i);
            } else {
                s.kind = K::I64, s.i = i;
            }
            break;
        }
        case Json::value_t::number_float:
            s.kind = K::F64, s.f = v.get<double>();
            break;
        case Json::value_t::string:
            s.kind = K::String, s.s = v.get_ref<const std::string&>();
            break;
        case Json::value_t::array:
            s.kind = K::Other, s.other = "sequence";
            break;
        case Json::value_t::object:
            s.kind = K::Other, s.other = "map";
            break;
        // Not Kind::Bytes: binary data in a tree is refused as a string even when it is valid
        // UTF-8, whereas buffered bytes get that check in text_of.
        case Json::value_t::binary:
            s.kind = K::Other, s.other = "byte array";
            break;
        // Null ends here and keeps the default kind, Unit.
        default:
            break;
    }
    return s;
}

Scalar scalar_of(const BufferedValue& v) {
    Scalar s;
    using K = Scalar::Kind;
    // The order of the branches matters: bool and char32_t are integral types to the language, so
    // both have to be caught before the integer branches or they would be read as numbers.
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, std::monostate>) {
                s.kind = K::Unit;
            } else if constexpr (std::is_same_v<T, bool>) {
                s.kind = K::Bool, s.b = x;
            } else if constexpr (std::is_same_v<T, float> || std::is_same_v<T, double>) {
                // Widening loses nothing, so f32_of gets the original float back; f64_of returns
                // the widened value, not the decimal the float was once written as.
                s.kind = K::F64, s.f = static_cast<double>(x);
            } else if constexpr (std::is_same_v<T, char32_t>) {
                // A character is no leaf of its own here: the rules refuse it, and its description
                // comes from the buffered value.
                s.kind = K::Other;
            } else if constexpr (std::is_integral_v<T> && std::is_unsigned_v<T>) {
                s.kind = K::U64, s.u = x;
            } else if constexpr (std::is_integral_v<T>) {
                if (x >= 0) {
                    s.kind = K::U64, s.u = static_cast<std::uint64_t>(x);
                } else {
                    s.kind = K::I64, s.i = x;
                }
            } else if constexpr (std::is_same_v<T, std::string>) {
                s.kind = K::String, s.s = x;
            } else if constexpr (std::is_same_v<T, BufferedBytes>) {
                s.kind = K::Bytes, s.s = x.data;
            } else {
                // Whatever is left, such as sequences, maps and a wrapped some, is not unwrapped
                // here; OptCodec takes off a some before its inner codec is called.
                s.kind = K::Other;
            }
        },
        v.v);
    // Set for each kind, but describe reads it only for Other; a null source there means the
    // Scalar came from a tree and `other` holds the words.
    s.source = &v;
    return s;
}

Scalar scalar_of(const TextReader::Number& n) {
    Scalar s;
    switch (n.kind) {
        case ValueKind::U64:
            s.kind = Scalar::Kind::U64, s.u = n.u;
            break;
        case ValueKind::I64:
            s.kind = Scalar::Kind::I64, s.i = n.i;
            break;
        default:
            s.kind = Scalar::Kind::F64, s.f = n.f;
            break;
    }
    return s;
}

std::string describe(const Scalar& s) {
    using K = Scalar::Kind;
    switch (s.kind) {
        case K::Unit:
            return "null";
        case K::Bool:
            return describe_bool(s.b);
        case K::U64:
            return describe_integer(s.u);
        case K::I64:
            return describe_integer(s.i);
        case K::F64:
            return describe_float(s.f);
        case K::String:
            return describe_string(s.s);
        case K::Bytes:
            return "byte array";
        case K::Other:
            return s.source ? json::describe(*s.source) : std::string(s.other);
    }
    return "null";
}

// Nothing is converted: 0, 1 and the string "true" are refused as the wrong type.
CodecResult<bool> bool_of(const Scalar& s) {
    if (s.kind == Scalar::Kind::Bool) return s.b;
    return de_invalid_type(describe(s), "a boolean");
}

CodecResult<std::string> text_of(const Scalar& s) {
    if (s.kind == Scalar::Kind::String) return std::string(s.s);
    if (s.kind == Scalar::Kind::Bytes) {
        if (base::is_valid_utf8(s.s)) return std::string(s.s);
        // Bytes are an acceptable type for a string, so bad UTF-8 is reported as an invalid value
        // rather than an invalid type.
        return de_invalid_value("byte array", "a string");
    }
    return de_invalid_type(describe(s), "a string");
}

// A whole number that does not fit T is an invalid value, anything else an invalid type. For u8,
// 255 is returned, 300 and -1 are invalid values, and 1.0 is an invalid type because floats are
// not converted even when whole.
template <class T>
CodecResult<T> int_of(const Scalar& s, std::string_view expected) {
    if (s.kind == Scalar::Kind::U64) {
        if (s.u <= static_cast<std::uint64_t>(std::numeric_limits<T>::max())) return static_cast<T>(s.u);
        return de_invalid_value(describe(s), expected);
    }
    if (s.kind == Scalar::Kind::I64) {
        // Only the lower bound needs a test, as a negative number cannot exceed the maximum. For
        // an unsigned T the test is compiled out and the number is refused.
        if constexpr (std::is_signed_v<T>) {
            if (s.i >= static_cast<std::int64_t>(std::numeric_limits<T>::min())) return static_cast<T>(s.i);
        }
        return de_invalid_value(describe(s), expected);
    }
    return de_invalid_type(describe(s), expected);
}

CodecResult<double> f64_of(const Scalar& s) {
    switch (s.kind) {
        case Scalar::Kind::U64:
            // Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992,
            // without an error.
            return static_cast<double>(s.u);
        case Scalar::Kind::I64:
            return static_cast<double>(s.i);
        case Scalar::Kind::F64:
            return s.f;
        default:
            return de_invalid_type(describe(s), "f64");
    }
}

CodecResult<float> f32_of(const Scalar& s) {
    switch (s.kind) {
        case Scalar::Kind::U64:
            return static_cast<float>(s.u);
        case Scalar::Kind::I64:
            return static_cast<float>(s.i);
        case Scalar::Kind::F64:
            return static_cast<float>(s.f);
        default:
            return de_invalid_type(describe(s), "f32");
    }
}

// A leaf read from text: containers are refused before their bracket, a scalar is read whole and a
// refusal placed at its last byte.
template <class F>
auto from_text_scalar(TextReader& r, std::string_view expected, F&& rule)
    -> decltype(rule(std::declval<const Scalar&>())) {
    auto next = r.peek();
    // `expected` serves only this refusal; the rule carries its own wording, so callers must give
    // both the same text.
    if (next == TextReader::Next::Array || next == TextReader::Next::Object) return r.refuse(expected);
    // Numbers and booleans, the usual leaves, are read without building a buffered value.
    if (next == TextReader::Next::Number) {
        auto n = r.read_number();
        if (!n) return CodecFailure(std::move(n.error()));
        auto out = rule(scalar_of(*n));
        // Errors from the reader are passed on as they are; only the rule's refusals, which know
        // nothing of the text, still need a position.
        if (!out) return r.place(std::move(out.error()));
        return out;
    }
    if (next == TextReader::Next::True || next == TextReader::Next::False) {
        auto b = r.read_bool();
        if (!b) return CodecFailure(std::move(b.error()));
        Scalar s;
        s.kind = Scalar::Kind::Bool;
        s.b = *b;
        auto out = rule(s);
        if (!out) return r.place(std::move(out.error()));
        return out;
    }
    // Strings and null come this way. The token has to outlive the call of the rule, because the
    // Scalar points into its value.
    auto token = r.read_scalar();
    if (!token) return CodecFailure(std::move(token.error()));
    auto out = rule(scalar_of(token->value));
    if (!out) return r.place(std::move(out.error()));
    return out;
}

}  // namespace

// Rule is pasted in as an expression and called on the spot, so it may be a function name or a
// whole lambda.
#define BRENDOSTA_JSON_LEAF_IMPL(Name, Type, Expected, Rule)                           \
    CodecResult<Type> Name::from_value(const Json& v) {                                \
        return Rule(scalar_of(v));                                                     \
    }                                                                                  \
    CodecResult<Type> Name::from_buffered(const BufferedValue& v) {                    \
        return Rule(scalar_of(v));                                                     \
    }                                                                                  \
    CodecResult<Type> Name::from_text(TextReader& r) {                                 \
        return from_text_scalar(r, Expected, [](const Scalar& s) { return Rule(s); }); \
    }

// Binds the expected text to int_of, giving the one-argument form that the leaf macro calls. The
// same literal is passed to both macros so that containers and scalars are refused in the same
// words.
#define BRENDOSTA_JSON_INT_RULE(Type, Expected) [](const Scalar& s) { return int_of<Type>(s, Expected); }

// usize is read as 64 bits on any platform and differs from u64 only in its error text.
BRENDOSTA_JSON_LEAF_IMPL(BoolCodec, bool, "a boolean", bool_of)
BRENDOSTA_JSON_LEAF_IMPL(U8Codec, std::uint8_t, "u8", BRENDOSTA_JSON_INT_RULE(std::uint8_t, "u8"))
BRENDOSTA_JSON_LEAF_IMPL(U32Codec, std::uint32_t, "u32", BRENDOSTA_JSON_INT_RULE(std::uint32_t, "u32"))
BRENDOSTA_JSON_LEAF_IMPL(U64Codec, std::uint64_t, "u64", BRENDOSTA_JSON_INT_RULE(std::uint64_t, "u64"))
BRENDOSTA_JSON_LEAF_IMPL(UsizeCodec, std::uint64_t, "usize", BRENDOSTA_JSON_INT_RULE(std::uint64_t, "usize"))
BRENDOSTA_JSON_LEAF_IMPL(I32Codec, std::int32_t, "i32", BRENDOSTA_JSON_INT_RULE(std::int32_t, "i32"))
BRENDOSTA_JSON_LEAF_IMPL(I64Codec, std::int64_t, "i64", BRENDOSTA_JSON_INT_RULE(std::int64_t, "i64"))
CodecResult<double> F64Codec::from_value(const Json& v) {
    return f64_of(scalar_of(v));
}
CodecResult<double> F64Codec::from_buffered(const BufferedValue& v) {
    return f64_of(scalar_of(v));
}
CodecResult<double> F64Codec::from_text(TextReader& r) {
    double d = 0;
    // When the plain read declines, the general path peeks and reads the number again, so this
    // relies on the reader still standing at its start.
    if (r.peek() == TextReader::Next::Number && r.read_plain_f64(d)) return d;
    return from_text_scalar(r, "f64", [](const Scalar& s) { return f64_of(s); });
}

#undef BRENDOSTA_JSON_INT_RULE
#undef BRENDOSTA_JSON_LEAF_IMPL

CodecResult<std::string> TextCodec::from_value(const Json& v) {
    return text_of(scalar_of(v));
}
CodecResult<std::string> TextCodec::from_buffered(const BufferedValue& v) {
    return text_of(scalar_of(v));
}
CodecResult<std::string> TextCodec::from_text(TextReader& r) {
    // Skips Scalar, as text has no bytes form to consider: anything but a string, null included,
    // is refused.
    if (r.peek() != TextReader::Next::String) return r.refuse("a string");
    auto s = r.read_string();
    if (!s) return CodecFailure(std::move(s.error()));
    return std::string(*s);
}

CodecResult<float> F32Codec::from_value(const Json& v) {
    return f32_of(scalar_of(v));
}
CodecResult<float> F32Codec::from_buffered(const BufferedValue& v) {
    return f32_of(scalar_of(v));
}
CodecResult<float> F32Codec::from_text(TextReader& r) {
    auto next = r.peek();
    if (next != TextReader::Next::Number) return from_text_scalar(r, "f32", f32_of);
    auto token = r.read_number();
    if (!token) return CodecFailure(std::move(token.error()));
    // Buffered content holds the number as 64 bits: rounded from there, too large is infinity.
    if (token->kind != ValueKind::F64 || r.content_mode()) return f32_of(scalar_of(*token));
    if (token->has_f32) return token->f32;
    // Rounded once from the decimal text: rounding through double could land on a midpoint.
    auto f = base::parse_f32(token->text);
    // No result and infinity are both refused, so 1e39, above the largest float of about 3.4e38,
    // is an error on this path, while f32_of turns the same double into infinity.
    if (!f || std::isinf(*f)) return r.place(CodecError{"number out of range"});
    return *f;
}

}  // namespace brendosta::json
