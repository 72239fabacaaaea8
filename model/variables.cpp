/*
 * Looks up variables, collections and modes by id or name, follows aliases to a final value,
 * checks which scopes a variable may be used for, and hands out new ids. Resolution goes from a
 * variable to its collection, picks a mode's value, and repeats while that value is an alias. New
 * ids come from a 64-bit number whose upper half is the client id, so clients with different ids
 * don't pick the same one. The caller owns the counter `next_id`, which is advanced in place and
 * must be kept between calls. When the client's space gives no number, each id maker falls back to
 * a search of the existing ids.
 */
#include "model/variables.h"

#include <algorithm>
#include <limits>
#include <unordered_set>

#include "base/number_text.h"
#include "model/text_format.h"

namespace brendosta::model {

namespace {

constexpr std::uint64_t kMaxU64 = std::numeric_limits<std::uint64_t>::max();
// Bounds an alias chain, and so also ends a cycle: 31 aliases followed by a plain value still
// resolve, 32 aliases give none.
constexpr int kMaxVariablesVisited = 32;

constexpr std::string_view kVariablePrefix = "VariableID:";
constexpr std::string_view kCollectionPrefix = "VariableCollectionId:";
constexpr std::string_view kStylePrefix = "S:";
constexpr std::string_view kModeInfix = "/mode";

// ALL_SCOPES and ALL_FILLS are left out of these tables because `scope_valid_for_type` decides
// them before it searches here.
constexpr ScopeInfo kColorScopes[] = {
    {"FRAME_FILL", "Frame fill"}, {"SHAPE_FILL", "Shape fill"}, {"TEXT_FILL", "Text fill"},
    {"STROKE_COLOR", "Stroke"},   {"EFFECT_COLOR", "Effects"},
};
constexpr ScopeInfo kNumberScopes[] = {
    {"CORNER_RADIUS", "Corner radius"},
    {"WIDTH_HEIGHT", "Width and height"},
    {"GAP", "Gap and padding"},
    {"OPACITY", "Layer opacity"},
    {"STROKE_FLOAT", "Stroke"},
    {"EFFECT_FLOAT", "Effects"},
    {"FONT_WEIGHT", "Font weight"},
    {"FONT_SIZE", "Font size"},
    {"LINE_HEIGHT", "Line height"},
    {"LETTER_SPACING", "Letter spacing"},
    {"PARAGRAPH_SPACING", "Paragraph spacing"},
    {"PARAGRAPH_INDENT", "Paragraph indent"},
    {"TEXT_CONTENT", "Text content"},
};
constexpr ScopeInfo kStringScopes[] = {
    {"TEXT_CONTENT", "Text content"},
    {"FONT_FAMILY", "Font family"},
    {"FONT_STYLE", "Font style"},
};

// Takes plain decimal digits only: empty text, a sign, a space or a value past 64 bits gives none.
// Leading zeros are accepted, so "007" reads as 7.
std::optional<std::uint64_t> digits_value(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
        const auto d = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so the sum can't wrap. With value 1844674407370955161 a next
        // digit 5 gives exactly the 64-bit maximum and passes, while 6 lowers the limit to
        // 1844674407370955160 and is refused.
        if (value > (kMaxU64 - d) / 10) return std::nullopt;
        value = value * 10 + d;
    }
    return value;
}

// The client id part of a number: 8589934597 is 2 * 2^32 + 5, so it belongs to client 2.
std::uint32_t upper_bits(std::uint64_t n) {
    return static_cast<std::uint32_t>(n >> 32);
}

// Saturates instead of wrapping, since a wrap to 0 would move the counter into the space of client
// 0.
std::uint64_t plus_one(std::uint64_t n) {
    return n == kMaxU64 ? kMaxU64 : n + 1;
}

// The smallest positive number not in use; only needed once the counter space is exhausted.
std::uint64_t smallest_unused(std::span<const std::uint64_t> in_use) {
    std::vector<std::uint64_t> sorted(in_use.begin(), in_use.end());
    std::sort(sorted.begin(), sorted.end());
    std::uint64_t candidate = 1;
    for (std::uint64_t n : sorted) {
        // Skips zeros and duplicates: {0, 1, 1, 2, 4} moves the candidate to 3 and stops at 4.
        if (n < candidate) continue;
        if (n > candidate) break;
        ++candidate;
    }
    return candidate;
}

}  // namespace

// One pass tests id and name together, so the earliest record in list order wins, even if a later
// one matches by id. The pointer refers into `vars`.
const Variable* variable_by_id_or_name(const Variables& vars, std::string_view text) {
    for (const Variable& variable : vars.variables)
        if (variable.id == text || variable.name == text) return &variable;
    return nullptr;
}

const Collection* collection_by_id_or_name(const Variables& vars, std::string_view text) {
    for (const Collection& collection : vars.collections)
        if (collection.id == text || collection.name == text) return &collection;
    return nullptr;
}

// Two passes, so a matching id wins over an equal name on an earlier mode.
const Mode* mode_by_id_or_name(const Collection& collection, std::string_view text) {
    for (const Mode& mode : collection.modes)
        if (mode.id == text) return &mode;
    for (const Mode& mode : collection.modes)
        if (mode.name == text) return &mode;
    return nullptr;
}

// Falls back to the first mode when nothing is chosen for this collection or the chosen id isn't
// among its modes; null only for a collection without modes.
const Mode* chosen_mode(const Collection& collection, const ChosenModes& modes) {
    if (collection.modes.empty()) return nullptr;
    if (auto it = modes.find(collection.id); it != modes.end())
        for (const Mode& mode : collection.modes)
            if (mode.id == it->second) return &mode;
    return &collection.modes.front();
}

// Gives none for an unknown variable or collection, a collection without modes, a variable without
// values, or a chain that is too long. Each step looks up the mode choice of its own variable's
// collection, so an alias may cross into a collection with a different mode chosen.
std::optional<VariableValue> resolve_variable(const Variables& vars, std::string_view text,
                                              const ChosenModes& modes) {
    std::string_view wanted = text;
    for (int visited = 0; visited < kMaxVariablesVisited; ++visited) {
        const Variable* variable = variable_by_id_or_name(vars, wanted);
        if (!variable) return std::nullopt;
        const Collection* collection = collection_by_id_or_name(vars, variable->collection);
        if (!collection || collection->modes.empty()) return std::nullopt;

        // Tries the chosen mode's value, then the first mode's, then the first value stored. The
        // chosen id is looked up directly in the variable's values, without checking that the
        // collection still lists that mode.
        auto value = variable->values.end();
        if (auto chosen = modes.find(collection->id); chosen != modes.end())
            value = variable->values.find(chosen->second);
        if (value == variable->values.end()) value = variable->values.find(collection->modes.front().id);
        if (value == variable->values.end()) value = variable->values.begin();
        if (value == variable->values.end()) return std::nullopt;

        const auto* alias = std::get_if<AliasValue>(&value->second);
        if (!alias) return value->second;
        wanted = alias->value;
    }
    return std::nullopt;
}

std::string format_variable_value(const VariableValue& value) {
    // The case numbers must follow the order of the alternatives in `VariableValue`; after a
    // reordering `std::get` would throw.
    switch (value.index()) {
        case 0:
            return color_to_hex6(std::get<ColorValue>(value).value);
        case 1:
            return display_number(std::get<NumberValue>(value).value);
        case 2:
            return std::get<StringValue>(value).value;
        case 3:
            return std::get<BooleanValue>(value).value ? "true" : "false";
        default:
            return "\u2192 " + std::get<AliasValue>(value).value;
    }
}

// The spans point at constant tables and stay valid for the whole run; boolean has no specific
// scopes and gets an empty one.
std::span<const ScopeInfo> scopes_for_type(VariableType type) {
    switch (type) {
        case VariableType::color:
            return kColorScopes;
        case VariableType::number:
            return kNumberScopes;
        case VariableType::string:
            return kStringScopes;
        case VariableType::boolean:
            break;
    }
    return {};
}

// No scope list allows everything, while an empty list allows nothing. An ALL_FILLS entry covers
// scopes ending in "_FILL", such as "TEXT_FILL".
bool variable_allows_scope(const Variable& variable, std::string_view scope) {
    if (!variable.scopes) return true;
    const bool is_fill = scope.size() >= 5 && scope.ends_with("_FILL");
    for (const std::string& entry : *variable.scopes)
        if (entry == scope || entry == "ALL_SCOPES" || (entry == "ALL_FILLS" && is_fill)) return true;
    return false;
}

bool scope_valid_for_type(VariableType type, std::string_view scope) {
    if (scope == "ALL_SCOPES") return true;
    if (scope == "ALL_FILLS") return type == VariableType::color;
    const auto scopes = scopes_for_type(type);
    return std::any_of(scopes.begin(), scopes.end(),
                       [&](const ScopeInfo& info) { return info.name == scope; });
}

// The whole rest after the prefix must be digits: with prefix "S:", "S:12" gives 12 and "S:12a"
// gives none.
std::optional<std::uint64_t> id_number(std::string_view text, std::string_view prefix) {
    if (!text.starts_with(prefix)) return std::nullopt;
    return digits_value(text.substr(prefix.size()));
}

std::optional<std::uint64_t> mode_id_number(std::string_view text) {
    // Searches from the end because the collection id in front may itself contain "/mode".
    const auto at = text.rfind(kModeInfix);
    if (at == std::string_view::npos) return std::nullopt;
    return digits_value(text.substr(at + kModeInfix.size()));
}

// Takes the next number of the client's space and advances `next_id`, first lifting it past the
// largest number that client already has in use. For client 2 with `next_id` 8589934592 and
// 8589934597 in use, it returns 8589934598 and leaves 8589934599. Client id 0 has no space and
// leaves the counter alone.
std::optional<std::uint64_t> next_number_in_client_space(std::uint32_t client_id, std::uint64_t& next_id,
                                                         std::span<const std::uint64_t> in_use) {
    if (client_id == 0) return std::nullopt;
    std::optional<std::uint64_t> largest;
    for (std::uint64_t n : in_use)
        if (upper_bits(n) == client_id && (!largest || n > *largest)) largest = n;
    if (largest && *largest >= next_id) next_id = plus_one(*largest);
    const std::uint64_t n = next_id;
    // The counter isn't moved on past the end of the space here. Client 2 can still get its last
    // number, 12884901887, with `next_id` staying on it; once that number is in use, the next call
    // lifts the counter out of the space and gives none.
    if (upper_bits(plus_one(n)) == client_id) next_id = plus_one(n);
    if (upper_bits(n) != client_id) return std::nullopt;
    // Only at the very top of the space can the counter stop on a number already in use.
    if (largest && n <= *largest) return std::nullopt;
    return n;
}

// Without a number from the client's space it takes one above the largest in use, whichever client
// that belongs to: {3, 7} gives 8, and an empty list gives 1. This path depends only on `in_use`,
// so the caller must store the new record before asking for another id.
std::string new_prefixed_id(std::string_view prefix, std::uint32_t client_id, std::uint64_t& next_id,
                            std::span<const std::uint64_t> in_use) {
    std::uint64_t n = 1;
    if (auto in_space = next_number_in_client_space(client_id, next_id, in_use)) {
        n = *in_space;
    } else if (!in_use.empty()) {
        const std::uint64_t largest = *std::max_element(in_use.begin(), in_use.end());
        n = largest == kMaxU64 ? smallest_unused(in_use) : largest + 1;
    }
    std::string id(prefix);
    base::append_uint(id, n);
    return id;
}

namespace {

// A new id for one more of `records`, steered by the numbers of their ids that carry the prefix.
template <class Record>
std::string new_record_id(const base::PList<Record, base::IdMember>& records, std::string_view prefix,
                          std::uint32_t client_id, std::uint64_t& next_id) {
    std::vector<std::uint64_t> in_use;
    in_use.reserve(records.size());
    for (const Record& record : records)
        if (auto n = id_number(record.id, prefix)) in_use.push_back(*n);
    return new_prefixed_id(prefix, client_id, next_id, in_use);
}

}  // namespace

std::string new_variable_id(const Variables& vars, std::uint32_t client_id, std::uint64_t& next_id) {
    return new_record_id(vars.variables, kVariablePrefix, client_id, next_id);
}

std::string new_collection_id(const Variables& vars, std::uint32_t client_id, std::uint64_t& next_id) {
    return new_record_id(vars.collections, kCollectionPrefix, client_id, next_id);
}

std::optional<std::string> new_mode_id(const Variables& vars, std::string_view collection_id,
                                       std::uint32_t client_id, std::uint64_t& next_id) {
    const Collection* collection = nullptr;
    for (const Collection& c : vars.collections)
        if (c.id == collection_id) {
            collection = &c;
            break;
        }
    if (!collection) return std::nullopt;

    // Numbers are gathered from the modes of all collections, so the client's counter moves past
    // every one of its own, while `taken` needs only this collection's ids because a new id starts
    // with the collection's id.
    std::vector<std::uint64_t> in_use;
    for (const Collection& c : vars.collections)
        for (const Mode& mode : c.modes)
            if (auto n = mode_id_number(mode.id)) in_use.push_back(*n);
    std::unordered_set<std::string_view> taken;
    for (const Mode& mode : collection->modes)
        taken.insert(mode.id);

    auto candidate = [&](std::uint64_t n) {
        std::string id = collection->id;
        id += kModeInfix;
        base::append_uint(id, n);
        return id;
    };
    if (auto n = next_number_in_client_space(client_id, next_id, in_use)) {
        std::string id = candidate(*n);
        if (!taken.contains(id)) return id;
    }
    // At most modes.size() + 1 candidates before a free one.
    for (std::uint64_t k = collection->modes.size() + 1;; ++k) {
        std::string id = candidate(k);
        if (!taken.contains(id)) return id;
    }
}

std::string new_style_id(const StyleList& styles, std::uint32_t client_id, std::uint64_t& next_id) {
    std::vector<std::uint64_t> in_use;
    in_use.reserve(styles.size());
    for (const Style& style : styles)
        if (auto n = id_number(style.id, kStylePrefix)) in_use.push_back(*n);
    if (auto n = next_number_in_client_space(client_id, next_id, in_use)) {
        std::string id(kStylePrefix);
        base::append_uint(id, *n);
        return id;
    }
    // The fallback treats style names as taken too. With three styles it starts at "S:4", and as
    // `taken` holds at most two entries per style, the search ends.
    std::unordered_set<std::string_view> taken;
    for (const Style& style : styles) {
        taken.insert(style.id);
        taken.insert(style.name);
    }
    for (std::uint64_t k = styles.size() + 1;; ++k) {
        std::string id(kStylePrefix);
        base::append_uint(id, k);
        if (!taken.contains(id)) return id;
    }
}

}  // namespace brendosta::model
