/*
 * Converts numbers to text and back, and does 64-bit integer arithmetic that clamps where it would
 * overflow. Float formatting first extracts the shortest round-trip digits and the position of the
 * decimal point, then lays them out positionally or with an exponent; NaN and the infinities are
 * written as words before that. Parsing accepts only a whole text of the expected form, so blanks
 * and trailing characters give none. The float and double overloads share templates, so each type
 * gets the shortest digits for its own precision.
 */
#include "base/number_text.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

namespace brendosta::base {
namespace {

// Shortest digits without allocation; 17 significant digits at most for double.
struct Digits {
    // Not null-terminated; count gives the length.
    char digits[24];
    int count = 0;
    // 123.45 is digits 12345 with point 3, 0.05 is digit 5 with point -1, and zero is digit 0 with
    // point 1.
    int point = 0;  // value = 0.digits x 10^point
    bool negative = false;
};

// Expects a finite v, since the text is taken to hold an 'e' and a signed exponent. For example
// "-1.25e-03" gives digits 125, point -2 and negative set.
template <class F>
Digits digits_of(F v) {
    // Scientific shortest form: [-]d[.ddd]e(+|-)xx; its digits are the shortest round-trip digits.
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    Digits d;
    const char* p = buf;
    if (*p == '-') {
        d.negative = true;
        ++p;
    }
    for (; p < res.ptr && *p != 'e'; ++p) {
        if (*p != '.') d.digits[d.count++] = *p;
    }
    ++p;  // 'e'
    const bool neg_exp = *p == '-';
    ++p;  // sign
    int exp = 0;
    for (; p < res.ptr; ++p)
        exp = exp * 10 + (*p - '0');
    // Scientific form has one digit before its point and Digits has none, hence the 1 added.
    d.point = (neg_exp ? -exp : exp) + 1;
    return d;
}

void append_zeros(std::string& out, int n) {
    out.append(static_cast<std::size_t>(n), '0');
}

// The three branches cover a point before, after and inside the digits: 5 with point -1 gives
// "0.05", 12 with point 4 gives "1200", and 12345 with point 3 gives "123.45". Only the middle one
// can need ".0", because the others already contain a point.
void append_positional(std::string& out, const Digits& d, bool point_zero) {
    if (d.negative) out += '-';
    const std::string_view digits(d.digits, static_cast<std::size_t>(d.count));
    if (d.point <= 0) {
        out += "0.";
        append_zeros(out, -d.point);
        out += digits;
    } else if (d.point >= d.count) {
        out += digits;
        append_zeros(out, d.point - d.count);
        if (point_zero) out += ".0";
    } else {
        out += digits.substr(0, static_cast<std::size_t>(d.point));
        out += '.';
        out += digits.substr(static_cast<std::size_t>(d.point));
    }
}

// The exponent is written without padding: 12345 with point 3 gives "1.2345e2", or "1.2345e+2"
// with plus_sign.
void append_exponent(std::string& out, const Digits& d, bool plus_sign) {
    if (d.negative) out += '-';
    out += d.digits[0];
    if (d.count > 1) {
        out += '.';
        out.append(d.digits + 1, static_cast<std::size_t>(d.count - 1));
    }
    out += 'e';
    // Takes back the 1 that digits_of added.
    const int exp = d.point - 1;
    if (exp < 0) {
        out += '-';
    } else if (plus_sign) {
        out += '+';
    }
    append_int(out, exp < 0 ? -exp : exp);
}

// True means the text has been written and the caller must not go on to digits_of. The sign of a
// NaN is not shown.
template <class F>
bool append_non_finite(std::string& out, F v) {
    if (std::isnan(v)) {
        out += "NaN";
    } else if (std::isinf(v)) {
        out += v < 0 ? "-inf" : "inf";
    } else {
        return false;
    }
    return true;
}

template <class F>
void append_float_impl(std::string& out, F v, const FloatStyle& style) {
    if (append_non_finite(out, v)) return;
    const Digits d = digits_of(v);
    const int exp = d.point - 1;
    // Zero is positional even when the style's range leaves out exponent 0. Both ends of the range
    // are inclusive.
    if (v == 0 || (exp >= style.min_exp && exp <= style.max_exp)) {
        append_positional(out, d, style.point_zero);
    } else {
        append_exponent(out, d, style.exponent_plus);
    }
}

template <class F>
ShortestDigits shortest_impl(F v) {
    const Digits d = digits_of(v);
    return ShortestDigits{std::string(d.digits, static_cast<std::size_t>(d.count)), d.point, d.negative};
}

// Has no limit on length: 1e300 comes out as a 1 followed by 300 zeros.
template <class F>
std::string positional_impl(F v) {
    std::string out;
    if (!append_non_finite(out, v)) append_positional(out, digits_of(v), false);
    return out;
}

// Zero takes this form too, as "0e0".
template <class F>
std::string exponent_impl(F v, bool plus_sign) {
    std::string out;
    if (!append_non_finite(out, v)) append_exponent(out, digits_of(v), plus_sign);
    return out;
}

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Checks the decimal grammar. On success `body` is the text without a leading '+' and `magnitude_ge_one`
// tells whether the value's magnitude is at least 1 (used to tell overflow from underflow).
bool scan_decimal(std::string_view text, std::string_view& body, bool& magnitude_ge_one) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    if (i < n && (text[i] == '+' || text[i] == '-')) ++i;
    // Decimal exponent of the first non-zero digit, before the written exponent is applied.
    long long lead = 0;
    bool nonzero = false;
    std::size_t int_digits = 0;
    for (; i < n && is_digit(text[i]); ++i) {
        if (!nonzero && text[i] != '0') nonzero = true;
        // Leading zeros do not count, so "00123" reaches 3 here.
        if (nonzero) ++lead;
        ++int_digits;
    }
    lead -= 1;  // "123" has its leading digit at 10^2
    std::size_t frac_digits = 0;
    if (i < n && text[i] == '.') {
        ++i;
        for (; i < n && is_digit(text[i]); ++i) {
            ++frac_digits;
            if (!nonzero && text[i] != '0') {
                nonzero = true;
                // The first non-zero digit sits after the point: in "0.05" it is the second
                // decimal, so lead is -2. This replaces the -1 left by an integer part that is
                // empty or all zeros.
                lead = -static_cast<long long>(frac_digits);
            }
        }
    }
    // One digit on either side of the point is enough: "5." and ".5" pass, "." and an empty text
    // do not.
    if (int_digits + frac_digits == 0) return false;
    long long exp = 0;
    if (i < n && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        bool neg = false;
        if (i < n && (text[i] == '+' || text[i] == '-')) neg = text[i++] == '-';
        if (i == n || !is_digit(text[i])) return false;
        for (; i < n && is_digit(text[i]); ++i) {
            // The cap keeps exp from overflowing, while the remaining digits are still consumed,
            // so a very long exponent counts as out of range and not as bad syntax.
            if (exp < 1'000'000'000) exp = exp * 10 + (text[i] - '0');  // far beyond any float range
        }
        if (neg) exp = -exp;
    }
    if (i != n) return false;
    // from_chars refuses a leading '+'. Reading text[0] is fine here because at least one digit
    // has been found.
    body = text[0] == '+' ? text.substr(1) : text;
    // For "0.001e5" lead is -3 and exp is 5, so the sum 2 means at least 1. A zero value gives
    // false whatever its exponent.
    magnitude_ge_one = nonzero && lead + exp >= 0;
    return true;
}

template <class F>
std::optional<F> parse_float(std::string_view text) {
    std::string_view body;
    bool big = false;
    if (!scan_decimal(text, body, big)) return std::nullopt;
    F value{};
    const auto res =
        std::from_chars(body.data(), body.data() + body.size(), value, std::chars_format::general);
    if (res.ec == std::errc::result_out_of_range) {
        // The standard leaves the value unset here: overflow and underflow look the same.
        const bool negative = body[0] == '-';
        // As doubles, "-1e400" becomes minus infinity and "1e-400" becomes 0; the sign is kept
        // even on zero.
        if (big) return negative ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
        return negative ? -F(0) : F(0);
    }
    if (res.ec != std::errc() || res.ptr != body.data() + body.size()) return std::nullopt;
    return value;
}

template <class I>
std::optional<I> parse_integer(std::string_view text, bool allow_minus) {
    // from_chars takes '-' only where the type is signed; a '+' is ours to strip.
    const bool plus = !text.empty() && text[0] == '+';
    if (plus) text.remove_prefix(1);
    const std::size_t first_digit = !plus && allow_minus && !text.empty() && text[0] == '-' ? 1 : 0;
    // Requiring a digit here rejects an empty text, a lone sign, a double sign such as "+-5", and
    // a minus where allow_minus is false.
    if (text.size() <= first_digit || !is_digit(text[first_digit])) return std::nullopt;
    I value{};
    const auto res = std::from_chars(text.data(), text.data() + text.size(), value);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace

ShortestDigits shortest_digits(double v) {
    return shortest_impl(v);
}
ShortestDigits shortest_digits(float v) {
    return shortest_impl(v);
}

std::string format_positional(double v) {
    return positional_impl(v);
}
std::string format_positional(float v) {
    return positional_impl(v);
}

std::string format_exponent(double v, bool plus_sign) {
    return exponent_impl(v, plus_sign);
}
std::string format_exponent(float v, bool plus_sign) {
    return exponent_impl(v, plus_sign);
}

void append_float(std::string& out, double v, const FloatStyle& style) {
    append_float_impl(out, v, style);
}
void append_float(std::string& out, float v, const FloatStyle& style) {
    append_float_impl(out, v, style);
}

std::string format_float(double v, const FloatStyle& style) {
    std::string out;
    append_float_impl(out, v, style);
    return out;
}
std::string format_float(float v, const FloatStyle& style) {
    std::string out;
    append_float_impl(out, v, style);
    return out;
}
// This shorthand never writes a '+' in the exponent; pass a FloatStyle for that.
std::string format_float(double v, int min_exp, int max_exp, bool add_point_zero) {
    return format_float(v, FloatStyle{min_exp, max_exp, add_point_zero, false});
}
std::string format_float(float v, int min_exp, int max_exp, bool add_point_zero) {
    return format_float(v, FloatStyle{min_exp, max_exp, add_point_zero, false});
}

// The longest value, -9223372036854775808, takes 20 characters, so the buffer cannot run out.
void append_int(std::string& out, std::int64_t v) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}
void append_uint(std::string& out, std::uint64_t v) {
    char buf[24];
    const auto res = std::to_chars(buf, buf + sizeof buf, v);
    out.append(buf, res.ptr);
}
std::string format_int(std::int64_t v) {
    std::string out;
    append_int(out, v);
    return out;
}
std::string format_uint(std::uint64_t v) {
    std::string out;
    append_uint(out, v);
    return out;
}

// Too large a number gives an infinity, not none, but the words "inf" and "NaN" written by the
// formatters are not read back.
std::optional<double> parse_f64(std::string_view text) {
    return parse_float<double>(text);
}
std::optional<float> parse_f32(std::string_view text) {
    return parse_float<float>(text);
}
std::optional<std::int64_t> parse_i64(std::string_view text) {
    return parse_integer<std::int64_t>(text, true);
}
// Even "-0" gives none here, while a leading '+' is accepted.
std::optional<std::uint64_t> parse_u64(std::string_view text) {
    return parse_integer<std::uint64_t>(text, false);
}

// A sum overflows only when both operands have the same sign, so the sign of b tells which end was
// passed.
std::int64_t sat_add(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    if (!__builtin_add_overflow(a, b, &r)) return r;
    return b > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}
// A difference overflows only with operands of opposite sign: a negative b means the result went
// past the top, as in max - (-1).
std::int64_t sat_sub(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    if (!__builtin_sub_overflow(a, b, &r)) return r;
    return b < 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
}
// A product with a zero never overflows, so differing signs here mean a truly negative result.
std::int64_t sat_mul(std::int64_t a, std::int64_t b) {
    std::int64_t r;
    if (!__builtin_mul_overflow(a, b, &r)) return r;
    return (a < 0) != (b < 0) ? std::numeric_limits<std::int64_t>::min()
                              : std::numeric_limits<std::int64_t>::max();
}
std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) {
    std::uint64_t r;
    return __builtin_add_overflow(a, b, &r) ? std::numeric_limits<std::uint64_t>::max() : r;
}
// Stops at zero: 3 - 5 gives 0.
std::uint64_t sat_sub(std::uint64_t a, std::uint64_t b) {
    return a > b ? a - b : 0;
}
std::uint64_t sat_mul(std::uint64_t a, std::uint64_t b) {
    std::uint64_t r;
    return __builtin_mul_overflow(a, b, &r) ? std::numeric_limits<std::uint64_t>::max() : r;
}

}  // namespace brendosta::base
