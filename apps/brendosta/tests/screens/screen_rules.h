#pragma once
// The rules every screen keeps, checked on a screenshot and the report of what its frame drew
// (`ui.screenshot` with "drawn"): each drawn text stands out at least 3:1 from what lies under it; every
// window (pop-ups, lists, menus, tooltips) lies inside the screen and above the window it was opened
// from, with no plain window over it; every control that takes input, and every accessibility node but
// a container, has an accessible name; no text
// runs past its clip (cut with no ellipsis), and no two texts of one window overlap.

#include <cstddef>
#include <string>
#include <vector>

#include "json/json_type.h"
#include "ui-support/native_window.h"

namespace brendosta::app {

struct RuleResult {
    std::string rule;
    std::size_t checked = 0;  // drawn items the rule looked at
    std::vector<std::string> faults;
};

// In the order contrast, inside, names, cut, overlap.
std::vector<RuleResult> check_screen_rules(const ui_support::CapturedFrame& shot, const json::Json& drawn);

// The WCAG contrast ratio of two opaque colours.
double contrast_ratio(const std::uint8_t a[3], const std::uint8_t b[3]);

}  // namespace brendosta::app
