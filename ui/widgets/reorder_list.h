#pragma once
// Short lists whose rows are reordered by dragging a grip at their left edge (fills, strokes, effects,
// grids, styles, properties, actions). Only the dragged row's key outlives the frame; the move is
// reported on release and the panel turns it into its own command.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui-support/ui.h"

namespace brendosta::ui {

struct ReorderRow {
    std::uint64_t key = 0;
    ui_support::Rect rect;
};

struct ReorderList {
    bool dragging = false;
    std::uint64_t dragged_key = 0;
    std::vector<ReorderRow> rows;
    std::optional<std::string> drag_label;
    ui_support::WidgetId list_id = 0;
    bool reversed = false;
};

struct ReorderMove {
    std::uint64_t key = 0;
    std::size_t target = 0;  // in the list's stored order
    bool operator==(const ReorderMove&) const = default;
};

// Where a drop at pointer y moves the dragged row, with the insertion slot u; none when it stays or the
// pointer is outside the drop zone.
struct ReorderTarget {
    std::size_t slot = 0;
    std::size_t target = 0;
};
std::optional<ReorderTarget> reorder_target(const ReorderList& list, ui_support::Point pointer);

ReorderList begin_reorder_list(ui_support::Ui& ui, ui_support::WidgetId list_id, bool reversed);
void reorder_grip(ui_support::Ui& ui, ReorderList& list, std::uint64_t key, ui_support::Rect row,
                  std::string_view label);
std::optional<ReorderMove> finish_reorder_list(ui_support::Ui& ui, ReorderList& list);

}  // namespace brendosta::ui
