/*
 * Turns colours, paints and gradient stops into the short texts and JSON that inspection shows.
 * The rgb and css notations print byte channels, while hsl and hsb work on the raw floats and
 * share one hue computation. A gradient stop goes through the same colour formatter as a plain
 * colour and then adds its position. A solid paint is summarised field by field, and any other
 * kind is left to the model's JSON codec.
 */
#include "engine/dev/inspect_texts.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/gcc_warnings.h"
#include "base/unicode.h"
#include "engine/dev/component_code.h"
#include "engine/values/code_numbers.h"
#include "model/colour.h"
#include "model/json/paint_codec.h"

namespace brendosta::engine {

namespace {

// A rounded number as a whole-number text; 0 for a number that is not finite.
std::string whole_text(double x) {
    // Casting a double beyond the range of long long is undefined, hence this test and the clamp
    // below. The cast also drops the sign of a negative zero: -0.4 gives "0".
    if (!std::isfinite(x)) return "0";
    return fmt::format("{}", static_cast<long long>(std::clamp(std::round(x), -1e15, 1e15)));
}

// Finds the sector of the colour wheel from the largest channel, at 60 degrees a sector. Chroma is
// a divisor, so callers ask only when it is above 0. For r 1, g 0, b 1 red is tested first: (0 -
// 1) / 1 = -1, then -60, then 300.
double hue_degrees(double r, double g, double b, double max, double chroma) {
    constexpr double kEps = 1.1920929e-7;
    double sector;
    if (std::abs(r - max) <= kEps)
        sector = std::fmod((g - b) / chroma, 6.0);
    else if (std::abs(g - max) <= kEps)
        sector = (b - r) / chroma + 2;
    else
        sector = (r - g) / chroma + 4;
    double h = std::fmod(sector * 60, 360.0);
    if (h < 0) h += 360;
    return std::isfinite(h) ? std::round(h) : 0;
}

}  // namespace

std::optional<ColorFormat> parse_color_format(std::string_view text) {
    std::string_view t = base::trim_white_space(text);
    // Works because each format name has three letters; a longer name would need this test
    // changed.
    if (t.size() != 3) return std::nullopt;
    // The index becomes the enum value, so kColorFormatNames must keep the order of ColorFormat.
    for (std::size_t i = 0; i < kColorFormatNames.size(); ++i) {
        if (base::ascii_iequal(t, kColorFormatNames[i])) return static_cast<ColorFormat>(i);
    }
    return std::nullopt;
}

// g++ 12: impossible bounds and overlaps in inlined string copies.
PELTO_GCC12_QUIET_COPIES
std::string format_color(ColorFormat format, const model::Color& color) {
    const unsigned r8 = model::color_channel_u8(color.r), g8 = model::color_channel_u8(color.g),
                   b8 = model::color_channel_u8(color.b);
    const bool partial = color.a < 0.999f;
    const double r = color.r, g = color.g, b = color.b;
    const double max = std::max({r, g, b}), min = std::min({r, g, b});
    const double chroma = max - min;
    std::string text;
    switch (format) {
        case ColorFormat::hex:
            text = "#" + model::color_to_hex6(color);
            break;
        case ColorFormat::rgb:
            text = fmt::format("{}, {}, {}", r8, g8, b8);
            break;
        case ColorFormat::css:
            // Returns at once because the alpha is already in the text; the shared suffix below
            // would repeat it.
            if (partial) return fmt::format("rgba({}, {}, {}, {})", r8, g8, b8, decimal_text(color.a));
            return fmt::format("rgb({}, {}, {})", r8, g8, b8);
        case ColorFormat::hsl: {
            const double l = (max + min) / 2;
            double h = 0, sat = 0;
            if (chroma > 0) {
                h = hue_degrees(r, g, b, max, chroma);
                // The floor keeps the divisor above zero near black and white. For 1, 0.5, 0.5: l
                // is 0.75, chroma 0.5 and the divisor 0.5, so the text is "0, 100%, 75%". In hsb
                // the same colour is "0, 50%, 100%".
                sat = std::min(chroma / std::max(1 - std::abs(2 * l - 1), 1e-6), 1.0);
            }
            text = fmt::format("{}, {}%, {}%", whole_text(h), whole_text(sat * 100), whole_text(l * 100));
            break;
        }
        case ColorFormat::hsb: {
            const double h = chroma > 0 ? hue_degrees(r, g, b, max, chroma) : 0;
            const double sat = max > 0 ? chroma / max * 100 : 0;
            text = fmt::format("{}, {}%, {}%", whole_text(h), whole_text(sat), whole_text(max * 100));
            break;
        }
    }
    if (partial) text += fmt::format(" · {}%", whole_text(static_cast<double>(color.a) * 100));
    return text;
}
PELTO_GCC12_END

json::Json paint_summary_value(const model::Paint& paint) {
    const auto* solid = model::paint_if<model::SolidPaint>(&paint.kind);
    if (!solid) return model::json::paint_to_value(paint);
    json::Json o = json::Json::object();
    o["type"] = "solid";
    o["color"] = model::color_to_hex(solid->color);
    // NaN is not below 1 and adds nothing; minus infinity is, and is written as null.
    if (paint.opacity < 1) o["opacity"] = json::json_f32(paint.opacity);
    // The blend mode indexes the name table directly, so both must keep the same order.
    if (paint.blend != model::BlendMode::normal)
        o["blend"] = std::string(model::kBlendModeNames[static_cast<std::size_t>(paint.blend)]);
    if (!paint.visible) o["visible"] = false;
    return o;
}

std::string gradient_stop_text(const model::ColorStop& stop, ColorFormat format) {
    return format_color(format, stop.color) + " " + stop_percent_text(stop.position);
}

}  // namespace brendosta::engine
