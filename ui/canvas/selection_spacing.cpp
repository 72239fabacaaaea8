/*
 * Lets the gaps between selected layers be changed by dragging on the canvas or through two number
 * fields, and lets a layer in a grid be dragged to another cell. The analysis of a selection is
 * cached in widget memory and shared by input, drawing and the fields until the tab, page,
 * document snapshot or selection changes. A press on a bar or grip opens an engine gesture and
 * stores a SpacingDrag. Later input calls load that drag, run a command when the value or target
 * changes, and store it back until the button is up, which ends the gesture. Drawing reads the
 * same drag and cache and runs no command.
 */
#include "ui/canvas/selection_spacing.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <compare>
#include <functional>
#include <unordered_map>

#include "engine/dispatcher.h"
#include "engine/history.h"
#include "model/node_geometry.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {
namespace {

using engine::SpacingAxis;
using ui_support::Colour;
using ui_support::Rect;

// Both keys are fixed, so widget memory holds one layout and one drag at a time whichever tab is
// active. That is why both records carry the tab's id.
constexpr std::string_view kLayoutId = "selection_spacing_layout";
constexpr std::string_view kDragId = "selection_spacing_drag";
constexpr Colour kReorderTarget{0x00, 0x87, 0x5F, 255};

// A handle in page space: where it sits and the gap it measures.
struct PageHandle {
    PagePoint at;
    // Start of the later group minus end of the earlier one, in page units; negative when the two
    // overlap along the axis.
    double gap = 0;
};

// The first four fields are the key: spacing_layout uses the rest again only while all four match
// the active tab and the ids asked for.
struct SpacingLayoutCache {
    // Compared in order, so the same layers selected in another order are analysed anew.
    std::vector<engine::NodeId> ids;
    engine::Snapshot document;
    engine::NodeId page = 0;
    std::uint64_t tab = 0;
    // Shared, so a caller can go on reading its analysis after this entry has been replaced.
    SharedSpacing spacing;
    // Derived from the same snapshot, so they hold as long as it does.
    std::vector<PageHandle> x_handles, y_handles;
    // Union of the selected layers' page bounds, none if no layer has bounds. Drawing tests the
    // pointer's nearness against it.
    std::optional<geom::Rect> bounds;
    // Null when the selection forms no grid. A grip's drag keeps a reference, so the cells of its
    // press outlast this entry.
    std::shared_ptr<const engine::GridLayout> grid;
};

// Serves both as the parameter name in arrange.spacing and as part of the field's widget id.
std::string_view axis_key(SpacingAxis a) {
    return a == SpacingAxis::x ? "horizontal" : "vertical";
}

engine::Cursor axis_cursor(SpacingAxis a) {
    return {engine::CursorKind::Resize, a == SpacingAxis::x ? 0.0 : 90.0};
}

// Handles are offered only to a plain Move tool on the design tab.
bool handles_allowed(const AppState& app, const engine::DocumentTab& tab) {
    // An interaction already under way, or a text or vector edit, rules the handles out.
    // check_spacing_drag applies the same test to a running drag and cancels it when the test
    // fails.
    return app.right_tab == RightTab::design && app.session.tools.current == engine::Tool::move &&
           std::holds_alternative<engine::IdleState>(app.session.tools.interaction) && !tab.text_edit &&
           !tab.vector_edit;
}

// Input works on a copy of the drag, so changes to `moved`, `last_sent` or the reorder target are
// lost unless the copy is stored again.
void store_drag(ui_support::WidgetMemory& memory, SpacingDrag drag) {
    memory.set(ui_support::key_id(kDragId), std::move(drag));
}
void remove_drag(ui_support::WidgetMemory& memory) {
    memory.remove<SpacingDrag>(ui_support::key_id(kDragId));
}

// The drag's tab by id, made active for the engine calls that act on the current tab.
struct ActiveTabScope {
    engine::Session& s;
    std::size_t saved;
    bool ok = false;
    // If no tab has this id, the active index stays as it was and `ok` stays false. Callers must
    // test `ok`, or their engine call would act on whichever tab is active.
    ActiveTabScope(engine::Session& session, std::uint64_t tab) : s(session), saved(session.active) {
        for (std::size_t i = 0; i < s.tabs.size(); ++i)
            if (s.tabs[i].id == tab) {
                s.active = i;
                ok = true;
            }
    }
    // What is restored is an index, so tabs must not be added or removed while the scope lives.
    ~ActiveTabScope() { s.active = saved; }
};

// The commands of a drag carry the ids of its press and say they come from a gesture, so the same
// tab, page and selection order and an open gesture are all required.
bool drag_still_valid(const AppState& app, const SpacingDrag& d) {
    const engine::DocumentTab* tab = active_tab(app);
    return tab && tab->id == d.tab && tab->page == d.page && tab->selection == d.ids && tab->gesture;
}

void run_spacing(AppState& app, SpacingDrag& d, double value) {
    auto r =
        engine::execute_command(app.session, "arrange.spacing", spacing_args(d.ids, axis_key(d.axis), value));
    // A refused value is not recorded, so the next pass with the same value sends it again and
    // reports the error again.
    if (r)
        d.last_sent = value;
    else
        set_status_owned(app, r.error().text());
}

}  // namespace

namespace {

// One handle per gap and per overlapping pair of extents across the axis, from the members' bounds.
using BoundsOf = std::function<std::optional<geom::Rect>(engine::NodeId)>;

// The analysis gives the groups and their order; the bounds come from `bounds_of`, so one routine
// serves both the cached boxes and the live ones read during a drag.
std::vector<PageHandle> page_handles(const BoundsOf& bounds_of, const engine::AxisAnalysis& analysis,
                                     SpacingAxis axis) {
    std::vector<PageHandle> out;
    const bool h = axis == SpacingAxis::x;
    // A member's range on the other axis: top to bottom for horizontal gaps, left to right for
    // vertical ones.
    struct Extent {
        double lo, hi;
    };
    struct Group {
        // The infinities let the first member with bounds set both edges. A group where none has
        // bounds keeps them, but its empty `across` list makes the loop below pass it over.
        double near = INFINITY, far = -INFINITY;
        std::vector<Extent> across;  // sorted by start
    };
    std::vector<Group> groups;
    groups.reserve(analysis.groups.size());
    for (const engine::SpacingGroup& g : analysis.groups) {
        Group& out_group = groups.emplace_back();
        for (engine::NodeId id : g.members)
            if (auto r = bounds_of(id)) {
                out_group.near = std::min(out_group.near, h ? r->x0 : r->y0);
                out_group.far = std::max(out_group.far, h ? r->x1 : r->y1);
                out_group.across.push_back(h ? Extent{r->y0, r->y1} : Extent{r->x0, r->x1});
            }
        // The sweep below moves forward through both lists and relies on this order.
        std::sort(out_group.across.begin(), out_group.across.end(),
                  [](const Extent& x, const Extent& y) { return x.lo < y.lo; });
    }
    for (std::size_t k = 0; k + 1 < groups.size(); ++k) {
        const std::vector<Extent>& a = groups[k].across;
        const std::vector<Extent>& b = groups[k + 1].across;
        if (a.empty() || b.empty()) continue;
        // For a first group ending at 100 and a second starting at 120, the gap is 20 and the
        // handle sits at 110.
        const double end = groups[k].far, start = groups[k + 1].near;
        const double gap = start - end, along = (end + start) / 2;
        // Walks both sorted lists together. With extents 0–50 and 60–100 on one side and 20–80 on
        // the other, the overlaps are 20–50 and 60–80, giving handles at 35 and 70.
        std::size_t i = 0, j = 0;
        while (i < a.size() && j < b.size()) {
            const double lo = std::max(a[i].lo, b[j].lo), hi = std::min(a[i].hi, b[j].hi);
            // Strict, so extents that merely touch edge to edge give no handle.
            if (hi > lo) {
                const double across = (lo + hi) / 2;
                out.push_back({h ? PagePoint{along, across} : PagePoint{across, along}, gap});
            }
            // The extent that ends first is passed, while the one reaching further stays to meet
            // the next.
            if (a[i].hi <= b[j].hi)
                ++i;
            else
                ++j;
        }
    }
    return out;
}

std::vector<SpacingHandle> to_screen_handles(const engine::ViewState& view, const ScreenRect& canvas,
                                             const std::vector<PageHandle>& handles, SpacingAxis axis) {
    std::vector<SpacingHandle> out;
    out.reserve(handles.size());
    // Half sizes of the area that takes the pointer: 10 by 24 for a horizontal gap, 24 by 10 for a
    // vertical one. They are in screen units, so zooming does not change how easy a bar is to hit.
    const float ax = axis == SpacingAxis::x ? 5.0f : 12.0f, ay = axis == SpacingAxis::x ? 12.0f : 5.0f;
    const ScreenMapping screen(view, {canvas.left, canvas.top});
    for (const PageHandle& p : handles) {
        const ScreenPoint c = screen(p.at);
        out.push_back({{c.x - ax, c.y - ay, c.x + ax, c.y + ay}, p.gap, c});
    }
    return out;
}

// A layer's grip: at its centre on screen, pressed within the hit radius. The grid's own boxes hold while
// its document is the tab's (the cache's case); during a drag the layers move, so `live` reads them anew.
struct Grip {
    engine::NodeId id = 0;
    ScreenPoint centre;
    // At most 8, and a quarter of the cell's shorter side once that side is below 32, so the grip
    // leaves the rest of a small layer free for ordinary presses.
    float hit = 0;
    Rect cell;  // the layer's current bounds on screen
};
std::vector<Grip> grips(const engine::ViewState& view, const ScreenRect& canvas, const model::Document& doc,
                        const engine::GridLayout& grid, bool live) {
    std::vector<Grip> out;
    out.reserve(grid.cells.size());
    const ScreenMapping screen(view, {canvas.left, canvas.top});
    for (const engine::BoundsRecord& cell : grid.cells) {
        const std::optional<geom::Rect> b = live ? model::node_page_bounds(doc, cell.id) : cell.box;
        if (!b) continue;
        const ScreenPoint a = screen({b->x0, b->y0});
        const ScreenPoint c = screen({b->x1, b->y1});
        const Rect r{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
        const float side = std::min(r.width(), r.height());
        // Written as a negated comparison so that a side that is not a number is dropped along
        // with the small ones.
        if (!(side >= kGripMinSide)) continue;
        out.push_back({cell.id, {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2}, std::min(8.0f, side / 4), r});
    }
    return out;
}

bool within(ScreenPoint a, ScreenPoint b, float radius) {
    const float dx = a.x - b.x, dy = a.y - b.y;
    return dx * dx + dy * dy <= radius * radius;
}

// Needs `d.reorder` to be set. The source stays the layer that was pressed, however often the
// target changes.
void run_reorder(AppState& app, SpacingDrag& d, engine::NodeId target, bool swap) {
    json::Json ids = json::Json::array();
    for (engine::NodeId id : d.ids)
        ids.push_back(json::json_uint(id));
    auto r = engine::execute_command(app.session, "arrange.reorder",
                                     json::Json{{"ids", std::move(ids)},
                                                {"source", json::json_uint(d.reorder->source)},
                                                {"target", json::json_uint(target)},
                                                {"swap", swap},
                                                {"fromGesture", true}});
    if (r) {
        // Recorded on success only: a refused target is tried again on the next pass, and the
        // outline drawn for the target stays at the last accepted place.
        d.reorder->last_target = target;
        d.reorder->last_swap = swap;
    } else {
        set_status_owned(app, r.error().text());
    }
}

// The cache for the selection, brought up to date.
const SpacingLayoutCache* layout_cache(const AppState& app, ui_support::WidgetMemory& memory,
                                       std::span<const engine::NodeId> ids) {
    (void)spacing_layout(app, memory, ids);
    // Points into widget memory, so it must not be kept past the next change of this entry.
    // Callers check it for null.
    return memory.find<SpacingLayoutCache>(ui_support::key_id(kLayoutId));
}

}  // namespace

SharedSpacing spacing_layout(const AppState& app, ui_support::WidgetMemory& memory,
                             std::span<const engine::NodeId> ids) {
    const engine::DocumentTab* tab = active_tab(app);
    // An empty analysis instead of null, so callers can read `x` and `y` without a check.
    if (!tab || !tab->document) return std::make_shared<engine::SelectionSpacing>();
    const ui_support::WidgetId id = ui_support::key_id(kLayoutId);
    if (const SpacingLayoutCache* c = memory.find<SpacingLayoutCache>(id);
        c && c->tab == tab->id && c->page == tab->page && c->document == tab->document &&
        std::equal(c->ids.begin(), c->ids.end(), ids.begin(), ids.end()))
        return c->spacing;
    SpacingLayoutCache fresh;
    fresh.ids.assign(ids.begin(), ids.end());
    fresh.document = tab->document;
    fresh.page = tab->page;
    fresh.tab = tab->id;
    fresh.spacing = std::make_shared<const engine::SelectionSpacing>(
        engine::selection_spacing_analysis(*tab->document, ids));
    // Each layer's bounds once, for both axes and the selection's box.
    std::unordered_map<engine::NodeId, std::optional<geom::Rect>> known;
    known.reserve(ids.size());
    // The analysis has already measured these layers; their boxes are taken over instead of being
    // worked out again.
    for (const engine::BoundsRecord& r : fresh.spacing->records)
        known.emplace(r.id, r.box);
    for (engine::NodeId id : ids) {
        auto it = known.find(id);
        // A layer without bounds is remembered as such too, so it is measured once.
        if (it == known.end()) it = known.emplace(id, model::node_page_bounds(*tab->document, id)).first;
        if (const std::optional<geom::Rect>& b = it->second)
            fresh.bounds = fresh.bounds ? fresh.bounds->union_with(*b) : *b;
    }
    // Falls back to the document for a group member that is neither in the records nor in `ids`.
    // It refers to locals of this call and must not outlive it.
    const BoundsOf lookup = [&](engine::NodeId id) -> std::optional<geom::Rect> {
        const auto it = known.find(id);
        return it != known.end() ? it->second : model::node_page_bounds(*tab->document, id);
    };
    if (fresh.spacing->x) fresh.x_handles = page_handles(lookup, *fresh.spacing->x, SpacingAxis::x);
    if (fresh.spacing->y) fresh.y_handles = page_handles(lookup, *fresh.spacing->y, SpacingAxis::y);
    if (auto grid = engine::detect_grid_layout(*tab->document, ids, *fresh.spacing))
        fresh.grid = std::make_shared<const engine::GridLayout>(std::move(*grid));
    // Taken before the move below, which leaves `fresh` without its pointer.
    SharedSpacing out = fresh.spacing;
    memory.set(id, std::move(fresh));
    return out;
}

// Goes around the cache: the groups are those the caller passes, while the bounds are read from
// the current document. During a drag the grouping of the press thus holds while the bars follow
// the layers.
std::vector<SpacingHandle> spacing_handles(const AppState& app, const ScreenRect& canvas,
                                           const engine::AxisAnalysis& analysis, SpacingAxis axis) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab || !tab->document) return {};
    const model::Document& doc = *tab->document;
    return to_screen_handles(
        tab->view, canvas,
        page_handles([&](engine::NodeId id) { return model::node_page_bounds(doc, id); }, analysis, axis),
        axis);
}

// Measures to cell centres on screen and does not ask whether the point lies inside a cell, so a
// pointer in the gap between cells still has a target. No cells give no result.
std::optional<engine::BoundsRecord> nearest_grid_cell(std::span<const engine::BoundsRecord> cells,
                                                      const engine::ViewState& view, const ScreenRect& canvas,
                                                      ScreenPoint at) {
    std::optional<engine::BoundsRecord> best;
    double best_d = 0;
    for (const engine::BoundsRecord& cell : cells) {
        const ScreenPoint c =
            doc_to_screen(view, {canvas.left, canvas.top},
                          {(cell.box.x0 + cell.box.x1) / 2, (cell.box.y0 + cell.box.y1) / 2});
        const double dx = double(c.x) - at.x, dy = double(c.y) - at.y, d = dx * dx + dy * dy;
        // Strictly less, so the earlier cell wins a tie. std::strong_order also gives NaN a place,
        // so the comparison is defined for odd coordinates too.
        if (!best || std::strong_order(d, best_d) < 0) {
            best = cell;
            best_d = d;
        }
    }
    return best;
}

// Returns a copy; changes to it take effect once it is stored again.
std::optional<SpacingDrag> spacing_drag_get(const ui_support::WidgetMemory& memory) {
    return memory.get<SpacingDrag>(ui_support::key_id(kDragId));
}

json::Json spacing_args(std::span<const engine::NodeId> ids, std::string_view key, double value) {
    json::Json list = json::Json::array();
    for (engine::NodeId id : ids)
        list.push_back(json::json_uint(id));
    json::Json out = json::Json::object();
    out["ids"] = std::move(list);
    // A value that is not finite, such as a gap divided by zero in a field, is sent as null, since
    // JSON has no number for it. The test comes before the clamp because clamping would turn
    // infinity into the largest spacing.
    out[std::string(key)] =
        std::isfinite(value) ? json::Json(std::clamp(value, -kMaxSpacing, kMaxSpacing)) : json::Json(nullptr);
    out["fromGesture"] = true;
    return out;
}

bool cancel_spacing_drag(AppState& app, ui_support::WidgetMemory& memory) {
    const std::optional<SpacingDrag> d = spacing_drag_get(memory);
    if (!d) return false;
    // The drag's tab may no longer be the active one, so the gesture is cancelled with that tab
    // made active for the moment. If it has been closed, dropping the record is all that happens,
    // and the result is still true.
    remove_drag(memory);
    ActiveTabScope scope(app.session, d->tab);
    if (scope.ok) (void)engine::cancel_gesture(app.session);
    return true;
}

void check_spacing_drag(AppState& app, ui_support::WidgetMemory& memory) {
    const std::optional<SpacingDrag> d = spacing_drag_get(memory);
    if (!d) return;
    const engine::DocumentTab* tab = active_tab(app);
    // The order matters: drag_still_valid fails when there is no active tab, so `*tab` is reached
    // only when there is one.
    if (!drag_still_valid(app, *d) || !handles_allowed(app, *tab)) cancel_spacing_drag(app, memory);
}

// A running drag claims the call wherever the pointer is. Otherwise grips are tried before bars,
// and the first one hit takes the pointer.
SpacingInput spacing_handles_input(AppState& app, ui_support::WidgetMemory& memory, const ScreenRect& canvas,
                                   const SpacingPointer& in) {
    SpacingInput out;
    if (std::optional<SpacingDrag> d = spacing_drag_get(memory)) {
        // Set before the validity check, so the pass that cancels a drag does not also hand its
        // pointer to something else.
        out.taken = true;
        if (!drag_still_valid(app, *d)) {
            cancel_spacing_drag(app, memory);
            return out;
        }
        if (d->reorder) {
            // Outside the canvas the target stays as it was and nothing is sent, so letting go
            // there keeps the last accepted order.
            const bool inside = in.at && in.at->x >= canvas.left && in.at->x <= canvas.right &&
                                in.at->y >= canvas.top && in.at->y <= canvas.bottom;
            if (inside) {
                // Once set, `moved` stays set, so coming back near the press still updates the
                // target. A plain click never sets it and ends its gesture with no command sent.
                if (std::hypot(in.at->x - d->press.x, in.at->y - d->press.y) >= kSpacingDragThreshold)
                    d->moved = true;
                // Uses the cells as they were at the press. With live bounds, a layer that had
                // just moved away would change which cell is nearest, and the target could flip
                // back and forth under a still pointer.
                const auto cell = d->reorder->grid ? nearest_grid_cell(d->reorder->grid->cells,
                                                                       active_tab(app)->view, canvas, *in.at)
                                                   : std::nullopt;
                const engine::NodeId target = cell ? cell->id : d->reorder->source;
                // A change of Ctrl alone is enough to send the command again, with the same target
                // and the other mode.
                if (d->moved && (target != d->reorder->last_target || in.ctrl != d->reorder->last_swap))
                    run_reorder(app, *d, target, in.ctrl);
            }
            out.cursor = engine::Cursor{engine::CursorKind::Grabbing, 0};
        } else if (in.at) {
            const float delta = d->axis == SpacingAxis::x ? in.at->x - d->press.x : in.at->y - d->press.y;
            if (std::abs(delta) >= kSpacingDragThreshold) d->moved = true;
            if (d->moved) {
                // Alt takes precedence when Shift is held as well.
                const double step = in.alt ? 0.1 : in.shift ? 10 : 1;
                // The floor keeps the division below defined at a zoom of zero.
                const double zoom = std::max(active_tab(app)->view.zoom, 1e-6);
                // Rounds the resulting gap, not the movement, so gaps land on multiples of the
                // step. A start of 13.4 dragged 30 at zoom 2 comes to 28.4, which gives 28, or 30
                // with Shift, before the clamp.
                const double value = std::clamp(std::round((d->start_gap + delta / zoom) / step) * step,
                                                -kMaxSpacing, kMaxSpacing);
                if (d->last_sent != value) run_spacing(app, *d, value);
            }
        }
        if (!d->reorder) out.cursor = axis_cursor(d->axis);
        // The pass that sees the button up has already applied its own pointer position above, so
        // the last movement is part of the gesture that is closed here.
        if (in.primary_down) {
            store_drag(memory, std::move(*d));
        } else {
            (void)engine::end_gesture(app.session);
            remove_drag(memory);
        }
        return out;
    }

    const engine::DocumentTab* tab = active_tab(app);
    if (!tab || !in.hovered || !in.at || in.pan_armed || !handles_allowed(app, *tab)) return out;
    if (tab->selection.size() < 2) return out;
    const std::vector<engine::NodeId> ids = tab->selection;
    const SpacingLayoutCache* cache = layout_cache(app, memory, ids);
    if (!cache) return out;
    // A press starts one undo step and the drag of the selection from here.
    const auto press = [&](SpacingDrag d, std::string_view label) {
        // If the gesture is refused no drag is stored, though the caller has already marked the
        // pointer as taken.
        if (!engine::begin_gesture(app.session, label)) return;
        // The same press must not go on to stretch a selection box while the layers are being
        // moved.
        app.selection_box.reset();
        d.ids = ids;
        d.press = *in.at;
        d.tab = tab->id;
        d.page = tab->page;
        store_drag(memory, std::move(d));
    };
    // The cached cell boxes can be used as they are, since the cache has just been matched to this
    // document.
    if (cache->grid && tab->document)
        for (const Grip& g : grips(tab->view, canvas, *tab->document, *cache->grid, false)) {
            if (!within(g.centre, *in.at, g.hit)) continue;
            out.taken = true;
            out.cursor = engine::Cursor{engine::CursorKind::Grab, 0};
            if (in.primary_pressed) {
                SpacingDrag d;
                // Source and last target both start as the pressed layer, without swap, so nothing
                // is sent until the target or Ctrl differs from that.
                d.reorder = ReorderGrip{cache->grid, g.id, g.id, false};
                press(std::move(d), tr("Reorder selection"));
            }
            return out;
        }
    // With Ctrl down the bars are not offered; the grips, where Ctrl means swap, have been tried
    // by now.
    if (in.ctrl) return out;
    const SharedSpacing spacing = cache->spacing;
    for (SpacingAxis axis : {SpacingAxis::x, SpacingAxis::y}) {
        const std::optional<engine::AxisAnalysis>& a = axis == SpacingAxis::x ? spacing->x : spacing->y;
        if (!a) continue;
        const auto handles = to_screen_handles(
            tab->view, canvas, axis == SpacingAxis::x ? cache->x_handles : cache->y_handles, axis);
        for (const SpacingHandle& h : handles) {
            if (!h.rect.contains({in.at->x, in.at->y})) continue;
            out.taken = true;
            out.cursor = axis_cursor(axis);
            if (in.primary_pressed) {
                SpacingDrag d;
                d.analysis = *a;
                d.axis = axis;
                // For equal gaps, a drag that still rounds to the present gap sends nothing. Mixed
                // gaps have no such value to start from.
                if (a->regular) d.last_sent = a->first_gap;
                // The gap of the bar that was pressed. With gaps of 10 and 30, dragging the second
                // by 5 at zoom 1 sends 35.
                d.start_gap = h.gap;
                press(std::move(d), tr("Spacing"));
            }
            return out;
        }
    }
    return out;
}

void draw_spacing_handles(OverlayContext& ctx, const AppState& app, ui_support::WidgetMemory& memory) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab) return;
    const std::optional<SpacingDrag> drag = spacing_drag_get(memory);
    // Stays null during a drag until the branch for an unmoved grip fills it, so code that can run
    // during a drag must not read it before then.
    const SpacingLayoutCache* cache = nullptr;
    if (!drag) {
        if (!handles_allowed(app, *tab) || tab->selection.size() < 2 || !ctx.pointer) return;
        cache = layout_cache(app, memory, tab->selection);
        if (!cache || !cache->bounds) return;
        const ScreenPoint a = doc_to_screen(tab->view, {ctx.canvas.left, ctx.canvas.top},
                                            {cache->bounds->x0, cache->bounds->y0});
        const ScreenPoint b = doc_to_screen(tab->view, {ctx.canvas.left, ctx.canvas.top},
                                            {cache->bounds->x1, cache->bounds->y1});
        // Bars and grips stay hidden until the pointer comes within this margin of the selection's
        // box. The margin is in screen units, so it is the same at every zoom.
        const Rect near{std::min(a.x, b.x) - kSpacingProximity, std::min(a.y, b.y) - kSpacingProximity,
                        std::max(a.x, b.x) + kSpacingProximity, std::max(a.y, b.y) + kSpacingProximity};
        if (!near.contains({ctx.pointer->x, ctx.pointer->y})) return;
    }
    // Bars and grips are a few shapes repeated at hundreds of places: stamped, the painter copies the
    // first one's vertices instead of working out each wide line and ring again. Runs of the same stamp go
    // to the painter together, in the order they are drawn.
    static const std::array<ui_support::WidgetId, 4> bar_keys{
        ui_support::keyed_number("spacing_bar", 0), ui_support::keyed_number("spacing_bar", 1),
        ui_support::keyed_number("spacing_bar", 2), ui_support::keyed_number("spacing_bar", 3)};
    // A stamp repeats the vertices of its key's first shape, so two looks must not share a key:
    // the hovered ring has a thicker line and needs its own.
    static const std::array<ui_support::WidgetId, 2> grip_keys{ui_support::keyed_number("spacing_grip", 0),
                                                               ui_support::keyed_number("spacing_grip", 1)};
    using Shape = std::function<void(ui_support::Painter&, ui_support::Point)>;
    std::vector<ui_support::Point> run;
    std::uint64_t run_key = 0;
    // Points into `bars` or `rings`, which therefore have to outlive the last flush.
    const Shape* run_shape = nullptr;
    const auto flush = [&] {
        if (!run.empty()) ctx.painter.stamps(run_key, run, *run_shape);
        run.clear();
    };
    const auto stamp = [&](std::uint64_t key, const Shape& shape, ui_support::Point at) {
        // A change of key sends the waiting run first, which keeps shapes of different looks in
        // the order they were asked for.
        if (!run.empty() && key != run_key) flush();
        run_key = key;
        run_shape = &shape;
        run.push_back(at);
    };
    const auto bar_shape = [](bool across, bool strong) -> Shape {
        return [across, strong](ui_support::Painter& p, ui_support::Point at) {
            const float w = strong ? 3.0f : 2.0f;
            if (across)
                p.line({at.x, at.y - 10}, {at.x, at.y + 10}, kSpacingPink, w);
            else
                p.line({at.x - 10, at.y}, {at.x + 10, at.y}, kSpacingPink, w);
        };
    };
    const std::array<Shape, 4> bars{bar_shape(false, false), bar_shape(false, true), bar_shape(true, false),
                                    bar_shape(true, true)};
    const auto grip_shape = [](bool hovered) -> Shape {
        return [hovered](ui_support::Painter& p, ui_support::Point at) {
            p.circle(at, kGripRadius, kSpacingPink, hovered ? 2.5f : 1.5f);
        };
    };
    const std::array<Shape, 2> rings{grip_shape(false), grip_shape(true)};
    auto draw_axis = [&](const std::vector<SpacingHandle>& handles, SpacingAxis axis) {
        for (const SpacingHandle& h : handles) {
            const bool hovered = ctx.pointer && h.rect.contains({ctx.pointer->x, ctx.pointer->y});
            const bool strong = hovered || drag;
            const ui_support::Point c{h.centre.x, h.centre.y};
            const std::size_t kind = (axis == SpacingAxis::x ? 2u : 0u) | (strong ? 1u : 0u);
            stamp(bar_keys[kind], bars[kind], c);
            if (!strong) continue;
            // The chip is painted directly, so the bars still waiting, its own among them, must go
            // out before it or they would cover it.
            flush();
            const ScreenPoint anchor =
                axis == SpacingAxis::x ? ScreenPoint{c.x, c.y - 22} : ScreenPoint{c.x + 18, c.y};
            draw_centered_chip(ctx, anchor, std::isfinite(h.gap) ? format_dimension(h.gap) : "");
        }
        flush();
    };
    // The grips: of the cached grid with no drag, of the press's grid during a grip's drag.
    const engine::GridLayout* grid =
        drag ? (drag->reorder ? drag->reorder->grid.get() : nullptr) : cache->grid.get();
    if (grid && tab->document) {
        for (const Grip& g : grips(tab->view, ctx.canvas, *tab->document, *grid, drag.has_value())) {
            const ui_support::Point c{g.centre.x, g.centre.y};
            // During a drag of a gap `grid` is null and this loop is not entered, so `reorder` is
            // set whenever `drag` is.
            if (drag && drag->reorder->source == g.id) {
                // The pressed layer's circle is not a stamp; the rings collected so far go first
                // to keep the drawing order.
                flush();
                ctx.painter.circle(c, kGripRadius, kSpacingPink, 0);
                continue;
            }
            const bool hovered = ctx.pointer && within(g.centre, *ctx.pointer, g.hit);
            stamp(grip_keys[hovered ? 1 : 0], rings[hovered ? 1 : 0], c);
        }
        flush();
    }
    if (drag && drag->reorder) {
        if (drag->moved) {
            // The place the dragged layer takes: the target's cell as it was at the press (the target itself
            // has moved on by then).
            if (grid)
                for (const engine::BoundsRecord& cell : grid->cells) {
                    if (cell.id != drag->reorder->last_target) continue;
                    const ScreenPoint a = doc_to_screen(tab->view, {ctx.canvas.left, ctx.canvas.top},
                                                        {cell.box.x0, cell.box.y0});
                    const ScreenPoint b = doc_to_screen(tab->view, {ctx.canvas.left, ctx.canvas.top},
                                                        {cell.box.x1, cell.box.y1});
                    ctx.painter.stroke_rect({std::min(a.x, b.x) - 3, std::min(a.y, b.y) - 3,
                                             std::max(a.x, b.x) + 3, std::max(a.y, b.y) + 3},
                                            kReorderTarget, 0, 2);
                }
            return;
        }
        // Before the grip moves, the gaps show as during a drag.
        cache = layout_cache(app, memory, drag->ids);
        if (!cache) return;
    } else if (drag) {
        // The bars follow the live result.
        draw_axis(spacing_handles(app, ctx.canvas, drag->analysis, drag->axis), drag->axis);
        return;
    }
    if (cache->spacing->x)
        draw_axis(to_screen_handles(tab->view, ctx.canvas, cache->x_handles, SpacingAxis::x), SpacingAxis::x);
    if (cache->spacing->y)
        draw_axis(to_screen_handles(tab->view, ctx.canvas, cache->y_handles, SpacingAxis::y), SpacingAxis::y);
}

// A relative entry is turned into an absolute gap first. Any change that is neither relative nor a
// set value does nothing.
void apply_spacing_field(AppState& app, std::span<const engine::NodeId> ids, SpacingAxis axis,
                         const engine::AxisAnalysis& analysis, const FieldChange& change) {
    const std::string_view key = axis_key(axis);
    if (const auto* rel = std::get_if<FieldRelative>(&change)) {
        double value = 0;
        if (!analysis.regular) {
            // Mixed gaps: an addition's amount is the new gap; the others have no one gap to act on.
            if (rel->operation != EntryOperation::add) return;
            value = rel->operand;
        } else {
            const double g = analysis.first_gap;
            // With a gap of 12, adding 4 gives 16 and multiplying by 2 gives 24. Any other
            // operation divides, so 4 gives 3; a zero divisor ends up as null in spacing_args.
            value = rel->operation == EntryOperation::add        ? g + rel->operand
                    : rel->operation == EntryOperation::multiply ? g * rel->operand
                                                                 : g / rel->operand;
        }
        run_ui_command(app, "arrange.spacing", spacing_args(ids, key, value));
        return;
    }
    const auto* set = std::get_if<FieldSet>(&change);
    if (!set) return;
    // A typed value is a single command and opens no gesture here.
    if (!set->from_drag) {
        run_ui_command(app, "arrange.spacing", spacing_args(ids, key, set->value));
        return;
    }
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab) return;
    // The first change of a drag opens the gesture and later ones find it open, so the whole drag
    // is undone in one step. If it cannot be opened, the value is not applied.
    if (!tab->gesture && !engine::begin_gesture(app.session, "Edit")) return;
    (void)engine::execute_command(app.session, "arrange.spacing", spacing_args(ids, key, set->value));
    // Comes after the command, so the final value still belongs to the gesture.
    if (set->drag_finished) (void)engine::end_gesture(app.session);
}

void selection_spacing_fields(ui_support::Ui& ui, AppState& app, ui_support::WidgetMemory& memory,
                              float height) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab || tab->selection.size() < 2) return;
    // Copied, because a change made through the first field can alter the tab before the second is
    // handled.
    const std::vector<engine::NodeId> ids = tab->selection;
    // Holding the shared analysis keeps it valid for both fields even if a command run between
    // them leads to a new one in the cache.
    const SharedSpacing spacing = spacing_layout(app, memory, ids);
    if (!spacing->x && !spacing->y) return;
    caption_row(ui, tr("Spacing"));
    // Half of the room left after 72, but at least 40: 272 gives fields 100 wide. The width is the
    // same when just one axis has a field.
    const float width = std::max((ui.available_width() - 72) / 2, 40.0f);
    // One strip, the fields side by side in its middle, inset like the panel's other rows.
    ControlRow row(ui, height);
    for (SpacingAxis axis : {SpacingAxis::x, SpacingAxis::y}) {
        const std::optional<engine::AxisAnalysis>& a = axis == SpacingAxis::x ? spacing->x : spacing->y;
        if (!a) continue;
        row.next(width);
        NumberFieldArgs args;
        const bool h = axis == SpacingAxis::x;
        args.label = LabelIcon{h ? Icon::DistributeH : Icon::DistributeV,
                               std::string(tr(h ? "Horizontal spacing" : "Vertical spacing"))};
        // Mixed gaps have no value to show, so the field stays blank and number_field_mixed
        // handles it below.
        args.has_value = a->regular;
        args.value = a->first_gap;
        args.width = width;
        args.step = 1;
        args.placeholder = std::string();
        // Built from the axis, so the two fields have separate ids and do not share editing state.
        const ui_support::WidgetId id = ui_support::keyed_pair("selection_spacing", axis_key(axis));
        const NumberFieldOutput o =
            a->regular ? number_field(ui, id, args) : number_field_mixed(ui, id, args);
        apply_spacing_field(app, ids, axis, *a, o.change);
    }
}

}  // namespace brendosta::ui
