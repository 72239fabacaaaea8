#pragma once
// The record engine: a record type is one descriptor (expected text, fields in declaration order with
// their keys, alias, presence and readers, and what happens to other keys), read by one engine per source.
// The sources differ only where the formats do: a surplus array element is "fewer elements in array" in
// a value tree, "{n} elements in sequence" in buffered content and "trailing characters" in text; text
// errors carry positions; objects of a tree come in key order, so of several faults the one under the
// smallest key is reported there.
//
// Also the generic list, optional, text-keyed map and fixed number-array codecs.

#include <array>
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "base/number_text.h"
#include "json/buffered.h"
#include "json/errors.h"
#include "json/nesting.h"
#include "json/scalars.h"
#include "json/text_reader.h"
#include "json/tree_access.h"

namespace brendosta::json {

enum class Presence : std::uint8_t {
    Required,   // absent: "missing field"
    Optional,   // absent from an object: none; in the array form required like any field
    Defaulted,  // absent or left off the end of an array: the record's declared default
};

// One field. The readers store into the record passed as `out`.
struct FieldDesc {
    std::string_view key;
    Presence presence = Presence::Defaulted;
    std::string_view alias = {};  // a second accepted key
    CodecResult<void> (*from_value)(void* out, const Json& v) = nullptr;
    CodecResult<void> (*from_buffered)(void* out, const BufferedValue& v) = nullptr;
    CodecResult<void> (*from_text)(void* out, TextReader& r) = nullptr;
};

enum class OtherKeys : std::uint8_t {
    Ignore,  // skipped unread
    Refuse,  // "unknown field `{}`, expected {}"
    Keep,    // kept for a flattened part; such a record has no array form
};

struct RecordDesc {
    std::string_view expected;  // "struct Shadow", "struct variant Action::Navigate"
    std::span<const FieldDesc> fields;
    OtherKeys other = OtherKeys::Ignore;

    std::optional<std::size_t> field_index(std::string_view key) const;
};

// Reads the fields into `out` (already holding the declared defaults). With OtherKeys::Keep the entries no
// field takes are appended to `kept` in the order met.
CodecResult<void> read_record(const RecordDesc& desc, void* out, const Json& v, BufferedValue::Map* kept);
CodecResult<void> read_record(const RecordDesc& desc, void* out, const BufferedValue& v,
                              BufferedValue::Map* kept);
CodecResult<void> read_record(const RecordDesc& desc, void* out, TextReader& r, BufferedValue::Map* kept);

namespace detail {

template <class M>
struct MemberOf;
template <class R, class F>
struct MemberOf<F R::*> {
    using Record = R;
};

template <class R, auto Member, class T>
CodecResult<void> store(void* out, CodecResult<T>&& v) {
    if (!v) return CodecFailure(std::move(v.error()));
    static_cast<R*>(out)->*Member = std::move(*v);
    return {};
}

}  // namespace detail

// The descriptor entry of the field `Member`, read by codec C.
template <auto Member, Codec C>
constexpr FieldDesc field(std::string_view key, Presence presence = Presence::Defaulted,
                          std::string_view alias = {}) {
    using R = typename detail::MemberOf<decltype(Member)>::Record;
    return FieldDesc{
        key,
        presence,
        alias,
        [](void* out, const Json& v) { return detail::store<R, Member>(out, C::from_value(v)); },
        [](void* out, const BufferedValue& v) { return detail::store<R, Member>(out, C::from_buffered(v)); },
        [](void* out, TextReader& r) { return detail::store<R, Member>(out, C::from_text(r)); },
    };
}

// The codec of a record type T described by Self::kRecord. Self may add
//   static CodecResult<void> read_flattened(T&, BufferedValue::Map&& kept);  (with OtherKeys::Keep)
//   static CodecResult<void> check(T&);                                     (checks after reading)
//   static T defaults();                          (the declared defaults, where they are not T{}'s)
template <class Self, class T>
struct RecordCodec {
    using Value = T;
    static CodecResult<T> from_value(const Json& v) { return read(v); }
    static CodecResult<T> from_buffered(const BufferedValue& v) { return read(v); }
    static CodecResult<T> from_text(TextReader& r) {
        auto out = read(r);
        if (!out) return r.place(std::move(out.error()));
        return out;
    }

  private:
    static T initial() {
        if constexpr (requires { Self::defaults(); }) {
            return Self::defaults();
        } else {
            return T{};
        }
    }
    template <class Source>
    static CodecResult<T> read(Source&& source) {
        T out = initial();
        BufferedValue::Map kept;
        constexpr bool kFlattened = requires(T & t, BufferedValue::Map && m) {
            Self::read_flattened(t, std::move(m));
        };
        auto r = read_record(Self::kRecord, &out, source, kFlattened ? &kept : nullptr);
        if (!r) return CodecFailure(std::move(r.error()));
        if constexpr (kFlattened) {
            if (auto f = Self::read_flattened(out, std::move(kept)); !f)
                return CodecFailure(std::move(f.error()));
        }
        if constexpr (requires(T & t) { Self::check(t); }) {
            if (auto c = Self::check(out); !c) return CodecFailure(std::move(c.error()));
        }
        return out;
    }
};

// --- Lists, optional values, maps, fixed number arrays -------------------------------------------------

// Room reserved before a list is read: no more than fits in 1 MiB.
std::size_t list_reserve(std::size_t length, std::size_t element_size);

// Walks of value trees for the templates below, so that the tree's header stays out of this one.
// An array (else "a sequence"): reserve(ctx, length), then each element in order until one fails.
CodecResult<void> value_list(const Json& v, void* ctx, void (*reserve)(void* ctx, std::size_t n),
                             CodecResult<void> (*element)(void* ctx, const Json& e));
// An object (else "a map"): each entry in key order until one fails.
CodecResult<void> value_map(const Json& v, void* ctx,
                            CodecResult<void> (*entry)(void* ctx, const std::string& key, const Json& e));

template <Codec C>
struct ListCodec {
    using Value = std::vector<typename C::Value>;
    static CodecResult<Value> from_value(const Json& v);
    static CodecResult<Value> from_buffered(const BufferedValue& v) {
        const auto* seq = v.seq();
        if (!seq) return de_invalid_type(describe(v), "a sequence");
        NestingGuard guard;
        if (!guard.ok()) return NestingGuard::error();
        Value out;
        out.reserve(list_reserve(seq->size(), sizeof(typename C::Value)));
        for (const auto& e : *seq) {
            auto x = C::from_buffered(e);
            if (!x) return CodecFailure(std::move(x.error()));
            out.push_back(std::move(*x));
        }
        return out;
    }
    static CodecResult<Value> from_text(TextReader& r) {
        if (r.peek() != TextReader::Next::Array) return r.refuse("a sequence");
        if (auto b = r.begin_array(); !b) return CodecFailure(std::move(b.error()));
        LeaveOnExit leave{r};
        Value out;
        bool first = true;
        while (true) {
            auto more = r.next_element(first);
            if (!more) return CodecFailure(std::move(more.error()));
            if (!*more) break;
            auto x = C::from_text(r);
            if (!x) return r.place(std::move(x.error()));
            out.push_back(std::move(*x));
        }
        return out;
    }
};

// Null (buffered unit or none) is none; a buffered some is unwrapped; anything else is read by C, whose
// errors stand.
template <Codec C>
struct OptCodec {
    using Value = std::optional<typename C::Value>;
    static CodecResult<Value> from_value(const Json& v);
    static CodecResult<Value> from_buffered(const BufferedValue& v) {
        if (v.is_unit() || v.kind() == ValueKind::None) return Value();
        if (const auto* some = std::get_if<BufferedSome>(&v.v))
            return wrap(C::from_buffered(some->inner.get()));
        return wrap(C::from_buffered(v));
    }
    static CodecResult<Value> from_text(TextReader& r) {
        if (r.peek() == TextReader::Next::Null) {
            if (auto n = r.read_null(); !n) return CodecFailure(std::move(n.error()));
            return Value();
        }
        return wrap(C::from_text(r));
    }

  private:
    static CodecResult<Value> wrap(CodecResult<typename C::Value>&& x) {
        if (!x) return CodecFailure(std::move(x.error()));
        return Value(std::move(*x));
    }
};

// A buffered map of values read by C, each key (text) turned into the map's key by `key_of`; a repeated
// key keeps the value that came last.
template <class Value, Codec C, class KeyOf>
CodecResult<Value> map_from_buffered(const BufferedValue& v, KeyOf&& key_of) {
    const auto* map = v.map();
    if (!map) return de_invalid_type(describe(v), "a map");
    NestingGuard guard;
    if (!guard.ok()) return NestingGuard::error();
    Value out;
    for (const auto& e : *map) {
        auto text = TextCodec::from_buffered(e.key);
        if (!text) return CodecFailure(std::move(text.error()));
        auto key = key_of(std::move(*text));
        if (!key) return CodecFailure(std::move(key.error()));
        auto x = C::from_buffered(e.value);
        if (!x) return CodecFailure(std::move(x.error()));
        out.insert_or_assign(std::move(*key), std::move(*x));
    }
    return out;
}

// A map keyed by text; from buffered content and text a repeated key keeps the value that came last.
// M is the map type the record holds.
template <Codec C, class M = std::map<std::string, typename C::Value, std::less<>>>
struct TextMapCodec {
    using Value = M;
    static CodecResult<Value> from_value(const Json& v);
    static CodecResult<Value> from_buffered(const BufferedValue& v) {
        return map_from_buffered<Value, C>(
            v, [](std::string&& key) { return CodecResult<std::string>(std::move(key)); });
    }
    static CodecResult<Value> from_text(TextReader& r) {
        if (r.peek() != TextReader::Next::Object) return r.refuse("a map");
        if (auto b = r.begin_object(); !b) return CodecFailure(std::move(b.error()));
        LeaveOnExit leave{r};
        Value out;
        bool first = true;
        while (true) {
            auto key = r.next_key(first);
            if (!key) return CodecFailure(std::move(key.error()));
            if (!*key) break;
            std::string k(**key);
            auto colon = r.expect_colon();
            auto x = colon ? C::from_text(r) : CodecResult<typename C::Value>(CodecFailure(colon.error()));
            if (!x) return r.place(std::move(x.error()));
            out.insert_or_assign(std::move(k), std::move(*x));
        }
        return out;
    }
};

// N numbers as 64-bit floats ("an array of length N"; a pair is "a tuple of size 2"). Elements are read
// before the length is judged, so a bad element is reported before a short array.
CodecResult<void> read_number_array(std::span<double> out, std::string_view expected, const Json& v);
CodecResult<void> read_number_array(std::span<double> out, std::string_view expected, const BufferedValue& v);
CodecResult<void> read_number_array(std::span<double> out, std::string_view expected, TextReader& r);

template <std::size_t N, bool Tuple = false>
struct NumberArrayCodec {
    using Value = std::array<double, N>;
    static CodecResult<Value> from_value(const Json& v) { return read(v); }
    static CodecResult<Value> from_buffered(const BufferedValue& v) { return read(v); }
    static CodecResult<Value> from_text(TextReader& r) { return read(r); }

  private:
    static const std::string& expected() {
        static const std::string text =
            std::string(Tuple ? "a tuple of size " : "an array of length ") + base::format_uint(N);
        return text;
    }
    template <class Source>
    static CodecResult<Value> read(Source&& s) {
        Value out{};
        if (auto r = read_number_array(out, expected(), s); !r) return CodecFailure(std::move(r.error()));
        return out;
    }
};
using PairCodec = NumberArrayCodec<2, true>;

template <Codec C>
auto ListCodec<C>::from_value(const Json& v) -> CodecResult<Value> {
    Value out;
    auto r = value_list(
        v, &out,
        [](void* o, std::size_t n) {
            static_cast<Value*>(o)->reserve(list_reserve(n, sizeof(typename C::Value)));
        },
        [](void* o, const Json& e) -> CodecResult<void> {
            auto x = C::from_value(e);
            if (!x) return CodecFailure(std::move(x.error()));
            static_cast<Value*>(o)->push_back(std::move(*x));
            return {};
        });
    if (!r) return CodecFailure(std::move(r.error()));
    return out;
}

template <Codec C>
auto OptCodec<C>::from_value(const Json& v) -> CodecResult<Value> {
    if (json_is_null(v)) return Value();
    return wrap(C::from_value(v));
}

template <Codec C, class M>
auto TextMapCodec<C, M>::from_value(const Json& v) -> CodecResult<Value> {
    Value out;
    auto r = value_map(v, &out, [](void* o, const std::string& key, const Json& e) -> CodecResult<void> {
        auto x = C::from_value(e);
        if (!x) return CodecFailure(std::move(x.error()));
        static_cast<Value*>(o)->insert_or_assign(key, std::move(*x));
        return {};
    });
    if (!r) return CodecFailure(std::move(r.error()));
    return out;
}

}  // namespace brendosta::json

// Out-of-line definitions of a codec declared in a header (with its `Value`) whose three readers forward
// to `Impl`, a record, enumeration or tagged codec of the frame: the descriptor stays in one source file.
#define BRENDOSTA_JSON_CODEC_BY(Name, Impl)                                                          \
    auto Name::from_value(const ::brendosta::json::Json& v)->::brendosta::json::CodecResult<Value> { \
        return Impl::from_value(v);                                                                  \
    }                                                                                                \
    auto Name::from_buffered(const ::brendosta::json::BufferedValue& v)                              \
        ->::brendosta::json::CodecResult<Value> {                                                    \
        return Impl::from_buffered(v);                                                               \
    }                                                                                                \
    auto Name::from_text(::brendosta::json::TextReader& r)->::brendosta::json::CodecResult<Value> {  \
        return Impl::from_text(r);                                                                   \
    }
