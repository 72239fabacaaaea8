#pragma once
// The preview of a hovered typography entry: the list asks every frame, and only a change of entry or a
// document changed under the preview runs the engine's preview again. Both commands run silently.

#include <string_view>

#include "json/value.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

void preview_text_style(AppState& app, std::string_view command, const json::Json& params);
void end_text_preview(AppState& app);
// Once per window frame, after its panels: ends the preview unless a list kept it alive during the frame.
void end_unkept_text_preview(AppState& app);

}  // namespace brendosta::ui
