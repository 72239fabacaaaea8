#pragma once
// Interface text on ImGui's draw lists from our own glyph atlas, whose texture is uploaded again only
// when glyphs were added. Made and dropped while the window's GL context is current.

#include <string_view>

#include <imgui.h>

#include "ui-support/texture.h"
#include "ui/glyph_atlas.h"

namespace brendosta::app {

class InterfaceText {
  public:
    ui::TextQuads layout(std::string_view text, float size, float wrap_width, float ppp) {
        return atlas_.layout(text, size, wrap_width, ppp);
    }
    // Draws laid-out text with its top-left corner at `origin` (points).
    void draw(ImDrawList* list, const ui::TextQuads& text, ImVec2 origin, ImU32 colour);

  private:
    ui::GlyphAtlas atlas_;
    ui_support::Texture texture_;
    std::uint64_t uploaded_ = ~std::uint64_t{0};
};

}  // namespace brendosta::app
