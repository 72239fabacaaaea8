#pragma once
// The scale tool's panel as values and actions: the selection's page box, the sizes its W and H fields
// show, the factor a field's change asks for, and the `transform.scale` a request runs about the anchor
// point of the box. The drawing lives in scale_panel_draw.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "geom/geom.h"
#include "json/value.h"
#include "model/document.h"
#include "ui/state/app_state.h"
#include "ui/widgets/number_field.h"

namespace brendosta::ui {

// Anchor names by row × 3 + column.
inline constexpr std::array<std::string_view, 9> kScaleAnchorNames = {"tl", "t",  "tr", "l", "c",
                                                                      "r",  "bl", "b",  "br"};
// The anchor's name, each of column and row clamped to 2.
std::string_view scale_anchor_name(std::uint8_t column, std::uint8_t row);

// How a request came: during a drag, on its last frame, or one-off (typed).
enum class ScalePhase : std::uint8_t { drag = 0, drag_end = 1, once = 2 };
struct ScaleRequest {
    double factor = 1;
    ScalePhase phase = ScalePhase::once;
    bool operator==(const ScaleRequest&) const = default;
};

// The union of the layers' page boxes; none when no layer has one.
std::optional<geom::Rect> scale_selection_box(const model::Document& doc, std::span<const model::NodeId> ids);

// A size field's change into the factor new / current; none without a change or when the current
// length is 1e-9 or less.
std::optional<ScaleRequest> scale_size_request(const FieldChange& change, double length);
// The factor field's change: its value, one-off, for a typed value or the end of a scrub.
std::optional<ScaleRequest> scale_factor_request(const FieldChange& change);

// {ids, factor clamped to 0.01..100, cx, cy at the anchor}; none unless the factor is positive, finite
// and differs from 1 by more than 1e-9.
std::optional<json::Json> scale_command_params(std::span<const model::NodeId> ids, const geom::Rect& box,
                                               std::uint8_t column, std::uint8_t row, double factor);

// Runs a request: one-off through the runner, a drag frame on the engine inside the "Scale" gesture,
// which its last frame closes (also when that frame has no factor to apply).
void apply_scale_request(AppState& app, std::span<const model::NodeId> ids, const geom::Rect& box,
                         const std::optional<ScaleRequest>& request, bool drag_ended);

}  // namespace brendosta::ui
