#pragma once
// Rows that dev-mode inspection and code generation walk: one label and value text per visible effect,
// the colour variable a paint is bound to, and the per-side CSS borders of a stroke with side weights.

#include <array>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/dev/inspect_texts.h"
#include "model/node.h"

namespace brendosta::engine {

struct EffectRow {
    std::string label;                 // "Drop shadow", "Noise", …
    std::string value;                 // "0 4 4 0 #000000 · 25%"
    std::vector<model::Color> colors;  // for the swatches: a shadow's colour, a noise's colours
    bool operator==(const EffectRow&) const = default;
};
// One row per visible effect, in list order; colours in the given notation.
std::vector<EffectRow> effect_rows(std::span<const model::Effect> effects,
                                   ColorFormat format = ColorFormat::hex);

// The variable bound to the colour of paint `index` of the fills (else strokes): the first key of the
// layer's bindings, in key order, that names that paint's "color".
std::optional<std::string> paint_color_variable(const model::Node& layer, bool fills, std::size_t index);

struct CssDeclaration {
    std::string property;
    std::string value;
    bool operator==(const CssDeclaration&) const = default;
};
// (binding key, the value's own text) -> the text written: a variable reference or the text itself.
using VariableReference = std::function<std::string(std::string_view key, std::string fallback)>;
// "border-top: 2px solid {colour}" and so on, for each side (top, right, bottom, left) whose weight is above
// 0.
std::vector<CssDeclaration> border_side_declarations(const std::array<double, 4>& weights,
                                                     std::string_view color,
                                                     const VariableReference& reference);

}  // namespace brendosta::engine
