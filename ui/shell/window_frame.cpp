/*
 * Works out geometry for a window that draws its own frame. window_resize_zones cuts the border
 * into edge strips and corner squares; resize_zone_at searches them, and own_frame_areas hands the
 * same zones to the window system as hit areas. tab_drop_position decides where a dragged tab
 * lands. Nothing here keeps state between calls.
 */
#include "ui/shell/window_frame.h"

#include <algorithm>

#include "ui/widgets/widgets.h"

namespace brendosta::ui {

std::vector<ResizeZone> window_resize_zones(ui_support::Rect w, bool maximized_or_fullscreen) {
    if (maximized_or_fullscreen) return {};
    const float t = kResizeZoneThickness;
    using D = ResizeDirection;
    // The edges stop 5 short of each end, which leaves the ends to the corners: in an 800 by 600
    // window at the origin, north is (5, 0) to (795, 5) and north_west is (0, 0) to (5, 5).
    return {
        {{w.x0 + t, w.y0, w.x1 - t, w.y0 + t}, D::north},  {{w.x0 + t, w.y1 - t, w.x1 - t, w.y1}, D::south},
        {{w.x0, w.y0 + t, w.x0 + t, w.y1 - t}, D::west},   {{w.x1 - t, w.y0 + t, w.x1, w.y1 - t}, D::east},
        {{w.x0, w.y0, w.x0 + t, w.y0 + t}, D::north_west}, {{w.x1 - t, w.y0, w.x1, w.y0 + t}, D::north_east},
        {{w.x0, w.y1 - t, w.x0 + t, w.y1}, D::south_west}, {{w.x1 - t, w.y1 - t, w.x1, w.y1}, D::south_east},
    };
}

std::optional<ResizeDirection> resize_zone_at(std::span<const ResizeZone> zones, ui_support::Point p) {
    for (const ResizeZone& z : zones)
        if (z.rect.contains(p)) return z.direction;
    return std::nullopt;
}

std::vector<ui_support::FrameArea> own_frame_areas(ui_support::Rect window, bool maximized_or_fullscreen,
                                                   std::optional<ui_support::Rect> drag_area) {
    using H = ui_support::FrameHit;
    std::vector<ui_support::FrameArea> out;
    for (const ResizeZone& z : window_resize_zones(window, maximized_or_fullscreen)) {
        // The directions are declared in the same order as the hits after `drag`.
        const auto hit = static_cast<H>(static_cast<int>(z.direction) + 1);
        out.push_back({z.rect.x0, z.rect.y0, z.rect.x1, z.rect.y1, hit});
    }
    // Added last, so that where the drag area overlaps a resize zone the zone is tried first.
    if (drag_area) out.push_back({drag_area->x0, drag_area->y0, drag_area->x1, drag_area->y1, H::drag});
    return out;
}

ui_support::WindowControl::Cursor resize_cursor(ResizeDirection direction) {
    using C = ui_support::WindowControl::Cursor;
    using D = ResizeDirection;
    switch (direction) {
        case D::north:
        case D::south:
            return C::resize_vertical;
        case D::west:
        case D::east:
            return C::resize_horizontal;
        case D::north_west:
        case D::south_east:
            return C::resize_nwse;
        case D::north_east:
        case D::south_west:
            return C::resize_nesw;
    }
    return C::arrow;
}

ui_support::Colour tab_bar_fill(const ui_support::ThemeTokens& tokens) {
    return tokens[26];
}

std::optional<TabDrop> tab_drop_position(std::span<const TabSlot> tabs, std::size_t dragged, float x) {
    if (tabs.empty()) return std::nullopt;
    // Centres grow along the bar: the count of those left of the pointer is a partition point.
    const auto first_right = std::partition_point(
        tabs.begin(), tabs.end(), [x](const TabSlot& t) { return (t.rect.x0 + t.rect.x1) / 2 < x; });
    if (first_right != tabs.end()) {
        // The target counts places with the dragged tab taken out. With tabs 0, 1 and 2, each 100
        // wide from x 0, dragging 0 to x 170 finds tab 2 on the right: target 1, line at 200.
        // Dragging 2 to x 60 gives target 1, line at 100.
        const std::size_t target = first_right->index - (dragged < first_right->index ? 1 : 0);
        return TabDrop{target, first_right->rect.x0};
    }
    const TabSlot& last = tabs.back();
    // Right of every centre: dragging tab 0 there gives 2 in the same example.
    return TabDrop{last.index + (last.index < dragged ? 1 : 0), last.rect.x1};
}

std::optional<std::size_t> tab_context_menu(ui_support::Ui& ui, std::size_t tab) {
    if (menu_item(ui, ui_support::keyed_number("tab_open_in_new_window", tab), tr("Open in new window")))
        return tab;
    return std::nullopt;
}

}  // namespace brendosta::ui
