/*
 * Gathers the guides of the current page and its frames into one list, then finds, drags, measures
 * and paints them. guides_input runs the pointer side: a press stores a GuideDrag in the widget
 * memory, later calls refresh the preview from it, and the release turns the preview into a
 * command. paint_guides reads the same drag and preview, and returns the label chips, which
 * guide_under_pointer can test only after the caller has stored them with guide_chips_set.
 * Positions in the list serve as hover indexes, so both sides rely on the fixed order of
 * collect_guides.
 */
#include "ui/canvas/guides.h"

#include <algorithm>
#include <cmath>

#include "base/number_text.h"
#include "engine/canvas/canvas_steps.h"
#include "engine/canvas/distance_lines.h"
#include "engine/layers/layer_queries.h"
#include "model/hit_test.h"
#include "model/node_geometry.h"
#include "model/outlines.h"
#include "ui-support/input_queue.h"
#include "ui/canvas/canvas_input.h"
#include "ui/canvas/canvas_overlay.h"

namespace brendosta::ui {
namespace {

// collect_guides drops a frame guide whose mapped ends fail this, so it is neither painted nor
// hit.
bool finite(PagePoint p) {
    return std::isfinite(p.x) && std::isfinite(p.y);
}

// The page a layer is on, walking up a bounded number of parents.
std::optional<engine::NodeId> page_of(const model::Document& doc, const model::Node& layer) {
    const model::Node* n = &layer;
    // The limit ends the walk if parents form a loop. Running out of steps, a missing parent and a
    // root that is no page all give no page.
    for (std::size_t step = 0; step < engine::kMaxPageWalk && n; ++step) {
        if (std::holds_alternative<model::Page>(n->kind)) return n->id;
        if (!n->parent) return std::nullopt;
        n = doc.nodes.find(*n->parent);
    }
    return std::nullopt;
}

// Only the far side of the band is tested, so a pointer above or to the left of the canvas counts
// as on the ruler too.
bool in_band(float v, float edge) {
    return v < edge + kRulerBand;
}

// A top-level frame: frame-like, with only sections between it and its page.
bool top_level_frame(const model::Document& doc, const model::Node& n) {
    if (!model::is_frame_like(n.kind)) return false;
    const model::Node* up = n.parent ? doc.nodes.find(*n.parent) : nullptr;
    // Any parent other than a section settles the answer: a frame inside a frame or a group is not
    // top-level. A chain that breaks off or outlasts the limit counts as not top-level either.
    for (std::size_t step = 0; up && step < engine::kMaxPageWalk; ++step) {
        if (std::holds_alternative<model::Page>(up->kind)) return true;
        if (!std::holds_alternative<model::Section>(up->kind)) return false;
        up = up->parent ? doc.nodes.find(*up->parent) : nullptr;
    }
    return false;
}

// The top-level frame that holds a layer (the layer itself included).
std::optional<engine::NodeId> top_level_frame_of(const model::Document& doc, engine::NodeId id) {
    const model::Node* n = doc.nodes.find(id);
    // Each ancestor is tested in turn, starting with the layer. For a button in a card in a screen
    // frame, a nested frame fails because another frame lies above it, and the walk climbs on to
    // the outermost one.
    for (std::size_t step = 0; n && step < engine::kMaxPageWalk; ++step) {
        if (top_level_frame(doc, *n)) return n->id;
        n = n->parent ? doc.nodes.find(*n->parent) : nullptr;
    }
    return std::nullopt;
}

// The owner a new guide dropped at the page point goes to: the topmost layer there when it is a
// top-level frame, else the page.
engine::NodeId new_guide_owner(const model::Document& doc, engine::NodeId page, geom::Point p) {
    // The first hit that is not a section decides and the loop goes no further. Any such hit that
    // is not a top-level frame sends the guide to the page.
    for (const model::LayerHit& hit : model::layers_at_point(doc, page, p, 0)) {
        const model::Node* n = doc.nodes.find(hit.id);
        if (!n) break;
        if (std::holds_alternative<model::Section>(n->kind)) continue;  // look inside it
        return top_level_frame(doc, *n) ? n->id : page;
    }
    return page;
}

// With `whole` set 12.346 becomes 12, otherwise 12.35.
double round_offset(double v, bool whole) {
    return whole ? std::round(v) : std::round(v * 100) / 100;
}

// The "frame" parameter is added only when a frame owns the guide; a command without it concerns a
// guide of the page.
void run_guide_command(AppState& app, std::string_view id, json::Json params, engine::NodeId owner,
                       engine::NodeId page) {
    if (owner != page) params["frame"] = json::json_uint(owner);
    run_ui_command(app, id, std::move(params));
}

// JSON has no form for NaN or infinity, so they are written as null.
json::Json finite_or_null(double v) {
    return std::isfinite(v) ? json::Json(v) : json::Json(nullptr);
}

// The guide as a page axis and coordinate, for measuring; none for a frame turned off the quarter turns.
std::optional<std::pair<bool, double>> guide_on_page(const model::Document& doc, const GuidePreview& p,
                                                     engine::NodeId page) {
    if (p.owner == page) return std::pair{p.owner_vertical, p.offset};
    // The matrix maps x to a·x + c·y + e and y to b·x + d·y + f. A vertical guide keeps its local
    // x while y varies, so it stays straight up on the page when c is zero and lies level when d
    // is zero. After a quarter turn with b = 1, d = 0 and f = 50, a vertical guide at 20 becomes
    // the level line y = 70. When neither is near zero the line is slanted and has no single
    // coordinate.
    const geom::Affine m = engine::world_transform(p.owner, doc).second;
    std::optional<std::pair<bool, double>> out;
    if (p.owner_vertical) {
        if (std::abs(m.c) < 1e-7)
            out = std::pair{true, m.a * p.offset + m.e};
        else if (std::abs(m.d) < 1e-7)
            out = std::pair{false, m.b * p.offset + m.f};
    } else {
        // The same reasoning for a level guide, whose local x varies: b near zero keeps it level
        // on the page, a near zero turns it upright.
        if (std::abs(m.b) < 1e-7)
            out = std::pair{false, m.d * p.offset + m.f};
        else if (std::abs(m.a) < 1e-7)
            out = std::pair{true, m.c * p.offset + m.e};
    }
    if (out && !std::isfinite(out->second)) return std::nullopt;
    return out;
}

}  // namespace

// An empty list removes the entry instead of storing it, and guide_measure_get reads a missing
// entry as no lines.
void guide_measure_set(ui_support::WidgetMemory& memory, std::vector<engine::MeasureLine> lines) {
    if (lines.empty())
        memory.remove<std::vector<engine::MeasureLine>>(ui_support::key_id(kGuideMeasureId));
    else
        memory.set(ui_support::key_id(kGuideMeasureId), std::move(lines));
}
std::vector<engine::MeasureLine> guide_measure_get(const ui_support::WidgetMemory& memory) {
    return memory.get<std::vector<engine::MeasureLine>>(ui_support::key_id(kGuideMeasureId))
        .value_or(std::vector<engine::MeasureLine>{});
}

std::optional<std::size_t> guide_at_point(const AppState& app, const std::vector<GuideRef>& guides,
                                          const ScreenRect& canvas, ScreenPoint pointer) {
    // The search runs from the end because paint_guides draws in list order: where guides cross,
    // the one painted last is the one hit.
    for (std::size_t i = guides.size(); i-- > 0;) {
        const auto seg = guide_screen_segment(app, guides[i], canvas);
        if (!seg) continue;
        const double ax = seg->a.x, ay = seg->a.y;
        const double dx = seg->b.x - ax, dy = seg->b.y - ay;
        const double len2 = dx * dx + dy * dy;
        // t is the nearest place along the segment, held within its ends, so a pointer past an end
        // is measured to that end. For a segment from (0, 0) to (100, 0) and a pointer at (120,
        // 3), t is 1 and the distance about 20.2. A segment of almost no length keeps t at 0,
        // which avoids dividing by zero.
        double t = 0;
        if (len2 > 1e-6) t = std::clamp(((pointer.x - ax) * dx + (pointer.y - ay) * dy) / len2, 0.0, 1.0);
        const double d = std::hypot(pointer.x - (ax + t * dx), pointer.y - (ay + t * dy));
        if (d <= kGuideHitDistance) return i;
    }
    return std::nullopt;
}

// The lines are tried before the chips. A chip is matched back to the list by owner and index,
// since the chips were stored earlier and the list may have changed; one whose guide is gone
// matches nothing and the search goes on.
std::optional<std::size_t> guide_under_pointer(const AppState& app, const ui_support::WidgetMemory& memory,
                                               const std::vector<GuideRef>& guides, const ScreenRect& canvas,
                                               ScreenPoint pointer) {
    if (auto hit = guide_at_point(app, guides, canvas, pointer)) return hit;
    for (const GuideChip& chip : guide_chips_get(memory)) {
        const ScreenRect& r = chip.rect;
        if (pointer.x < r.left || pointer.x > r.right || pointer.y < r.top || pointer.y > r.bottom) continue;
        for (std::size_t i = 0; i < guides.size(); ++i)
            if (guides[i].owner == chip.owner && guides[i].index == chip.index) return i;
    }
    return std::nullopt;
}

std::optional<ScreenRect> draw_guide_label(ui_support::Painter& painter, ui_support::GalleyCache* galleys,
                                           float ppp, const AppState& app, const ScreenRect& canvas,
                                           const GuideRef& guide) {
    const auto seg = guide_screen_segment(app, guide, canvas);
    if (!seg) return std::nullopt;
    const std::string text = format_dimension(guide.position);
    ui_support::SharedGalley g;
    if (galleys) g = galleys->get(text, 10, {255, 255, 255, 255}, 0, ppp, ui_support::FontFamily::semibold);
    const float w = g ? g->width : 0, h = g ? g->height : 0;
    // A page guide's segment starts at the canvas edge, so its start is pushed past the ruler band
    // first and the chip appears beyond the ruler. The same holds for a frame guide that starts
    // off to the left or above.
    const float x = std::min(std::max(seg->a.x, canvas.left + kRulerBand), canvas.right) + 4;
    const float y = std::min(std::max(seg->a.y, canvas.top + kRulerBand), canvas.bottom) + 4;
    // The chip is 8 wider and 4 taller than the text, which sits 4 and 2 inside it. The returned
    // rectangle must match the painted one, because the pointer is tested against it.
    painter.fill_rect({x, y, x + w + 8, y + h + 4}, kGuideColour, 3);
    if (g) painter.galley(g, {x + 4, y + 2}, {255, 255, 255, 255});
    return ScreenRect{x, y, x + w + 8, y + h + 4};
}

GuideInput guides_input(AppState& app, ui_support::WidgetMemory& memory, const ScreenRect& canvas,
                        const GuidePointer& in) {
    GuideInput out;
    engine::DocumentTab* tab =
        app.session.active < app.session.tabs.size() ? &app.session.tabs[app.session.active] : nullptr;
    // With the rulers off guides take no input at all, just as paint_guides draws none.
    if (!tab || !tab->view.rulers) return out;
    const engine::Snapshot doc = engine::effective_snapshot(*tab);
    if (!doc) return out;
    const engine::NodeId page = tab->page;
    // This is a copy, so the release code below can still read the drag after it has been cleared
    // from the memory.
    const std::optional<GuideDrag> drag = guide_drag_get(memory);
    const std::vector<GuideRef> guides = collect_guides(app);

    // The layer Alt measures against, fixed at the press.
    auto reference_for = [&](std::optional<engine::NodeId> owner) -> std::optional<engine::NodeId> {
        // The first selected layer's top-level frame comes first, then the frame that owns the
        // guide. A page guide with nothing suitable selected gets no reference.
        if (!tab->selection.empty())
            if (auto f = top_level_frame_of(*doc, tab->selection.front())) return f;
        if (owner && *owner != page) return owner;
        return std::nullopt;
    };

    if (!drag) {
        if (!in.at) return out;
        const ScreenPoint p = *in.at;
        // The rulers are tested before the tool, so a new guide can be pulled out with any tool.
        // The top ruler gives a level guide and the left one a vertical guide.
        const bool top = in_band(p.y, canvas.top), left = in_band(p.x, canvas.left);
        if (top || left) {
            out.taken = true;
            if (top && left) return out;  // the corner square
            out.cursor = top ? GuideCursor::resize_vertical : GuideCursor::resize_horizontal;
            if (in.primary_pressed) {
                GuideDrag d;
                d.fresh = true;
                d.vertical = left;
                d.reference = reference_for(std::nullopt);
                guide_drag_set(memory, d);
            }
            return out;
        }
        // Guides already placed react only to the move tool, and not while text or a vector is
        // being edited, so the pointer stays free for those.
        if (app.session.tools.current != engine::Tool::move || tab->text_edit || tab->vector_edit) return out;
        const std::optional<std::size_t> hit = guide_under_pointer(app, memory, guides, canvas, p);
        if (!hit) return out;
        const GuideRef& g = guides[*hit];
        out.taken = true;
        if (auto seg = guide_screen_segment(app, g, canvas)) out.cursor = guide_drag_cursor(*seg);
        // Hovering claims the pointer and sets the cursor but changes nothing.
        if (!in.primary_pressed && !in.secondary_pressed) return out;
        // Both buttons select the guide first, before the menu opens or the drag is stored.
        run_guide_command(app, "guide.select", json::Json{{"index", json::json_uint(g.index)}}, g.owner,
                          page);
        if (in.secondary_pressed) {
            app.context_menu = AppState::ContextMenu{p.x, p.y, {}};
            return out;
        }
        // The starting offset is kept so that the release can tell a move from a plain click.
        // Whether this is a duplicate is settled here too: Alt pressed later in the drag only
        // measures.
        GuideDrag d;
        d.owner = g.owner;
        d.index = g.index;
        d.vertical = g.vertical;
        d.duplicate = in.alt;
        d.offset = g.position;
        d.reference = reference_for(g.owner);
        // The place and time of a touch start the long-press wait that the next calls check.
        if (in.touch) {
            d.touch_at = p;
            d.touch_since = in.now;
        }
        guide_drag_set(memory, d);
        return out;
    }

    // A drag runs: the preview where the guide would drop now.
    out.taken = true;
    // A finger held still on the guide opens the menu a secondary click would, and drags nothing.
    if (drag->touch_at && in.primary_down && in.at) {
        const ScreenPoint at = *drag->touch_at;
        // More than 3 points of travel makes it a drag: the stored touch is dropped so the wait is
        // not checked again, and this same call goes on to show the preview.
        if (std::hypot(in.at->x - at.x, in.at->y - at.y) > 3) {
            GuideDrag moved = *drag;
            moved.touch_at.reset();
            guide_drag_set(memory, moved);
        } else if (in.now - drag->touch_since >= ui_support::kLongTouchSeconds) {
            clear_guide_drag(memory);
            guide_measure_set(memory, {});
            app.context_menu = AppState::ContextMenu{at.x, at.y, {}};
            return out;
        } else {
            // A still finger may send no further events, so a repaint is asked for to have the
            // time checked again. No preview is shown while waiting.
            if (app.toolkit) app.toolkit->request_repaint(0);
            return out;
        }
    }
    std::optional<GuidePreview> preview;
    if (in.at) {
        double px = 0, py = 0;
        screen_to_page(tab->view, CanvasRect{canvas.left, canvas.top, canvas.right, canvas.bottom}, in.at->x,
                       in.at->y, px, py);
        // A new guide looks for its owner afresh on every call, following the layers under the
        // pointer. An existing guide keeps its owner even when dragged outside that frame.
        const engine::NodeId owner = drag->fresh ? new_guide_owner(*doc, page, {px, py}) : drag->owner;
        // `axis` is the direction in the owner's own coordinates. In a frame turned by a quarter,
        // where a is 0 and b is 1, a guide from the left ruler is stored as a level one, which
        // appears upright on the page.
        bool axis = drag->vertical;
        if (drag->fresh && owner != page) {
            // A frame turned nearer upright than level takes the other axis of its own.
            const geom::Affine m = engine::world_transform(owner, *doc).second;
            if (std::abs(m.b) > std::abs(m.a)) axis = !axis;
        }
        std::optional<double> offset;
        if (owner == page) {
            offset = axis ? px : py;
        } else if (doc->nodes.find(owner)) {
            // The pointer is taken back into the frame's coordinates, where offsets are stored; a
            // vertical guide uses the local x and a level one the local y. An owner no longer in
            // the document leaves the offset unset, so there is no preview.
            const geom::Affine inv = engine::world_transform(owner, *doc).second.inverse();
            const geom::Point local = inv.apply(geom::Point{px, py});
            offset = axis ? local.x : local.y;
        }
        if (offset && std::isfinite(*offset)) {
            GuidePreview pv;
            pv.owner = owner;
            pv.owner_vertical = axis;
            // Rounding happens in the preview, so the release stores exactly the offset that was
            // shown.
            pv.offset = round_offset(*offset, tab->view.snap_pixel);
            pv.vertical = axis;
            pv.position = pv.offset;
            if (owner != page) {
                // The node is known to exist here, since a frame's offset was set only after it
                // was found. The line spans the frame's full height or width and is mapped to the
                // page, so it turns with the frame.
                const model::Node* f = doc->nodes.find(owner);
                const geom::Affine m = engine::world_transform(owner, *doc).second;
                const geom::Point a = axis ? geom::Point{pv.offset, 0} : geom::Point{0, pv.offset};
                const geom::Point b =
                    axis ? geom::Point{pv.offset, f->height} : geom::Point{f->width, pv.offset};
                const geom::Point pa = m.apply(a), pb = m.apply(b);
                pv.line = std::pair{PagePoint{pa.x, pa.y}, PagePoint{pb.x, pb.y}};
            }
            preview = pv;
        }
    }
    // Alt measures the guide against the reference frame while the button is held.
    std::vector<engine::MeasureLine> lines;
    if (in.alt && in.primary_down && preview) {
        // Without a reference fixed at the press, the frame that would own the guide now is
        // measured, so a new guide pulled over a frame is measured against that frame.
        std::optional<engine::NodeId> measured = drag->reference;
        if (!measured && preview->owner != page) measured = preview->owner;
        if (measured)
            if (auto on_page = guide_on_page(*doc, *preview, page))
                lines = engine::guide_distance_lines(*doc, *measured, on_page->first, on_page->second);
    }
    // This runs even when no lines were found, so letting go of Alt removes the earlier ones.
    guide_measure_set(memory, std::move(lines));
    // When the pointer has no usable place the old preview is removed, or paint_guides would go on
    // drawing it.
    if (preview)
        guide_preview_set(memory, *preview);
    else
        memory.remove<GuidePreview>(ui_support::key_id("guide_preview"));
    // A new guide takes its cursor from the ruler it came from, an existing one from the direction
    // of its line on screen.
    if (drag->fresh) {
        out.cursor = drag->vertical ? GuideCursor::resize_horizontal : GuideCursor::resize_vertical;
    } else {
        for (const GuideRef& g : guides)
            if (g.owner == drag->owner && g.index == drag->index)
                if (auto seg = guide_screen_segment(app, g, canvas)) out.cursor = guide_drag_cursor(*seg);
    }
    // Everything below runs once, on the call where the button is found released.
    if (in.primary_down) {
        if (app.toolkit) app.toolkit->request_repaint(0);
        return out;
    }

    // Released: drop, move or remove by where the pointer is.
    clear_guide_drag(memory);
    guide_measure_set(memory, {});
    // A guide is discarded on the ruler it runs along: a level one on the top ruler, an upright
    // one on the left. For an existing guide the direction is read from its screen line, because a
    // turned frame can make a vertical guide run level.
    bool runs_level = !drag->vertical;
    if (!drag->fresh)
        for (const GuideRef& g : guides)
            if (g.owner == drag->owner && g.index == drag->index)
                if (auto seg = guide_screen_segment(app, g, canvas))
                    runs_level = std::abs(seg->b.x - seg->a.x) > std::abs(seg->b.y - seg->a.y);
    const bool on_ruler =
        in.at && (runs_level ? in_band(in.at->y, canvas.top) : in_band(in.at->x, canvas.left));
    // Only an existing guide that is being moved is removed. A new guide or a duplicate dropped on
    // the ruler just disappears, since nothing was added for it yet.
    if (on_ruler) {
        if (!drag->fresh && !drag->duplicate)
            run_guide_command(app, "guide.remove", json::Json{{"index", json::json_uint(drag->index)}},
                              drag->owner, page);
    } else if (preview) {
        bool found = false;
        for (const GuideRef& g : guides)
            if (g.owner == drag->owner && g.index == drag->index) found = true;
        // A press and release that leaves offset and owner as they were issues no command for an
        // existing guide, so a plain click only selects.
        const bool moved = !found || preview->offset != drag->offset || preview->owner != drag->owner;
        // A duplicate is added at the new place while its original stays untouched, as the drag
        // never changed the document.
        if (drag->fresh || (drag->duplicate && moved)) {
            run_guide_command(app, "guide.add",
                              json::Json{{"vertical", preview->owner_vertical},
                                         {"offset", finite_or_null(preview->offset)}},
                              preview->owner, page);
        } else if (moved) {
            // The guide keeps its owner and index; only the offset is sent.
            run_guide_command(app, "guide.move",
                              json::Json{{"index", json::json_uint(drag->index)},
                                         {"offset", finite_or_null(preview->offset)}},
                              drag->owner, page);
        }
    }
    if (app.toolkit) app.toolkit->request_repaint(0);
    return out;
}

// The page's guides come first, then those of its frames in depth-first order. Painting, hit order
// and hover positions all depend on this one sequence. A page guide carries no line, since it has
// no ends of its own.
std::vector<GuideRef> collect_guides(const AppState& app) {
    std::vector<GuideRef> out;
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab) return out;
    const engine::Snapshot& doc = engine::effective_snapshot(*tab);
    if (!doc) return out;
    const model::Node* page = doc->nodes.find(tab->page);
    if (!page) return out;
    if (const auto* p = std::get_if<model::Page>(&page->kind))
        for (std::size_t i = 0; i < p->guides.size(); ++i)
            out.push_back({GuideRef::Kind::page, std::nullopt, page->id, i, p->guides[i].offset,
                           p->guides[i].vertical});
    for (engine::NodeId id : engine::layers_depth_first(*doc)) {
        const model::Node* n = doc->nodes.find(id);
        if (!n || n->guides().empty() || !std::holds_alternative<model::Frame>(n->kind)) continue;
        // The walk covers the whole document, so layers of other pages, and layers with no page,
        // are left out here.
        if (page_of(*doc, *n) != page->id) continue;
        const geom::Affine m = engine::world_transform(id, *doc).second;
        for (std::size_t i = 0; i < n->guides().size(); ++i) {
            const model::Guide& g = n->guides()[i];
            // The ends are set in the frame's coordinates, then mapped to the page. A vertical
            // guide at 20 in a frame 300 high runs from (20, 0) to (20, 300) before the mapping.
            const geom::Point a = g.vertical ? geom::Point{g.offset, 0} : geom::Point{0, g.offset};
            const geom::Point b =
                g.vertical ? geom::Point{g.offset, n->height} : geom::Point{n->width, g.offset};
            const geom::Point pa = m.apply(a), pb = m.apply(b);
            const PagePoint la{pa.x, pa.y}, lb{pb.x, pb.y};
            if (!finite(la) || !finite(lb)) continue;
            // `i` counts within the owner's own list, which is the index the guide commands take.
            // Guides passed over above therefore do not shift the others.
            out.push_back({GuideRef::Kind::frame, std::make_pair(la, lb), id, i, g.offset, g.vertical});
        }
    }
    return out;
}

void guide_drag_set(ui_support::WidgetMemory& memory, GuideDrag drag) {
    memory.set(ui_support::key_id("guide_drag"), drag);
}
// An empty result means that no drag runs, and guides_input chooses between hovering and dragging
// by it.
std::optional<GuideDrag> guide_drag_get(const ui_support::WidgetMemory& memory) {
    return memory.get<GuideDrag>(ui_support::key_id("guide_drag"));
}
void guide_preview_set(ui_support::WidgetMemory& memory, GuidePreview preview) {
    memory.set(ui_support::key_id("guide_preview"), preview);
}
std::optional<GuidePreview> guide_preview_get(const ui_support::WidgetMemory& memory) {
    return memory.get<GuidePreview>(ui_support::key_id("guide_preview"));
}
// The drag and its preview go together, or a preview would stay painted after the drag. The
// measuring lines are kept under another key and have to be cleared separately.
void clear_guide_drag(ui_support::WidgetMemory& memory) {
    memory.remove<GuideDrag>(ui_support::key_id("guide_drag"));
    memory.remove<GuidePreview>(ui_support::key_id("guide_preview"));
}

// In the frame of the release this belongs after guides_input: clearing the drag first would lose
// the drop.
void end_guide_drag_on_release(ui_support::WidgetMemory& memory, bool any_button_held) {
    if (!any_button_held) clear_guide_drag(memory);
}

std::optional<ScreenSegment> guide_screen_segment(const AppState& app, const GuideRef& guide,
                                                  const ScreenRect& canvas) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab) return std::nullopt;
    const ScreenPoint origin{canvas.left, canvas.top};
    // A frame guide already has its ends in page coordinates, so only the view is applied. It is
    // not cut to the canvas and may lie outside it.
    if (guide.line) {
        return ScreenSegment{doc_to_screen(tab->view, origin, guide.line->first),
                             doc_to_screen(tab->view, origin, guide.line->second)};
    }
    // A page guide runs across the whole canvas.
    const ScreenPoint at = doc_to_screen(tab->view, origin, PagePoint{guide.position, guide.position});
    if (guide.vertical) return ScreenSegment{{at.x, canvas.top}, {at.x, canvas.bottom}};
    return ScreenSegment{{canvas.left, at.y}, {canvas.right, at.y}};
}

GuideCursor guide_drag_cursor(const ScreenSegment& s) {
    double angle = std::atan2(static_cast<double>(s.b.y) - s.a.y, static_cast<double>(s.b.x) - s.a.x) * 180 /
                   3.14159265358979323846;
    if (!std::isfinite(angle)) angle = 0;
    // A line has no direction, so angles are folded into 0 to 180 and then split into four sectors
    // of 45 degrees centred on 0, 45, 90 and 135. A level line gives sector 0 and the vertical
    // cursor, an upright one sector 2 and the horizontal cursor. At 170 degrees the sum gives 4,
    // which the remainder turns back into 0.
    angle = std::fmod(angle, 180.0);
    if (angle < 0) angle += 180;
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
    // While a drag runs hovering is ignored, so other guides passed on the way do not light up.
    // The tab's selected guide is emphasised in either case.
    if (drag) {
        if (drag->owner == guide.owner && drag->index == guide.index) return true;
    } else if (hovered && *hovered == position_in_list) {
        return true;
    }
    const engine::DocumentTab* tab = active_tab(app);
    return tab && tab->guide && tab->guide->first == guide.owner && tab->guide->second == guide.index;
}

// Kept between calls for guide_under_pointer; storing an empty list clears chips that are no
// longer painted.
void guide_chips_set(ui_support::WidgetMemory& memory, std::vector<GuideChip> chips) {
    memory.set(ui_support::key_id("guide_chips"), std::move(chips));
}
std::vector<GuideChip> guide_chips_get(const ui_support::WidgetMemory& memory) {
    return memory.get<std::vector<GuideChip>>(ui_support::key_id("guide_chips"))
        .value_or(std::vector<GuideChip>{});
}

std::vector<GuideChip> paint_guides(ui_support::Painter& painter, const AppState& app,
                                    const ui_support::WidgetMemory& memory, const ScreenRect& canvas,
                                    std::optional<std::size_t> hovered, ui_support::GalleyCache* galleys,
                                    float ppp) {
    std::vector<GuideChip> chips;
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab || !tab->view.rulers) return chips;
    const std::optional<GuideDrag> drag = guide_drag_get(memory);
    const std::vector<GuideRef> guides = collect_guides(app);
    // The dragged guide is still drawn at its old place, emphasised, because the document changes
    // only on release.
    for (std::size_t i = 0; i < guides.size(); ++i) {
        const auto seg = guide_screen_segment(app, guides[i], canvas);
        if (!seg) continue;
        const bool strong = guide_emphasised(app, guides[i], drag, hovered, i);
        painter.line({seg->a.x, seg->a.y}, {seg->b.x, seg->b.y}, kGuideColour, strong ? 2.0f : 1.0f);
    }
    // The chips over every line, so no line crosses a chip.
    for (std::size_t i = 0; i < guides.size(); ++i)
        if (guide_emphasised(app, guides[i], drag, hovered, i))
            if (auto r = draw_guide_label(painter, galleys, ppp, app, canvas, guides[i]))
                chips.push_back(GuideChip{guides[i].owner, guides[i].index, *r});
    // The preview is painted last, over lines and chips. One with a line belongs to a frame and is
    // drawn between its ends; one without runs across the canvas. Its index of 0 is only a filler.
    if (auto preview = guide_preview_get(memory)) {
        const GuideRef ref{preview->line ? GuideRef::Kind::frame : GuideRef::Kind::page,
                           preview->line,
                           preview->owner,
                           0,
                           preview->position,
                           preview->vertical};
        if (auto seg = guide_screen_segment(app, ref, canvas))
            painter.line({seg->a.x, seg->a.y}, {seg->b.x, seg->b.y}, kGuideColour, 1.0f);
        // The chip reads the offset in the owner's coordinates, as the drop will store it.
        GuideRef owned = ref;
        owned.position = preview->offset;
        // The returned rectangle is not added to the chips, as the preview is not yet a guide in
        // the list that the pointer could find.
        draw_guide_label(painter, galleys, ppp, app, canvas, owned);
    }
    return chips;
}

}  // namespace brendosta::ui
