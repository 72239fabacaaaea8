/*
 * Joins a preset's two sides with a multiplication sign, without the rounding to hundredths that
 * frame_preset_size_label applies first.
 */
#include "ui/panels/design/frame_presets_menu.h"

#include "base/number_text.h"
#include "engine/reports/presets.h"
#include "ui/panels/properties/design_menus_draw.h"
#include "ui/panels/properties/live_edit.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

std::string frame_preset_size_text(double width, double height) {
    return base::format_positional(width) + "\u00d7" + base::format_positional(height);
}

}  // namespace brendosta::ui
