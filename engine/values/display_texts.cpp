/*
 * Compares names loosely and writes a size as one number or two.
 */
#include "engine/values/display_texts.h"

#include "base/unicode.h"
#include "engine/values/code_numbers.h"

namespace brendosta::engine {

bool text_eq_loose(std::string_view a, std::string_view b) {
    return base::to_lower(base::trim_white_space(a)) == base::to_lower(base::trim_white_space(b));
}

std::string size_text(double a, double b) {
    // The unrounded values are compared, so 10.001 and 10 give "10×10".
    if (a == b) return decimal_text(a);
    return decimal_text(a) + "\xC3\x97" + decimal_text(b);
}

}  // namespace brendosta::engine
