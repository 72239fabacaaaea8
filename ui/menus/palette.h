#pragma once
// The command palette: what each tab lists for a query (recent entries, the commands grouped by their
// menus and ranked, the document's components and styles), what choosing an entry does, and the popup
// over the canvas: a query field that always has the keyboard, three tabs, the grouped rows with a
// highlight the arrows move, Enter and clicks to choose, Escape and a press outside to close.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/menus/context_menu.h"
#include "ui/menus/menu_rows.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

struct PaletteEntry {
    std::string key;  // "command:…", "plugin:…/…", "widget:…", "component:…", "style:…"
    std::string label;
    std::string detail;
    std::int64_t preview = -1;
    std::uint32_t badge = 0;  // a character drawn before the title, 0 for none
    bool operator==(const PaletteEntry&) const = default;
};

struct PaletteSection {
    std::string title;
    std::vector<PaletteEntry> entries;
    bool operator==(const PaletteSection&) const = default;
};

// The content of one tab for one query; empty sections are dropped.
std::vector<PaletteSection> palette_list(const AppState& app, std::string_view query, std::uint8_t tab);

// Puts the key first, drops its other copies and keeps the newest five.
void palette_recents_push(PaletteState& state, std::string key);

// Acts on a chosen key (its prefix decides; any other prefix does nothing).
void act_on_palette_key(AppState& app, std::string_view key);

// The highlight after this frame's movement, within the rows there are.
std::size_t palette_highlight(std::size_t highlight, std::int64_t movement, std::size_t rows);
// The row Enter picks: the highlighted index counted down through the groups.
std::optional<std::string> palette_pick(std::span<const PaletteSection> groups, std::size_t highlight);

inline constexpr float kPaletteWidth = 504, kPaletteHeight = 466;
inline constexpr float kPaletteBottomGap = 68;  // 12 + 24 + 24 + 8 above the canvas's bottom edge
inline constexpr float kPaletteListMax = 360;
inline constexpr float kPaletteRowHeight = 34;
inline constexpr float kPaletteGroupTitle = 32;  // 10 gap, title, 22 gap

// The palette's area for the canvas rectangle (left, top, right, bottom).
MenuRect palette_area(const std::array<float, 4>& canvas);

// The popup between frames.
struct PaletteHost {
    float scroll = 0;
    std::optional<std::pair<float, float>> last_pointer;
    bool opened_this_frame = false;
};

struct PaletteFrame {
    bool pointer_taken = false;
    bool keys_taken = false;  // while open, every key and typed text is the palette's
};

// One frame of the open palette: the query from typed text, the highlight, a choice, closing.
PaletteFrame palette_input(AppState& app, PaletteHost& host, const MenuInput& in,
                           std::span<const std::string> typed, const MeasureText& measure);
std::vector<MenuDrawStep> palette_drawing(const AppState& app, const PaletteHost& host, const MenuInput& in,
                                          const MeasureText& measure);

}  // namespace brendosta::ui
