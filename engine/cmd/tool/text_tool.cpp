// The Text tool: a press on a text layer edits it from the character under the pointer (a drag then
// selects text), elsewhere it
// creates an empty text layer whose top-left sits on a whole unit 7 units above the pointer; dragging
// then sizes a fixed text box.

#include <cmath>

#include "engine/canvas/container_hits.h"
#include "engine/cmd/text/text_edit_session.h"
#include "engine/cmd/tool/backdrop.h"
#include "engine/cmd/tool/canvas_clicks.h"
#include "engine/cmd/tool/canvas_events.h"
#include "engine/params/doc_errors.h"
#include "model/hit_test.h"
#include "model/node_geometry.h"
#include "model/text.h"
#include "model/tree.h"
#include "text/layout_cache.h"

namespace brendosta::engine {

// Tries three outcomes in order: move the caret in the text being edited, start editing a text
// layer under the pointer, or insert an empty text layer. What it leaves in `s.tools.interaction`
// tells the following drag what to do: a TextSelectState names the edited text, a TextBoxState
// carries the press point, the new layer and its least height to `text_box_step`.
EngineResult<void> text_tool_press(Session& s, const CanvasPointerEvent& e) {
    auto found = current_tab(s);
    if (!found) return fail(found.error());
    DocumentTab& tab = **found;
    const geom::Point p{e.x, e.y};
    if (tab.text_edit) {
        // The caret goes under the pointer inside the edited text (no margin, unlike the Move tool).
        const NodeId edited = tab.text_edit->node;
        const auto b = model::node_page_bounds(*tab.document, edited);
        // The right and bottom edges count as outside, so a press exactly on them finishes the
        // edit.
        if (b && p.x >= b->x0 && p.x < b->x1 && p.y >= b->y0 && p.y < b->y1) {
            auto offset = text_offset_at_point(s, edited, p);
            if (!offset) return fail(offset.error());
            if (auto r = text_edit_caret(s, *offset, e.shift); !r) return r;
            s.tools.interaction = TextSelectState{edited};
            return {};
        }
        // Finishing comes before the hit test, so the test below runs on the document the finished
        // edit leaves behind.
        if (auto r = finish_text_edit(s); !r) return r;
    }
    if (auto hit = select_at_point(tab, *tab.document, p, pixels(2, e.zoom))) {
        const model::NodeRecord n = model::node_by_id(*tab.document, *hit);
        // A hit on a layer that is not text falls through, and a new text layer is made at the
        // pointer.
        if (n && model::is_kind<model::Text>(n->kind)) {
            auto offset = text_offset_at_point(s, *hit, p);
            if (!offset) return fail(offset.error());
            if (auto r = begin_text_edit(s, *hit, *offset, false); !r) return r;
            s.tools.interaction = TextSelectState{*hit};
            return {};
        }
    }
    model::Document& doc = document_make_mut(tab.document);
    NodeId parent = tab.page;
    if (auto c = layer_at_point_on_page(doc, tab.page, p.x, p.y)) parent = *c;
    const NodeId id = model::take_new_id(doc);
    model::Node node = model::new_node(id, model::Text{model::TextData{}}, "Text", 1, 14);
    std::get<model::Text>(node.kind)->style = model::default_text_style();
    // Multiplying by the inverse of the parent's page transform makes the layer land at the page
    // position whatever the parent's own placement. A press at (10.4, 20.6) puts the top-left at
    // (10, 14), since 20.6 - 7 = 13.6 rounds to 14.
    node.transform = model::node_transform_to_page(doc, parent).inverse() *
                     geom::Affine::translate(std::round(p.x), std::round(p.y - 7));
    // White text on a dark frame, else the default fill.
    if (auto white = dominant_fill_color(doc, parent)) node.fills = std::move(*white);
    // Without a measurement the layer keeps the size given to `new_node`; with one, the width is
    // still held at 1 or more.
    if (auto size = text::measure_text_node(node)) {
        node.width = std::max(size->width, 1.0);
        node.height = size->height;
    }
    // Read before `node` is moved into the document; it becomes the least height a dragged box may
    // have.
    const double height = node.height;
    if (auto r = model::insert_node(doc, std::move(node), parent); !r)
        return fail(engine_error_from_doc(r.error()));
    ++tab.revision;
    set_selection(s, {id});
    tab.text_edit = TextEditState{id, 0, 0, true, std::nullopt};  // made for this edit
    s.tools.interaction = TextBoxState{p, id, height};
    if (!s.prefs.keep_tool) s.tools.current = Tool::move;
    return {};
}

EngineResult<void> text_box_step(Session& s, const CanvasPointerEvent& e, const TextBoxState& st) {
    auto found = current_tab(s);
    if (!found) return fail(found.error());
    DocumentTab& tab = **found;
    // The distance is scaled to screen pixels: 2 units at zoom 1 is too short, at zoom 2 it counts
    // as 4. The test runs at every step, so coming back close to the start leaves the box as the
    // last longer drag made it.
    if (std::hypot(e.x - st.start.x, e.y - st.start.y) * std::max(e.zoom, 0.000001) < 3) return {};
    const double x0 = std::min(st.start.x, e.x), y0 = std::min(st.start.y, e.y);
    const double x1 = std::max(st.start.x, e.x), y1 = std::max(st.start.y, e.y);
    model::Document& doc = document_make_mut(tab.document);
    const model::NodeRecord n = model::node_by_id(doc, st.layer);
    if (!n) return fail(NoSuchNode{st.layer});
    const NodeId parent = n->parent.value_or(tab.page);
    model::Node* layer = model::node_mut(doc, st.layer);
    layer->transform = model::node_transform_to_page(doc, parent).inverse() *
                       geom::Affine::translate(std::round(x0), std::round(y0));
    // Position and size are rounded separately: a drag from x 10.2 to 40.4 gives left 10 and width
    // 30. The width stays at least 1 and the height at least that of the empty text.
    layer->width = std::max(std::round(x1 - x0), 1.0);
    layer->height = std::max(std::round(y1 - y0), st.height);
    // Fixed sizing on both axes goes with switching off auto resize, so the dragged size holds
    // instead of one taken from the text.
    layer->child_layout->sizing_h = model::Sizing::fixed;
    layer->child_layout->sizing_v = model::Sizing::fixed;
    if (auto* t = std::get_if<model::Text>(&layer->kind)) (*t)->auto_resize = model::TextAutoResize::none;
    ++tab.revision;
    return {};
}

}  // namespace brendosta::engine
