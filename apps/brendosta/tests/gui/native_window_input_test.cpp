// OS events reach the window's frames through its own queue: a press and its release that arrive
// together are seen in two frames, and a wheel turn with its modifiers in the frame after.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "ui-support/native_window.h"

#include <imgui.h>

namespace brendosta::app {
namespace {

void push_button(bool down) {
    SDL_Event e{};
    e.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    e.button.button = SDL_BUTTON_LEFT;
    e.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    e.button.clicks = 1;
    e.button.x = 300;
    e.button.y = 200;
    SDL_PushEvent(&e);
}

TEST(NativeWindowInput, APressAndReleaseTogetherAreSeenInTwoFrames) {
    if (!std::getenv("DISPLAY")) {
        // Runs itself again inside a virtual display.
        if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
        EXPECT_EQ(rerun_under_xvfb("NativeWindowInput.*"), 0);
        return;
    }
    std::vector<ui_support::FrameInput> frames;
    ui_support::WindowOptions options;
    options.maximized = false;
    ui_support::AppHooks hooks;
    hooks.ui_pass = [&](ui_support::WindowControl& window, std::optional<bool>) {
        frames.push_back(window.input());
        if (frames.size() == 1) {
            push_button(true);
            push_button(false);
            SDL_Event wheel{};
            wheel.type = SDL_MOUSEWHEEL;
            wheel.wheel.y = 2;
            wheel.wheel.direction = SDL_MOUSEWHEEL_NORMAL;
            SDL_PushEvent(&wheel);
        }
        if (frames.size() >= 5)
            window.request_close();
        else
            window.request_repaint_after(0.01);
    };
    auto ran = ui_support::run_native_window(options, std::move(hooks));
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_GE(frames.size(), 3u);
    EXPECT_TRUE(frames[1].pressed[0]);
    EXPECT_TRUE(frames[1].buttons[0]);
    EXPECT_EQ(frames[1].pointer_x, 300);
    EXPECT_FALSE(frames[1].released[0]);
    EXPECT_TRUE(frames[2].released[0]);
    EXPECT_FALSE(frames[2].buttons[0]);
    EXPECT_FLOAT_EQ(frames[2].wheel_y, 2);  // the wheel came after the release
    EXPECT_FLOAT_EQ(frames[3].wheel_y, 0);
}

// With a zoom of 2 the frame is laid out in points twice as large: half the display size, twice the
// pixels per point, and the system's pointer positions halved; the pixels drawn stay the window's.
TEST(NativeWindowInput, AnInterfaceZoomLaysOutLargerPointsAndReadsThePointerInThem) {
    if (!std::getenv("DISPLAY")) {
        if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
        EXPECT_EQ(rerun_under_xvfb("NativeWindowInput.AnInterfaceZoom*"), 0);
        return;
    }
    struct Seen {
        ui_support::FrameInput input;
        float width = 0, height = 0, ppp = 0;
    };
    std::vector<Seen> frames;
    std::optional<ui_support::WindowControl::PixelSize> pixels;
    ui_support::WindowOptions options;
    options.maximized = false;
    options.width = 1000;
    options.height = 700;
    ui_support::AppHooks hooks;
    hooks.logic = [&](ui_support::WindowControl& window, double) {
        pixels = window.pixel_size();
        window.set_interface_zoom(2);
    };
    hooks.ui_pass = [&](ui_support::WindowControl& window, std::optional<bool>) {
        const ImGuiIO& io = ImGui::GetIO();
        frames.push_back({window.input(), io.DisplaySize.x, io.DisplaySize.y, io.DisplayFramebufferScale.x});
        if (frames.size() == 1) push_button(true);
        if (frames.size() == 2) push_button(false);
        if (frames.size() >= 4)
            window.request_close();
        else
            window.request_repaint_after(0.01);
    };
    auto ran = ui_support::run_native_window(options, std::move(hooks));
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_TRUE(pixels);
    ASSERT_GE(frames.size(), 3u);
    EXPECT_FLOAT_EQ(frames[0].width * 2, static_cast<float>(pixels->width / pixels->native_ppp));
    EXPECT_FLOAT_EQ(frames[0].height * 2, static_cast<float>(pixels->height / pixels->native_ppp));
    EXPECT_FLOAT_EQ(frames[0].ppp, static_cast<float>(pixels->native_ppp * 2));
    EXPECT_TRUE(frames[1].input.pressed[0]);
    EXPECT_EQ(frames[1].input.pointer_x, 150);  // the press at (300, 200) of the window
    EXPECT_EQ(frames[1].input.pointer_y, 100);
}

}  // namespace
}  // namespace brendosta::app
