/*
 * Turns colour texts into float colours and back, and converts between RGB, HSV and HSL.
 * parse_colour trims and lowercases its text, then picks the hex reader, a colour-function reader,
 * `transparent`, or bare hex digits followed by the name table. The function readers end in
 * make_color or clamp_unit, which bring out-of-range input into 0..1 and turn NaN into 0. Both hue
 * models share hue_of on the way out and hue_chroma_to_rgb on the way back. Nothing here keeps
 * mutable state, and the contrast functions ignore alpha.
 */
#include "model/colour.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <vector>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/number_text.h"
#include "base/unicode.h"

namespace brendosta::model {

namespace {

// The gap between 1.0f and the next float; hue_of uses it as the tolerance when it asks which
// channel is the largest.
constexpr float kF32Epsilon = 1.1920929e-7f;

// Names are lowercase without separators, because css_named_color reduces its input to that form
// before the search.
struct NamedColor {
    std::string_view name;
    std::uint8_t r, g, b;
};

// CSS Color 4 named colours, sorted by name for bisection.
constexpr NamedColor kNamedColors[] = {
    {"aliceblue", 240, 248, 255},
    {"antiquewhite", 250, 235, 215},
    {"aqua", 0, 255, 255},
    {"aquamarine", 127, 255, 212},
    {"azure", 240, 255, 255},
    {"beige", 245, 245, 220},
    {"bisque", 255, 228, 196},
    {"black", 0, 0, 0},
    {"blanchedalmond", 255, 235, 205},
    {"blue", 0, 0, 255},
    {"blueviolet", 138, 43, 226},
    {"brown", 165, 42, 42},
    {"burlywood", 222, 184, 135},
    {"cadetblue", 95, 158, 160},
    {"chartreuse", 127, 255, 0},
    {"chocolate", 210, 105, 30},
    {"coral", 255, 127, 80},
    {"cornflowerblue", 100, 149, 237},
    {"cornsilk", 255, 248, 220},
    {"crimson", 220, 20, 60},
    {"cyan", 0, 255, 255},
    {"darkblue", 0, 0, 139},
    {"darkcyan", 0, 139, 139},
    {"darkgoldenrod", 184, 134, 11},
    {"darkgray", 169, 169, 169},
    {"darkgreen", 0, 100, 0},
    {"darkgrey", 169, 169, 169},
    {"darkkhaki", 189, 183, 107},
    {"darkmagenta", 139, 0, 139},
    {"darkolivegreen", 85, 107, 47},
    {"darkorange", 255, 140, 0},
    {"darkorchid", 153, 50, 204},
    {"darkred", 139, 0, 0},
    {"darksalmon", 233, 150, 122},
    {"darkseagreen", 143, 188, 143},
    {"darkslateblue", 72, 61, 139},
    {"darkslategray", 47, 79, 79},
    {"darkslategrey", 47, 79, 79},
    {"darkturquoise", 0, 206, 209},
    {"darkviolet", 148, 0, 211},
    {"deeppink", 255, 20, 147},
    {"deepskyblue", 0, 191, 255},
    {"dimgray", 105, 105, 105},
    {"dimgrey", 105, 105, 105},
    {"dodgerblue", 30, 144, 255},
    {"firebrick", 178, 34, 34},
    {"floralwhite", 255, 250, 240},
    {"forestgreen", 34, 139, 34},
    {"fuchsia", 255, 0, 255},
    {"gainsboro", 220, 220, 220},
    {"ghostwhite", 248, 248, 255},
    {"gold", 255, 215, 0},
    {"goldenrod", 218, 165, 32},
    {"gray", 128, 128, 128},
    {"green", 0, 128, 0},
    {"greenyellow", 173, 255, 47},
    {"grey", 128, 128, 128},
    {"honeydew", 240, 255, 240},
    {"hotpink", 255, 105, 180},
    {"indianred", 205, 92, 92},
    {"indigo", 75, 0, 130},
    {"ivory", 255, 255, 240},
    {"khaki", 240, 230, 140},
    {"lavender", 230, 230, 250},
    {"lavenderblush", 255, 240, 245},
    {"lawngreen", 124, 252, 0},
    {"lemonchiffon", 255, 250, 205},
    {"lightblue", 173, 216, 230},
    {"lightcoral", 240, 128, 128},
    {"lightcyan", 224, 255, 255},
    {"lightgoldenrodyellow", 250, 250, 210},
    {"lightgray", 211, 211, 211},
    {"lightgreen", 144, 238, 144},
    {"lightgrey", 211, 211, 211},
    {"lightpink", 255, 182, 193},
    {"lightsalmon", 255, 160, 122},
    {"lightseagreen", 32, 178, 170},
    {"lightskyblue", 135, 206, 250},
    {"lightslategray", 119, 136, 153},
    {"lightslategrey", 119, 136, 153},
    {"lightsteelblue", 176, 196, 222},
    {"lightyellow", 255, 255, 224},
    {"lime", 0, 255, 0},
    {"limegreen", 50, 205, 50},
    {"linen", 250, 240, 230},
    {"magenta", 255, 0, 255},
    {"maroon", 128, 0, 0},
    {"mediumaquamarine", 102, 205, 170},
    {"mediumblue", 0, 0, 205},
    {"mediumorchid", 186, 85, 211},
    {"mediumpurple", 147, 112, 219},
    {"mediumseagreen", 60, 179, 113},
    {"mediumslateblue", 123, 104, 238},
    {"mediumspringgreen", 0, 250, 154},
    {"mediumturquoise", 72, 209, 204},
    {"mediumvioletred", 199, 21, 133},
    {"midnightblue", 25, 25, 112},
    {"mintcream", 245, 255, 250},
    {"mistyrose", 255, 228, 225},
    {"moccasin", 255, 228, 181},
    {"navajowhite", 255, 222, 173},
    {"navy", 0, 0, 128},
    {"oldlace", 253, 245, 230},
    {"olive", 128, 128, 0},
    {"olivedrab", 107, 142, 35},
    {"orange", 255, 165, 0},
    {"orangered", 255, 69, 0},
    {"orchid", 218, 112, 214},
    {"palegoldenrod", 238, 232, 170},
    {"palegreen", 152, 251, 152},
    {"paleturquoise", 175, 238, 238},
    {"palevioletred", 219, 112, 147},
    {"papayawhip", 255, 239, 213},
    {"peachpuff", 255, 218, 185},
    {"peru", 205, 133, 63},
    {"pink", 255, 192, 203},
    {"plum", 221, 160, 221},
    {"powderblue", 176, 224, 230},
    {"purple", 128, 0, 128},
    {"rebeccapurple", 102, 51, 153},
    {"red", 255, 0, 0},
    {"rosybrown", 188, 143, 143},
    {"royalblue", 65, 105, 225},
    {"saddlebrown", 139, 69, 19},
    {"salmon", 250, 128, 114},
    {"sandybrown", 244, 164, 96},
    {"seagreen", 46, 139, 87},
    {"seashell", 255, 245, 238},
    {"sienna", 160, 82, 45},
    {"silver", 192, 192, 192},
    {"skyblue", 135, 206, 235},
    {"slateblue", 106, 90, 205},
    {"slategray", 112, 128, 144},
    {"slategrey", 112, 128, 144},
    {"snow", 255, 250, 250},
    {"springgreen", 0, 255, 127},
    {"steelblue", 70, 130, 180},
    {"tan", 210, 180, 140},
    {"teal", 0, 128, 128},
    {"thistle", 216, 191, 216},
    {"tomato", 255, 99, 71},
    {"turquoise", 64, 224, 208},
    {"violet", 238, 130, 238},
    {"wheat", 245, 222, 179},
    {"white", 255, 255, 255},
    {"whitesmoke", 245, 245, 245},
    {"yellow", 255, 255, 0},
    {"yellowgreen", 154, 205, 50},
};
static_assert(std::size(kNamedColors) == 148);

// The strict comparison rejects a duplicate name as well as a misplaced one, and either stops the
// build.
constexpr bool named_colors_sorted() {
    for (std::size_t i = 1; i < std::size(kNamedColors); ++i) {
        if (!(kNamedColors[i - 1].name < kNamedColors[i].name)) return false;
    }
    return true;
}
static_assert(named_colors_sorted(), "the bisection needs the names in ascending order");

constexpr char kHexDigits[] = "0123456789ABCDEF";

void append_hex_byte(std::string& out, std::uint8_t v) {
    out.push_back(kHexDigits[v >> 4]);
    out.push_back(kHexDigits[v & 15]);
}

// Gives -1 for anything that is not a hex digit; hex_to_color checks for that before it combines
// digits.
int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

using base::ascii_lower;

// Decimal text straight to f32, plus the words inf, infinity and nan (any case) with an optional sign.
std::optional<float> parse_number(std::string_view text) {
    // The sign is taken off only to compare the words; the numeric path at the end gets the whole
    // text, sign included.
    std::string_view body = text;
    bool negative = false;
    if (!body.empty() && (body.front() == '+' || body.front() == '-')) {
        negative = body.front() == '-';
        body.remove_prefix(1);
    }
    const std::string lowered = base::ascii_lowered(body);
    if (lowered == "inf" || lowered == "infinity") {
        const float inf = std::numeric_limits<float>::infinity();
        return negative ? -inf : inf;
    }
    if (lowered == "nan") return std::numeric_limits<float>::quiet_NaN();
    return base::parse_f32(text);
}

// Argument texts of a colour function: '/' counts as a comma, split at commas and spaces, pieces trimmed,
// empty pieces dropped.
std::vector<std::string_view> function_arguments(std::string_view inner) {
    // The pieces are views into `inner`, so its text must outlive them. "255, 0 0 / 50%" gives
    // "255", "0", "0" and "50%"; the empty pieces between neighbouring separators are dropped.
    std::vector<std::string_view> out;
    std::size_t start = 0;
    auto flush = [&](std::size_t end) {
        const std::string_view piece = base::trim_white_space(inner.substr(start, end - start));
        if (!piece.empty()) out.push_back(piece);
    };
    for (std::size_t i = 0; i < inner.size(); ++i) {
        const char c = inner[i];
        if (c == ',' || c == ' ' || c == '/') {
            flush(i);
            start = i + 1;
        }
    }
    // The last argument has no separator after it, so it is closed here.
    flush(inner.size());
    return out;
}

// The alpha argument: "50%" is 0.5, otherwise the number itself.
std::optional<float> alpha_argument(std::string_view arg) {
    // The range is not checked here: "150%" gives 1.5, which the callers clamp to 1.
    if (arg.ends_with('%')) {
        const auto v = parse_number(arg.substr(0, arg.size() - 1));
        if (!v) return std::nullopt;
        return *v / 100.0f;
    }
    return parse_number(arg);
}

std::optional<Color> parse_rgb_function(std::string_view inner) {
    const auto args = function_arguments(inner);
    const std::size_t n = args.size();
    if (n == 0) return std::nullopt;
    float alpha = 1;
    // The alpha depends on the argument count and not on the function's name, so `rgb` with four
    // arguments and `rgba` with three both pass. Five or more fail.
    if (n >= 4) {
        const auto a = alpha_argument(args[3]);
        if (!a || n > 4) return std::nullopt;
        alpha = *a;
    }
    if (n < 3) return std::nullopt;
    float channels[3];
    // Each channel chooses its own scale, so percentages and 0..255 numbers may mix: "50% 0 255 /
    // 25%" becomes {0.5, 0, 1, 0.25}.
    for (std::size_t i = 0; i < 3; ++i) {
        const std::string_view arg = args[i];
        if (arg.ends_with('%')) {
            const auto v = parse_number(base::trim_white_space(arg.substr(0, arg.size() - 1)));
            if (!v) return std::nullopt;
            channels[i] = *v / 100.0f;
        } else {
            const auto v = parse_number(arg);
            if (!v) return std::nullopt;
            channels[i] = *v / 255.0f;
        }
    }
    return make_color(channels[0], channels[1], channels[2], alpha);
}

std::optional<Color> parse_hsl_function(std::string_view inner) {
    const auto args = function_arguments(inner);
    const std::size_t n = args.size();
    if (n < 3) return std::nullopt;
    std::string_view hue_text = args[0];
    // "120deg" and "120" read the same, as the hue is in degrees either way.
    while (hue_text.ends_with("deg"))
        hue_text.remove_suffix(3);
    const auto hue = parse_number(hue_text);
    if (!hue) return std::nullopt;
    float sl[2];
    // The percent sign is optional and does not change the scale: "50" and "50%" are both 0.5,
    // while "0.5" is 0.005.
    for (std::size_t i = 0; i < 2; ++i) {
        std::string_view t = args[i + 1];
        while (t.ends_with('%'))
            t.remove_suffix(1);
        const auto v = parse_number(t);
        if (!v) return std::nullopt;
        sl[i] = *v / 100.0f;
    }
    float alpha = 1;
    if (n >= 4) {
        const auto a = alpha_argument(args[3]);
        if (!a || n > 4) return std::nullopt;
        alpha = *a;
    }
    Color c = hsl_to_rgb(*hue, sl[0], sl[1]);
    // hsl_to_rgb returns an opaque colour, so the alpha is set afterwards and needs its own clamp.
    c.a = clamp_unit(alpha);
    return c;
}

// Reduces a finite hue to 0..360; a non-finite one is 0.
float reduce_hue(float h) {
    // An infinite hue would make fmod return NaN, which hue_chroma_to_rgb could not convert to a
    // sector number.
    if (!std::isfinite(h)) return 0;
    float r = std::fmod(h, 360.0f);
    // fmod keeps the sign of its input, so -30 becomes 330. A tiny negative remainder can round up
    // to exactly 360, which hue_chroma_to_rgb also accepts.
    if (r < 0) r += 360.0f;
    return r;
}

// Unlike clamp_unit, this turns positive infinity into 0 and not 1.
float clamp_component(float v) {
    return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 0.0f;
}

// max and min ignoring a NaN channel when the others are numbers.
struct Extremes {
    float max, min;
};
// fmax and fmin return the other operand when one is NaN, so the result is NaN only if all three
// channels are.
Extremes channel_extremes(const Color& c) {
    return {std::fmax(std::fmax(c.r, c.g), c.b), std::fmin(std::fmin(c.r, c.g), c.b)};
}

float hue_of(const Color& c, float max, float d) {
    // Written as a negation so that a NaN difference also ends here. Greys have no hue and report
    // 0.
    if (!(d > 0)) return 0;
    float h;
    // The largest channel sets the base angle: red 0, green 120, blue 240 degrees. Ties go to red,
    // then green. For {1, 0, 0.5} the red case gives -0.5, so -30 degrees, which reduce_hue turns
    // into 330.
    if (std::fabs(max - c.r) < kF32Epsilon) {
        h = std::fmod((c.g - c.b) / d, 6.0f);
    } else if (std::fabs(max - c.g) < kF32Epsilon) {
        h = (c.b - c.r) / d + 2.0f;
    } else {
        h = (c.r - c.g) / d + 4.0f;
    }
    return reduce_hue(h * 60.0f);
}

// Shared tail of hsv_to_rgb and hsl_to_rgb: chroma c placed by the hue's sector, then offset by m.
Color hue_chroma_to_rgb(float hue, float c, float m) {
    // `x` is the middle channel, rising and falling across each pair of 60-degree sectors. Hue 90
    // with c = 1 and m = 0 gives hp = 1.5, x = 0.5 and sector 1, so {0.5, 1, 0}. The hue must
    // already be reduced to 0..360.
    const float hp = hue / 60.0f;
    const float x = c * (1.0f - std::fabs(std::fmod(hp, 2.0f) - 1.0f));
    const auto sector = static_cast<long>(std::trunc(hp));
    float r, g, b;
    switch (sector) {
        case 0:
            r = c, g = x, b = 0;
            break;
        case 1:
            r = x, g = c, b = 0;
            break;
        case 2:
            r = 0, g = c, b = x;
            break;
        case 3:
            r = 0, g = x, b = c;
            break;
        case 4:
            r = x, g = 0, b = c;
            break;
        // Takes sector 5 and also 6, which a hue of exactly 360 produces; x is 0 there, so the
        // colour equals that of hue 0.
        default:
            r = c, g = 0, b = x;
            break;
    }
    return make_color(r + m, g + m, b + m, 1.0f);
}

// The sRGB decoding curve: a straight line near black and a power above it. The weights in
// relative_luminance apply to linear light, so each channel passes through here first.
float linearise(float c) {
    if (c <= 0.04045f) return c / 12.92f;
    return std::pow((c + 0.055f) / 1.055f, 2.4f);
}

// The weights sum to 1, which puts white at 1 and black at 0.
float relative_luminance(const Color& c) {
    return 0.2126f * linearise(c.r) + 0.7152f * linearise(c.g) + 0.0722f * linearise(c.b);
}

}  // namespace

float clamp_unit(float v) {
    // std::clamp would hand a NaN back, since every comparison with it is false. Infinities need
    // no test and end at 0 or 1.
    if (std::isnan(v)) return 0;
    return std::clamp(v, 0.0f, 1.0f);
}

Color make_color(float r, float g, float b, float a) {
    return {clamp_unit(r), clamp_unit(g), clamp_unit(b), clamp_unit(a)};
}

Color color_clamp(const Color& c) {
    return make_color(c.r, c.g, c.b, c.a);
}

// Only the new alpha is clamped; the colour channels pass through unchanged, even outside 0..1.
Color color_with_alpha(const Color& c, float a) {
    return {c.r, c.g, c.b, clamp_unit(a)};
}

// Mixes the stored channel values and alpha separately, without linearising or premultiplying. A t
// outside 0..1 stops at the nearer end, and a NaN t gives p.
Color color_lerp(const Color& p, const Color& q, float t) {
    const float u = clamp_unit(t);
    return make_color(p.r + (q.r - p.r) * u, p.g + (q.g - p.g) * u, p.b + (q.b - p.b) * u,
                      p.a + (q.a - p.a) * u);
}

std::uint8_t color_channel_u8(float c) {
    // Converting NaN to an integer is undefined, so it is caught first. Rounding is to nearest:
    // 0.5 is 127.5 and becomes 128.
    if (std::isnan(c)) return 0;
    const float v = std::round(std::clamp(c, 0.0f, 1.0f) * 255.0f);
    return static_cast<std::uint8_t>(v);
}

// Red sits in the lowest byte and alpha in the highest, so opaque blue is 0xFFFF0000. Each byte is
// widened before its shift, because 255 << 24 does not fit a signed 32-bit int.
std::uint32_t color_to_rgba8(const Color& c) {
    return static_cast<std::uint32_t>(color_channel_u8(c.r)) |
           static_cast<std::uint32_t>(color_channel_u8(c.g)) << 8 |
           static_cast<std::uint32_t>(color_channel_u8(c.b)) << 16 |
           static_cast<std::uint32_t>(color_channel_u8(c.a)) << 24;
}

std::string color_to_hex(const Color& c) {
    std::string out = "#";
    out.reserve(9);
    append_hex_byte(out, color_channel_u8(c.r));
    append_hex_byte(out, color_channel_u8(c.g));
    append_hex_byte(out, color_channel_u8(c.b));
    // Alpha is judged after rounding, so 0.999 counts as opaque and adds no digits. Red at alpha
    // 0.5 gives "#FF000080".
    const std::uint8_t a = color_channel_u8(c.a);
    if (a != 255) append_hex_byte(out, a);
    return out;
}

// Alpha is dropped and no '#' is written, so a caller that needs either must add it.
std::string color_to_hex6(const Color& c) {
    std::string out;
    out.reserve(6);
    append_hex_byte(out, color_channel_u8(c.r));
    append_hex_byte(out, color_channel_u8(c.g));
    append_hex_byte(out, color_channel_u8(c.b));
    return out;
}

std::string color_to_css(const Color& c) {
    // From 0.999 up alpha rounds to 255, so the hex text has six digits here. A NaN alpha fails
    // the comparison and is written by the non-finite branch below.
    if (c.a >= 0.999f) return color_to_hex(c);
    // Fixed two decimals, correctly rounded from the float's exact value; the shortest-text rule does not
    // apply to a fixed-precision field.
    const std::string alpha = std::isfinite(c.a) ? fmt::format("{:.2f}", c.a) : base::format_positional(c.a);
    // Red at alpha 0.5 gives "rgba(255, 0, 0, 0.50)". The colour channels are clamped to bytes,
    // but alpha is printed as it stands.
    return fmt::format("rgba({}, {}, {}, {})", color_channel_u8(c.r), color_channel_u8(c.g),
                       color_channel_u8(c.b), alpha);
}

std::optional<Color> hex_to_color(std::string_view text) {
    std::string_view digits = base::trim_white_space(text);
    // The '#' is optional and may repeat, so bare digits are accepted too.
    while (!digits.empty() && digits.front() == '#')
        digits.remove_prefix(1);
    // Every character is checked before the length is looked at, so the two helpers below never
    // see the -1 of hex_value.
    for (char ch : digits) {
        if (hex_value(ch) < 0) return std::nullopt;
    }
    // Multiplying by 17 doubles the digit: 8 becomes 136, which is 0x88, and F becomes 255.
    auto nibble = [&](std::size_t i) { return static_cast<std::uint8_t>(hex_value(digits[i]) * 17); };
    auto byte = [&](std::size_t i) {
        return static_cast<std::uint8_t>(hex_value(digits[i]) * 16 + hex_value(digits[i + 1]));
    };
    std::uint8_t r, g, b, a = 255;
    // One or two digits make a grey: "8" is 136 in each channel and "80" is 128. "F80" is 255,
    // 136, 0. No digits, five, seven or more than eight give no colour.
    switch (digits.size()) {
        case 1:
            r = g = b = nibble(0);
            break;
        case 2:
            r = g = b = byte(0);
            break;
        case 3:
            r = nibble(0), g = nibble(1), b = nibble(2);
            break;
        case 4:
            r = nibble(0), g = nibble(1), b = nibble(2), a = nibble(3);
            break;
        case 6:
            r = byte(0), g = byte(2), b = byte(4);
            break;
        case 8:
            r = byte(0), g = byte(2), b = byte(4), a = byte(6);
            break;
        default:
            return std::nullopt;
    }
    return Color{r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f};
}

std::optional<std::array<std::uint8_t, 3>> css_named_color(std::string_view text) {
    // Keys longer than the longest name (20 bytes) never match, so at most 21 characters are gathered.
    std::string key;
    std::size_t chars = 0;
    std::size_t pos = 0;
    while (chars < 21) {
        const auto c = base::next_char(text, pos);
        if (!c) break;
        // Separators are skipped before the count, so "Light Sky-Blue" is looked up as
        // "lightskyblue" however many spaces it holds.
        if (base::is_white_space(*c) || *c == '-' || *c == '_') continue;
        if (*c < 0x80) {
            key.push_back(ascii_lower(static_cast<char>(*c)));
        } else {
            // Other characters stay in the key, so that a name with a stray one fails to match
            // instead of passing without it.
            base::append_utf8(key, *c);
        }
        ++chars;
    }
    if (key.empty() || key.size() > 20) return std::nullopt;
    const auto it = std::lower_bound(std::begin(kNamedColors), std::end(kNamedColors), key,
                                     [](const NamedColor& n, const std::string& k) { return n.name < k; });
    // The bisection yields the first name not below the key, which may be a different name, so
    // equality is still to be tested.
    if (it == std::end(kNamedColors) || it->name != key) return std::nullopt;
    return std::array<std::uint8_t, 3>{it->r, it->g, it->b};
}

std::optional<Color> parse_hex_or_css_color(std::string_view text) {
    // Hex goes first, so a bare word made of hex digits is a colour value: "ace" reads as 170,
    // 204, 238.
    if (auto c = hex_to_color(text)) return c;
    if (auto n = css_named_color(text))
        return Color{(*n)[0] / 255.0f, (*n)[1] / 255.0f, (*n)[2] / 255.0f, 1.0f};
    return std::nullopt;
}

std::optional<Color> parse_colour(std::string_view text) {
    const std::string_view trimmed = base::trim_white_space(text);
    // Must come before s.front() below, which needs at least one character.
    if (trimmed.empty()) return std::nullopt;
    // `s` and the argument views cut from it point into `lower`, so it has to live until the
    // return.
    const std::string lower = base::ascii_lowered(trimmed);
    const std::string_view s = lower;

    // A leading '#' settles the matter: bad digits after it give no colour, and the names are not
    // tried.
    if (s.front() == '#') return hex_to_color(s);
    // The substr calls drop the prefix and the closing bracket, so "rgb(1,2,3)" passes "1,2,3" on.
    // A text with another prefix falls through to the tests below.
    if (s.ends_with(')')) {
        for (std::string_view prefix : {"rgba(", "rgb("}) {
            if (s.starts_with(prefix))
                return parse_rgb_function(s.substr(prefix.size(), s.size() - prefix.size() - 1));
        }
        for (std::string_view prefix : {"hsla(", "hsl("}) {
            if (s.starts_with(prefix))
                return parse_hsl_function(s.substr(prefix.size(), s.size() - prefix.size() - 1));
        }
    }
    // Black with zero alpha; the name table has only opaque colours, so this word needs its own
    // case.
    if (s == "transparent") return Color{0, 0, 0, 0};
    return parse_hex_or_css_color(s);
}

Hsv rgb_to_hsv(const Color& c) {
    const auto [max, min] = channel_extremes(c);
    const float d = max - min;
    Hsv out;
    out.h = hue_of(c, max, d);
    // Black has max 0, and the test avoids dividing by it. {1, 0.5, 0.5} gives hue 0, saturation
    // 0.5 and value 1.
    out.s = max <= 0 ? 0.0f : d / max;
    out.v = max;
    return out;
}

Hsl rgb_to_hsl(const Color& c) {
    const auto [max, min] = channel_extremes(c);
    const float d = max - min;
    Hsl out;
    out.h = hue_of(c, max, d);
    out.l = (max + min) / 2.0f;
    if (d <= 0) {
        out.s = 0;
    } else {
        // The divisor is the largest spread possible at this lightness. It nears 0 close to black
        // and white, hence the floor of 1e-6 and the cap at 1. {1, 0.5, 0.5} has lightness 0.75,
        // so 0.5 / 0.5 gives saturation 1.
        float s = d / std::max(1.0f - std::fabs(2.0f * out.l - 1.0f), 1e-6f);
        s = std::min(s, 1.0f);
        out.s = std::isfinite(s) ? s : 0.0f;
    }
    return out;
}

// `c` is the spread between the largest and smallest channel, and val - c is the smallest. Hue 0,
// saturation 0.5 and value 1 give c = 0.5 and so {1, 0.5, 0.5}, the reverse of the rgb_to_hsv
// case. The result is opaque.
Color hsv_to_rgb(float h, float s, float v) {
    const float hue = reduce_hue(h);
    const float sat = clamp_component(s);
    const float val = clamp_component(v);
    const float c = val * sat;
    return hue_chroma_to_rgb(hue, c, val - c);
}

Color hsl_to_rgb(float h, float s, float l) {
    const float hue = reduce_hue(h);
    const float sat = clamp_component(s);
    const float light = clamp_component(l);
    // The spread is widest at lightness 0.5 and shrinks to 0 at both ends. Hue 120, saturation 1,
    // lightness 0.25 gives c = 0.5 and an offset of 0, so {0, 0.5, 0}.
    const float c = (1.0f - std::fabs(2.0f * light - 1.0f)) * sat;
    return hue_chroma_to_rgb(hue, c, light - c / 2.0f);
}

// The brighter colour goes on top, so the order of the arguments does not matter and the ratio
// starts at 1. The 0.05 keeps black from dividing by zero; white against black is 1.05 / 0.05 =
// 21.
float contrast_ratio(const Color& x, const Color& y) {
    const float a = relative_luminance(x) + 0.05f;
    const float b = relative_luminance(y) + 0.05f;
    return a > b ? a / b : b / a;
}

bool prefers_light_text(const Color& c) {
    const float l = relative_luminance(c) + 0.05f;
    // 1.05 and 0.05 are white's and black's luminance with the same offset as in contrast_ratio.
    // Mid grey 0.5 has l of about 0.264, so about 3.98 against white and 5.28 against black, and
    // the answer is dark text. A tie also goes to dark.
    const float against_white = l > 1.05f ? l / 1.05f : 1.05f / l;
    const float against_black = l < 0.05f ? 0.05f / l : l / 0.05f;
    return against_white > against_black;
}

}  // namespace brendosta::model
