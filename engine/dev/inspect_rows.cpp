/*
 * Turns effects into label and value texts, finds the variable behind a paint's colour, and writes
 * CSS borders side by side. For effects, the kind of each visible one picks the row, and small
 * helpers format its numbers and put bounds on percentages and sizes. Labels are fixed English
 * strings, while the words inside the values go through `interface_text`. Borders leave the choice
 * between a plain width and a variable reference to a function the caller passes in.
 */
#include "engine/dev/inspect_rows.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/interface_text.h"
#include "engine/layers/paint_slots.h"
#include "engine/values/code_numbers.h"

namespace brendosta::engine {

namespace {

// Gives whole percent without the sign, so 0.256 becomes "26". The clamp comes before the cast
// because converting a double outside the range of `long long` is undefined; NaN and infinity give
// "0".
std::string percent(double fraction) {
    const double p = std::round(fraction * 100);
    return std::isfinite(p) ? fmt::format("{}", static_cast<long long>(std::clamp(p, -1e15, 1e15))) : "0";
}

// Keeps a size between 0.01 and 1000, with 0.5 standing in for NaN or infinity.
double size_part(double v) {
    return std::isfinite(v) ? std::clamp(v, 0.01, 1000.0) : 0.5;
}

std::string size_pair(double x, std::optional<double> y) {
    const double a = size_part(x);
    const double b = size_part(y.value_or(x));
    if (a == b) return decimal_text(a);
    return decimal_text(a) + "×" + decimal_text(b);
}

std::string shadow_value(const model::Shadow& s, ColorFormat format) {
    return fmt::format("{} {} {} {} {}", decimal_text(s.offset.x), decimal_text(s.offset.y),
                       decimal_text(s.radius), decimal_text(s.spread), format_color(format, s.color));
}

// Only a progressive blur uses `start_radius`; there `radius` is the value at the end. The two
// points are fractions and are shown as percentages.
std::string blur_value(const model::Blur& b) {
    if (b.blur_type != model::BlurType::progressive) return decimal_text(b.radius);
    return fmt::format("{} {} → {} {} {}% {}% {} {}% {}%", interface_text("Progressive"),
                       decimal_text(b.start_radius), decimal_text(b.radius), interface_text("from"),
                       percent(b.start.x), percent(b.start.y), interface_text("to"), percent(b.end.x),
                       percent(b.end.y));
}

}  // namespace

std::vector<EffectRow> effect_rows(std::span<const model::Effect> effects, ColorFormat format) {
    std::vector<EffectRow> rows;
    for (const model::Effect& e : effects) {
        // Hidden effects leave no gap, so a row's position is not the index of its effect.
        if (!e.visible) continue;
        EffectRow row;
        if (const auto* s = std::get_if<model::DropShadow>(&e.kind)) {
            row = {"Drop shadow", shadow_value(*s, format), {s->color}};
        } else if (const auto* s = std::get_if<model::InnerShadow>(&e.kind)) {
            row = {"Inner shadow", shadow_value(*s, format), {s->color}};
        } else if (const auto* b = std::get_if<model::LayerBlur>(&e.kind)) {
            row = {"Layer blur", blur_value(*b), {}};
        } else if (const auto* b = std::get_if<model::BackgroundBlur>(&e.kind)) {
            row = {"Background blur", blur_value(*b), {}};
        } else if (const auto* n = std::get_if<model::Noise>(&e.kind)) {
            std::string_view type = n->mode == model::NoiseMode::mono  ? interface_text("Mono")
                                    : n->mode == model::NoiseMode::duo ? interface_text("Duo")
                                                                       : interface_text("Multi");
            std::string colours;
            std::vector<model::Color> swatches;
            // `multi` has no colour of its own to show: its row gives the opacity instead and has
            // no swatches.
            switch (n->mode) {
                case model::NoiseMode::mono:
                    colours = format_color(format, n->color);
                    swatches = {n->color};
                    break;
                case model::NoiseMode::duo:
                    colours = format_color(format, n->color) + " " + format_color(format, n->secondary);
                    swatches = {n->color, n->secondary};
                    break;
                case model::NoiseMode::multi:
                    colours = percent(n->opacity) + "%";
                    break;
            }
            row = {"Noise",
                   fmt::format("{} {} {}% {}", type, size_pair(n->size, n->size_y), percent(n->density),
                               colours),
                   std::move(swatches)};
        } else if (const auto* t = std::get_if<model::Texture>(&e.kind)) {
            // The space is tied to the word, so an unclipped texture does not end in a blank.
            row = {
                "Texture",
                fmt::format("{} {}{}{}", size_pair(t->size, t->size_y), decimal_text(t->radius),
                            t->clip_to_shape ? " " : "", t->clip_to_shape ? interface_text("clipped") : ""),
                {}};
        } else if (const auto* g = std::get_if<model::Glass>(&e.kind)) {
            // The angle, dispersion and splay are written as plain numbers; refraction, depth,
            // frost and light intensity are fractions shown as percentages.
            row = {"Glass",
                   fmt::format("{}° {}% {} {}% {} {} {} {}% {} {} {} {}%", decimal_text(g->light_angle),
                               percent(g->refraction), interface_text("refraction"), percent(g->depth),
                               interface_text("depth"), decimal_text(g->dispersion),
                               interface_text("dispersion"), percent(g->frost), interface_text("frost"),
                               decimal_text(g->splay), interface_text("splay"), percent(g->light_intensity)),
                   {}};
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

// Binding keys that do not parse as a paint slot are passed over. `index` is the paint's position
// in its own list, so fill 0 and stroke 0 are told apart by the list.
std::optional<std::string> paint_color_variable(const model::Node& layer, bool fills, std::size_t index) {
    const PaintList wanted = fills ? PaintList::fills : PaintList::strokes;
    for (const auto& [key, variable] : *layer.bound) {
        std::optional<PaintSlot> slot = parse_paint_slot(key);
        if (slot && slot->list == wanted && slot->index == index && slot->property == "color")
            return variable;
    }
    return std::nullopt;
}

std::vector<CssDeclaration> border_side_declarations(const std::array<double, 4>& weights,
                                                     std::string_view color,
                                                     const VariableReference& reference) {
    // `kSides`, `kKeys` and `weights` are read with the same index, so all three must keep the
    // order top, right, bottom, left.
    static constexpr std::array<std::string_view, 4> kSides = {"top", "right", "bottom", "left"};
    static constexpr std::array<std::string_view, 4> kKeys = {"strokeTopWeight", "strokeRightWeight",
                                                              "strokeBottomWeight", "strokeLeftWeight"};
    std::vector<CssDeclaration> out;
    for (std::size_t i = 0; i < 4; ++i) {
        // Written as a negation so that a NaN weight is skipped along with zero and negative ones.
        if (!(weights[i] > 0)) continue;
        std::string width = number_text(weights[i]) + "px";
        // An empty `reference` is allowed and leaves the plain width. Weights 2, 0, 0, 1 then give
        // "2px solid" for the top and "1px solid" for the left, each followed by the colour. A
        // given function receives the width with its unit, such as "2px", as the fallback.
        std::string value = reference ? reference(kKeys[i], width) : width;
        out.push_back({"border-" + std::string(kSides[i]), value + " solid " + std::string(color)});
    }
    return out;
}

}  // namespace brendosta::engine
