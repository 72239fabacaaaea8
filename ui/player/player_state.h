#pragma once
// Everything the prototype player knows about a running prototype, in one record: the documents it
// plays (its own copies: the open document is never written), where it is (screen, history, overlays),
// scrolling, transitions, pending work and the presentation options. Plus the sync with the editor's
// snapshots, restarting and the scroll-offset accessors. Pure code on the UI thread; no toolkit calls.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/cmd/proto/player_runtime.h"
#include "geom/geom.h"
#include "model/colour.h"
#include "model/document.h"
#include "model/easing.h"
#include "model/prototype.h"
#include "ui/panels/prototype/mechanics.h"
#include "ui/player/frame_images.h"

namespace brendosta::ui {

using model::NodeId;

// A rectangle on screen in toolkit points; edges count as inside.
struct ScreenBox {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool contains(float x, float y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
    bool operator==(const ScreenBox&) const = default;
};

// screen = (page - page_origin) * scale + screen_origin
struct PageToScreen {
    geom::Vec2 page_origin;
    float screen_x = 0, screen_y = 0;
    double scale = 1;
    bool operator==(const PageToScreen&) const = default;
};
inline ScreenBox map_to_screen(const geom::Rect& r, const PageToScreen& m) {
    const auto x = [&](double v) { return static_cast<float>((v - m.page_origin.x) * m.scale + m.screen_x); };
    const auto y = [&](double v) { return static_cast<float>((v - m.page_origin.y) * m.scale + m.screen_y); };
    return {x(r.x0), y(r.y0), x(r.x1), y(r.y1)};
}

enum class ScaleMode { fit, fitWidth, fill, actual };
inline constexpr std::array<std::string_view, 4> kScaleModeNames = {"fit", "fitWidth", "fill", "actual"};

// The frame's content (a frame id) or the presented frame panned as a whole (none).
struct ScrollTarget {
    std::optional<NodeId> frame;
    bool is_view() const { return !frame; }
    bool operator==(const ScrollTarget&) const = default;
};

struct PlayerHotspot {
    NodeId id = 0;
    ScreenBox rect;
    bool operator==(const PlayerHotspot&) const = default;
};

// A delayed run of a mouse trigger.
struct DelayTimer {
    NodeId node = 0;
    std::size_t interaction = 0;
    NodeId frame = 0;  // on top when it was queued
    double due = 0;
    std::optional<ScreenBox> rect;
    bool operator==(const DelayTimer&) const = default;
};

struct PlayerHistoryEntry {
    NodeId frame = 0;
    model::Transition transition;  // of the navigation that left the frame
    double duration = 0;
    model::Easing easing;
    bool operator==(const PlayerHistoryEntry&) const = default;
};

struct PlayerOverlay {
    NodeId frame = 0;
    std::optional<geom::Vec2> offset;
    std::optional<model::Color> background;
    std::optional<ScreenBox> opener;
    bool close_on_outside = true;
    model::OverlayPosition position = model::OverlayPosition::center;
    model::Transition transition;
    double started_at = 0;
    double duration = 0;
    model::Easing easing;
    bool operator==(const PlayerOverlay&) const = default;
};

struct ClosingOverlay {
    double closed_at = 0;
    PlayerOverlay overlay;
    bool operator==(const ClosingOverlay&) const = default;
};

struct SmartAnimatePlan;

struct PlayerTransition {
    std::shared_ptr<const model::Document> from;  // the document the outgoing frame belongs to
    NodeId from_frame = 0;
    std::optional<FrameImage> outgoing_picture;  // the outgoing frame's image when one was cached
    std::optional<geom::Rect> from_bounds;       // the outgoing frame's page bounds in `from`
    model::Easing easing;
    double started_at = 0;
    double duration = 0;
    model::Transition transition;
    // While an onDrag transition follows the pointer: progress = (pointer - origin) . axis / extent.
    bool drag_driven = false;
    float drag_origin[2] = {0, 0};
    float drag_axis[2] = {0, 0};
    float drag_extent = 1;
    // A Smart Animate's plan, made on its first frame for the incoming document and frame it names.
    std::shared_ptr<SmartAnimatePlan> smart_plan;
    std::shared_ptr<const model::Document> smart_plan_in;
    NodeId smart_plan_frame = 0;
};

// What a while-hovering or while-pressing interaction returns to when the hold ends.
struct HoverRevert {
    std::shared_ptr<const model::Document> working_document;
    NodeId current = 0;
    std::vector<PlayerOverlay> overlays;
    std::vector<PlayerHistoryEntry> history;
    std::map<NodeId, geom::Vec2> scroll;
    model::Transition transition;
    double duration = 0;
    model::Easing easing;
    std::optional<ScreenBox> trigger_rect;
    ScreenBox hover_rect;
    std::uint8_t hover_kind = 0;  // 0 while hovering, 1 while pressing
};

struct DragScroll {
    ScrollTarget target;
    geom::Vec2 start_offset;
};
struct Fling {
    ScrollTarget target;
    geom::Vec2 velocity;  // per second
    double decay_rate = 0;
    double last_time = 0;
    bool bounce = false;
};
struct WheelMomentum {
    ScrollTarget target;
    geom::Vec2 velocity;
};
struct ScrollAnimation {
    struct Entry {
        NodeId frame = 0;
        geom::Vec2 from, to;
        bool operator==(const Entry&) const = default;
    };
    model::Easing easing;
    std::vector<Entry> entries;
    double started_at = 0;
    double duration = 0;
};

// The mapping of the last drawn frame, for what the host places over it.
struct PlayerView {
    geom::Vec2 page_origin;
    float screen_x = 0, screen_y = 0;
    double scale = 1;
    NodeId frame = 0;
    ScreenBox visible;
};

// The toolbar's small picture of the current frame, made from the editor's snapshot; an empty texture
// when it could not be rendered.
struct PresentThumbnail {
    std::shared_ptr<const void> texture;
    NodeId frame = 0;
    std::shared_ptr<const model::Document> source;
    float width = 0, height = 0;  // in pixels
};

// What the shown document derives from the whole working copy, kept from one rebuild to the next so that
// an edit is looked at only where it changed something: the layers whose fixed children go last (their
// new orders), the layers with a controller trigger and whether the current frame is there. They were
// found in `of`, the shown document before the new orders; without new orders, in the shown document
// itself (`of` is then none).
struct PlayerDerivedFacts {
    bool found = false;
    std::shared_ptr<const model::Document> of;
    std::map<NodeId, std::vector<NodeId>> raised;
    std::set<NodeId> gamepad;
    NodeId current = 0;
    bool holds_current = false;
};

// What the step and the stage read of the top screen every frame, found again only when the shown
// document or the screen changed: its hotspots (page rectangles) and its after-delay interactions.
struct PlayerFrameFacts {
    std::optional<model::Document> of;
    NodeId frame = 0;
    std::vector<engine::Hotspot> hotspots;
    std::vector<AfterDelayEntry> delays;
};

// The shown document with scroll offsets moved into place, as last made: kept while the document it came
// from (held, so compared by identity) and the offsets stay the same.
struct PlayerViewDocument {
    std::shared_ptr<const model::Document> of;
    ScrollOffsets offsets;
    std::shared_ptr<const model::Document> view;
};

// What the layout reads each frame, found again only when what it came from changed: the page settings and
// device of the current frame in the player's document, and the frame's page bounds in the shown one. The
// documents are held, so compared by identity, and the settings point into `settings_of`.
struct PlayerLayoutFacts {
    std::shared_ptr<const model::Document> settings_of;
    NodeId settings_frame = 0;
    const model::PrototypeSettings* settings = nullptr;  // none: the frame lies on no page
    std::shared_ptr<const model::FramePreset> device;    // turned when landscape
    std::optional<model::DeviceColor> device_colour;     // of the body, when the device has colours
    std::shared_ptr<const model::Document> bounds_of;
    NodeId bounds_frame = 0;
    std::optional<geom::Rect> bounds;
};

struct PlayerState {
    // Documents: the editor's snapshot last adopted (compared by identity), which restarts go back to;
    // the copy actions change (the snapshot itself until one does); and what is shown (derived from the
    // working copy by rebuild_player_document, the same document when nothing needs changing). None of
    // them is written once shared: an action writes a copy of its own (working_document_to_change).
    std::shared_ptr<const model::Document> last_snapshot;
    std::shared_ptr<const model::Document> working_document;
    std::shared_ptr<const model::Document> document;
    std::uint64_t revision = 0;  // counts changes of what is shown
    engine::InstanceInteractionMemo instance_memo;
    PlayerDerivedFacts derived;
    mutable PlayerFrameFacts frame_facts;      // a cache: see frame_facts_of
    mutable PlayerViewDocument view_document;  // a cache: see player_view_document
    PlayerLayoutFacts layout_facts;            // a cache of present_layout
    std::optional<std::pair<std::uint64_t, std::shared_ptr<const model::Document>>> transition_source;
    FrameImageCache frame_images;
    std::shared_ptr<const void> smart_animate_texture;  // "present-anim", reused by every smart animate

    // Position.
    NodeId current = 0;
    NodeId start = 0;
    double shown_at = -1.0;
    std::vector<PlayerHistoryEntry> history;
    std::vector<PlayerOverlay> overlays;  // the top one last
    std::vector<ClosingOverlay> closing_overlays;
    engine::SectionFrames section_frames;

    // Scrolling.
    std::map<NodeId, geom::Vec2> scroll;
    std::optional<ScrollAnimation> scroll_animation;
    std::optional<geom::Vec2> pan;
    geom::Vec2 pan_range{0, 0};
    double zoom = 1.0;
    std::optional<DragScroll> drag_scroll;
    std::optional<Fling> fling;
    std::optional<WheelMomentum> wheel_momentum;

    // Transitions.
    std::optional<PlayerTransition> transition;
    std::optional<HoverRevert> hover_revert;

    // Pending work.
    std::vector<DelayTimer> waiting;
    std::set<std::pair<NodeId, std::size_t>> fired_delays;
    std::vector<NodeId> hovered;  // topmost first
    std::vector<PlayerHotspot> hotspots;
    std::vector<std::string> links;
    std::vector<std::string> pending_keys;
    std::vector<std::pair<NodeId, std::string>> widget_clicks;

    // Pointer.
    bool pressed = false;
    float press_origin[2] = {0, 0};
    bool dragging = false;
    std::uint32_t gamepad_buttons = 0;

    // Options and view.
    std::optional<geom::Vec2> responsive;
    std::optional<NodeId> inspected;
    bool device_frame = true;
    bool show_comments = false;
    bool hotspot_hints = true;
    bool inspect = false;
    bool gamepad = false;
    ScaleMode scale_mode = ScaleMode::fit;
    double hotspot_flash_until = 0;
    double now = 0;  // the time of the frame being drawn
    std::optional<PlayerView> last_view;
    std::optional<PresentThumbnail> thumbnail;
    std::optional<NodeId> followed_frame;
    std::uint64_t tab_id = 0;
};

PlayerState new_player_state(NodeId start);

// The top screen's facts in the document shown this frame (with its scroll offsets).
const PlayerFrameFacts& frame_facts_of(const PlayerState& player, const model::Document& doc, NodeId frame);

// The shown document from the working copy: the current frame sized to the responsive size, instances
// given their variants' interactions, fixed children on top; the gamepad flag; the revision counted.
void rebuild_player_document(PlayerState& player);

// The working copy for an action to change, made a copy of the player's own first: what is shown and
// what a hold returns to may share the one it replaces. Call only while there is a working copy.
model::Document& working_document_to_change(PlayerState& player);

// Adopts the editor's snapshot when it is not the one adopted last. What actions changed while playing
// is dropped; the place (frame, history, overlays) is kept while its frames exist.
void sync_player_document(PlayerState& player, const std::shared_ptr<const model::Document>& snapshot,
                          double now);
// Play starts over at the frame with the document as last adopted.
void player_restart_at(PlayerState& player, NodeId frame, double now);

// The visible part of a frame shown as the current screen on its page's device; none without a device
// preset or frame.
std::optional<geom::Vec2> frame_viewport(const model::Document& doc, NodeId frame);
// How far the frame's content scrolls in the shown document (within its viewport when current).
geom::Vec2 frame_scroll_range(const PlayerState& player, const model::Document& doc, NodeId frame);
geom::Vec2 player_scroll_range(const PlayerState& player, const model::Document& doc, const ScrollTarget& t);
// The view's unset pan reads as centred horizontally, at the top.
geom::Vec2 player_scroll_offset(const PlayerState& player, const ScrollTarget& target);
// Non-finite offsets are ignored; a frame's unchanged offset counts no revision.
void set_player_scroll(PlayerState& player, const ScrollTarget& target, double x, double y);

// A copy of the shown document with the scroll offsets baked in and the current frame sized to its
// viewport, made once per revision.
std::shared_ptr<const model::Document> transition_source_document(PlayerState& player);

}  // namespace brendosta::ui
