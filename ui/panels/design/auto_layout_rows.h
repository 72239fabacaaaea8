#pragma once
// Row builders the auto layout section and the width and height row draw in their own layout: the
// constrain-proportions toggle, the direction row with its wrap switch, the strokes and stacking options
// with a grid frame's track editor, and a grid child's cell, spans and alignment. Changes leave as
// `node.set` and `layout.setTrack`.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "ui-support/ui.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

using model::NodeId;

inline constexpr std::size_t kMaxTrackRows = 24;

// A track's row: its specification (past the list's end: fill 1) and its computed size, two decimals.
struct TrackRow {
    model::GridTrack spec;
    double size = 0;
};
// The rows of one axis of a grid frame, at most 24; none for a layer that is not a grid frame.
std::vector<TrackRow> track_rows(const model::Document& doc, NodeId frame, bool columns);
// The field's text of a track's sizing: "Fill" (under the key "Fill|sizing"), "Hug" or "Fixed".
std::string_view track_sizing_label(model::Sizing s);

// The span every selected layer shares (0 read as 1); none when they differ.
std::optional<std::uint32_t> shared_span(const model::Document& doc, std::span<const NodeId> ids,
                                         bool columns);
// The alignment in the cell every selected layer shares: none inside means "Auto"; the outer none is
// mixed (also for an empty selection).
std::optional<std::optional<model::CellAlign>> shared_cell_align(const model::Document& doc,
                                                                 std::span<const NodeId> ids,
                                                                 bool horizontal);

// The toggle's response; the width and height row runs the change on a click.
ui_support::Response constrain_proportions_toggle(ui_support::Ui& ui, bool constrained);
void layout_direction_row(AppState& app, ui_support::Ui& ui, std::span<const NodeId> ids,
                          const model::AutoLayout& layout, bool enabled);
void layout_options_rows(AppState& app, ui_support::Ui& ui, const model::Document& doc,
                         std::span<const NodeId> ids, const model::AutoLayout& layout, bool enabled);
void grid_child_rows(AppState& app, ui_support::Ui& ui, const model::Document& doc,
                     std::span<const NodeId> ids, bool enabled);

}  // namespace brendosta::ui
