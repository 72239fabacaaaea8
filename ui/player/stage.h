#pragma once
// What the presentation draws each frame and what moves with time, as data: the scroll-to animation
// and flings advanced, the pictures of the current frame, a running transition and the overlays with
// their screen rectangles, opacities and clips, the hotspot hints, and when to draw again. The view
// paints the result; nothing here calls the toolkit.

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "ui/player/frame_images.h"
#include "ui/player/present_layout.h"

namespace brendosta::ui {

// Both true when something still moves and the view should draw again.
bool advance_scroll_animation(PlayerState& player, double now);
bool advance_fling(PlayerState& player, double now);

// Linear progress of a running transition, 0..1; a zero duration counts as 0.001 s.
double transition_progress(const PlayerTransition& transition, double now);

struct StageQuad {
    std::shared_ptr<const void> texture;
    ScreenBox rect;
    std::uint8_t alpha = 255;
    ScreenBox clip;
    bool operator==(const StageQuad&) const = default;
};
struct StageFill {
    ScreenBox rect;
    model::Color colour;
    bool operator==(const StageFill&) const = default;
};
// One thing to paint, in order.
struct StageItem {
    std::optional<StageQuad> quad;
    std::optional<StageFill> fill;
};

// The pictures of the current frame in paint order: at most the outgoing and the incoming one, kept in
// place since they are made every frame.
class StageQuads {
  public:
    StageQuads() = default;
    explicit StageQuads(const StageQuad& only) { push_back(only); }
    void push_back(const StageQuad& q) {
        if (size_ < items_.size()) items_[size_++] = q;
    }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    const StageQuad& operator[](std::size_t i) const { return items_[i]; }
    const StageQuad* begin() const { return items_.data(); }
    const StageQuad* end() const { return items_.data() + size_; }

  private:
    std::array<StageQuad, 2> items_;
    std::size_t size_ = 0;
};

// The current frame, moved and faded by a running transition (which ends here once its time is up).
// Smart animate draws the plain picture here; its in-between picture is made by the view.
StageQuads stage_frame(PlayerState& player, const PresentLayout& layout,
                       const std::optional<FrameImage>& current, double now, bool& repaint);

// The in-between picture of a running smart-animate transition at `now`, rendered at `raster` pixels
// per point into the player's one smart-animate texture; none when none runs or nothing could be made.
std::optional<StageQuad> stage_smart_animate(PlayerState& player, const PresentLayout& layout, double raster,
                                             double now, const FrameImageServices& services);

// The overlays' backgrounds and pictures, closing ones first; finished closing overlays are dropped.
// `picture` gives the image of an overlay frame.
std::vector<StageItem> stage_overlays(PlayerState& player, const PresentLayout& layout, double now,
                                      const std::function<std::optional<FrameImage>(NodeId)>& picture,
                                      bool& repaint);

struct HotspotHint {
    ScreenBox rect;
    float fill_alpha = 0;    // of #00875F
    float stroke_alpha = 0;  // a 1.5-point outline outside the edge
    bool operator==(const HotspotHint&) const = default;
};
std::vector<HotspotHint> stage_hotspot_hints(const PlayerState& player, const PresentLayout& layout,
                                             double now);

// Seconds until the view must draw again for a timer (an after-delay or a delayed mouse trigger),
// at most 60; none when nothing waits.
std::optional<double> stage_repaint_after(const PlayerState& player, const PresentLayout& layout, double now);

}  // namespace brendosta::ui
