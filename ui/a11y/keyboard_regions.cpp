/*
 * Moves the keyboard focus between the four regions of a window and among the widgets inside one
 * region. Panels record their rectangles into `regions_now` while they draw; the next
 * `a11y_frame_pass` turns that record into `regions_last`, and hit tests, region walks and
 * candidate lists read only this finished frame. The pass then applies, in order, a pointer press,
 * a pending region request, Tab and Escape. The shared state is the `KeyboardNav` in widget memory
 * and the focused id under `kFocusKey`; the current region's name and whether the keyboard drives
 * the focus are mirrored in `app.settings`.
 */
#include "ui/a11y/keyboard_regions.h"

#include <algorithm>
#include <cmath>
#include <set>

#include <imgui.h>
#include <imgui_internal.h>

#include "base/ascii.h"
#include "ui/a11y/access_tree.h"
#include "ui/widgets/focus_nodes.h"

namespace brendosta::ui {
namespace {

using ui_support::Point;
using ui_support::Rect;
using ui_support::WidgetId;

const WidgetId kNavKey = ui_support::key_id("brendosta_keyboard_nav");
const WidgetId kFocusKey = ui_support::key_id("brendosta_focus");  // the toolkit's focused widget

// A NaN edge yields to the other value, so `pick(NaN, 12, true)` is 12; the result is NaN only
// when both are. Plain `std::min` would give a result that depends on the argument order.
float pick(float a, float b, bool low) {
    if (std::isnan(a)) return b;
    if (std::isnan(b)) return a;
    return low ? std::min(a, b) : std::max(a, b);
}

// The bottom edge is deliberately left out of the test: a point below the recorded rectangle still
// belongs to the column.
bool within_column(const std::optional<Rect>& r, Point p) {
    return r && p.x >= r->x0 && p.x <= r->x1 && p.y >= r->y0;
}

// +1 for the frame's first Tab, −1 for a Shift+Tab (no other modifier); none without either.
std::optional<int> tab_step(const ui_support::FrameInput& in) {
    for (const ui_support::InputEvent& e : in.keyboard)
        if (e.kind == ui_support::InputEvent::Kind::key && e.down && e.name == "Tab" && !e.ctrl && !e.alt &&
            !e.super)
            return e.shift ? -1 : 1;
    return std::nullopt;
}

// Applied to announced nodes only; the toolkit's own focus targets are taken without a role check.
bool focusable(AccessRole role) {
    return role != AccessRole::label && role != AccessRole::region && role != AccessRole::toolbar;
}

}  // namespace

std::optional<Region> parse_region(std::string_view name) {
    // The index becomes the enum value, so `kRegionNames` must keep the order of `Region`:
    // "Layers" matches index 1, which is `Region::layers`.
    for (std::size_t i = 0; i < kRegionNames.size(); ++i)
        if (base::ascii_iequal(name, kRegionNames[i])) return static_cast<Region>(i);
    return std::nullopt;
}

KeyboardNav& keyboard_nav(ui_support::WidgetMemory& memory) {
    return *memory.shared<KeyboardNav>(kNavKey);
}

void record_region(ui_support::WidgetMemory& memory, Region region, Rect rect) {
    std::optional<Rect>& slot = keyboard_nav(memory).regions_now.rects[static_cast<std::size_t>(region)];
    // The first rectangle is stored as given, NaN edges included; a later one can still replace
    // such an edge. Recording x 0..56 and then 50..200 gives 0..200.
    if (!slot) {
        slot = rect;
        return;
    }
    slot = Rect{pick(slot->x0, rect.x0, true), pick(slot->y0, rect.y0, true), pick(slot->x1, rect.x1, false),
                pick(slot->y1, rect.y1, false)};
}

void record_canvas_widget(ui_support::WidgetMemory& memory, WidgetId id) {
    keyboard_nav(memory).regions_now.canvas_id = id;
}

std::optional<Region> region_at(const RegionFrame& f, Point p) {
    const auto& r = f.rects;
    // The order settles overlaps. The columns reach below their rectangles, so they are tested
    // before the canvas: with layers ending at y 300, a point at y 500 in its x range is still
    // layers even where the canvas rectangle holds it.
    if (r[0] && r[0]->contains(p)) return Region::toolbar;
    if (within_column(r[1], p)) return Region::layers;
    if (within_column(r[3], p)) return Region::properties;
    if (r[2] && r[2]->contains(p)) return Region::canvas;
    return std::nullopt;
}

Region walk_regions(Region from, std::int32_t n, const RegionFrame& shown) {
    n = std::clamp<std::int32_t>(n, -4, 4);
    int r = static_cast<int>(from);
    // Fixed before `n` shrinks. The canvas counts even when it has no rectangle, so each step
    // finishes within one round of four and the limit never cuts a walk short.
    const int limit = 4 * std::max(std::abs(n), 1);
    for (int i = 0; i < limit && n != 0; ++i) {
        // Adding 4 keeps the index in 0..3 when walking backwards: from the toolbar, (0 − 1) % 4
        // is −1, which becomes 3, properties. A hidden region is passed without using up a step:
        // from properties with `n` 1 and no toolbar, the walk goes on to layers if shown.
        r = ((r + (n > 0 ? 1 : -1)) % 4 + 4) % 4;
        if (r == static_cast<int>(Region::canvas) || shown.rects[static_cast<std::size_t>(r)])
            n += n > 0 ? -1 : 1;
    }
    return static_cast<Region>(r);
}

std::vector<FocusItem> region_focus_candidates(ui_support::WidgetMemory& memory, Region region) {
    const KeyboardNav& nav = keyboard_nav(memory);
    if (!nav.regions_last.rects[static_cast<std::size_t>(region)]) return {};
    // With no canvas id recorded the id comparison holds for every widget, so nothing is excluded
    // by it.
    const auto inside = [&](WidgetId id, const Rect& b) {
        return b.width() > 0 && b.height() > 0 && id != nav.regions_last.canvas_id &&
               region_at(nav.regions_last, {(b.x0 + b.x1) / 2, (b.y0 + b.y1) / 2}) == region;
    };
    std::vector<FocusItem> out;
    // Only targets that passed `inside` are entered here, so a widget that is both laid out and
    // announced is listed once, in its layout place.
    std::set<WidgetId> seen;
    for (const ui_support::FocusTarget& t : ui_support::focus_targets(memory).last)
        if (inside(t.id, t.rect) && seen.insert(t.id).second) out.push_back({t.id, t.rect});
    std::vector<FocusItem> announced;
    for (const auto& [id, node] : nav.nodes_last)
        if (focusable(node.role) && !seen.contains(id) && inside(id, node.bounds))
            announced.push_back({id, node.bounds});
    // Rows are compared by exact top edge: nodes at (50, 10), (10, 10) and (0, 20) come out as 10,
    // 50, 0 by x.
    std::sort(announced.begin(), announced.end(), [](const FocusItem& a, const FocusItem& b) {
        return a.rect.y0 != b.rect.y0 ? a.rect.y0 < b.rect.y0 : a.rect.x0 < b.rect.x0;
    });
    out.insert(out.end(), announced.begin(), announced.end());
    return out;
}

void step_focus_in_region(AppState& app, ui_support::WidgetMemory& memory, Region region, int step) {
    const std::vector<FocusItem> candidates = region_focus_candidates(memory, region);
    if (const auto next = move_focus_in_region(candidates, memory.get<WidgetId>(kFocusKey), step))
        focus_widget(app, memory, *next);
}

void focus_region(AppState& app, ui_support::WidgetMemory& memory, Region region) {
    KeyboardNav& nav = keyboard_nav(memory);
    // Must be set before `focus_widget` runs, which reads the current region to decide whether to
    // set the scroll target.
    nav.current_region = region;
    nav.focus_visible = true;
    app.settings.focus_region = std::string(kRegionNames[static_cast<std::size_t>(region)]);
    app.settings.focus_by_keyboard = true;
    const auto clear = [&] { memory.remove<WidgetId>(kFocusKey); };
    // The canvas widget is kept out of the candidate lists, so its id is focused directly.
    if (region == Region::canvas) {
        if (nav.regions_last.canvas_id)
            memory.set(kFocusKey, *nav.regions_last.canvas_id);
        else
            clear();
        return;
    }
    const std::vector<FocusItem> candidates = region_focus_candidates(memory, region);
    const std::optional<WidgetId> preferred = region == Region::toolbar  ? nav.regions_last.toolbar_focus_id
                                              : region == Region::layers ? nav.regions_last.layers_focus_id
                                                                         : std::nullopt;
    // A remembered id counts only while it is still a candidate. Without any candidate the focus
    // is removed, so it does not stay on a widget of the region just left.
    if (preferred && std::any_of(candidates.begin(), candidates.end(),
                                 [&](const FocusItem& c) { return c.id == *preferred; }))
        focus_widget(app, memory, *preferred);
    else if (!candidates.empty())
        focus_widget(app, memory, candidates.front().id);
    else
        clear();
}

void focus_widget(AppState& app, ui_support::WidgetMemory& memory, WidgetId id) {
    memory.set(kFocusKey, id);
    // The right panel scrolls: its body brings the focused widget into view.
    if (keyboard_nav(memory).current_region == Region::properties) app.right_scroll_target = id;
    if (app.toolkit) app.toolkit->request_repaint(app.current_window);
}

// Window 0 needs only an open session tab; another window must also be listed in `app.windows` and
// hold a document of its own. An unknown window id keeps the keys closed.
bool region_keys_open(const AppState& app) {
    if (app.palette_open || app.home_shown) return false;
    if (app.session.tabs.empty()) return false;
    if (app.current_window == 0) return true;
    for (const WindowRecord& w : app.windows)
        if (w.id == app.current_window) return !w.documents.empty();
    return false;
}

void a11y_frame_pass(AppState& app, ui_support::WidgetMemory& memory, const ui_support::FrameInput& in) {
    KeyboardNav& nav = keyboard_nav(memory);
    nav.regions_last = std::move(nav.regions_now);
    // Moving from an optional leaves it engaged, so without this reset `record_region` would unite
    // the new frame's rectangles with the old ones.
    nav.regions_now = {};
    // Has to come before `start_accessibility_frame`, which begins the new frame's record.
    nav.nodes_last = std::move(accessibility_frame(memory).nodes);
    nav.tab_taken = false;
    ui_support::focus_targets(memory).rotate();
    start_accessibility_frame(memory);
    start_access_frame(memory);
    // The exchange clears the request even when the row was not drawn, so it is tried once and
    // cannot pull the focus back later.
    if (const auto back = std::exchange(nav.layer_focus_back, std::nullopt);
        back && nav.nodes_last.count(*back)) {
        nav.current_region = Region::layers;
        app.settings.focus_region = std::string(kRegionNames[static_cast<std::size_t>(Region::layers)]);
        focus_widget(app, memory, *back);
    }
    const bool pressed = std::any_of(in.pressed.begin(), in.pressed.end(), [](bool b) { return b; });
    if (pressed && in.pointer_x && in.pointer_y) {
        // Any button press hides the ring, also over a popup or outside the regions; only the
        // region change below depends on where it landed.
        nav.focus_visible = false;
        app.settings.focus_by_keyboard = false;
        // A press in a popup or a floating window changes no region.
        const ImGuiContext* g = ImGui::GetCurrentContext();
        const bool over_popup = g && g->HoveredWindow && (g->HoveredWindow->Flags & ImGuiWindowFlags_Popup);
        if (!over_popup)
            if (auto r = region_at(nav.regions_last, {*in.pointer_x, *in.pointer_y})) {
                nav.current_region = *r;
                app.settings.focus_region = std::string(kRegionNames[static_cast<std::size_t>(*r)]);
            }
    }
    if (!region_keys_open(app)) {
        // A request made while the keys are closed is discarded, so it does not fire once the
        // palette or home screen goes away.
        app.focus_move = {};
        return;
    }
    // Taken out before it is carried out, so it runs once. Either kind of request ends the pass,
    // and a Tab or Escape of the same frame is not handled here.
    const FocusMove pending = std::exchange(app.focus_move, FocusMove{});
    if (const auto* by = std::get_if<FocusByRegions>(&pending)) {
        focus_region(app, memory, walk_regions(nav.current_region, by->step, nav.regions_last));
        return;
    }
    if (const auto* to = std::get_if<FocusToRegion>(&pending)) {
        // An unknown name changes nothing, but the request is still used up.
        if (auto r = parse_region(to->name)) focus_region(app, memory, *r);
        return;
    }
    // Tab within a panel's region; a pop-up open or a layer being renamed keeps it. On the canvas Tab
    // stays the canvas's.
    if (const auto tab = tab_step(in); tab && nav.current_region != Region::canvas &&
                                       !app.left_panel.layer_rename &&
                                       !ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId)) {
        // Set whether or not the region has a candidate to move to.
        nav.tab_taken = true;
        nav.focus_visible = true;
        app.settings.focus_by_keyboard = true;
        step_focus_in_region(app, memory, nav.current_region, *tab);
    }
    const bool escape =
        std::any_of(in.keyboard.begin(), in.keyboard.end(), [](const ui_support::InputEvent& e) {
            return e.kind == ui_support::InputEvent::Kind::key && e.down && e.name == "Escape" && !e.ctrl &&
                   !e.alt && !e.super && !e.shift;
        });
    if (escape && nav.current_region != Region::canvas && !app.left_panel.layer_rename &&
        !ImGui::IsPopupOpen(nullptr, ImGuiPopupFlags_AnyPopupId) && !app.menus.main_menu_open &&
        !app.context_menu) {
        // With the ring showing, Escape moves the focus to the canvas too. After a click has
        // hidden it, only the current region changes: the focused widget stays as it was and the
        // ring stays hidden.
        if (nav.focus_visible) {
            focus_region(app, memory, Region::canvas);
        } else {
            nav.current_region = Region::canvas;
            app.settings.focus_region = "canvas";
        }
    }
}

}  // namespace brendosta::ui
