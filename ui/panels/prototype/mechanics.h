#pragma once
// What the prototype player computes each frame, apart from its own state: the settings in force, a
// frame fitted to a responsive viewport, the render scale, scrolling (range, offsets, momentum), where
// the two frames of a transition sit, the next after-delay timer, and the in-between document of a
// Smart Animate transition. Pure functions on document snapshots and numbers.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "geom/geom.h"
#include "model/colour.h"
#include "model/document.h"
#include "model/paint.h"
#include "model/prototype.h"

namespace brendosta::ui {

// Moves the frame's direct children by the change of its size as their constraints say (right or
// bottom: all of it, centre: half), then gives the frame that size. Children keep their own sizes.
void resize_frame_to_viewport(model::Document& doc, model::NodeId frame, double width, double height);

// The wanted scale, lowered so the frame's image fits a texture side of `max_texture_side` (less 2) and
// 16,777,216 pixels; 0.001 when that gives no positive normal number.
double preview_render_scale(int max_texture_side, const geom::Rect& frame, double wanted);

// The largest scroll offset of the frame in its overflow directions, within `viewport` (else the frame's
// own size); zero for a missing frame or one that does not scroll.
geom::Vec2 scroll_range(const model::Document& doc, model::NodeId frame,
                        std::optional<geom::Vec2> viewport = std::nullopt);
geom::Vec2 clamp_scroll_offset(double x, double y, double max_x, double max_y);

using ScrollOffsets = std::map<model::NodeId, geom::Vec2>;
// A copy with the direct children of each scrolled frame moved by its offset: fixed children stay, sticky
// ones stop at the frame's edge.
model::Document apply_scroll_offsets(const model::Document& doc, const ScrollOffsets& offsets);

struct ScrollStep {
    double position = 0;
    double velocity = 0;
    bool settled = false;
    bool operator==(const ScrollStep&) const = default;
};
// The sub-steps one momentum step of `dt` seconds is divided into.
int scroll_substeps(double dt);
// One frame of momentum scrolling along one axis: friction inside [0, maximum], a spring back outside it.
ScrollStep scroll_momentum_step(double position, double velocity, double maximum, double dt, double friction,
                                bool allow_overscroll);

// Offsets in multiples of the viewport's width and height.
struct TransitionPlacement {
    float out_x = 0, out_y = 0;
    float out_opacity = 1;
    float in_x = 0, in_y = 0;
    float in_opacity = 1;
    bool out_on_top = false;
    bool operator==(const TransitionPlacement&) const = default;
};
TransitionPlacement transition_placement(const model::Transition& transition, float t);

// (layer id, interaction index) pairs.
using FiredTimers = std::set<std::pair<model::NodeId, std::size_t>>;
struct TimerDue {
    model::NodeId layer = 0;
    std::size_t interaction = 0;
    double seconds = 0;
    bool operator==(const TimerDue&) const = default;
};
// The after-delay interaction of the shown frame's subtree due first (not yet fired in this visit), with
// the seconds until it is due; `shown_at` and `now` in seconds.
std::optional<TimerDue> next_timer_due(const FiredTimers& fired, double shown_at, const model::Document& doc,
                                       model::NodeId frame, double now);
// The after-delay interactions of the frame's subtree in pre-order, and the same choice among them.
struct AfterDelayEntry {
    model::NodeId layer = 0;
    std::size_t interaction = 0;
    double seconds = 0;  // the delay
    bool operator==(const AfterDelayEntry&) const = default;
};
std::vector<AfterDelayEntry> after_delay_interactions(const model::Document& doc, model::NodeId frame);
std::optional<TimerDue> next_timer_due(const FiredTimers& fired, double shown_at,
                                       const std::vector<AfterDelayEntry>& delays, double now);

// ---- Smart Animate

// What a transition's in-between frames share, worked out once when it starts: the pairs of layers,
// where their parents are placed, the layers each frame writes, and the incoming document with the
// outgoing layers that fade out already added. `smart_animate_at` then gives the incoming document with its
// frame's layers between their outgoing and incoming states at t, and the layers only the outgoing frame has
// fading out, writing the plan's own copy of the layers: in place once the frame before is let go, else
// into fresh records. A paired box turns the shorter way, scales and moves its centre (a degenerate or
// mirrored one jumps at 0.5); its solid paints move from the outgoing colours and opacities to their own.
struct SmartAnimatePlan {
    struct Sides {
        double length = 0, angle = 0, perpendicular = 0;
        geom::Point centre;
    };
    enum class StepKind : std::uint8_t { follow, fade_in, tween };
    // A layer of the incoming frame, parents before children; `parent` is the slot of its parent's
    // placement (0: the frame).
    struct Step {
        model::NodeId id = 0;
        std::size_t parent = 0;
        StepKind kind = StepKind::follow;
        geom::Affine transform;             // follow, fade in: its own transform
        float opacity = 1;                  // fade in: its opacity at t = 1
        const model::Node* from = nullptr;  // tween: the outgoing and incoming layers
        const model::Node* to = nullptr;
        geom::Affine from_relative, to_relative;  // relative to their frames
        Sides from_sides, to_sides;
        bool usable = false;  // both boxes proper and turned the same way round
    };
    struct FadeOut {
        model::NodeId id = 0;  // the copy's top in `working`
        float opacity = 1;     // the outgoing layer's own
    };
    model::Document in;       // returned at t = 1
    model::Document working;  // `in` with the fading copies added; each frame rewrites its layers
    model::Document out;      // keeps the outgoing layers the steps point at
    model::NodeId in_frame = 0;
    bool animates = false;                    // false: every t gives `in`
    const model::Node* frame_from = nullptr;  // the outgoing and incoming frames when their fills blend
    const model::Node* frame_to = nullptr;
    std::vector<Step> steps;
    std::vector<FadeOut> fade_outs;
    bool writes = false;  // whether a frame writes any layer
};
SmartAnimatePlan plan_smart_animate(const model::Document& out_doc, model::NodeId out_frame,
                                    const model::Document& in_doc, model::NodeId in_frame);
model::Document smart_animate_at(SmartAnimatePlan& plan, double t);

}  // namespace brendosta::ui
