#pragma once
// An ImGui context with its font atlas built on the CPU: a draw list to paint into, no window.

#include <imgui.h>

#include "ui-support/draw_list_painter.h"
#include "ui-support/glyph_atlas.h"

namespace bench_support {

struct DrawListFrame {
    ImGuiContext* context = nullptr;
    brendosta::ui_support::GlyphHooks hooks;
    brendosta::ui_support::GlyphAtlas atlas{hooks};
    brendosta::ui_support::AtlasTextures textures;
    DrawListFrame() {
        context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        io.IniFilename = nullptr;  // no settings file in the working folder
        io.DisplaySize = ImVec2(1600, 1000);
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    }
    ~DrawListFrame() { ImGui::DestroyContext(context); }
    DrawListFrame(const DrawListFrame&) = delete;
    DrawListFrame& operator=(const DrawListFrame&) = delete;
    ImDrawList* begin() {
        ImGui::NewFrame();
        return ImGui::GetBackgroundDrawList();
    }
    void end() { ImGui::EndFrame(); }
};

}  // namespace bench_support
