#pragma once
// The filter of the Inspect tab's "Ready for dev" list: its three choices, what each asks the list for,
// and the drop-down strip with its menu body.

#include <optional>
#include <string>

#include "ui-support/ui.h"

namespace brendosta::ui {

// 0 "Ready for dev", 1 "Completed", 2 "Any status"; larger stored values count as 2.
std::string dev_status_filter_label(unsigned filter);

// The strip (`height` high, the field `width` wide); true when the field was clicked to open its menu.
bool dev_status_filter_field(ui_support::Ui& ui, float height, unsigned filter, float width);
// The menu body: the chosen filter (the checked one too), none without a choice.
std::optional<unsigned> dev_status_filter_menu(ui_support::Ui& ui, unsigned filter);

}  // namespace brendosta::ui
