#pragma once
// Grid layout: track sizes and positions of a grid frame, and the grid branch of the auto-layout pass.

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "layout/auto_layout.h"
#include "layout/grid_placement.h"
#include "model/document.h"
#include "model/layout_records.h"

namespace brendosta::layout {

// Every track value is held in [0, kMaxTrackValue]; a non-finite one counts 0.
inline constexpr double kMaxTrackValue = 1000000;

struct TrackSpan {
    double start = 0;
    double end = 0;
    bool operator==(const TrackSpan&) const = default;
};

struct GridLayout {
    std::vector<TrackSpan> columns;
    std::vector<TrackSpan> rows;
    std::vector<GridPlacement> placements;  // one per flow child, in child order
    double width = 0;
    double height = 0;
    bool operator==(const GridLayout&) const = default;
};

// The grid of a frame in grid mode, as it stands; none otherwise. Changes nothing.
std::optional<GridLayout> compute_grid_layout(const model::Document& doc, model::NodeId frame);

enum class GridAxis { columns, rows };

// One base size per track from the content of the items on it.
std::vector<double> grid_track_content_sizes(std::span<const GridPlacement> placements,
                                             std::span<const double> content,
                                             std::span<const model::GridTrack> tracks, std::size_t count,
                                             double gap, GridAxis axis, bool hugs);

// Final track sizes: fill tracks share the available length by weight when the length is definite.
std::vector<double> resolve_grid_tracks(std::span<const model::GridTrack> tracks,
                                        std::span<const double> base, std::size_t count, bool definite,
                                        double available);

// The grid branch of run_auto_layout, after the text and limit steps.
void run_grid_branch(model::Document& doc, model::NodeId frame, const TextMeasure& measure,
                     const Insets& insets);

}  // namespace brendosta::layout
