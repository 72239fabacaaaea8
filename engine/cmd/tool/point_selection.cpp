// The layer under a page point for clicks and the hover: a boolean operation is hit by its result's
// outline unless it, or a layer inside it, is selected; then its operands are tested instead. With a
// frame's guide selected (nothing else), the search stays inside that frame.

#include "engine/canvas/pick_outlines.h"
#include "engine/cmd/tool/canvas_events.h"
#include "model/hit_test.h"

namespace brendosta::engine {

std::optional<NodeId> select_at_point(const DocumentTab& tab, const model::Document& doc, geom::Point p,
                                      double tolerance) {
    const std::vector<NodeId>& selection = tab.selection;
    const model::BooleanOutlineProvider outline = [&](const model::Node& n) {
        return layer_outline_unless_excluded(selection, doc, n.id);
    };
    // entered_container only answers for the current page or a top-level frame on it.
    NodeId root = tab.page;
    if (auto entered = entered_container(tab)) root = entered->first;
    if (tab.view.outlines) {
        const model::HitMode mode =
            tab.view.outlines_hidden ? model::HitMode::OutlinesAndHidden : model::HitMode::Outlines;
        return model::hit_test_any(doc, root, p, tolerance, mode, tab.view.outlines_object_bounds, outline);
    }
    if (root != tab.page)
        return model::hit_test_any(doc, root, p, tolerance, model::HitMode::Fills, false, outline);
    return model::hit_test_page(doc, tab.page, p, tolerance, outline);
}

}  // namespace brendosta::engine
