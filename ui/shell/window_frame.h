#pragma once
// Pieces of the window's own frame: the resize zones along its border (the window has no system
// frame), the tab bar's host, where a dragged document tab lands, and the tab menu's entry that moves a
// tab into a window of its own.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "ui-support/native_window.h"
#include "ui-support/theme.h"
#include "ui-support/ui.h"

namespace brendosta::ui {

inline constexpr float kResizeZoneThickness = 5;
inline constexpr float kTabBarHeight = 40;
inline constexpr float kTabMenuWidth = 200;

enum class ResizeDirection { north, south, west, east, north_west, north_east, south_west, south_east };

struct ResizeZone {
    ui_support::Rect rect;
    ResizeDirection direction = ResizeDirection::north;
    bool operator==(const ResizeZone&) const = default;
};

// The eight zones in order (four edges, then four corners) for the window's rectangle; none while the
// window is maximized or full screen.
std::vector<ResizeZone> window_resize_zones(ui_support::Rect window, bool maximized_or_fullscreen);
// The zone under a point, for the window system's hit test.
std::optional<ResizeDirection> resize_zone_at(std::span<const ResizeZone> zones, ui_support::Point p);

// What the window system takes under the application's own frame, in the order tried: the resize zones
// (none while maximized or full screen), then the title bar's drag area.
std::vector<ui_support::FrameArea> own_frame_areas(ui_support::Rect window, bool maximized_or_fullscreen,
                                                   std::optional<ui_support::Rect> drag_area);
// The pointer's shape over a resize zone.
ui_support::WindowControl::Cursor resize_cursor(ResizeDirection direction);

// The tab bar's fill: token 26.
ui_support::Colour tab_bar_fill(const ui_support::ThemeTokens& tokens);

struct TabSlot {
    std::size_t index = 0;  // the tab's index
    ui_support::Rect rect;
};
struct TabDrop {
    std::size_t index = 0;  // where the dragged tab moves to
    float line_x = 0;       // the insertion line
    bool operator==(const TabDrop&) const = default;
};
// The tabs in display order, the dragged tab's index and the pointer's x; none without tabs.
std::optional<TabDrop> tab_drop_position(std::span<const TabSlot> tabs, std::size_t dragged, float x);

// The document tab's context menu body: "Open in new window"; the tab's index when it was chosen.
std::optional<std::size_t> tab_context_menu(ui_support::Ui& ui, std::size_t tab);

}  // namespace brendosta::ui
