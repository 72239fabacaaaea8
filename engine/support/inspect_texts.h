#pragma once
// The compact paint texts of dev-mode inspection: one fill or stroke of the layer report, and one
// gradient stop of the layer property table.

#include <cstdint>
#include <string>

#include "json/value.h"
#include "model/paint.h"

namespace brendosta::engine {

// The colour formats of the inspect panel.
enum class ColorFormat : std::uint8_t { hex, css };
std::string format_color(ColorFormat format, const model::Color& color);

// A solid paint as {"color", "type": "solid"} with "opacity" below 1, "blend" when not normal and
// "visible": false when hidden; any other paint in its full JSON form (null when that fails).
json::Json paint_summary_value(const model::Paint& paint);
// "{colour} {round(position × 100)}%".
std::string gradient_stop_text(const model::ColorStop& stop, ColorFormat format);

}  // namespace brendosta::engine
