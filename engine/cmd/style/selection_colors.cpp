#include "engine/cmd/style/selection_colors.h"

#include <utility>
#include <variant>

#include "engine/layers/paint_slots.h"
#include "model/json/paint_codec.h"

namespace brendosta::engine {

namespace {

struct Place {
    std::optional<std::string> style;
    std::optional<std::string> variable;
};

// The style a text range shows: the first run holding the range's start, else the base style.
const model::TextStyle& style_at(const model::TextData& text, std::uint64_t start) {
    for (const auto& run : text.runs) {
        if (run.start <= start && start < run.end) return run.style;
    }
    return text.style;
}

// The variable bound to the colour of paint `index` of the list: the first binding key, in key order,
// that names it.
std::optional<std::string> bound_color(const model::Node& layer, bool fills, std::uint64_t index) {
    const PaintList list = fills ? PaintList::fills : PaintList::strokes;
    for (const auto& [key, variable] : *layer.bound) {
        const auto slot = parse_paint_slot(key);
        if (slot && slot->list == list && slot->index == index && slot->property == "color") return variable;
    }
    return std::nullopt;
}

Place place_of(const model::Node& layer, bool fills, std::uint64_t index,
               const std::optional<CharRange>& range) {
    if (range) {
        const auto* text = std::get_if<model::Text>(&layer.kind);
        if (!text) return {};
        // A style with fills of its own paints the range itself: neither the layer's style nor its
        // bindings apply there.
        if (style_at(**text, range->first).fills) return {};
    }
    Place out;
    out.style = fills ? layer.styles->fill : layer.styles->stroke;
    out.variable = bound_color(layer, fills, index);
    return out;
}

}  // namespace

void group_selection_paints(const model::Node& layer, SelectionColorGroups& acc,
                            std::span<const model::Paint> paints, bool fills,
                            const std::optional<CharRange>& range) {
    for (std::size_t i = 0; i < paints.size(); ++i) {
        const model::Paint& paint = paints[i];
        if (!paint.visible) continue;
        if (!model::paint_is<model::SolidPaint>(paint.kind) && !model::paint_is<model::Gradient>(paint.kind))
            continue;
        Place place = place_of(layer, fills, i, range);
        std::string text;
        model::json::paint_to_json_text(text, paint);
        const PaintTarget target{layer.id, fills, i, range};
        SelectionColorGroups::Key key{std::move(text), place.style, place.variable};
        if (auto it = acc.index.find(key); it != acc.index.end()) {
            acc.groups[it->second].targets.push_back(target);
            continue;
        }
        acc.index.emplace(std::move(key), acc.groups.size());
        acc.groups.push_back(
            SelectionColor{paint, std::move(place.style), std::move(place.variable), {target}});
    }
}

}  // namespace brendosta::engine
