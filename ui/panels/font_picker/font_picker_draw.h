#pragma once
// The body of every font family popup: the search box, the rows in view of a long list (26 points each),
// the check mark on the current family, arrow keys and Enter. It changes no document: the caller previews
// the hovered or highlighted family and applies the pick.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "model/text.h"
#include "ui-support/ui.h"
#include "ui/panels/font_picker/font_picker_model.h"

namespace brendosta::ui {

// Draws a family's name in its own face at (x, vertical centre y), at most `max_width` wide, tinted;
// false when no preview is available yet (the row then writes the name in the interface font).
using FamilyNamePainter = std::function<bool(ui_support::Ui&, std::string_view family, float x, float y,
                                             float max_width, ui_support::Colour tint)>;

struct FontRowsInput {
    std::span<const FontRow> rows;
    std::size_t first = 0, last = 0;  // the rows in view
    std::optional<std::size_t> highlighted;
    std::optional<std::string> current;
    const FamilyNamePainter* preview = nullptr;
    float width = 240;
};
// Draws rows [first, last) from the layout cursor; writes the clicked and the hovered family.
void font_family_rows(ui_support::Ui& ui, const FontRowsInput& in, std::optional<std::string>& chosen,
                      std::optional<std::string>& hovered);

// The preview of `text` in `style`, its left edge at x and centred on y, within the maximum size (cut at
// the right, and equally at top and bottom), tinted; the width drawn, none while no preview is ready (at
// most `budget` new ones rendered this frame, a repaint asked for the rest). Uploaded as textures of the
// window's GL context and painted on the current window's draw list.
std::optional<float> paint_font_preview(ui_support::Ui& ui, const model::TextStyle& style,
                                        std::string_view text, float x, float y, float max_width,
                                        float max_height, ui_support::Colour tint, int& budget,
                                        const std::function<void()>& repaint);
// `text` in the text style's own font at its size within 6..`max_size`, from x and centred on y, clipped
// to the maximum size, in the menu text colour; the 11-point interface font while the font cannot be
// drawn. The width drawn.
float text_style_sample(ui_support::Ui& ui, const model::TextStyle& style, std::string_view text,
                        double max_size, float x, float y, float max_width, float max_height, int& budget,
                        const std::function<void()>& repaint);

// Family names drawn from previews in their own faces, uploaded as textures of the window's GL context;
// at most `budget` new ones this frame, a repaint asked for the rest.
FamilyNamePainter family_preview_painter(int& budget, std::function<void()> repaint);

// One frame of the picker over `families` (the font database's order).
FontPickerResult font_picker(ui_support::Ui& ui, std::span<const std::string> families, float width,
                             const std::optional<std::string>& current, bool just_opened,
                             const FamilyNamePainter* preview = nullptr, float list_height = kFontListHeight);

}  // namespace brendosta::ui
