#pragma once
// The interface's text machinery for one window: the glyph atlas, the galley cache over it and the atlas
// textures, with a painter onto a draw list. Made and dropped while the window's GL context is current.

#include <string_view>

#include <imgui.h>

#include "ui-support/draw_list_painter.h"
#include "ui-support/galley.h"
#include "ui-support/glyph_atlas.h"

namespace brendosta::ui_support {

class InterfaceText {
  public:
    SharedGalley layout(std::string_view text, float size, float wrap_width, float ppp,
                        FontFamily family = FontFamily::proportional) {
        return galleys_.get(text, size, Colour{255, 255, 255, 255}, wrap_width, ppp, family);
    }
    DrawListPainter painter(ImDrawList* list, float ppp) {
        return DrawListPainter(list, atlas_, textures_, ppp, &shapes_);
    }
    GalleyCache& galleys() { return galleys_; }
    GlyphAtlas& atlas() { return atlas_; }

  private:
    GlyphAtlas atlas_;
    GalleyCache galleys_{atlas_};
    AtlasTextures textures_;
    ShapeImages shapes_;  // the atlas's own images, so it lives as long
};

}  // namespace brendosta::ui_support
