#pragma once
// The style cascade of SVG elements: presentation attributes, style-sheet rules by specificity and
// order, `style` attributes, `!important`, and inherit / initial / unset.

#include <array>
#include <cstdint>
#include <deque>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "svg/css.h"
#include "svg/xml_reader.h"

namespace brendosta::svg {

enum class Prop : std::uint8_t {
    fill,
    fill_opacity,
    fill_rule,
    stroke,
    stroke_width,
    stroke_opacity,
    stroke_linecap,
    stroke_linejoin,
    stroke_miterlimit,
    stroke_dasharray,
    stroke_dashoffset,
    opacity,
    display,
    visibility,
    color,
    clip_path,
    clip_rule,
    mask,
    mask_type,
    filter,
    mix_blend_mode,
    isolation,
    marker_start,
    marker_mid,
    marker_end,
    stop_color,
    stop_opacity,
    flood_color,
    flood_opacity,
    font_size,
    overflow,
    paint_order,
    image_rendering,
    font_family,
    font_weight,
    font_style,
    font_variant,
    letter_spacing,
    text_anchor,
    text_decoration,
    white_space,
    writing_mode,
    glyph_orientation_vertical,
    text_orientation,
    transform,
    count
};
inline constexpr std::size_t kPropCount = static_cast<std::size_t>(Prop::count);

// Computed values as text (trimmed), and the font size in user units for em and ex.
struct Style {
    std::array<std::string_view, kPropCount> values;
    double font_size = 16;
    // The computed weight: relative weights ("bolder", "lighter") taken against the parent's.
    int font_weight = 400;
    std::string_view get(Prop p) const { return values[static_cast<std::size_t>(p)]; }
};

// A `font-weight` value as a number, relative ones against the parent's weight; an invalid value keeps
// the parent's.
int resolve_font_weight(std::string_view v, int parent);

// The initial style of the root's parent.
Style initial_style();

// A fill or stroke value with a trailing icc-color() removed: the sRGB colour before it stands.
std::string_view paint_without_icc(std::string_view value);
// Whether a fill or stroke value parses; an invalid one is dropped as CSS drops the declaration.
bool valid_paint(std::string_view value);

// `paint-order`: normal, or fill, stroke and markers each at most once. An invalid value is dropped as CSS
// drops the declaration.
bool valid_paint_order(std::string_view value);
// Whether a valid `paint-order` paints the stroke under the fill (the keywords left out follow in the order
// fill, stroke, markers).
bool stroke_before_fill(std::string_view value);

// Every `<style>` sheet of a document, indexed by the rightmost compound of each selector.
class StyleResolver {
  public:
    explicit StyleResolver(const XmlDocument& doc);

    // The element's computed style under its parent's computed style.
    Style cascade(std::uint32_t element, const Style& parent);
    // The computed style of an element in its own place in the document (ancestors cascaded first).
    Style in_place(std::uint32_t element);
    bool has_rules() const { return !sheet_.rules.empty(); }

  private:
    const XmlDocument& doc_;
    CssStyleSheet sheet_;
    std::unordered_map<std::string_view, std::vector<std::uint32_t>> by_id_, by_class_, by_type_;
    std::vector<std::uint32_t> universal_;
    std::vector<std::int16_t> prop_of_name_;  // by interned name: the property it names, or -1
    std::unordered_map<std::uint32_t, std::vector<CssDeclaration>> inline_styles_;  // parsed once per element
    std::unordered_map<std::uint32_t, Style> in_place_cache_;
};

}  // namespace brendosta::svg
