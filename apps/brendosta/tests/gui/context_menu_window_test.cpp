// The canvas's context menu in a real window: a secondary click opens it where the pointer is, it is
// drawn over the canvas in its own frame, and a click on a row runs the row's command without the
// click reaching the canvas below.

#include <gtest/gtest.h>

#include <SDL.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "apps/brendosta/tests/gui/sdl_events.h"
#include "apps/brendosta/window_layout.h"
#include "engine/dispatcher.h"
#include "model/document.h"
#include "ui-support/native_window.h"
#include "ui/canvas/canvas_points.h"
#include "ui/menus/menu_paint.h"

namespace brendosta::app {
namespace {

// The test is driven from the window's frame hook, which counts passes: pass 2 sends the secondary
// click, a later one finds the row and asks for a screenshot, and once that has arrived the row is
// clicked. The checks follow after the window has closed, on what the hook stored.
TEST(ContextMenuWindow, ASecondaryClickOpensTheMenuAndARowRunsItsCommand) {
    if (!std::getenv("DISPLAY")) {
        if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
        EXPECT_EQ(
            rerun_under_xvfb("ContextMenuWindow.ASecondary*", "BRENDOSTA_NO_SYSTEM_FONTS=1", "1600x1000x24"),
            0);
        return;
    }
    ui::AppState app = ui::app_state_new(engine::Session{}, ui::PlatformServices{});
    ASSERT_TRUE(engine::execute_command(app.session, "file.new", json::Json::object()));
    // Two rectangles, at x 0 and x 40, so that a selection of two at the end can only come from
    // "Select all" and not from a click on one of them.
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(engine::execute_command(
            app.session, "node.create",
            json::Json{{"type", "rectangle"}, {"x", 40 * i}, {"y", 0}, {"width", 20}, {"height", 20}}));
    // The test has to start with nothing selected, or the count at the end would prove nothing.
    engine::set_selection(app.session, {});

    // Everything the hook captures by reference is declared before the window runs, so it outlives
    // the loop and can be checked afterwards.
    LayoutState layout;
    std::unique_ptr<ui_support::InterfaceText> text;
    std::size_t frames = 0;
    std::optional<ui::MenuRect> frame_area;
    std::optional<std::pair<float, float>> select_all;
    std::optional<ui_support::CapturedFrame> shot;
    bool opened = false;
    ui_support::WindowOptions options;
    options.maximized = false;
    ui_support::AppHooks hooks;
    hooks.ui_pass = [&](ui_support::WindowControl& window, std::optional<bool>) {
        // Made on the first pass and released in on_exit, so that the text object exists only
        // while the window does.
        if (!text) text = std::make_unique<ui_support::InterfaceText>();
        const ImGuiIO& io = ImGui::GetIO();
        // The time is held at 0 because this test never waits for the menu to do something by
        // itself. The next test passes a running clock instead.
        draw_window_layout(app, layout, nullptr, window, io.DisplaySize.x, io.DisplaySize.y, 1, 0,
                           text.get());
        ++frames;
        // A screenshot is not there in the pass that asks for it, so each pass looks for one and
        // keeps it when it comes.
        if (auto s = window.take_screenshot()) shot = std::move(*s);
        // The first pass has drawn the layout once by now. The pushed events go through SDL's
        // queue, so the menu shows up in a later pass.
        if (frames == 2) {
            // Far from both rectangles, so nothing becomes selected and no "Select layer" row shows.
            push_motion(900, 500);
            push_button(900, 500, true, SDL_BUTTON_RIGHT);
            push_button(900, 500, false, SDL_BUTTON_RIGHT);
        }
        // Runs in each pass with the menu open until the row is found, then no more, so the stored
        // position stays fixed.
        if (app.context_menu && !select_all) {
            opened = true;
            // The menu's drawing is worked out again with the same state and text measure, and the
            // row is looked up in it by its label. That keeps the test free of fixed row positions
            // when rows are added or moved.
            const std::vector<ui::MenuDrawStep> steps =
                ui::context_menu_drawing(app, layout.popups.context_menu,
                                         menu_input(window.input(), io.DisplaySize.x, io.DisplaySize.y, 0),
                                         ui::galley_measure(text->galleys(), 1));
            for (const ui::MenuDrawStep& s : steps) {
                // The menu's frame is the first fill with the menu's own corner radius; later
                // fills with that radius are ignored.
                if (s.kind == ui::MenuDrawStep::Kind::fill && s.radius == ui::kMenuCorner && !frame_area)
                    frame_area = s.rect;
                // The point to click is 4 units into the label and halfway down it: a label from y
                // 540 to 556 gives y 548.
                if (s.kind == ui::MenuDrawStep::Kind::text && s.text == "Select all")
                    select_all = std::pair{s.rect.x0 + 4, (s.rect.y0 + s.rect.y1) / 2};
            }
            window.request_screenshot();
        }
        // Waits for both the row and the screenshot, because the click closes the menu and the
        // picture must still show it. Setting the counter to 1000 marks the click as sent and
        // keeps this from running twice.
        if (select_all && shot && frames < 1000) {
            push_motion(static_cast<int>(select_all->first), static_cast<int>(select_all->second));
            push_button(static_cast<int>(select_all->first), static_cast<int>(select_all->second), true);
            push_button(static_cast<int>(select_all->first), static_cast<int>(select_all->second), false);
            frames = 1000;
        }
        // Two ways to end: at pass 60 if the click was never sent, or 30 passes after it, when the
        // counter goes from 1000 to 1030 and the click has had time to act. Otherwise a repaint is
        // requested, since without input no further pass is certain to come.
        if (frames >= 1030 || (frames >= 60 && frames < 1000))
            window.request_close();
        else
            window.request_repaint_after(0.01);
    };
    hooks.on_exit = [&] { text.reset(); };
    auto ran = ui_support::run_native_window(options, std::move(hooks));
    ASSERT_TRUE(ran) << ran.error();
    // These three tell how far the hook got, in the order it gets there, and they guard the
    // optionals read below.
    ASSERT_TRUE(opened);
    ASSERT_TRUE(frame_area);
    ASSERT_TRUE(select_all);
    // The menu opened at the click, in its dark frame.
    EXPECT_FLOAT_EQ(frame_area->x0, 900);
    EXPECT_FLOAT_EQ(frame_area->y0, 500);
    ASSERT_TRUE(shot);
    // A point just inside the frame's left edge, (904, 540) for a menu at (900, 500). The layout
    // is drawn at scale 1, so window units serve directly as pixels.
    const auto px = static_cast<std::uint32_t>(frame_area->x0 + 4),
               py = static_cast<std::uint32_t>(frame_area->y0 + 40);
    ASSERT_LT(px, shot->width);
    ASSERT_LT(py, shot->height);
    // Rows follow each other with four bytes to a pixel. In a shot 1600 wide, (904, 540) starts at
    // byte (540 * 1600 + 904) * 4 = 3459616.
    const std::uint8_t* p = shot->pixels.data() + (std::size_t{py} * shot->width + px) * 4;
    EXPECT_EQ((std::array<int, 4>{p[0], p[1], p[2], p[3]}), (std::array<int, 4>{30, 30, 30, 255}));
    // "Select all" ran, the menu closed, and the click did not reach the canvas (it would have cleared
    // the selection).
    EXPECT_FALSE(app.context_menu);
    const engine::DocumentTab& tab = app.session.tabs[app.session.active];
    EXPECT_EQ(tab.selection.size(), 2u) << app.status.text;
}

TEST(ContextMenuWindow, RestingOnSelectLayerOpensItWithoutFurtherInput) {
    if (!std::getenv("DISPLAY")) {
        if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
        EXPECT_EQ(
            rerun_under_xvfb("ContextMenuWindow.Resting*", "BRENDOSTA_NO_SYSTEM_FONTS=1", "1600x1000x24"), 0);
        return;
    }
    ui::AppState app = ui::app_state_new(engine::Session{}, ui::PlatformServices{});
    ASSERT_TRUE(engine::execute_command(app.session, "file.new", json::Json::object()));
    // Under every point of the canvas.
    ASSERT_TRUE(engine::execute_command(
        app.session, "node.create",
        json::Json{
            {"type", "rectangle"}, {"x", -100000}, {"y", -100000}, {"width", 200000}, {"height", 200000}}));
    engine::set_selection(app.session, {});

    LayoutState layout;
    std::unique_ptr<ui_support::InterfaceText> text;
    std::size_t frames = 0;
    bool resting = false;
    // Atomic because the hook sets it while the watchdog thread reads it. It is declared before
    // the watchdog, whose destructor joins the thread, so the thread never outlives it.
    std::atomic<bool> opened{false};
    // Should the submenu never open, nothing would wake the window again: end it after a while.
    std::jthread watchdog([&](std::stop_token stop) {
        // At most 100 waits of 50 ms, about five seconds, and shorter once the submenu opens or a
        // stop is requested.
        for (int i = 0; i < 100 && !stop.stop_requested() && !opened; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!opened) {
            // A quit event both wakes a window that is waiting for input and ends its loop, so the
            // checks at the end fail instead of the test hanging.
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
        }
    });
    ui_support::WindowOptions options;
    options.maximized = false;
    ui_support::AppHooks hooks;
    hooks.ui_pass = [&](ui_support::WindowControl& window, std::optional<bool>) {
        if (!text) text = std::make_unique<ui_support::InterfaceText>();
        const ImGuiIO& io = ImGui::GetIO();
        // SDL counts milliseconds and the layout takes seconds, so 2500 ticks become 2.5. The
        // clock has to advance here, as the submenu opens after the pointer has rested for a
        // while.
        const double now = static_cast<double>(SDL_GetTicks()) / 1000.0;
        draw_window_layout(app, layout, nullptr, window, io.DisplaySize.x, io.DisplaySize.y, 1, now,
                           text.get());
        ++frames;
        // Tested right after drawing, since the layout pass is what opens the submenu. Returning
        // at once keeps more input or repaints from being queued behind the close.
        if (layout.popups.context_menu.submenu_open) {
            opened = true;
            window.request_close();
            return;
        }
        if (frames == 2) {
            push_motion(700, 300);
            push_button(700, 300, true, SDL_BUTTON_RIGHT);
            push_button(700, 300, false, SDL_BUTTON_RIGHT);
        }
        // The pointer is moved onto the row a single time. Further motions would count as input,
        // and the test is about the submenu opening without any.
        if (app.context_menu && !resting) {
            const std::vector<ui::MenuDrawStep> steps =
                ui::context_menu_drawing(app, layout.popups.context_menu,
                                         menu_input(window.input(), io.DisplaySize.x, io.DisplaySize.y, 0),
                                         ui::galley_measure(text->galleys(), 1));
            for (const ui::MenuDrawStep& s : steps)
                if (s.kind == ui::MenuDrawStep::Kind::text && s.text == "Select layer") {
                    push_motion(static_cast<int>(s.rect.x0 + 4),
                                static_cast<int>((s.rect.y0 + s.rect.y1) / 2));
                    resting = true;
                }
        }
        // From the rest on, only the menu's own repaint request brings the next frame.
        if (!resting) window.request_repaint_after(0.01);
    };
    hooks.on_exit = [&] { text.reset(); };
    auto ran = ui_support::run_native_window(options, std::move(hooks));
    // The window has closed, so the watchdog is told to stop; it notices within one 50 ms wait
    // instead of using up its five seconds.
    watchdog.request_stop();
    ASSERT_TRUE(ran) << ran.error();
    EXPECT_TRUE(resting);
    EXPECT_TRUE(opened);
}

// In the editor, the "Select layer" row the keyboard rests on outlines its layer on the canvas, left of
// the menu where it shows. The right click selects the disc on top, whose row outlines nothing (it is the
// selection); the backdrop's row outlines the backdrop.
TEST(ContextMenuWindow, ASelectLayerRowOutlinesItsLayerOnTheCanvas) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto started = start_sample_editor();
    ASSERT_TRUE(started);
    auto& c = *started.control;
    run(c, "file.new", json::Json::object());
    run(c, "pref.highlightHover", json::Json{{"on", false}});  // only the menu may outline
    // The backdrop is created before the disc so that it lies below it, which decides the order of
    // their rows in the submenu.
    const std::uint64_t back = created(run(c, "node.create",
                                           json::Json{{"type", "rectangle"},
                                                      {"x", 0},
                                                      {"y", 0},
                                                      {"width", 300},
                                                      {"height", 300},
                                                      {"name", "Backdrop"}}));
    const std::uint64_t disc = created(run(
        c, "node.create",
        json::Json{
            {"type", "ellipse"}, {"x", 50}, {"y", 50}, {"width", 150}, {"height", 150}, {"name", "Disc"}}));
    ASSERT_TRUE(back && disc);
    run(c, "select.set", json::Json{{"ids", json::Json::array()}});
    // At zoom 1 one page unit is one pixel, so the conversion below needs no scale. The centre at
    // x 300 puts the backdrop's left side 300 pixels left of the canvas's middle.
    run(c, "view.set", json::Json{{"cx", 300}, {"cy", 150}, {"zoom", 1}});
    const json::Json view = run(c, "view.get", json::Json::object());
    const json::Json rect = c.call("ui.inspect", json::Json::object())["result"]["canvas"]["rect"];
    ASSERT_TRUE(rect.is_array() && rect.size() == 4) << rect.dump();
    // The page point at the canvas's top left corner is the centre less half the visible size.
    // With a visible width of 800, left is 300 - 400 = -100, and page x 0 falls 100 pixels inside
    // the canvas.
    const double left = view["cx"].get<double>() - view["vw"].get<double>() / 2;
    const double top = view["cy"].get<double>() - view["vh"].get<double>() / 2;
    auto screen = [&](double x, double y) {
        return json::Json::array({rect[0].get<double>() + x - left, rect[1].get<double>() + y - top});
    };
    auto input = [&](json::Json events) {
        const json::Json answer = c.call("ui.input", json::Json{{"events", std::move(events)}});
        EXPECT_EQ(answer["ok"], true) << answer.dump();
    };
    // The disc's centre, 50 + 150 / 2 = 125 both ways. It lies inside the backdrop as well, so
    // both layers are under the pointer and get a row.
    const json::Json at = screen(125, 125);
    input(json::Json::array({json::Json{{"move", at}}, json::Json{{"down", at}, {"button", "secondary"}},
                             json::Json{{"up", at}, {"button", "secondary"}}}));
    ASSERT_EQ(c.call("ui.set", json::Json{{"contextSelectLayer", true}})["ok"], true);
    // The keys take the keyboard into the submenu, to the disc's row. One more Down after the
    // first screenshot moves it on to the backdrop's row, and that step is the only input between
    // the two shots.
    input(json::Json::array({json::Json{{"key", "Down"}}, json::Json{{"key", "Right"}}}));
    const std::optional<ui_support::CapturedFrame> on_disc = take_screenshot(c);
    input(json::Json::array({json::Json{{"key", "Down"}}}));
    const std::optional<ui_support::CapturedFrame> on_backdrop = take_screenshot(c);
    ASSERT_TRUE(on_disc && on_backdrop);
    // Along the backdrop's left side (page x 0) the second shot differs; the disc's row drew nothing there.
    const json::Json side = screen(0, 125);
    // The strip is 41 pixels high and 5 wide around the side, so the outline is found even if it
    // is drawn a pixel or two off the edge.
    int changed = 0;
    for (int dy = -20; dy <= 20; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
            const auto x = static_cast<std::uint32_t>(side[0].get<double>() + dx),
                       y = static_cast<std::uint32_t>(side[1].get<double>() + dy);
            ASSERT_LT(x, on_backdrop->width);
            ASSERT_LT(y, on_backdrop->height);
            // One index reads both shots, which relies on the window keeping its size between
            // them.
            const std::size_t i = (std::size_t{y} * on_backdrop->width + x) * 4;
            // Red, green and blue are compared without alpha. A pixel counts once, as soon as one
            // channel differs by more than 40, so slight shifts of colour are not taken for an
            // outline.
            for (int k = 0; k < 3; ++k)
                if (std::abs(int{on_backdrop->pixels[i + k]} - int{on_disc->pixels[i + k]}) > 40) {
                    ++changed;
                    break;
                }
        }
    // A line one pixel wide along the whole strip would change 41 pixels, so about half of that is
    // enough to pass.
    EXPECT_GT(changed, 20);
}

}  // namespace
}  // namespace brendosta::app
