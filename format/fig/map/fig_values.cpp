/*
 * Narrows loosely typed decoded values step by step: a field is looked up, its stored kind is
 * checked, and the result comes back as an optional, a pointer into the decoded data, or a small
 * JSON value. Because the small readers accept null and answer with nothing, lookups can be nested
 * without a check at each level. Functions that take a layer stack fetch the deciding value with
 * `stack_field` and then apply the same single-value readers. Nothing here keeps state between
 * calls, so the order of calls is free, but returned pointers live no longer than the values they
 * were read from.
 */
#include "format/fig/map/fig_values.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "format/rest/import_notes.h"

namespace brendosta::format::fig {

using json = brendosta::json::Json;

// The slower half of `fig_number`, for values not stored as float. Infinity and NaN are dropped
// here too, so a caller may put the result straight into JSON or arithmetic.
std::optional<double> fig_other_number(const KiwiValue& v) {
    auto n = kiwi_number(v);
    if (!n || !std::isfinite(*n)) return std::nullopt;
    return n;
}

std::optional<double> fig_number_field(const KiwiValue& object, std::string_view name) {
    return fig_number(kiwi_field(object, name));
}

// Needs a stored bool; a number such as 1 gives none. None and false stay distinct, so callers
// that want a definite yes compare with `== true`.
std::optional<bool> fig_bool(const KiwiValue* v) {
    if (!v) return std::nullopt;
    if (const bool* b = std::get_if<bool>(&v->v)) return *b;
    return std::nullopt;
}

std::optional<std::string_view> fig_text(const KiwiValue* v) {
    return v ? kiwi_name(*v) : std::nullopt;
}

const model::json::KiwiArray* fig_array(const KiwiValue* v) {
    return v ? std::get_if<model::json::KiwiArray>(&v->v) : nullptr;
}

bool fig_is_object(const KiwiValue* v) {
    return v && std::holds_alternative<model::json::KiwiObject>(v->v);
}

namespace {

// Zero is tested first because `isnormal(0)` is false. NaN fails both comparisons, a negative
// fails `v > 0`, and infinity or a subnormal such as 1e-310 fails `isnormal`.
bool size_component(double v) {
    return v == 0 || (v > 0 && std::isnormal(v));
}

json json_number(double v) {
    return std::isfinite(v) ? json(v) : json(nullptr);
}

}  // namespace

// Both components must pass or the whole size is dropped: x 100 with y -1 gives none, not a size
// with one side replaced.
std::optional<geom::Vec2> read_fig_size(const KiwiValue* v) {
    if (!v) return std::nullopt;
    auto x = fig_number_field(*v, "x"), y = fig_number_field(*v, "y");
    if (!x || !y || !size_component(*x) || !size_component(*y)) return std::nullopt;
    return geom::Vec2{*x, *y};
}

// Defaults apply per channel, so a color holding just r = 1 becomes {1, 0, 0, 1} and a null value
// becomes opaque black. Channels aren't clamped to 0..1.
json read_fig_color(const KiwiValue* v) {
    auto channel = [&](std::string_view k, double dflt) {
        return v ? fig_number_field(*v, k).value_or(dflt) : dflt;
    };
    return fig_object("r", channel("r", 0), "g", channel("g", 0), "b", channel("b", 0), "a", channel("a", 1));
}

// The matrix is written by rows, so the translation ends each row: a = 1, b = 0, c = 0, d = 1, e =
// 10, f = 20 gives [[1, 0, 10], [0, 1, 20]].
json fig_transform_json(const geom::Affine& t) {
    return json::array({json::array({json_number(t.a), json_number(t.c), json_number(t.e)}),
                        json::array({json_number(t.b), json_number(t.d), json_number(t.f)})});
}

std::optional<std::string> read_fig_ref(const KiwiValue* v) {
    if (!v) return std::nullopt;
    auto id = read_fig_guid(*v);
    if (!id || *id == model::json::kEmptyFigGuid) return std::nullopt;
    return id;
}

std::optional<std::string> read_fig_guid_field(const KiwiValue* v) {
    return v ? read_fig_ref(kiwi_field(*v, "guid")) : std::nullopt;
}

std::optional<std::string> read_fig_style_ref(std::span<const KiwiValue* const> stack,
                                              std::string_view wrapper, std::string_view direct) {
    if (const KiwiValue* w = stack_field(stack, wrapper); fig_is_object(w))
        if (const KiwiValue* guid = kiwi_field(*w, "guid"))
            if (auto id = read_fig_guid(*guid)) {
                // An empty reference in the wrapper is an answer, not a gap: it means no style,
                // and falling through to the bare id would link the layer again.
                if (*id == model::json::kEmptyFigGuid) return std::nullopt;
                return id;
            }
    // Reached when the wrapper is absent, isn't an object, or has no readable `guid`.
    return read_fig_ref(stack_field(stack, direct));
}

// Without a finite number the key isn't touched, so a value already in the object stays; with one,
// it is overwritten.
void copy_fig_number(json& object, std::span<const KiwiValue* const> stack, std::string_view field,
                     std::string_view key) {
    if (auto n = fig_number(stack_field(stack, field))) object[std::string(key)] = *n;
}

void copy_fig_string(json& object, std::span<const KiwiValue* const> stack, std::string_view field,
                     std::string_view key) {
    if (auto s = fig_text(stack_field(stack, field))) object[std::string(key)] = std::string(*s);
}

// Returns the first override whose path matches, as a pointer into the stack's data, or null.
// Entries of another shape are passed over rather than ending the search.
const KiwiValue* fig_generated_override(std::span<const KiwiValue* const> stack, std::string_view field,
                                        std::uint64_t local_id) {
    const KiwiValue* data = stack_field(stack, field);
    if (!fig_is_object(data)) return nullptr;
    const auto* overrides = fig_array(kiwi_field(*data, "overrides"));
    if (!overrides) return nullptr;
    for (const KiwiValue& o : *overrides) {
        if (!fig_is_object(&o)) continue;
        const KiwiValue* path = kiwi_field(o, "guidPath");
        if (!fig_is_object(path)) continue;
        const auto* guids = fig_array(kiwi_field(*path, "guids"));
        // The path must be exactly one GUID long. A longer path that merely begins with the
        // generated id must not match.
        if (!guids || guids->size() != 1 || !fig_is_object(&(*guids)[0])) continue;
        // A missing or non-numeric part is an empty optional, which equals no number, so it fails
        // the match without a separate test.
        if (fig_number_field((*guids)[0], "sessionID") == 40000000.0 &&
            fig_number_field((*guids)[0], "localID") == double(local_id))
            return &o;
    }
    return nullptr;
}

// Trimming serves just the blank test; the text returned keeps its outer spaces. Blank text in the
// layer's own `textData` therefore gives way to the generated sublayer, and if that is blank as
// well the result is none.
std::optional<std::string_view> fig_text_characters(std::span<const KiwiValue* const> stack) {
    auto chars_of = [](const KiwiValue* text_data) -> std::optional<std::string_view> {
        if (!fig_is_object(text_data)) return std::nullopt;
        auto c = fig_text(kiwi_field(*text_data, "characters"));
        if (!c || rest::trim_whitespace(*c).empty()) return std::nullopt;
        return c;
    };
    if (auto c = chars_of(stack_field(stack, "textData"))) return c;
    if (const KiwiValue* gen = fig_generated_override(stack, "nodeGenerationData", 1))
        return chars_of(kiwi_field(*gen, "textData"));
    return std::nullopt;
}

std::vector<std::string> read_fig_ordered_ids(std::span<const KiwiValue* const> stack,
                                              std::string_view field) {
    const KiwiValue* map = stack_field(stack, field);
    if (!fig_is_object(map)) return {};
    const auto* entries = fig_array(kiwi_field(*map, "entries"));
    if (!entries) return {};
    std::vector<std::pair<std::string, std::string>> pairs;
    for (const KiwiValue& e : *entries) {
        if (!fig_is_object(&e)) continue;
        const KiwiValue* id_value = kiwi_field(e, "id");
        auto id = id_value ? read_fig_guid(*id_value) : std::nullopt;
        if (!id) continue;
        pairs.emplace_back(std::string(fig_text(kiwi_field(e, "position")).value_or("")), std::move(*id));
    }
    // Pairs compare by position, then by id, both as text: ("b", "1:2"), ("a", "1:9"), ("a",
    // "1:10") come out as 1:10, 1:9, 1:2. Repeated ids are kept.
    std::stable_sort(pairs.begin(), pairs.end());
    std::vector<std::string> out;
    for (auto& [pos, id] : pairs)
        out.push_back(std::move(id));
    return out;
}

// Follows `variableData.value.propRefValue.defId` in each entry for the field. An entry that names
// the field but breaks off along that chain doesn't end the search; a later one may still answer.
std::optional<std::string> fig_consumed_prop_def(std::span<const KiwiValue* const> stack,
                                                 std::string_view field) {
    const KiwiValue* map = stack_field(stack, "parameterConsumptionMap");
    if (!fig_is_object(map)) return std::nullopt;
    const auto* entries = fig_array(kiwi_field(*map, "entries"));
    if (!entries) return std::nullopt;
    for (const KiwiValue& e : *entries) {
        if (fig_text(kiwi_field(e, "variableField")) != field) continue;
        const KiwiValue* data = kiwi_field(e, "variableData");
        const KiwiValue* value = data ? kiwi_field(*data, "value") : nullptr;
        const KiwiValue* ref = value ? kiwi_field(*value, "propRefValue") : nullptr;
        const KiwiValue* def = ref ? kiwi_field(*ref, "defId") : nullptr;
        if (def)
            if (auto id = read_fig_guid(*def)) return id;
    }
    return std::nullopt;
}

namespace {

// The shortest text that reads back as the same float, without an exponent.
void append_float(std::string& out, float f) {
    // Also catches negative zero, which would otherwise be written as "-0".
    if (f == 0) {
        out += '0';
        return;
    }
    // The argument has to stay a float: widened to double, 0.1f would print as
    // 0.10000000149011612.
    std::string s = fmt::format("{}", f);
    const std::size_t e = s.find_first_of("eE");
    if (e == std::string::npos) {
        out += s;
        return;
    }
    // Spell the exponent out in positional form.
    const int exp = std::stoi(s.substr(e + 1));
    std::string mant = s.substr(0, e);
    bool neg = mant[0] == '-';
    if (neg) mant.erase(0, 1);
    std::string digits;
    // Counts the digits left of the decimal point; adding the exponent moves the point. For
    // 1.5e-07 the digits are "15" and the point goes from 1 to -6, giving 0.00000015. For 1e+20 it
    // goes from 1 to 21, giving 1 and twenty zeros.
    int point = 0;
    for (std::size_t i = 0; i < mant.size(); ++i) {
        if (mant[i] == '.') {
            point = static_cast<int>(digits.size());
            continue;
        }
        digits += mant[i];
    }
    // A mantissa without a dot has its point after the last digit.
    if (mant.find('.') == std::string::npos) point = static_cast<int>(digits.size());
    point += exp;
    std::string r;
    if (point <= 0) {
        r = "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (point >= static_cast<int>(digits.size())) {
        r = digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
    } else {
        r = digits.substr(0, static_cast<std::size_t>(point)) + "." +
            digits.substr(static_cast<std::size_t>(point));
    }
    if (neg) out += '-';
    out += r;
}

}  // namespace

// Each command is one opcode byte followed by its operands as 4-byte floats, so a move takes 9
// bytes. Any defect discards the text built so far, while empty input gives an empty path, not
// none.
std::optional<std::string> fig_commands_to_path_data(std::span<const std::uint8_t> bytes) {
    // Both tables are indexed by the opcode and must stay in step with each other and with the `op
    // > 4` check below.
    static constexpr int kOperands[] = {0, 2, 2, 4, 6};
    static constexpr char kLetters[] = {'Z', 'M', 'L', 'Q', 'C'};
    std::string out;
    std::size_t pos = 0, commands = 0;
    while (pos < bytes.size()) {
        if (++commands > kMaxFigCommands) return std::nullopt;
        const std::uint8_t op = bytes[pos++];
        if (op > 4) return std::nullopt;
        if (!out.empty()) out += ' ';
        out += kLetters[op];
        for (int i = 0; i < kOperands[op]; ++i) {
            // `pos` never exceeds the size, so the subtraction can't wrap, whereas a sum such as
            // `pos + 4` would need its own overflow argument.
            if (bytes.size() - pos < 4) return std::nullopt;
            // Assembled low byte first by shifts, so the result doesn't depend on the host's byte
            // order or on alignment.
            std::uint32_t bits = std::uint32_t(bytes[pos]) | std::uint32_t(bytes[pos + 1]) << 8 |
                                 std::uint32_t(bytes[pos + 2]) << 16 | std::uint32_t(bytes[pos + 3]) << 24;
            pos += 4;
            const float f = std::bit_cast<float>(bits);
            if (!std::isfinite(f)) return std::nullopt;
            out += ' ';
            append_float(out, f);
        }
    }
    return out;
}

}  // namespace brendosta::format::fig
