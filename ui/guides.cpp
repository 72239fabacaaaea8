/*
 * Lists the guides that belong to the active tab's page, turns each into a screen segment and
 * strokes it over the canvas. The drag in progress and the ruler preview live in the widget memory
 * under two fixed keys, so input code and painting meet there; the document itself is just read. A
 * guide is identified by its owner node and its index in that owner's list, while hovering goes by
 * place in the collected list. A hovered index therefore makes sense only against a list collected
 * from the same document state.
 */
#include "ui/guides.h"

#include <algorithm>
#include <cmath>

#include "engine/canvas/canvas_steps.h"
#include "engine/layers/layer_queries.h"

namespace brendosta::ui {
namespace {

const engine::DocumentTab* active_tab(const AppState& app) {
    // The index can lie past the end, as with no tabs open, so callers get null and have to check
    // it.
    if (app.session.active >= app.session.tabs.size()) return nullptr;
    return &app.session.tabs[app.session.active];
}

bool finite(PagePoint p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The page a layer is on, walking up a bounded number of parents.
std::optional<engine::NodeId> page_of(const model::Document& doc, const model::Node& layer) {
    const model::Node* n = &layer;
    // Parent links that formed a loop would otherwise keep this going for ever. Running out of
    // steps gives the same answer as having no page.
    for (std::size_t step = 0; step < engine::kMaxPageWalk && n; ++step) {
        if (std::holds_alternative<model::Page>(n->kind)) return n->id;
        if (!n->parent) return std::nullopt;
        n = doc.nodes.find(*n->parent);
    }
    return std::nullopt;
}

}  // namespace

std::vector<GuideRef> collect_guides(const AppState& app) {
    std::vector<GuideRef> out;
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab) return out;
    const engine::Snapshot& doc = engine::effective_snapshot(*tab);
    if (!doc) return out;
    const model::Node* page = doc->nodes.find(tab->page);
    if (!page) return out;
    // Page guides carry no line: how far they reach depends on the canvas rectangle, which
    // guide_screen_segment knows.
    if (const auto* p = std::get_if<model::Page>(&page->kind))
        for (std::size_t i = 0; i < p->guides.size(); ++i)
            out.push_back({GuideRef::Kind::page, std::nullopt, page->id, i, p->guides[i].offset,
                           p->guides[i].vertical});
    for (engine::NodeId id : engine::layers_depth_first(*doc)) {
        const model::Node* n = doc->nodes.find(id);
        if (!n || n->guides.empty() || !std::holds_alternative<model::Frame>(n->kind)) continue;
        // The walk covers the whole document, so layers of other pages turn up too. A layer
        // without a page yields an empty optional, which equals no id and is skipped as well.
        if (page_of(*doc, *n) != page->id) continue;
        const geom::Affine m = engine::world_transform(id, *doc).second;
        for (std::size_t i = 0; i < n->guides.size(); ++i) {
            const model::Guide& g = n->guides[i];
            // The ends are in the frame's own space: a vertical guide at offset 30 in a frame 200
            // high runs from (30, 0) to (30, 200). Both ends then go through the world transform,
            // so the line tilts with a rotated frame.
            const geom::Point a = g.vertical ? geom::Point{g.offset, 0} : geom::Point{0, g.offset};
            const geom::Point b =
                g.vertical ? geom::Point{g.offset, n->height} : geom::Point{n->width, g.offset};
            const geom::Point pa = m.apply(a), pb = m.apply(b);
            const PagePoint la{pa.x, pa.y}, lb{pb.x, pb.y};
            // Skipping leaves a gap in the indices on purpose: i counts the frame's own list, so
            // the guides after this one still point at the right entry.
            if (!finite(la) || !finite(lb)) continue;
            out.push_back({GuideRef::Kind::frame, std::make_pair(la, lb), id, i, g.offset, g.vertical});
        }
    }
    return out;
}

// The key string is shared with guide_drag_get and clear_guide_drag; changed in one place alone, a
// drag could no longer be found or cleared.
void guide_drag_set(ui_support::WidgetMemory& memory, GuideDrag drag) {
    memory.set(ui_support::key_id("guide_drag"), drag);
}
std::optional<GuideDrag> guide_drag_get(const ui_support::WidgetMemory& memory) {
    return memory.get<GuideDrag>(ui_support::key_id("guide_drag"));
}
void guide_preview_set(ui_support::WidgetMemory& memory, GuidePreview preview) {
    memory.set(ui_support::key_id("guide_preview"), preview);
}
std::optional<GuidePreview> guide_preview_get(const ui_support::WidgetMemory& memory) {
    return memory.get<GuidePreview>(ui_support::key_id("guide_preview"));
}
void clear_guide_drag(ui_support::WidgetMemory& memory) {
    memory.remove<GuideDrag>(ui_support::key_id("guide_drag"));
    memory.remove<GuidePreview>(ui_support::key_id("guide_preview"));
}

// Does nothing while a button is held, so it can be called on every frame of a drag.
void end_guide_drag_on_release(ui_support::WidgetMemory& memory, bool any_button_held) {
    if (!any_button_held) clear_guide_drag(memory);
}

std::optional<ScreenSegment> guide_screen_segment(const AppState& app, const GuideRef& guide,
                                                  const ScreenRect& canvas) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab) return std::nullopt;
    const ScreenPoint origin{canvas.left, canvas.top};
    if (guide.line) {
        return ScreenSegment{doc_to_screen(tab->view, origin, guide.line->first),
                             doc_to_screen(tab->view, origin, guide.line->second)};
    }
    // A page guide runs across the whole canvas.
    const ScreenPoint at = doc_to_screen(tab->view, origin, PagePoint{guide.position, guide.position});
    // The position went through the view as both x and y; just the coordinate that fixes the line
    // is kept, and the canvas edges supply the other.
    if (guide.vertical) return ScreenSegment{{at.x, canvas.top}, {at.x, canvas.bottom}};
    return ScreenSegment{{canvas.left, at.y}, {canvas.right, at.y}};
}

GuideCursor guide_drag_cursor(const ScreenSegment& s) {
    double angle = std::atan2(static_cast<double>(s.b.y) - s.a.y, static_cast<double>(s.b.x) - s.a.x) * 180 /
                   3.14159265358979323846;
    if (!std::isfinite(angle)) angle = 0;
    // A line has no direction, so the angle is folded into 0 to 180: drawn from either end, it
    // gets the same cursor.
    angle = std::fmod(angle, 180.0);
    // fmod keeps the sign, so -45 arrives here and becomes 135.
    if (angle < 0) angle += 180;
    // Adding 22.5 centres the buckets on 0, 45, 90 and 135. An angle of 170 gives 192.5 / 45,
    // floored to 4, and the remainder brings it back to bucket 0 with the other near-horizontal
    // lines.
    const int bucket = std::max(0, static_cast<int>(std::floor((angle + 22.5) / 45))) % 4;
    switch (bucket) {
        case 0:
            return GuideCursor::resize_vertical;
        case 1:
            return GuideCursor::resize_nesw;
        case 2:
            return GuideCursor::resize_horizontal;
        default:
            return GuideCursor::resize_nwse;
    }
}

bool guide_emphasised(const AppState& app, const GuideRef& guide, const std::optional<GuideDrag>& drag,
                      const std::optional<std::size_t>& hovered, std::size_t position_in_list) {
    // While a drag exists the hover is ignored altogether, so passing over other guides does not
    // light them up.
    if (drag) {
        if (drag->owner == guide.owner && drag->index == guide.index) return true;
    } else if (hovered && *hovered == position_in_list) {
        return true;
    }
    const engine::DocumentTab* tab = active_tab(app);
    return tab && tab->guide && tab->guide->first == guide.owner && tab->guide->second == guide.index;
}

void paint_guides(ui_support::Painter& painter, const AppState& app, const ui_support::WidgetMemory& memory,
                  const ScreenRect& canvas, std::optional<std::size_t> hovered) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab || !tab->view.rulers) return;
    const std::optional<GuideDrag> drag = guide_drag_get(memory);
    const std::vector<GuideRef> guides = collect_guides(app);
    for (std::size_t i = 0; i < guides.size(); ++i) {
        const auto seg = guide_screen_segment(app, guides[i], canvas);
        if (!seg) continue;
        const bool strong = guide_emphasised(app, guides[i], drag, hovered, i);
        painter.line({seg->a.x, seg->a.y}, {seg->b.x, seg->b.y}, kGuideColour, strong ? 2.0f : 1.0f);
    }
    if (auto preview = guide_preview_get(memory)) {
        // The preview is no guide of the document yet. It borrows a page reference without a line,
        // which makes guide_screen_segment run it across the canvas; the index 0 is not read
        // there.
        const GuideRef ref{GuideRef::Kind::page, std::nullopt,     tab->page, 0,
                           preview->position,    preview->vertical};
        if (auto seg = guide_screen_segment(app, ref, canvas))
            painter.line({seg->a.x, seg->a.y}, {seg->b.x, seg->b.y}, kGuideColour, 1.0f);
    }
}

const model::Node* first_selected_node(const AppState& app) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab || tab->selection.empty()) return nullptr;
    const engine::Snapshot& doc = engine::effective_snapshot(*tab);
    // The pointer leads into the tab's effective snapshot and is good only as long as that
    // snapshot is.
    return doc ? doc->nodes.find(tab->selection.front()) : nullptr;
}

}  // namespace brendosta::ui
