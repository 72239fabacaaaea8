#pragma once
// Number texts of generated code and the small CSS texts built from them.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace brendosta::engine {

// Rounded to 2 decimals (halves away from zero), no decimals when then whole within 1e-9, otherwise the
// shortest text of the rounded value; "0" for a number that is not finite, never "-0".
std::string number_text(double x);
// At most 2 decimals, trailing zeros and a trailing point removed: the same text as number_text.
std::string decimal_text(double x);

// part / whole as a percentage ("25%"); "50%" when the whole is not above 0.
std::string css_percent_of(double part, double whole);

struct CssPixels {
    double value = 0;
};
struct CssPercent {
    double value = 0;
};
using CssLength = std::variant<CssPixels, CssPercent>;
// "12px" or "50%"; none stays none.
std::optional<std::string> css_length_text(const std::optional<CssLength>& length);

// Appends "name: value;\n".
void append_css_declaration(std::string& out, std::string_view name, std::string_view value);

}  // namespace brendosta::engine
