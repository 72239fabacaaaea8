// The canvas overlays as the running editor draws them under a virtual display, against goldens: the
// selection of a turned frame at 200 %, the spacing handles of a 3 × 3 grid under the pointer, the handles
// of a linear gradient, the crop frame of an image fill being edited, and the badge of the instance an
// Alt drag from the assets would swap. A run
// with PELTO_UPDATE_GOLDENS=1 writes the goldens instead; a failing run leaves what it drew beside the
// test's build folder.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "apps/brendosta/tests/gui/golden_files.h"
#include "base/base64.h"
#include "model/json/paint_codec.h"
#include "render/codecs/format_decoders.h"
#include "render/codecs/image_decoder.h"
#include "render/codecs/image_encoders.h"
#include "ui/testing/gl_frame.h"

namespace brendosta::app {
namespace {

struct Session {
    std::unique_ptr<Editor> editor;
    std::optional<Connection> c;

    bool start() {
        // The sample document from the start.
        editor = start_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto",
                              {{"BRENDOSTA_NO_SYSTEM_FONTS", "1"}}, "-screen 0 1600x1000x24");
        if (!editor) return false;
        auto port = editor->port();
        if (!port) return false;
        c = connect_control(*port);
        return c.has_value();
    }
    json::Json run(std::string_view command, json::Json params) {
        json::Json r =
            c->call("engine.execute", json::Json{{"command", std::string(command)}, {"params", params}});
        EXPECT_EQ(r["ok"], true) << command << ": " << r.dump();
        return r["result"];
    }
    // The refined image of the current view, then the window once two shots in a row agree: a report
    // asked for just after a view change can still describe the view before it.
    std::optional<ui_support::CapturedFrame> shot() {
        std::optional<ui_support::CapturedFrame> last;
        for (int attempt = 0; attempt < 40; ++attempt) {
            for (int wait = 0; wait < 240; ++wait) {
                json::Json report = c->call("ui.inspect", json::Json::object());
                if (report["result"]["canvas"]["quality"] == "refined") break;
                std::this_thread::sleep_for(250ms);
            }
            std::this_thread::sleep_for(300ms);
            auto frame = take_screenshot(*c);
            if (!frame) return frame;
            if (last && last->pixels == frame->pixels) return frame;
            last = std::move(frame);
        }
        return last;
    }
    void quit() {
        c->call("app.quit", json::Json{{"force", true}});
        EXPECT_EQ(editor->wait_exit(30s), 0) << editor->stderr_text();
    }
};

TEST(CanvasOverlayGolden, SelectionOfATurnedFrameAtTwiceTheSize) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    Session s;
    ASSERT_TRUE(s.start());
    s.run("file.new", json::Json::object());
    s.run("node.create",
          json::Json{
              {"type", "frame"}, {"x", 100}, {"y", 100}, {"width", 160}, {"height", 90}, {"name", "Card"}});
    s.run("node.set", json::Json{{"props", {{"rotation", 20}}}});
    s.run("pref.highlightHover", json::Json{{"on", false}});
    s.run("view.set", json::Json{{"zoom", 2}, {"cx", 180}, {"cy", 145}});
    auto frame = s.shot();
    ASSERT_TRUE(frame);
    expect_golden("canvas_selection_rotated", *frame);
    s.quit();
}

TEST(CanvasOverlayGolden, SpacingHandlesOfAThreeByThreeGrid) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    Session s;
    ASSERT_TRUE(s.start());
    s.run("file.new", json::Json::object());
    json::Json ids = json::Json::array();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col)
            ids.push_back(s.run("node.create", json::Json{{"type", "rectangle"},
                                                          {"x", col * 60},
                                                          {"y", row * 60},
                                                          {"width", 40},
                                                          {"height", 40}})["id"]);
    s.run("select.set", json::Json{{"ids", ids}});
    s.run("pref.highlightHover", json::Json{{"on", false}});
    // The grid fills the middle of the canvas, under the pointer the display starts with.
    s.run("view.set", json::Json{{"zoom", 2}, {"cx", 80}, {"cy", 80}});
    auto frame = s.shot();
    ASSERT_TRUE(frame);
    expect_golden("canvas_spacing_grid", *frame);
    s.quit();
}

TEST(CanvasOverlayGolden, TheHandlesOfALinearGradient) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    Session s;
    ASSERT_TRUE(s.start());
    s.run("file.new", json::Json::object());
    const json::Json id = s.run(
        "node.create",
        json::Json{{"type", "rectangle"}, {"x", 100}, {"y", 100}, {"width", 200}, {"height", 120}})["id"];
    // Three stops left to right, the middle one off centre.
    model::Gradient g;
    g.stops = {{0, {0.95f, 0.28f, 0.13f, 1}}, {0.35f, {1, 0.8f, 0.16f, 1}}, {1, {0.05f, 0.6f, 1, 1}}};
    g.from = {0, 0.5};
    g.to = {1, 0.5};
    g.width = {0, 1};
    s.run("fill.set", json::Json{{"ids", json::Json::array({id})},
                                 {"index", 0},
                                 {"paint", model::json::paint_to_value(model::Paint{g})}});
    s.run("pref.highlightHover", json::Json{{"on", false}});
    ASSERT_EQ(s.c->call("ui.set", json::Json{{"colorPicker", {{"fills", true}, {"index", 0}}}})["ok"], true);
    s.run("view.set", json::Json{{"zoom", 2}, {"cx", 290}, {"cy", 160}});
    auto frame = s.shot();
    ASSERT_TRUE(frame);
    expect_golden("canvas_gradient_handles", *frame);
    s.quit();
}

TEST(CanvasOverlayGolden, TheCropFrameOfAnEditedImage) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    // A smooth ramp: how the image is resampled for the screen changes no pixel by more than the
    // tolerance, while its placement inside the crop frame still shows.
    constexpr std::uint32_t w = 64, h = 48;
    std::vector<std::uint8_t> rgba(std::size_t{w} * h * 4);
    for (std::uint32_t y = 0; y < h; ++y)
        for (std::uint32_t x = 0; x < w; ++x) {
            std::uint8_t* p = &rgba[(std::size_t{y} * w + x) * 4];
            p[0] = static_cast<std::uint8_t>(40 + x * 3);
            p[1] = static_cast<std::uint8_t>(60 + y * 3);
            p[2] = 200;
            p[3] = 255;
        }
    const auto png = render::encode_png_rgba(rgba, w, h, std::nullopt);
    ASSERT_TRUE(png);
    Session s;
    ASSERT_TRUE(s.start());
    s.run("file.new", json::Json::object());
    const std::string data(png->begin(), png->end());
    s.run("image.place", json::Json{{"data", base::base64_encode(data)},
                                    {"x", 100},
                                    {"y", 100},
                                    {"width", 200},
                                    {"height", 120},
                                    {"mode", "crop"}});
    s.run("pref.highlightHover", json::Json{{"on", false}});
    ASSERT_EQ(s.c->call("ui.set", json::Json{{"colorPicker", {{"fills", true}, {"index", 0}}}})["ok"], true);
    // The image left of the middle, clear of the colour picker on the right.
    s.run("view.set", json::Json{{"zoom", 2}, {"cx", 290}, {"cy", 160}});
    auto frame = s.shot();
    ASSERT_TRUE(frame);
    expect_golden("canvas_image_crop", *frame);
    s.quit();
}

// The instance a component dragged from the assets panel with Alt held would swap: tinted, outlined and
// topped by the "Swap instance" badge, the drag's ghost under the pointer. Only the canvas around the
// instance is compared.
TEST(CanvasOverlayGolden, TheSwapBadgeOfAnInstanceUnderAnAltDrag) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    Session s;
    ASSERT_TRUE(s.start());
    s.run("file.new", json::Json::object());
    const json::Json frame = s.run(
        "node.create",
        json::Json{
            {"type", "frame"}, {"x", 0}, {"y", 0}, {"width", 80}, {"height", 40}, {"name", "Chip"}})["id"];
    const json::Json main = s.run("component.create", json::Json{{"ids", json::Json::array({frame})}})["id"];
    const json::Json inst =
        s.run("instance.create", json::Json{{"component", main}, {"x", 300}, {"y", 300}})["id"];
    s.run("node.set",
          json::Json{{"ids", json::Json::array({inst})}, {"props", {{"width", 160}, {"height", 90}}}});
    s.run("select.none", json::Json::object());
    s.run("pref.highlightHover", json::Json{{"on", false}});
    s.run("view.set", json::Json{{"zoom", 2}, {"cx", 380}, {"cy", 345}});
    const auto report = [&] { return s.c->call("ui.inspect", json::Json::object())["result"]; };
    const json::Json rect = report()["canvas"]["rect"];
    const double cx = (rect[0].get<double>() + rect[2].get<double>()) / 2,
                 cy = (rect[1].get<double>() + rect[3].get<double>()) / 2;
    const auto input = [&](std::initializer_list<json::Json> list) {
        json::Json a = json::Json::array();
        for (const json::Json& e : list)
            a.push_back(e);
        ASSERT_EQ(s.c->call("ui.input", json::Json{{"events", a}})["ok"], true);
    };
    // The rail's Assets tab, then a press on the panel's one tile, dragged onto the instance with Alt.
    input({json::Json{{"move", json::Json::array({28, 180})}},
           json::Json{{"down", json::Json::array({28, 180})}},
           json::Json{{"up", json::Json::array({28, 180})}}});
    ASSERT_TRUE(wait_until("the Assets tab", [&] { return report()["leftTab"] == "Assets"; }));
    input({json::Json{{"move", json::Json::array({121, 226})}},
           json::Json{{"down", json::Json::array({121, 226})}}});
    input({json::Json{{"move", json::Json::array({140, 240})}}});
    // The pointer in the instance's lower right, clear of its badge.
    const double px = cx + 100, py = cy + 50;
    input({json::Json{{"move", json::Json::array({px, py})}}});
    input({json::Json{{"hold", {{"alt", true}}}}});
    input({json::Json{{"move", json::Json::array({px + 1, py + 1})}, {"alt", true}}});
    json::Json target;
    EXPECT_TRUE(wait_until("a swap target", [&] {
        target = report()["tool"]["overlay"]["swap_target"];
        return !target.is_null();
    }));
    ASSERT_EQ(target, inst);
    auto shot = s.shot();
    ASSERT_TRUE(shot);
    // The instance is 320 × 180 on screen about the canvas's middle; its badge 22 above it.
    const auto x0 = static_cast<std::uint32_t>(cx - 180), y0 = static_cast<std::uint32_t>(cy - 130);
    constexpr std::uint32_t w = 400, h = 280;
    ASSERT_LE(x0 + w, shot->width);
    ASSERT_LE(y0 + h, shot->height);
    ui_support::CapturedFrame around{w, h, {}};
    for (std::uint32_t y = y0; y < y0 + h; ++y) {
        const auto row = shot->pixels.begin() + std::ptrdiff_t{4} * (std::size_t{y} * shot->width + x0);
        around.pixels.insert(around.pixels.end(), row, row + std::ptrdiff_t{4} * w);
    }
    expect_golden("canvas_swap_badge", around);
    input({json::Json{{"up", json::Json::array({px + 1, py + 1})}, {"alt", true}}});
    s.quit();
}

}  // namespace
}  // namespace brendosta::app
