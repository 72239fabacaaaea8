#pragma once
// The type pop-up of a single frame: frame or group, then the frame sizes of the preset table under
// their category headings; a size resizes the frame in one step.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "ui-support/ui.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

using model::NodeId;

// "393×852".
std::string frame_preset_size_text(double width, double height);

void frame_presets_menu(AppState& app, ui_support::Ui& ui, std::span<const NodeId> ids);

}  // namespace brendosta::ui
