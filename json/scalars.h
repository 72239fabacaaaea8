#pragma once
// Leaf readers of booleans, texts, integers and floats, each from a value tree (V), buffered content (B)
// and document text (T). Integer readers take any integer kind within range and never a float (2.0 is
// refused); float readers take every number kind.

#include <concepts>
#include <cstdint>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "json/buffered.h"
#include "json/errors.h"
#include "json/text_reader.h"

namespace brendosta::json {

// A codec reads one type from the three sources:
//   using Value = T;
//   static CodecResult<T> from_value(const Json&);
//   static CodecResult<T> from_buffered(const BufferedValue&);
//   static CodecResult<T> from_text(TextReader&);
template <class C>
concept Codec = requires(const Json& j, const BufferedValue& b, TextReader& t) {
    typename C::Value;
    { C::from_value(j) } -> std::same_as<CodecResult<typename C::Value>>;
    { C::from_buffered(b) } -> std::same_as<CodecResult<typename C::Value>>;
    { C::from_text(t) } -> std::same_as<CodecResult<typename C::Value>>;
};

#define BRENDOSTA_JSON_LEAF_CODEC(Name, Type)                           \
    struct Name {                                                       \
        using Value = Type;                                             \
        static CodecResult<Type> from_value(const Json& v);             \
        static CodecResult<Type> from_buffered(const BufferedValue& v); \
        static CodecResult<Type> from_text(TextReader& r);              \
    }

BRENDOSTA_JSON_LEAF_CODEC(BoolCodec, bool);            // "a boolean"
BRENDOSTA_JSON_LEAF_CODEC(TextCodec, std::string);     // "a string"
BRENDOSTA_JSON_LEAF_CODEC(U8Codec, std::uint8_t);      // "u8"
BRENDOSTA_JSON_LEAF_CODEC(U32Codec, std::uint32_t);    // "u32"
BRENDOSTA_JSON_LEAF_CODEC(U64Codec, std::uint64_t);    // "u64"
BRENDOSTA_JSON_LEAF_CODEC(UsizeCodec, std::uint64_t);  // "usize"
BRENDOSTA_JSON_LEAF_CODEC(I32Codec, std::int32_t);     // "i32"
BRENDOSTA_JSON_LEAF_CODEC(I64Codec, std::int64_t);     // "i64"
// From a tree or buffered content the nearest 32-bit value of the number (beyond range: infinity); from
// text a decimal is rounded once straight to 32 bits, and one too large is "number out of range".
BRENDOSTA_JSON_LEAF_CODEC(F32Codec, float);   // "f32"
BRENDOSTA_JSON_LEAF_CODEC(F64Codec, double);  // "f64"

#undef BRENDOSTA_JSON_LEAF_CODEC

// The scalar readers by their value-tree names.
inline CodecResult<std::uint32_t> u32_from_json_value(const Json& v) {
    return U32Codec::from_value(v);
}
inline CodecResult<std::uint64_t> u64_from_json_value(const Json& v) {
    return U64Codec::from_value(v);
}
inline CodecResult<std::uint64_t> usize_from_json_value(const Json& v) {
    return UsizeCodec::from_value(v);
}
inline CodecResult<bool> bool_from_json_value(const Json& v) {
    return BoolCodec::from_value(v);
}
inline CodecResult<float> f32_from_json_value(const Json& v) {
    return F32Codec::from_value(v);
}
inline CodecResult<double> f64_from_json_value(const Json& v) {
    return F64Codec::from_value(v);
}
// The same over buffered content.
inline CodecResult<std::uint64_t> u64_from_content(const BufferedValue& v) {
    return U64Codec::from_buffered(v);
}
inline CodecResult<double> f64_from_content(const BufferedValue& v) {
    return F64Codec::from_buffered(v);
}
inline CodecResult<bool> bool_from_content(const BufferedValue& v) {
    return BoolCodec::from_buffered(v);
}
inline CodecResult<std::string> string_from_content(const BufferedValue& v) {
    return TextCodec::from_buffered(v);
}

}  // namespace brendosta::json
