/*
 * Turns a stored filter number into a label, a drop-down field and a three-entry menu. The caller
 * keeps the number: the field only reports a click, and the menu returns the entry picked without
 * storing it. Label and check mark both cap the number at 2, so a stored 7 reads "Any status" and
 * checks the last entry.
 */
#include "ui/panels/design/dev_status_filter.h"

#include <algorithm>

#include "ui/icons/icons.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

std::string dev_status_filter_label(unsigned filter) {
    switch (std::min(filter, 2u)) {
        case 0:
            return std::string(tr("Ready for dev"));
        case 1:
            return std::string(tr("Completed"));
        default:
            return std::string(tr("Any status"));
    }
}

bool dev_status_filter_field(ui_support::Ui& ui, float height, unsigned filter, float width) {
    const ui_support::Rect strip = ui.allocate(ui.available_width(), height);
    // Centres the field in the strip: 8 more than kControlHeight leaves 4 above and below.
    const float inset = (height - kControlHeight) / 2;
    const ui_support::Rect field{strip.x0 + 16, strip.y0 + inset, strip.x0 + 16 + width, strip.y1 - inset};
    return dropdown_field_at(ui, ui_support::key_id("dev_status_filter"), field,
                             dev_status_filter_label(filter), LeadingIcon{Icon::Code})
        .clicked;
}

std::optional<unsigned> dev_status_filter_menu(ui_support::Ui& ui, unsigned filter) {
    std::optional<unsigned> chosen;
    for (unsigned f = 0; f < 3; ++f)
        if (menu_check_item(ui, ui_support::keyed_number("dev_status_filter_entry", f),
                            std::min(filter, 2u) == f, dev_status_filter_label(f)))
            chosen = f;
    return chosen;
}

}  // namespace brendosta::ui
