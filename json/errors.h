#pragma once
// The reading error of every document codec source and the builders of its texts: value descriptions,
// expected-type texts, one-of lists and the fixed message forms.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

namespace brendosta::json {

// A reading error. Text errors carry the line (from 1) and byte column where reading stopped; value
// trees and buffered content have no position (line 0).
struct CodecError {
    std::string message;
    std::uint32_t line = 0;
    std::uint32_t column = 0;

    bool has_position() const { return line != 0; }
    // The message alone, or "{message} at line {line} column {column}".
    std::string to_string() const;
    bool operator==(const CodecError&) const = default;
};

template <class T>
using CodecResult = tl::expected<T, CodecError>;
using CodecFailure = tl::unexpected<CodecError>;

// Nesting allowed to every outside source: 127 levels read, the 128th fails.
inline constexpr std::size_t kMaxNesting = 128;
inline constexpr std::string_view kRecursionLimit = "recursion limit exceeded";
inline constexpr std::string_view kValueMissing = "value is missing";

// Descriptions of an unexpected value, the first placeholder of the invalid-type and invalid-value forms.
std::string describe_bool(bool v);              // boolean `true`
std::string describe_integer(std::uint64_t v);  // integer `42`
std::string describe_integer(std::int64_t v);   // integer `-7`
// Shortest round-trip digits in plain notation, ".0" when there is no point: floating point `1e21` reads
// "floating point `1000000000000000000000.0`"; NaN and infinities as "NaN", "inf", "-inf".
std::string describe_float(double v);
std::string describe_string(std::string_view text);  // string "a\"b"
// The text between double quotes with quotes, backslashes, \t \r \n \0 escaped and every other control,
// unprintable or grapheme-extending character as \u{hex}.
std::string quote_for_display(std::string_view text);

// "`a`", "`a` or `b`", "one of `a`, `b`, `c`".
std::string one_of_list(std::span<const std::string_view> names);
// "{expected} with {n} elements" ("with 1 element"); `expected` is "struct X" or "struct variant E::V".
std::string with_elements(std::string_view expected, std::size_t n);
// "{n} elements in {container}" ("1 element in sequence").
std::string elements_in(std::size_t n, std::string_view container);

CodecFailure de_invalid_type(std::string_view unexpected, std::string_view expected);
CodecFailure de_invalid_value(std::string_view unexpected, std::string_view expected);
CodecFailure de_invalid_length(std::size_t n, std::string_view expected);
CodecFailure de_missing_field(std::string_view key);
CodecFailure de_duplicate_field(std::string_view key);
CodecFailure de_unknown_field(std::string_view key, std::span<const std::string_view> declared);
CodecFailure de_unknown_variant(std::string_view name, std::span<const std::string_view> names);
CodecFailure de_untagged_mismatch(std::string_view type);
// A message of a type's own, without position.
CodecFailure json_error_custom(std::string message);
// A message that may end in " at line {} column {}" (another reader's error shown as text): the suffix
// becomes the position.
CodecError json_error_from_message(std::string_view message);

}  // namespace brendosta::json
