#pragma once
// The branch review window's model: the engine's review read into rows, the footer's text and buttons,
// the layer whose frame is compared, the choices sent with an update or a merge, and the per-frame step
// that recomputes the review when one of its three documents changes. The drawing lives in
// branch_review_draw.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/session.h"
#include "json/value.h"
#include "tl/expected.hpp"
#include "ui/panels/dev/dev_compare.h"
#include "ui/panels/ui_step.h"
#include "ui/state/dev_state.h"
#include "ui/state/versions_state.h"

namespace brendosta::ui {

struct AppState;

// The answer of `branch.review` as the window reads it; none when it is no report.
std::optional<BranchReviewReport> branch_review_report(const json::Json& answer);

// One member per choice, keys in ascending byte order, values "branch" or "main".
json::Json resolutions_to_json(const std::map<std::string, ConflictChoice, std::less<>>& choices);
// Drops the choices of conflicts the report no longer has.
void drop_vanished_resolutions(std::map<std::string, ConflictChoice, std::less<>>& choices,
                               const BranchReviewReport& report);
// Conflicts without a choice.
std::size_t unresolved_conflicts(const BranchReviewReport& report,
                                 const std::map<std::string, ConflictChoice, std::less<>>& choices);

struct ReviewFooter {
    std::string status;
    bool warning = false;  // drawn in tone_22, else text_weak
    bool merge_enabled = false;
    bool update_enabled = false;
    bool operator==(const ReviewFooter&) const = default;
};
ReviewFooter review_footer(const BranchReviewReport& report,
                           const std::map<std::string, ConflictChoice, std::less<>>& choices);

// clamp(screen − 64, 560, 1120) × clamp(screen − 96, 320, 700).
struct ReviewWindowSize {
    float width = 0, height = 0;
    bool operator==(const ReviewWindowSize&) const = default;
};
ReviewWindowSize review_window_size(float screen_width, float screen_height);

// The selection, else the first conflict with a layer, else the first changed layer of the branch, else
// of main.
std::optional<engine::NodeId> review_compared_layer(const BranchReviewReport& report,
                                                    std::optional<engine::NodeId> selection);

// ---- The lists

// "{name} · deleted on the branch", "{name} · deleted on main", else "{name} · {property}".
std::string conflict_row_label(const ReviewConflict& c);
// "{title} · {count}".
std::string review_section_title(std::string_view title, std::size_t count);
// The rows a side lists (at most 2000) and whether the truncation line follows.
std::size_t review_listed_layers(const ReviewSide& side);
bool review_side_truncated(const ReviewSide& side);

// What the frame comparison shows: a message, or none for the two images.
std::optional<std::string> frame_comparison_message(const std::optional<FrameComparison>& comparison);

// ---- Actions

struct ReviewAction {
    enum class Kind : std::uint8_t { select_layer, set_resolution, update_from_main, merge, close };
    Kind kind = Kind::close;
    engine::NodeId layer = 0;
    std::string key;
    ConflictChoice choice = ConflictChoice::branch;
    bool operator==(const ReviewAction&) const = default;
};

// The command an update or a merge runs; none for the other actions.
std::optional<Command> review_action_command(const BranchReviewState& state, const ReviewAction& action);

// A fresh review of the branch for the main file's tab.
BranchReviewState fresh_branch_review(std::string branch_id, std::uint64_t main_tab_id);
// Opens the review of the active file's branch of that name (or id): the active tab's branches, or its
// main file's when it is a branch tab. The error text when there is no such branch.
tl::expected<void, std::string> open_branch_review_named(AppState& app, std::string_view branch);
// The "branch.review" request: the branch named by `id` (else the one the shown branch tab shows) gets a
// fresh review in the window being drawn, replacing its earlier one. On the lookup's error, or for a
// branch merged or archived, nothing changes and the error text comes back.
tl::expected<void, std::string> open_branch_review(AppState& app, const json::Json& params);

// One layer of one version for the side-by-side comparison: rendered from its paint bounds at the
// comparison's size (1400 on the longer side at most); none when the version has no such layer.
std::shared_ptr<const CompareSide> branch_review_preview(const engine::Snapshot& version,
                                                         engine::NodeId layer);

// Steps 2–6 of a frame: false when the main tab or the branch is gone (the window closes). Recomputes
// the review when a document changed identity, dropping choices of vanished conflicts, and the frame
// comparison when the compared frame changed.
bool refresh_branch_review(engine::Session& session, BranchReviewState& state);

// Carries the action out on the open review: the update and the merge run through the runner; a
// successful update empties the choices, a merge or Close closes the window.
void apply_review_action(AppState& app, const ReviewAction& action);

// ui.set `branchReviewPicks`: an object of conflict key → "branch" | "main" while the review is open.
tl::expected<void, std::string> set_branch_review_picks(AppState& app, const json::Json& picks);
// The "branchReview" row of the UI-state report: null, or {id, mode, picks}.
json::Json branch_review_report_json(const AppState& app);

}  // namespace brendosta::ui
