/*
 * Converts between a colour held as floats in 0..1 and the numbers or text that the value fields
 * show and accept. For display, model_components derives the hue-based values and shown_channels
 * rounds them. For editing, one changed value is merged into the current colour and a whole new
 * colour comes back. No state is kept between calls, so an HSL or HSB edit starts from components
 * derived afresh from the current colour.
 */
#include "ui/panels/color_picker/color_values.h"

#include <algorithm>
#include <cmath>

namespace brendosta::ui {
namespace {

using model::Color;

float byte_unit(int b) {
    return static_cast<float>(b) / 255.0f;
}

// NaN is caught before std::clamp, whose comparisons would let it through; it becomes lo, while an
// infinity lands on the bound on its side.
float clamp_or_zero(double v, double lo, double hi) {
    if (!std::isfinite(v)) return static_cast<float>(std::isnan(v) ? lo : std::clamp(v, lo, hi));
    return static_cast<float>(std::clamp(v, lo, hi));
}

// The largest channel picks the sector and d is max − min; d = 0 is a grey, given hue 0. Pure blue
// takes the last branch: (0 − 0) / 1 + 4 = 4, and 60 × 4 = 240 degrees.
float hue_of(const Color& c, float max, float d) {
    if (d == 0) return 0;
    constexpr float kEps = 1.0f / 8388608.0f;  // 2^-23
    float h;
    if (std::abs(max - c.r) <= kEps)
        h = std::fmod((c.g - c.b) / d, 6.0f);
    else if (std::abs(max - c.g) <= kEps)
        h = (c.b - c.r) / d + 2;
    else
        h = (c.r - c.g) / d + 4;
    float deg = std::fmod(60 * h, 360.0f);
    // std::fmod keeps the sign of its input, so reds leaning to blue come out negative: (1, 0,
    // 0.5) gives −0.5 × 60 = −30, shown as 330.
    if (deg < 0) deg += 360;
    return std::isfinite(deg) ? deg : 0;
}

}  // namespace

ColorModel color_model_from_index(std::optional<std::uint64_t> stored) {
    if (!stored) return ColorModel::hex;
    return static_cast<ColorModel>(std::min<std::uint64_t>(*stored, 4));
}

std::array<float, 3> model_components(ColorModel m, const Color& c) {
    const float max = std::max({c.r, c.g, c.b}), min = std::min({c.r, c.g, c.b}), d = max - min;
    const float h = hue_of(c, max, d);
    if (m == ColorModel::hsb) return {h, max > 0 ? d / max : 0, max};
    const float l = (max + min) / 2;
    // The floor on the divisor avoids dividing by zero near black and white, where 1 − |2l − 1|
    // vanishes. For (1, 0.5, 0.5), d is 0.5 and l is 0.75, so s = 0.5 / 0.5 = 1.
    float s = d == 0 ? 0 : std::min(d / std::max(1 - std::abs(2 * l - 1), 0.000001f), 1.0f);
    if (!std::isfinite(s)) s = 0;
    return {h, s, l};
}

std::array<int, 3> shown_channels(ColorModel m, const Color& c) {
    if (m == ColorModel::rgb)
        return {model::color_channel_u8(c.r), model::color_channel_u8(c.g), model::color_channel_u8(c.b)};
    const std::array<float, 3> v = model_components(m, c);
    return {static_cast<int>(std::lround(v[0])), static_cast<int>(std::lround(v[1] * 100)),
            static_cast<int>(std::lround(v[2] * 100))};
}

std::optional<Color> hex_field_colour(std::string_view text, const Color& current) {
    std::optional<Color> parsed = model::hex_to_color(text);
    if (!parsed) {
        const auto named = model::css_named_color(text);
        if (!named) return std::nullopt;
        parsed = Color{byte_unit((*named)[0]), byte_unit((*named)[1]), byte_unit((*named)[2]), 1};
    }
    // A parsed alpha of exactly 1 counts as not given, so the current alpha stays.
    const float a = parsed->a < 1 ? parsed->a : current.a;
    return Color{parsed->r, parsed->g, parsed->b, model::clamp_unit(a)};
}

Color rgb_field_colour(const Color& current, int channel, double byte) {
    std::array<float, 3> rgb = {byte_unit(model::color_channel_u8(current.r)),
                                byte_unit(model::color_channel_u8(current.g)),
                                byte_unit(model::color_channel_u8(current.b))};
    rgb[static_cast<std::size_t>(std::clamp(channel, 0, 2))] = clamp_or_zero(byte, 0, 255) / 255.0f;
    return Color{rgb[0], rgb[1], rgb[2], model::clamp_unit(current.a)};
}

Color hsx_field_colour(ColorModel m, const Color& current, int component, double v) {
    std::array<float, 3> hsx = model_components(m, current);
    if (component == 0) {
        // Hue wraps instead of stopping at the ends: 400 gives 40 and −30 gives 330.
        double h = std::isfinite(v) ? std::fmod(v, 360.0) : 0;
        if (h < 0) h += 360;
        hsx[0] = static_cast<float>(h);
    } else {
        hsx[static_cast<std::size_t>(std::clamp(component, 1, 2))] = clamp_or_zero(v, 0, 100) / 100.0f;
    }
    Color out = m == ColorModel::hsb ? model::hsv_to_rgb(hsx[0], hsx[1], hsx[2])
                                     : model::hsl_to_rgb(hsx[0], hsx[1], hsx[2]);
    out.a = model::clamp_unit(current.a);
    return out;
}

std::optional<Color> css_field_colour(std::string_view text) {
    return model::parse_colour(text);
}

Color alpha_field_colour(const Color& current, double percent) {
    Color out = current;
    out.a = std::isnan(percent) ? 0 : clamp_or_zero(percent / 100, 0, 1);
    return out;
}

int shown_alpha(const Color& c) {
    return static_cast<int>(std::lround(model::clamp_unit(c.a) * 100));
}

}  // namespace brendosta::ui
