/*
 * Works on Kiwi-encoded values straight from their bytes, with the schema's definitions telling
 * how each is laid out. A value can be stepped over to find its end, read as a single number or
 * text, or built whole into a KiwiValue. Skipping and building recurse through structs and
 * messages in the same way, passing a position forward and a depth down, and report failure as
 * kFigBytesFail. The single-value readers return nothing both for a value of another kind and for
 * bytes that can't be read, and set the shared `failed` flag only for the latter.
 */
#include "format/fig/map/fig_plain_bytes.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "base/unicode.h"

namespace brendosta::format::fig {

using model::json::KiwiArray;
using model::json::KiwiBytes;
using model::json::KiwiEnum;
using model::json::KiwiObject;
using model::json::KiwiStr;

namespace fig_bytes_detail {

// Each reader decodes as the message decoder's does, and fails where it would.
bool u32_long(std::span<const std::uint8_t> b, std::size_t& pos, std::uint32_t& out) {
    // The varint reader advances `p` itself, so the new position is worked out from it afterwards.
    // `pos` is written back even when the read fails, so a caller must go by the result and not by
    // where `pos` ended up.
    const std::uint8_t* p = b.data() + pos;
    const bool read = read_kiwi_varint(p, b.data() + b.size(), out);
    pos = static_cast<std::size_t>(p - b.data());
    return read;
}

}  // namespace fig_bytes_detail

namespace {

using fig_bytes_detail::u32;

// Same steps as u32_long; the type of `out` makes the read a 64-bit one.
bool u64(std::span<const std::uint8_t> b, std::size_t& pos, std::uint64_t& out) {
    const std::uint8_t* p = b.data() + pos;
    const bool read = read_kiwi_varint(p, b.data() + b.size(), out);
    pos = static_cast<std::size_t>(p - b.data());
    return read;
}

// Reads a float whose bits were rotated so that the exponent's eight bits fill the first byte.
// That is why a first byte of 0 can stand for the whole value 0.0 and take one byte where other
// floats take four.
bool f32(std::span<const std::uint8_t> b, std::size_t& pos, float& out) {
    if (pos < b.size() && b[pos] == 0) {
        ++pos;
        out = 0.0f;
        return true;
    }
    // The subtraction is unsigned and wraps to a huge number when `pos` is past the end, so the
    // first test alone would let that case through; the second catches it.
    if (b.size() - pos < 4 || pos > b.size()) return false;
    const std::uint32_t w = static_cast<std::uint32_t>(b[pos]) | static_cast<std::uint32_t>(b[pos + 1]) << 8 |
                            static_cast<std::uint32_t>(b[pos + 2]) << 16 |
                            static_cast<std::uint32_t>(b[pos + 3]) << 24;
    pos += 4;
    // Rotating right by 9 puts sign, exponent and mantissa back in place. Bytes 7F 00 00 00 give w
    // = 0x7F, which becomes 0x3F800000, or 1.0.
    out = std::bit_cast<float>(std::rotr(w, 9));
    return true;
}

// The bytes of a text up to its NUL, which is passed.
bool str_bytes(std::span<const std::uint8_t> b, std::size_t& pos, std::string_view& raw) {
    if (pos >= b.size()) return false;
    const auto* start = b.data() + pos;
    // The search is bounded by the bytes left, so a text without its NUL fails rather than running
    // past the end.
    const void* zero = std::memchr(start, 0, b.size() - pos);
    if (zero == nullptr) return false;
    raw = std::string_view(reinterpret_cast<const char*>(start),
                           static_cast<const std::uint8_t*>(zero) - start);
    // One more than the text's length, to pass the NUL: "ab" at 10 leaves `pos` at 13, and an
    // empty text moves it by one.
    pos += raw.size() + 1;
    return true;
}

// The result points into the schema and isn't owned. Null covers both a type that is no definition
// and an index past the schema's list, so callers need only the one check.
const KiwiDefinition* definition_of(const FigBytes& in, const KiwiFieldType& t) {
    if (t.type != KiwiType::Def || t.def >= in.schema->definitions.size()) return nullptr;
    return &in.schema->definitions[t.def];
}

// One value, not a list; `depth` as the decode's value() is given it.
bool skip_one(const FigBytes& in, const KiwiFieldType& t, std::size_t& pos, int depth) {
    const auto b = in.bytes;
    switch (t.type) {
        case KiwiType::Bool:
        case KiwiType::Byte:
            // A bool or byte takes exactly one byte, whatever its value.
            if (pos >= b.size()) return false;
            ++pos;
            return true;
        case KiwiType::Int:
        case KiwiType::Uint: {
            std::uint32_t u = 0;
            return u32(b, pos, u);
        }
        case KiwiType::Float: {
            float f = 0;
            return f32(b, pos, f);
        }
        case KiwiType::Str: {
            std::string_view raw;
            // Only the NUL is looked for; the text isn't checked as UTF-8, so a skip can pass a
            // text that build_one refuses.
            return str_bytes(b, pos, raw);
        }
        case KiwiType::Int64:
        case KiwiType::Uint64: {
            std::uint64_t u = 0;
            return u64(b, pos, u);
        }
        case KiwiType::Def:
            break;
    }
    const KiwiDefinition* def = definition_of(in, t);
    // The limit stops recursion on deeply nested or self-referring definitions. It comes before
    // the switch on kind, so an enum counts as a level too.
    if (def == nullptr || depth + 1 > kMaxKiwiDepth) return false;
    switch (def->kind) {
        case DefinitionKind::Enum: {
            std::uint32_t u = 0;
            return u32(b, pos, u);
        }
        case DefinitionKind::Struct:
            // A struct has no field numbers and no end mark: its fields lie one after another in
            // the order of the definition, so each end is the next one's start.
            for (const KiwiField& f : def->fields) {
                if (!f.type) return false;
                const std::size_t end = skip_fig_bytes(in, *f.type, f.is_array, pos, depth + 1);
                if (end == kFigBytesFail) return false;
                pos = end;
            }
            return true;
        case DefinitionKind::Message:
            for (;;) {
                std::uint32_t number = 0;
                if (!u32(b, pos, number)) return false;
                // Number 0 ends a message, so an empty message is that one number alone.
                if (number == 0) return true;
                auto at = def->field_by_value(number);
                // A number the definition doesn't have gives no type and so no length, which
                // leaves no way to find the next field; the whole value fails.
                if (!at || !def->fields[*at].type) return false;
                const KiwiField& f = def->fields[*at];
                const std::size_t end = skip_fig_bytes(in, *f.type, f.is_array, pos, depth + 1);
                if (end == kFigBytesFail) return false;
                pos = end;
            }
    }
    return false;
}

}  // namespace

// Finds where the value at `pos` ends. A list is a count followed by its items, and the items get
// the list's own depth, so a list adds no level.
std::size_t skip_fig_bytes_walked(const FigBytes& in, const KiwiFieldType& type, bool array, std::size_t pos,
                                  int depth) {
    if (pos > in.bytes.size()) return kFigBytesFail;
    if (!array) return skip_one(in, type, pos, depth) ? pos : kFigBytesFail;
    std::uint32_t n = 0;
    // Longer than the bytes left only for items that take none: the decode is asked about those.
    if (!u32(in.bytes, pos, n) || n > in.bytes.size() - pos) return kFigBytesFail;
    // Byte items have a fixed size, and the count has just been held against the bytes left, so
    // the end follows without a walk.
    if (type.type == KiwiType::Byte) return pos + n;
    for (std::uint32_t i = 0; i < n; ++i)
        if (!skip_one(in, type, pos, depth)) return kFigBytesFail;
    return pos;
}

namespace {

// An enum's value: its variant's name, none for a number it has no variant of.
struct EnumValue {
    std::uint32_t value = 0;
    // Points into the schema's definition, so it is good only as long as the schema is.
    const KiwiField* variant = nullptr;
};
std::optional<EnumValue> enum_value(const FigByteValue& v) {
    const KiwiDefinition* def = definition_of(*v.in, v.type());
    if (def == nullptr || def->kind != DefinitionKind::Enum) return std::nullopt;
    std::size_t pos = v.pos;
    EnumValue out;
    // The comma sets the flag first and then returns the empty result. The earlier return leaves
    // the flag alone, since a type that isn't an enum is no fault of the bytes.
    if (!u32(v.in->bytes, pos, out.value)) return v.in->failed = true, std::nullopt;
    if (auto f = def->field_by_value(out.value)) out.variant = &def->fields[*f];
    return out;
}

}  // namespace

// Gives the value as a double when it has a number's meaning. Lists, texts, objects and enums with
// a named variant give nothing without setting `failed`. 64-bit integers beyond 2^53 in size may
// be rounded.
std::optional<double> fig_bytes_detail::other_number(const FigByteValue& v) {
    if (!v || v.array) return std::nullopt;
    const auto b = v.in->bytes;
    std::size_t pos = v.pos;
    auto fail = [&]() -> std::optional<double> {
        v.in->failed = true;
        return std::nullopt;
    };
    switch (v.kind) {
        case KiwiType::Bool:
            if (pos >= b.size()) return fail();
            return b[pos] != 0 ? 1.0 : 0.0;
        case KiwiType::Byte:
            if (pos >= b.size()) return fail();
            return static_cast<double>(b[pos]);
        case KiwiType::Int: {
            std::uint32_t u = 0;
            if (!u32(b, pos, u)) return fail();
            // Undoes the zigzag coding, where the low bit carries the sign: u = 4 gives 2, while u
            // = 3 gives 1 with every bit flipped, which is -2.
            return static_cast<double>(
                static_cast<std::int64_t>(static_cast<std::int32_t>((u >> 1) ^ (0u - (u & 1u)))));
        }
        case KiwiType::Uint: {
            std::uint32_t u = 0;
            if (!u32(b, pos, u)) return fail();
            return static_cast<double>(std::uint64_t{u});
        }
        case KiwiType::Float: {
            float f = 0;
            if (!f32(b, pos, f)) return fail();
            // Infinity and NaN were read correctly, so they yield nothing without marking the
            // bytes as failed.
            if (!std::isfinite(f)) return std::nullopt;
            return static_cast<double>(f);
        }
        case KiwiType::Str:
            return std::nullopt;
        case KiwiType::Int64: {
            std::uint64_t u = 0;
            if (!u64(b, pos, u)) return fail();
            return static_cast<double>(static_cast<std::int64_t>((u >> 1) ^ (0ull - (u & 1ull))));
        }
        case KiwiType::Uint64: {
            std::uint64_t u = 0;
            if (!u64(b, pos, u)) return fail();
            return static_cast<double>(u);
        }
        case KiwiType::Def: {
            // An enum's number without a variant decodes as a number.
            auto e = enum_value(v);
            if (e && e->variant == nullptr) return static_cast<double>(std::uint64_t{e->value});
            return std::nullopt;
        }
    }
    return std::nullopt;
}

// Complements other_number: an enum with a variant is a text here, one without is a number there.
// For a string the result is a view of the input bytes and must not outlive them.
std::optional<std::string_view> fig_bytes_detail::other_text(const FigByteValue& v) {
    if (!v || v.array) return std::nullopt;
    if (v.kind == KiwiType::Str) {
        std::size_t pos = v.pos;
        std::string_view raw;
        // A text that is not valid UTF-8 is mended by the decode: not read here.
        if (!str_bytes(v.in->bytes, pos, raw) || !base::is_valid_utf8(raw))
            return v.in->failed = true, std::nullopt;
        return raw;
    }
    if (v.kind != KiwiType::Def) return std::nullopt;
    auto e = enum_value(v);
    if (!e || e->variant == nullptr) return std::nullopt;
    return e->variant->name.text();
}

// True for structs and messages alone. The depth test is the one skip_one and build_one make, so a
// value nested too deep to be entered there isn't called an object here.
bool fig_is_object(const FigByteValue& v) {
    if (!v || v.array) return false;
    const KiwiDefinition* def = definition_of(*v.in, v.type());
    return def != nullptr && def->kind != DefinitionKind::Enum && v.depth + 1 <= kMaxKiwiDepth;
}

// Looks at the type only and reads no bytes, so other_text can still fail on a value this accepts.
bool fig_holds_str(const FigByteValue& v) {
    return v && !v.array && v.kind == KiwiType::Str;
}

namespace {

// The value at `pos` built into `out` as the decode builds it, in one pass over its bytes: its end, or
// kFigBytesFail.
std::size_t build_at(const FigBytes& in, const KiwiFieldType& t, bool array, std::size_t pos, int depth,
                     KiwiValue& out, std::pmr::memory_resource* res);

// Mirrors skip_one kind by kind, and the two must keep to the same layout, because messages are
// measured with one and filled with the other. `out` is assigned only once a value is complete, so
// a failure leaves it as it was.
std::size_t build_one(const FigBytes& in, const KiwiFieldType& t, std::size_t pos, int depth, KiwiValue& out,
                      std::pmr::memory_resource* res) {
    const auto b = in.bytes;
    switch (t.type) {
        case KiwiType::Bool:
            if (pos >= b.size()) return kFigBytesFail;
            out.v = b[pos] != 0;
            return pos + 1;
        case KiwiType::Byte:
            if (pos >= b.size()) return kFigBytesFail;
            out.v = std::uint64_t{b[pos]};
            return pos + 1;
        case KiwiType::Int: {
            std::uint32_t u = 0;
            if (!u32(b, pos, u)) return kFigBytesFail;
            out.v = std::int64_t{static_cast<std::int32_t>((u >> 1) ^ (0u - (u & 1u)))};
            return pos;
        }
        case KiwiType::Uint: {
            std::uint32_t u = 0;
            if (!u32(b, pos, u)) return kFigBytesFail;
            out.v = std::uint64_t{u};
            return pos;
        }
        case KiwiType::Float: {
            float f = 0;
            if (!f32(b, pos, f)) return kFigBytesFail;
            out.v = f;
            return pos;
        }
        case KiwiType::Str: {
            std::string_view raw;
            // A text that is not valid UTF-8 is mended by the decode: not built here.
            if (!str_bytes(b, pos, raw) || !base::is_valid_utf8(raw)) return kFigBytesFail;
            out.v = KiwiStr{model::json::KiwiText(raw, res)};
            return pos;
        }
        case KiwiType::Int64: {
            std::uint64_t u = 0;
            if (!u64(b, pos, u)) return kFigBytesFail;
            out.v = static_cast<std::int64_t>((u >> 1) ^ (0ull - (u & 1ull)));
            return pos;
        }
        case KiwiType::Uint64: {
            std::uint64_t u = 0;
            if (!u64(b, pos, u)) return kFigBytesFail;
            out.v = u;
            return pos;
        }
        case KiwiType::Def:
            break;
    }
    const KiwiDefinition* def = definition_of(in, t);
    if (def == nullptr || depth + 1 > kMaxKiwiDepth) return kFigBytesFail;
    switch (def->kind) {
        case DefinitionKind::Enum: {
            std::uint32_t u = 0;
            if (!u32(b, pos, u)) return kFigBytesFail;
            // Stored as the variant's name if there is one and as the plain number otherwise, the
            // same split that other_text and other_number make.
            if (auto f = def->field_by_value(u))
                out.v = KiwiEnum{def->fields[*f].name};
            else
                out.v = std::uint64_t{u};
            return pos;
        }
        case DefinitionKind::Struct: {
            // The room is the definition's full field count, since a struct carries every field;
            // `left` is asked only for messages.
            KiwiObject object(res, def->fields.size());
            for (const KiwiField& f : def->fields) {
                if (!f.type) return kFigBytesFail;
                model::json::KiwiField& e = object.emplace_back();
                e.name = f.name;
                pos = build_at(in, *f.type, f.is_array, pos, depth + 1, e.value, res);
                if (pos == kFigBytesFail) return kFigBytesFail;
            }
            out.v = std::move(object);
            return pos;
        }
        case DefinitionKind::Message: {
            // Counted first, so the object takes its exact room as the decode's does.
            std::size_t count = 0;
            // Walks a copy of the position, so `pos` still stands at the first field for the
            // second loop.
            for (std::size_t at = pos;;) {
                std::uint32_t number = 0;
                if (!u32(b, at, number)) return kFigBytesFail;
                if (number == 0) break;
                auto f = def->field_by_value(number);
                if (!f || !def->fields[*f].type) return kFigBytesFail;
                const KiwiField& field = def->fields[*f];
                at = skip_fig_bytes(in, *field.type, field.is_array, at, depth + 1);
                if (at == kFigBytesFail) return kFigBytesFail;
                // Adds 1 for a field that is kept and 0 for one that `left` reports. With three
                // fields present and one left out, the object gets room for two.
                count += !in.left(t.def, *f);
            }
            KiwiObject object(res, count);
            for (;;) {
                std::uint32_t number = 0;
                if (!u32(b, pos, number)) return kFigBytesFail;
                if (number == 0) break;
                // Dereferenced without a check because the counting loop has already found a typed
                // field for each number in these same bytes. Loosening that loop's checks would
                // break this line.
                const std::uint32_t f = *def->field_by_value(number);
                const KiwiField& field = def->fields[f];
                if (in.left(t.def, f)) {
                    // A field left out must still be stepped over, as the next field's number
                    // starts where it ends.
                    pos = skip_fig_bytes(in, *field.type, field.is_array, pos, depth + 1);
                } else {
                    model::json::KiwiField& e = object.emplace_back();
                    e.name = field.name;
                    pos = build_at(in, *field.type, field.is_array, pos, depth + 1, e.value, res);
                }
                if (pos == kFigBytesFail) return kFigBytesFail;
            }
            out.v = std::move(object);
            return pos;
        }
    }
    return kFigBytesFail;
}

std::size_t build_at(const FigBytes& in, const KiwiFieldType& t, bool array, std::size_t pos, int depth,
                     KiwiValue& out, std::pmr::memory_resource* res) {
    if (!array) return build_one(in, t, pos, depth, out, res);
    const auto b = in.bytes;
    std::uint32_t n = 0;
    // Holding the count against the bytes left also comes before any allocation, so a corrupt
    // count can't ask for a list larger than the input could fill.
    if (!u32(b, pos, n) || n > b.size() - pos) return kFigBytesFail;
    if (t.type == KiwiType::Byte) {
        out.v = KiwiBytes{
            model::json::KiwiList<std::uint8_t>(b.begin() + static_cast<std::ptrdiff_t>(pos),
                                                b.begin() + static_cast<std::ptrdiff_t>(pos + n), res)};
        return pos + n;
    }
    KiwiArray items(n, res);
    // The items already exist, and each is built in place at the position where the one before it
    // ended.
    for (KiwiValue& item : items) {
        pos = build_one(in, t, pos, depth, item, res);
        if (pos == kFigBytesFail) return kFigBytesFail;
    }
    out.v = std::move(items);
    return pos;
}

}  // namespace

// Returns false for an empty value or a start past the end. Failure shows only in the result, not
// in the `failed` flag, and bytes after the value are not looked at.
bool build_fig_value(const FigByteValue& v, KiwiValue& out, std::pmr::memory_resource* res) {
    if (!v || v.pos > v.in->bytes.size()) return false;
    return build_at(*v.in, v.type(), v.array, v.pos, v.depth, out, res) != kFigBytesFail;
}

}  // namespace brendosta::format::fig
