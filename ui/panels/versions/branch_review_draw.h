#pragma once
// The branch review window and the pieces it shares with the compare-changes window: the header with
// the side-by-side / overlay control and changed-layer rows with their property lines (the comparison
// view and its messages are the compare window's); the review's lists and footer; the branch banner
// over a branch tab's canvas.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/session.h"
#include "ui-support/theme.h"
#include "ui-support/ui.h"
#include "ui/panels/versions/branch_review.h"

namespace brendosta::ui {

struct AppState;

// ---- Shared with the compare-changes window

// 48 high and `width` wide: the title (semibold 13) with the subtitle after it at the left, the
// "Side by side" / "Overlay" control and the close button at the right; true when it was closed. The
// mode control writes `mode`.
bool compare_header(ui_support::Ui& ui, float width, std::string_view title, std::string_view subtitle,
                    CompareMode& mode);
// A 28-point row: a dot in the change's colour at the depth's indent, the layer kind (when given), the
// name ("{name} (n layers)" for a row standing for several), struck through when removed, and the
// change's word on a pill at the right. The row's response (hover and click).
ui_support::Response change_row(ui_support::Ui& ui, ui_support::WidgetId id, ReviewChange change,
                                std::string_view kind, std::string_view name, std::uint32_t depth,
                                bool selected, std::string_view hover_text, std::uint64_t layers = 1);
// Success for added, danger for removed, #A75B00 for changed; the change's word.
ui_support::Colour change_colour(const ui_support::ThemeTokens& t, ReviewChange change);
std::string_view change_word(ReviewChange change);
// The property lines under a changed row.
void change_property_lines(ui_support::Ui& ui, const ReviewLayerChange& layer);
// A changed layer's row and its property lines; none (only its room taken) when it is far out of view.
std::optional<ui_support::Response> layer_change_entry(ui_support::Ui& ui, ui_support::WidgetId id,
                                                       const ReviewLayerChange& layer, bool selected,
                                                       std::string_view hover_text);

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
