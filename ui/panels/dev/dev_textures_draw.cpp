/*
 * Keeps one uploaded picture per named slot in the widget memory and stretches it over a rectangle
 * on request. The slot remembers whose image it holds, so a repeated call with the same living
 * owner returns the stored texture without another upload. The slot keeps ownership of the
 * texture; callers get a plain pointer.
 */
#include "ui/panels/dev/dev_textures_draw.h"

#include <imgui.h>

#include "ui-support/widget_memory.h"

namespace brendosta::ui {

namespace {

struct DevTextureSlot {
    std::weak_ptr<const void> owner;
    // An equal address counts only while the weak reference is alive, because a new object can be
    // given the address of a freed one.
    const void* owner_address = nullptr;
    std::unique_ptr<ui_support::Texture> texture;
};

}  // namespace

const ui_support::Texture* dev_texture(ui_support::Ui& ui, std::string_view slot,
                                       const std::shared_ptr<const void>& owner, const DevImage* image) {
    const std::shared_ptr<DevTextureSlot> s =
        ui.memory().shared<DevTextureSlot>(ui_support::keyed_pair("dev_texture", slot));
    // The buffer must hold exactly four bytes per pixel, 24 for a 2 by 3 image, since the upload
    // gets a pointer without a length.
    if (!owner || !image || image->width == 0 || image->height == 0 ||
        image->rgba.size() != static_cast<std::size_t>(image->width) * image->height * 4) {
        s->texture.reset();
        s->owner.reset();
        s->owner_address = nullptr;
        return nullptr;
    }
    const bool same = s->owner_address == owner.get() && !s->owner.expired();
    if (same) return s->texture.get();
    // The owner is recorded before the upload, so a null result is also kept until the owner
    // changes.
    s->owner = owner;
    s->owner_address = owner.get();
    s->texture.reset();
    // Headless frames have no renderer to upload to.
    if (!ImGui::GetCurrentContext() || !ImGui::GetIO().BackendRendererName) return nullptr;
    auto texture = std::make_unique<ui_support::Texture>();
    texture->upload(image->width, image->height, image->rgba.data());
    if (texture->valid()) s->texture = std::move(texture);
    return s->texture.get();
}

void draw_dev_texture(const ui_support::Texture& texture, ui_support::Rect rect) {
    ImGui::GetWindowDrawList()->AddImage(texture.id(), ImVec2(rect.x0, rect.y0), ImVec2(rect.x1, rect.y1));
}

}  // namespace brendosta::ui
