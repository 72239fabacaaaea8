/*
 * Checks the tab bar's calculations on plain values, with no frame drawn. Names and session state
 * give preferred tab widths, which the layout squeezes into the room left by the bar's fixed parts
 * or cuts to a run of tabs around the active one. Separate checks cover where a dragged tab lands,
 * how a new tab slides in, what a screen reader is told and how live entries mark a tab. Sizes are
 * in points and exact, so changing a constant in the layout means reworking the sums here.
 */
#include <gtest/gtest.h>

#include "model/document.h"
#include "ui/i18n/interface_language.h"
#include "ui/shell/tabs.h"

namespace brendosta::ui {
namespace {

using ui_support::Point;
using ui_support::Rect;

// The preferred width is 64 + 7.2 per character, plus 18 for a live badge and 12 more for the dot
// beside it, held between 120 and 220. Ten characters give 64 + 72 = 136, with the badge 154, with
// badge and dot 166. One character gives 71.2 and is raised to 120; thirty give 280 and are cut to
// 220.
TEST(TabWidths, FromNameLengthBadgeAndDot) {
    struct Case {
        std::string name;
        bool live, dirty;
        float want;
    };
    for (const Case& c : std::vector<Case>{
             {"A", false, false, 120},
             {std::string(30, 'x'), false, false, 220},
             {"ten chars!", false, true, 136},  // no badge: the dot adds nothing
             {"ten chars!", true, true, 166},
             {"ten chars!", true, false, 154},
             {"\u00e9", false, false, 120},
             {std::string(20, 'x'), false, false, 208},
             {"\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9\u00e9"
              "\u00e9\u00e9"
              "\u00e9\u00e9\u00e9",
              false, false, 208},  // characters, not bytes
         })
        EXPECT_FLOAT_EQ(tab_width(c.name, c.live, c.dirty), c.want) << c.name;
    // What is left for the name once the fixed parts are taken off: 60 for a plain tab, and 18 +
    // 72 = 90 with badge and dot, leaving 76 of 166.
    EXPECT_FLOAT_EQ(tab_name_width(166, true, true), 166 - 18 - 72);
    EXPECT_FLOAT_EQ(tab_name_width(120, false, false), 60);
}

TEST(TabWidths, OfTheSessionsTabs) {
    engine::Session s;
    s.tabs.push_back(engine::new_tab_from_document(model::new_document("A")));
    s.tabs.push_back(engine::new_tab_from_document(model::new_document("ten chars!")));
    s.tabs[1].extra_dirty = true;
    // Widths come back in the order asked for, so index 1 ("ten chars!", 136) precedes index 0
    // ("A", raised to 120). The report below keeps the session's own order.
    const std::vector<std::size_t> order = {1, 0};
    EXPECT_EQ(tab_widths(s, order), (std::vector<float>{136, 120}));
    const json::Json report = tab_report_entries(s);
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[0]["name"], "A");
    EXPECT_TRUE(report[0]["live"].is_null());
}

TEST(TabBar, ShrinksEvenlyNoneBelowTheMinimum) {
    EXPECT_EQ(shrink_tab_widths({220, 220}, 300), (std::vector<float>{150, 150}));
    // The second tab stops at the 96 minimum and the first takes the remaining 200 − 96 = 104.
    EXPECT_EQ(shrink_tab_widths({220, 100}, 200), (std::vector<float>{104, 96}));
    EXPECT_EQ(shrink_tab_widths({120, 130}, 400), (std::vector<float>{120, 130}));
    // The minimum wins over the room: the result adds up to 192 although 50 was available, so a
    // caller has to deal with overflow itself.
    EXPECT_EQ(shrink_tab_widths({100, 100}, 50), (std::vector<float>{96, 96}));
}

// A bar whose room A is `room`: R − 70 − H − 34 with H = 8 + 44.
TabBarInput bar_with_room(float room, std::size_t n, std::optional<std::size_t> active) {
    TabBarInput in;
    in.bar = {0, 0, room + 70 + 52 + 34, 40};
    in.widths.assign(n, 150);
    in.active = active;
    return in;
}

TEST(TabBar, OverflowShowsARunAroundTheActiveTab) {
    struct Case {
        float room;
        std::size_t n;
        std::optional<std::size_t> active;
        bool overflow;
        std::size_t shown, first;
    };
    // Overflow starts when the tabs don't fit even at 96 each. Ten tabs need exactly 960 and still
    // fit, though they would like 1500. The run starts at the active tab less half the shown
    // count, 15 − 2 = 13, and is held inside the list: active 29 would give 27, but the last
    // possible start is 30 − 5 = 25. With room 20 not even the 32-wide button fits, so no tab is
    // shown.
    for (const Case& c : std::vector<Case>{
             {960, 10, 0, false, 10, 0},
             {600, 30, 15, true, 5, 13},  // ⌊(600 − 32) / 96⌋ = 5, centred on 15
             {600, 30, 0, true, 5, 0},
             {600, 30, 29, true, 5, 25},
             {600, 30, std::nullopt, true, 5, 0},
             {20, 3, 1, true, 0, 1},
             {0, 0, std::nullopt, false, 0, 0},
         }) {
        const TabBarLayout l = layout_tab_bar(bar_with_room(c.room, c.n, c.active));
        EXPECT_FLOAT_EQ(l.room, c.room);
        EXPECT_EQ(l.overflow, c.overflow) << c.room << " " << c.n;
        EXPECT_EQ(l.tabs.size(), c.shown) << c.room << " " << c.n;
        EXPECT_EQ(l.first, c.first) << c.room << " " << c.n;
        if (c.active && c.shown > 0) {
            EXPECT_GE(*c.active, l.first);
            EXPECT_LT(*c.active, l.first + c.shown);
        }
        EXPECT_EQ(l.overflow_button.has_value(), c.overflow);
    }
    // Shown tabs share the room left of the overflow button, side by side from the Home tab.
    const TabBarLayout l = layout_tab_bar(bar_with_room(600, 30, 15));
    // The five tabs share 600 − 32 = 568, or 113.6 each, running from 52 to 620 with the button
    // from 620 to 652. The small tolerance below absorbs float rounding in those sums.
    EXPECT_FLOAT_EQ(l.tabs.front().x0, 52);
    EXPECT_FLOAT_EQ(l.tabs.back().x1, l.overflow_button->x0);
    EXPECT_LE(l.overflow_button->x1 - l.tabs.front().x0, 600.01f);
}

TEST(TabBar, ChromeKinds) {
    TabBarInput in = bar_with_room(600, 2, 0);
    in.bar.x1 = 1000;
    in.chrome = WindowChrome::native;
    TabBarLayout native = layout_tab_bar(in);
    EXPECT_FLOAT_EQ(native.home.x0, 8);
    EXPECT_TRUE(native.window_buttons.empty());
    EXPECT_FALSE(native.drag_area);
    EXPECT_FLOAT_EQ(native.right, 1000);

    in.chrome = WindowChrome::custom;
    TabBarLayout custom = layout_tab_bar(in);
    // Three buttons of 46 take 138 off the right end, and everything placed from the right edge
    // shifts with them. The drag area ends at 824, exactly where the theme button begins.
    EXPECT_FLOAT_EQ(custom.right, 1000 - 138);
    ASSERT_EQ(custom.window_buttons.size(), 3u);
    EXPECT_EQ(custom.window_buttons[0], (Rect{862, 0, 908, 40}));
    EXPECT_EQ(custom.window_buttons[2], (Rect{954, 0, 1000, 40}));
    ASSERT_TRUE(custom.drag_area);
    EXPECT_FLOAT_EQ(custom.drag_area->x1, custom.right - 38);
    EXPECT_FLOAT_EQ(custom.theme.x0, custom.right - 24 - 14);

    in.chrome = WindowChrome::custom_system_buttons;
    TabBarLayout system = layout_tab_bar(in);
    // Home moves from 8 to 76, leaving 68 free at the left, and the bar lays out no window buttons
    // of its own.
    EXPECT_FLOAT_EQ(system.home.x0, 76);
    EXPECT_TRUE(system.window_buttons.empty());
    EXPECT_TRUE(system.drag_area);

    // Back to native chrome, so that the room differs from the first layout by the presentation
    // tab alone: 844 − 128 = 716. The two 150-wide tabs still fit, which puts the Present tab at
    // 352.
    in.chrome = WindowChrome::native;
    in.presentation = true;
    TabBarLayout presenting = layout_tab_bar(in);
    EXPECT_FLOAT_EQ(presenting.room, native.room - 128);
    ASSERT_TRUE(presenting.presentation_tab);
    EXPECT_FLOAT_EQ(presenting.presentation_tab->x0, presenting.tabs.back().x1);
    EXPECT_FLOAT_EQ(presenting.new_file.x0, presenting.presentation_tab->x1 + 20 - 14);
}

TEST(TabBar, ReleasingADraggedTab) {
    const Rect bar{0, 0, 1000, 40};  // centre line at 20
    enum class Want { tear_off, drop, nothing };
    // A drop counts up to 12 beyond the bar, from −12 to 52 inclusive. A tear-off needs more than
    // 80 from the centre line, so below −60 or above 100. Between those bands neither alternative
    // is held.
    for (const auto& [y, want] : std::vector<std::pair<float, Want>>{{101, Want::tear_off},
                                                                     {-61, Want::tear_off},
                                                                     {100, Want::nothing},  // 80 exactly
                                                                     {70, Want::nothing},
                                                                     {53, Want::nothing},
                                                                     {52, Want::drop},
                                                                     {20, Want::drop},
                                                                     {-12, Want::drop},
                                                                     {-13, Want::nothing}}) {
        // Without windows of their own a far release is still a tear-off: the runner says why the
        // tab stays.
        const auto got = tab_release(bar, {300, y});
        EXPECT_EQ(std::holds_alternative<TabTearOff>(got), want == Want::tear_off) << y;
        EXPECT_EQ(std::holds_alternative<TabDropHere>(got), want == Want::drop) << y;
    }
    // The pointer is relative to the old window, so that window's position is added, then 60 and
    // 20 are taken off: 300 + 50 − 60 = 290 and 101 + 70 − 20 = 151. Without a window position no
    // screen position can be worked out.
    EXPECT_EQ(tear_off_position({300, 101}, Point{50, 70}), (Point{290, 151}));
    EXPECT_EQ(tear_off_position({300, 101}, std::nullopt), std::nullopt);
}

TEST(TabBar, NewTabsSlideInUnlessMotionIsReduced) {
    TabMotion m;
    const std::vector<std::uint64_t> first = {1, 2};
    tab_motion_update(m, first, 0, false);
    EXPECT_TRUE(m.appearing.empty());  // there when the bar first drew
    const std::vector<std::uint64_t> more = {1, 2, 3};
    tab_motion_update(m, more, 1.0, false);
    ASSERT_EQ(m.appearing.size(), 1u);
    // Tab 3 appeared at 1.0 and the slide lasts 0.18 seconds, so 1.09 is halfway. The offset is
    // −28 · (1 − p)², fast at first and then settling: −7 at one half. A tab that isn't appearing
    // counts as finished, with progress 1.
    EXPECT_FLOAT_EQ(tab_appear_progress(m, 3, 1.09), 0.5f);
    EXPECT_FLOAT_EQ(tab_slide(0), -28);
    EXPECT_FLOAT_EQ(tab_slide(0.5f), -7);
    EXPECT_FLOAT_EQ(tab_slide(1), 0);
    EXPECT_FLOAT_EQ(tab_appear_progress(m, 1, 1.09), 1);
    // At 1.2 the slide is over, and the update drops the entry even though the tabs are unchanged.
    tab_motion_update(m, more, 1.2, false);
    EXPECT_TRUE(m.appearing.empty());

    TabMotion reduced;
    tab_motion_update(reduced, first, 0, true);
    tab_motion_update(reduced, more, 1, true);
    EXPECT_TRUE(reduced.appearing.empty());
}

TEST(TabBar, AccessibleNames) {
    EXPECT_EQ(tab_accessible_name("Plan", TabLiveState::none), "Plan");
    EXPECT_EQ(tab_accessible_name("Plan", TabLiveState::shared), "Plan, in a live session");
    EXPECT_EQ(tab_accessible_name("Plan", TabLiveState::private_online), "Plan, online, open only to you");
    set_language("de", std::nullopt);
    EXPECT_EQ(tab_accessible_name("Plan", TabLiveState::shared), "Plan, in einer Live-Sitzung");
    // The language outlives the test, so it is set back for those that follow. The checks above
    // must stay EXPECT: a failing ASSERT would return before this line.
    set_language("en", std::nullopt);
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

TEST(TabLive, SharedPrivateAndNotRunning) {
    engine::Session s;
    for (const char* name : {"Shared", "Mine", "Stopped", "Plain"}) {
        s.tabs.push_back(engine::new_tab_from_document(model::new_document(name)));
        // Ids run from 1 to 4 while indexes run from 0. The live entries refer to a tab by id, but
        // tab_live_state takes its index.
        s.tabs.back().id = s.tabs.size();
    }
    engine::LiveEntry shared;
    shared.shared_tab = 1;
    shared.state = engine::LiveConnection::live;
    s.live.entries[10] = shared;
    engine::LiveEntry mine;
    mine.shared_tab = 2;
    mine.state = engine::LiveConnection::live;
    // A published file on a live connection is what turns the state from shared to private.
    mine.published = engine::PublishedFile{};
    s.live.entries[11] = mine;
    engine::LiveEntry stopped;
    stopped.shared_tab = 3;
    // A failed connection leaves the tab marked like one with no entry at all.
    stopped.state = engine::LiveConnection::failed;
    s.live.entries[12] = stopped;
    EXPECT_EQ(tab_live_state(s, 0), TabLiveState::shared);
    EXPECT_EQ(tab_live_state(s, 1), TabLiveState::private_online);
    EXPECT_EQ(tab_live_state(s, 2), TabLiveState::none);
    EXPECT_EQ(tab_live_state(s, 3), TabLiveState::none);
    const json::Json report = tab_report_entries(s);
    EXPECT_EQ(report[0]["live"], "shared");
    EXPECT_EQ(report[1]["live"], "private");
    EXPECT_TRUE(report[2]["live"].is_null());
    // The live badge widens a tab, and its unsaved dot with it.
    s.tabs[0].extra_dirty = true;
    const std::vector<std::size_t> first = {0};
    // "Shared" has 6 characters: 64 + 43.2 + 18 + 12 = 137.2, above the 120 minimum. Vectors of
    // floats compare exactly, so even a rounding difference in the formula would show here.
    EXPECT_EQ(tab_widths(s, first), (std::vector<float>{std::max(120.0f, 64 + 7.2f * 6 + 18 + 12)}));
}

}  // namespace
}  // namespace brendosta::ui
