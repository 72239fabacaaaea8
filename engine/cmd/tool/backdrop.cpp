/*
 * Chooses a new layer's fill by climbing from a layer through its ancestors until one settles the
 * backdrop colour, then testing that colour for light text.
 */
#include "engine/cmd/tool/backdrop.h"

#include <algorithm>

#include "model/colour.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

std::optional<model::Color> backdrop_of(const model::Document& doc, model::NodeId id) {
    std::vector<model::NodeId> chain = {id};
    for (model::NodeId a : model::ancestor_ids(doc, id))
        chain.push_back(a);
    for (model::NodeId c : chain) {
        const model::NodeRecord n = model::node_by_id(doc, c);
        if (!n) return std::nullopt;
        if (const auto* page = std::get_if<model::Page>(&n->kind)) return page->background;
        // Fills are stored bottom to top, so the reverse walk meets the topmost first.
        for (auto it = n->fills.rbegin(); it != n->fills.rend(); ++it) {
            if (!it->visible) continue;
            const auto* solid = model::paint_if<model::SolidPaint>(&it->kind);
            if (solid && std::clamp(it->opacity * solid->color.a, 0.0f, 1.0f) >= 0.5f) return solid->color;
            // Only the topmost visible fill counts. If it is no solid, or too faint (opacity 0.8
            // times alpha 0.5 gives 0.4), the parent decides, not the fills beneath.
            break;
        }
    }
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<model::Paint>> dominant_fill_color(const model::Document& doc, model::NodeId id) {
    const std::optional<model::Color> behind = backdrop_of(doc, id);
    if (!behind || !model::prefers_light_text(*behind)) return std::nullopt;
    return std::vector<model::Paint>{model::Paint{model::SolidPaint{model::Color{1, 1, 1, 1}}}};
}

}  // namespace brendosta::engine
