#pragma once
// Colour values, their hexadecimal and CSS text forms, and the small colour arithmetic of the picker and
// canvas (blending, HSV/HSL, contrast). Channels are 32-bit floats holding encoded (not linear) values.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brendosta::model {

// Straight (not premultiplied) alpha. Every colour built from outside data is unit-clamped.
struct Color {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 1;
    bool operator==(const Color&) const = default;
};

// NaN becomes 0, anything else is clamped to 0..1.
float clamp_unit(float v);
Color make_color(float r, float g, float b, float a);
Color color_clamp(const Color& c);
// r, g, b copied as they are; alpha unit-clamped.
Color color_with_alpha(const Color& c, float a);
// t unit-clamped; every channel, alpha included, blends and is unit-clamped.
Color color_lerp(const Color& p, const Color& q, float t);

// The 8-bit form of a channel: 0 for NaN, else round-half-away(clamp(c, 0, 1) * 255).
std::uint8_t color_channel_u8(float c);
// r + g * 2^8 + b * 2^16 + a * 2^24 of the 8-bit forms.
std::uint32_t color_to_rgba8(const Color& c);

// "#RRGGBB", or "#RRGGBBAA" when the 8-bit alpha is not 255.
std::string color_to_hex(const Color& c);
// "RRGGBB" without '#'; alpha ignored.
std::string color_to_hex6(const Color& c);
// Generated-CSS text: hex when alpha >= 0.999, else "rgba(r, g, b, a.aa)".
std::string color_to_css(const Color& c);

// 1, 2, 3, 4, 6 or 8 hexadecimal digits after any number of '#', surrounding whitespace trimmed.
std::optional<Color> hex_to_color(std::string_view text);
// The CSS Color 4 named colours (not "transparent"); spaces, '-' and '_' ignored, ASCII case-insensitive.
std::optional<std::array<std::uint8_t, 3>> css_named_color(std::string_view text);
// hex_to_color, then css_named_color.
std::optional<Color> parse_hex_or_css_color(std::string_view text);
// The full colour-text reader: hex, rgb()/rgba(), hsl()/hsla(), "transparent", bare hex, named colours.
std::optional<Color> parse_colour(std::string_view text);

struct Hsv {
    float h = 0;  // degrees, 0..360
    float s = 0;
    float v = 0;
    bool operator==(const Hsv&) const = default;
};
struct Hsl {
    float h = 0;  // degrees, 0..360
    float s = 0;
    float l = 0;
    bool operator==(const Hsl&) const = default;
};

// Alpha is ignored; the colours built from HSV/HSL are opaque.
Hsv rgb_to_hsv(const Color& c);
Color hsv_to_rgb(float h, float s, float v);
Hsl rgb_to_hsl(const Color& c);
Color hsl_to_rgb(float h, float s, float l);

// WCAG contrast ratio of the two colours' relative luminances, >= 1.
float contrast_ratio(const Color& x, const Color& y);
// True when white text on this colour contrasts more than black text.
bool prefers_light_text(const Color& c);

}  // namespace brendosta::model
