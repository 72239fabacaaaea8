// OS events reach the window's frames through its own queue: a press and its release that arrive
// together are seen in two frames, and a wheel turn with its modifiers in the frame after.

#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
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

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    e.tfinger.windowID = SDL_GetWindowID(SDL_GL_GetCurrentWindow());
    return e;
}

// The first finger down is the primary button where it touches, marked as a touch; the mouse events
// the system makes from it and a second finger change nothing. Held still, it gets a frame of its own
// once it has become a long touch, with no other cause for one.
TEST(NativeWindowInput, AFingerIsThePrimaryButtonAndItsHoldWakesTheWindow) {
    if (!std::getenv("DISPLAY")) {
        if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
        EXPECT_EQ(rerun_under_xvfb("NativeWindowInput.AFinger*"), 0);
        return;
    }
    struct Seen {
        ui_support::FrameInput input;
        double now = 0;
    };
    std::vector<Seen> frames;
    ui_support::WindowOptions options;
    options.maximized = false;
    options.width = 1000;
    options.height = 700;
    ui_support::AppHooks hooks;
    double now = 0;
    hooks.logic = [&](ui_support::WindowControl&, double t) { now = t; };
    // Ends a run that waits for a frame that never comes.
    const SDL_TimerID stop = SDL_AddTimer(
        4000,
        [](Uint32, void*) -> Uint32 {
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            SDL_PushEvent(&quit);
            return 0;
        },
        nullptr);
    std::optional<double> pressed_at;
    hooks.ui_pass = [&](ui_support::WindowControl& window, std::optional<bool>) {
        frames.push_back({window.input(), now});
        const ui_support::FrameInput& in = window.input();
        if (frames.size() == 1) {
            SDL_Event down = finger(SDL_FINGERDOWN, 7, 0.25f, 0.5f);
            SDL_PushEvent(&down);
            SDL_Event copy{};  // what SDL makes of the touch for mouse-only programs
            copy.type = SDL_MOUSEBUTTONDOWN;
            copy.button.which = SDL_TOUCH_MOUSEID;
            copy.button.button = SDL_BUTTON_LEFT;
            copy.button.clicks = 1;
            copy.button.x = 900;
            copy.button.y = 600;
            SDL_PushEvent(&copy);
            SDL_Event other = finger(SDL_FINGERDOWN, 8, 0.9f, 0.9f);
            SDL_PushEvent(&other);
            SDL_Event moved = finger(SDL_FINGERMOTION, 7, 0.3f, 0.5f);
            SDL_PushEvent(&moved);
            window.request_repaint_after(0.01);
            return;
        }
        if (in.pressed[0]) pressed_at = now;
        if (pressed_at && now - *pressed_at >= ui_support::kLongTouchSeconds) {
            SDL_Event up = finger(SDL_FINGERUP, 7, 0.3f, 0.5f);
            SDL_PushEvent(&up);
            pressed_at.reset();
            window.request_repaint_after(0.01);
        }
        if (in.released[0]) window.request_close();
        // No repaint asked for otherwise: the held finger has to wake the window itself.
    };
    auto ran = ui_support::run_native_window(options, std::move(hooks));
    SDL_RemoveTimer(stop);
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_GE(frames.size(), 4u);
    EXPECT_TRUE(frames[1].input.pressed[0]);
    EXPECT_TRUE(frames[1].input.touch);
    EXPECT_EQ(frames[1].input.pointer_x, 250);
    EXPECT_EQ(frames[1].input.pointer_y, 350);
    EXPECT_EQ(frames[2].input.pointer_x, 300);  // the finger's move, a frame after its press
    int presses = 0, releases = 0;
    for (const Seen& f : frames) {
        presses += f.input.pressed[0];
        releases += f.input.released[0];
        EXPECT_NE(f.input.pointer_x, 900) << "the system's mouse copy of the touch, or the second finger";
    }
    EXPECT_EQ(presses, 1);
    EXPECT_EQ(releases, 1) << "the held finger's frame never came";
    EXPECT_TRUE(frames.back().input.touch);
}

// Hooks whose main window draws four passes a frame apart, each noted as 'u' in `seen`, then closes.
ui_support::AppHooks four_passes_noted(std::string& seen, int& passes) {
    ui_support::AppHooks hooks;
    hooks.ui_pass = [&seen, &passes](ui_support::WindowControl& window, std::optional<bool>) {
        seen += 'u';
        if (++passes >= 4)
            window.request_close();
        else
            window.request_repaint_after(0.01);
    };
    return hooks;
}

// The application may lend its state while a frame is presented: the presenting hook brackets each
// present, after the frame's pass and apart from the wait for events.
TEST(NativeWindowLoop, ThePresentingHookBracketsEachPresentAfterItsPass) {
    if (!std::getenv("DISPLAY")) {
        if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
        EXPECT_EQ(rerun_under_xvfb("NativeWindowLoop.*"), 0);
        return;
    }
    std::string seen;
    int passes = 0;
    ui_support::WindowOptions options;
    options.maximized = false;
    ui_support::AppHooks hooks = four_passes_noted(seen, passes);
    hooks.presenting = [&](bool now) { seen += now ? '[' : ']'; };
    hooks.waiting = [&](bool now) { seen += now ? '(' : ')'; };
    auto ran = ui_support::run_native_window(options, std::move(hooks));
    ASSERT_TRUE(ran) << ran.error();
    EXPECT_EQ(passes, 4);
    std::string presents;
    for (char c : seen)
        if (c != '(' && c != ')') presents += c;
    EXPECT_EQ(presents, "u[]u[]u[]u[]") << seen;
    // Every wait ends before the next pass, none within a present.
    for (std::size_t i = 0; i < seen.size(); ++i) {
        if (seen[i] != '(') continue;
        ASSERT_LT(i + 1, seen.size()) << seen;
        EXPECT_EQ(seen[i + 1], ')') << seen;
    }
}

// An extra window's present (a tool window's, another document window's) is bracketed as the main
// window's is: the state may be lent while any window presents, never while one builds its frame.
TEST(NativeWindowLoop, ThePresentingHookBracketsAnExtraWindowsPresentToo) {
    if (!std::getenv("DISPLAY")) {
        if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
        EXPECT_EQ(rerun_under_xvfb("NativeWindowLoop.*"), 0);
        return;
    }
    std::string seen;
    int passes = 0;
    ui_support::WindowOptions options;
    options.maximized = false;
    ui_support::AppHooks hooks = four_passes_noted(seen, passes);
    hooks.extra_windows = [] {
        ui_support::ExtraWindowSpec spec;
        spec.serial = 7;
        spec.width = 320;
        spec.height = 240;
        spec.min_width = 320;
        spec.min_height = 240;
        spec.tool = true;
        return std::vector<ui_support::ExtraWindowSpec>{spec};
    };
    // The extra window draws whenever the main one does.
    hooks.extra_ui_pass = [&](std::uint64_t serial, ui_support::WindowControl& window, std::optional<bool>) {
        EXPECT_EQ(serial, 7u);
        seen += 'x';
        window.request_repaint_after(0.01);
    };
    hooks.presenting = [&](bool now) { seen += now ? '[' : ']'; };
    auto ran = ui_support::run_native_window(options, std::move(hooks));
    ASSERT_TRUE(ran) << ran.error();
    EXPECT_EQ(passes, 4);
    // Each pass is followed by its own present, the extra window's after the main one's.
    std::string pairs;
    for (std::size_t i = 0; i < seen.size(); ++i) {
        if (seen[i] != 'u' && seen[i] != 'x') continue;
        ASSERT_LE(i + 3, seen.size()) << seen;
        EXPECT_EQ(seen.substr(i + 1, 2), "[]") << seen;
        pairs += seen[i];
    }
    EXPECT_NE(pairs.find("ux"), std::string::npos) << seen;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), '['), std::count(seen.begin(), seen.end(), ']')) << seen;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), '['),
              std::count(seen.begin(), seen.end(), 'u') + std::count(seen.begin(), seen.end(), 'x'))
        << seen;
}

}  // namespace
}  // namespace brendosta::app
