// The draw-list painter's stamps: a shape repeated by copying the first one's vertices draws what
// painting it at each place draws; joined draw commands clip what the commands they replace clipped.
#include <gtest/gtest.h>

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <span>
#include <utility>

#include "ui-support/draw_commands.h"
#include "ui-support/draw_list_painter.h"
#include "ui-support/glyph_atlas.h"

namespace brendosta::ui_support {
namespace {

// An ImGui frame on the CPU (no atlas page, so no GL texture either) and a painter over its list.
class ListFrame {
  public:
    ListFrame() {
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(800, 600);
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
        ImGui::NewFrame();
    }
    ~ListFrame() {
        ImGui::EndFrame();
        ImGui::DestroyContext(context_);
    }
    ListFrame(const ListFrame&) = delete;
    ListFrame& operator=(const ListFrame&) = delete;
    ImDrawList* list() { return ImGui::GetBackgroundDrawList(); }
    DrawListPainter painter() { return DrawListPainter(list(), atlas_, textures_, 1); }

  private:
    ImGuiContext* context_ = nullptr;
    GlyphHooks hooks_;
    GlyphAtlas atlas_{hooks_};
    AtlasTextures textures_;
};

struct Drawn {
    std::vector<ImDrawVert> vertices;
    std::vector<ImDrawIdx> indices;
};

Drawn drawn(const ImDrawList* l) {
    return {{l->VtxBuffer.begin(), l->VtxBuffer.end()}, {l->IdxBuffer.begin(), l->IdxBuffer.end()}};
}

void dot(Painter& p, Point at, Colour c) {
    p.circle(at, 3.5f, c, 0);
    p.circle(at, 3.5f, Colour{255, 255, 255, 255}, 1);
    p.fill_rect({at.x + 6, at.y - 1, at.x + 9, at.y + 1}, c, 0);
}

// One by one or as a run, at few places or at more than one reservation takes. The colours include two
// whose bits read as a float are a signalling NaN (#F2488C) and −0 (black at alpha 128): copies keep
// them bit for bit.
TEST(DrawListPainterStamp, CopiesDrawWhatPaintingDraws) {
    const Colour green{0, 135, 95, 255}, faded{0, 74, 52, 140}, pink{0xF2, 0x48, 0x8C, 255},
        half_black{0, 0, 0, 128};
    struct Case {
        const char* name;
        std::vector<Colour> colours;  // one key per colour
        std::size_t count;
        bool run;  // the places of a colour in one call of `stamps`
    };
    const std::vector<Case> cases = {
        {"one by one", {green, faded}, 4, false},
        {"one by one, colours a float add would change", {pink, half_black}, 6, false},
        {"in runs", {pink, half_black, green}, 9, true},
        {"in runs longer than a reservation", {pink, half_black}, 700, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<Point> places;
        std::mt19937 random(3);
        std::uniform_real_distribution<float> x(10, 790), y(10, 590);
        for (std::size_t i = 0; i < c.count; ++i)
            places.push_back(i == 2 ? places[0] : Point{x(random), y(random)});
        // Runs of equal colours, in the order they are drawn.
        const auto colour_of = [&](std::size_t i) { return c.colours[(i * c.colours.size()) / c.count]; };
        Drawn painted, stamped;
        {
            ListFrame f;
            DrawListPainter p = f.painter();
            for (std::size_t i = 0; i < c.count; ++i)
                dot(p, places[i], colour_of(i));
            painted = drawn(f.list());
        }
        {
            ListFrame f;
            DrawListPainter p = f.painter();
            for (std::size_t i = 0; i < c.count;) {
                const Colour colour = colour_of(i);
                std::size_t end = i + 1;
                if (c.run)
                    while (end < c.count && colour_of(end) == colour)
                        ++end;
                const std::uint64_t key = 1 + (i * c.colours.size()) / c.count;
                p.stamps(key, std::span(places).subspan(i, end - i),
                         [colour](Painter& q, Point at) { dot(q, at, colour); });
                i = end;
            }
            stamped = drawn(f.list());
        }
        ASSERT_EQ(stamped.vertices.size(), painted.vertices.size());
        EXPECT_EQ(stamped.indices, painted.indices);
        std::size_t wrong = 0;
        for (std::size_t i = 0; i < painted.vertices.size(); ++i) {
            const ImDrawVert &a = painted.vertices[i], &b = stamped.vertices[i];
            const bool same = std::abs(b.pos.x - a.pos.x) <= 1e-3 && std::abs(b.pos.y - a.pos.y) <= 1e-3 &&
                              b.col == a.col && b.uv.x == a.uv.x && b.uv.y == a.uv.y;
            if (!same && wrong++ < 5)
                ADD_FAILURE() << "vertex " << i << ": " << b.pos.x << "," << b.pos.y << " " << std::hex
                              << b.col << " for " << a.pos.x << "," << a.pos.y << " " << a.col;
        }
        EXPECT_EQ(wrong, 0u);
    }
}

TEST(DrawListPainterStamp, TheDefaultPaintsEachOne) {
    RecordingPainter p;
    for (float x : {10.0f, 50.0f})
        p.stamp(1, {x, 5}, [](Painter& q, Point at) { q.circle(at, 2, Colour{1, 2, 3, 255}, 0); });
    ASSERT_EQ(p.shapes().size(), 2u);
    EXPECT_EQ(p.shapes()[1].rect.x0, 48);
}

// The clip and texture each triangle is drawn with, by its first index.
struct TriangleDraw {
    ImVec4 clip;
    ImTextureID texture;
};

std::vector<TriangleDraw> triangle_draws(const ImDrawList* l) {
    std::vector<TriangleDraw> out(static_cast<std::size_t>(l->IdxBuffer.Size) / 3);
    for (const ImDrawCmd& c : l->CmdBuffer)
        for (unsigned i = c.IdxOffset; i < c.IdxOffset + c.ElemCount; i += 3)
            out[i / 3] = {c.ClipRect, c.TextureId};
    return out;
}

// Whether the OpenGL back end's scissor for `clip` lets the pixel through (its arithmetic: each number cut
// towards zero, rows counted up from the bottom of a framebuffer `height` tall).
bool lets_through(const ImVec4& clip, float scale, int height, int column, int row) {
    const float x0 = clip.x * scale, y0 = clip.y * scale, x1 = clip.z * scale, y1 = clip.w * scale;
    if (!(x1 > x0 && y1 > y0)) return false;
    const int x = static_cast<int>(x0), w = static_cast<int>(x1 - x0);
    const int up = static_cast<int>(static_cast<float>(height) - y1), h = static_cast<int>(y1 - y0);
    const int row_up = height - 1 - row;
    return column >= x && column < x + w && row_up >= up && row_up < up + h;
}

// The pixels whose centres the triangle covers, edges included.
std::vector<std::pair<int, int>> covered(const ImDrawList* l, std::size_t triangle, float scale) {
    ImVec2 p[3];
    for (std::size_t k = 0; k < 3; ++k) {
        p[k] = l->VtxBuffer[l->IdxBuffer[static_cast<int>(triangle * 3 + k)]].pos;
        p[k] = ImVec2(p[k].x * scale, p[k].y * scale);
    }
    const auto side = [](ImVec2 a, ImVec2 b, float x, float y) {
        return (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
    };
    std::vector<std::pair<int, int>> out;
    const float lo_x = std::min({p[0].x, p[1].x, p[2].x}), hi_x = std::max({p[0].x, p[1].x, p[2].x});
    const float lo_y = std::min({p[0].y, p[1].y, p[2].y}), hi_y = std::max({p[0].y, p[1].y, p[2].y});
    for (int y = static_cast<int>(std::floor(lo_y)) - 1; y <= static_cast<int>(hi_y) + 1; ++y)
        for (int x = static_cast<int>(std::floor(lo_x)) - 1; x <= static_cast<int>(hi_x) + 1; ++x) {
            const float cx = static_cast<float>(x) + 0.5f, cy = static_cast<float>(y) + 0.5f;
            const float a = side(p[0], p[1], cx, cy), b = side(p[1], p[2], cx, cy),
                        c = side(p[2], p[0], cx, cy);
            if ((a >= 0 && b >= 0 && c >= 0) || (a <= 0 && b <= 0 && c <= 0)) out.emplace_back(x, y);
        }
    return out;
}

bool same(const ImVec4& a, const ImVec4& b) {
    return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// Rectangles at fractional places under clips of their own, some cutting them, some not, over two
// textures and at three pixel ratios: joined, every triangle keeps its texture, and its clip or, where
// the clip changed, every pixel it covers passes both scissors: the frame's pixels are the same.
TEST(DrawCommandJoin, JoinedCommandsLetThroughThePixelsTheirCommandsDid) {
    for (const float scale : {1.0f, 1.25f, 2.0f})
        for (unsigned seed = 1; seed <= 12; ++seed) {
            ListFrame frame;
            ImDrawList* l = frame.list();
            std::mt19937 random(seed);
            std::uniform_real_distribution<float> at(0, 700), size(2, 90);
            std::bernoulli_distribution cutting(0.25), flush(0.3), other_texture(0.1);
            for (int i = 0; i < 120; ++i) {
                const float x = at(random), y = at(random) * 0.8f, w = size(random), h = size(random) * 0.4f;
                const float pad = cutting(random) ? -w / 3 : flush(random) ? 0 : 4;
                const bool textured = other_texture(random);
                if (textured) l->PushTextureID(reinterpret_cast<ImTextureID>(std::intptr_t{7}));
                l->PushClipRect(ImVec2(x - pad, y - pad), ImVec2(x + w + pad, y + h + pad), true);
                l->AddRectFilled(ImVec2(x, y), ImVec2(x + w, y + h), IM_COL32(20, 40, 60, 255), 3);
                l->PopClipRect();
                if (textured) l->PopTextureID();
            }
            const int height = static_cast<int>(600 * scale);
            const std::vector<TriangleDraw> before = triangle_draws(l);
            const int commands = l->CmdBuffer.Size;
            join_unclipped_commands(*l, ScissorSpace{{0, 0}, {scale, scale}, static_cast<float>(height)});
            const std::vector<TriangleDraw> after = triangle_draws(l);
            ASSERT_EQ(after.size(), before.size());
            unsigned counted = 0;
            for (const ImDrawCmd& c : l->CmdBuffer)
                counted += c.ElemCount;
            EXPECT_EQ(counted, static_cast<unsigned>(l->IdxBuffer.Size)) << "seed " << seed;
            for (std::size_t t = 0; t < before.size(); ++t) {
                EXPECT_EQ(after[t].texture, before[t].texture) << "seed " << seed << ", triangle " << t;
                if (same(after[t].clip, before[t].clip)) continue;
                for (const auto& [x, y] : covered(l, t, scale))
                    ASSERT_TRUE(lets_through(before[t].clip, scale, height, x, y) &&
                                lets_through(after[t].clip, scale, height, x, y))
                        << "scale " << scale << ", seed " << seed << ", triangle " << t << ", pixel " << x
                        << ", " << y;
            }
            EXPECT_LT(l->CmdBuffer.Size, commands) << "scale " << scale << ", seed " << seed;
        }
}

TEST(DrawCommandJoin, ClipsThatCutNothingLeaveOneCommand) {
    ListFrame frame;
    ImDrawList* l = frame.list();
    for (int i = 0; i < 12; ++i) {
        const float y = 20.0f + 30 * static_cast<float>(i);
        l->PushClipRect(ImVec2(10, y), ImVec2(200, y + 24), true);
        l->AddRectFilled(ImVec2(16, y + 4), ImVec2(120, y + 20), IM_COL32_WHITE, 4);
        l->PopClipRect();
    }
    ASSERT_GE(l->CmdBuffer.Size, 12);
    join_unclipped_commands(*l, ScissorSpace{{0, 0}, {1, 1}, 600});
    ASSERT_EQ(l->CmdBuffer.Size, 1);
    EXPECT_EQ(l->CmdBuffer[0].ElemCount, static_cast<unsigned>(l->IdxBuffer.Size));
}

TEST(DrawCommandJoin, ACutTriangleKeepsItsClipAndWhatFitsInsideItJoinsIt) {
    ListFrame frame;
    ImDrawList* l = frame.list();
    l->PushClipRect(ImVec2(100, 100), ImVec2(200, 200), true);
    l->AddRectFilled(ImVec2(150, 150), ImVec2(260, 180), IM_COL32_WHITE);  // cut at 200
    l->PushClipRect(ImVec2(110, 110), ImVec2(140, 140), true);
    l->AddRectFilled(ImVec2(115, 115), ImVec2(130, 130), IM_COL32_WHITE);  // fits its clip and the outer
    l->PopClipRect();
    l->PopClipRect();
    l->AddRectFilled(ImVec2(400, 400), ImVec2(420, 420), IM_COL32_WHITE);  // fits the screen, not the cut
    join_unclipped_commands(*l, ScissorSpace{{0, 0}, {1, 1}, 600});
    ASSERT_EQ(l->CmdBuffer.Size, 2);
    EXPECT_TRUE(same(l->CmdBuffer[0].ClipRect, ImVec4(100, 100, 200, 200)));
    EXPECT_EQ(l->CmdBuffer[0].ElemCount, 12u);
    EXPECT_EQ(l->CmdBuffer[1].ElemCount, 6u);
}

// What a page hands its texture after glyphs were added: the one rectangle around the texels added since
// the last upload (not whole rows), and those texels as straight RGBA, clear below the rows it holds.
TEST(AtlasUploads, OnlyTheRectangleOfTheAddedTexelsGoesUp) {
    GlyphHooks hooks;
    GlyphAtlas atlas(hooks);
    const auto texels = [](std::uint32_t w, std::uint32_t h, std::uint8_t from) {
        std::vector<std::uint8_t> t(std::size_t{w} * h);
        for (std::size_t i = 0; i < t.size(); ++i)
            t[i] = static_cast<std::uint8_t>(from + i);
        return t;
    };
    const std::optional<AtlasGlyph> a = atlas.add_coverage(3, 2, texels(3, 2, 10));
    ASSERT_TRUE(a);
    const AtlasPage& page = atlas.page(a->page);
    EXPECT_EQ(page.dirty, (DirtyRect{a->x, a->y, a->x + 3, a->y + 2}));
    atlas.clear_dirty(a->page);
    EXPECT_TRUE(page.dirty.empty());
    const std::optional<AtlasGlyph> b = atlas.add_coverage(4, 5, texels(4, 5, 100));
    const std::optional<AtlasGlyph> c = atlas.add_coverage(2, 7, texels(2, 7, 200));
    ASSERT_TRUE(b && c);
    ASSERT_EQ(b->page, a->page);
    EXPECT_EQ(page.dirty, (DirtyRect{b->x, b->y, c->x + 2, std::max(b->y + 5, c->y + 7)}));
    EXPECT_LT(page.dirty.x1 - page.dirty.x0, 10u) << "a few columns, not the page's width";

    // Around b, one texel more on each side, and down past the rows the page holds.
    const DirtyRect r{b->x - 1, b->y - 1, b->x + 5, page.rows + 2};
    std::vector<std::uint8_t> rgba;
    page_texels_rgba(page, r, rgba);
    ASSERT_EQ(rgba.size(), std::size_t{r.x1 - r.x0} * (r.y1 - r.y0) * 4);
    for (std::uint32_t y = r.y0; y < r.y1; ++y)
        for (std::uint32_t x = r.x0; x < r.x1; ++x) {
            const std::uint8_t* got = rgba.data() + (std::size_t{y - r.y0} * (r.x1 - r.x0) + (x - r.x0)) * 4;
            const std::uint8_t want = atlas.texel(a->page, x, y)[3];
            ASSERT_EQ((std::array<std::uint8_t, 4>{got[0], got[1], got[2], got[3]}),
                      (std::array<std::uint8_t, 4>{255, 255, 255, want}))
                << x << ", " << y;
        }
    EXPECT_EQ(atlas.texel(a->page, b->x + 1, b->y)[3], 101) << "the texels are b's";
}

// A grey image sits on a coverage page beside the glyphs, its texels opaque grey in the page's texels and
// in what goes up to the texture; the coverage around it stays white at its alpha.
TEST(AtlasUploads, AGreyImageIsOpaqueGreyOnACoveragePage) {
    GlyphHooks hooks;
    GlyphAtlas atlas(hooks);
    const std::optional<AtlasGlyph> before = atlas.add_coverage(2, 3, std::vector<std::uint8_t>(6, 90));
    const std::vector<std::uint8_t> ramp = {250, 200, 150, 100, 50, 0};
    const std::optional<AtlasGlyph> grey = atlas.add_grey(3, 2, ramp);
    const std::optional<AtlasGlyph> after = atlas.add_coverage(2, 3, std::vector<std::uint8_t>(6, 60));
    ASSERT_TRUE(before && grey && after);
    EXPECT_EQ(grey->page, before->page);
    EXPECT_FALSE(atlas.page(grey->page).colour);
    const DirtyRect r{before->x - 1, 0, after->x + 3, grey->y + 4};
    std::vector<std::uint8_t> rgba;
    page_texels_rgba(atlas.page(grey->page), r, rgba);
    for (std::uint32_t y = r.y0; y < r.y1; ++y)
        for (std::uint32_t x = r.x0; x < r.x1; ++x) {
            const std::uint8_t* got = rgba.data() + (std::size_t{y - r.y0} * (r.x1 - r.x0) + (x - r.x0)) * 4;
            const auto texel = atlas.texel(grey->page, x, y);
            const bool inside = x >= grey->x && x < grey->x + 3 && y >= grey->y && y < grey->y + 2;
            if (inside) {
                const std::uint8_t want = ramp[(y - grey->y) * 3 + (x - grey->x)];
                ASSERT_EQ(texel, (std::array<std::uint8_t, 4>{want, want, want, 255})) << x << ", " << y;
                ASSERT_EQ((std::array<std::uint8_t, 4>{got[0], got[1], got[2], got[3]}), texel)
                    << x << ", " << y;
            } else {
                ASSERT_EQ((std::array<std::uint8_t, 4>{got[0], got[1], got[2], got[3]}),
                          (std::array<std::uint8_t, 4>{255, 255, 255, texel[3]}))
                    << x << ", " << y;
            }
        }
    EXPECT_EQ(atlas.texel(before->page, before->x, before->y)[3], 90);
    EXPECT_EQ(atlas.texel(after->page, after->x, after->y)[3], 60);
}

// Rectangles filled in one call add what a fill of each adds in turn: the same vertices and indices,
// clear ones left out.
TEST(DrawListRects, FilledTogetherTheyAddWhatFillingEachAdds) {
    ListFrame frame;
    const std::vector<Rect> rects = {
        {10, 10, 24, 24}, {30, 10, 44, 24}, {50.5f, 10, 64, 24.5f}, {70, 10, 84, 24}};
    const std::vector<Colour> colours = {
        {255, 0, 0, 255}, {0, 0, 0, 0}, {0, 128, 255, 255}, {10, 20, 30, 100}};
    DrawListPainter painter = frame.painter();
    const auto added = [&](const auto& draw) {
        frame.list()->_ResetForNewFrame();
        frame.list()->PushClipRectFullScreen();
        draw();
        return std::pair{
            std::vector<ImDrawVert>(frame.list()->VtxBuffer.begin(), frame.list()->VtxBuffer.end()),
            std::vector<ImDrawIdx>(frame.list()->IdxBuffer.begin(), frame.list()->IdxBuffer.end())};
    };
    const auto together = added([&] { painter.fill_rects(rects, colours); });
    const auto each = added([&] {
        for (std::size_t i = 0; i < rects.size(); ++i)
            painter.fill_rect(rects[i], colours[i], 0);
    });
    ASSERT_EQ(together.first.size(), 12u);
    ASSERT_EQ(together.first.size(), each.first.size());
    for (std::size_t i = 0; i < each.first.size(); ++i) {
        EXPECT_EQ(together.first[i].pos.x, each.first[i].pos.x) << i;
        EXPECT_EQ(together.first[i].pos.y, each.first[i].pos.y) << i;
        EXPECT_EQ(together.first[i].uv.x, each.first[i].uv.x) << i;
        EXPECT_EQ(together.first[i].uv.y, each.first[i].uv.y) << i;
        EXPECT_EQ(together.first[i].col, each.first[i].col) << i;
    }
    EXPECT_EQ(together.second, each.second);
}

}  // namespace
}  // namespace brendosta::ui_support
