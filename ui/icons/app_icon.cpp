/*
 * Holds the program's decoded icon in one static slot and paints it through a texture, or paints a
 * tile with the logo when the image or texture is unavailable. `install_app_icon` should run
 * before the first paint, because a texture that is already valid is not uploaded again.
 */
#include "ui/icons/app_icon.h"

#include <memory>

#include "ui-support/draw_list_painter.h"
#include "ui-support/texture.h"
#include "ui/icons/icons.h"

namespace brendosta::ui {

namespace {

std::optional<ui_support::WindowIcon>& installed() {
    static std::optional<ui_support::WindowIcon> image;
    return image;
}

void paint_fallback(ui_support::Ui& ui, ui_support::Rect r) {
    ui.painter().fill_rect(r, kAppIconFill, 5);
    // A tile 50 wide gets an inset of 11 on each side, leaving 28 for the logo.
    const float inset = 0.22f * r.width();
    paint_icon(ui.painter(), {r.x0 + inset, r.y0 + inset, r.x1 - inset, r.y1 - inset}, Icon::Logo,
               kAppIconGlyph, ui.ppp());
}

}  // namespace

void install_app_icon(std::optional<ui_support::WindowIcon> image) {
    // The upload gets only a pointer and the dimensions, so the buffer must hold exactly four
    // bytes per pixel: 1024 for 16 by 16.
    if (image && image->rgba.size() != std::size_t{image->width} * image->height * 4) image.reset();
    installed() = std::move(image);
}

const ui_support::WindowIcon* app_icon_image() {
    return installed() ? &*installed() : nullptr;
}

void paint_app_icon(ui_support::Ui& ui, ui_support::Rect rect) {
    const ui_support::WindowIcon* image = app_icon_image();
    auto* gl = dynamic_cast<ui_support::DrawListPainter*>(&ui.painter());
    if (!image || image->width == 0 || !gl) {
        paint_fallback(ui, rect);
        return;
    }
    // Made once and kept for the rest of the run under the per-frame memory's key.
    const auto texture =
        ui.memory().shared<ui_support::Texture>(ui_support::key_id("brendosta_original_app_icon"));
    if (!texture->valid()) texture->upload(image->width, image->height, image->rgba.data());
    if (!texture->valid()) {
        paint_fallback(ui, rect);
        return;
    }
    gl->image(texture->id(), rect, ui_support::Colour{255, 255, 255, 255});
}

}  // namespace brendosta::ui
