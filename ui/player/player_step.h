#pragma once
// The player's input step: one drawn frame's pointer, wheel, keys and clock turned into interactions
// that fire, plus the pointer, hover, press, drag, scroll and timer state kept between frames. Takes the
// input as a record and changes only the player; draws nothing.

#include <optional>
#include <string>
#include <vector>

#include "engine/tool_state.h"
#include "model/document.h"
#include "ui/player/present_layout.h"

namespace brendosta::ui {

struct PlayerKeyEvent {
    std::string key;  // the toolkit's key name: "Left", "Space", "K", "F1", ...
    bool pressed = true;
    bool repeat = false;
    bool alt = false, ctrl = false, shift = false, super = false, command = false;
};

struct PlayerInput {
    bool primary_pressed = false;   // this frame
    bool primary_released = false;  // this frame
    bool primary_held = false;
    std::optional<geom::Vec2> pointer;  // screen points
    geom::Vec2 pointer_velocity;        // screen points per second
    geom::Vec2 wheel;                   // screen points this frame
    double dt = 1.0 / 60;
    std::vector<PlayerKeyEvent> keys;
};

enum class PlayerCursor { arrow, hand, grabbing };

struct PlayerStepResult {
    PlayerCursor cursor = PlayerCursor::arrow;
    std::vector<std::string> consumed_keys;  // their events are to be removed from this frame's input
};

PlayerStepResult player_frame_update(PlayerState& player, const PlayerInput& input,
                                     const PresentLayout& layout, bool view_hovered, bool keys_enabled,
                                     bool compact, double now);

// The visible layers of the frame that have interactions, cut by their clipping ancestors and by `clip`,
// in pre-order.
std::vector<PlayerHotspot> hotspots_in_screen(const model::Document& doc, NodeId frame,
                                              const PageToScreen& map, const ScreenBox& clip);
// The same from the frame's hotspots in page coordinates.
std::vector<PlayerHotspot> hotspots_in_screen(const std::vector<engine::Hotspot>& hotspots,
                                              const PageToScreen& map, const ScreenBox& clip);
// The topmost visible layer of the frame under the point.
std::optional<NodeId> layer_under_point(const model::Document& doc, NodeId frame, const PageToScreen& map,
                                        float x, float y);
// The click target of the plug-in widget the layer belongs to, under a screen point.
std::optional<engine::WidgetTargetHit> present_widget_hit(const model::Document& doc, const PageToScreen& map,
                                                          float x, float y, NodeId layer);

// The scrolling frames of the top screen under the point that can move, innermost first.
std::vector<NodeId> scrollable_frames_at(const PlayerState& player, const model::Document& doc,
                                         NodeId top_frame, const PageToScreen& map, float x, float y);

}  // namespace brendosta::ui
