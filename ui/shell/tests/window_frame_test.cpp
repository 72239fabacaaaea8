/*
 * Checks the geometry and bookkeeping around the app's windows: resize borders, the drag area, tab
 * drops, repaint requests, panel regions and secondary windows. Most tests pass plain rectangles
 * or numbers to a function and compare the result. The repaint tests put a recording toolkit into
 * the app state, and the secondary window test installs that state globally, where one holder at a
 * time may use it. That global state and the warning sink have to be cleared again before the
 * test's locals go away.
 */
#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "ui/canvas/canvas_dispatch.h"
#include "ui/canvas/frame_regions.h"
#include "ui/shell/secondary_window.h"
#include "ui/shell/window_frame.h"
#include "ui/testing/headless_ui.h"
#include "ui/widgets/focus_nodes.h"

namespace brendosta::ui {
namespace {

TEST(WindowFrame, ResizeZonesOnlyForARestoredWindow) {
    EXPECT_TRUE(window_resize_zones({0, 0, 800, 600}, true).empty());
    // The borders are 5 thick and come as four sides, then four corners. The sides stop 5 short of
    // each end, so north starts at x 15 and the point (11, 21) belongs to the north-west corner
    // alone.
    const std::vector<ResizeZone> zones = window_resize_zones({10, 20, 810, 620}, false);
    ASSERT_EQ(zones.size(), 8u);
    using D = ResizeDirection;
    EXPECT_EQ(zones[0], (ResizeZone{{15, 20, 805, 25}, D::north}));
    EXPECT_EQ(zones[1], (ResizeZone{{15, 615, 805, 620}, D::south}));
    EXPECT_EQ(zones[2], (ResizeZone{{10, 25, 15, 615}, D::west}));
    EXPECT_EQ(zones[3], (ResizeZone{{805, 25, 810, 615}, D::east}));
    EXPECT_EQ(zones[7], (ResizeZone{{805, 615, 810, 620}, D::south_east}));
    EXPECT_EQ(resize_zone_at(zones, {11, 21}), D::north_west);
    EXPECT_EQ(resize_zone_at(zones, {809, 300}), D::east);
    EXPECT_EQ(resize_zone_at(zones, {400, 300}), std::nullopt);
}

// The drag area reaches the top edge and so overlaps the north border. At (400, 2) the border has
// to win, or the window could not be resized from there.
TEST(WindowFrame, TheWindowSystemTakesTheBorderFirstThenTheDragArea) {
    using H = ui_support::FrameHit;
    const ui_support::Rect drag{300, 0, 700, 40};
    const auto areas = own_frame_areas({0, 0, 800, 600}, false, drag);
    // Eight border zones plus the drag area, which comes last.
    ASSERT_EQ(areas.size(), 9u);
    EXPECT_EQ(areas.back(), (ui_support::FrameArea{300, 0, 700, 40, H::drag}));
    struct Case {
        float x, y;
        std::optional<H> hit;
    };
    for (const Case& c : {Case{400, 2, H::north}, Case{400, 598, H::south}, Case{2, 300, H::west},
                          Case{798, 300, H::east}, Case{1, 1, H::north_west}, Case{799, 1, H::north_east},
                          Case{1, 599, H::south_west}, Case{799, 599, H::south_east}, Case{400, 20, H::drag},
                          Case{200, 20, std::nullopt}, Case{400, 300, std::nullopt}})
        EXPECT_EQ(ui_support::frame_hit_at(areas, c.x, c.y), c.hit) << c.x << ", " << c.y;
    // Maximized: only the bar moves the window; without a drag area nothing is the system's.
    const auto maximized = own_frame_areas({0, 0, 800, 600}, true, drag);
    // With no borders left, the same point (400, 2) that resized the restored window now drags it.
    ASSERT_EQ(maximized.size(), 1u);
    EXPECT_EQ(ui_support::frame_hit_at(maximized, 400, 2), H::drag);
    EXPECT_TRUE(own_frame_areas({0, 0, 800, 600}, true, std::nullopt).empty());
    using C = ui_support::WindowControl::Cursor;
    using D = ResizeDirection;
    // Opposite directions share a cursor, so the eight directions need only four shapes.
    for (const auto& [d, cursor] :
         {std::pair{D::north, C::resize_vertical}, std::pair{D::south, C::resize_vertical},
          std::pair{D::west, C::resize_horizontal}, std::pair{D::east, C::resize_horizontal},
          std::pair{D::north_west, C::resize_nwse}, std::pair{D::south_east, C::resize_nwse},
          std::pair{D::north_east, C::resize_nesw}, std::pair{D::south_west, C::resize_nesw}})
        EXPECT_EQ(resize_cursor(d), cursor);
}

// The result is the tab's index once it has been taken out of the row, and the x of the gap where
// it lands. The gap follows the tabs whose centres, here 50, 150 and 250, lie left of the pointer.
TEST(WindowFrame, WhereADraggedTabLands) {
    const std::vector<TabSlot> tabs = {{0, {0, 0, 100, 40}}, {1, {100, 0, 200, 40}}, {2, {200, 0, 300, 40}}};
    // At 160 the centres 50 and 150 are passed, so the gap is at 200, before tab 2. Taking tab 0
    // out moves that place from index 2 to 1.
    EXPECT_EQ(tab_drop_position(tabs, 0, 160), (TabDrop{1, 200}));
    EXPECT_EQ(tab_drop_position(tabs, 2, 10), (TabDrop{0, 0}));
    EXPECT_EQ(tab_drop_position(tabs, 0, 290), (TabDrop{2, 300}));
    EXPECT_EQ(tab_drop_position(tabs, 1, 50), (TabDrop{0, 0}));  // exactly on a centre: not left of it
    EXPECT_EQ(tab_drop_position(tabs, 1, 400), (TabDrop{2, 300}));
    EXPECT_EQ(tab_drop_position({}, 0, 10), std::nullopt);
    EXPECT_EQ(tab_bar_fill(ui_support::light_tokens()), (ui_support::Colour{0xE8, 0xE8, 0xE8, 255}));
}

// Records the delayed repaints with their window and delay and ignores the rest; window_hidden
// reports that it doesn't know.
struct FakeToolkit final : Toolkit {
    std::vector<std::pair<std::uint64_t, double>> delayed;
    double now() const override { return 0; }
    void repaint(std::uint64_t) override {}
    void repaint_after(std::uint64_t w, double s) override { delayed.emplace_back(w, s); }
    std::optional<bool> window_hidden(std::uint64_t) const override { return std::nullopt; }
    void capture_screenshot(std::uint64_t) override {}
    void close_main_window() override {}
};

TEST(FrameRegions, DelayedRepaints) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    FakeToolkit toolkit;
    app.toolkit = &toolkit;
    // Delayed repaints go to the window being drawn, so this id has to turn up in the recorded
    // pairs.
    app.current_window = 3;
    // Infinity and NaN name no usable time: the call returns false and the toolkit hears nothing,
    // which is why only two entries are recorded below.
    EXPECT_FALSE(request_repaint_after_secs(app, std::numeric_limits<double>::infinity(), "player"));
    EXPECT_FALSE(request_repaint_after_secs(app, std::numeric_limits<double>::quiet_NaN(), "player"));
    // A negative delay counts as already due and is passed on as 0.
    EXPECT_TRUE(request_repaint_after_secs(app, -1, "player"));
    EXPECT_TRUE(request_repaint_after_secs(app, 0.25, "player"));
    EXPECT_EQ(toolkit.delayed, (std::vector<std::pair<std::uint64_t, double>>{{3, 0}, {3, 0.25}}));
}

// Each request counts under the line that made it, the delayed helper's callers included, and the
// counts of later frames add up.
TEST(FrameRegions, RepaintsCountUnderTheLinesThatAskedForThem) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    FakeToolkit toolkit;
    app.toolkit = &toolkit;
    // The sum has to give the line of the request inside the loop, so nothing may be put between
    // this line and that one.
    const std::uint32_t now_line = __LINE__ + 2;
    for (int i = 0; i < 3; ++i)
        toolkit.request_repaint(0);
    // The delayed request and the two single requests further down are found by their distance
    // from here, at later_line, later_line + 6 and later_line + 7. Adding or removing a line in
    // between, even a comment, breaks the expected counts, and so does moving the file, since its
    // path is compared too.
    const std::uint32_t later_line = __LINE__ + 1;
    request_repaint_after_secs(app, 0.5, "test");
    count_frame(app);
    const std::string file = "ui/shell/tests/window_frame_test.cpp";
    using Causes = std::map<std::pair<std::string, std::uint32_t>, std::uint64_t>;
    EXPECT_EQ(app.settings.repaint_causes, (Causes{{{file, now_line}, 3}, {{file, later_line}, 1}}));
    EXPECT_EQ(app.settings.frames_drawn, 1u);
    toolkit.request_repaint(0);
    toolkit.request_repaint(0);
    // The first call takes in the two new requests; the second finds none waiting and only adds a
    // frame. Requests left waiting would be counted twice.
    count_frame(app);
    count_frame(app);
    EXPECT_EQ(app.settings.repaint_causes.size(), 4u);
    EXPECT_EQ(app.settings.repaint_causes.at({file, now_line}), 3u);
    EXPECT_EQ(app.settings.repaint_causes.at({file, later_line + 6}), 1u);
    EXPECT_EQ(app.settings.repaint_causes.at({file, later_line + 7}), 1u);
    EXPECT_EQ(app.settings.frames_drawn, 3u);
}

TEST(FrameRegions, RegionsRecordTheirRectanglesAndNames) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    ui_support::WidgetMemory memory;
    // Opens the frame that the three region calls below add their nodes to.
    start_accessibility_frame(memory);
    sidebar_region(app, memory, {0, 40, 56, 800});
    left_panel_region(app, memory, {56, 40, 296, 800});
    right_panel_region(app, memory, {1000, 40, 1240, 800});
    ASSERT_TRUE(app.left_region_rect);
    // The sidebar and the left panel share one recorded rectangle, the union of both: x 0 to 56
    // joined with 56 to 296 gives 0 to 296.
    EXPECT_EQ(*app.left_region_rect, (geom::Rect{0, 40, 296, 800}));
    EXPECT_EQ(*app.right_region_rect, (geom::Rect{1000, 40, 1240, 800}));
    std::vector<std::string> names;
    for (const auto& [id, node] : accessibility_frame(memory).nodes) {
        EXPECT_EQ(node.role, AccessRole::region);
        names.push_back(node.name);
    }
    // The nodes come in the order of their ids, which says nothing about the names, so the names
    // are sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Design", "Layers", "Sidebar"}));
    // Clears both rectangles, so a panel that isn't drawn in the new frame leaves no old region
    // behind.
    start_region_frame(app);
    EXPECT_FALSE(app.left_region_rect);
    EXPECT_FALSE(app.right_region_rect);

    app.left_tab = LeftTab::assets;
    EXPECT_EQ(left_panel_access_label(app), "Assets");
    // The assets tab stays chosen underneath; an open version history takes precedence in the
    // label.
    app.version_history_open = true;
    EXPECT_EQ(left_panel_access_label(app), "Version history");
    app.right_tab = RightTab::prototype;
    EXPECT_EQ(right_panel_access_label(app), "Prototype");
    app.right_tab = RightTab::inspect;
    EXPECT_EQ(right_panel_access_label(app), "Dev Mode");
}

TEST(FrameRegions, GridSetters) {
    model::LayoutGrid g;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Percent {
        double in;
        float alpha;
    };
    // The percentage is divided by 100 and held to 0 to 1, so 150 gives 1 and -5 gives 0. NaN
    // gives 0 too and never reaches the colour.
    for (const Percent& c : {Percent{150, 1}, Percent{nan, 0}, Percent{50, 0.5f}, Percent{-5, 0}}) {
        grid_percent_setter(g, c.in);
        EXPECT_FLOAT_EQ(g.color.a, c.alpha) << c.in;
    }
    EXPECT_EQ(g.color.r, 1);  // only the opacity
    struct Count {
        double in;
        bool zero;
        std::uint32_t want;
    };
    // The count is rounded and held to a range whose top is 1000 and whose bottom is 0 or 1,
    // depending on the flag: 2.5 gives 3, and 0 gives 1 unless zero is allowed.
    for (const Count& c : {Count{0, false, 1}, Count{0, true, 0}, Count{2.5, false, 3},
                           Count{5000, false, 1000}, Count{-3, true, 0}}) {
        grid_count_setter(g, c.in, c.zero);
        EXPECT_EQ(g.count, c.want) << c.in;
    }
}

TEST(FrameRegions, TheVariablesWindowSplit) {
    // Of the 500 wide window the collections take 200, the divider 1 and the table the remaining
    // 299. Neighbours share an edge, so no gap is left.
    const VariablesSplit s = variables_window_split({10, 0, 510, 300});
    EXPECT_EQ(s.collections, (ui_support::Rect{10, 0, 210, 300}));
    EXPECT_EQ(s.divider, (ui_support::Rect{210, 0, 211, 300}));
    EXPECT_EQ(s.table, (ui_support::Rect{211, 0, 510, 300}));
    EXPECT_EQ(s.table.width(), 500 - 201);
}

TEST(SecondaryWindow, ABusyAppDrawsNothingAndWarnsOncePerFrame) {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    std::vector<std::string> warnings;
    // The sink is global and holds a reference to the local list, so it has to be removed before
    // this test returns.
    set_window_warning_sink([&](const std::string& w) { warnings.push_back(w); });
    std::vector<std::uint64_t> drawn;
    secondary_window_callback(7, {0, 0, 100, 100}, nullptr, nullptr);  // nothing installed yet
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], "window \"7\": the app is busy or not installed");
    // The draw function runs while the callback holds the app state, so the nested call for window
    // 99 is refused with a warning instead of drawing a second time.
    install_app_state(&app, [&](AppState& a, std::uint64_t id, ui_support::Rect) {
        EXPECT_EQ(&a, &app);
        drawn.push_back(id);
        // Drawing holds the state: a nested callback finds it busy.
        secondary_window_callback(99, {}, nullptr, nullptr);
    });
    secondary_window_callback(7, {0, 0, 100, 100}, nullptr, nullptr);
    EXPECT_EQ(drawn, (std::vector<std::uint64_t>{7}));
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_EQ(warnings[1], "window \"99\": the app is busy or not installed");
    {
        // Takes the state until the end of this block. The three callbacks inside draw nothing and
        // warn once each, bringing the two earlier warnings to five.
        AppStateBorrow main_update;  // the main window's frame holds the state
        ASSERT_EQ(main_update.state(), &app);
        for (int frame = 0; frame < 3; ++frame)
            secondary_window_callback(8, {}, nullptr, nullptr);
    }
    EXPECT_EQ(drawn.size(), 1u);
    EXPECT_EQ(warnings.size(), 5u);
    // Draws now that the borrow has ended. The nested call for window 99 is refused once more, so
    // only 8 joins the drawn list.
    secondary_window_callback(8, {}, nullptr, nullptr);  // released again
    EXPECT_EQ(drawn, (std::vector<std::uint64_t>{7, 8}));
    // Both the installed pointer and the draw function refer to locals of this test, and later
    // tests would otherwise find them still installed.
    uninstall_app_state();
    set_window_warning_sink(nullptr);
}

TEST(WindowFrame, TheTabMenuAsksForANewWindow) {
    testing::HeadlessUi h;
    std::vector<std::size_t> asked;
    auto draw = [&](ui_support::Ui& ui) {
        // The menu gives back the tab it was drawn for when its entry is chosen, and nothing in
        // other frames.
        if (auto t = tab_context_menu(ui, 2)) asked.push_back(*t);
    };
    // The menu is drawn once before the click, both to read its label and to have an entry for the
    // click to land on.
    h.frame(draw);
    bool labelled = false;
    for (const auto* g : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
        labelled = labelled || g->text == "Open in new window";
    EXPECT_TRUE(labelled);
    h.click(20, 13);
    for (int i = 0; i < 3; ++i)
        h.frame(draw);
    // Three frames follow one click, so a single entry shows that the choice is reported once and
    // not repeated.
    EXPECT_EQ(asked, (std::vector<std::size_t>{2}));
}

TEST(WindowFrame, TheCanvasAccentByBackground) {
    // Written as the same divisions by 255 that the 8-bit values give, because the colours are
    // compared exactly and not within a tolerance.
    const model::Color bright{2 / 255.0f, 218 / 255.0f, 150 / 255.0f, 1};
    const model::Color deep{0, 135 / 255.0f, 95 / 255.0f, 1};
    // A mid grey canvas still gets the bright accent and a white one the deep accent, so the
    // change lies somewhere between the two.
    EXPECT_EQ(canvas_accent({128 / 255.0f, 128 / 255.0f, 128 / 255.0f, 1}), bright);
    EXPECT_EQ(canvas_accent({1, 1, 1, 1}), deep);
}

}  // namespace
}  // namespace brendosta::ui
