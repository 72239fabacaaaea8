#pragma once
// The document tabs of the title bar: what a tab shows (unsaved, in a live session), how wide it wants
// to be, how the bar shares its room when the tabs don't fit (shrinking evenly to 96, then an overflow
// button), the slide-in of a new tab, and what a released drag does (tear off, reorder, nothing).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/session.h"
#include "json/value.h"
#include "ui-support/painter.h"

namespace brendosta::ui {

enum class TabLiveState : std::uint8_t { none, private_online, shared };
enum class WindowChrome : std::uint8_t { native, custom, custom_system_buttons };

inline constexpr float kTabMinWidth = 96;
inline constexpr float kTabHeight = 40;
inline constexpr float kTabOverflowWidth = 32;
inline constexpr float kTabCloseWidth = 32;
inline constexpr float kPresentationTabWidth = 128;
inline constexpr float kWindowButtonWidth = 46;
inline constexpr float kHomeTabWidth = 44;
inline constexpr float kTearOffDistance = 80;
inline constexpr float kTabDropBand = 12;
inline constexpr double kTabAppearSeconds = 0.18;

// Live: the tab's live entry runs and is bound to it; private: an online file nobody else was given.
TabLiveState tab_live_state(const engine::Session& s, std::size_t index);
// The width a tab asks for: 64 + 7.2 per character, 18 more with a live badge (and 12 more then when
// it has unsaved changes), within 120…220.
float tab_width(std::string_view name, bool live, bool dirty);
std::vector<float> tab_widths(const engine::Session& s, std::span<const std::size_t> indices);
// The name's room in a tab of width w.
float tab_name_width(float w, bool live, bool dirty);
// "{name}", "{name}, in a live session" or "{name}, online, open only to you", translated.
std::string tab_accessible_name(std::string_view name, TabLiveState live);
// One {"live", "name"} object per tab, "live" being "private", "shared" or null.
json::Json tab_report_entries(const engine::Session& s);

struct TabBarInput {
    ui_support::Rect bar;
    WindowChrome chrome = WindowChrome::native;
    std::vector<float> widths;          // natural widths of the window's tabs, in tab order
    std::optional<std::size_t> active;  // the active tab's position among them
    bool presentation = false;          // a presentation is shown or put aside
};

struct TabBarLayout {
    float right = 0;  // R: the bar's right end before the window buttons
    ui_support::Rect home;
    float room = 0;  // A
    bool overflow = false;
    std::size_t first = 0;               // s: the first tab shown
    std::vector<ui_support::Rect> tabs;  // the shown tabs, from `first` on
    std::optional<ui_support::Rect> overflow_button;
    std::optional<ui_support::Rect> presentation_tab;
    ui_support::Rect new_file;
    ui_support::Rect theme;
    std::vector<ui_support::Rect> window_buttons;  // minimise, maximise, close (custom chrome)
    std::optional<ui_support::Rect> drag_area;
};
TabBarLayout layout_tab_bar(const TabBarInput& in);
// Widths cut evenly (none below 96) until they fit the room.
std::vector<float> shrink_tab_widths(std::vector<float> widths, float room);

// The slide of a tab `q` of the way in: −28·(1 − q)².
float tab_slide(float q);
// Which tabs appeared in the last 0.18 s; tabs there at the first update never slide.
struct TabMotion {
    std::vector<std::uint64_t> shown;
    bool initialised = false;
    std::vector<std::pair<std::uint64_t, double>> appearing;  // document id, start time
};
void tab_motion_update(TabMotion& motion, std::span<const std::uint64_t> ids, double now, bool reduced);
// The progress of the tab's slide, 1 when it is not appearing.
float tab_appear_progress(const TabMotion& motion, std::uint64_t id, double now);

struct TabTearOff {
    std::optional<ui_support::Point> position;  // the new window's top-left on screen
};
struct TabDropHere {};
struct TabReleaseNothing {};
// What releasing a dragged tab at the pointer does: torn off when the pointer is more than 80 from the
// bar's centre line (opening a window is the runner's, once windows of their own can open); a drop
// within 12 of the bar; else nothing.
std::variant<TabTearOff, TabDropHere, TabReleaseNothing> tab_release(ui_support::Rect bar,
                                                                     ui_support::Point pointer);
// The torn-off window's position from the pointer and the window's outer position.
std::optional<ui_support::Point> tear_off_position(ui_support::Point pointer,
                                                   std::optional<ui_support::Point> outer);

}  // namespace brendosta::ui
