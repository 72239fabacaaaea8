#pragma once
// The CSS `font` shorthand: style, variant, weight and stretch in any order, the size with an optional
// line height, then the family list.

#include <optional>
#include <string_view>

namespace brendosta::svg {

// Views into the text; the parts the text leaves out are "normal" (the shorthand resets them).
struct FontShorthand {
    std::string_view style = "normal";
    std::string_view variant = "normal";
    std::string_view weight = "normal";
    std::string_view size;
    std::string_view family;
    bool operator==(const FontShorthand&) const = default;
};

// None when the text is no valid shorthand (a system font keyword included: we have no system fonts).
std::optional<FontShorthand> parse_font_shorthand(std::string_view text);

}  // namespace brendosta::svg
