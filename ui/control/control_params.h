#pragma once
// Small steps the control methods share: pointer events made from request parameters and fed to the
// engine, and the colour picker's target a request names.

#include <optional>
#include <string>

#include "engine/session.h"
#include "json/value.h"
#include "model/document.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

// `shift`, `alt`, `cmd`, `ctrl` true only when JSON true; `pressure` a finite number clamped to 0..1.
engine::CanvasPointerEvent pointer_event_from_params(engine::CanvasPointerEventKind phase, double x, double y,
                                                     double scale, const json::Json& params);
// None, or the engine's error text.
std::optional<std::string> feed_pointer_event(engine::Session& session,
                                              const engine::CanvasPointerEvent& event);

// The colour picker's target from a `colorPicker` object: `fills` false picks the strokes (true otherwise),
// `index` a non-negative integer capped at 1000 (0 otherwise), the layers those selected now.
LayerPaintTarget color_picker_target_from_params(const json::Json& picker, const engine::Session& session);

}  // namespace brendosta::ui
