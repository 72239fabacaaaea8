// The Move and Scale tools: the press decides between a handle drag, a layer move and a marquee; the
// drag steps move, duplicate, resize, scale or rotate inside the gesture the press opened.

#include <algorithm>
#include <cmath>
#include <memory>

#include "engine/canvas/distance_lines.h"
#include "engine/canvas/drop_placement.h"
#include "engine/canvas/handles.h"
#include "engine/canvas/marquee.h"
#include "engine/canvas/rotation_origin.h"
#include "engine/canvas/snapping.h"
#include "engine/canvas/tool_edits.h"
#include "engine/cmd/arrange/transforms.h"
#include "engine/cmd/node/property_language.h"
#include "engine/cmd/text/text_edit_session.h"
#include "engine/cmd/tool/canvas_clicks.h"
#include "engine/cmd/tool/canvas_events.h"
#include "engine/components/layer_copies.h"
#include "engine/history.h"
#include "engine/instance_rules.h"
#include "engine/layers/layer_lists.h"
#include "engine/params/doc_errors.h"
#include "engine/snapshots.h"
#include "engine/sync.h"
#include "layout/grid_layout.h"
#include "model/hit_test.h"
#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// Linear search is enough here: the lists are selections and moved layers, and no caller relies on
// them being sorted.
bool contains(std::span<const NodeId> ids, NodeId id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A missing id gives an empty record, so a layer without a parent counts as not being in a group.
bool group_like(const model::Document& doc, std::optional<NodeId> id) {
    const model::NodeRecord n = id ? model::node_by_id(doc, *id) : model::NodeRecord{};
    return n && (model::is_kind<model::Group>(n->kind) || model::is_kind<model::BooleanOp>(n->kind));
}

// Inside an instance's own content, outside any slot of it: the instance's structure is not ours.
bool in_instance_content(const model::Document& doc, NodeId id) {
    return enclosing_instance_or_self(doc, id) && !enclosing_slot_frame(doc, id);
}

// Groups, boolean operations and instances are left out, so the walk in receiving_container passes
// over them to something further out.
bool takes_dragged_layers(const model::NodeKind& k) {
    return model::is_kind<model::Frame>(k) || model::is_kind<model::Section>(k) ||
           model::is_kind<model::Component>(k) || model::is_kind<model::ComponentSet>(k);
}

// The layer under the pointer may be a shape: its nearest frame-like ancestor (or the page) takes the
// drop, never one inside an instance's own content.
// Sections go only on the page or into other sections.
NodeId receiving_container(const model::Document& doc, NodeId hit, NodeId page, bool sections) {
    // The path starts at the hit layer itself and goes outwards, so a frame directly under the
    // pointer wins over the frames around it.
    std::vector<NodeId> path{hit};
    for (NodeId a : model::ancestor_ids(doc, hit))
        path.push_back(a);
    for (NodeId id : path) {
        // The page is tested before the kind checks, because it is a valid answer even when only
        // sections would otherwise be accepted.
        if (id == page) return page;
        const model::NodeRecord n = model::node_by_id(doc, id);
        // One section among the moved layers sets `sections` for the whole set, so a mixed drag
        // passes over plain frames too.
        if (!n || (sections && !model::is_kind<model::Section>(n->kind))) continue;
        if (takes_dragged_layers(n->kind) && !in_instance_content(doc, id)) return id;
    }
    return page;
}

// The outcome of one drag step: place_moved_layers fills it while it edits the document, and
// move_drag_step then picks guides and drop highlight from it.
struct DropPlan {
    NodeId container = 0;
    // Read before the step moves anything, so it still names the parent the first layer is
    // leaving.
    std::optional<NodeId> first_parent;
    // False when the layers must stay in their present parents; they are then only displaced.
    bool considered = false;
    bool auto_layout = false;
    std::optional<placement::GridCell> cell;
};

// Where this drag step puts the moved layers: into an auto-layout container at the pointer's index or
// cell, else displaced by `d` (lifted out of an auto-layout parent first).
EngineResult<void> place_moved_layers(model::Document& doc, NodeId page, geom::Point pointer, geom::Vec2 d,
                                      std::span<const NodeId> moved, DropPlan& plan) {
    // Starts from a blank plan, so a cell or container from an earlier call cannot carry over into
    // this step.
    plan = DropPlan{};
    plan.container = page;
    bool considered = !moved.empty();
    bool sections = false;
    for (NodeId id : moved) {
        const model::NodeRecord n = model::node_by_id(doc, id);
        if (!n) return fail(NoSuchNode{id});
        // A single absolute layer turns off re-parenting for the whole set, so the layers move
        // together instead of being split between a stack and free placement.
        if (n->child_layout->absolute) considered = false;
        sections = sections || model::is_kind<model::Section>(n->kind);
    }
    // The loop above has already returned for an unknown id, so the first record can be read
    // without a check.
    if (!moved.empty()) plan.first_parent = model::node_by_id(doc, moved.front())->parent;
    if (considered && plan.first_parent &&
        (group_like(doc, plan.first_parent) || in_instance_content(doc, *plan.first_parent)))
        considered = false;
    plan.considered = considered;
    if (considered) {
        const NodeId hit = placement::drag_target_parent(doc, page, pointer.x, pointer.y, moved);
        plan.container = receiving_container(doc, hit, page, sections);
    }
    // When re-parenting is off the container is still the page, and control goes on to the plain
    // displacement at the end.
    const model::NodeRecord c = model::node_by_id(doc, plan.container);
    if (considered && c && c->layout) {
        const model::AutoLayout layout = *c->layout;
        plan.auto_layout = true;
        const bool grid = layout.mode == model::LayoutMode::grid;
        std::optional<placement::DropPosition> at;
        // A grid drop sets only a cell and leaves the child order alone; in the other modes the
        // position is an index into the child list.
        if (grid)
            plan.cell = placement::grid_cell_at(doc, plan.container, pointer.x, pointer.y);
        else
            at = placement::drop_position_in(doc, plan.container, pointer.x, pointer.y, moved);
        // Layers already in the container are skipped here; their new place comes from the
        // reordering below.
        for (NodeId id : moved) {
            if (model::node_by_id(doc, id)->parent == plan.container) continue;
            if (auto r = model::move_node(doc, id, plan.container); !r)
                return fail(engine_error_from_doc(r.error()));
        }
        // Fetched after the moves, so the child list read below already holds the newcomers as
        // well as the layers that were there.
        model::Node* box = model::node_mut(doc, plan.container);
        if (at) {
            // The index is applied to the list without the moved layers. With children A B C D,
            // moving B to index 2 leaves A C D and gives A C B D.
            std::vector<NodeId> others;
            for (NodeId k : box->children)
                if (!contains(moved, k)) others.push_back(k);
            // The clamp keeps the insert position within the shortened list; an index past its end
            // appends.
            const std::size_t index = std::min(at->index, others.size());
            others.insert(others.begin() + static_cast<std::ptrdiff_t>(index), moved.begin(), moved.end());
            box->children = std::move(others);
        }
        // Only the first moved layer is given the pointed cell, and its spans go back to 1 so that
        // it fills just that cell.
        if (plan.cell) {
            model::Node* first = model::node_mut(doc, moved.front());
            model::ChildLayout cl = *first->child_layout;
            cl.grid_column = plan.cell->column;
            cl.grid_row = plan.cell->row;
            cl.grid_column_span = 1;
            cl.grid_row_span = 1;
            first->child_layout = cl;
        }
        // The displacement `d` is not applied on this path: inside an auto-layout container the
        // order or the cell decides the position.
        return {};
    }
    // A target frame without auto layout does not take the layers here. They stay displaced under
    // their present parent or the page, and move_release puts them into the frame.
    for (NodeId id : moved) {
        if (considered) {
            const model::NodeRecord n = model::node_by_id(doc, id);
            const model::NodeRecord parent =
                n->parent ? model::node_by_id(doc, *n->parent) : model::NodeRecord{};
            if (parent && parent->layout && *n->parent != page)
                if (auto r = model::move_node(doc, id, page); !r)
                    return fail(engine_error_from_doc(r.error()));
        }
        // Read after a possible lift to the page. `e` and `f` are the translation in page units,
        // so adding `d` follows the pointer even for a rotated layer or parent.
        geom::Affine m = model::node_transform_to_page(doc, id);
        m.e += d.x;
        m.f += d.y;
        if (auto r = model::set_page_transform(doc, id, m); !r) return fail(engine_error_from_doc(r.error()));
    }
    return {};
}

// The marker beside the moved layers as the layout placed them: half the spacing away, 3 to 24 units.
std::optional<geom::Rect> insertion_marker(const model::Document& doc, std::span<const NodeId> moved,
                                           bool vertical, double gap) {
    // The result is a line of zero thickness, above the layers in a vertical stack and to their
    // left otherwise. A gap of 16 puts it 8 units away, a gap of 2 is raised to 3, a gap of 100 is
    // cut to 24, and a gap that is not finite gives 3.
    const auto b = model::nodes_page_bounds(doc, moved);
    if (!b) return std::nullopt;
    const double m = std::isfinite(gap) ? std::clamp(gap / 2, 3.0, 24.0) : 3.0;
    if (vertical) return geom::Rect{b->x0, b->y0 - m, b->x1, b->y0 - m};
    return geom::Rect{b->x0 - m, b->y0, b->x0 - m, b->y1};
}

// Half-open: the left and top edges belong to the box, the right and bottom edges do not.
bool inside_bounds(const geom::Rect& r, geom::Point p) {
    return p.x >= r.x0 && p.x < r.x1 && p.y >= r.y0 && p.y < r.y1;
}

// Opens no gesture, since a marquee changes only the selection. With Shift the present selection
// is stored as the base that marquee_step adds to; without it the selection is cleared at once, so
// a click on empty canvas deselects.
EngineResult<void> start_marquee(Session& s, DocumentTab& tab, const CanvasPointerEvent& e) {
    const MarqueeStart scope = marquee_container(*tab.document, tab.page, {e.x, e.y});
    MarqueeState m{scope.inside, scope.container, {}, {e.x, e.y}, e.shift};
    if (e.shift) {
        m.base = tab.selection;
    } else {
        set_selection(s, {});
    }
    s.tools.interaction = std::move(m);
    return {};
}

// Serves the Shift-press on a layer that was already selected, once it is known that the press
// will not become a drag.
void deselect(Session& s, NodeId id) {
    std::vector<NodeId> sel = selected_ids(s);
    sel.erase(std::remove(sel.begin(), sel.end(), id), sel.end());
    set_selection(s, std::move(sel));
}

// Records everything the drag steps measure from: the topmost layers, the box and either the start
// angle or each layer's transform and size. The steps compute from these values and not from the
// previous step, so rounding does not build up.
EngineResult<void> handle_press(Session& s, DocumentTab& tab, const CanvasPointerEvent& e, Handle h) {
    const model::Document& doc = *tab.document;
    const std::vector<NodeId> layers = topmost_layers(doc, tab.selection);
    const auto box = selection_box(doc, tab.selection);
    if (!box) return {};
    const auto corners = box_corners(*box);
    // Without a custom origin the pivot is the mean of the four corners, which is the centre of a
    // rotated box too: (0,0), (100,0), (100,50), (0,50) give (50,25). The pointer's angle at the
    // press is kept so that the layers do not jump on the first step.
    if (h.kind == 2) {
        std::optional<geom::Point> pivot = custom_rotation_origin(tab);
        if (!pivot)
            pivot = geom::Point{(corners[0].x + corners[1].x + corners[2].x + corners[3].x) / 4,
                                (corners[0].y + corners[1].y + corners[2].y + corners[3].y) / 4};
        if (auto r = begin_gesture(s, "Rotate"); !r) return r;
        s.tools.interaction = RotateLayersState{layers, *pivot, std::atan2(e.y - pivot->y, e.x - pivot->x)};
        return {};
    }
    const bool scale = s.tools.current == Tool::scale;
    if (auto r = begin_gesture(s, scale ? "Scale" : "Resize"); !r) return r;
    ResizeLayersState st;
    st.start = {e.x, e.y};
    for (NodeId id : layers) {
        const model::NodeRecord n = model::node_by_id(doc, id);
        if (n) st.layers.push_back({id, model::node_transform_to_page(doc, id), n->width, n->height});
    }
    st.box = *box;
    st.handle_kind = h.kind;
    st.handle_index = h.index;
    // A single layer gets extra treatment in resize_drag_step: its own proportion lock applies and
    // its sizing modes become fixed.
    st.single = layers.size() == 1;
    st.scale = scale;
    s.tools.interaction = std::move(st);
    return {};
}

// The Alt measurement while moving: the gaps between the moved layers' box and the layers around it.
std::vector<OverlayItem> distance_guides(const model::Document& doc, NodeId page,
                                         std::span<const NodeId> moved) {
    std::vector<OverlayItem> out;
    const auto box = model::nodes_page_bounds(doc, moved);
    if (!box) return out;
    for (const MeasureLine& l : neighbour_spacing_lines(doc, page, moved, *box))
        out.push_back({l.label, geom::Rect{l.x0, l.y0, l.x1, l.y1}, false});
    return out;
}

}  // namespace

// Compares each layer in the gesture's document with the current one, so it has to run after the
// edit it judges. Drag steps use it for the cursor and move_release uses it to cancel; with no
// gesture open the answer is false.
bool move_not_allowed(const Session& s, std::span<const NodeId> moved) {
    auto tab = current_tab(s);
    if (!tab || !(*tab)->gesture) return false;
    const model::Document& before = *(*tab)->gesture->document;
    const model::Document& after = *(*tab)->document;
    for (NodeId id : moved)
        if (locked_instance_change(before, after, id)) return true;
    return false;
}

// Tries the targets in order of priority: edited text, shape handles, selection handles, frame
// labels, layers, and last the marquee. The first that claims the press ends the function, so a
// handle wins over the layer beneath it.
EngineResult<void> move_tool_press(Session& s, const CanvasPointerEvent& e) {
    auto found = current_tab(s);
    if (!found) return fail(found.error());
    DocumentTab& tab = **found;
    // A filled optional means the press was consumed, and its result is passed on even when it is
    // an error.
    if (auto handled = edited_text_press(s, e)) return *handled;
    // Pressing off the text being edited ends the edit.
    if (auto r = finish_text_edit(s); !r) return r;
    // Bound only after the text edit has ended, so that the rest of the press works on the
    // document that edit left behind.
    const model::Document& doc = *tab.document;
    const geom::Point p{e.x, e.y};

    if (auto handled = shape_handle_press(s, e)) return *handled;
    if (auto h = selection_handle_at(doc, tab.selection, p, e.zoom)) return handle_press(s, tab, e, *h);

    // A frame's name label picks the frame whatever lies under it.
    const auto label = hit_test_quads(doc, tab.page, s.tools.label_quads, p);
    const auto hit = label ? label : select_at_point(tab, doc, p, pixels(2, e.zoom));
    if (!hit) return start_marquee(s, tab, e);
    // Pressing the bare body of an unselected top-level frame that has children starts a marquee,
    // so its contents can be boxed in. Such a frame is picked by its label, with Cmd, or when it
    // is already selected; an empty one is picked directly.
    if (!label && !e.cmd && !contains(tab.selection, *hit)) {
        const model::NodeRecord n = model::node_by_id(doc, *hit);
        const bool top_level = n && n->parent && *n->parent == tab.page;
        const bool frame_like =
            n && (model::is_kind<model::Frame>(n->kind) || model::is_kind<model::Component>(n->kind) ||
                  model::is_kind<model::ComponentSet>(n->kind) || model::is_kind<model::Instance>(n->kind));
        // Frames carrying this plugin key are exempt from the marquee rule, so a press on their
        // body selects or drags them.
        const bool widget =
            n && model::is_kind<model::Frame>(n->kind) && n->plugin_data->count("brendosta.widget");
        if (top_level && frame_like && !n->children.empty() && !widget) return start_marquee(s, tab, e);
    }
    const NodeId target = label ? *label : model::click_selection_target(doc, *hit, tab.selection, e.cmd);
    // Has to be read before the selection changes, because afterwards the target is in it either
    // way. It marks a Shift-click that should take the layer out again.
    const bool was_selected = e.shift && contains(tab.selection, target);
    std::vector<NodeId> selection = tab.selection;
    // Shift only adds at the press. Removal waits for the release, so a Shift-drag that begins on
    // a selected layer still moves it.
    if (e.shift) {
        if (!contains(selection, target)) selection.push_back(target);
    } else if (!contains(selection, target)) {
        bool keep = false;
        // Pressing a layer nested in one of several selected layers keeps the selection, so that
        // all of them can be dragged. The point must lie within their common bounds and some
        // ancestor of the target must be selected.
        if (selection.size() >= 2) {
            const auto bounds = model::nodes_page_bounds(doc, selection);
            if (bounds && inside_bounds(*bounds, p)) {
                NodeId walk = target;
                // The step limit ends the walk even if the parent links formed a loop.
                for (std::size_t i = 0; i < 10001 && !keep; ++i) {
                    if (contains(selection, walk)) keep = true;
                    const model::NodeRecord n = model::node_by_id(doc, walk);
                    if (!n || !n->parent) break;
                    walk = *n->parent;
                }
            }
        }
        if (!keep) selection = {target};
    }
    set_selection(s, selection);
    // Built from the selection just set, not the one before the press. Locked layers are dropped
    // from the drag while the unlocked ones beside them still move, unless the pressed layer is
    // itself locked.
    std::vector<NodeId> movable;
    for (NodeId id : topmost_layers(doc, tab.selection))
        if (!locked_or_in_locked(doc, id)) movable.push_back(id);
    // No move state is stored on this path, so move_release cannot do the Shift removal later and
    // it happens here.
    if (locked_or_in_locked(doc, target) || movable.empty()) {
        if (was_selected) deselect(s, target);
        return {};
    }
    SnapContext snap = snap_context_for_moving(doc, tab.page, movable);
    // With Alt the originals stay where they are, so their own box becomes something the copies
    // can snap to. `b` is a copy because the call that takes it changes `snap`.
    if (e.alt && snap.moving) {
        const geom::Rect b = *snap.moving;
        add_box_candidates(snap, b);
        snap.boxes.pop_back();
    }
    if (auto r = begin_gesture(s, e.alt ? "Duplicate" : "Move"); !r) {
        if (was_selected) deselect(s, target);
        return r;
    }
    // Built before `snap` is moved into the state on the next statement. The drag steps share this
    // one index through the pointer instead of building it again for each pointer move.
    auto index = std::make_shared<const SnapIndex>(index_snap_context(snap));
    s.tools.interaction = MoveLayersState{
        std::move(snap), std::move(index), was_selected, target, std::move(movable), p, e.alt, false};
    // Whether the drag duplicates is fixed here by Alt at the press. Pressing Alt later only
    // switches on the distance lines.
    s.tools.cursor = {e.alt ? CursorKind::Copy : CursorKind::Default};
    return {};
}

// Recomputes the selection from the stored base on each step, so layers the rectangle no longer
// covers drop out again while those chosen before a Shift-press stay.
EngineResult<void> marquee_step(Session& s, const CanvasPointerEvent& e, const MarqueeState& m) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    // A NaN coordinate falls back to the start, which flattens the rectangle on that axis.
    // Otherwise the corners are sorted: start (50,80) and pointer (20,100) give 20, 80, 50, 100.
    const double x = std::isnan(e.x) ? m.start.x : e.x, y = std::isnan(e.y) ? m.start.y : e.y;
    const geom::Rect r{std::min(m.start.x, x), std::min(m.start.y, y), std::max(m.start.x, x),
                       std::max(m.start.y, y)};
    s.tools.overlay.marquee = r;
    MarqueeRequest req{r, MarqueeStart{m.inside, m.scope}, e.cmd, m.add, m.base};
    set_selection(s, marquee_select(*(*tab)->document, (*tab)->page, req));
    return {};
}

// The edit adds the whole offset since the press and makes its copies anew, so it relies on
// edit_with_undo handing it the document as it was when the gesture began. The state comes in by
// value; both the early exit and the successful end store it back to keep the drag going.
EngineResult<void> move_drag_step(Session& s, const CanvasPointerEvent& e, MoveLayersState st) {
    auto found = current_tab(s);
    if (!found) return fail(found.error());
    DocumentTab& tab = **found;
    geom::Vec2 d{e.x - st.start.x, e.y - st.start.y};
    // Distance times zoom gives screen pixels: at zoom 2 a move of 1 unit is 2 pixels and still a
    // click, 2 units is 4 and starts the drag. Once `moved` is set the test is skipped, so the
    // layers can be dragged back to where they began.
    if (!st.moved && std::hypot(d.x, d.y) * std::max(e.zoom, 0.000001) < 3) {
        s.tools.interaction = std::move(st);
        return {};
    }
    // Keeps the axis with the larger offset and zeroes the other: (30,-12) becomes (30,0). A tie
    // such as (10,10) goes to the vertical axis.
    if (e.shift) d = std::abs(d.x) > std::abs(d.y) ? geom::Vec2{d.x, 0} : geom::Vec2{0, d.y};
    std::vector<OverlayItem> guides;
    // Holding Cmd or Ctrl suspends object snapping for as long as the key is down.
    if (tab.view.snap_objects && !e.cmd && !e.ctrl) {
        SnapResult r = snap_moving_box(st.snap, d.x, d.y, pixels(5, e.zoom), st.snap_index.get());
        d.x += r.correction.x;
        d.y += r.correction.y;
        guides = std::move(r.items);
    }
    if (tab.view.snap_pixel && st.snap.moving) {
        // The moved box's corner lands on whole units of the snap space (the parent's when it is rotated).
        const geom::Affine& t = st.snap.transform;
        // Runs after object snapping, so whole units have the last word. With the box's left edge
        // at 10.3 and an offset of 5.4 the edge would land on 15.7; it is rounded to 16 and the
        // offset becomes 5.7.
        const geom::Vec2 local = t.inverse().apply(d);
        const double x0 = st.snap.moving->x0, y0 = st.snap.moving->y0;
        const geom::Vec2 rounded{std::round(x0 + local.x) - x0, std::round(y0 + local.y) - y0};
        d = t.apply(rounded);
    }
    if (!tab.gesture) return fail(Message{"no gesture in progress"});
    // The edit below writes to this by reference: for a duplicate it comes back holding the ids of
    // the copies, in the order of their sources.
    std::vector<NodeId> moved_ids = st.layers;
    const bool duplicate = st.duplicate;
    const NodeId page = tab.page;
    DropPlan plan;
    auto edit = [&](model::Document& doc) -> EngineResult<json::Json> {
        // Resets to the sources on each run, otherwise a second run would look for copies made by
        // the first.
        moved_ids = st.layers;
        if (duplicate) {
            for (NodeId& id : moved_ids) {
                const model::NodeRecord n = model::node_by_id(doc, id);
                if (!n || !n->parent) return fail(NoSuchNode{id});
                // The copy goes directly after its source among the siblings.
                const auto at = model::index_in_parent(doc, id);
                auto copy = duplicate_layer(doc, id, *n->parent, at ? std::optional(*at + 1) : std::nullopt);
                if (!copy) return fail(copy.error());
                id = *copy;
            }
        }
        if (auto r = place_moved_layers(doc, page, geom::Point{e.x, e.y}, d, moved_ids, plan); !r)
            return fail(r.error());
        return json::Json();
    };
    if (duplicate) {
        // The copies become the selection of the working copy.
        GestureServices services = default_gesture_services();
        auto r = edit_with_undo(s, edit, services);
        if (!r) return fail(r.error());
        // Possible only after the edit, which creates these ids. `st.layers` goes on naming the
        // sources, so move_release and move_drop_markers take the copies from the selection.
        set_selection(s, moved_ids);
    } else if (auto r = edit_with_undo(s, edit); !r) {
        return fail(r.error());
    }
    // The distance lines replace the snap guides and are measured in the edited document, where
    // the layers already stand at their new place.
    if (e.alt && !plan.auto_layout) guides = distance_guides(*tab.document, page, moved_ids);
    CanvasOverlay& o = s.tools.overlay;
    // Inside an auto-layout container the layout sets the position, so guides for the pointer's
    // offset would not match what is drawn.
    o.guides = plan.auto_layout ? std::vector<OverlayItem>{} : std::move(guides);
    // Reordering within the same stack shows no target; entering another one does. Without auto
    // layout a target shows only when the layers may change parent and the container is not the
    // page.
    const bool flag =
        plan.auto_layout ? plan.container != plan.first_parent : plan.considered && plan.container != page;
    o.drop_target = flag ? std::optional(plan.container) : std::nullopt;
    const CursorKind cursor = move_not_allowed(s, moved_ids) ? CursorKind::NotAllowed
                              : duplicate                    ? CursorKind::Copy
                                                             : CursorKind::Default;
    s.tools.cursor = {cursor};
    st.moved = true;
    s.tools.interaction = std::move(st);
    return {};
}

// Works from the document as the last drag step left it, not from the drop plan. The result stays
// empty until the drag has passed its threshold.
MoveDropMarkers move_drop_markers(const Session& s) {
    MoveDropMarkers out;
    const auto* st = std::get_if<MoveLayersState>(&s.tools.interaction);
    auto tab = current_tab(s);
    if (!st || !st->moved || !tab) return out;
    const model::Document& doc = *(*tab)->document;
    const std::vector<NodeId>& moved = st->duplicate ? (*tab)->selection : st->layers;
    if (moved.empty()) return out;
    // Layers that stay in their parent (absolute ones, in groups or an instance's content) are not
    // being placed; the drag lifts all others out of a stack unless it places them in one.
    for (NodeId id : moved) {
        const model::NodeRecord n = model::node_by_id(doc, id);
        if (!n || n->child_layout->absolute) return out;
    }
    const std::optional<NodeId> parent = model::node_by_id(doc, moved.front())->parent;
    if (!parent || group_like(doc, parent) || in_instance_content(doc, *parent)) return out;
    const model::NodeRecord c = model::node_by_id(doc, *parent);
    if (!c || !c->layout) return out;
    // Every mode but vertical, grid included, gets the upright line at the left.
    out.insert_line =
        insertion_marker(doc, moved, c->layout->mode == model::LayoutMode::vertical, c->layout->gap);
    const model::NodeRecord first = model::node_by_id(doc, moved.front());
    if (c->layout->mode != model::LayoutMode::grid || !first->child_layout->grid_column ||
        !first->child_layout->grid_row)
        return out;
    auto grid = layout::compute_grid_layout(doc, *parent);
    // The indices must lie inside the computed tracks; otherwise only the insertion line is
    // returned.
    const std::size_t col = *first->child_layout->grid_column, row = *first->child_layout->grid_row;
    if (!grid || col >= grid->columns.size() || row >= grid->rows.size()) return out;
    // The track centre is turned into page coordinates because grid_cell_at is given page points,
    // as it is with the pointer during the drag. A column from 120 to 220 gives 170 in the
    // container's own space.
    const geom::Point centre = model::node_transform_to_page(doc, *parent)
                                   .apply(geom::Point{(grid->columns[col].start + grid->columns[col].end) / 2,
                                                      (grid->rows[row].start + grid->rows[row].end) / 2});
    if (auto cell = placement::grid_cell_at(doc, *parent, centre.x, centre.y)) out.drop_cell = cell->bounds;
    return out;
}

// Ends a press as either a click or a drop. A click cancels the gesture and leaves no undo step; a
// drop may still change the parent, and is then checked and committed.
EngineResult<void> move_release(Session& s, const CanvasPointerEvent& e, MoveLayersState st,
                                std::optional<NodeId> drop_target) {
    if (!st.moved) {
        if (auto r = cancel_gesture(s); !r) return r;
        // A Shift-click on a selected layer removes it. Only a click without Shift, Cmd or Alt is
        // passed on to a widget.
        if (st.was_selected) {
            deselect(s, st.clicked);
        } else if (!e.shift && !e.cmd && !st.duplicate) {
            return canvas_widget_click(s, st.start, pixels(2, e.zoom));
        }
        return {};
    }
    auto found = current_tab(s);
    if (!found) return fail(found.error());
    DocumentTab& tab = **found;
    // Dropping into a frame without auto layout happens here; auto-layout containers took the layers
    // during the drag.
    const NodeId container = drop_target.value_or(tab.page);
    const std::vector<NodeId> moved = st.duplicate ? tab.selection : st.layers;
    const model::Document& doc = *tab.document;
    bool placed = false;
    // One layer with an auto-layout parent is enough to skip the drop below, as the drag has
    // already settled where the set belongs.
    for (NodeId id : moved) {
        const model::NodeRecord n = model::node_by_id(doc, id);
        const model::NodeRecord p = n && n->parent ? model::node_by_id(doc, *n->parent) : model::NodeRecord{};
        if (p && p->layout) placed = true;
    }
    const model::NodeRecord first =
        moved.empty() ? model::NodeRecord{} : model::node_by_id(doc, moved.front());
    if (!placed && first && first->parent != container && model::contains_node(doc, container) &&
        !in_instance_content(doc, container)) {
        // The moves are made on a copy that replaces the document only when all have succeeded, so
        // a refused move does not leave half the layers in the new parent.
        model::Document copy = document_copy(doc);
        bool changed = false;
        for (NodeId id : moved) {
            const model::NodeRecord n = model::node_by_id(copy, id);
            if (!n || !n->parent || *n->parent == container) continue;
            // Layers in a group or in an instance's content keep their parent even when others in
            // the set are dropped.
            if (group_like(copy, n->parent) || in_instance_content(copy, *n->parent)) continue;
            if (auto r = model::move_node(copy, id, container); !r) {
                // The drag so far still becomes its undo step; only the drop is refused.
                (void)end_gesture(s);
                return fail(engine_error_from_doc(r.error()));
            }
            changed = true;
        }
        if (changed) {
            // Needs both states, so it runs before the copy is turned into the snapshot. `doc`
            // refers to the old snapshot and is not used after the replacement.
            sync_document_after_edit(copy, doc);
            tab.document = make_snapshot(std::move(copy));
            ++tab.revision;
        }
    }
    // Checked after the drop so that it covers the drag and the new parent together; cancelling
    // drops both.
    if (move_not_allowed(s, moved)) return cancel_gesture(s);
    // Counted before the gesture ends, so that growth afterwards shows that the drag left an undo
    // step.
    const std::size_t steps = tab.history.undo.size();
    if (auto r = end_gesture(s); !r) return r;
    // A duplicate-drag is what the duplicate command repeats next: the sources and the copies it made.
    if (st.duplicate && !placed && tab.history.undo.size() > steps &&
        tab.selection.size() == st.layers.size())
        tab.last_duplicate = LastDuplicate{st.layers, tab.selection};
    return {};
}

// Turns the pointer into a new box or one scale factor and applies it to the transforms and sizes
// recorded at the press. Scale and Resize share the threshold, the snapping and the undo handling
// and differ only inside the edit.
EngineResult<void> resize_drag_step(Session& s, const CanvasPointerEvent& e, ResizeLayersState st) {
    auto found = current_tab(s);
    if (!found) return fail(found.error());
    DocumentTab& tab = **found;
    geom::Point p{e.x, e.y};
    if (!st.moved && std::hypot(p.x - st.start.x, p.y - st.start.y) * std::max(e.zoom, 0.000001) < 3) {
        s.tools.interaction = std::move(st);
        return {};
    }
    std::vector<OverlayItem> guides;
    std::vector<NodeId> ids;
    for (const ResizedLayer& l : st.layers)
        ids.push_back(l.id);
    if (tab.view.snap_objects && !e.cmd && !e.ctrl) {
        // Snaps against the gesture's document, so the targets hold still while the drag resizes
        // and reflows the working one.
        const SnapContext ctx = build_snap_context(tab.gesture ? *tab.gesture->document : *tab.document,
                                                   tab.page, ids, geom::Affine::identity());
        SnapResult r = snap_point(ctx, p, pixels(5, e.zoom));
        p.x += r.correction.x;
        p.y += r.correction.y;
        guides = std::move(r.items);
    }
    const geom::Affine& f = st.box.frame;
    // Rounding to whole page units makes sense only when the box's sides run along the page axes;
    // for a rotated box it would pull the handle off its line.
    if (!st.scale && tab.view.snap_pixel && std::abs(f.b) < 1e-7 && std::abs(f.c) < 1e-7)
        p = {std::round(p.x), std::round(p.y)};
    // In this frame the box spans 0 to `w` and 0 to `h`, whatever its rotation on the page.
    const geom::Point local = f.inverse().apply(p);
    const double w = st.box.width, h = st.box.height;
    const Handle handle{st.handle_kind, st.handle_index};
    auto edit = [&](model::Document& doc) -> EngineResult<json::Json> {
        // Scale uses one factor for both axes. The session's anchor counts in half sizes of the
        // box: column 0 is the left side, 1 the middle, 2 the right, and rows work the same way.
        if (st.scale) {
            // Scale about the anchor of the session (the centre with Alt).
            double ax = s.tools.scale_anchor_column * w / 2, ay = s.tools.scale_anchor_row * h / 2;
            if (e.alt) {
                ax = w / 2;
                ay = h / 2;
            }
            // The dragged handle's point in the box's frame.
            double hx = w / 2, hy = h / 2;
            // Corners are numbered clockwise from the top left and edges clockwise from the top,
            // so corner 3 is bottom left and edge 3 is left.
            const bool left = (handle.kind == 0 && (handle.index == 0 || handle.index == 3)) ||
                              (handle.kind == 1 && handle.index == 3);
            const bool right = (handle.kind == 0 && (handle.index == 1 || handle.index == 2)) ||
                               (handle.kind == 1 && handle.index == 1);
            const bool top =
                (handle.kind == 0 && handle.index <= 1) || (handle.kind == 1 && handle.index == 0);
            const bool bottom =
                (handle.kind == 0 && handle.index >= 2) || (handle.kind == 1 && handle.index == 2);
            if (left) hx = 0;
            if (right) hx = w;
            if (top) hy = 0;
            if (bottom) hy = h;
            // An anchor lying under the dragged handle would make the divisor below zero, so it
            // moves to the opposite side. For a 100 by 50 box with anchor and handle both at (0,0)
            // it becomes (100,50). An edge flips only its own axis, while a corner flips both even
            // if just one coincides.
            if (!e.alt) {
                if (handle.kind == 1) {
                    if ((top || bottom) && std::abs(ay - hy) <= 1e-9) ay = h - hy;
                    if ((left || right) && std::abs(ax - hx) <= 1e-9) ax = w - hx;
                } else if (std::abs(ax - hx) <= 1e-9 || std::abs(ay - hy) <= 1e-9) {
                    ax = w - hx;
                    ay = h - hy;
                }
            }
            std::optional<double> kx, ky;
            // The factor is the pointer's distance from the anchor divided by the handle's
            // distance from it.
            if ((left || right) && std::abs(hx - ax) > 1e-9) kx = (local.x - ax) / (hx - ax);
            if ((top || bottom) && std::abs(hy - ay) > 1e-9) ky = (local.y - ay) / (hy - ay);
            // The larger change wins. Box 100 by 50, anchor (0,0), bottom right corner dragged to
            // (150,60): the factors are 1.5 and 1.2, so 1.5 is used.
            std::optional<double> k = kx;
            if (!k || (ky && std::abs(*ky) > std::abs(*k))) k = ky;
            // With no usable factor, as for a box without extent, the step succeeds and changes
            // nothing.
            if (!k || !std::isfinite(*k)) return json::Json();
            // The limit applies to the size and keeps the sign, so dragging across the anchor
            // turns the layers over and does not collapse them to zero.
            const double kk = std::copysign(std::clamp(std::abs(*k), 0.01, 1000.0), *k);
            const geom::Point anchor = f.apply(geom::Point{ax, ay});
            for (const ResizedLayer& l : st.layers) {
                geom::Affine m = l.page_transform;
                const double sg = kk < 0 ? -1 : 1;
                // The matrix takes only the sign of the factor, which for a negative one is a half
                // turn; the size goes through scale_layer. The origin uses the signed factor: with
                // the anchor at 0, an origin at 100 and a factor of -2 it lands at -200.
                m = {m.a * sg,
                     m.b * sg,
                     m.c * sg,
                     m.d * sg,
                     anchor.x + kk * (m.e - anchor.x),
                     anchor.y + kk * (m.f - anchor.y)};
                if (auto r = scale_layer(doc, l.id, std::abs(kk)); !r) return fail(r.error());
                if (auto r = model::set_page_transform(doc, l.id, m); !r)
                    return fail(engine_error_from_doc(r.error()));
            }
            return json::Json();
        }
        bool keep = e.shift;
        // A layer's own proportion lock counts only when it is resized alone; in a larger
        // selection Shift alone decides.
        if (st.single) {
            const model::NodeRecord n = model::node_by_id(doc, st.layers.front().id);
            keep = keep || (n && n->constrain_proportions);
        }
        const geom::Rect r = handle_drag_delta(handle, local, w, h, keep, e.alt);
        // A side without extent keeps a ratio of 1 instead of dividing by zero. Dragging the left
        // edge of a 100 wide box in by 20 gives 0.8, and the map 20 + 0.8x sends 0 to 20 and
        // leaves 100 in place.
        const double sx = w > 1e-9 ? (r.x1 - r.x0) / w : 1, sy = h > 1e-9 ? (r.y1 - r.y0) / h : 1;
        // The box change as an affine map of the page.
        const geom::Affine box_change = f * geom::Affine{sx, 0, 0, sy, r.x0, r.y0} * f.inverse();
        for (const ResizedLayer& l : st.layers) {
            const geom::Affine m = box_change * l.page_transform;
            // The column lengths hold the stretch. It is moved out of the matrix into the width
            // and height, so a layer 50 wide with a length of 2 becomes 100 wide and its columns
            // return to unit length with their directions kept.
            const double ux = std::hypot(m.a, m.b), uy = std::hypot(m.c, m.d);
            const double mx = ux > 0 ? 1 / ux : 1, my = uy > 0 ? 1 / uy : 1;
            const geom::Affine placed{m.a * mx, m.b * mx, m.c * my, m.d * my, m.e, m.f};
            // The lower limit keeps a layer from reaching zero size when a handle is dragged onto
            // the opposite side.
            const double nw = std::max(l.width * ux, 0.01), nh = std::max(l.height * uy, 0.01);
            if (auto rr = model::set_page_transform(doc, l.id, placed); !rr)
                return fail(engine_error_from_doc(rr.error()));
            if (auto rr = resize_layer(doc, l.id, nw, nh); !rr) return fail(rr.error());
            // The dragged side must become fixed, or a hug or fill setting would override the new
            // size. A corner fixes both directions, an edge only its own.
            if (model::Node* n = model::node_mut(doc, l.id); n && st.single) {
                const bool corner = handle.kind == 0;
                const bool horizontal = handle.kind == 1 && (handle.index == 1 || handle.index == 3);
                if (corner || horizontal) n->child_layout->sizing_h = model::Sizing::fixed;
                if (corner || !horizontal) n->child_layout->sizing_v = model::Sizing::fixed;
                // Dragging a text's left or right edge sets the width and lets the height follow
                // the lines; other handles fix the box in both directions.
                if (auto* t = std::get_if<model::Text>(&n->kind))
                    (*t)->auto_resize =
                        horizontal ? model::TextAutoResize::height : model::TextAutoResize::none;
            }
        }
        return json::Json();
    };
    if (auto r = edit_with_undo(s, edit); !r) return fail(r.error());
    // Stored only after the edit has succeeded, so a failed step does not show guides for a
    // position the layers never took.
    s.tools.overlay.guides = std::move(guides);
    st.moved = true;
    s.tools.interaction = std::move(st);
    return {};
}

// Measures the turn from the press in degrees. Crossing the half-turn boundary does no harm: from
// 170 to -170 gives -340, the same as 20. With Shift the angle goes to the nearest multiple of 15,
// so 37 becomes 30 and 38 becomes 45.
EngineResult<void> rotate_drag_step(Session& s, const CanvasPointerEvent& e, const RotateLayersState& st) {
    double angle = (std::atan2(e.y - st.pivot.y, e.x - st.pivot.x) - st.start_angle) * 57.29577951308232;
    if (e.shift) angle = std::round(angle / 15) * 15;
    auto edit = [&](model::Document& doc) -> EngineResult<json::Json> {
        // All layers turn about the one pivot, so they keep their arrangement. The angle is
        // negated because rotate_layer_about counts the opposite way to atan2 in page coordinates.
        for (NodeId id : st.layers)
            if (auto r = rotate_layer_about(doc, id, st.pivot.x, st.pivot.y, -angle); !r)
                return fail(r.error());
        return json::Json();
    };
    if (auto r = edit_with_undo(s, edit); !r) return fail(r.error());
    return {};
}

}  // namespace brendosta::engine
