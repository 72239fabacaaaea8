#pragma once
// What a typed number field entry means: a value to store, a change relative to each selected layer's
// own value (when the selection holds no single value), or nothing readable. One reader for every
// numeric field, so "+5", "*2", "1,5", "12px", "(2+3)*4" and "50%" read alike everywhere.

#include <cstddef>
#include <optional>
#include <string_view>
#include <variant>

namespace brendosta::ui {

enum class EntryOperation { add, multiply, divide };

struct EntrySet {
    double value = 0;
    bool operator==(const EntrySet&) const = default;
};
struct EntryRelative {
    EntryOperation operation = EntryOperation::add;
    double operand = 0;
    bool operator==(const EntryRelative&) const = default;
};
struct EntryUnreadable {
    bool operator==(const EntryUnreadable&) const = default;
};
using NumberEntry = std::variant<EntrySet, EntryRelative, EntryUnreadable>;

inline constexpr std::size_t kMaxEntryBytes = 256;
inline constexpr int kMaxEntryDepth = 32;

struct NumberEntryField {
    bool accepts_auto = false;            // "Auto" (or its translation) sets 0
    std::string_view unit;                // exactly "%" marks a percentage field
    std::optional<double> current;        // none when the selected layers differ
    std::string_view auto_word = "Auto";  // the interface language's word for "Auto"
};

// The typed text read for a field; never a non-finite value.
NumberEntry parse_number_entry(std::string_view text, const NumberEntryField& field);

// The arithmetic part alone: numbers with a point or comma, + - * /, unary minus and parentheses at most
// kMaxEntryDepth deep, units after numbers ignored (percent signs too when `percent_field`). None when it
// does not read whole, divides by zero or is not finite.
std::optional<double> evaluate_entry_expression(std::string_view text, bool percent_field);

}  // namespace brendosta::ui
