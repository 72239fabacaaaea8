#pragma once
// The value fields under the colour square: the colour models, what each field shows and what a typed
// or dragged value turns the colour into. Every result is a whole colour, alpha included.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/colour.h"
#include "ui/i18n/lookup.h"

namespace brendosta::ui {

enum class ColorModel : std::uint8_t { hex, rgb, hsl, hsb, css };
inline constexpr std::array<std::string_view, 5> kColorModelNames = {i18n::tr_key("Hex"), "RGB", "HSL", "HSB",
                                                                     "CSS"};
// A stored index above 4 reads as CSS; none as Hex.
ColorModel color_model_from_index(std::optional<std::uint64_t> stored);

// The three numbers a model shows: bytes for RGB; hue in whole degrees and percentages for HSL and HSB.
std::array<int, 3> shown_channels(ColorModel m, const model::Color& c);
// The unrounded (hue, saturation, lightness or brightness) of the colour, saturation and the third in 0..1.
std::array<float, 3> model_components(ColorModel m, const model::Color& c);

// A committed hex text: a hex code, else a colour name. Its alpha when below 1 (4 or 8 digits), else
// the current alpha.
std::optional<model::Color> hex_field_colour(std::string_view text, const model::Color& current);
// One RGB channel (0, 1, 2) typed or dragged as `byte`: the others keep their shown bytes.
model::Color rgb_field_colour(const model::Color& current, int channel, double byte);
// One HSL or HSB component (0 hue, 1 saturation, 2 lightness or brightness) set to `v` (degrees or %).
model::Color hsx_field_colour(ColorModel m, const model::Color& current, int component, double v);
// The CSS text: what parse_colour reads, alpha included.
std::optional<model::Color> css_field_colour(std::string_view text);
// The alpha field's percentage.
model::Color alpha_field_colour(const model::Color& current, double percent);
int shown_alpha(const model::Color& c);

}  // namespace brendosta::ui
