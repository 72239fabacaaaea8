#pragma once
// Textures of the dev-mode pictures (compare sides, playground previews), made once per image and kept
// in the widget memory while the image is in use; without a renderer (headless frames) none is made.

#include <memory>
#include <optional>

#include "ui-support/texture.h"
#include "ui-support/ui.h"
#include "ui/state/dev_state.h"

namespace brendosta::ui {

// The texture of the image owned by `owner` under the slot `slot` (one image per slot): uploaded when
// the owner changed, none without a renderer or for an empty image.
const ui_support::Texture* dev_texture(ui_support::Ui& ui, std::string_view slot,
                                       const std::shared_ptr<const void>& owner, const DevImage* image);
// The texture stretched over the rectangle.
void draw_dev_texture(const ui_support::Texture& texture, ui_support::Rect rect);

}  // namespace brendosta::ui
