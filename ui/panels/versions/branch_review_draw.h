#pragma once
// The branch review window and the pieces it shares with the compare-changes window: the header with
// the side-by-side / overlay control, changed-layer rows with their property lines, the comparison of a
// frame as two pictures, centred pane messages; the review's lists and footer; the branch banner over a
// branch tab's canvas.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/session.h"
#include "ui-support/ui.h"
#include "ui/panels/versions/branch_review.h"

namespace brendosta::ui {

struct AppState;

// ---- Shared with the compare-changes window

// 56 high and `width` wide: title (semibold 13) and subtitle at the left, the mode control and "Close" at
// the right; true when "Close" was pressed. The mode control writes `mode`.
bool compare_header(ui_support::Ui& ui, float width, std::string_view title, std::string_view subtitle,
                    CompareMode& mode);
// A 28-point row: the change badge, the layer kind, the name at the depth's indent; selected rows in the
// accent fill. The row's response (hover and click).
ui_support::Response change_row(ui_support::Ui& ui, ui_support::WidgetId id, ReviewChange change,
                                std::string_view kind, std::string_view name, std::uint32_t depth,
                                bool selected, std::string_view hover_text);
// The property lines under a changed row.
void change_property_lines(ui_support::Ui& ui, const ReviewLayerChange& layer);
// A message centred in the pane.
void pane_message(ui_support::Ui& ui, ui_support::Rect pane, std::string_view text);
// The frame drawn from both documents, labelled "Main" and "Branch" (or the caller's labels): side by
// side, or overlaid with the divider at `split` (dragging it moves it).
void compare_view(ui_support::Ui& ui, ui_support::Rect pane, const engine::Snapshot& first,
                  const engine::Snapshot& second, engine::NodeId frame, CompareMode mode, float& split,
                  std::string_view first_label, std::string_view second_label);

// ---- The review

void review_section_header(ui_support::Ui& ui, std::string_view title, std::size_t count);
// One choice of a conflict; true when clicked.
bool conflict_choice_button(ui_support::Ui& ui, ui_support::WidgetId id, std::string_view label,
                            std::string_view value, bool chosen);
// The content of "branch_review_list"; writes the hovered layer and at most one action.
void review_change_lists(ui_support::Ui& ui, const BranchReviewReport& report, const BranchReviewState& state,
                         std::optional<engine::NodeId>& hovered, std::optional<ReviewAction>& action);
void frame_comparison_pane(ui_support::Ui& ui, ui_support::Rect pane, BranchReviewState& state);

// The dialog host's step: recompute, draw, act.
void branch_review_window(AppState& app, ui_support::Ui& ui);

// The banner over a branch tab's canvas, opening its review.
void branch_banner(AppState& app, ui_support::Ui& ui, ui_support::Rect canvas);

// ---- Compare changes (the body and its list; the window around them is the dev-mode one)

struct CompareChangesBody {
    std::string subtitle;
    std::span<const ReviewLayerChange> layers;
    bool truncated = false;
    engine::Snapshot before, after;
    engine::NodeId frame = 0;
};
// Fills `size`; the footer's actions are drawn by `footer` in a right-to-left row. True when "Close".
bool compare_changes_body(ui_support::Ui& ui, ui_support::Point size, CompareMode& mode, float& split,
                          const CompareChangesBody& body, const std::function<void(ui_support::Ui&)>& footer,
                          std::optional<engine::NodeId>& hovered, std::optional<engine::NodeId>& chosen);
void compare_change_list(ui_support::Ui& ui, std::span<const ReviewLayerChange> layers, bool truncated,
                         std::optional<engine::NodeId>& hovered, std::optional<engine::NodeId>& chosen);

}  // namespace brendosta::ui
