#pragma once
// The application's icon inside the interface (the Home header): the image the program carries, drawn
// through a texture made on first use, or a green tile with the logo when there is no image.

#include <optional>

#include "ui-support/native_window.h"
#include "ui-support/ui.h"

namespace brendosta::ui {

inline constexpr ui_support::Colour kAppIconFill{0x02, 0xda, 0x96, 255};
inline constexpr ui_support::Colour kAppIconGlyph{0x07, 0x35, 0x2a, 255};

// The program hands over the icon it decoded once for its window; none keeps the fallback.
void install_app_icon(std::optional<ui_support::WindowIcon> image);
const ui_support::WindowIcon* app_icon_image();

// The icon over `rect`. A painter that keeps shapes (no GL texture to draw) gets the fallback.
void paint_app_icon(ui_support::Ui& ui, ui_support::Rect rect);

}  // namespace brendosta::ui
