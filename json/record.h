#pragma once
// The record engine: a record type is one descriptor (expected text, fields in declaration order with
// their keys, alias, presence and readers, and what happens to other keys), read by one engine per source.
// The sources differ only where the formats do: a surplus array element is "fewer elements in array" in
// a value tree, "{n} elements in sequence" in buffered content and "trailing characters" in text; text
// errors carry positions; objects of a tree come in key order, so of several faults the one under the
// smallest key is reported there.
//
// Also the generic list, optional, text-keyed map and fixed number-array codecs.

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "json/json_fwd.h"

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

// Bytes `from` to `from + 7` of `key"` (fewer where it ends) as one word in memory order, for telling a
// key of compact text in place. A key that text could only hold escaped gets all ones, which no UTF-8 text
// holds.
constexpr std::uint64_t key_probe(std::string_view key, std::size_t from = 0) {
    constexpr std::uint64_t kNever = ~std::uint64_t{0};
    if constexpr (std::endian::native != std::endian::little) return kNever;
    for (char c : key) {
        if (c == '"' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return kNever;
    }
    std::uint64_t w = 0;
    for (std::size_t i = from; i < from + 8 && i <= key.size(); ++i) {
        const auto c = static_cast<unsigned char>(i < key.size() ? key[i] : '"');
        w |= std::uint64_t{c} << (8 * (i - from));
    }
    return w;
}

// One field. The readers store into the record passed as `out`.
struct FieldDesc {
    std::string_view key;
    Presence presence = Presence::Defaulted;
    std::string_view alias = {};  // a second accepted key
    CodecResult<void> (*from_value)(void* out, const Json& v) = nullptr;
    CodecResult<void> (*from_buffered)(void* out, const BufferedValue& v) = nullptr;
    CodecResult<void> (*from_text)(void* out, TextReader& r) = nullptr;
    std::uint64_t probe = ~std::uint64_t{0};   // key_probe(key); all ones: always looked up
    std::uint64_t probe2 = ~std::uint64_t{0};  // key_probe(key, 8), for keys of 8 bytes or more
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

    constexpr RecordDesc(std::string_view expected_text, std::span<const FieldDesc> record_fields,
                         OtherKeys other_keys = OtherKeys::Ignore)
        : expected(expected_text), fields(record_fields), other(other_keys) {
        build_slots();
    }

    // The first field whose key or alias is `key`.
    std::optional<std::size_t> field_index(std::string_view key) const {
        if (!hashed_) return field_index_linear(key);
        for (std::size_t h = key_hash(key) & kSlotMask;; h = (h + 1) & kSlotMask) {
            const std::uint8_t s = slots_[h];
            if (s == 0) return std::nullopt;
            const FieldDesc& f = fields[(s - 1) >> 1];
            const std::string_view name = (s & 1) ? f.key : f.alias;
            if (same_key(name, key)) return static_cast<std::size_t>((s - 1) >> 1);
        }
    }

    // One bit per field that is required, for records of at most 128 fields (else every bit clear and
    // the caller walks the fields).
    const std::array<std::uint64_t, 2>& required_mask() const { return required_; }
    bool masked() const { return fields.size() <= 128; }
    // No key is another field's key or alias, so a key matched in place names the field a look-up would.
    bool predictable() const { return predictable_; }

  private:
    // Keys and aliases in an open-addressed table, filled in declaration order so that a probe meets the
    // first field of a key first; a slot holds 2 * index + 1 for a key, 2 * index + 2 for an alias.
    static constexpr std::size_t kSlots = 128;
    static constexpr std::size_t kSlotMask = kSlots - 1;
    static constexpr std::size_t kMaxHashed = 48;  // names; keeps the table at most 3/8 full

    // Keys are short: compared in place rather than through a library call.
    static bool same_key(std::string_view a, std::string_view b) {
        const std::size_t n = a.size();
        if (n != b.size()) return false;
        const char* p = a.data();
        const char* q = b.data();
        if (n >= 8) {
            for (std::size_t i = 0; i + 8 <= n; i += 8) {
                if (load8(p + i) != load8(q + i)) return false;
            }
            return load8(p + n - 8) == load8(q + n - 8);
        }
        for (std::size_t i = 0; i < n; ++i) {
            if (p[i] != q[i]) return false;
        }
        return true;
    }
    static std::uint64_t load8(const char* p) {
        std::uint64_t x;
        std::memcpy(&x, p, 8);
        return x;
    }
    // The length and three bytes tell a record's few names apart well enough; probing settles the rest,
    // and the cost no longer grows with the key.
    static constexpr std::uint32_t key_hash(std::string_view key) {
        const std::size_t n = key.size();
        std::uint32_t h = static_cast<std::uint32_t>(n) * 0x9E3779B1u;
        if (n != 0) {
            h ^= static_cast<std::uint32_t>(static_cast<unsigned char>(key[0])) * 0x85EBCA77u;
            h ^= static_cast<std::uint32_t>(static_cast<unsigned char>(key[n / 2])) * 0x27D4EB2Fu;
            h ^= static_cast<std::uint32_t>(static_cast<unsigned char>(key[n - 1])) * 0xC2B2AE3Du;
        }
        return h ^ (h >> 15) ^ (h >> 23);
    }
    constexpr void insert(std::string_view name, std::uint8_t slot) {
        std::size_t h = key_hash(name) & kSlotMask;
        while (slots_[h] != 0)
            h = (h + 1) & kSlotMask;
        slots_[h] = slot;
    }
    constexpr void build_slots() {
        if (fields.size() <= 128) {
            for (std::size_t i = 0; i < fields.size(); ++i) {
                if (fields[i].presence == Presence::Required)
                    required_[i / 64] |= std::uint64_t{1} << (i % 64);
            }
        }
        predictable_ = true;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            for (std::size_t j = 0; j < fields.size(); ++j) {
                if ((j != i && fields[j].key == fields[i].key) || fields[j].alias == fields[i].key)
                    predictable_ = false;
            }
        }
        std::size_t names = 0;
        for (const auto& f : fields)
            names += f.alias.empty() ? 1 : 2;
        if (names > kMaxHashed) return;
        for (std::size_t i = 0; i < fields.size(); ++i) {
            insert(fields[i].key, static_cast<std::uint8_t>(2 * i + 1));
            if (!fields[i].alias.empty()) insert(fields[i].alias, static_cast<std::uint8_t>(2 * i + 2));
        }
        hashed_ = true;
    }
    std::optional<std::size_t> field_index_linear(std::string_view key) const;

    std::array<std::uint8_t, kSlots> slots_{};
    std::array<std::uint64_t, 2> required_{};
    bool hashed_ = false;
    bool predictable_ = false;
};

struct NameTable;

// How the body of one variant of a flattened kind is read straight from the text, as the record's other
// entries come. A variant left at the default is read only through buffered content.
struct BodyStream {
    bool enabled = false;
    const RecordDesc* record = nullptr;  // none: a variant without fields, whose entries are only checked
    // Makes the kind (a V*) this variant holding its declared defaults; the body record to fill.
    void* (*start)(void* kind) = nullptr;
    CodecResult<void> (*finish)(void* body) = nullptr;  // the body's checks after reading, if any
};

// The kind of a flattened record as the streaming reader sees it.
struct FlatKind {
    std::string_view tag_key;
    const NameTable* names = nullptr;
    const BodyStream& (*variant)(std::size_t i) = nullptr;
    void (*make_unit)(void* kind, std::size_t i) = nullptr;  // the kind as variant i without content
};

// Reads a record whose other entries hold a flattened kind, the kind's body straight into `kind` (a
// V*). False, with the reader anywhere in the value, when this cannot be done: the tag comes after an
// entry of the body, the variant reads only through buffered content, or anything at all fails. The
// caller then goes back and reads through buffered content, which gives the same value or the error.
bool read_record_flat(const RecordDesc& desc, void* out, TextReader& r, const FlatKind& kind, void* kind_out);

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

template <class C>
concept InPlace = requires(TextReader& r, typename C::Value& v) {
    { C::read_in_place(r, v) } -> std::same_as<bool>;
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
        [](void* out, TextReader& r) {
            using M = std::remove_reference_t<decltype(std::declval<R&>().*Member)>;
            if constexpr (detail::InPlace<C> && std::is_same_v<M, typename C::Value>) {
                if (C::read_in_place(r, static_cast<R*>(out)->*Member)) return CodecResult<void>();
            }
            return detail::store<R, Member>(out, C::from_text(r));
        },
        key_probe(key),
        key_probe(key, 8),
    };
}

// The codec of a record type T described by Self::kRecord. Self may add
//   static CodecResult<void> read_flattened(T&, BufferedValue::Map&& kept);  (with OtherKeys::Keep)
//   static CodecResult<void> check(T&);                                     (checks after reading)
//   static T defaults();                          (the declared defaults, where they are not T{}'s)
// and, with read_flattened, to read the kind's body straight from text where it can:
//   static FlatKind flat_kind();  static void* kind_of(T&);  (the kind's reader and its place in T)
//   static void kind_read(T&);                    (what read_flattened does after the kind, if anything)
template <class Self, class T>
struct RecordCodec {
    using Value = T;
    // A flattened record whose kind's body can be read straight from text. (A function, so that it is
    // asked once Self is complete.)
    static constexpr bool streamed() {
        return requires(T & t) {
            Self::flat_kind();
            Self::kind_of(t);
        };
    }
    static CodecResult<T> from_value(const Json& v) { return read(v); }
    static CodecResult<T> from_buffered(const BufferedValue& v) { return read(v); }
    // One result returned on every path, so that it is built in the caller's place rather than moved.
    static CodecResult<T> from_text(TextReader& r) {
        if constexpr (streamed()) {
            const auto mark = r.mark();
            bool read = false;
            CodecResult<T> out = read_streamed(r, read);
            if (!read) {
                r.rewind(mark);
                out = read_placed(r);
            }
            return out;
        } else {
            CodecResult<T> out = read_placed(r);
            return out;
        }
    }

    // As from_text, into `out`, which holds initial() (a record that lives elsewhere, such as in shared
    // storage, is read where it stays); on failure `out` holds anything.
    static CodecResult<void> from_text_into(TextReader& r, T& out) {
        if constexpr (streamed()) {
            const auto mark = r.mark();
            if (stream_into(r, out)) return {};
            r.rewind(mark);
            out = initial();
        }
        CodecResult<T> x = read_placed(r);
        if (!x) return CodecFailure(std::move(x.error()));
        out = std::move(*x);
        return {};
    }

    static T initial() {
        if constexpr (requires { Self::defaults(); }) {
            return Self::defaults();
        } else {
            return T{};
        }
    }

  private:
    static CodecResult<T> read_placed(TextReader& r) {
        CodecResult<T> out = read(r);
        if (!out) out = r.place(std::move(out.error()));
        return out;
    }
    // The record built where it is returned; false in `read` when the caller must read again.
    static CodecResult<T> read_streamed(TextReader& r, bool& read) {
        CodecResult<T> out;
        if constexpr (requires { Self::defaults(); }) *out = Self::defaults();
        read = stream_into(r, *out);
        return out;
    }
    // Into `out`, holding the declared defaults; false when the caller must read again.
    static bool stream_into(TextReader& r, T& out) {
        if (!read_record_flat(Self::kRecord, &out, r, Self::flat_kind(), Self::kind_of(out))) return false;
        if constexpr (requires(T & t) { Self::kind_read(t); }) Self::kind_read(out);
        if constexpr (requires(T & t) { Self::check(t); }) return static_cast<bool>(Self::check(out));
        return true;
    }
    // Read in the result itself, which every path returns.
    template <class Source>
    static CodecResult<T> read(Source&& source) {
        CodecResult<T> out;
        if constexpr (requires { Self::defaults(); }) *out = Self::defaults();
        BufferedValue::Map kept;
        constexpr bool kFlattened = requires(T & t, BufferedValue::Map && m) {
            Self::read_flattened(t, std::move(m));
        };
        if (auto r = read_record(Self::kRecord, &*out, source, kFlattened ? &kept : nullptr); !r) {
            out = CodecFailure(std::move(r.error()));
            return out;
        }
        if constexpr (kFlattened) {
            if (auto f = Self::read_flattened(*out, std::move(kept)); !f) {
                out = CodecFailure(std::move(f.error()));
                return out;
            }
        }
        if constexpr (requires(T & t) { Self::check(t); }) {
            if (auto c = Self::check(*out); !c) out = CodecFailure(std::move(c.error()));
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
            if constexpr (detail::InPlace<C>) {
                if (C::read_in_place(r, out.emplace_back())) continue;
                out.pop_back();
            }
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
    static bool read_in_place(TextReader& r, Value& out) {
        if (r.read_compact_null()) {
            out.reset();
            return true;
        }
        if constexpr (detail::InPlace<C>) {
            if (!out) out.emplace();
            return C::read_in_place(r, *out);
        }
        return false;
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
// The compact form of the same, [a,b,...] with plain decimals, read in place (see read_in_place).
bool read_plain_numbers(TextReader& r, std::span<double> out);

template <std::size_t N, bool Tuple = false>
struct NumberArrayCodec {
    using Value = std::array<double, N>;
    static CodecResult<Value> from_value(const Json& v) { return read(v); }
    static CodecResult<Value> from_buffered(const BufferedValue& v) { return read(v); }
    static CodecResult<Value> from_text(TextReader& r) { return read(r); }
    static bool read_in_place(TextReader& r, Value& out) { return read_plain_numbers(r, out); }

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
