#pragma once
// The stroke settings beyond paint and weight: dash pattern, width profile, brush with its parameters,
// join with its miter angle, and the caps of open paths. One difference anywhere in the selected
// strokes shows every control mixed.

#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "json/value.h"
#include "model/document.h"
#include "ui-support/ui.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

using model::NodeId;

// The first found layer's stroke when every other found layer's is equal in every field.
std::optional<model::StrokeProps> common_stroke(const model::Document& doc, std::span<const NodeId> ids);
// The dash and gap shown for a non-empty dash list: the first two entries (the first twice for one).
std::pair<double, double> dash_and_gap(const std::vector<double>& dashes);
// The angle below which a miter turns into a bevel, two decimals (the limit taken within 1..100).
double miter_angle_shown(double miter_limit);
// "Uniform" without a profile, the matching preset's label, or "Custom".
std::string_view width_profile_label(const std::optional<model::WidthProfile>& profile);
// The profile's points mirrored end to end, as `stroke.widthProfile` takes them.
json::Json flipped_profile_points(const model::WidthProfile& profile);

void advanced_stroke_settings(AppState& app, ui_support::Ui& ui, const model::Document& doc,
                              std::span<const NodeId> ids);

}  // namespace brendosta::ui
