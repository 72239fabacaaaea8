// Under a virtual display the canvas shows the refined image exactly as the renderer draws the same
// view: no scaling, no filtering, no blending on the way to the screen.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "base/base64.h"
#include "base/testing/temp_folder.h"
#include "engine/document_open.h"
#include "model/node_geometry.h"
#include "model/outlines.h"
#include "render/codecs/format_decoders.h"
#include "render/render.h"
#include "render/retained_canvas.h"
#include "ui/canvas/canvas_request.h"

namespace brendosta::app {
namespace {

using base::testing::TempFolder;

std::optional<std::vector<std::uint8_t>> screenshot_rgba(Connection& c, std::uint32_t& width,
                                                         std::uint32_t& height) {
    auto shot = take_screenshot(c);
    if (!shot) return std::nullopt;
    width = shot->width;
    height = shot->height;
    return std::move(shot->pixels);
}

TEST(CanvasPixels, TheRefinedImageOnScreenEqualsTheRendererByteForByte) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    TempFolder home;
    ASSERT_FALSE(home.path().empty());
    const std::string file = std::string(PELTO_EXAMPLES) + "/sample.pelto";
    // A window that is not maximised, on a screen larger than it.
    std::filesystem::create_directories(home.path() / "config" / "pelto");
    {
        FILE* f = std::fopen((home.path() / "config" / "pelto" / "window.json").c_str(), "w");
        ASSERT_TRUE(f);
        std::fputs("{\"maximized\":false}\n", f);
        std::fclose(f);
    }
    ::setenv("BRENDOSTA_NO_SYSTEM_FONTS", "1", 1);
    auto started = start_controlled_editor(file,
                                           {{"BRENDOSTA_NO_SYSTEM_FONTS", "1"},
                                            {"XDG_CONFIG_HOME", (home.path() / "config").string()},
                                            {"XDG_STATE_HOME", (home.path() / "state").string()},
                                            {"XDG_DATA_HOME", (home.path() / "data").string()},
                                            {"XDG_CACHE_HOME", (home.path() / "cache").string()}},
                                           "-screen 0 1600x1000x24");
    ASSERT_TRUE(started);
    auto& editor = started.editor;
    auto& c = started.control;

    // The pointer rests on the canvas: no hover outline over the image.
    json::Json hover = c->call("engine.execute", json::Json{{"command", "pref.highlightHover"},
                                                            {"params", json::Json{{"on", false}}}});
    ASSERT_EQ(hover["ok"], true) << hover.dump();
    json::Json canvas;
    for (int attempt = 0; attempt < 240; ++attempt) {
        json::Json report = c->call("ui.inspect", json::Json::object());
        ASSERT_EQ(report["ok"], true) << report.dump();
        canvas = report["result"]["canvas"];
        if (canvas["quality"] == "refined") break;
        std::this_thread::sleep_for(250ms);
    }
    ASSERT_EQ(canvas["quality"], "refined") << canvas.dump();
    // The refined image's latency and render work are reported; the first one is drawn whole.
    EXPECT_EQ(canvas["refined"], true);
    ASSERT_TRUE(canvas["refineLatencyMs"].is_number()) << canvas.dump();
    EXPECT_GE(canvas["refineLatencyMs"].get<double>(), canvas["renderMs"].get<double>());
    EXPECT_EQ(canvas["renderWork"], (json::Json{{"kind", "full"}})) << canvas.dump();
    json::Json view =
        c->call("engine.execute", json::Json{{"command", "view.get"}, {"params", json::Json::object()}});
    ASSERT_EQ(view["ok"], true) << view.dump();
    const double zoom = view["result"]["zoom"].get<double>();
    const double cx = view["result"]["cx"].get<double>(), cy = view["result"]["cy"].get<double>();
    const float left = canvas["rect"][0].get<float>(), top = canvas["rect"][1].get<float>();
    const float right = canvas["rect"][2].get<float>(), bottom = canvas["rect"][3].get<float>();
    ASSERT_GT(right, left);
    ASSERT_GT(bottom, top);

    std::uint32_t sw = 0, sh = 0;
    auto screen = screenshot_rgba(*c, sw, sh);
    ASSERT_TRUE(screen);
    EXPECT_EQ(sw, 1440u);
    EXPECT_EQ(sh, 900u);

    // The same view drawn here: the request the canvas makes, at the pixel grid the worker snaps it to.
    auto opened = engine::load_document_file(file);
    ASSERT_TRUE(opened);
    const model::Document& doc = opened->document;
    const model::NodeId page = doc.current_page ? *doc.current_page : doc.pages.front();
    const ui::CanvasRequest req = ui::canvas_request(cx, cy, zoom, right - left, bottom - top, 1, 16384);
    const render::RenderView snapped =
        render::snapped_view(render::RenderView{req.request.origin_x, req.request.origin_y, req.request.scale,
                                                req.request.width, req.request.height});
    render::RenderOptions options;
    options.lod = true;  // as the canvas asks for its images
    const render::Pixmap expected = render::render_scene(doc, page, snapped, options);
    ASSERT_TRUE(expected.valid());
    // Placed as the canvas places it: the offset in single precision added to the canvas's corner.
    const long pos_x = std::lround(left + static_cast<float>((snapped.x - req.view_x) * zoom));
    const long pos_y = std::lround(top + static_cast<float>((snapped.y - req.view_y) * zoom));

    // The overlay pass writes each top-level frame's name just above it; those bands are not the image.
    std::vector<std::array<double, 4>> labels;
    for (model::NodeId child : doc.nodes.find(page)->children) {
        const model::Node* n = doc.nodes.find(child);
        const auto b = model::node_page_bounds(doc, child);
        if (!n || !b || !n->visible || !model::is_frame_like_or_section(n->kind)) continue;
        const double sx = left + zoom * (b->x0 - req.view_x), sy = top + zoom * (b->y0 - req.view_y);
        labels.push_back({sx - 1, sy - 24, sx + 400, sy});
    }
    auto under_label = [&](long x, long y) {
        return std::any_of(labels.begin(), labels.end(),
                           [&](const auto& r) { return x >= r[0] && x <= r[2] && y >= r[1] && y <= r[3]; });
    };
    std::size_t compared = 0, different = 0;
    // The bottom toolbar and the help button float over the canvas's last 72 points.
    for (long y = static_cast<long>(top); y + 72 < static_cast<long>(bottom) && y < static_cast<long>(sh);
         ++y) {
        for (long x = static_cast<long>(left); x < static_cast<long>(right) && x < static_cast<long>(sw);
             ++x) {
            const long ix = x - pos_x, iy = y - pos_y;
            ASSERT_TRUE(ix >= 0 && iy >= 0 && ix < static_cast<long>(expected.width) &&
                        iy < static_cast<long>(expected.height))
                << "the image does not cover the canvas at " << x << "," << y;
            const std::uint8_t* want = expected.data.data() + (std::size_t(iy) * expected.width + ix) * 4;
            const std::uint8_t* got = screen->data() + (std::size_t(y) * sw + x) * 4;
            ASSERT_EQ(want[3], 255) << "the page's pixels are opaque";
            if (under_label(x, y)) continue;
            ++compared;
            if (want[0] != got[0] || want[1] != got[1] || want[2] != got[2]) ++different;
        }
    }
    EXPECT_GT(compared, 100000u);
    EXPECT_EQ(different, 0u);

    json::Json quit = c->call("app.quit", json::Json{{"force", true}});
    EXPECT_EQ(quit["ok"], true) << quit.dump();
    EXPECT_EQ(editor->wait_exit(30s), 0) << editor->stderr_text();
}

}  // namespace
}  // namespace brendosta::app
