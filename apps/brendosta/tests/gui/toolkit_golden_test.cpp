// The toolkit's drawing through the window's own path (GL 3.3 under a virtual display) against goldens:
// every icon at 1 and 2 pixels per point, and a line of text in each script the interface shows. A run
// with PELTO_UPDATE_GOLDENS=1 writes the goldens instead; a failing run leaves what it drew beside the
// test's build folder for a look.

#include <gtest/gtest.h>

#include <imgui.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>
#include <utility>
#include <vector>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "apps/brendosta/tests/gui/golden_files.h"
#include "model/paint.h"
#include "render/codecs/format_decoders.h"
#include "render/codecs/image_decoder.h"
#include "render/codecs/image_encoders.h"
#include "ui-support/draw_list_painter.h"
#include "ui-support/glyph_hooks.h"
#include "ui/icons/icons.h"
#include "ui/testing/gl_frame.h"
#include "ui/widgets/swatches.h"

namespace brendosta::app {
namespace {

namespace fs = std::filesystem;

constexpr int kGalleyWidth = 1200, kGalleyHeight = 1080;  // points: ten columns of cells

// One line of interface text in each script the interface shows (Latin, Hebrew, Arabic, kana, Han,
// Hangul, Bengali, Georgian) at the body size and larger.
void paint_text_sampler(ui_support::Ui& ui, float screen_width, float screen_height) {
    const ui_support::ThemeTokens& t = ui.tokens();
    ui.painter().fill_rect({0, 0, screen_width, screen_height}, t[1], 0);
    static constexpr std::pair<std::string_view, std::string_view> kLines[] = {
        {"Latin", "Layers, Assets, Auto layout \u2014 Width 120 \u00D7 Height 48"},
        {"Hebrew", "\u05E9\u05DB\u05D1\u05D5\u05EA \u05D5\u05E0\u05DB\u05E1\u05D9\u05DD"},
        {"Arabic", "\u0627\u0644\u0637\u0628\u0642\u0627\u062A \u0648\u0627\u0644\u0623\u0635\u0648\u0644"},
        {"Kana", "\u30EC\u30A4\u30E4\u30FC\u3068\u30A2\u30BB\u30C3\u30C8"},
        {"Han", "\u56FE\u5C42\u548C\u8D44\u4EA7 \u81EA\u52A8\u5E03\u5C40"},
        {"Hangul", "\uB808\uC774\uC5B4\uC640 \uC5D0\uC14B"},
        {"Bengali", "\u09B8\u09CD\u09A4\u09B0 \u098F\u09AC\u0982 \u09B8\u09AE\u09CD\u09AA\u09A6"},
        {"Georgian",
         "\u10E4\u10D4\u10DC\u10D4\u10D1\u10D8 \u10D3\u10D0 "
         "\u10D0\u10E5\u10E2\u10D8\u10D5\u10D4\u10D1\u10D8"},
    };
    float y = 16;
    for (const auto& [script, text] : kLines) {
        ui.painter().galley(ui.text(script, 10), {16, y + 3}, t[6]);
        const auto body = ui.text(text, 11);
        ui.painter().galley(body, {96, y}, t[5]);
        ui.painter().galley(ui.text(text, 16), {96 + std::max(body->width, 180.0f) + 24, y - 3}, t[5]);
        y += 36;
    }
}

TEST(ToolkitGolden, IconGalleryAtOneAndTwoPixelsPerPoint) {
    if (!under_display("ToolkitGolden.IconGallery*", "2560x2240x24")) return;
    ui_support::install_text_hooks();
    for (const int ppp : {1, 2}) {
        auto window = ui::testing::GlFrame::open(kGalleyWidth * ppp, kGalleyHeight * ppp);
        ASSERT_TRUE(window) << "no GL 3.3 context";
        const auto pixels = window->frame(static_cast<float>(ppp), [](ui_support::Ui& ui) {
            ui::paint_icon_gallery(ui, kGalleyWidth, kGalleyHeight);
        });
        expect_golden("icon_gallery_" + std::to_string(ppp) + "x", pixels);
    }
}

TEST(ToolkitGolden, TextSamplerInEveryScriptOfTheInterface) {
    if (!under_display("ToolkitGolden.TextSampler*", "2560x2240x24")) return;
    ui_support::install_text_hooks();
    auto window = ui::testing::GlFrame::open(840, 300);
    ASSERT_TRUE(window) << "no GL 3.3 context";
    const auto pixels = window->frame(1, [](ui_support::Ui& ui) { paint_text_sampler(ui, 840, 300); });
    expect_golden("text_sampler", pixels);
}

// A software GL pays for every draw call: rows of text and shapes with their hover fills stay one call.
TEST(ToolkitGolden, TextAndShapesShareOneDrawCall) {
    if (!under_display("ToolkitGolden.TextAndShapes*", "2560x2240x24")) return;
    ui_support::install_text_hooks();
    auto window = ui::testing::GlFrame::open(400, 300);
    ASSERT_TRUE(window) << "no GL 3.3 context";
    const auto draw = [](ui_support::Ui& ui) {
        for (int i = 0; i < 40; ++i) {
            ui.painter().fill_rect({0, 6.0f * i, 200, 6.0f * i + 5}, ui_support::Colour{200, 0, 0, 255}, 2);
            ui.painter().galley(ui.text("Bring to front", 11), {10, 6.0f * i},
                                ui_support::Colour{0, 0, 0, 255});
            ui::paint_icon(ui.painter(), {220, 6.0f * i, 232, 6.0f * i + 12}, ui::Icon::Frame,
                           ui_support::Colour{0, 0, 0, 255}, 1);
        }
    };
    window->frame(1, draw, false);
    window->frame(1, draw, false);
    EXPECT_EQ(window->last_draw_commands(), 1u);
}

// Icons after their first paint are kept as coverage in the atlas and drawn as one tinted quad: that
// must look as painting their shapes does, at a fractional scale too, in a translucent colour, and at
// places other than the one each image was made at.
TEST(ToolkitGolden, KeptIconsDrawWhatPaintingTheirShapesDraws) {
    if (!under_display("ToolkitGolden.KeptIcons*", "2560x2240x24")) return;
    constexpr float kWidth = 960, kHeight = 330;
    const ui_support::Colour colours[] = {{0x1E, 0x1E, 0x1E, 255}, {0x0D, 0x99, 0xFF, 140}};
    for (const float ppp : {1.0f, 1.5f, 2.0f}) {
        SCOPED_TRACE(ppp);
        auto window =
            ui::testing::GlFrame::open(static_cast<int>(kWidth * ppp), static_cast<int>(kHeight * ppp));
        ASSERT_TRUE(window) << "no GL 3.3 context";
        const auto icons = [&](bool kept, float dx, float dy) {
            return [&, kept, dx, dy](ui_support::Ui& ui) {
                for (std::size_t k = 0; k < ui::kIconCount; ++k) {
                    const float x = dx + 64 * static_cast<float>(k % 15),
                                y = dy + 32 * static_cast<float>(k / 15);
                    const float sizes[3][2] = {{12, 0}, {16, 14}, {24, 32}};
                    for (const auto& s : sizes) {
                        const ui_support::Rect r{x + s[1], y, x + s[1] + s[0], y + s[0]};
                        const ui_support::Colour c = colours[k % 2];
                        const auto icon = static_cast<ui::Icon>(k);
                        if (kept)
                            ui::paint_icon(ui.painter(), r, icon, c, ui.ppp());
                        else
                            ui::icon_painter(ui::icon_layout(ui.painter(), r, c, ui.ppp()), icon);
                    }
                }
            };
        };
        window->frame(ppp, icons(true, 0.37f, 1.61f), false);  // the images are made here
        const auto kept = window->frame(ppp, icons(true, 0, 0));
        const auto painted = window->frame(ppp, icons(false, 0, 0));
        // Samples near sharp corners, where the fringe runs far out in thin slivers, fall either side:
        // 0.18 % of the pixels at 1x, 0.09 % at 1.5x, 0.01 % at 2x here. An image placed a pixel off, or
        // made for another scale, moves every edge of every icon.
        EXPECT_LE(ui::testing::pixels_differing(kept, painted, 2), kept.pixels.size() / 4 * 25 / 10000);
    }
}

// Rounded rectangles on whole pixels are drawn from kept coverage (a low one as two ends and a middle,
// a taller one as corners and rectangles): they must look as the list's own anti-aliased path does, at
// each scale, radius and colour, and take far fewer triangles than it.
TEST(ToolkitGolden, RoundedRectanglesFromKeptCoverageDrawWhatTheirPathDraws) {
    if (!under_display("ToolkitGolden.RoundedRectangles*", "2560x2240x24")) return;
    constexpr float kWidth = 640, kHeight = 400;
    struct Shape {
        ui_support::Rect r;
        float radius;
        std::size_t indices;  // of one, drawn from kept coverage
    };
    // Fields and buttons (low), cards (tall), a radius the rectangle can't keep, and one off the pixel
    // grid at every scale: those two keep the path.
    const std::vector<Shape> shapes = {
        {{10, 10, 110, 34}, 5, 18},  {{130, 10, 154, 34}, 4, 18},      {{170, 10, 370, 42}, 10, 18},
        {{390, 10, 420, 16}, 2, 18}, {{10, 60, 250, 260}, 10, 54},     {{270, 60, 330, 190}, 5, 54},
        {{350, 60, 380, 80}, 12, 0}, {{400, 60.3f, 500, 84.3f}, 5, 0},
    };
    const ui_support::Colour colours[] = {{0xF5, 0xF5, 0xF5, 255}, {0x0D, 0x99, 0xFF, 140}};
    for (const float ppp : {1.0f, 1.5f, 2.0f}) {
        SCOPED_TRACE(ppp);
        auto window =
            ui::testing::GlFrame::open(static_cast<int>(kWidth * ppp), static_cast<int>(kHeight * ppp));
        ASSERT_TRUE(window) << "no GL 3.3 context";
        const auto all = [&](bool kept) {
            return [&, kept](ui_support::Ui& ui) {
                for (std::size_t i = 0; i < shapes.size(); ++i) {
                    const ui_support::Rect r = shapes[i].r;
                    const ui_support::Colour c = colours[i % 2];
                    if (kept)
                        ui.painter().fill_rect(r, c, shapes[i].radius);
                    else
                        ImGui::GetWindowDrawList()->AddRectFilled(ImVec2(r.x0, r.y0), ImVec2(r.x1, r.y1),
                                                                  IM_COL32(c.r, c.g, c.b, c.a),
                                                                  shapes[i].radius);
                }
            };
        };
        window->frame(ppp, all(true), false);  // the images are made here
        const auto kept = window->frame(ppp, all(true));
        const auto painted = window->frame(ppp, all(false));
        EXPECT_EQ(ui::testing::pixels_differing(kept, painted, 2), 0u);
        for (const Shape& s : shapes) {
            if (s.indices == 0) continue;
            window->frame(
                ppp, [&](ui_support::Ui& ui) { ui.painter().fill_rect(s.r, colours[0], s.radius); }, false);
            EXPECT_EQ(window->last_indices(), s.indices) << s.r.x0 << "," << s.r.y0;
        }
    }
}

// An opaque rectangle on whole pixels is cleared on the GPU, not shaded: the same pixels as its fill, in
// the list's order and inside the clip, and no vertices. Off the pixel grid or translucent it is filled.
TEST(ToolkitGolden, CoveredRectanglesClearWhatTheirFillsWouldPaint) {
    if (!under_display("ToolkitGolden.CoveredRectangles*", "1280x800x24")) return;
    constexpr float kWidth = 420, kHeight = 260;
    const ui_support::Colour card{0xF5, 0xF5, 0xF5, 255}, blue{0x0D, 0x99, 0xFF, 255};
    const ui_support::Colour over{0xE0, 0x30, 0x30, 140};
    for (const float ppp : {1.0f, 1.5f, 2.0f}) {
        SCOPED_TRACE(ppp);
        auto window =
            ui::testing::GlFrame::open(static_cast<int>(kWidth * ppp), static_cast<int>(kHeight * ppp));
        ASSERT_TRUE(window) << "no GL 3.3 context";
        const auto scene = [&](bool covered) {
            return [&, covered](ui_support::Ui& ui) {
                auto& p = dynamic_cast<ui_support::DrawListPainter&>(ui.painter());
                const auto cover = [&](ui_support::Rect r, ui_support::Colour c) {
                    if (covered)
                        p.cover_rect(r, c);
                    else
                        p.fill_rect(r, c, 0);
                };
                p.fill_rect({0, 0, kWidth, kHeight}, {0x20, 0x20, 0x20, 255}, 0);
                p.fill_rect({20, 20, 200, 120}, over, 10);
                cover({40, 30, 180, 110}, card);          // over what was drawn before it
                p.fill_rect({60, 50, 160, 90}, over, 4);  // and under what comes after
                p.push_clip({230, 20, 330, 80});
                cover({210, 10, 400, 140}, blue);  // cut by the clip
                p.pop_clip();
                cover({240, 150.3f, 380, 230.3f}, card);              // off the grid at every scale: filled
                cover({20, 150, 200, 240}, {0x0D, 0x99, 0xFF, 128});  // translucent: filled
            };
        };
        const auto cleared = window->frame(ppp, scene(true));
        const auto filled = window->frame(ppp, scene(false));
        EXPECT_EQ(ui::testing::pixels_differing(cleared, filled, 0), 0u);
        const auto one = [&](ui_support::Rect r) {
            return [&, r](ui_support::Ui& ui) {
                dynamic_cast<ui_support::DrawListPainter&>(ui.painter()).cover_rect(r, card);
            };
        };
        window->frame(ppp, one({40, 30, 180, 110}), false);
        EXPECT_EQ(window->last_vertices(), 0u);
        window->frame(ppp, one({40, 30.3f, 180, 110}), false);
        EXPECT_EQ(window->last_vertices(), 4u);
    }
}

// A darkening rectangle with its top and bottom on whole pixels is one opaque quad over a kept grey ramp:
// within a level of the default's black with a quad fading out over it (two at 2×), over any
// background, with nothing cleared and no draw call of its own. Off the grid it is the default.
TEST(ToolkitGolden, DarkeningRectanglesDrawWhatTheirFadeOverBlackDraws) {
    if (!under_display("ToolkitGolden.DarkeningRectangles*", "1280x800x24")) return;
    constexpr float kWidth = 420, kHeight = 300;
    const ui_support::Colour white{255, 255, 255, 255}, hue{0x00, 0xAA, 0xFF, 255}, red{255, 0, 0, 255};
    const std::vector<ui_support::Rect> rects = {
        {20, 20, 260, 260}, {280, 30.5f, 400, 90}, {280, 100, 400, 280}};
    for (const float ppp : {1.0f, 1.5f, 2.0f}) {
        SCOPED_TRACE(ppp);
        auto window =
            ui::testing::GlFrame::open(static_cast<int>(kWidth * ppp), static_cast<int>(kHeight * ppp));
        ASSERT_TRUE(window) << "no GL 3.3 context";
        const auto scene = [&](bool own) {
            return [&, own](ui_support::Ui& ui) {
                auto& p = dynamic_cast<ui_support::DrawListPainter&>(ui.painter());
                p.fill_rect({0, 0, kWidth, kHeight}, {0xE0, 0x30, 0x30, 200}, 0);
                for (std::size_t i = 0; i < rects.size(); ++i) {
                    const ui_support::Colour left = i == 1 ? red : white;
                    if (own)
                        p.darkening_rect(rects[i], left, hue);
                    else
                        p.Painter::darkening_rect(rects[i], left, hue);
                }
            };
        };
        window->frame(ppp, scene(true), false);  // the ramps are made here
        const auto one_pass = window->frame(ppp, scene(true));
        const auto over_black = window->frame(ppp, scene(false));
        // At two pixels a point some rows round a level further apart: still within the goldens' two.
        EXPECT_EQ(ui::testing::pixels_differing(one_pass, over_black, ppp < 2 ? 1 : 2), 0u);
        window->frame(
            ppp, [&](ui_support::Ui& ui) { ui.painter().darkening_rect(rects[0], white, hue); }, false);
        EXPECT_EQ(window->last_vertices(), 4u);
        EXPECT_EQ(window->last_draw_commands(), 1u) << "no clear";
    }
}

// A low rounded fill over a band already in its colour leaves out the rows of its middle the band spans:
// the same pixels as the whole fill, and (the band in another colour, to show where) nothing drawn there.
TEST(ToolkitGolden, RoundedFillsOverTheirColourLeaveOutWhatTheBandCovers) {
    if (!under_display("ToolkitGolden.RoundedFillsOver*", "1280x800x24")) return;
    constexpr float kWidth = 420, kHeight = 260;
    const ui_support::Colour card{0xF5, 0xF5, 0xF5, 255}, blue{0x0D, 0x99, 0xFF, 255};
    const ui_support::Rect band{40, 50, 380, 200};
    const ui_support::Rect top{40, 40, 380, 62}, bottom{40, 188, 380, 210};
    for (const float ppp : {1.0f, 1.5f, 2.0f}) {
        SCOPED_TRACE(ppp);
        auto window =
            ui::testing::GlFrame::open(static_cast<int>(kWidth * ppp), static_cast<int>(kHeight * ppp));
        ASSERT_TRUE(window) << "no GL 3.3 context";
        const auto scene = [&](bool over, ui_support::Colour under) {
            return [&, over, under](ui_support::Ui& ui) {
                auto& p = dynamic_cast<ui_support::DrawListPainter&>(ui.painter());
                p.fill_rect({0, 0, kWidth, kHeight}, {0x20, 0x20, 0x20, 255}, 0);
                p.cover_rect(band, under);
                for (const ui_support::Rect r : {top, bottom})
                    if (over)
                        p.fill_rect_over(r, card, 10, band);
                    else
                        p.fill_rect(r, card, 10);
            };
        };
        window->frame(ppp, scene(true, card), false);  // the images are made here
        const auto left_out = window->frame(ppp, scene(true, card));
        const auto whole = window->frame(ppp, scene(false, card));
        EXPECT_EQ(ui::testing::pixels_differing(left_out, whole, 0), 0u);
        const auto shown = window->frame(ppp, scene(true, blue));
        const auto at = [&](float x, float y) {
            const std::size_t i =
                (static_cast<std::size_t>(y * ppp) * shown.width + static_cast<std::size_t>(x * ppp)) * 4;
            return ui_support::Colour{shown.pixels[i], shown.pixels[i + 1], shown.pixels[i + 2], 255};
        };
        EXPECT_EQ(at(210, 45), card);   // above the band: drawn
        EXPECT_EQ(at(210, 58), blue);   // the band's rows of the middle: left out
        EXPECT_EQ(at(210, 205), card);  // below the band
        EXPECT_EQ(at(210, 192), blue);
        EXPECT_EQ(at(45, 58), card);  // the ends are drawn whole
    }
}

// Rounded outlines on whole pixels are drawn from kept coverage too (a low one as two ends and a
// middle, a taller one as its corners and edges around an empty middle): swatches, cards and fields at
// each scale, width and colour must look as the list's own stroke does, in a few quads.
TEST(ToolkitGolden, RoundedOutlinesFromKeptCoverageDrawWhatTheirPathDraws) {
    if (!under_display("ToolkitGolden.RoundedOutlines*", "2560x2240x24")) return;
    constexpr float kWidth = 640, kHeight = 400;
    struct Shape {
        ui_support::Rect r;
        float radius, width;
        std::size_t indices;  // of one, drawn from kept coverage
    };
    // Swatches, fields and a card in one and two points, a radius the outline can't keep and one off the
    // pixel grid: those two keep the path.
    const std::vector<Shape> shapes = {
        {{10, 10, 24, 24}, 2, 1, 18},    {{40, 10, 54, 24}, 2, 2, 18},        {{70, 10, 170, 34}, 5, 1, 18},
        {{190, 10, 390, 42}, 10, 2, 18}, {{10, 60, 250, 360}, 10, 1, 48},     {{270, 60, 330, 190}, 5, 2, 48},
        {{350, 60, 364, 74}, 6, 1, 0},   {{400, 60.3f, 500, 84.3f}, 5, 1, 0},
    };
    const ui_support::Colour colours[] = {{0, 0, 0, 40}, {0x0D, 0x99, 0xFF, 255}};
    for (const float ppp : {1.0f, 1.5f, 2.0f}) {
        SCOPED_TRACE(ppp);
        auto window =
            ui::testing::GlFrame::open(static_cast<int>(kWidth * ppp), static_cast<int>(kHeight * ppp));
        ASSERT_TRUE(window) << "no GL 3.3 context";
        const auto all = [&](bool kept) {
            return [&, kept](ui_support::Ui& ui) {
                for (std::size_t i = 0; i < shapes.size(); ++i) {
                    const Shape& s = shapes[i];
                    const ui_support::Colour c = colours[i % 2];
                    if (kept) {
                        ui.painter().stroke_rect(s.r, c, s.radius, s.width);
                    } else {
                        // The outline as the list strokes it, inside the rectangle.
                        const float h = s.width / 2;
                        ImDrawList* list = ImGui::GetWindowDrawList();
                        list->Flags &= ~ImDrawListFlags_AntiAliasedLinesUseTex;
                        list->AddRect(ImVec2(s.r.x0 + h, s.r.y0 + h), ImVec2(s.r.x1 - h, s.r.y1 - h),
                                      IM_COL32(c.r, c.g, c.b, c.a), s.radius, 0, s.width);
                    }
                }
            };
        };
        window->frame(ppp, all(true), false);  // the images are made here
        const auto kept = window->frame(ppp, all(true));
        const auto painted = window->frame(ppp, all(false));
        EXPECT_EQ(ui::testing::pixels_differing(kept, painted, 2), 0u);
        for (const Shape& s : shapes) {
            window->frame(
                ppp,
                [&](ui_support::Ui& ui) { ui.painter().stroke_rect(s.r, colours[0], s.radius, s.width); },
                false);
            if (s.indices == 0)
                EXPECT_GT(window->last_indices(), 48u) << s.r.x0 << "," << s.r.y0;
            else
                EXPECT_EQ(window->last_indices(), s.indices) << s.r.x0 << "," << s.r.y0;
        }
    }
}

// Swatches and transparency boards keep their outline and dark cells as images: each draws as the
// shapes do when painted one by one (a painter keeping no images), and an opaque swatch is two quads.
TEST(ToolkitGolden, SwatchesAndBoardsFromKeptImagesDrawWhatTheirShapesDraw) {
    if (!under_display("ToolkitGolden.SwatchesAndBoards*", "2560x2240x24")) return;
    constexpr float kWidth = 400, kHeight = 120;
    const auto solid = [](float alpha) {
        model::Paint p;
        p.kind = model::SolidPaint{model::Color{0.9f, 0.3f, 0.1f, alpha}};
        return p;
    };
    model::Paint gradient;
    gradient.kind = model::Gradient{.kind = model::GradientKind::linear,
                                    .stops = {{0, {0, 0, 1, 1}}, {1, {1, 1, 0, 0.2f}}}};
    const model::Paint swatches[] = {solid(1), solid(0.4f), gradient};
    const ui_support::Colour divider{0, 0, 0, 26};
    const auto draw = [&](ui_support::Painter& p, float ppp) {
        for (int i = 0; i < 3; ++i) {
            const float x = 10 + 20 * static_cast<float>(i);
            ui::paint_swatch(p, {x, 10, x + 14, 24}, swatches[i], divider, ppp);
            ui::paint_swatch(p, {x, 40, x + 24, 64}, swatches[i], divider, ppp);
        }
        ui::checkerboard(p, {100, 10, 276, 22}, 6, ppp);
        ui::checkerboard(p, {100, 40, 308, 56}, 4, ppp);
    };
    for (const float ppp : {1.0f, 1.5f, 2.0f}) {
        SCOPED_TRACE(ppp);
        auto window =
            ui::testing::GlFrame::open(static_cast<int>(kWidth * ppp), static_cast<int>(kHeight * ppp));
        ASSERT_TRUE(window) << "no GL 3.3 context";
        window->frame(
            ppp, [&](ui_support::Ui& ui) { draw(ui.painter(), ppp); }, false);  // kept here
        const auto kept = window->frame(ppp, [&](ui_support::Ui& ui) { draw(ui.painter(), ppp); });
        // A page of its own, whose white cell its shapes are drawn with, as the window's painter does.
        ui_support::GlyphAtlas atlas;
        ASSERT_TRUE(atlas.add_coverage(1, 1, std::vector<std::uint8_t>{255}));
        ui_support::AtlasTextures textures;
        const auto painted = window->frame(ppp, [&](ui_support::Ui&) {
            ui_support::DrawListPainter one_by_one(ImGui::GetWindowDrawList(), atlas, textures, ppp);
            draw(one_by_one, ppp);
        });
        EXPECT_EQ(ui::testing::pixels_differing(kept, painted, 2), 0u);
        window->frame(
            ppp,
            [&](ui_support::Ui& ui) {
                ui::paint_swatch(ui.painter(), {10, 10, 24, 24}, solid(1), divider, ppp);
            },
            false);
        EXPECT_EQ(window->last_vertices(), 8u);
    }
}

}  // namespace
}  // namespace brendosta::app
