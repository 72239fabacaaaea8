#pragma once
// Names of interface state for automation and for labels: the canvas cursor as the UI-state report
// names it, the panel regions requests name, and the annotation filter's label and report value.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/tool_state.h"
#include "model/document.h"
#include "ui/panels/annotations/annotations.h"
#include "ui/state/dev_state.h"

namespace brendosta::ui {

// "pen", "pen-close", "pen-add", "pen-bend", "eyedropper", "comment", "rotate {deg}" (whole degrees),
// or the standard cursor's name ("default", "pointer", "ew-resize", …).
std::string cursor_report_name(const engine::Cursor& cursor);

enum class UiRegion : std::uint8_t { toolbar, layers, canvas, properties };
inline constexpr std::array<std::string_view, 4> kUiRegionNames = {"toolbar", "layers", "canvas",
                                                                   "properties"};
// ASCII letters compared without case; any other name gives none.
std::optional<UiRegion> ui_region_from_name(std::string_view name);

}  // namespace brendosta::ui
