#pragma once
// The rows every menu of the editor is made of: command rows with a shortcut and a check mark, submenu
// rows, separators and the popup frame around them. They are laid out and hit-tested here; the toolkit
// layer draws the steps they leave, so every menu looks and answers alike and the layout can be checked
// without a window.

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace brendosta::ui {

// Straight (not premultiplied) 8-bit colour.
struct Rgba {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
    bool operator==(const Rgba&) const = default;
};

// The theme's menu colours; these are the built-in ones used while no theme is stored.
struct MenuColors {
    Rgba fill{30, 30, 30, 255};
    Rgba text{255, 255, 255, 255};
    Rgba highlight{0, 135, 95, 255};
    Rgba dimmed{154, 154, 154, 255};
};

struct MenuRect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    // Bounds included; a NaN coordinate is outside.
    bool contains(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
    bool operator==(const MenuRect&) const = default;
};

// One thing to draw, in window points.
struct MenuDrawStep {
    enum class Kind { shadow, fill, line, text, check_mark, submenu_arrow, icon, up_arrow, down_arrow };
    Kind kind = Kind::fill;
    MenuRect rect;  // text: its top-left corner and size
    Rgba colour;
    float radius = 0;  // fill and shadow corners; the shadow's blur in `size`
    float size = 0;    // font size of a text
    std::string text;  // an icon: its name in the icon set
    float clip_x1 = std::numeric_limits<float>::infinity();  // a text is cut at this x
};

// The width and height of a text in the interface font at a size, points.
using MeasureText = std::function<std::pair<float, float>(std::string_view text, float size)>;

struct MenuRow {
    enum class Kind { item, submenu, separator };
    Kind kind = Kind::item;
    std::string label;
    std::string shortcut;  // as shown; empty for none
    bool enabled = true;
    bool checked = false;
    float indent = 0;
};

inline constexpr float kMenuRowHeight = 28;
inline constexpr float kMenuSeparatorHeight = 9;
inline constexpr float kMenuMinWidth = 240;
inline constexpr float kMenuMargin = 8;
inline constexpr float kMenuCorner = 13;
inline constexpr float kMenuShadowDrop = 4;  // the shadow sits this much lower than the menu
inline constexpr float kMenuRowCorner = 5;
inline constexpr float kMenuFontSize = 12;

// The width the row needs to show its texts.
// A text step centred on `centre_y`, measured at `size`, cut at `clip_x1`; nothing for an empty text.
void add_menu_text(std::vector<MenuDrawStep>& out, const MeasureText& measure, std::string_view text, float x,
                   float centre_y, float size, Rgba colour, float clip_x1);
float menu_row_width(const MenuRow& row, const MeasureText& measure);

struct MenuLayout {
    MenuRect area;               // the popup, its margins included
    std::vector<MenuRect> rows;  // one per row
    float needed = 0;            // the content width the widest row needs
};

// The rows top-down in a popup whose top-left corner is at (x, y), its content at least
// max(remembered, 240) wide and as wide as its widest row. `window` (width, height) keeps the popup
// inside the window when given.
MenuLayout layout_menu(std::span<const MenuRow> rows, float x, float y, float remembered,
                       const MeasureText& measure, std::optional<std::pair<float, float>> window);

// The row under the point that reacts to the pointer (not a separator).
std::optional<std::size_t> menu_row_at(std::span<const MenuRow> rows, const MenuLayout& layout, float x,
                                       float y);

// The frame, then each row; `highlighted` is the row drawn highlighted (a disabled one is not filled).
void draw_menu(std::vector<MenuDrawStep>& out, std::span<const MenuRow> rows, const MenuLayout& layout,
               std::optional<std::size_t> highlighted, const MenuColors& colors, const MeasureText& measure);

// Whether the pointer is on its way from an open submenu's row to the submenu: it last moved (by more
// than a point) inside the triangle from where it was to the submenu's near edge, less than 0.3 s ago.
struct SubmenuSafeZone {
    std::optional<std::pair<float, float>> previous;
    std::optional<double> qualified_at;
};
inline constexpr double kSafeZoneGrace = 0.3;
// The seconds of grace left while the pointer heads for the submenu, else none.
std::optional<double> heading_for_submenu(SubmenuSafeZone& zone, float x, float y, const MenuRect& submenu,
                                          double now);

// A submenu opens or closes once the pointer has rested on another row this long.
inline constexpr double kSubmenuHoverDelay = 0.15;
// The seconds left to wait for a hover that began at `since`; none once the delay has passed. A clock
// that went back waits the whole delay, no more.
std::optional<double> submenu_hover_wait(double since, double now);

}  // namespace brendosta::ui
