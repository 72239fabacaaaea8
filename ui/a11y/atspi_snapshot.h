#pragma once
// The access tree of a window's frame as the AT-SPI provider serves it: the application, the window's
// frame, the region containers (panels with their landmark role) and every described widget inside the
// container that holds its centre.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "platform/atspi.h"
#include "ui/a11y/access_tree.h"

namespace brendosta::ui {

platform::AtspiRole atspi_role(TreeRole role);

// One window's last frame as the provider serves it: `focused` is the toolkit's focused widget there,
// bounds in points become pixels by `ppp`, and each widget is published as its id mixed with the salt.
struct AtspiWindowTree {
    const AccessTree* tree = nullptr;
    std::string_view title;
    std::optional<ui_support::WidgetId> focused;
    float ppp = 1;
    std::uint64_t widget_salt = 0;
};
// The application with one frame per window, in the order given.
platform::AtspiTree atspi_snapshot(std::span<const AtspiWindowTree> windows);
// The same for one window whose widgets are published as they are.
platform::AtspiTree atspi_snapshot(const AccessTree& tree, std::string_view window_title,
                                   std::optional<ui_support::WidgetId> focused, float ppp);

}  // namespace brendosta::ui
