#pragma once
// Carrying out the requests commands leave for the interface: one table, matched by exact name. A name
// not in it is dropped; a parameter of the wrong JSON type counts as absent.

#include <optional>
#include <span>
#include <string_view>

#include "json/value.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

inline constexpr std::string_view kHelpUrl = "https://pelto.app/help";
inline constexpr double kMinLeftWidth = 200, kMaxLeftWidth = 480;
inline constexpr double kMinRightWidth = 240, kMaxRightWidth = 480;
inline constexpr double kDefaultPanelWidth = 240;

// Takes the session's whole queue and carries it out in order, then shows the session's notice.
void drain_ui_requests(AppState& app);
// One request; false when its name is not in the table.
bool run_ui_request(AppState& app, std::string_view name, const json::Json& params);

// A layer id as requests give it: an unsigned integer or the text form of a node id.
std::optional<std::uint64_t> request_node_id(const json::Json& value);

// The keyboard selection box: the selection's bounds grown by 8 screen points, or 200 × 150 screen points
// about the canvas centre without selected bounds; none without an open tab.
std::optional<geom::Rect> keyboard_selection_box(const engine::Session& session);

// The panel widths after a "panel.widths" request.
std::pair<double, double> requested_panel_widths(double left, double right, const json::Json& params);
// A pending focus move after a "focus.region" request.
FocusMove requested_focus_move(const FocusMove& pending, const json::Json& params);

}  // namespace brendosta::ui
