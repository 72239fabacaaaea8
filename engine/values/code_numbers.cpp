/*
 * Turns doubles into the number texts that lengths, percentages and sizes are built from. All
 * rounding happens in number_text, and the other number formatters here end in it, so a change to
 * its rules shows in each of them.
 */
#include "engine/values/code_numbers.h"

#include <cmath>
#include <cstdint>

#include "base/number_text.h"

namespace brendosta::engine {

std::string number_text(double x) {
    if (!std::isfinite(x)) return "0";
    // Whole values print as 64-bit integers, saturating at the limits.
    if (x >= 9223372036854775807.0) return "9223372036854775807";
    if (x <= -9223372036854775808.0) return "-9223372036854775808";
    // Past 2^52 every double is whole, and x * 100 could overflow.
    if (std::abs(x) >= 4503599627370496.0) return base::format_int(static_cast<std::int64_t>(x));
    const double rounded = std::round(x * 100) / 100;
    const double whole = std::round(rounded);
    if (std::abs(rounded - whole) <= 1e-9) {
        // -0.001 rounds to -0, which compares equal to 0 and so loses its sign here.
        if (whole == 0) return "0";
        return base::format_positional(whole);
    }
    return base::format_positional(rounded);
}

std::string decimal_text(double x) {
    return number_text(x);
}

std::string css_percent_of(double part, double whole) {
    // Written as a negation so that a NaN whole takes this branch along with zero and negative
    // ones.
    if (!(whole > 0)) return "50%";
    return number_text(part / whole * 100) + "%";
}

std::optional<std::string> css_length_text(const std::optional<CssLength>& length) {
    if (!length) return std::nullopt;
    if (const auto* px = std::get_if<CssPixels>(&*length)) return number_text(px->value) + "px";
    return number_text(std::get<CssPercent>(*length).value) + "%";
}

void append_css_declaration(std::string& out, std::string_view name, std::string_view value) {
    out.append(name);
    out += ": ";
    out.append(value);
    out += ";\n";
}

}  // namespace brendosta::engine
