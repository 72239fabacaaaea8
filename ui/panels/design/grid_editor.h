#pragma once
// The expanded settings of one layout grid: count and alignment, size, offset or margin, gutter, and the
// colour. Every change sends the whole grid list the section shows with the one grid changed.

#include <span>
#include <string_view>
#include <vector>

#include "model/document.h"
#include "ui-support/ui.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

using model::NodeId;

// The alignment chosen: a fixed alignment gives a grid without a positive size the width 60, a stretch
// gives it at least one column or row.
void grid_align_edit(model::GridAlign align, model::LayoutGrid& g);
// The picked colour's red, green and blue; the grid keeps its own opacity (within 0..1, NaN as 0).
void grid_color_edit(const model::Color& picked, model::LayoutGrid& g);
// The labels of the alignments for columns ("Stretch", "Left", "Center", "Right") or rows.
std::string_view grid_align_label(model::GridKind kind, model::GridAlign align);
// The typed colour's red, green and blue (hex or a CSS name) with the grid's opacity kept; none for
// text that is neither.
std::optional<model::Color> grid_typed_color(const model::Color& current, std::string_view typed);

// One grid of the section: the selected ids, the list the section shows (sent back whole, changed), the
// grid's place in it and the width of its fields.
struct GridEditContext {
    std::span<const NodeId> ids;
    const std::vector<model::LayoutGrid>& grids;
    std::size_t index = 0;
    float width = 80;
};
// The size, gutter or offset field of a grid at the cursor: bindable under "layoutGrids/{index}/{prop}"
// (the variable's chip while every layer shares one), and each edit sends the list with `setter` applied.
void layout_grid_field(AppState& app, ui_support::Ui& ui, const GridEditContext& context,
                       std::string_view prop, double value, void (*setter)(model::LayoutGrid&, double));

void layout_grid_editor(AppState& app, ui_support::Ui& ui, std::span<const NodeId> ids,
                        const std::vector<model::LayoutGrid>& grids, std::size_t index,
                        const model::LayoutGrid& grid);

}  // namespace brendosta::ui
