/*
 * Changes single fields of a text style in place, keeping the style name and the stored variation
 * axes in step. Choosing a style, or a family that lacks the current style, drops the axes that a
 * style name stands for. The family edit that takes only a name fetches the style list and passes
 * it to the one that decides.
 */
#include "ui/panels/text_style_edits.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/ascii.h"
#include "text/font_queries.h"

namespace brendosta::ui {

namespace {
void drop_style_axes(model::TextStyle& style) {
    // A weight, italic or slant left from the old style would otherwise override the new one;
    // other axes, such as wdth, stay.
    for (const char* tag : {"wght", "ital", "slnt"})
        style.variations.erase(tag);
}
}  // namespace

void set_font_style_edit(std::string_view style_name, model::TextStyle& style) {
    style.font_style = std::string(style_name);
    drop_style_axes(style);
}

void set_font_size_edit(double size, model::TextStyle& style) {
    style.font_size = std::min(std::max(size, 1.0), 5000.0);
}

void set_letter_spacing_edit(const model::LetterSpacing& value, model::TextStyle& style) {
    style.letter_spacing = value;
}

void set_line_height_edit(const model::LineHeight& value, model::TextStyle& style) {
    style.line_height = value;
}

void set_font_family_edit(std::string_view family, std::span<const std::string> family_styles,
                          model::TextStyle& style) {
    style.font_family = std::string(family);
    // With no styles to choose from, the old style name and axes are kept.
    if (family_styles.empty()) return;
    if (std::find(family_styles.begin(), family_styles.end(), style.font_style) != family_styles.end())
        return;
    auto regular = std::find_if(family_styles.begin(), family_styles.end(),
                                [](const std::string& s) { return base::ascii_iequal(s, "regular"); });
    // The family's own spelling is stored, such as REGULAR; without a regular style the first
    // listed one is taken.
    style.font_style = regular != family_styles.end() ? *regular : family_styles.front();
    drop_style_axes(style);
}

void set_font_family_edit(std::string_view family, model::TextStyle& style) {
    const std::vector<std::string> styles = text::family_styles(family);
    set_font_family_edit(family, styles, style);
}

std::optional<double> clamped_font_size(double size) {
    // Checked before clamping, which would turn infinity into 5000.
    if (!std::isfinite(size)) return std::nullopt;
    return std::clamp(size, 1.0, 5000.0);
}

}  // namespace brendosta::ui
