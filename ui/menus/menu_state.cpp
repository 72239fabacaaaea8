/*
 * Keeps the open submenus of one menu root and decides whether the pointer is still travelling
 * towards an open one. Each menu path has its own entry, created on first use by these functions.
 * submenu_hover_open supplies the open row's rectangle, from which menu_aim_update starts an aim;
 * that also needs open_panel_rect to be set. Opening another submenu clears both and the aim with
 * them.
 */
#include "ui/menus/menu_state.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace brendosta::ui {
namespace {

// The shared record keeps one copy in memory; callers change it in place through the handle.
std::shared_ptr<MenuState> handle(ui_support::WidgetMemory& memory, ui_support::WidgetId root) {
    return memory.shared<MenuState>(root);
}

bool inside_half_open(const ui_support::Rect& r, ui_support::Point p) {
    return p.x >= r.x0 && p.x < r.x1 && p.y >= r.y0 && p.y < r.y1;
}

float cross(ui_support::Point a, ui_support::Point b, ui_support::Point c) {
    return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

bool in_triangle(ui_support::Point p, ui_support::Point a, ui_support::Point b, ui_support::Point c) {
    const float d1 = cross(a, b, p), d2 = cross(b, c, p), d3 = cross(c, a, p);
    const bool neg = d1 < 0 || d2 < 0 || d3<0, pos = d1> 0 || d2 > 0 || d3 > 0;
    return !(neg && pos);
}

}  // namespace

MenuState& menu_state(ui_support::WidgetMemory& memory, ui_support::WidgetId root) {
    return *handle(memory, root);
}

// Removal names the shared pointer type, as that is what the memory holds. Don't use a reference
// from menu_state after this.
void menu_state_clear(ui_support::WidgetMemory& memory, ui_support::WidgetId root) {
    memory.remove<std::shared_ptr<MenuState>>(root);
}

void submenu_set_open(MenuState& state, const std::string& path, const std::optional<std::string>& open) {
    MenuEntry& e = state.entries[path];
    // Setting the same submenu again keeps its rectangles, aim and pending change.
    if (e.open == open) return;
    const std::optional<std::string> old = e.open;
    e.open = open;
    e.open_row_rect.reset();
    e.open_panel_rect.reset();
    e.aim_point.reset();
    e.pending = {};
    if (!old) return;
    // The slash keeps siblings apart: closing "File/Export" drops "File/Export/Images" but not
    // "File/Exports". `open` therefore has to be a full path, written like the keys.
    const std::string prefix = *old + "/";
    for (auto it = state.entries.begin(); it != state.entries.end();) {
        if (it->first == *old || it->first.starts_with(prefix))
            it = state.entries.erase(it);
        else
            ++it;
    }
}

bool submenu_hover_open(MenuState& state, const std::string& path, std::string_view submenu,
                        ui_support::Rect row) {
    MenuEntry& e = state.entries[path];
    if (!e.open || *e.open != submenu) return false;
    e.open_row_rect = row;
    return true;
}

// With no `submenu` given, any open one counts as another.
bool submenu_other_open(MenuState& state, const std::string& path,
                        const std::optional<std::string>& submenu) {
    const MenuEntry& e = state.entries[path];
    return e.open && e.open != submenu;
}

MenuAim menu_aim_update(MenuState& state, const std::string& path, std::uint64_t pass,
                        std::optional<ui_support::Point> pointer, double now) {
    MenuEntry& e = state.entries[path];
    // Runs once per pass, on the first call for this menu. A pending change is dropped if no row
    // set `hovered` since the last reset.
    if (e.last_pass != pass) {
        e.last_pass = pass;
        e.aiming = false;
        e.hover_base_time.reset();
        if (!e.hovered) e.pending = {};
        e.hovered = false;
    }
    if (!e.open) return {e.aiming, std::nullopt};
    if (!pointer || !e.open_panel_rect || e.open_panel_rect->contains(*pointer)) {
        e.aim_point.reset();
        return {};
    }
    const ui_support::Point p = *pointer;
    // Every position on the open row becomes the aim's new starting point.
    if (e.open_row_rect && inside_half_open(*e.open_row_rect, p)) {
        e.aim_point = p;
        e.aim_time = now;
        return {};
    }
    if (!e.aim_point) return {};
    const ui_support::Point a = *e.aim_point;
    if (std::hypot(p.x - a.x, p.y - a.y) > 1) {
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(a.x) || !std::isfinite(a.y)) {
            e.aim_point.reset();
            return {};
        }
        const ui_support::Rect& panel = *e.open_panel_rect;
        float edge;
        // If the panel lies above or below the starting point, there is no near edge to aim at.
        if (panel.x0 > a.x)
            edge = panel.x0;
        else if (panel.x1 < a.x)
            edge = panel.x1;
        else {
            e.aim_point.reset();
            return {};
        }
        // The 8 points above and below forgive a slanted path: from (100, 50) to a panel at x 200
        // and y 40, a move to (150, 42) still counts, as the upper side is at 41 there; without
        // them it would be at 45.
        if (in_triangle(p, a, {edge, panel.y0 - 8}, {edge, panel.y1 + 8})) {
            e.aim_point = p;
            e.aim_time = now;
            e.aiming = true;
            return {true, kMenuAimGrace};
        }
        e.aim_point.reset();
        return {};
    }
    const double since = now - e.aim_time;
    // The pointer rests: stopped at 5.0 and asked at 5.1, the aim has 0.2 left.
    if (since >= 0 && since < kMenuAimGrace) {
        e.aiming = true;
        return {true, e.aim_time + kMenuAimGrace - now};
    }
    e.aim_point.reset();
    // Hands on the time of the last aimed move, so a hover can count from there instead of from
    // now.
    e.hover_base_time = e.aim_time;
    return {};
}

}  // namespace brendosta::ui
