#pragma once
// Shortest round-trip number text, decimal parsing straight to the target width, saturating arithmetic.

#include <climits>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brendosta::base {

// The shortest decimal digits that read back to the same value: value = 0.d1d2d3... x 10^point
// (so 1.5 is digits "15", point 1; 0.001 is digits "1", point -2). Zero has digits "0", point 1.
// Of several shortest digit strings the one nearest the exact value. Only for finite values.
struct ShortestDigits {
    std::string digits;
    int point = 0;
    bool negative = false;
    bool operator==(const ShortestDigits&) const = default;
};
ShortestDigits shortest_digits(double v);
ShortestDigits shortest_digits(float v);  // shortest for the 32-bit value itself, not its widening

// Positional text of a finite value, never an exponent: "0.001", "1000000000000000000000", "-2.5", "3".
// The shortest digits padded with zeros, so 1e23 prints "100000000000000000000000" although the double
// is exactly 99999999999999991611392.
// A negative zero prints "-0". Non-finite values print "NaN", "inf" or "-inf".
std::string format_positional(double v);
std::string format_positional(float v);

// Exponent text: the shortest digits with a point after the first only when there are more, "e", then
// the exponent without padding ("1e21", "1.5e-7", "-2e0"); plus_sign writes "1e+21" and "2e+0".
std::string format_exponent(double v, bool plus_sign = false);
std::string format_exponent(float v, bool plus_sign = false);

// A caller's layout rule. The decimal exponent of a value is that of its leading shortest digit
// (point - 1): 1e16 has 16, 0.00001 has -5, 123.0 has 2. Values whose exponent lies in
// [min_exp, max_exp], and zero, print positionally, the others in exponent form.
//   JSON with "e+":      {.min_exp = -5, .max_exp = 15, .point_zero = true, .exponent_plus = true}
//   always positional:   {.point_zero = true} gives "1.0", "1000000000000000000000.0", "-0.0"
// Non-finite values print "NaN", "inf" and "-inf" whatever the style.
struct FloatStyle {
    int min_exp = INT_MIN;
    int max_exp = INT_MAX;
    bool point_zero = false;     // positional text without a '.' gets ".0" (as in "5.0"); never exponent text
    bool exponent_plus = false;  // "1e+16" rather than "1e16"
};
std::string format_float(double v, const FloatStyle& style);
std::string format_float(float v, const FloatStyle& style);
void append_float(std::string& out, double v, const FloatStyle& style);
void append_float(std::string& out, float v, const FloatStyle& style);
// The same rule with the exponent written without "+".
std::string format_float(double v, int min_exp, int max_exp, bool add_point_zero = false);
std::string format_float(float v, int min_exp, int max_exp, bool add_point_zero = false);

// Integers in decimal, a '-' before negative values.
std::string format_int(std::int64_t v);
std::string format_uint(std::uint64_t v);
void append_int(std::string& out, std::int64_t v);
void append_uint(std::string& out, std::uint64_t v);

// Decimal text (optional sign, digits with an optional '.', at least one digit, optional exponent 'e' or
// 'E' with optional sign and digits; no blanks, no hex, no "inf"/"nan") rounded once to the target type,
// so parse_f32 never rounds through double. Out of range gives +-infinity; underflow a signed zero.
// Text that is not such a number gives none.
std::optional<double> parse_f64(std::string_view text);
std::optional<float> parse_f32(std::string_view text);
std::optional<std::int64_t> parse_i64(std::string_view text);   // optional '-' or '+', digits, in range
std::optional<std::uint64_t> parse_u64(std::string_view text);  // optional '+', digits, in range

// Saturating 64-bit arithmetic.
std::int64_t sat_add(std::int64_t a, std::int64_t b);
std::int64_t sat_sub(std::int64_t a, std::int64_t b);
std::int64_t sat_mul(std::int64_t a, std::int64_t b);
std::uint64_t sat_add(std::uint64_t a, std::uint64_t b);
std::uint64_t sat_sub(std::uint64_t a, std::uint64_t b);
std::uint64_t sat_mul(std::uint64_t a, std::uint64_t b);

}  // namespace brendosta::base
