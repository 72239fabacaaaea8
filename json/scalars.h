#pragma once
// Leaf readers of booleans, texts, integers and floats, each from a value tree (V), buffered content (B)
// and document text (T). Integer readers take any integer kind within range and never a float (2.0 is
// refused); float readers take every number kind.

#include <concepts>
#include <cstdint>
#include <string>

#include "json/json_fwd.h"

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

BRENDOSTA_JSON_LEAF_CODEC(U8Codec, std::uint8_t);   // "u8"
BRENDOSTA_JSON_LEAF_CODEC(I32Codec, std::int32_t);  // "i32"
BRENDOSTA_JSON_LEAF_CODEC(I64Codec, std::int64_t);  // "i64"

// A codec may add `static bool read_in_place(TextReader&, Value&)`: the usual compact form read straight
// into its place, or false with nothing consumed (the place may have changed), after which from_text reads
// it and reports any error. Records, lists and optional values use it where there is one.
#define BRENDOSTA_JSON_LEAF_CODEC_IN_PLACE(Name, Type)                  \
    struct Name {                                                       \
        using Value = Type;                                             \
        static CodecResult<Type> from_value(const Json& v);             \
        static CodecResult<Type> from_buffered(const BufferedValue& v); \
        static CodecResult<Type> from_text(TextReader& r);              \
        static bool read_in_place(TextReader& r, Type& out);            \
    }

BRENDOSTA_JSON_LEAF_CODEC_IN_PLACE(BoolCodec, bool);            // "a boolean"
BRENDOSTA_JSON_LEAF_CODEC_IN_PLACE(TextCodec, std::string);     // "a string"
BRENDOSTA_JSON_LEAF_CODEC_IN_PLACE(U32Codec, std::uint32_t);    // "u32"
BRENDOSTA_JSON_LEAF_CODEC_IN_PLACE(U64Codec, std::uint64_t);    // "u64"
BRENDOSTA_JSON_LEAF_CODEC_IN_PLACE(UsizeCodec, std::uint64_t);  // "usize"
// From a tree or buffered content the nearest 32-bit value of the number (beyond range: infinity); from
// text a decimal is rounded once straight to 32 bits, and one too large is "number out of range".
BRENDOSTA_JSON_LEAF_CODEC_IN_PLACE(F32Codec, float);   // "f32"
BRENDOSTA_JSON_LEAF_CODEC_IN_PLACE(F64Codec, double);  // "f64"

inline bool BoolCodec::read_in_place(TextReader& r, bool& out) {
    return r.read_compact_bool(out);
}
inline bool TextCodec::read_in_place(TextReader& r, std::string& out) {
    std::string_view s;
    if (!r.read_plain_string(s)) return false;
    out.assign(s);
    return true;
}
inline bool U32Codec::read_in_place(TextReader& r, std::uint32_t& out) {
    const auto mark = r.mark();
    std::uint64_t u = 0;
    if (!r.read_plain_u64(u)) return false;
    if (u > 0xFFFFFFFFu) {
        r.rewind(mark);
        return false;
    }
    out = static_cast<std::uint32_t>(u);
    return true;
}
inline bool U64Codec::read_in_place(TextReader& r, std::uint64_t& out) {
    return r.read_plain_u64(out);
}
inline bool UsizeCodec::read_in_place(TextReader& r, std::uint64_t& out) {
    return r.read_plain_u64(out);
}
inline bool F32Codec::read_in_place(TextReader& r, float& out) {
    return r.read_plain_f32(out);
}
inline bool F64Codec::read_in_place(TextReader& r, double& out) {
    return r.read_plain_f64(out);
}

#undef BRENDOSTA_JSON_LEAF_CODEC
#undef BRENDOSTA_JSON_LEAF_CODEC_IN_PLACE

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
