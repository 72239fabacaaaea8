/*
 * Draws laid-out text as one textured rectangle per glyph, sending the atlas to the texture first
 * when its generation has changed.
 */
#include "apps/brendosta/interface_text.h"

namespace brendosta::app {

void InterfaceText::draw(ImDrawList* list, const ui::TextQuads& text, ImVec2 origin, ImU32 colour) {
    if (text.quads.empty()) return;
    if (uploaded_ != atlas_.generation() || !texture_.valid()) {
        texture_.upload(ui::kAtlasSide, ui::kAtlasSide, atlas_.pixels().data());
        uploaded_ = atlas_.generation();
    }
    // Atlas positions are in pixels, while ImGui takes texture coordinates as fractions of the
    // side, from 0 to 1.
    const float side = static_cast<float>(ui::kAtlasSide);
    for (const ui::GlyphQuad& q : text.quads)
        list->AddImage(
            texture_.id(), ImVec2(origin.x + q.x0, origin.y + q.y0), ImVec2(origin.x + q.x1, origin.y + q.y1),
            ImVec2(static_cast<float>(q.ax) / side, static_cast<float>(q.ay) / side),
            ImVec2(static_cast<float>(q.ax + q.aw) / side, static_cast<float>(q.ay + q.ah) / side), colour);
}

}  // namespace brendosta::app
