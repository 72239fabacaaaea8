#pragma once
// The access tree of a window's frame as the AT-SPI provider serves it: the application, the window's
// frame, the region containers (panels with their landmark role) and every described widget inside the
// container that holds its centre.

#include <string_view>

#include "platform/atspi.h"
#include "ui/a11y/access_tree.h"

namespace brendosta::ui {

platform::AtspiRole atspi_role(TreeRole role);

// `focused` is the toolkit's focused widget; bounds in points become pixels by `ppp`.
platform::AtspiTree atspi_snapshot(const AccessTree& tree, std::string_view window_title,
                                   std::optional<ui_support::WidgetId> focused, float ppp);

}  // namespace brendosta::ui
