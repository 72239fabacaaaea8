/*
 * Applies one edit step to one text style, overwriting the field in place. Line height and letter
 * spacing are first converted to a single unit, so a step on them also settles the unit they are
 * stored in. Weight and slant steps read the effective weight or slant, write a new style name and
 * then clear the weight axes, so that the name alone carries the result. Callers pass in what they
 * found about the whole range, such as whether it is bold, because a step sees only its own style.
 */
#include "engine/values/text_style_steps.h"

#include <algorithm>
#include <cmath>

#include "base/overloaded.h"
#include "model/text_format.h"

namespace brendosta::engine {

namespace {

double non_negative(double v) {
    // NaN needs its own test, as NaN < 0 is false and it would otherwise pass through to the
    // result.
    return std::isnan(v) || v < 0 ? 0 : v;
}

}  // namespace

double line_height_pixels(const model::TextStyle& style) {
    const double px = std::visit(
        base::Overloaded{
            [&](const model::LineHeightAuto&) { return style.font_size * 1.21; },
            [](const model::LineHeightPixels& p) { return non_negative(p.value); },
            [&](const model::LineHeightPercent& p) { return style.font_size * non_negative(p.value) / 100; },
        },
        style.line_height);
    return std::round(px);  // halves away from zero
}

double letter_spacing_percent(const model::TextStyle& style) {
    return std::visit(base::Overloaded{
                          [](const model::LetterSpacingPercent& p) { return p.value; },
                          [&](const model::LetterSpacingPixels& p) {
                              // The lower bound of 1 keeps a zero or tiny size from dividing the
                              // spacing into a huge or infinite percentage.
                              return p.value / std::max(style.font_size, 1.0) * 100;
                          },
                      },
                      style.letter_spacing);
}

std::string_view weight_style_name(std::int64_t weight) {
    // Each band runs 50 to either side of a round hundred, and the tests rely on ascending order:
    // 649 fails the first five and gives "Semi Bold".
    if (weight < 150) return "Thin";
    if (weight < 250) return "Extra Light";
    if (weight < 350) return "Light";
    if (weight < 450) return "Regular";
    if (weight < 550) return "Medium";
    if (weight < 650) return "Semi Bold";
    if (weight < 750) return "Bold";
    if (weight < 850) return "Extra Bold";
    return "Black";
}

std::string with_italic(std::string_view name, bool italic) {
    if (!italic) return std::string(name);
    if (name == "Regular") return "Italic";
    return std::string(name) + " Italic";
}

void clear_weight_axes(model::TextStyle& style) {
    style.variations.erase("wght");
    style.variations.erase("ital");
    style.variations.erase("slnt");
}

void font_size_up(model::TextStyle& style) {
    style.font_size = std::min(style.font_size + 1, 5000.0);
}

void font_size_down(model::TextStyle& style) {
    style.font_size = std::max(style.font_size - 1, 1.0);
}

void line_height_up(model::TextStyle& style) {
    // The right side is worked out from the old value before the assignment replaces it. Auto at
    // size 12 counts as 15 and becomes 16 pixels.
    style.line_height = model::LineHeightPixels{line_height_pixels(style) + 1};
}

void line_height_down(model::TextStyle& style) {
    style.line_height = model::LineHeightPixels{std::max(line_height_pixels(style) - 1, 0.0)};
}

void tracking_up(model::TextStyle& style) {
    style.letter_spacing = model::LetterSpacingPercent{letter_spacing_percent(style) + 1};
}

void tracking_down(model::TextStyle& style) {
    style.letter_spacing = model::LetterSpacingPercent{letter_spacing_percent(style) - 1};
}

void set_text_case(model::TextStyle& style, model::TextCase text_case) {
    style.text_case = text_case;
}

void set_decoration(model::TextStyle& style, model::TextDecoration decoration) {
    style.decoration = decoration;
}

void toggle_decoration(model::TextStyle& style, model::TextDecoration decoration, bool all_have_it) {
    // Turning a decoration on replaces whichever one was set, since the field holds a single
    // value.
    style.decoration = all_have_it ? model::TextDecoration::none : decoration;
}

void set_link(model::TextStyle& style, std::string_view url) {
    style.link = std::string(url);
}

void set_variations(model::TextStyle& style, bool replace,
                    std::span<const std::pair<std::string, std::optional<double>>> axes) {
    if (replace) style.variations.clear();
    // Entries apply in order, so for a repeated tag the last one decides.
    for (const auto& [tag, value] : axes) {
        if (value)
            style.variations.insert_or_assign(tag, *value);
        else
            style.variations.erase(tag);
    }
}

void weight_step(model::TextStyle& style, bool up) {
    // Weight and slant must both be read before the name is replaced and the axes are cleared,
    // since they are derived from those fields.
    const std::int64_t w = model::text_style_weight(style);
    const std::int64_t d = up ? w + 100 : w - 100;
    const bool italic = model::style_is_italic(style);
    // No clamp is needed on the stepped weight: 900 + 100 is still "Black", and 100 - 100 is still
    // "Thin".
    style.font_style = with_italic(weight_style_name(d), italic);
    clear_weight_axes(style);
}

void bold_toggle(model::TextStyle& style, bool found_bold) {
    const bool italic = model::style_is_italic(style);
    style.font_style = with_italic(found_bold ? "Regular" : "Bold", italic);
    clear_weight_axes(style);
}

void slant_toggle(model::TextStyle& style, bool found_italic) {
    const std::int64_t w = model::text_style_weight(style);
    // The weight in force goes into the name, so a "Regular" style with a weight axis of 500
    // becomes "Medium Italic" and looks the same weight once the axis is gone.
    style.font_style = with_italic(weight_style_name(w), !found_italic);
    clear_weight_axes(style);
}

}  // namespace brendosta::engine
