#pragma once
// The compact paint texts of dev-mode inspection: one fill or stroke of the layer report, and one
// gradient stop of the layer property table.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "json/value.h"
#include "model/paint.h"

namespace brendosta::engine {

// The colour notations of the inspect panel and the reports that list colours.
enum class ColorFormat : std::uint8_t { hex, rgb, css, hsl, hsb };
inline constexpr std::array<std::string_view, 5> kColorFormatNames = {"hex", "rgb", "css", "hsl", "hsb"};
// One of the names, trimmed, in any ASCII letter case.
std::optional<ColorFormat> parse_color_format(std::string_view text);
// "#FF0000", "255, 0, 0", "rgb(255, 0, 0)", "0, 100%, 50%", "0, 100%, 100%"; an alpha below 0.999 adds
// " · 50%", except in css, which writes "rgba(255, 0, 0, 0.5)".
std::string format_color(ColorFormat format, const model::Color& color);

// A solid paint as {"color", "type": "solid"} with "opacity" below 1, "blend" when not normal and
// "visible": false when hidden; any other paint in its full JSON form (null when that fails).
json::Json paint_summary_value(const model::Paint& paint);
// "{colour} {round(position × 100)}%".
std::string gradient_stop_text(const model::ColorStop& stop, ColorFormat format);

}  // namespace brendosta::engine
