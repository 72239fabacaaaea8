/*
 * Rules for changing the alignment and colour of one layout grid, with no drawing in them. The
 * edit functions change the grid they are handed, so they can run inside an edit of a whole grid
 * list. A typed colour passes through the colour edit on a temporary grid, which keeps the opacity
 * rule in one place.
 */
#include "ui/panels/design/grid_editor.h"

#include <algorithm>
#include <cmath>
#include "model/colour.h"
#include "ui/i18n/lookup.h"
#include "ui/panels/properties/live_edit.h"
#include "ui/panels/variables_bind/variable_picker_draw.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/swatches.h"
#include "ui/widgets/text_fields.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

using ui_support::keyed_number;
using ui_support::keyed_pair;
using ui_support::Rect;
using ui_support::Ui;
using ui_support::WidgetId;

void grid_align_edit(model::GridAlign align, model::LayoutGrid& g) {
    g.align = align;
    // The finite test also catches infinity and NaN: size 24 stays 24, while 0 or infinity becomes
    // 60.
    if (align != model::GridAlign::stretch && !(std::isfinite(g.size) && g.size > 0)) g.size = 60;
    if (align == model::GridAlign::stretch) g.count = std::max<std::uint32_t>(g.count, 1);
}

std::string_view grid_align_label(model::GridKind kind, model::GridAlign align) {
    static constexpr std::array<std::string_view, 4> kColumns = {"Stretch", "Left", "Center", "Right"};
    static constexpr std::array<std::string_view, 4> kRows = {i18n::tr_key("Stretch"), i18n::tr_key("Top"),
                                                              "Center", i18n::tr_key("Bottom")};
    // The modulo keeps the index within the four-entry tables.
    const auto i = static_cast<std::size_t>(align) % 4;
    return kind == model::GridKind::rows ? kRows[i] : kColumns[i];
}

std::optional<model::Color> grid_typed_color(const model::Color& current, std::string_view typed) {
    std::optional<model::Color> parsed = model::hex_to_color(typed);
    // Hex is tried before names; a named channel of 255 becomes 1.0.
    if (!parsed)
        if (auto rgb = model::css_named_color(typed))
            parsed = model::Color{(*rgb)[0] / 255.0f, (*rgb)[1] / 255.0f, (*rgb)[2] / 255.0f, 1};
    if (!parsed) return std::nullopt;
    model::LayoutGrid g;
    g.color = current;
    grid_color_edit(*parsed, g);
    return g.color;
}

void grid_color_edit(const model::Color& picked, model::LayoutGrid& g) {
    // NaN needs its own test because clamping does not turn it into a number.
    const float a = std::isnan(g.color.a) ? 0.0f : std::clamp(g.color.a, 0.0f, 1.0f);
    g.color = model::Color{picked.r, picked.g, picked.b, a};
}

}  // namespace brendosta::ui
