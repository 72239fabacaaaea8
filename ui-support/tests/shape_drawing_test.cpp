// The coverage kept shapes are turned into, sampled and blended as the window's GL does, and the
// painter default for them.
#include <gtest/gtest.h>

#include <imgui.h>

#include <array>
#include <cmath>
#include <vector>

#include "ui-support/painter.h"
#include "ui-support/shape_coverage.h"

namespace brendosta::ui_support {
namespace {

ImDrawVert vert(float x, float y, std::uint8_t alpha) {
    ImDrawVert v;
    v.pos = ImVec2(x, y);
    v.uv = ImVec2(0, 0);
    v.col = IM_COL32(255, 255, 255, alpha);
    return v;
}

// Two triangles per square, split along the diagonal from (x0, y0) to (x1, y1).
void square(std::vector<ImDrawVert>& v, std::vector<ImDrawIdx>& idx, float x0, float y0, float x1, float y1,
            std::uint8_t alpha) {
    const auto b = static_cast<ImDrawIdx>(v.size());
    v.push_back(vert(x0, y0, alpha));
    v.push_back(vert(x1, y0, alpha));
    v.push_back(vert(x1, y1, alpha));
    v.push_back(vert(x0, y1, alpha));
    for (ImDrawIdx i : {0, 1, 2, 0, 2, 3})
        idx.push_back(static_cast<ImDrawIdx>(b + i));
}

TEST(ShapeCoverage, SamplesPixelCentresOnceAndBlendsOverlapsAsGlDoes) {
    struct Case {
        const char* name;
        std::vector<std::array<float, 5>> squares;  // x0, y0, x1, y1, alpha
        ImVec2 origin;
        float ppp;
        std::int32_t left, top;
        std::uint32_t width, height;
        std::vector<std::uint8_t> texels;
    };
    const Case cases[] = {
        // The diagonal runs through the centres of (0, 0)…(2, 2): counted twice they would read 191.
        {"half alpha, diagonal on centres",
         {{10, 10, 13, 13, 128}},
         {10, 10},
         1,
         0,
         0,
         3,
         3,
         std::vector<std::uint8_t>(9, 128)},
        {"overlap blends over",
         {{0, 0, 2, 1, 128}, {1, 0, 3, 1, 128}},
         {0, 0},
         1,
         0,
         0,
         3,
         1,
         {128, 192, 128}},
        {"origin and scale", {{4, 6, 5, 7, 255}}, {3, 5}, 2, 2, 2, 2, 2, {255, 255, 255, 255}},
        // As a GL draws into a window, a sample on a left or bottom edge is inside, on a right or top edge
        // outside.
        {"edges through centres", {{0.5f, 0.5f, 2.5f, 1.5f, 255}}, {0, 0}, 1, 0, 1, 2, 1, {255, 255}},
        {"nothing covered", {{0.1f, 0.1f, 0.4f, 0.4f, 255}}, {0, 0}, 1, 0, 0, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<ImDrawVert> v;
        std::vector<ImDrawIdx> idx;
        for (const auto& s : c.squares)
            square(v, idx, s[0], s[1], s[2], s[3], static_cast<std::uint8_t>(s[4]));
        const ShapeCoverage got = shape_coverage(v, idx, c.origin, c.ppp);
        EXPECT_EQ(got.left, c.left);
        EXPECT_EQ(got.top, c.top);
        EXPECT_EQ(got.width, c.width);
        EXPECT_EQ(got.height, c.height);
        EXPECT_EQ(got.texels, c.texels);
    }
}

TEST(ShapeCoverage, IndicesPastTheVerticesGiveNothing) {
    std::vector<ImDrawVert> v{vert(0, 0, 255), vert(4, 0, 255), vert(4, 4, 255)};
    const std::vector<ImDrawIdx> idx{0, 1, 7};
    EXPECT_EQ(shape_coverage(v, idx, {0, 0}, 1).width, 0u);
}

TEST(KeptShapes, TheDefaultPaintsEachTime) {
    RecordingPainter p;
    int painted = 0;
    for (float x : {10.0f, 50.0f})
        p.kept_shape(7, {x, 5}, Colour{1, 2, 3, 255}, [&](Painter& q, Point at) {
            ++painted;
            q.fill_rect({at.x, at.y, at.x + 4, at.y + 4}, Colour{1, 2, 3, 255}, 0);
        });
    EXPECT_EQ(painted, 2);
    ASSERT_EQ(p.shapes().size(), 2u);
    EXPECT_EQ(p.shapes()[1].rect.x0, 50);
}

}  // namespace
}  // namespace brendosta::ui_support
