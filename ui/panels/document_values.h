#pragma once
// Document values as command parameters: each becomes the JSON value tree of the document's own form,
// so that whatever a panel sends, the engine's readers take, and a value read back and sent again is
// unchanged. Members come sorted by key; a 32-bit float becomes the 64-bit number of the same value;
// non-finite numbers are null.

#include <cstdint>
#include <string>
#include <string_view>

#include "geom/geom.h"
#include "json/value.h"
#include "model/document.h"

namespace brendosta::ui {

json::Json transition_to_json(const model::Transition& t);
json::Json easing_to_json(const model::Easing& e);
json::Json trigger_to_json(const model::Trigger& t);
json::Json action_to_json(const model::Action& a);
json::Json expr_to_json(const model::Expr& e);
json::Json paint_to_json(const model::Paint& p);
json::Json effect_to_json(const model::Effect& e);
json::Json export_setting_to_json(const model::ExportSetting& s);
json::Json text_style_to_json(const model::TextStyle& s);

json::Json json_f32(float v);
json::Json json_f64_or_null(double v);

}  // namespace brendosta::ui
