/*
 * Holds the rules of the tab strip that need no drawing: how wide each tab is, which tabs fit and
 * where each part lies, how a new tab slides in, and what the release of a dragged tab means.
 * Preferred widths from tab_widths go into layout_tab_bar, which picks the run of tabs to show and
 * shrinks it to the room left. The functions keep no state of their own; the motion is passed in
 * by the caller, who must update it before asking for progress.
 */
#include "ui/shell/tabs.h"

#include <algorithm>
#include <cmath>

#include "base/unicode.h"
#include "engine/live/live.h"
#include "ui/i18n/lookup.h"

namespace brendosta::ui {

using ui_support::Point;
using ui_support::Rect;

// An entry counts only while its connection is active and its shared_tab is this very tab, which
// also stops the fallback entry from marking every other tab as live. Of those, a published entry
// shared with nobody is private_online; the rest are shared, including an active entry that isn't
// published. An index out of range gives none.
TabLiveState tab_live_state(const engine::Session& s, std::size_t index) {
    if (index >= s.tabs.size()) return TabLiveState::none;
    const std::uint64_t tab = s.tabs[index].id;
    const engine::LiveEntry* entry = engine::live_entry_for_tab(s, tab);
    if (!entry) {
        // The session's primary entry stands in when none is bound to the tab.
        if (const auto id = engine::live_session_for_tab(s.live, std::nullopt)) {
            const auto it = s.live.entries.find(*id);
            if (it != s.live.entries.end()) entry = &it->second;
        }
    }
    if (!entry || !engine::connection_active(entry->state) || entry->shared_tab != tab)
        return TabLiveState::none;
    const bool shared_with_others =
        (entry->published && entry->published->sharing && entry->published->sharing->shared) ||
        (entry->share && entry->share->shared) || entry->guest;
    if (entry->published && !shared_with_others) return TabLiveState::private_online;
    return TabLiveState::shared;
}

// The dirty dot adds width only beside a live badge. Ten characters give 64 + 72 = 136, or 166
// when both live and dirty; seven give 114.4, raised to 120, and 22 give 222.4, cut to 220.
float tab_width(std::string_view name, bool live, bool dirty) {
    const float base = 64.0f + 7.2f * static_cast<float>(base::char_count(name));
    const float badge = live ? 18.0f : 0.0f;
    const float dot = dirty ? 12.0f : 0.0f;
    const float w = base + badge + (badge > 0 ? dot : 0.0f);
    return std::min(std::max(w, 120.0f), 220.0f);
}

// Gives one width per index in the same order, which lets the layout's positions be mapped back to
// tabs. The indices aren't checked, so each must be valid in the session.
std::vector<float> tab_widths(const engine::Session& s, std::span<const std::size_t> indices) {
    std::vector<float> out;
    out.reserve(indices.size());
    for (std::size_t i : indices) {
        const engine::DocumentTab& tab = s.tabs[i];
        const std::string_view name =
            tab.document ? std::string_view(tab.document->name) : std::string_view();
        out.push_back(
            tab_width(name, tab_live_state(s, i) != TabLiveState::none, engine::has_unsaved_changes(tab)));
    }
    return out;
}

// Subtracts the room for icon, badge, mark and close button: a 220 wide tab that is live and dirty
// leaves 220 - 18 - 72 = 130 for its name.
float tab_name_width(float w, bool live, bool dirty) {
    return w - (live ? 18.0f : 0.0f) - (dirty ? 72.0f : 60.0f);
}

std::string tab_accessible_name(std::string_view name, TabLiveState live) {
    switch (live) {
        case TabLiveState::shared:
            return i18n::tr_format("{name}, in a live session", {{"name", name}});
        case TabLiveState::private_online:
            return i18n::tr_format("{name}, online, open only to you", {{"name", name}});
        case TabLiveState::none:
            break;
    }
    return std::string(name);
}

json::Json tab_report_entries(const engine::Session& s) {
    json::Json out = json::Json::array();
    for (std::size_t i = 0; i < s.tabs.size(); ++i) {
        const engine::DocumentTab& tab = s.tabs[i];
        json::Json entry = json::Json::object();
        // The name comes from the effective snapshot, which may be empty, and not from
        // tab.document as in the bar.
        const engine::Snapshot& shown = engine::effective_snapshot(tab);
        entry["name"] = shown ? shown->name : std::string();
        switch (tab_live_state(s, i)) {
            case TabLiveState::none:
                entry["live"] = nullptr;
                break;
            case TabLiveState::private_online:
                entry["live"] = "private";
                break;
            case TabLiveState::shared:
                entry["live"] = "shared";
                break;
        }
        out.push_back(std::move(entry));
    }
    return out;
}

// Widths 220 and 160 in a room of 340 have an excess of 40, so each loses 20 and becomes 200 and
// 140, provided both stay above the minimum. A tab that reaches the minimum gives less than its
// share, and the next pass spreads the remainder over the others. The small tolerances keep
// rounding errors from causing endless passes.
std::vector<float> shrink_tab_widths(std::vector<float> widths, float room) {
    float sum = 0;
    for (float w : widths)
        sum += w;
    float excess = std::max(sum - room, 0.0f);
    // Each pass shares the excess among the tabs still above the minimum; the loop ends when nothing is
    // left to cut or every tab is at the minimum.
    while (excess > 0.01f) {
        std::size_t above = 0;
        for (float w : widths)
            if (w > kTabMinWidth + 0.01f) ++above;
        if (above == 0) break;
        const float share = excess / static_cast<float>(above);
        for (float& w : widths) {
            const float cut = std::min(share, std::max(w - kTabMinWidth, 0.0f));
            w -= cut;
            excess -= cut;
        }
    }
    return widths;
}

TabBarLayout layout_tab_bar(const TabBarInput& in) {
    TabBarLayout out;
    const float x0 = in.bar.x0, x1 = in.bar.x1, y0 = in.bar.y0, y1 = in.bar.y1;
    const float cy = (y0 + y1) / 2;
    out.right = in.chrome == WindowChrome::custom ? x1 - 3 * kWindowButtonWidth : x1;
    if (in.chrome == WindowChrome::custom)
        for (int i = 0; i < 3; ++i) {
            const float left = x1 - kWindowButtonWidth * static_cast<float>(3 - i);
            out.window_buttons.push_back({left, y0, left + kWindowButtonWidth, y1});
        }
    const float home_left = x0 + (in.chrome == WindowChrome::custom_system_buttons ? 76.0f : 8.0f);
    out.home = {home_left, y0, home_left + kHomeTabWidth, y0 + kTabHeight};
    const float h = out.home.x1;
    const float p = in.presentation ? kPresentationTabWidth : 0.0f;
    // The 34 reaches the right edge of the new-file button and the 70 covers the theme button with
    // a gap before it. When the tabs fill the room, they and the Present tab end at right - 104,
    // the new-file button at right - 70, and 32 units remain for dragging the window.
    out.room = std::max(0.0f, out.right - 70 - h - 34 - p);
    const std::size_t n = in.widths.size();
    std::size_t k = n;
    // Overflow starts only when the tabs don't fit even at their minimum width; until then
    // shrinking is enough. The overflow button's own width is then taken off before counting how
    // many fit, which may be none.
    if (kTabMinWidth * static_cast<float>(n) > out.room) {
        out.overflow = true;
        k = std::min(n, static_cast<std::size_t>(
                            std::floor(std::max(out.room - kTabOverflowWidth, 0.0f) / kTabMinWidth)));
        if (in.active && *in.active < n) {
            // The shown run is centred on the active tab and kept within the list. With ten tabs,
            // four shown and position 7 active, it starts at 5; with 9 active, 7 is cut to 6; with
            // 0 active, -2 becomes 0. Signed arithmetic is needed for that last case, as an
            // unsigned difference would wrap.
            const std::ptrdiff_t centred =
                static_cast<std::ptrdiff_t>(*in.active) - static_cast<std::ptrdiff_t>(k / 2);
            out.first = std::min(static_cast<std::size_t>(std::max<std::ptrdiff_t>(centred, 0)), n - k);
        }
    }
    std::vector<float> shown(in.widths.begin() + static_cast<std::ptrdiff_t>(out.first),
                             in.widths.begin() + static_cast<std::ptrdiff_t>(out.first + k));
    shown = shrink_tab_widths(std::move(shown),
                              std::max(out.room - (out.overflow ? kTabOverflowWidth : 0.0f), 0.0f));
    float x = h;
    for (float w : shown) {
        out.tabs.push_back({x, y0, x + w, y0 + kTabHeight});
        x += w;
    }
    float e = x;
    if (out.overflow) {
        out.overflow_button = Rect{e, y0, e + kTabOverflowWidth, y0 + kTabHeight};
        e += kTabOverflowWidth;
    }
    if (in.presentation) {
        out.presentation_tab = Rect{e, y0, e + kPresentationTabWidth, y0 + kTabHeight};
        e += kPresentationTabWidth;
    }
    out.new_file = {e + 20 - 14, cy - 14, e + 20 + 14, cy + 14};
    out.theme = {out.right - 24 - 14, cy - 14, out.right - 24 + 14, cy + 14};
    // The area is left out when the buttons meet, so its rectangle never has a negative width.
    if (in.chrome != WindowChrome::native && out.right - 38 > e + 34)
        out.drag_area = Rect{e + 34, y0, out.right - 38, y1};
    return out;
}

// The offset eases out with the square of what remains: -28 at q 0, -7 at q 0.5 and 0 at q 1.
float tab_slide(float q) {
    const float r = 1 - std::clamp(q, 0.0f, 1.0f);
    return -28.0f * r * r;
}

// Drops slides that are finished or whose tab is gone, then starts one for each id missing from
// the last shown list. The first call starts none, so tabs present from the outset appear in
// place. The list is replaced even when motion is reduced; otherwise old tabs would slide in once
// motion is turned back on.
void tab_motion_update(TabMotion& motion, std::span<const std::uint64_t> ids, double now, bool reduced) {
    std::erase_if(motion.appearing, [&](const auto& a) {
        return now - a.second >= kTabAppearSeconds || std::find(ids.begin(), ids.end(), a.first) == ids.end();
    });
    if (motion.initialised && !reduced)
        for (std::uint64_t id : ids)
            if (std::find(motion.shown.begin(), motion.shown.end(), id) == motion.shown.end())
                motion.appearing.emplace_back(id, now);
    if (reduced) motion.appearing.clear();
    motion.shown.assign(ids.begin(), ids.end());
    motion.initialised = true;
}

// A tab without a running slide counts as fully shown, so callers needn't ask whether it is
// moving.
float tab_appear_progress(const TabMotion& motion, std::uint64_t id, double now) {
    for (const auto& [doc, start] : motion.appearing)
        if (doc == id) return static_cast<float>(std::clamp((now - start) / kTabAppearSeconds, 0.0, 1.0));
    return 1;
}

// A far release is a tear-off whether or not windows of their own can open: without them the
// request runner says so, instead of the drag ending silently.
std::variant<TabTearOff, TabDropHere, TabReleaseNothing> tab_release(Rect bar, Point pointer) {
    // Only the vertical distance counts, and the tear-off test comes first. A release between the
    // two limits does nothing.
    const float cy = (bar.y0 + bar.y1) / 2;
    if (std::abs(pointer.y - cy) > kTearOffDistance) return TabTearOff{pointer};
    if (pointer.y >= bar.y0 - kTabDropBand && pointer.y <= bar.y1 + kTabDropBand) return TabDropHere{};
    return TabReleaseNothing{};
}

// The pointer is relative to the window, so the window's screen position is added. The offsets put
// the new window's corner 60 left of and 20 above the pointer: (500, 300) with the window at (100,
// 50) gives (540, 330).
std::optional<Point> tear_off_position(Point pointer, std::optional<Point> outer) {
    if (!outer) return std::nullopt;
    return Point{pointer.x + outer->x - 60, pointer.y + outer->y - 20};
}

}  // namespace brendosta::ui
