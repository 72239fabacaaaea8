/*
 * Finds the widget a layer belongs to and the click target under a point inside it.
 * widget_target_at starts from enclosing_widget and then walks that widget's whole subtree, so the
 * layer passed in selects the widget but does not narrow the search.
 */
#include "engine/plugins/widget_targets.h"

#include <string>

#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::engine {

bool is_widget(const model::Node& n) {
    return model::is_kind<model::Frame>(n.kind) && n.plugin_data->count(std::string(kWidgetKey)) > 0;
}

std::optional<model::NodeId> enclosing_widget(const model::Document& doc, model::NodeId id) {
    const model::NodeRecord n = model::node_by_id(doc, id);
    if (!n) return std::nullopt;
    if (is_widget(*n)) return id;
    // The first match wins, so the nearest widget is found only because ancestors come parent
    // first.
    for (model::NodeId a : model::ancestor_ids(doc, id)) {
        const model::NodeRecord up = model::node_by_id(doc, a);
        if (up && is_widget(*up)) return a;
    }
    return std::nullopt;
}

std::optional<WidgetTargetHit> widget_target_at(const model::Document& doc, model::NodeId layer,
                                                geom::Point p) {
    const auto widget = enclosing_widget(doc, layer);
    if (!widget) return std::nullopt;
    std::optional<WidgetTargetHit> out;
    const std::string key(kWidgetTargetKey);
    for (model::NodeId id : model::node_and_descendants(doc, *widget)) {
        const model::NodeRecord n = model::node_by_id(doc, id);
        if (!n || !n->visible) continue;
        const auto target = n->plugin_data->find(key);
        if (target == n->plugin_data->end()) continue;
        // Layers without bounds are skipped. With half-open edges, two targets meeting at x = 100
        // never both claim that point: it belongs to the right one.
        const auto box = model::node_page_bounds(doc, id);
        // NaN compares false, so such a point is never inside.
        if (!box || !(p.x >= box->x0 && p.x < box->x1 && p.y >= box->y0 && p.y < box->y1)) continue;
        // No early return: a later hit replaces an earlier one.
        out = WidgetTargetHit{*widget, target->second};
    }
    return out;
}

}  // namespace brendosta::engine
