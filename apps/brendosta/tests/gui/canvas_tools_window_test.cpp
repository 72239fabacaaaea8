// The window's own input reaches the engine's tools: a key chooses the rectangle tool, a drag on the
// canvas draws it where the view maps the pointer, and a file dropped on the window is imported there;
// a double click on a frame's label renames the frame in place.

#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "apps/brendosta/tests/gui/sdl_events.h"
#include "apps/brendosta/window_layout.h"
#include "engine/dispatcher.h"
#include "model/document.h"
#include "ui-support/native_window.h"
#include "ui/canvas/canvas_points.h"

namespace brendosta::app {
namespace {

// Each of the two tests runs a native window in its own process and plays the user from the
// ui_pass hook, which counts the passes and pushes SDL events at chosen ones. The hook also draws
// the layout, so events pushed in one pass can only show their effect in a later one. It requests
// the close itself once enough passes have run, and the checks then read the AppState it captured
// by reference. Without DISPLAY a test runs again under a virtual display and takes its result
// from that run's exit code.
TEST(CanvasToolsWindow, KeysDragsAndDropsOfTheWindowReachTheTools) {
    if (!std::getenv("DISPLAY")) {
        if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
        EXPECT_EQ(rerun_under_xvfb("CanvasToolsWindow.*", "", "1600x1000x24"), 0);
        return;
    }
    const std::filesystem::path svg =
        std::filesystem::temp_directory_path() / ("pelto-window-drop-" + std::to_string(::getpid()) + ".svg");
    std::ofstream(svg) << R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="20">)"
                       << R"(<rect width="40" height="20" fill="red"/></svg>)";

    ui::AppState app = ui::app_state_new(engine::Session{}, ui::PlatformServices{});
    ASSERT_TRUE(engine::execute_command(app.session, "file.new", json::Json::object()));
    LayoutState layout;
    std::optional<ui::CanvasRect> canvas;
    std::size_t frames = 0;
    ui_support::WindowOptions options;
    options.maximized = false;
    ui_support::AppHooks hooks;
    hooks.ui_pass = [&](ui_support::WindowControl& window, std::optional<bool>) {
        const ImGuiIO& io = ImGui::GetIO();
        draw_window_layout(app, layout, nullptr, window, io.DisplaySize.x, io.DisplaySize.y, 1, 0);
        // Kept from the last pass, because the checks need the canvas rectangle after the window
        // has gone.
        canvas = compute_layout(app, io.DisplaySize.x, io.DisplaySize.y).canvas;
        ++frames;
        // One pass queues the whole input, so its order is what counts: R has to come before the
        // press, or the drag would go to another tool.
        if (frames == 1) {
            push_key(SDLK_r, SDL_SCANCODE_R, true);
            push_key(SDLK_r, SDL_SCANCODE_R, false);
            push_motion(700, 300);
            push_button(700, 300, true);
            push_motion(760, 340);
            push_motion(800, 400);
            push_button(800, 400, false);
            // The drop event is given only a path; the pointer's last position, set here, decides
            // where the file lands.
            push_motion(600, 500);
            push_drop(svg.string());
        }
        // The repaint requests keep the passes coming without further input, and thirty of them
        // leave time for the queue to be worked off.
        if (frames >= 30)
            window.request_close();
        else
            window.request_repaint_after(0.01);
    };
    auto ran = ui_support::run_native_window(options, std::move(hooks));
    // Removed ahead of the assertions, so a failing one does not leave the file behind.
    std::filesystem::remove(svg);
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_TRUE(canvas);

    const engine::DocumentTab& tab = app.session.tabs[app.session.active];
    const model::Node* page = tab.document->nodes.find(tab.page);
    ASSERT_NE(page, nullptr);
    std::string names;
    for (model::NodeId id : page->children)
        names += tab.document->nodes.find(id)->name + ";";
    // The indexes below rely on both layers being there: the drag came first and gives child 0,
    // the drop gives child 1.
    ASSERT_EQ(page->children.size(), 2u) << app.status.text << " " << names;
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0, dx = 0, dy = 0;
    // The expected places go through the tab's own view, so they hold at whatever pan and zoom it
    // has, provided the input left the view unchanged.
    ui::screen_to_page(tab.view, *canvas, 700, 300, x0, y0);
    ui::screen_to_page(tab.view, *canvas, 800, 400, x1, y1);
    ui::screen_to_page(tab.view, *canvas, 600, 500, dx, dy);
    const model::Node* rect = tab.document->nodes.find(page->children[0]);
    ASSERT_TRUE(model::is_kind<model::Rectangle>(rect->kind));
    EXPECT_NEAR(rect->transform.e, x0, 1e-6);
    EXPECT_NEAR(rect->transform.f, y0, 1e-6);
    EXPECT_NEAR(rect->width, x1 - x0, 1e-6);
    EXPECT_NEAR(rect->height, y1 - y0, 1e-6);
    const model::Node* dropped = tab.document->nodes.find(page->children[1]);
    // The drop point becomes the layer's origin, not its middle; centring the 40 wide drawing
    // would give dx - 20.
    EXPECT_NEAR(dropped->transform.e, dx, 1e-6);
    EXPECT_NEAR(dropped->transform.f, dy, 1e-6);
}

// A double click on a frame's label opens a field over it with the name selected: typing replaces the
// name and Enter renames the frame; a second time Escape leaves the name as it was.
TEST(FrameLabelWindow, ADoubleClickOnTheLabelRenamesTheFrameInPlace) {
    if (!std::getenv("DISPLAY")) {
        if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
        EXPECT_EQ(rerun_under_xvfb("FrameLabelWindow.*", "BRENDOSTA_NO_SYSTEM_FONTS=1", "1600x1000x24"), 0);
        return;
    }
    ui::AppState app = ui::app_state_new(engine::Session{}, ui::PlatformServices{});
    ASSERT_TRUE(engine::execute_command(app.session, "file.new", json::Json::object()));
    auto made = engine::execute_command(
        app.session, "node.create",
        json::Json{{"type", "frame"}, {"x", 0}, {"y", 0}, {"width", 200}, {"height", 120}, {"name", "Card"}});
    ASSERT_TRUE(made) << made.error().text();
    const model::NodeId frame = (*made)["id"].get<model::NodeId>();
    ASSERT_TRUE(engine::execute_command(app.session, "select.none", json::Json::object()));
    // Finds the frame by id at each call, so it reads the document as it is then.
    const auto name = [&] {
        const engine::DocumentTab& tab = app.session.tabs[app.session.active];
        return tab.document->nodes.find(frame)->name;
    };
    LayoutState layout;
    std::unique_ptr<ui_support::InterfaceText> text;
    // Outlives the passes, so what the widgets remember in one is there in the next.
    ui_support::WidgetMemory memory;
    std::size_t frames = 0, label_at = 0;
    std::vector<std::string> names;  // the frame's name at each step
    bool field_shown = false, field_gone = false;
    ui_support::WindowOptions options;
    options.maximized = false;
    ui_support::AppHooks hooks;
    // The label's middle on screen: the frame's label record, through the view.
    const auto label_point = [&]() -> std::optional<std::pair<int, int>> {
        const engine::DocumentTab& tab = app.session.tabs[app.session.active];
        for (const engine::LabelQuad& q : app.session.tools.label_quads) {
            if (q.layer != frame) continue;
            float x = 0, y = 0;
            for (const geom::Point& p : q.corners) {
                const ui::ScreenPoint s = ui::doc_to_screen(
                    tab.view, {app.canvas_rect[0], app.canvas_rect[1]}, ui::PagePoint{p.x, p.y});
                // A quarter of each corner adds up to the middle: x values 10, 50, 50 and 10 give
                // 30.
                x += s.x / 4;
                y += s.y / 4;
            }
            return std::pair{static_cast<int>(x), static_cast<int>(y)};
        }
        return std::nullopt;
    };
    // The two clicks of a double click, a frame or two apart as a hand makes them.
    const auto click = [](std::pair<int, int> at, std::uint8_t clicks) {
        // The click count travels in the event itself: 1 for the first press, 2 for the second.
        push_motion(at.first, at.second);
        push_button(at.first, at.second, true, SDL_BUTTON_LEFT, clicks);
        push_button(at.first, at.second, false, SDL_BUTTON_LEFT, clicks);
    };
    std::pair<int, int> clicked_at;
    hooks.ui_pass = [&](ui_support::WindowControl& window, std::optional<bool>) {
        if (!text) text = std::make_unique<ui_support::InterfaceText>();
        const ImGuiIO& io = ImGui::GetIO();
        draw_window_layout(app, layout, nullptr, window, io.DisplaySize.x, io.DisplaySize.y, 1, 0, text.get(),
                           &memory);
        ++frames;
        const std::optional<std::pair<int, int>> at = label_point();
        // Zero in label_at means not clicked yet; a real value is at least 3, so the test below
        // can use it as a flag.
        if (!label_at && at && frames >= 3) {
            label_at = frames;
            clicked_at = *at;
            click(*at, 1);
        }
        if (label_at) {
            // Steps count passes since the first click and leave gaps for each input to take
            // effect. With the label clicked at pass 3, the typing comes at pass 9 and the last
            // reading at pass 31.
            const std::size_t step = frames - label_at;
            if (step == 2 || step == 16) click(clicked_at, 2);
            // Read before typing, while the field should be open. Were the name not selected, the
            // text would join "Card" and the final comparison would fail.
            if (step == 6) {
                field_shown = app.label_rename.layer == frame;
                push_text("Hero");
            }
            if (step == 9) push_key(SDLK_RETURN, SDL_SCANCODE_RETURN, true);
            if (step == 10) push_key(SDLK_RETURN, SDL_SCANCODE_RETURN, false);
            // The new name may change the label's width, so its middle is taken afresh; the old
            // point serves if this pass has no label record.
            if (step == 14) {
                names.push_back(name());
                field_gone = app.label_rename.layer == 0;
                if (at) clicked_at = *at;
                click(clicked_at, 1);
            }
            if (step == 20) push_text("Gone");
            if (step == 23) push_key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, true);
            if (step == 24) push_key(SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, false);
            if (step == 28) names.push_back(name());
        }
        // The second name ends the run; the limit of 200 ends it when the label never appears.
        if (frames >= 200 || names.size() == 2)
            window.request_close();
        else
            window.request_repaint_after(0.01);
    };
    auto ran = ui_support::run_native_window(options, std::move(hooks));
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_TRUE(label_at) << "the frame's label was never drawn";
    EXPECT_TRUE(field_shown);
    EXPECT_TRUE(field_gone);
    // The first entry shows that Enter kept "Hero", the second that Escape dropped "Gone". A run
    // cut short has fewer entries and fails here too.
    EXPECT_EQ(names, (std::vector<std::string>{"Hero", "Hero"})) << app.status.text;
    EXPECT_EQ(app.label_rename.layer, 0u);
}

}  // namespace
}  // namespace brendosta::app
