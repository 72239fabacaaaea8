#pragma once
// The branch review window (with the pieces it shares with the compare-changes window, in
// ui/panels/dev/change_rows_draw): the review's lists and footer; the branch banner over a branch tab's
// canvas.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/session.h"
#include "ui-support/theme.h"
#include "ui-support/ui.h"
#include "ui/panels/dev/change_rows_draw.h"
#include "ui/panels/versions/branch_review.h"

namespace brendosta::ui {

struct AppState;

// ---- The review

void review_section_header(ui_support::Ui& ui, std::string_view title, std::size_t count);
// One choice of a conflict; true when clicked.
bool conflict_choice_button(ui_support::Ui& ui, ui_support::WidgetId id, std::string_view label,
                            std::string_view value, bool chosen);
// The content of "branch_review_list"; writes the hovered layer and at most one action.
void review_change_lists(ui_support::Ui& ui, const BranchReviewReport& report, const BranchReviewState& state,
                         std::optional<engine::NodeId>& hovered, std::optional<ReviewAction>& action);
void frame_comparison_pane(ui_support::Ui& ui, ui_support::Rect pane, BranchReviewState& state);
// The review's entries in a vertical scroll area of their own, id "branch_review_list", `width` by
// `height` at the layout cursor; `rows` draws them.
void show_branch_review_list(ui_support::Ui& ui, float width, float height,
                             const std::function<void(ui_support::Ui&)>& rows);

// The dialog host's step: recompute, draw, act.
void branch_review_window(AppState& app, ui_support::Ui& ui);

// The banner over a branch tab's canvas, opening its review.
void branch_banner(AppState& app, ui_support::Ui& ui, ui_support::Rect canvas);

}  // namespace brendosta::ui
