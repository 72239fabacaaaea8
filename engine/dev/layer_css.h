#pragma once
// The CSS declarations of one layer (size, flex layout, corners, opacity, blend, rotation, fills,
// borders, shadows, blurs and typography), with values bound to variables written as custom-property
// references, and the small CSS texts around them.

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/document.h"

namespace brendosta::engine {

struct CssCustomProperty {
    std::string name;   // "--..."
    std::string value;  // the literal it stands for
    bool operator==(const CssCustomProperty&) const = default;
};
using CssCustomProperties = std::vector<CssCustomProperty>;

// "var(‹name›, ‹literal›)" for the first key bound to a variable, recording the property once per name;
// the literal when no key is bound.
std::string css_value_with_variable(const model::Document& doc, const model::Node& layer,
                                    std::span<const std::string_view> keys, std::string literal,
                                    CssCustomProperties& properties);

// One declaration per line, no selector or braces. The markup writer omits a size its element hugs, and
// asks with `for_page` for what lays a page out as the design does, where a layer's own CSS keeps its
// simpler form: a grid auto layout as a CSS grid (not a row), and a stroke outside the box or centred on
// its edge as an outline (not a border, which takes room inside the box), a text as wide as its words
// kept on its lines, and a clipping frame's overflow hidden.
std::string css_layout_code(const model::Document& doc, const model::Node& layer,
                            CssCustomProperties& properties, bool omit_width, bool omit_height,
                            bool for_page = false);

// The widths of the left and top borders the page code of the layer writes: a browser places what it
// positions absolutely inside them, where the design measures from the layer's edge.
std::pair<double, double> css_page_border_left_top(const model::Node& layer);

// "grid-template-columns" and "grid-template-rows" of a grid auto layout: fixed tracks in px, flexible
// ones as fr (never below zero, as the design shares out only the free room), hugging ones as auto.
std::string css_grid_templates(const model::Document& doc, const model::Node& layer);

// An ellipse that is an arc (a sweep short of a whole turn) or a ring (an inner radius): not a disc, so
// code hands it over as a picture, as it does vector layers.
bool is_ellipse_arc(const model::Node& layer);

// Each corner as "{n}px" through its own key, then "cornerRadius".
std::array<std::string, 4> corner_radius_css(const std::array<double, 4>& radii, const model::Document& doc,
                                             const model::Node& layer, CssCustomProperties& properties);

// ":root {\n" with "  ‹name›: ‹value›;\n" per property and "}\n"; empty for none.
std::string css_root_block(std::span<const CssCustomProperty> properties);

// The colour standing for the fills where one colour fits: the first visible solid (alpha × opacity) or
// gradient (its first stop).
std::optional<model::Color> first_fill_color(std::span<const model::Paint> paints);

}  // namespace brendosta::engine
