#pragma once
// Shortest round-trip number text, decimal parsing straight to the target width, saturating arithmetic.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brendosta::base {

// The shortest decimal digits that read back to the same value: value = 0.d1d2d3... x 10^point
// (so 1.5 is digits "15", point 1; 0.001 is digits "1", point -2). Zero has digits "0", point 1.
// Only for finite values.
struct ShortestDigits {
    std::string digits;
    int point = 0;
    bool negative = false;
};
ShortestDigits shortest_digits(double v);
ShortestDigits shortest_digits(float v);  // shortest for the 32-bit value itself, not its widening

// Positional text of a finite value, never an exponent: "0.001", "1000000000000000000000", "-2.5", "3".
// A negative zero prints "-0". Non-finite values print "NaN", "inf" or "-inf".
std::string format_positional(double v);
std::string format_positional(float v);

// Exponent text: mantissa with the shortest digits, "e", then the signed exponent without padding
// ("1e21", "1.5e-7", "-2e0").
std::string format_exponent(double v);
std::string format_exponent(float v);

// The caller's rule: positional when the decimal exponent (point - 1 for the leading digit) lies in
// [min_exp, max_exp], exponent form otherwise. Integral values keep no ".0" unless add_point_zero is set,
// which appends ".0" to positional text that has no '.' (as in "5.0").
std::string format_float(double v, int min_exp, int max_exp, bool add_point_zero = false);
std::string format_float(float v, int min_exp, int max_exp, bool add_point_zero = false);

// Decimal text (optional sign, digits, optional fraction, optional exponent; no blanks, no hex, no
// "inf"/"nan") rounded once to the target type. Out of range gives +-infinity; underflow a signed zero.
// Text that is not such a number gives none.
std::optional<double> parse_f64(std::string_view text);
std::optional<float> parse_f32(std::string_view text);
std::optional<std::int64_t> parse_i64(std::string_view text);  // optional '-' or '+', digits, in range
std::optional<std::uint64_t> parse_u64(std::string_view text);  // optional '+', digits, in range

// Saturating 64-bit arithmetic.
std::int64_t sat_add(std::int64_t a, std::int64_t b);
std::int64_t sat_sub(std::int64_t a, std::int64_t b);
std::int64_t sat_mul(std::int64_t a, std::int64_t b);
std::uint64_t sat_add(std::uint64_t a, std::uint64_t b);
std::uint64_t sat_sub(std::uint64_t a, std::uint64_t b);
std::uint64_t sat_mul(std::uint64_t a, std::uint64_t b);

}  // namespace brendosta::base
