#pragma once
// Screenshot goldens beside their tests: PNG files in ui/tests/data/golden, compared with a tolerance. A
// run with PELTO_UPDATE_GOLDENS=1 writes them instead; a failing run leaves what it drew beside the
// test's build folder for a look.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "base/base64.h"
#include "render/codecs/format_decoders.h"
#include "render/codecs/image_decoder.h"
#include "render/codecs/image_encoders.h"
#include "ui-support/native_window.h"
#include "ui/testing/gl_frame.h"

namespace brendosta::app {

namespace fs = std::filesystem;

inline std::optional<ui_support::CapturedFrame> read_png(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    return decode_png_pixels(bytes);
}

enum class ScreenEdge { left, right };
// The `width` columns at one edge of the running editor's screenshot; none when it fails or is narrower.
inline std::optional<ui_support::CapturedFrame> screenshot_edge(Connection& c, ScreenEdge edge,
                                                                std::uint32_t width) {
    auto shot = take_screenshot(c);
    if (!shot || shot->width < width) return std::nullopt;
    const std::uint32_t x = edge == ScreenEdge::left ? 0 : shot->width - width;
    ui_support::CapturedFrame out{width, shot->height, {}};
    for (std::uint32_t y = 0; y < shot->height; ++y) {
        const auto row = shot->pixels.begin() + std::ptrdiff_t{4} * (std::size_t{y} * shot->width + x);
        out.pixels.insert(out.pixels.end(), row, row + std::ptrdiff_t{4} * width);
    }
    return out;
}

inline void write_png(const fs::path& path, const ui_support::CapturedFrame& f) {
    auto png = render::encode_png_rgba(f.pixels, f.width, f.height, std::nullopt, 9);
    ASSERT_TRUE(png) << png.error();
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(png->data()), static_cast<std::streamsize>(png->size()));
}

// The pixels with a channel more than 2 apart (every pixel when the sizes differ), and how many
// `max_share` of the golden's allows.
struct GoldenDiff {
    std::size_t differing = 0, allowed = 0;
    bool fails() const { return differing > allowed; }
};
inline GoldenDiff golden_diff(const ui_support::CapturedFrame& drawn, const ui_support::CapturedFrame& want,
                              double max_share) {
    return {ui::testing::pixels_differing(drawn, want, 2),
            static_cast<std::size_t>(static_cast<double>(want.width) * want.height * max_share)};
}

// Channels within 2, at most `max_share` of the pixels differing (0.1 % unless the caller allows more).
// `name` may hold a folder ("screens/S1_design").
inline void expect_golden(const std::string& name, const ui_support::CapturedFrame& drawn,
                          double max_share = 0.001) {
    const fs::path golden = fs::path(PELTO_GOLDEN_DIR) / (name + ".png");
    if (std::getenv("PELTO_UPDATE_GOLDENS")) return write_png(golden, drawn);
    auto want = read_png(golden);
    ASSERT_TRUE(want) << golden << " is missing: run the test with PELTO_UPDATE_GOLDENS=1 and look at it";
    if (const GoldenDiff diff = golden_diff(drawn, *want, max_share); diff.fails()) {
        const fs::path seen = fs::current_path() / "golden-drawn" / (name + ".png");
        write_png(seen, drawn);
        ADD_FAILURE() << name << ": " << diff.differing << " pixels differ from " << golden << " (at most "
                      << diff.allowed << "); what was drawn is in " << seen;
    }
}

// Outside a display the test runs itself again under xvfb-run on a screen of `screen`, with `env`
// ("NAME=value ..." or empty) set; a failure there shows its messages here (which pixels differ, where the
// drawing was left). True when there is a display to draw on now.
inline bool under_display(const char* filter, const std::string& screen = "1600x1000x24",
                          const std::string& env = "") {
    if (std::getenv("DISPLAY")) return true;
    if (!xvfb_run_present()) {
        std::printf("xvfb-run is not installed\n");
        return false;
    }
    const std::string command =
        "ASAN_OPTIONS=detect_leaks=0 LIBGL_ALWAYS_SOFTWARE=1 " + (env.empty() ? "" : env + " ") +
        (std::getenv("PELTO_UPDATE_GOLDENS") ? "PELTO_UPDATE_GOLDENS=1 " : "") + "xvfb-run -a -n " +
        xvfb_first_display() + " -s '-screen 0 " + screen + "' /proc/" + std::to_string(::getpid()) +
        "/exe --gtest_filter=" + filter + " 2>&1";
    FILE* run = ::popen(command.c_str(), "r");
    if (!run) {
        ADD_FAILURE() << "cannot run xvfb-run";
        return false;
    }
    std::string output;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, run))
        output.append(buffer, n);
    EXPECT_EQ(::pclose(run), 0) << output;
    return false;
}

}  // namespace brendosta::app
