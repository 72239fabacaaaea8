#pragma once
// The auto-layout pass: sizes a frame's text children, holds children inside their limits, shares free
// space among filling children, wraps, hugs, resizes the frame and places every child. Grid frames take
// the grid branch (layout/grid_layout.h).

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "layout/text_measure.h"
#include "model/document.h"
#include "model/node.h"

namespace brendosta::layout {

// Padding plus, for an included inside stroke, the stroke on that side.
struct Insets {
    double top = 0;
    double right = 0;
    double bottom = 0;
    double left = 0;
    bool operator==(const Insets&) const = default;
};
Insets layout_insets(const model::Node& frame);

// v made finite and non-negative, then held by the finite limits: the maximum first, then the minimum,
// so a minimum above the maximum wins.
double clamp_to_limits(double v, const std::optional<double>& min, const std::optional<double>& max);

// What a pass did: frames whose layout was computed, and nested layouts taken over from an earlier
// computation in the same pass on the same input.
struct LayoutCounters {
    std::size_t layouts = 0;
    std::size_t reused = 0;
};

struct LayoutOptions {
    // A frame laid out again within one pass on exactly the input of an earlier layout (its subtree, its
    // own record but for its position, and the nesting depth) takes that layout's result instead of
    // computing it again. Off gives the plain recursion, whose work can grow exponentially with the depth
    // of nested filling frames; the results are the same.
    bool reuse_layouts = true;
    LayoutCounters* counters = nullptr;
};

// Lays out the frame; nothing for a missing id, a layer without auto layout, or past kMaxLayoutDepth.
void run_auto_layout(model::Document& doc, model::NodeId id, const TextMeasure& measure,
                     const LayoutOptions& options = {});

// Resizes a layer on behalf of a layout: an auto-sized text takes the height its text needs at the width;
// anything else takes the size, a frame-like layer's constrained children follow, and a layer with auto
// layout is laid out again.
void resize_and_relayout(model::Document& doc, model::NodeId id, double width, double height,
                         const TextMeasure& measure);

// The frames to lay out after the given layers changed: each layer and its ancestors up to the page that
// have an auto layout, once each, deepest first (ties keep the order of collection).
std::vector<model::NodeId> frames_to_relayout(const model::Document& doc,
                                              std::span<const model::NodeId> changed);

}  // namespace brendosta::layout
