#pragma once
// Variables: typed values per mode, grouped in collections with ordered modes; lookups by id or name,
// resolution in chosen modes (defaults and alias chains), scopes, display texts and new ids.

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "model/colour.h"
#include "model/styles.h"

namespace brendosta::model {

enum class VariableType { color, number, string, boolean };
inline constexpr std::array<std::string_view, 4> kVariableTypeNames = {"color", "number", "string",
                                                                       "boolean"};
// How messages name the types.
inline constexpr std::array<std::string_view, 4> kVariableTypeMessageNames = {"a colour", "a number", "text",
                                                                              "true or false"};

struct ColorValue {
    Color value;
    bool operator==(const ColorValue&) const = default;
};
struct NumberValue {
    double value = 0;
    bool operator==(const NumberValue&) const = default;
};
struct StringValue {
    std::string value;
    bool operator==(const StringValue&) const = default;
};
struct BooleanValue {
    bool value = false;
    bool operator==(const BooleanValue&) const = default;
};
// A reference to another variable: its id, or any text that finds a variable by id or name.
struct AliasValue {
    std::string value;
    bool operator==(const AliasValue&) const = default;
};

// Alternatives in the order of their tags.
using VariableValue = std::variant<ColorValue, NumberValue, StringValue, BooleanValue, AliasValue>;
inline constexpr std::array<std::string_view, 5> kVariableValueNames = {"color", "number", "string",
                                                                        "boolean", "alias"};

struct Mode {
    std::string id;  // the collection's id, "/mode" and a decimal number
    std::string name;
    bool operator==(const Mode&) const = default;
};

struct Collection {
    std::string id;  // "VariableCollectionId:" and a decimal number
    std::string name;
    std::vector<Mode> modes;  // the first is the default mode
    std::optional<std::string> extends;
    bool operator==(const Collection&) const = default;
};

struct Variable {
    std::string id;  // "VariableID:" and a decimal number
    std::string name;
    std::string collection;
    VariableType resolved_type = VariableType::color;
    std::map<std::string, VariableValue> values;  // mode id -> value
    std::string description;
    std::optional<std::vector<std::string>> scopes;  // absent: every scope; empty: none
    bool hidden_from_publishing = false;
    std::optional<std::string> extends;
    std::set<std::string> overrides;
    std::map<std::string, std::string> code_syntax;  // "WEB", "iOS", "ANDROID" -> name in code
    bool operator==(const Variable&) const = default;
};

// Shared per collection and per variable: editing one copies only it.
struct Variables {
    base::PList<Collection, base::IdMember> collections;
    base::PList<Variable, base::IdMember> variables;
    bool operator==(const Variables&) const = default;
};

// Collection id -> mode id. A collection without an entry uses its first mode.
using ChosenModes = std::map<std::string, std::string>;

// Lookups: first match in list order.
const Variable* variable_by_id_or_name(const Variables& vars, std::string_view text);
const Collection* collection_by_id_or_name(const Variables& vars, std::string_view text);
// A mode whose id matches wins over any mode whose name matches.
const Mode* mode_by_id_or_name(const Collection& collection, std::string_view text);
// The chosen mode when it belongs to the collection, else its first mode; none without modes.
const Mode* chosen_mode(const Collection& collection, const ChosenModes& modes);

// A colour, number, string or boolean; none when missing, without modes or values, or when the alias
// chain is broken, cyclic or longer than 31 links.
std::optional<VariableValue> resolve_variable(const Variables& vars, std::string_view text,
                                              const ChosenModes& modes);
std::string format_variable_value(const VariableValue& value);

struct ScopeInfo {
    std::string_view name;
    std::string_view label;
};
// The scopes that apply to a type, in display order (none for boolean).
std::span<const ScopeInfo> scopes_for_type(VariableType type);
bool variable_allows_scope(const Variable& variable, std::string_view scope);
bool scope_valid_for_type(VariableType type, std::string_view scope);

// Every colour held as a colour value, variables in list order then mode ids in order; the visitor may
// change the colour in place.
template <class Visitor>
void for_each_variable_color(Variables& vars, Visitor&& visit) {
    vars.variables.update_each([&](Variable& variable) {
        bool any = false;
        for (auto& [mode_id, value] : variable.values) {
            if (auto* colour = std::get_if<ColorValue>(&value)) {
                visit(colour->value);
                any = true;
            }
        }
        return any;
    });
}

// Ids. The client id and counter are the document's `client_id` and `next_id`; numbers whose upper 32
// bits equal a client id form that client's id space.
std::optional<std::uint64_t> id_number(std::string_view text, std::string_view prefix);
std::optional<std::uint64_t> mode_id_number(std::string_view text);
std::optional<std::uint64_t> next_number_in_client_space(std::uint32_t client_id, std::uint64_t& next_id,
                                                         std::span<const std::uint64_t> in_use);
std::string new_prefixed_id(std::string_view prefix, std::uint32_t client_id, std::uint64_t& next_id,
                            std::span<const std::uint64_t> in_use);
std::string new_variable_id(const Variables& vars, std::uint32_t client_id, std::uint64_t& next_id);
std::string new_collection_id(const Variables& vars, std::uint32_t client_id, std::uint64_t& next_id);
std::optional<std::string> new_mode_id(const Variables& vars, std::string_view collection_id,
                                       std::uint32_t client_id, std::uint64_t& next_id);
std::string new_style_id(const StyleList& styles, std::uint32_t client_id, std::uint64_t& next_id);

}  // namespace brendosta::model
