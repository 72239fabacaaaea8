#pragma once
// The view of a tab as `view.get` and `view.set` answer it, and the change `view.set` asks for: zoom kept
// within 0.02..256, the viewport within 10..20000 pixels, the centre stored as given.

#include <optional>

#include <tl/expected.hpp>

#include "engine/session.h"
#include "json/params.h"
#include "json/value.h"

namespace brendosta::engine {

inline constexpr double kMinViewZoom = 0.02;
inline constexpr double kMaxViewZoom = 256;
inline constexpr double kMinViewportSide = 10;
inline constexpr double kMaxViewportSide = 20000;

// All 24 keys; `pixel_scale` an integer, every number that is not finite null.
json::Json view_state_to_value(const ViewState& view);

struct ViewChange {
    std::optional<double> zoom;
    std::optional<double> cx;
    std::optional<double> cy;
    std::optional<double> vw;
    std::optional<double> vh;
};

// {zoom?, cx?, cy?, vw?, vh?}, each any number; absent or null keeps the value.
tl::expected<ViewChange, json::InvalidParams> view_change_from_params(const json::Json& params);
// An infinite zoom or side is clamped like any other; NaN, and a centre that is not finite, change nothing.
void apply_view_change(ViewState& view, const ViewChange& change);

// A finite zoom is clamped to 0.02 … 256 and the page point (x, y) stays where it is on the screen; a
// zoom that is not finite leaves the view as it is.
void zoom_view_about(ViewState& view, double zoom, double x, double y);

}  // namespace brendosta::engine
