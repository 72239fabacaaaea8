#include "format/fig/kiwi.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <new>

#include "base/thread_pool.h"
#include "base/unicode.h"
#include "platform/memory.h"

namespace brendosta::format::fig {

using model::json::KiwiArray;
using model::json::KiwiBytes;
using model::json::KiwiEnum;
using model::json::KiwiObject;
using model::json::KiwiStr;
using Entry = model::json::KiwiField;

std::string kiwi_type_text(const KiwiFieldType& type) {
    switch (type.type) {
        case KiwiType::Bool:
            return "Bool";
        case KiwiType::Byte:
            return "Byte";
        case KiwiType::Int:
            return "Int";
        case KiwiType::Uint:
            return "Uint";
        case KiwiType::Float:
            return "Float";
        case KiwiType::Str:
            return "Str";
        case KiwiType::Int64:
            return "Int64";
        case KiwiType::Uint64:
            return "Uint64";
        case KiwiType::Def:
            return "Def(" + std::to_string(type.def) + ")";
    }
    return "Def";
}

std::optional<std::uint32_t> KiwiDefinition::field_by_name(KiwiName name) const {
    auto it = by_name_.find(name);
    if (it == by_name_.end()) return std::nullopt;
    return it->second;
}

std::optional<std::uint32_t> KiwiDefinition::field_by_name(std::string_view name) const {
    // A text that is not interned is no field's name.
    auto interned = KiwiName::find(name);
    if (!interned) return std::nullopt;
    return field_by_name(*interned);
}

void KiwiDefinition::reindex() {
    by_value_.clear();
    by_name_.clear();
    small_values_.clear();
    by_value_.reserve(fields.size());
    by_name_.reserve(fields.size());
    for (std::uint32_t i = 0; i < fields.size(); ++i)
        by_value_.try_emplace(fields[i].value, i);  // the first of a value wins
    // Values up to a few times the field count (never past 4096) get a table; larger ones stay hashed.
    std::uint32_t top = 0;
    for (const auto& [value, at] : by_value_)
        if (value < 4096 && value < 4 * fields.size() + 64) top = std::max(top, value + 1);
    small_values_.assign(top, kNoField);
    for (const auto& [value, at] : by_value_)
        if (value < top) small_values_[value] = at;
    // A name leads to the first field of it that its value leads back to, so what is written by name reads
    // back under the same name where a damaged schema repeats names or values; else the first of the name.
    for (std::uint32_t i = 0; i < fields.size(); ++i)
        if (by_value_.find(fields[i].value)->second == i) by_name_.try_emplace(fields[i].name, i);
    for (std::uint32_t i = 0; i < fields.size(); ++i)
        by_name_.try_emplace(fields[i].name, i);
    unique_names_ = by_name_.size() == fields.size();
}

void KiwiSchema::reindex() {
    for (auto& def : definitions)
        def.reindex();
}

std::optional<std::uint32_t> find_kiwi_definition(const KiwiSchema& schema, std::string_view name) {
    for (std::uint32_t i = 0; i < schema.definitions.size(); ++i)
        if (schema.definitions[i].name == name) return i;
    return std::nullopt;
}

// --- Reading -----------------------------------------------------------------------------------------

namespace {

constexpr std::string_view kEnd = "unexpected end of data";

struct Reader {
    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;
    std::string error;

    std::size_t left() const { return bytes.size() - pos; }
    [[gnu::cold]] [[gnu::noinline]] bool fail(std::string text) {
        if (error.empty()) error = std::move(text);
        return false;
    }
    [[gnu::cold]] [[gnu::noinline]] bool fail_end() { return fail(std::string(kEnd)); }
    bool byte(std::uint8_t& out) {
        if (pos >= bytes.size()) [[unlikely]]
            return fail_end();
        out = bytes[pos++];
        return true;
    }
    bool u32(std::uint32_t& out) {
        // Most numbers (field numbers, counts, small values) take one byte.
        if (pos < bytes.size() && bytes[pos] < 0x80) [[likely]] {
            out = bytes[pos++];
            return true;
        }
        const std::uint8_t* p = bytes.data() + pos;
        const bool read = read_kiwi_varint(p, bytes.data() + bytes.size(), out);
        pos = static_cast<std::size_t>(p - bytes.data());
        return read || fail_end();
    }
    bool i32(std::int32_t& out) {
        std::uint32_t v = 0;
        if (!u32(v)) return false;
        out = static_cast<std::int32_t>((v >> 1) ^ (0u - (v & 1u)));
        return true;
    }
    bool u64(std::uint64_t& out) {
        const std::uint8_t* p = bytes.data() + pos;
        const bool read = read_kiwi_varint(p, bytes.data() + bytes.size(), out);
        pos = static_cast<std::size_t>(p - bytes.data());
        return read || fail_end();
    }
    bool i64(std::int64_t& out) {
        std::uint64_t v = 0;
        if (!u64(v)) return false;
        out = static_cast<std::int64_t>((v >> 1) ^ (0ull - (v & 1ull)));
        return true;
    }
    bool f32(float& out) {
        if (pos < bytes.size() && bytes[pos] == 0) {
            ++pos;
            out = 0.0f;
            return true;
        }
        if (left() < 4) [[unlikely]]
            return fail_end();
        std::uint32_t w = static_cast<std::uint32_t>(bytes[pos]) |
                          static_cast<std::uint32_t>(bytes[pos + 1]) << 8 |
                          static_cast<std::uint32_t>(bytes[pos + 2]) << 16 |
                          static_cast<std::uint32_t>(bytes[pos + 3]) << 24;
        pos += 4;
        out = std::bit_cast<float>(std::rotr(w, 9));
        return true;
    }
    // Where the data has ended its buffer may be none at all, which memchr must not be given.
    bool skip_str() {
        if (left() == 0) [[unlikely]]
            return fail("unterminated string");
        const void* zero = std::memchr(bytes.data() + pos, 0, left());
        if (zero == nullptr) return fail("unterminated string");
        pos = static_cast<std::size_t>(static_cast<const std::uint8_t*>(zero) - bytes.data()) + 1;
        return true;
    }
    bool str(std::string& out) {
        std::string_view raw;
        if (!str_bytes(raw)) return false;
        if (base::is_valid_utf8(raw)) {
            out.assign(raw);
        } else {
            out.clear();
            std::size_t at = 0;
            while (auto c = base::next_char(raw, at))
                base::append_utf8(out, *c);
        }
        return true;
    }
    // A text in `res`; copied once when it is valid UTF-8, mended through `fixed` when not.
    bool str(model::json::KiwiText& out, std::pmr::memory_resource* res, std::string& fixed) {
        std::string_view raw;
        if (!str_bytes(raw)) return false;
        if (base::is_valid_utf8(raw)) {
            out = model::json::KiwiText(raw, res);
        } else {
            fixed.clear();
            std::size_t at = 0;
            while (auto c = base::next_char(raw, at))
                base::append_utf8(fixed, *c);
            out = model::json::KiwiText(fixed, res);
        }
        return true;
    }
    // The bytes of a text up to its NUL, which is passed.
    bool str_bytes(std::string_view& raw) {
        if (left() == 0) [[unlikely]]
            return fail("unterminated string");
        const auto* start = bytes.data() + pos;
        const void* zero = std::memchr(start, 0, left());
        if (zero == nullptr) return fail("unterminated string");
        raw = std::string_view(reinterpret_cast<const char*>(start),
                               static_cast<const std::uint8_t*>(zero) - start);
        pos += raw.size() + 1;
        return true;
    }
};

tl::unexpected<std::string> failed(std::string text) {
    return tl::unexpected(std::move(text));
}

}  // namespace

tl::expected<KiwiSchema, std::string> decode_kiwi_schema(std::span<const std::uint8_t> bytes) {
    Reader r{bytes, 0, {}};
    std::uint32_t count = 0;
    if (!r.u32(count)) return failed(r.error);
    if (count > kMaxKiwiDefinitions || count > r.left()) return failed("schema: too many definitions");
    KiwiSchema schema;
    schema.definitions.reserve(count);
    std::vector<std::vector<std::int32_t>> raw_types(count);
    std::uint64_t total_fields = 0;
    std::string text;
    for (std::uint32_t d = 0; d < count; ++d) {
        KiwiDefinition def;
        std::uint8_t kind = 0;
        if (!r.str(def.name) || !r.byte(kind)) return failed(r.error);
        if (kind >= 3) return failed("schema: unknown definition kind " + std::to_string(kind));
        def.kind = static_cast<DefinitionKind>(kind);
        std::uint32_t fields = 0;
        if (!r.u32(fields)) return failed(r.error);
        total_fields += fields;
        if (fields > kMaxKiwiFieldsPerDefinition || fields > r.left() || total_fields > kMaxKiwiFields)
            return failed("schema: too many fields");
        def.fields.reserve(fields);
        raw_types[d].reserve(fields);
        for (std::uint32_t f = 0; f < fields; ++f) {
            KiwiField field;
            std::int32_t type = 0;
            if (!r.str(text) || !r.i32(type)) return failed(r.error);
            auto name = KiwiName::try_intern(text);
            if (!name) return failed("schema: too many field names");
            field.name = *name;
            if (r.left() < 2) return failed(std::string(kEnd));
            std::uint8_t array = 0;
            r.byte(array);
            field.is_array = (array & 1) != 0;
            if (!r.u32(field.value)) return failed(r.error);
            raw_types[d].push_back(type);
            def.fields.push_back(std::move(field));
        }
        schema.definitions.push_back(std::move(def));
    }
    for (std::uint32_t d = 0; d < count; ++d) {
        auto& def = schema.definitions[d];
        if (def.kind == DefinitionKind::Enum) continue;  // enum entries carry no type
        for (std::size_t f = 0; f < def.fields.size(); ++f) {
            const std::int32_t t = raw_types[d][f];
            auto& field = def.fields[f];
            if (t < -8) return failed("schema: unknown type " + std::to_string(t));
            if (t >= 0) {
                if (static_cast<std::uint32_t>(t) >= count)
                    return failed("schema: field " + field.name.str() + " names missing definition " +
                                  std::to_string(t));
                field.type = KiwiFieldType{KiwiType::Def, static_cast<std::uint32_t>(t)};
            } else {
                static constexpr KiwiType kBuiltIn[] = {KiwiType::Bool,  KiwiType::Byte,  KiwiType::Int,
                                                        KiwiType::Uint,  KiwiType::Float, KiwiType::Str,
                                                        KiwiType::Int64, KiwiType::Uint64};
                field.type = KiwiFieldType{kBuiltIn[-t - 1], 0};
            }
        }
    }
    schema.reindex();
    return schema;
}

// Elements that take no bytes (structs of nothing but such structs) cannot be counted against the data
// left, so their arrays have a fixed cap instead, which the encoder keeps too.
constexpr std::uint32_t kMaxEmptyElements = 1u << 16;

static bool takes_no_bytes(const KiwiSchema& schema, const KiwiFieldType& type, int depth = 0) {
    if (type.type != KiwiType::Def || type.def >= schema.definitions.size() || depth > 8) return false;
    const KiwiDefinition& def = schema.definitions[type.def];
    if (def.kind != DefinitionKind::Struct) return false;
    for (const KiwiField& f : def.fields)
        if (f.is_array || !f.type || !takes_no_bytes(schema, *f.type, depth + 1)) return false;
    return true;
}

namespace {

// The value built in the place of `out`. Where `out` holds a bool, as each value does before the decode
// builds it, nothing needs destroying first: the variant's own assignment would visit it to destroy it
// and visit again to move in, for each of the millions of values of a large message.
template <class T, class... A>
T& emplace_value(KiwiValue& out, A&&... args) {
    if (out.v.index() != 0) return out.v.emplace<T>(std::forward<A>(args)...);
    std::construct_at(&out.v, std::in_place_type<T>, std::forward<A>(args)...);
    return *std::get_if<T>(&out.v);
}

// A copy of `value` built in the place of `out` (a bool, as each value is before it is built), its lists
// and texts in `res`: each list made whole at once and each item copied where it stays.
void copy_kiwi_into(KiwiValue& out, const KiwiValue& value, std::pmr::memory_resource* res) {
    std::visit(
        [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, KiwiStr>) {
                emplace_value<KiwiStr>(out, KiwiStr{model::json::KiwiText(v.text.view(), res)});
            } else if constexpr (std::is_same_v<T, KiwiBytes>) {
                emplace_value<KiwiBytes>(
                    out, KiwiBytes{model::json::KiwiList<std::uint8_t>(v.bytes.begin(), v.bytes.end(), res)});
            } else if constexpr (std::is_same_v<T, KiwiArray>) {
                KiwiArray& items = emplace_value<KiwiArray>(out, v.size(), res);
                for (std::size_t i = 0; i < v.size(); ++i)
                    copy_kiwi_into(items[i], v[i], res);
            } else if constexpr (std::is_same_v<T, KiwiObject>) {
                KiwiObject& entries = emplace_value<KiwiObject>(out, v.size(), res);
                for (std::size_t i = 0; i < v.size(); ++i) {
                    entries[i].name = v[i].name;
                    copy_kiwi_into(entries[i].value, v[i].value, res);
                }
            } else {
                emplace_value<T>(out, v);
            }
        },
        value.v);
}

// The plan of a walk that only checks a list's items, made once per message: each field's kind in a
// byte, a message's fields found by number in a table of their own, and a struct of scalars (and of
// such structs) walked as one run of leaves, its values counted at once.
struct SkipPlan {
    enum Op : std::uint8_t {
        kNone,  // no field of the number
        kByte,
        kU32,
        kU64,
        kFloat,
        kStr,
        kEnum,
        kFlat,    // a struct walked as its leaves
        kNested,  // any other definition
        kUntyped,
    };
    struct Step {
        Op op = kNone;
        bool array = false;
        bool byte_array = false;  // counted as one value
        std::uint32_t def = 0;
    };
    // Flattened structs stop at this many leaves and levels: beyond, they are walked field by field.
    static constexpr std::size_t kMaxLeaves = 64;
    static constexpr int kMaxBelow = 8;
    struct Def {
        DefinitionKind kind = DefinitionKind::Struct;
        std::vector<Step> steps;      // the fields in order
        std::vector<Step> by_number;  // a message's fields by number, for numbers below its size
        bool flat = false;            // a struct walked as `leaves`
        std::vector<Op> leaves;       // scalars, enums as kU32
        std::uint32_t values = 0;     // the definitions a flat struct enters, itself included
        int below = 0;                // how much deeper than the struct its nested definitions sit
    };
    std::vector<Def> defs;

    explicit SkipPlan(const KiwiSchema& schema);

  private:
    // 0 not yet planned, 1 being planned, 2 planned; `level` deep in structs planned from the first.
    void plan_flat(std::uint32_t d, std::vector<std::uint8_t>& state, int level);
};

SkipPlan::SkipPlan(const KiwiSchema& schema) : defs(schema.definitions.size()) {
    static constexpr Op kScalar[] = {kByte, kByte, kU32, kU32, kFloat, kStr, kU64, kU64};
    for (std::size_t d = 0; d < defs.size(); ++d) {
        const KiwiDefinition& def = schema.definitions[d];
        Def& out = defs[d];
        out.kind = def.kind;
        if (def.kind == DefinitionKind::Enum) continue;
        out.steps.reserve(def.fields.size());
        for (const KiwiField& f : def.fields) {
            Step s;
            s.array = f.is_array;
            if (!f.type) {
                s.op = kUntyped;
            } else if (f.type->type == KiwiType::Def) {
                s.op = kNested;  // told apart below, once the structs are planned
                s.def = f.type->def;
            } else {
                s.op = kScalar[static_cast<std::size_t>(f.type->type)];
                s.byte_array = f.is_array && f.type->type == KiwiType::Byte;
            }
            out.steps.push_back(s);
        }
    }
    std::vector<std::uint8_t> state(defs.size(), 0);
    for (std::uint32_t d = 0; d < defs.size(); ++d)
        plan_flat(d, state, 0);
    for (std::size_t d = 0; d < defs.size(); ++d) {
        Def& out = defs[d];
        for (Step& s : out.steps)
            if (s.op == kNested && s.def < defs.size()) {
                if (defs[s.def].kind == DefinitionKind::Enum) s.op = kEnum;
                if (defs[s.def].flat) s.op = kFlat;
            }
        // A message's fields by number, as field_by_value finds them below its table's size: as
        // large as the schema's own table, which is bounded by the message's field count.
        const KiwiDefinition& def = schema.definitions[d];
        if (def.kind == DefinitionKind::Message) {
            out.by_number.resize(def.small_values_.size());
            for (std::size_t v = 0; v < def.small_values_.size(); ++v)
                if (def.small_values_[v] != KiwiDefinition::kNoField)
                    out.by_number[v] = out.steps[def.small_values_[v]];
        }
    }
}

void SkipPlan::plan_flat(std::uint32_t d, std::vector<std::uint8_t>& state, int level) {
    // Too deep to flatten from here: planned on its own turn, so the planning never nests deeply.
    if (state[d] != 0 || level > kMaxBelow) return;
    state[d] = 1;
    Def& out = defs[d];
    if (out.kind == DefinitionKind::Struct) {
        std::vector<Op> leaves;
        std::uint32_t values = 1;
        int below = 0;
        bool flat = true;
        for (const Step& s : out.steps) {
            if (s.array || s.op == kUntyped || (s.op == kNested && s.def >= defs.size())) {
                flat = false;
            } else if (s.op != kNested) {
                leaves.push_back(s.op);
            } else if (defs[s.def].kind == DefinitionKind::Enum) {
                leaves.push_back(kU32);
                ++values;
                below = std::max(below, 1);
            } else if (defs[s.def].kind == DefinitionKind::Struct) {
                plan_flat(s.def, state, level + 1);  // one that holds itself is still being planned: not flat
                const Def& inner = defs[s.def];
                if (state[s.def] != 2 || !inner.flat) {
                    flat = false;
                } else {
                    leaves.insert(leaves.end(), inner.leaves.begin(), inner.leaves.end());
                    values += inner.values;
                    below = std::max(below, inner.below + 1);
                }
            } else {
                flat = false;
            }
            if (!flat || leaves.size() > kMaxLeaves || below > kMaxBelow) {
                flat = false;
                break;
            }
        }
        if (flat) {
            out.flat = true;
            out.leaves = std::move(leaves);
            out.values = values;
            out.below = below;
        }
    }
    state[d] = 2;
}

// Walks items by a SkipPlan. It gives up (false) wherever the bytes are wrong or it is unsure, and
// the caller walks the item again the plain way, which finds the error; where it succeeds it has read
// the bytes the plain walk reads and counted the values it counts, so no check is skipped. The cursor
// and the budget are passed along, so that they stay in registers.
struct FastSkip {
    const SkipPlan& plan;
    const KiwiSchema& schema;
    const std::uint8_t* end;

    // As Reader::u32: up to five bytes, the fifth ending the number whatever its top bit.
    [[gnu::always_inline]] bool u32(const std::uint8_t*& p, std::uint32_t& out) const {
        if (p != end && *p < 0x80) [[likely]] {
            out = *p++;
            return true;
        }
        return read_kiwi_varint(p, end, out);
    }
    [[gnu::always_inline]] bool skip_varint(const std::uint8_t*& p, int most) const {
        if (p != end && *p < 0x80) [[likely]] {
            ++p;
            return true;
        }
        for (int i = 0; i < most; ++i) {
            if (p == end) [[unlikely]]
                return false;
            if ((*p++ & 0x80) == 0) return true;
        }
        return true;
    }
    [[gnu::always_inline]] bool leaf(const std::uint8_t*& p, SkipPlan::Op op) const {
        switch (op) {
            case SkipPlan::kByte:
                if (p == end) [[unlikely]]
                    return false;
                ++p;
                return true;
            case SkipPlan::kU32:
                return skip_varint(p, 5);
            case SkipPlan::kU64:
                return skip_varint(p, 9);
            case SkipPlan::kFloat:
                if (p != end && *p == 0) {
                    ++p;
                    return true;
                }
                if (end - p < 4) [[unlikely]]
                    return false;
                p += 4;
                return true;
            case SkipPlan::kStr: {
                if (p == end) [[unlikely]]
                    return false;
                const void* zero = std::memchr(p, 0, static_cast<std::size_t>(end - p));
                if (zero == nullptr) return false;
                p = static_cast<const std::uint8_t*>(zero) + 1;
                return true;
            }
            default:
                return false;
        }
    }
    // One value of the step's type, at `depth` (a definition's own values sit one deeper).
    [[gnu::always_inline]] bool value(const std::uint8_t*& p, std::uint64_t& budget, const SkipPlan::Step& s,
                                      int depth) const {
        switch (s.op) {
            case SkipPlan::kEnum:
                if (depth + 1 > kMaxKiwiDepth || budget == 0) return false;
                --budget;
                return skip_varint(p, 5);
            case SkipPlan::kFlat: {
                const SkipPlan::Def& def = plan.defs[s.def];
                if (depth + 1 + def.below > kMaxKiwiDepth || budget < def.values) return false;
                budget -= def.values;
                for (const SkipPlan::Op op : def.leaves)
                    if (!leaf(p, op)) return false;
                return true;
            }
            case SkipPlan::kNested:
                return definition(p, budget, s.def, depth + 1);
            default:
                return leaf(p, s.op);
        }
    }
    bool array(const std::uint8_t*& p, std::uint64_t& budget, const SkipPlan::Step& s, int depth) const {
        std::uint32_t n = 0;
        if (!u32(p, n)) return false;
        // Past either bound the plain walk decides (items that take no bytes are capped by count alone).
        if (n > kMaxEmptyElements || n > static_cast<std::size_t>(end - p)) return false;
        if (s.byte_array) {
            if (budget == 0) return false;
            --budget;
            p += n;
            return true;
        }
        if (budget < n) return false;
        budget -= n;
        for (std::uint32_t i = 0; i < n; ++i)
            if (!value(p, budget, s, depth)) return false;
        return true;
    }
    [[gnu::always_inline]] bool field(const std::uint8_t*& p, std::uint64_t& budget, const SkipPlan::Step& s,
                                      int depth) const {
        if (s.array) [[unlikely]]
            return array(p, budget, s, depth);
        return value(p, budget, s, depth);
    }
    bool definition(const std::uint8_t*& cursor, std::uint64_t& budget_left, std::uint32_t d,
                    int depth) const {
        if (depth > kMaxKiwiDepth || budget_left == 0 || d >= plan.defs.size()) return false;
        const SkipPlan::Def& def = plan.defs[d];
        const std::uint8_t* p = cursor;
        std::uint64_t budget = budget_left - 1;
        bool ok = true;
        switch (def.kind) {
            case DefinitionKind::Enum:
                ok = skip_varint(p, 5);
                break;
            case DefinitionKind::Struct:
                for (const SkipPlan::Step& s : def.steps)
                    if (!field(p, budget, s, depth)) {
                        ok = false;
                        break;
                    }
                break;
            case DefinitionKind::Message: {
                const KiwiDefinition& full = schema.definitions[d];
                for (;;) {
                    std::uint32_t number = 0;
                    if (!u32(p, number)) {
                        ok = false;
                        break;
                    }
                    if (number == 0) break;
                    const SkipPlan::Step* s = nullptr;
                    if (number < def.by_number.size()) [[likely]] {
                        s = &def.by_number[number];
                    } else if (auto f = full.field_by_value(number)) {
                        s = &def.steps[*f];
                    }
                    if (s == nullptr || s->op == SkipPlan::kNone || !field(p, budget, *s, depth)) {
                        ok = false;
                        break;
                    }
                }
                break;
            }
        }
        cursor = p;
        budget_left = budget;
        return ok;
    }
};

// A message's entries as they are built, before they move into a list of their exact count. Held as
// raw room, reused from message to message: an entry is names, numbers and lists and texts that own
// their blocks through one pointer, so it moves by its bytes, and nothing is visited to end it.
struct Gathered {
    struct alignas(Entry) Raw {
        unsigned char bytes[sizeof(Entry)];
    };
    std::vector<Raw> room;
    std::size_t count = 0;

    Entry& add(KiwiName name) {
        if (count == room.size()) room.resize(std::max<std::size_t>(16, room.size() * 2));
        return *new (&room[count++]) Entry{name, {}};
    }
    Entry& at(std::size_t i) { return *std::launder(reinterpret_cast<Entry*>(&room[i])); }
    // The entries moved, in order, over the `count` empty ones of `object`.
    void move_into(KiwiObject& object) {
        if (count > 0) std::memcpy(static_cast<void*>(object.data()), room.data(), count * sizeof(Entry));
        count = 0;
    }
    Gathered() = default;
    Gathered(const Gathered&) = delete;
    Gathered& operator=(const Gathered&) = delete;
    ~Gathered() { drop(); }
    // The entries built so far ended (those a failure left).
    void drop() {
        for (std::size_t i = 0; i < count; ++i)
            std::destroy_at(&at(i));
        count = 0;
    }
};

struct MessageDecoder {
    const KiwiSchema& schema;
    Reader r;
    std::uint64_t budget;
    std::pmr::memory_resource* arena;
    // Long lists are decoded side by side when set (never inside a block decoded so).
    const KiwiSideBySide* side = nullptr;
    // Per definition, per field: left out of messages (walked, checked and counted, but not built).
    const std::vector<std::vector<std::uint8_t>>* left_out = nullptr;
    // A message's entries are gathered here, one room per depth, and then moved into a list of their
    // exact count: growing the message's own list would leave up to half of it unused.
    std::vector<Gathered> scratch = std::vector<Gathered>(kMaxKiwiDepth + 1);
    std::string fixed_text{};  // a text that was not valid UTF-8, mended
    // When set, a walk that builds nothing adds here the arena bytes building would take (the lists
    // and texts, as KiwiList and KiwiText lay them out; a text mended as UTF-8 may take more).
    std::size_t* tally = nullptr;
    int untallied = 0;  // inside members left out
    bool told = false;  // the sink was told of its list

    void take(std::size_t bytes) {
        if (tally != nullptr && untallied == 0) *tally += (bytes + 7) & ~std::size_t{7};
    }

    // Build false walks the same bytes with the same checks and budget and builds nothing (`out` is
    // left alone), so it fails exactly where building would.
    template <bool Build>
    bool definition(std::uint32_t d, int depth, KiwiValue& out) {
        if (depth > kMaxKiwiDepth) return r.fail("message: nested too deeply");
        if (budget == 0) return r.fail("message: too many values");
        --budget;
        if (d >= schema.definitions.size()) return r.fail("message: missing definition");
        const auto& def = schema.definitions[d];
        switch (def.kind) {
            case DefinitionKind::Enum: {
                std::uint32_t u = 0;
                if (!r.u32(u)) return false;
                if constexpr (Build) {
                    if (auto f = def.field_by_value(u))
                        emplace_value<KiwiEnum>(out, KiwiEnum{def.fields[*f].name});
                    else
                        emplace_value<std::uint64_t>(out, u);
                }
                return true;
            }
            case DefinitionKind::Struct: {
                if constexpr (Build) {
                    // Each entry built where it stays (a failure leaves the rest empty; the value is
                    // dropped).
                    KiwiObject& object = emplace_value<KiwiObject>(out, def.fields.size(), arena);
                    Entry* entry = object.data();
                    for (const auto& field : def.fields) {
                        entry->name = field.name;
                        if (!this->field<true>(field, depth, entry->value)) return false;
                        ++entry;
                    }
                } else {
                    take(16 + def.fields.size() * sizeof(Entry));
                    for (const auto& field : def.fields)
                        if (!this->field<false>(field, depth, out)) return false;
                }
                return true;
            }
            case DefinitionKind::Message: {
                Gathered& gathered = scratch[static_cast<std::size_t>(depth)];
                if constexpr (Build) gathered.drop();  // what a failed message left
                const std::uint8_t* left_of = left_out != nullptr ? (*left_out)[d].data() : nullptr;
                std::size_t built = 0;
                for (;;) {
                    std::uint32_t number = 0;
                    if (!r.u32(number)) return false;
                    if (number == 0) break;
                    auto f = def.field_by_value(number);
                    if (!f) return r.fail("message: " + def.name + " has no field " + std::to_string(number));
                    const auto& field = def.fields[*f];
                    if constexpr (Build) {
                        if (left_of != nullptr && left_of[*f] != 0) {
                            KiwiValue unused;
                            if (!this->field<false>(field, depth, unused)) return false;
                            continue;
                        }
                        if (!this->field<true>(field, depth, gathered.add(field.name).value)) return false;
                    } else if (tally == nullptr) {
                        // Nothing is counted: a left-out member is walked as any other.
                        if (!this->field<false>(field, depth, out)) return false;
                    } else {
                        const bool left = left_of != nullptr && left_of[*f] != 0;
                        if (left) ++untallied;
                        const bool ok = this->field<false>(field, depth, out);
                        if (left) --untallied;
                        if (!ok) return false;
                        if (!left) ++built;
                    }
                }
                if constexpr (!Build) take(16 + built * sizeof(Entry));
                if constexpr (Build) {
                    gathered.move_into(emplace_value<KiwiObject>(out, std::size_t{gathered.count}, arena));
                }
                return true;
            }
        }
        return r.fail("message: missing definition");
    }

    template <bool Build>
    bool field(const KiwiField& f, int depth, KiwiValue& out) {
        if (!f.type) return r.fail("message: untyped field");
        if (!f.is_array) return value<Build>(*f.type, depth, out);
        std::uint32_t n = 0;
        if (!r.u32(n)) return false;
        // Within both bounds the kind of item does not matter, and most lists are.
        if ((n > kMaxEmptyElements || n > r.left()) &&
            (takes_no_bytes(schema, *f.type) ? n > kMaxEmptyElements : n > r.left()))
            return r.fail("message: array longer than the data");
        if (f.type->type == KiwiType::Byte) {
            if (budget == 0) return r.fail("message: too many values");
            --budget;
            if constexpr (Build) {
                emplace_value<KiwiBytes>(out).bytes = model::json::KiwiList<std::uint8_t>(
                    r.bytes.begin() + static_cast<std::ptrdiff_t>(r.pos),
                    r.bytes.begin() + static_cast<std::ptrdiff_t>(r.pos + n), arena);
            }
            if constexpr (!Build) take(16 + n);
            r.pos += n;
            return true;
        }
        if (budget < n) return r.fail("message: too many values");
        budget -= n;
        if constexpr (Build) {
            // The sink is told of the first such list only: the one a look-up by the name finds.
            if (side != nullptr && side->items != nullptr && !told && depth == 0 &&
                f.type->type == KiwiType::Def && f.name == side->items_field) {
                told = true;
                return to_sink(*f.type, depth, n, out);
            }
            if (side != nullptr && f.type->type == KiwiType::Def && n >= side->min_items)
                return side_by_side(*f.type, depth, n, out);
            KiwiArray& items = emplace_value<KiwiArray>(out, n, arena);
            for (auto& item : items)
                if (!value<true>(*f.type, depth, item)) return false;
        } else {
            take(16 + std::size_t{n} * sizeof(KiwiValue));
            for (std::uint32_t i = 0; i < n; ++i)
                if (!value<false>(*f.type, depth, out)) return false;
        }
        return true;
    }

    // A long list: one walk that builds nothing checks it all and finds where each block of items
    // starts and what it takes; then the blocks are built side by side, each into an arena of its own.
    static constexpr std::size_t kSlack = 256;
    bool side_by_side(const KiwiFieldType& t, int depth, std::uint32_t n, KiwiValue& out) {
        const std::uint32_t block = std::max<std::uint32_t>(side->block, 1);
        std::vector<std::size_t> starts, needs;
        starts.reserve(n / block + 2);
        needs.reserve(n / block + 1);
        KiwiValue unused;
        std::size_t need = 0;
        tally = &need;
        for (std::uint32_t i = 0; i < n; ++i) {
            if (i % block == 0) {
                if (i > 0) needs.push_back(std::exchange(need, 0));
                starts.push_back(r.pos);
            }
            if (!value<false>(t, depth, unused)) {
                tally = nullptr;
                return false;
            }
        }
        tally = nullptr;
        needs.push_back(need);
        starts.push_back(r.pos);
        const std::size_t blocks = starts.size() - 1;
        // Each block's arena starts with the room its values take, all of them cut from one block.
        std::size_t room = 0;
        for (std::size_t b = 0; b < blocks; ++b)
            room += (needs[b] + kSlack + 63) & ~std::size_t{63};
        side->arena.reserve_sides(room);
        std::vector<std::pmr::memory_resource*> arenas(blocks);
        for (std::size_t b = 0; b < blocks; ++b)
            arenas[b] = &side->arena.side(needs[b] + kSlack);
        KiwiArray items(n, arena);
        std::vector<std::string> errors(blocks);
        side->pool.parallel_for(blocks, [&](std::size_t b) {
            MessageDecoder worker{schema, Reader{r.bytes, starts[b], {}}, UINT64_MAX, arenas[b]};
            worker.left_out = left_out;
            const std::size_t end = std::min<std::size_t>(n, (b + 1) * std::size_t{block});
            for (std::size_t i = b * std::size_t{block}; i < end; ++i)
                if (!worker.value<true>(t, depth, items[i])) {
                    errors[b] = std::move(worker.r.error);
                    return;
                }
        });
        // The walk has checked every byte, so no block fails; if one did, its error is the first one's.
        for (std::string& e : errors)
            if (!e.empty()) return r.fail(std::move(e));
        out.v = std::move(items);
        return true;
    }

    // A list whose items go to the sink, in blocks: one walk checks the list as a long list's does and
    // finds where each block starts, and each block is built as soon as its start is found, beside the
    // walk and each other, into a stack arena of its own, so that the memory of an item the sink stands
    // in for goes to the next one.
    bool to_sink(const KiwiFieldType& t, int depth, std::uint32_t n, KiwiValue& out) {
        const std::size_t block = std::max<std::uint32_t>(side->block, 1);
        const std::size_t blocks = (std::size_t{n} + block - 1) / block;
        KiwiItemSink& sink = *side->items;
        sink.source({&schema, t.def, left_out, r.bytes});
        sink.begin(n, blocks, block);
        KiwiArray items(n, arena);
        std::vector<std::size_t> starts(blocks);
        std::mutex mutex;
        std::condition_variable found;
        std::size_t known = 0;  // blocks whose start was found
        bool walked = false, walk_failed = false;
        std::vector<std::string> errors(blocks);
        const auto walk = [&] {
            KiwiValue unused;
            bool ok = true;
            const SkipPlan plan(schema);
            const FastSkip fast{plan, schema, r.bytes.data() + r.bytes.size()};
            for (std::uint32_t i = 0; i < n && ok; ++i) {
                if (i % block == 0) {
                    std::lock_guard lock(mutex);
                    starts[i / block] = r.pos;
                    known = i / block + 1;
                    found.notify_all();
                }
                // The plain walk again where the fast one gives up: it fails where it should.
                const std::uint8_t* p = r.bytes.data() + r.pos;
                std::uint64_t left = budget;
                if (fast.definition(p, left, t.def, depth + 1)) {
                    r.pos = static_cast<std::size_t>(p - r.bytes.data());
                    budget = left;
                    continue;
                }
                ok = value<false>(t, depth, unused);
            }
            std::lock_guard lock(mutex);
            walked = true;
            walk_failed = !ok;
            found.notify_all();
        };
        // What a block keeps is not known ahead: its arena starts small and grows. A block's arena goes
        // on to the next block its thread builds, so that arenas are few and grow to large blocks, few
        // to map and to fault in, rather than one small arena a block.
        constexpr std::size_t kFirstBlock = std::size_t{64} << 10;
        std::mutex arenas_mutex;
        std::vector<KiwiStackArena*> idle_arenas;
        const auto take_arena = [&]() -> KiwiStackArena& {
            {
                std::lock_guard lock(arenas_mutex);
                if (!idle_arenas.empty()) {
                    KiwiStackArena* own = idle_arenas.back();
                    idle_arenas.pop_back();
                    return *own;
                }
            }
            return side->arena.stack_side(kFirstBlock);
        };
        const auto build = [&](std::size_t b) {
            std::size_t start = 0;
            {
                std::unique_lock lock(mutex);
                found.wait(lock, [&] { return known > b || walked; });
                if (known <= b || walk_failed) return;
                start = starts[b];
            }
            KiwiStackArena& own = take_arena();
            const auto give_back = [&] {
                std::lock_guard lock(arenas_mutex);
                idle_arenas.push_back(&own);
            };
            MessageDecoder worker{schema, Reader{r.bytes, start, {}}, UINT64_MAX, &own};
            worker.left_out = left_out;
            std::array<std::byte, 4096> first;
            std::pmr::monotonic_buffer_resource scratch(first.data(), first.size());
            const std::size_t end = std::min<std::size_t>(n, (b + 1) * block);
            // The item's memory and the stand-in's are all arenas': each is dropped without visiting
            // its values.
            KiwiValue stand_in;
            for (std::size_t i = b * block; i < end; ++i) {
                const KiwiStackArena::Mark mark = own.mark();
                const std::size_t at = worker.r.pos;
                if (auto end = sink.read_bytes(b, i, at, items[i], own)) {
                    worker.r.pos = *end;
                    continue;
                }
                own.rewind(mark);
                std::construct_at(&items[i]);
                if (!worker.value<true>(t, depth, items[i])) {
                    errors[b] = std::move(worker.r.error);
                    give_back();
                    return;
                }
                if (!sink.keep(b, i, items[i], at, worker.r.pos - at, stand_in, scratch)) {
                    std::construct_at(&items[i]);
                    own.rewind(mark);
                    copy_kiwi_into(items[i], stand_in, &own);
                    std::construct_at(&stand_in);
                }
                scratch.release();
            }
            give_back();
        };
        // The walk is the first index, so it is taken first, and a block's build waits only for it.
        side->pool.parallel_for(blocks + 1, [&](std::size_t i) {
            if (i == 0)
                walk();
            else
                build(i - 1);
        });
        if (walk_failed) return false;
        // The walk has checked every byte, so no block fails; if one did, its error is the first one's.
        for (std::string& e : errors)
            if (!e.empty()) return r.fail(std::move(e));
        out.v = std::move(items);
        return true;
    }

    template <bool Build>
    bool value(const KiwiFieldType& t, int depth, KiwiValue& out) {
        switch (t.type) {
            case KiwiType::Bool: {
                std::uint8_t b = 0;
                if (!r.byte(b)) return false;
                if constexpr (Build) emplace_value<bool>(out, b != 0);
                return true;
            }
            case KiwiType::Byte: {
                std::uint8_t b = 0;
                if (!r.byte(b)) return false;
                if constexpr (Build) emplace_value<std::uint64_t>(out, b);
                return true;
            }
            case KiwiType::Int: {
                std::int32_t i = 0;
                if (!r.i32(i)) return false;
                if constexpr (Build) emplace_value<std::int64_t>(out, i);
                return true;
            }
            case KiwiType::Uint: {
                std::uint32_t u = 0;
                if (!r.u32(u)) return false;
                if constexpr (Build) emplace_value<std::uint64_t>(out, u);
                return true;
            }
            case KiwiType::Float: {
                float f = 0;
                if (!r.f32(f)) return false;
                if constexpr (Build) emplace_value<float>(out, f);
                return true;
            }
            case KiwiType::Str: {
                if constexpr (Build) {
                    KiwiStr& s = emplace_value<KiwiStr>(out);
                    return r.str(s.text, arena, fixed_text);
                } else {
                    const std::size_t at = r.pos;
                    if (!r.skip_str()) return false;
                    if (r.pos - at > 1) take(16 + (r.pos - at));  // the text and its NUL
                    return true;
                }
            }
            case KiwiType::Int64: {
                std::int64_t i = 0;
                if (!r.i64(i)) return false;
                if constexpr (Build) emplace_value<std::int64_t>(out, i);
                return true;
            }
            case KiwiType::Uint64: {
                std::uint64_t u = 0;
                if (!r.u64(u)) return false;
                if constexpr (Build) emplace_value<std::uint64_t>(out, u);
                return true;
            }
            case KiwiType::Def:
                return definition<Build>(t.def, depth + 1, out);
        }
        return r.fail("message: missing definition");
    }
};

// Per definition, per field: whether messages leave the field out.
std::vector<std::vector<std::uint8_t>> left_out_fields(const KiwiSchema& schema,
                                                       std::span<const KiwiName> names) {
    std::vector<std::vector<std::uint8_t>> left_out(schema.definitions.size());
    for (std::size_t d = 0; d < schema.definitions.size(); ++d) {
        const KiwiDefinition& def = schema.definitions[d];
        if (def.kind != DefinitionKind::Message) continue;
        left_out[d].resize(def.fields.size());
        for (std::size_t f = 0; f < def.fields.size(); ++f)
            left_out[d][f] = std::find(names.begin(), names.end(), def.fields[f].name) != names.end();
    }
    return left_out;
}

}  // namespace

tl::expected<KiwiValue, std::string> decode_kiwi_message(const KiwiSchema& schema, std::uint32_t definition,
                                                         std::span<const std::uint8_t> bytes,
                                                         std::uint64_t value_budget,
                                                         std::pmr::memory_resource* arena,
                                                         std::span<const KiwiName> left_out) {
    MessageDecoder dec{schema, Reader{bytes, 0, {}}, value_budget,
                       arena ? arena : std::pmr::get_default_resource()};
    std::vector<std::vector<std::uint8_t>> left;
    if (!left_out.empty()) {
        left = left_out_fields(schema, left_out);
        dec.left_out = &left;
    }
    KiwiValue out;
    if (!dec.definition<true>(definition, 0, out)) return failed(dec.r.error);
    return out;
}

tl::expected<KiwiValue, std::string> decode_kiwi_message(const KiwiSchema& schema, std::uint32_t definition,
                                                         std::span<const std::uint8_t> bytes,
                                                         std::uint64_t value_budget,
                                                         const KiwiSideBySide& side) {
    MessageDecoder dec{schema, Reader{bytes, 0, {}}, value_budget, &side.arena, &side};
    std::vector<std::vector<std::uint8_t>> left_out;
    if (!side.left_out.empty()) {
        left_out = left_out_fields(schema, side.left_out);
        dec.left_out = &left_out;
    }
    KiwiValue out;
    if (!dec.definition<true>(definition, 0, out)) return failed(dec.r.error);
    return out;
}

KiwiValue copy_kiwi_value(const KiwiValue& value, std::pmr::memory_resource* res) {
    KiwiValue out;
    copy_kiwi_into(out, value, res);
    return out;
}

namespace {

// Blocks of 64 KiB and more are mapped apart from the heap, so a message's memory goes back to the
// system as soon as it ends, with no purge of the heap. Those of 2 MiB and more are asked to sit on
// large pages: a decoded message is written once across tens of megabytes, and each small page would
// be a fault of its own.
class MappedBlocks final : public std::pmr::memory_resource {
  public:
    explicit MappedBlocks(bool large_pages) : large_pages_(large_pages) {}

  private:
    const bool large_pages_;
    static constexpr std::size_t kMapped = std::size_t{64} << 10;
    static constexpr std::size_t kLarge = std::size_t{2} << 20;
    static std::align_val_t alignment(std::size_t align) {
        return std::align_val_t(std::max(align, alignof(std::max_align_t)));
    }
    void* do_allocate(std::size_t bytes, std::size_t align) override {
        if (bytes < kMapped) return ::operator new(bytes, alignment(align));
        void* p = platform::map_memory(bytes);
        if (p == nullptr) throw std::bad_alloc();
        if (large_pages_ && bytes >= kLarge) platform::advise_large_pages(p, bytes);
        return p;
    }
    void do_deallocate(void* p, std::size_t bytes, std::size_t align) override {
        if (bytes < kMapped)
            ::operator delete(p, alignment(align));
        else
            platform::unmap_memory(p, bytes);
    }
    bool do_is_equal(const std::pmr::memory_resource& o) const noexcept override { return this == &o; }
};

}  // namespace

std::pmr::memory_resource* kiwi_mapped_blocks() {
    static MappedBlocks blocks(true);
    return &blocks;
}

std::pmr::memory_resource* kiwi_small_page_blocks() {
    static MappedBlocks blocks(false);
    return &blocks;
}

namespace {

// Each side arena's first block starts on a line of its own.
constexpr std::size_t kRoomAlign = 64;

}  // namespace

KiwiArena::KiwiArena(std::size_t first_block) : first_block_(first_block) {}

KiwiArena::~KiwiArena() {
    // The side arenas hand back what they took beyond their room before the room goes.
    sides_.clear();
    stack_sides_.clear();
    if (room_ != nullptr) kiwi_mapped_blocks()->deallocate(room_, room_size_, kRoomAlign);
}

void KiwiArena::reserve_sides(std::size_t bytes) {
    std::lock_guard lock(mutex_);
    if (room_ != nullptr || bytes == 0) return;
    room_ = static_cast<std::byte*>(kiwi_mapped_blocks()->allocate(bytes, kRoomAlign));
    room_size_ = bytes;
}

void* KiwiArena::do_allocate(std::size_t bytes, std::size_t align) {
    if (!main_) main_.emplace(std::max(first_block_, kMinBlock), kiwi_mapped_blocks());
    return main_->allocate(bytes, align);
}

KiwiStackArena::~KiwiStackArena() {
    for (const Block& b : blocks_)
        upstream_->deallocate(b.p, b.size, alignof(std::max_align_t));
}

std::size_t KiwiStackArena::used_bytes() const {
    std::size_t total = used_;
    for (std::size_t b = 0; b < current_ && b < blocks_.size(); ++b)
        total += blocks_[b].size;
    return total;
}

void* KiwiStackArena::do_allocate(std::size_t bytes, std::size_t align) {
    const auto fits = [&](const Block& b, std::size_t used) -> void* {
        const std::size_t at = (used + align - 1) & ~(align - 1);
        if (at > b.size || bytes > b.size - at) return nullptr;
        used_ = at + bytes;
        return b.p + at;
    };
    if (!blocks_.empty())
        if (void* p = fits(blocks_[current_], used_)) return p;
    // On to the next block: a kept one when it is large enough, else a new one before it.
    const std::size_t next = blocks_.empty() ? 0 : current_ + 1;
    if (next < blocks_.size())
        if (void* p = fits(blocks_[next], 0)) {
            current_ = next;
            return p;
        }
    const std::size_t size = std::max(next_block_, bytes + align);
    next_block_ = std::min(std::max(next_block_, size) * 2, kMaxGrowth);
    Block b{static_cast<std::byte*>(upstream_->allocate(size, alignof(std::max_align_t))), size};
    blocks_.insert(blocks_.begin() + static_cast<std::ptrdiff_t>(next), b);
    current_ = next;
    void* p = fits(blocks_[current_], 0);
    return p;
}

KiwiStackArena& KiwiArena::stack_side(std::size_t first_block) {
    std::lock_guard lock(mutex_);
    first_block_ -= std::min(first_block_, first_block);
    return stack_sides_.emplace_back(first_block, &spill_);
}

std::pmr::memory_resource& KiwiArena::side(std::size_t first_block) {
    std::lock_guard lock(mutex_);
    // The bytes decoded apart need no room here any more.
    first_block_ -= std::min(first_block_, first_block);
    // The first block is cut from the room while it lasts. Otherwise, and for any further block, small
    // pages: a message has dozens of side arenas, and on large pages of their own the unused end of each
    // one's last block would be resident all the same (tens of megabytes).
    const std::size_t cut = (first_block + kRoomAlign - 1) & ~(kRoomAlign - 1);
    if (room_ != nullptr && cut <= room_size_ - room_used_) {
        std::byte* at = room_ + room_used_;
        room_used_ += cut;
        return sides_.emplace_back(at, cut, &spill_).arena;
    }
    return sides_.emplace_back(std::max(first_block, kMinBlock), &spill_).arena;
}

// --- Writing -----------------------------------------------------------------------------------------

namespace {

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    while (v >= 0x80) {
        out.push_back(static_cast<std::uint8_t>(v | 0x80));
        v >>= 7;
    }
    out.push_back(static_cast<std::uint8_t>(v));
}

void put_i32(std::vector<std::uint8_t>& out, std::int32_t v) {
    put_u32(out, (static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31));
}

void put_str(std::vector<std::uint8_t>& out, std::string_view s) {
    for (char c : s)
        if (c != '\0') out.push_back(static_cast<std::uint8_t>(c));
    out.push_back(0);
}

}  // namespace

std::vector<std::uint8_t> encode_kiwi_schema(const KiwiSchema& schema) {
    std::vector<std::uint8_t> out;
    put_u32(out, static_cast<std::uint32_t>(schema.definitions.size()));
    for (const auto& def : schema.definitions) {
        put_str(out, def.name);
        out.push_back(static_cast<std::uint8_t>(def.kind));
        put_u32(out, static_cast<std::uint32_t>(def.fields.size()));
        for (const auto& f : def.fields) {
            put_str(out, f.name);
            std::int32_t type = 0;
            if (f.type) {
                if (f.type->type == KiwiType::Def)
                    type = static_cast<std::int32_t>(std::min<std::uint32_t>(f.type->def, 2147483647u));
                else
                    type = -1 - static_cast<std::int32_t>(f.type->type);
            }
            put_i32(out, type);
            out.push_back(f.is_array ? 1 : 0);
            put_u32(out, f.value);
        }
    }
    return out;
}

namespace {

using Bytes = KiwiMessageWriter::Bytes;
using Guesses = KiwiMessageWriter::Guesses;

constexpr std::uint32_t kNoGuess = 0xFFFFFFFFu;
constexpr std::size_t kEnumGuessSlots = 32;

[[gnu::noinline]] void grow(Bytes& out, std::size_t k) {
    out.buf.resize(std::max(out.buf.size() * 2, out.size + k + 4096));
}
inline std::uint8_t* room(Bytes& out, std::size_t k) {
    if (out.buf.size() - out.size < k) [[unlikely]]
        grow(out, k);
    return out.buf.data() + out.size;
}

// The entry for field `i` of a struct whose names repeat: the n-th entry named as the field, n being how
// many fields of that name come before it.
const KiwiValue* same_named_entry(const KiwiObject& object, const KiwiDefinition& def, std::size_t i) {
    const KiwiName name = def.fields[i].name;
    std::size_t before = 0;
    for (std::size_t j = 0; j < i; ++j)
        if (def.fields[j].name == name) ++before;
    for (const auto& entry : object)
        if (entry.name == name && before-- == 0) return &entry.value;
    return nullptr;
}
inline void put_byte(Bytes& out, std::uint8_t b) {
    *room(out, 1) = b;
    ++out.size;
}
inline void put_raw(Bytes& out, const void* data, std::size_t k) {
    if (k == 0) return;
    std::memcpy(room(out, k), data, k);
    out.size += k;
}
inline void put_u32(Bytes& out, std::uint32_t v) {
    if (v < 0x80) {
        put_byte(out, static_cast<std::uint8_t>(v));
        return;
    }
    std::uint8_t* p = room(out, 5);
    std::size_t i = 0;
    while (v >= 0x80) {
        p[i++] = static_cast<std::uint8_t>(v | 0x80);
        v >>= 7;
    }
    p[i++] = static_cast<std::uint8_t>(v);
    out.size += i;
}
void put_i32(Bytes& out, std::int32_t v) {
    put_u32(out, (static_cast<std::uint32_t>(v) << 1) ^ static_cast<std::uint32_t>(v >> 31));
}
void put_u64(Bytes& out, std::uint64_t v) {
    std::uint8_t* p = room(out, 9);
    std::size_t i = 0;
    for (; i < 8; ++i) {
        if (v < 0x80) break;
        p[i] = static_cast<std::uint8_t>(v | 0x80);
        v >>= 7;
    }
    p[i++] = static_cast<std::uint8_t>(v);  // after eight bytes, the top 8 bits whole
    out.size += i;
}
void put_i64(Bytes& out, std::int64_t v) {
    put_u64(out, (static_cast<std::uint64_t>(v) << 1) ^ static_cast<std::uint64_t>(v >> 63));
}
// Strings end at a NUL, so one inside is left out.
void put_str(Bytes& out, std::string_view s) {
    if (s.empty() || std::memchr(s.data(), 0, s.size()) == nullptr) {
        put_raw(out, s.data(), s.size());
    } else {
        for (char c : s)
            if (c != '\0') put_byte(out, static_cast<std::uint8_t>(c));
    }
    put_byte(out, 0);
}
std::vector<std::uint8_t> take_bytes(Bytes& out) {
    out.buf.resize(out.size);
    out.size = 0;
    return std::move(out.buf);
}

struct Encoder {
    const KiwiSchema& schema;
    Bytes& out;
    Guesses& guesses;
    std::string error;

    bool fail(std::string text) {
        if (error.empty()) error = std::move(text);
        return false;
    }
    bool not_a(const KiwiValue& v, const KiwiFieldType& t) {
        return fail("encode: " + model::json::kiwi_debug_text(v) + " is not a " + kiwi_type_text(t));
    }

    std::vector<std::uint32_t>& guesses_of(std::uint32_t d, std::size_t slots) {
        if (guesses.by_definition.size() <= d) guesses.by_definition.resize(schema.definitions.size());
        auto& g = guesses.by_definition[d];
        if (g.empty()) g.assign(slots, kNoGuess);
        return g;
    }

    // The first field of the name in a message, `hint` being one past the previous field's position.
    // With distinct names the field found after the same previous field last time is tried first.
    std::optional<std::uint32_t> message_field(std::uint32_t d, KiwiName name, std::uint32_t hint) {
        const auto& def = schema.definitions[d];
        if (!def.unique_names_) return def.field_by_name(name, hint);
        auto& next = guesses_of(d, def.fields.size() + 1);
        const std::uint32_t g = next[hint];
        if (g != kNoGuess && def.fields[g].name == name) return g;
        auto f = def.field_by_name(name, hint);
        if (f) next[hint] = *f;
        return f;
    }

    // The first variant of the name in an enum; recent names sit in a small table keyed by the name.
    std::optional<std::uint32_t> enum_value(std::uint32_t d, KiwiName name) {
        const auto& def = schema.definitions[d];
        if (!def.unique_names_) return def.field_by_name(name);
        auto& table = guesses_of(d, kEnumGuessSlots);
        const std::size_t slot = std::hash<KiwiName>{}(name) % kEnumGuessSlots;
        const std::uint32_t g = table[slot];
        if (g != kNoGuess && def.fields[g].name == name) return g;
        auto f = def.field_by_name(name);
        if (f) table[slot] = *f;
        return f;
    }

    // False for a number no float holds.
    bool put_float(double d) {
        if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
        const float f = static_cast<float>(d);
        if (!std::isfinite(f)) return false;
        const std::uint32_t bits = std::bit_cast<std::uint32_t>(f);
        if ((bits & 0x7F800000u) == 0) {
            put_byte(out, 0);  // zero and subnormals
            return true;
        }
        const std::uint32_t w = std::rotl(bits, 9);
        const std::uint8_t b[4] = {static_cast<std::uint8_t>(w), static_cast<std::uint8_t>(w >> 8),
                                   static_cast<std::uint8_t>(w >> 16), static_cast<std::uint8_t>(w >> 24)};
        put_raw(out, b, 4);
        return true;
    }

    // A single float, the most common field, written without the general walk.
    bool field_or_float(const KiwiField& f, const KiwiValue& v, int depth) {
        if (f.type && f.type->type == KiwiType::Float && !f.is_array)
            if (const auto* x = std::get_if<float>(&v.v)) return put_float(*x) || not_a(v, *f.type);
        return field(f, v, depth);
    }

    bool definition(std::uint32_t d, const KiwiValue& v, int depth) {
        if (depth > kMaxKiwiDepth) return fail("encode: nested too deeply");
        if (d >= schema.definitions.size()) return fail("encode: missing definition");
        const auto& def = schema.definitions[d];
        switch (def.kind) {
            case DefinitionKind::Enum: {
                if (const auto* u = std::get_if<std::uint64_t>(&v.v); u && *u <= 0xFFFFFFFFull) {
                    put_u32(out, static_cast<std::uint32_t>(*u));
                    return true;
                }
                std::optional<std::uint32_t> f;
                if (const auto* s = std::get_if<KiwiStr>(&v.v))
                    f = def.field_by_name(std::string_view(s->text));
                if (const auto* e = std::get_if<KiwiEnum>(&v.v)) f = enum_value(d, e->name);
                if (f) {
                    put_u32(out, def.fields[*f].value);
                    return true;
                }
                return fail("encode: " + model::json::kiwi_debug_text(v) + " is not a value of " + def.name);
            }
            case DefinitionKind::Struct: {
                if (def.fields.empty()) return true;
                const auto* object = std::get_if<KiwiObject>(&v.v);
                // Struct values mostly list their fields in order, as the decoder makes them: while every
                // entry so far stood at its field's position, the entry at the same position is the field's.
                // Else a field takes the entry of its name; where a schema repeats a name, the n-th field of
                // that name takes the n-th entry of it, so a decoded value encodes each field from its own.
                bool in_order = true;
                for (std::size_t i = 0; i < def.fields.size(); ++i) {
                    const auto& field = def.fields[i];
                    const KiwiValue* entry = nullptr;
                    if (object && in_order && i < object->size() && (*object)[i].name == field.name) {
                        entry = &(*object)[i].value;
                    } else {
                        in_order = false;
                        if (object)
                            entry = def.unique_names_ ? v.get(field.name) : same_named_entry(*object, def, i);
                    }
                    if (entry == nullptr)
                        return fail("encode: " + def.name + " needs field " + field.name.str());
                    if (!field_or_float(field, *entry, depth)) return false;
                }
                return true;
            }
            case DefinitionKind::Message: {
                const auto* object = std::get_if<KiwiObject>(&v.v);
                if (object == nullptr) return fail("encode: " + def.name + " needs an object");
                std::uint32_t hint = 0;
                for (const auto& entry : *object) {
                    auto f = message_field(d, entry.name, hint);
                    if (!f) return fail("encode: " + def.name + " has no field " + entry.name.str());
                    hint = *f + 1;
                    const auto& field = def.fields[*f];
                    // 0 ends a message: a field numbered 0 would end it early.
                    if (field.value == 0)
                        return fail("encode: " + def.name + "." + field.name.str() + " is numbered 0");
                    put_u32(out, field.value);
                    if (!field_or_float(field, entry.value, depth)) return false;
                }
                put_byte(out, 0);
                return true;
            }
        }
        return fail("encode: missing definition");
    }

    bool field(const KiwiField& f, const KiwiValue& v, int depth) {
        if (!f.type) return fail("encode: untyped field");
        if (!f.is_array) return value(*f.type, v, depth);
        if (f.type->type == KiwiType::Byte)
            if (const auto* b = std::get_if<KiwiBytes>(&v.v)) {
                if (b->bytes.size() > 0xFFFFFFFFull) return fail("encode: " + f.name.str() + " is too long");
                put_u32(out, static_cast<std::uint32_t>(b->bytes.size()));
                put_raw(out, b->bytes.data(), b->bytes.size());
                return true;
            }
        const auto* items = std::get_if<KiwiArray>(&v.v);
        if (items == nullptr) return fail("encode: " + f.name.str() + " needs a list");
        if (items->size() > 0xFFFFFFFFull ||
            (items->size() > kMaxEmptyElements && takes_no_bytes(schema, *f.type)))
            return fail("encode: " + f.name.str() + " is too long");
        put_u32(out, static_cast<std::uint32_t>(items->size()));
        for (const auto& item : *items)
            if (!value(*f.type, item, depth)) return false;
        return true;
    }

    // An integral reading of a number: Bool, Int, Uint or a finite Float with no fraction.
    struct Integral {
        bool negative = false;
        std::uint64_t magnitude = 0;
        bool ok = false;
    };
    static Integral integral(const KiwiValue& v, bool allow_bool) {
        if (const auto* b = std::get_if<bool>(&v.v)) return {false, *b ? 1u : 0u, allow_bool};
        if (const auto* i = std::get_if<std::int64_t>(&v.v))
            return {*i < 0, *i < 0 ? 0 - static_cast<std::uint64_t>(*i) : static_cast<std::uint64_t>(*i),
                    true};
        if (const auto* u = std::get_if<std::uint64_t>(&v.v)) return {false, *u, true};
        if (const auto* f = std::get_if<float>(&v.v)) {
            const double d = *f;
            if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) >= 18446744073709551616.0) return {};
            return {d < 0, static_cast<std::uint64_t>(std::fabs(d)), true};
        }
        return {};
    }

    bool value(const KiwiFieldType& t, const KiwiValue& v, int depth) {
        switch (t.type) {
            case KiwiType::Bool: {
                const auto* b = std::get_if<bool>(&v.v);
                if (b == nullptr) return not_a(v, t);
                put_byte(out, *b ? 1 : 0);
                return true;
            }
            case KiwiType::Byte: {
                auto n = integral(v, true);
                if (!n.ok || n.negative || n.magnitude > 255) return not_a(v, t);
                put_byte(out, static_cast<std::uint8_t>(n.magnitude));
                return true;
            }
            case KiwiType::Int: {
                auto n = integral(v, true);
                if (!n.ok || n.magnitude > (n.negative ? 2147483648ull : 2147483647ull)) return not_a(v, t);
                put_i32(out, static_cast<std::int32_t>(n.negative ? -static_cast<std::int64_t>(n.magnitude)
                                                                  : static_cast<std::int64_t>(n.magnitude)));
                return true;
            }
            case KiwiType::Uint: {
                auto n = integral(v, true);
                if (!n.ok || (n.negative && n.magnitude != 0) || n.magnitude > 0xFFFFFFFFull)
                    return not_a(v, t);
                put_u32(out, static_cast<std::uint32_t>(n.magnitude));
                return true;
            }
            case KiwiType::Float: {
                double d = 0;
                if (const auto* f = std::get_if<float>(&v.v))
                    d = *f;
                else if (const auto* b = std::get_if<bool>(&v.v))
                    d = *b ? 1.0 : 0.0;
                else if (const auto* i = std::get_if<std::int64_t>(&v.v))
                    d = static_cast<double>(*i);
                else if (const auto* u = std::get_if<std::uint64_t>(&v.v))
                    d = static_cast<double>(*u);
                else
                    return not_a(v, t);
                return put_float(d) || not_a(v, t);
            }
            case KiwiType::Str: {
                if (const auto* s = std::get_if<KiwiStr>(&v.v)) {
                    put_str(out, s->text);
                    return true;
                }
                if (const auto* e = std::get_if<KiwiEnum>(&v.v)) {
                    put_str(out, e->name);
                    return true;
                }
                return not_a(v, t);
            }
            case KiwiType::Int64: {
                auto n = integral(v, true);
                if (!n.ok || n.magnitude > (n.negative ? 9223372036854775808ull : 9223372036854775807ull))
                    return not_a(v, t);
                put_i64(out, n.negative ? static_cast<std::int64_t>(0 - n.magnitude)
                                        : static_cast<std::int64_t>(n.magnitude));
                return true;
            }
            case KiwiType::Uint64: {
                auto n = integral(v, true);
                if (!n.ok || (n.negative && n.magnitude != 0)) return not_a(v, t);
                put_u64(out, n.magnitude);
                return true;
            }
            case KiwiType::Def:
                return definition(t.def, v, depth + 1);
        }
        return fail("encode: missing definition");
    }
};

}  // namespace

tl::expected<std::vector<std::uint8_t>, std::string> encode_kiwi_message(const KiwiSchema& schema,
                                                                         std::uint32_t definition,
                                                                         const KiwiValue& value) {
    Bytes out;
    Guesses guesses;
    Encoder enc{schema, out, guesses, {}};
    if (!enc.definition(definition, value, 0)) return failed(enc.error);
    return take_bytes(out);
}

KiwiMessageWriter::KiwiMessageWriter(const KiwiSchema& schema, std::uint32_t definition)
    : schema_(schema), definition_(definition) {
    if (definition >= schema.definitions.size()) {
        error_ = "encode: missing definition";
    } else if (schema.definitions[definition].kind != DefinitionKind::Message) {
        error_ = "encode: " + schema.definitions[definition].name + " is not a message";
    }
}

// The field's number, as the whole-message encoder checks and writes it.
bool KiwiMessageWriter::start_field(KiwiName name) {
    if (failed()) return false;
    const auto& def = schema_.definitions[definition_];
    auto f = def.field_by_name(name, hint_);
    if (!f) {
        error_ = "encode: " + def.name + " has no field " + name.str();
        return false;
    }
    hint_ = *f + 1;
    const auto& field = def.fields[*f];
    if (field.value == 0) {
        error_ = "encode: " + def.name + "." + field.name.str() + " is numbered 0";
        return false;
    }
    put_u32(out_, field.value);
    list_field_ = *f;
    return true;
}

void KiwiMessageWriter::field(KiwiName name, const KiwiValue& value) {
    if (!start_field(name)) return;
    Encoder enc{schema_, out_, guesses_, {}};
    if (!enc.field(schema_.definitions[definition_].fields[*list_field_], value, 0)) error_ = enc.error;
    list_field_.reset();
}

void KiwiMessageWriter::begin_list(KiwiName name) {
    if (!start_field(name)) return;
    const auto& field = schema_.definitions[definition_].fields[*list_field_];
    if (!field.type) {
        error_ = "encode: untyped field";
    } else if (!field.is_array) {
        error_ = "encode: " + field.name.str() + " needs a list";
    }
    // Room for the count, which is known at the end; the unused bytes are taken out then.
    list_start_ = out_.size;
    std::memset(room(out_, 5), 0, 5);
    out_.size += 5;
    item_count_ = 0;
}

void KiwiMessageWriter::item(const KiwiValue& value) {
    if (failed() || !list_field_) return;
    ++item_count_;
    Encoder enc{schema_, out_, guesses_, {}};
    if (!enc.value(*schema_.definitions[definition_].fields[*list_field_].type, value, 0)) error_ = enc.error;
}

void KiwiMessageWriter::end_list() {
    if (failed() || !list_field_) return;
    const auto& field = schema_.definitions[definition_].fields[*list_field_];
    if (item_count_ > 0xFFFFFFFFull ||
        (item_count_ > kMaxEmptyElements && takes_no_bytes(schema_, *field.type))) {
        error_ = "encode: " + field.name.str() + " is too long";
        return;
    }
    std::vector<std::uint8_t> count;
    put_u32(count, static_cast<std::uint32_t>(item_count_));
    std::uint8_t* at = out_.buf.data() + list_start_;
    std::memcpy(at, count.data(), count.size());
    const std::size_t tail = out_.size - (list_start_ + 5);
    std::memmove(at + count.size(), at + 5, tail);
    out_.size -= 5 - count.size();
    list_field_.reset();
}

void KiwiMessageWriter::reserve(std::size_t bytes) {
    if (out_.buf.size() < bytes) out_.buf.resize(bytes);
}

tl::expected<std::vector<std::uint8_t>, std::string> KiwiMessageWriter::finish() {
    if (!failed() && list_field_) end_list();
    if (failed()) return tl::unexpected(error_);
    put_byte(out_, 0);
    return take_bytes(out_);
}

}  // namespace brendosta::format::fig
