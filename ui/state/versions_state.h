#pragma once
// What the version history panel and the branch review window keep in the application state between
// frames: the panel's pending deletion and unfolded autosave runs, and the open review with the report it
// was computed from, the user's choices and the comparison of one frame.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "engine/session.h"

namespace brendosta::ui {

enum class ConflictChoice : std::uint8_t { branch, main };
enum class CompareMode : std::uint8_t { side_by_side, overlay };
enum class ReviewChange : std::uint8_t { added, removed, changed };

// One changed layer of a review side or of a comparison.
struct ReviewLayerChange {
    std::string name;
    engine::NodeId id = 0;
    std::uint32_t depth = 0;
    std::string kind;  // the layer kind's label
    ReviewChange change = ReviewChange::changed;
    std::vector<std::string> properties;  // one text per changed property
    std::uint64_t layers = 1;             // an added or removed subtree's layers, itself included
    bool operator==(const ReviewLayerChange&) const = default;
};
struct ReviewDocumentChange {
    std::string label;
    ReviewChange change = ReviewChange::changed;
    bool operator==(const ReviewDocumentChange&) const = default;
};
struct ReviewSide {
    std::vector<ReviewLayerChange> layers;
    std::vector<ReviewDocumentChange> document;
    bool truncated = false;
    bool operator==(const ReviewSide&) const = default;
};
enum class DeletedBy : std::uint8_t { neither, branch, main };
struct ReviewConflict {
    std::string key;
    std::optional<engine::NodeId> layer;
    std::string name;
    std::string property;
    std::string branch_value;
    std::string main_value;
    DeletedBy deleted_by = DeletedBy::neither;
    bool operator==(const ReviewConflict&) const = default;
};
struct BranchReviewReport {
    std::string name;
    bool active = true;  // neither merged nor archived
    ReviewSide branch, main;
    std::vector<ReviewConflict> conflicts;
    bool operator==(const BranchReviewReport&) const = default;
};

// A computed review: the three documents it was computed from (compared by identity) and the report, or
// the engine's error text.
struct ReviewCache {
    engine::Snapshot base, head, main;
    std::variant<BranchReviewReport, std::string> outcome;
};

// The top-level frame compared in the review: where it exists and the two documents it is drawn from.
struct FrameComparison {
    engine::NodeId frame = 0;
    engine::Snapshot main, branch;
    bool on_main = false, on_branch = false;
};

struct BranchReviewState {
    std::optional<engine::NodeId> selection;
    std::optional<engine::NodeId> hovered_layer;
    std::optional<ReviewCache> review;
    std::optional<FrameComparison> frame_comparison;
    std::string branch_id;
    std::uint64_t main_tab_id = 0;
    std::map<std::string, ConflictChoice, std::less<>> resolutions;
    float compare_split = 0.5f;
    CompareMode compare_mode = CompareMode::side_by_side;
};

// The version history panel's fields beside its form.
struct VersionPanelState {
    std::optional<std::string> pending_version_delete;
    std::set<std::string, std::less<>> expanded_autosave_groups;
};

}  // namespace brendosta::ui
