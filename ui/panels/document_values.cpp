/*
 * Turns document values into JSON for command parameters. The struct converters hand over to the
 * model's own codecs, so a panel has no second written form to keep in step with the saved one.
 * Bare numbers go through the two float helpers, where the 32-bit one widens its value and leaves
 * the finite check to the 64-bit one.
 */
#include "ui/panels/document_values.h"

#include <cmath>

#include "model/json/action_codec.h"
#include "model/json/effect_codec.h"
#include "model/json/export_codec.h"
#include "model/json/expr_codec.h"
#include "model/json/interaction_codec.h"
#include "model/json/paint_codec.h"
#include "model/json/text_codec.h"

namespace brendosta::ui {

namespace mj = model::json;

json::Json transition_to_json(const model::Transition& t) {
    return mj::transition_to_value(t);
}
json::Json easing_to_json(const model::Easing& e) {
    return mj::easing_to_value(e);
}
json::Json trigger_to_json(const model::Trigger& t) {
    return mj::trigger_to_value(t);
}
json::Json action_to_json(const model::Action& a) {
    return mj::action_to_value(a);
}
json::Json expr_to_json(const model::Expr& e) {
    return mj::expr_to_value(e);
}
json::Json paint_to_json(const model::Paint& p) {
    return mj::paint_to_value(p);
}
json::Json effect_to_json(const model::Effect& e) {
    return mj::effect_to_value(e);
}
json::Json export_setting_to_json(const model::ExportSetting& s) {
    return mj::export_setting_to_value(s);
}
json::Json text_style_to_json(const model::TextStyle& s) {
    return mj::text_style_to_value(s);
}

// Widening is exact, so 0.1f goes out as 0.10000000149011612, not as 0.1.
json::Json json_f32(float v) {
    return json_f64_or_null(static_cast<double>(v));
}
// JSON has no form for NaN or infinity, so both turn into null before json_f64 is reached.
json::Json json_f64_or_null(double v) {
    return std::isfinite(v) ? json::json_f64(v) : json::Json(nullptr);
}

}  // namespace brendosta::ui
