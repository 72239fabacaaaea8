// The draw-list painter's stamps: a shape repeated by copying the first one's vertices draws what
// painting it at each place draws.
#include <gtest/gtest.h>

#include <imgui.h>

#include "ui-support/draw_list_painter.h"
#include "ui-support/glyph_atlas.h"

namespace brendosta::ui_support {
namespace {

// An ImGui frame on the CPU (no atlas page, so no GL texture either) and a painter over its list.
class ListFrame {
  public:
    ListFrame() {
        // CreateContext makes the new context current only when there is none, so two of these
        // must not be alive at once.
        context_ = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        // Keeps ImGui from reading or writing its settings file.
        io.IniFilename = nullptr;
        io.DisplaySize = ImVec2(800, 600);
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        // Called for its side effect: it builds the font atlas, which NewFrame needs; the pixels
        // go unused.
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
    // Declared before `atlas_`, which is initialised from it.
    GlyphHooks hooks_;
    GlyphAtlas atlas_{hooks_};
    AtlasTextures textures_;
};

struct Drawn {
    std::vector<ImDrawVert> vertices;
    std::vector<ImDrawIdx> indices;
};

// Copies the buffers, so the result outlives the frame whose context owns the list.
Drawn drawn(const ImDrawList* l) {
    return {{l->VtxBuffer.begin(), l->VtxBuffer.end()}, {l->IdxBuffer.begin(), l->IdxBuffer.end()}};
}

void dot(Painter& p, Point at, Colour c) {
    p.circle(at, 3.5f, c, 0);
    p.circle(at, 3.5f, Colour{255, 255, 255, 255}, 1);
    p.fill_rect({at.x + 6, at.y - 1, at.x + 9, at.y + 1}, c, 0);
}

TEST(DrawListPainterStamp, CopiesDrawWhatPaintingDraws) {
    const Colour green{0, 135, 95, 255}, faded{0, 74, 52, 140};
    const Point places[] = {{20, 30}, {420.25f, 100.5f}, {20, 30}, {731, 577}};
    const Colour colours[] = {green, faded, green, green};
    Drawn painted, stamped;
    {
        ListFrame f;
        DrawListPainter p = f.painter();
        for (int i = 0; i < 4; ++i)
            dot(p, places[i], colours[i]);
        painted = drawn(f.list());
    }
    {
        ListFrame f;
        DrawListPainter p = f.painter();
        for (int i = 0; i < 4; ++i) {
            const Colour c = colours[i];
            // The colour is not an argument of the stamp, so each colour needs its own key;
            // sharing one would copy green vertices for the faded dot. Key 1 serves the first,
            // third and fourth places, which gives a copy with no shift and one far away; key 2 is
            // used once.
            p.stamp(c == green ? 1 : 2, places[i], [c](Painter& q, Point at) { dot(q, at, c); });
        }
        stamped = drawn(f.list());
    }
    ASSERT_EQ(stamped.vertices.size(), painted.vertices.size());
    EXPECT_EQ(stamped.indices, painted.indices);
    for (std::size_t i = 0; i < painted.vertices.size(); ++i) {
        const ImDrawVert &a = painted.vertices[i], &b = stamped.vertices[i];
        // Positions may differ by float rounding, since a copy is shifted rather than computed
        // afresh; colours and texture coordinates must match exactly.
        EXPECT_NEAR(b.pos.x, a.pos.x, 1e-3) << "vertex " << i;
        EXPECT_NEAR(b.pos.y, a.pos.y, 1e-3) << "vertex " << i;
        EXPECT_EQ(b.col, a.col) << "vertex " << i;
        EXPECT_EQ(b.uv.x, a.uv.x) << "vertex " << i;
        EXPECT_EQ(b.uv.y, a.uv.y) << "vertex " << i;
    }
}

TEST(DrawListPainterStamp, TheDefaultPaintsEachOne) {
    RecordingPainter p;
    for (float x : {10.0f, 50.0f})
        p.stamp(1, {x, 5}, [](Painter& q, Point at) { q.circle(at, 2, Colour{1, 2, 3, 255}, 0); });
    ASSERT_EQ(p.shapes().size(), 2u);
    // There is one shape per call though the key is the same; the second circle's left edge is 50
    // - 2 = 48.
    EXPECT_EQ(p.shapes()[1].rect.x0, 48);
}

}  // namespace
}  // namespace brendosta::ui_support
