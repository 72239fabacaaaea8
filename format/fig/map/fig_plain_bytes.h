#pragma once
// A node change's members read straight from the message's bytes, without building its value: a
// value is a place in the bytes and its type in the schema, and each question the plain reader asks of
// a decoded value (a number, a text, a member, the items) is answered from the bytes as the decoded
// value would answer it. Anything it does not answer exactly as the decode would (a text that is not
// valid UTF-8, damaged bytes) marks the read failed, and the record is decoded as before.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "format/fig/kiwi.h"
#include "format/rest/import_core.h"

namespace brendosta::format::fig {

// The bytes of a message and its schema, and whether a read over them failed (then every answer is
// to be dropped).
struct FigBytes {
    const KiwiSchema* schema = nullptr;
    const std::vector<std::vector<std::uint8_t>>* left_out = nullptr;
    std::span<const std::uint8_t> bytes;
    bool failed = false;

    // A field of a message definition that decoding leaves out.
    bool left(std::uint32_t d, std::uint32_t f) const {
        return left_out != nullptr && d < left_out->size() && f < (*left_out)[d].size() && (*left_out)[d][f];
    }
};

// A value in the bytes: none when `in` is null. Sixteen bytes, so that it is passed in registers: the
// reader hands on dozens of them for each record.
struct FigByteValue {
    FigBytes* in = nullptr;
    std::uint32_t pos = 0;
    std::uint16_t def = 0;  // of Def (definitions are fewer than kMaxKiwiDefinitions)
    KiwiType kind = KiwiType::Bool;
    std::uint8_t array : 1 = 0;
    std::uint8_t depth : 7 = 0;  // as the decode's value() is given it (at most kMaxKiwiDepth + 1)
    FigByteValue() = default;
    FigByteValue(FigBytes* in_, const KiwiFieldType& t, bool array_, std::size_t pos_, int depth_)
        : in(in_),
          pos(static_cast<std::uint32_t>(pos_)),
          def(static_cast<std::uint16_t>(t.def)),
          kind(t.type),
          array(array_ ? 1 : 0),
          depth(static_cast<std::uint8_t>(depth_)) {}
    KiwiFieldType type() const { return {kind, def}; }
    explicit operator bool() const { return in != nullptr; }
};
static_assert(sizeof(FigByteValue) == 16);
static_assert(kMaxKiwiDefinitions <= UINT16_MAX && kMaxKiwiDepth + 1 < 128);

// The end of the value at `pos` (of `type`, a list of them when `array`), checked as the decode checks
// it; kFigBytesFail when it would fail. `depth` is the one the decode's value() is given for it.
// A plain number, not an optional: these run for every value of a record, and an optional's two parts
// written apart and read back whole stall the loads.
inline constexpr std::size_t kFigBytesFail = SIZE_MAX;
std::size_t skip_fig_bytes_walked(const FigBytes& in, const KiwiFieldType& type, bool array, std::size_t pos,
                                  int depth);
// Inline for the values of one byte or a float, most of a record's.
inline std::size_t skip_fig_bytes(const FigBytes& in, const KiwiFieldType& type, bool array, std::size_t pos,
                                  int depth) {
    const std::size_t size = in.bytes.size();
    if (!array && pos < size) {
        const std::uint8_t first = in.bytes[pos];
        switch (type.type) {
            case KiwiType::Bool:
            case KiwiType::Byte:
                return pos + 1;
            case KiwiType::Float:
                if (first == 0) return pos + 1;
                if (size - pos >= 4) return pos + 4;
                return kFigBytesFail;
            case KiwiType::Int:
            case KiwiType::Uint:
                if (first < 0x80) return pos + 1;
                break;
            case KiwiType::Def:
                if (first < 0x80 && type.def < in.schema->definitions.size() && depth + 1 <= kMaxKiwiDepth &&
                    in.schema->definitions[type.def].kind == DefinitionKind::Enum)
                    return pos + 1;
                break;
            default:
                break;
        }
    }
    return skip_fig_bytes_walked(in, type, array, pos, depth);
}
// As fig_is_object of the decoded value.
bool fig_is_object(const FigByteValue& v);

// As fig_number, fig_text, fig_bool of the decoded value; whether it decodes as a KiwiStr.
std::optional<double> fig_number(const FigByteValue& v);
std::optional<std::string_view> fig_text(const FigByteValue& v);
std::optional<bool> fig_bool(const FigByteValue& v);
bool fig_holds_str(const FigByteValue& v);

// Calls `each(name, value)` for the entries of an object in decoded order (a message's left-out fields
// are none); false, calling nothing, when the value decodes as no object.
template <class F>
bool fig_entries(const FigByteValue& v, F&& each);
// Calls `each(item)` for the items of a list; false when the value decodes as no KiwiArray.
template <class F>
bool fig_items(const FigByteValue& v, F&& each);

// The value as the decode builds it, its lists and texts in `res`; false when it cannot be.
bool build_fig_value(const FigByteValue& v, KiwiValue& out, std::pmr::memory_resource* res);

// What the plain reader makes of each field of the node change definition, worked out once a decode.
struct FigPlainBytesPlan {
    enum class StandIn : std::uint8_t { no, always, text };
    struct Member {
        std::uint8_t slot = 0xFF;  // in the plain reader's table of names
        bool left = false;         // left out by the decode
        StandIn stand_in = StandIn::no;
    };
    std::uint32_t definition = 0;
    std::vector<Member> members;  // none when records are not messages
    FigPlainBytesPlan() = default;
    FigPlainBytesPlan(const KiwiSchema& schema, std::uint32_t definition,
                      const std::vector<std::vector<std::uint8_t>>* left_out);
};

// The node change at `offset` read as read_fig_plain_layer_in_place reads it decoded, and the stand-in
// FigPlainReader::keep cuts of it, built in `arena`: the record's end. None where the record is no
// plain layer or its bytes are not read here, with `fresh` default-made and `solids` as they were.
std::optional<std::size_t> read_fig_plain_bytes(const FigPlainBytesPlan& plan, FigBytes& in,
                                                std::size_t offset, rest::PlainLayer& fresh,
                                                std::vector<rest::PlainSolid>& solids, KiwiValue& stand_in,
                                                std::pmr::memory_resource* arena);

// --- Inline parts ---------------------------------------------------------------------------------

namespace fig_bytes_detail {
// The varint reader of the decode; false past the end. Inline for the numbers of one byte.
bool u32_long(std::span<const std::uint8_t> b, std::size_t& pos, std::uint32_t& out);
inline bool u32(std::span<const std::uint8_t> b, std::size_t& pos, std::uint32_t& out) {
    if (pos < b.size() && b[pos] < 0x80) [[likely]] {
        out = b[pos++];
        return true;
    }
    return u32_long(b, pos, out);
}
std::optional<double> other_number(const FigByteValue& v);
std::optional<std::string_view> other_text(const FigByteValue& v);
}  // namespace fig_bytes_detail

template <class F>
bool fig_entries(const FigByteValue& v, F&& each) {
    if (!v || v.array || v.kind != KiwiType::Def) return false;
    FigBytes& in = *v.in;
    if (v.def >= in.schema->definitions.size() || v.depth + 1 > kMaxKiwiDepth) return false;
    const KiwiDefinition& def = in.schema->definitions[v.def];
    std::size_t pos = v.pos;
    if (def.kind == DefinitionKind::Struct) {
        for (const KiwiField& f : def.fields) {
            if (!f.type) return in.failed = true, false;
            const FigByteValue item{&in, *f.type, f.is_array, pos, v.depth + 1};
            const std::size_t end = skip_fig_bytes(in, *f.type, f.is_array, pos, v.depth + 1);
            if (end == kFigBytesFail) return in.failed = true, false;
            each(f.name, item);
            pos = end;
        }
        return true;
    }
    if (def.kind != DefinitionKind::Message) return false;
    for (;;) {
        std::uint32_t number = 0;
        if (!fig_bytes_detail::u32(in.bytes, pos, number)) return in.failed = true, false;
        if (number == 0) return true;
        auto at = def.field_by_value(number);
        if (!at || !def.fields[*at].type) return in.failed = true, false;
        const KiwiField& f = def.fields[*at];
        const std::size_t end = skip_fig_bytes(in, *f.type, f.is_array, pos, v.depth + 1);
        if (end == kFigBytesFail) return in.failed = true, false;
        if (!in.left(v.def, *at)) each(f.name, FigByteValue{&in, *f.type, f.is_array, pos, v.depth + 1});
        pos = end;
    }
}

template <class F>
bool fig_items(const FigByteValue& v, F&& each) {
    if (!v || !v.array || v.kind == KiwiType::Byte) return false;
    FigBytes& in = *v.in;
    std::size_t pos = v.pos;
    std::uint32_t n = 0;
    if (!fig_bytes_detail::u32(in.bytes, pos, n) || n > in.bytes.size() - pos) return in.failed = true, false;
    for (std::uint32_t i = 0; i < n; ++i) {
        const FigByteValue item{&in, v.type(), false, pos, v.depth};
        const std::size_t end = skip_fig_bytes(in, v.type(), false, pos, v.depth);
        if (end == kFigBytesFail) return in.failed = true, false;
        each(item);
        pos = end;
    }
    return true;
}

}  // namespace brendosta::format::fig

namespace brendosta::format::fig {

// Inline for floats, enums and bools, most of what a record holds.
inline std::optional<double> fig_number(const FigByteValue& v) {
    if (v && !v.array && v.kind == KiwiType::Float) {
        const auto b = v.in->bytes;
        const std::size_t pos = v.pos;
        if (pos < b.size() && b[pos] == 0) return 0.0;
        if (pos < b.size() && b.size() - pos >= 4) {
            const std::uint32_t w =
                static_cast<std::uint32_t>(b[pos]) | static_cast<std::uint32_t>(b[pos + 1]) << 8 |
                static_cast<std::uint32_t>(b[pos + 2]) << 16 | static_cast<std::uint32_t>(b[pos + 3]) << 24;
            const float f = std::bit_cast<float>(std::rotr(w, 9));
            if (!std::isfinite(f)) return std::nullopt;
            return static_cast<double>(f);
        }
    }
    return fig_bytes_detail::other_number(v);
}

inline std::optional<std::string_view> fig_text(const FigByteValue& v) {
    if (v && !v.array && v.kind == KiwiType::Def && v.def < v.in->schema->definitions.size()) {
        const KiwiDefinition& def = v.in->schema->definitions[v.def];
        const auto b = v.in->bytes;
        if (def.kind == DefinitionKind::Enum && v.pos < b.size() && b[v.pos] < 0x80) {
            auto f = def.field_by_value(b[v.pos]);
            if (!f) return std::nullopt;
            return def.fields[*f].name.text();
        }
    }
    return fig_bytes_detail::other_text(v);
}

inline std::optional<bool> fig_bool(const FigByteValue& v) {
    if (!v || v.array || v.kind != KiwiType::Bool) return std::nullopt;
    if (v.pos >= v.in->bytes.size()) return v.in->failed = true, std::nullopt;
    return v.in->bytes[v.pos] != 0;
}

}  // namespace brendosta::format::fig
