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
    for (int i = 0; i < 2; ++i)
        ASSERT_TRUE(engine::execute_command(
            app.session, "node.create",
            json::Json{{"type", "rectangle"}, {"x", 40 * i}, {"y", 0}, {"width", 20}, {"height", 20}}));
    engine::set_selection(app.session, {});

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
        if (!text) text = std::make_unique<ui_support::InterfaceText>();
        const ImGuiIO& io = ImGui::GetIO();
        draw_window_layout(app, layout, nullptr, window, io.DisplaySize.x, io.DisplaySize.y, 1, 0,
                           text.get());
        ++frames;
        if (auto s = window.take_screenshot()) shot = std::move(*s);
        if (frames == 2) {
            // Far from both rectangles, so nothing becomes selected and no "Select layer" row shows.
            push_motion(900, 500);
            push_button(900, 500, true, SDL_BUTTON_RIGHT);
            push_button(900, 500, false, SDL_BUTTON_RIGHT);
        }
        if (app.context_menu && !select_all) {
            opened = true;
            const std::vector<ui::MenuDrawStep> steps =
                ui::context_menu_drawing(app, layout.popups.context_menu,
                                         menu_input(window.input(), io.DisplaySize.x, io.DisplaySize.y, 0),
                                         ui::galley_measure(text->galleys(), 1));
            for (const ui::MenuDrawStep& s : steps) {
                if (s.kind == ui::MenuDrawStep::Kind::fill && s.radius == ui::kMenuCorner && !frame_area)
                    frame_area = s.rect;
                if (s.kind == ui::MenuDrawStep::Kind::text && s.text == "Select all")
                    select_all = std::pair{s.rect.x0 + 4, (s.rect.y0 + s.rect.y1) / 2};
            }
            window.request_screenshot();
        }
        if (select_all && shot && frames < 1000) {
            push_motion(static_cast<int>(select_all->first), static_cast<int>(select_all->second));
            push_button(static_cast<int>(select_all->first), static_cast<int>(select_all->second), true);
            push_button(static_cast<int>(select_all->first), static_cast<int>(select_all->second), false);
            frames = 1000;
        }
        if (frames >= 1030 || (frames >= 60 && frames < 1000))
            window.request_close();
        else
            window.request_repaint_after(0.01);
    };
    hooks.on_exit = [&] { text.reset(); };
    auto ran = ui_support::run_native_window(options, std::move(hooks));
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_TRUE(opened);
    ASSERT_TRUE(frame_area);
    ASSERT_TRUE(select_all);
    // The menu opened at the click, in its dark frame.
    EXPECT_FLOAT_EQ(frame_area->x0, 900);
    EXPECT_FLOAT_EQ(frame_area->y0, 500);
    ASSERT_TRUE(shot);
    const auto px = static_cast<std::uint32_t>(frame_area->x0 + 4),
               py = static_cast<std::uint32_t>(frame_area->y0 + 40);
    ASSERT_LT(px, shot->width);
    ASSERT_LT(py, shot->height);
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
    std::atomic<bool> opened{false};
    // Should the submenu never open, nothing would wake the window again: end it after a while.
    std::jthread watchdog([&](std::stop_token stop) {
        for (int i = 0; i < 100 && !stop.stop_requested() && !opened; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!opened) {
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
        const double now = static_cast<double>(SDL_GetTicks()) / 1000.0;
        draw_window_layout(app, layout, nullptr, window, io.DisplaySize.x, io.DisplaySize.y, 1, now,
                           text.get());
        ++frames;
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
    watchdog.request_stop();
    ASSERT_TRUE(ran) << ran.error();
    EXPECT_TRUE(resting);
    EXPECT_TRUE(opened);
}

// Resting on a "Select layer" row outlines its layer on the canvas, left of the menu where it shows.
TEST(ContextMenuWindow, ASelectLayerRowOutlinesItsLayerOnTheCanvas) {
    if (!std::getenv("DISPLAY")) {
        if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
        EXPECT_EQ(rerun_under_xvfb("ContextMenuWindow.ASelectLayerRow*", "BRENDOSTA_NO_SYSTEM_FONTS=1",
                                   "1600x1000x24"),
                  0);
        return;
    }
    ui::AppState app = ui::app_state_new(engine::Session{}, ui::PlatformServices{});
    ASSERT_TRUE(engine::execute_command(app.session, "file.new", json::Json::object()));
    ASSERT_TRUE(engine::execute_command(
        app.session, "node.create",
        json::Json{{"type", "rectangle"}, {"x", 0}, {"y", 0}, {"width", 300}, {"height", 300}}));
    auto made = engine::execute_command(
        app.session, "node.create",
        json::Json{
            {"type", "ellipse"}, {"x", 50}, {"y", 50}, {"width", 150}, {"height", 150}, {"name", "Disc"}});
    ASSERT_TRUE(made);
    const model::NodeId disc = (*made)["id"].get<model::NodeId>();
    engine::set_selection(app.session, {});
    app.session.prefs.highlight_on_hover = false;  // only the menu's outline may change the canvas

    LayoutState layout;
    std::unique_ptr<ui_support::InterfaceText> text;
    std::size_t frames = 0;
    std::optional<ui_support::CapturedFrame> before, after;
    std::optional<ui::ScreenPoint> edge;  // the disc's leftmost point on the screen
    bool asked = false, hovering = false, shot_asked = false;
    std::optional<model::NodeId> candidate;
    ui_support::WindowOptions options;
    options.maximized = false;
    ui_support::AppHooks hooks;
    hooks.ui_pass = [&](ui_support::WindowControl& window, std::optional<bool>) {
        if (!text) text = std::make_unique<ui_support::InterfaceText>();
        const ImGuiIO& io = ImGui::GetIO();
        const double now = static_cast<double>(SDL_GetTicks()) / 1000.0;
        draw_window_layout(app, layout, nullptr, window, io.DisplaySize.x, io.DisplaySize.y, 1, now,
                           text.get());
        ++frames;
        if (auto s = window.take_screenshot()) (before ? after : before) = std::move(*s);
        const ui::ScreenPoint origin{app.canvas_rect[0], app.canvas_rect[1]};
        if (frames == 2) {
            const ui::ScreenPoint centre = ui::doc_to_screen(app, origin, {125, 125});
            edge = ui::doc_to_screen(app, origin, {50, 125});
            push_motion(static_cast<int>(centre.x), static_cast<int>(centre.y));
            push_button(static_cast<int>(centre.x), static_cast<int>(centre.y), true, SDL_BUTTON_RIGHT);
            push_button(static_cast<int>(centre.x), static_cast<int>(centre.y), false, SDL_BUTTON_RIGHT);
        }
        if (app.context_menu && !asked && frames > 4) {
            window.request_screenshot();  // the canvas before any row is lit
            app.menus.select_layer_ask = true;
            asked = true;
        }
        if (before && layout.popups.context_menu.submenu_open && !hovering) {
            const std::vector<ui::MenuDrawStep> steps =
                ui::context_menu_drawing(app, layout.popups.context_menu,
                                         menu_input(window.input(), io.DisplaySize.x, io.DisplaySize.y, now),
                                         ui::galley_measure(text->galleys(), 1));
            for (const ui::MenuDrawStep& s : steps)
                if (s.kind == ui::MenuDrawStep::Kind::text && s.text == "Disc") {
                    push_motion(static_cast<int>(s.rect.x0 + 4),
                                static_cast<int>((s.rect.y0 + s.rect.y1) / 2));
                    hovering = true;
                }
        }
        if (app.context_menu && app.context_menu->candidate && !shot_asked) {
            candidate = app.context_menu->candidate;
            window.request_screenshot();
            shot_asked = true;
        }
        if (after || frames > 400)
            window.request_close();
        else
            window.request_repaint_after(0.01);
    };
    hooks.on_exit = [&] { text.reset(); };
    auto ran = ui_support::run_native_window(options, std::move(hooks));
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_TRUE(hovering);
    EXPECT_EQ(candidate, disc);
    ASSERT_TRUE(before && after && edge);
    // Around the disc's left edge the lit row's outline changed the canvas; before it nothing was drawn.
    int changed = 0;
    for (int dy = -3; dy <= 3; ++dy)
        for (int dx = -3; dx <= 3; ++dx) {
            const auto x = static_cast<std::uint32_t>(static_cast<int>(edge->x) + dx),
                       y = static_cast<std::uint32_t>(static_cast<int>(edge->y) + dy);
            ASSERT_LT(x, after->width);
            ASSERT_LT(y, after->height);
            const std::size_t at = (std::size_t{y} * after->width + x) * 4;
            for (int c = 0; c < 3; ++c)
                if (std::abs(int{after->pixels[at + c]} - int{before->pixels[at + c]}) > 40) {
                    ++changed;
                    break;
                }
        }
    EXPECT_GT(changed, 3);
}

}  // namespace
}  // namespace brendosta::app
