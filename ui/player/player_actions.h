#pragma once
// What interactions and their actions do at play time: each changes only the player's record and
// answers whether it did anything ("handled"), so the step can tell an interaction that acted from one
// that found nothing to do.

#include <cstddef>
#include <optional>
#include <string>

#include "engine/session.h"
#include "model/prototype.h"
#include "ui/player/player_state.h"

namespace brendosta::ui {

// Passed unchanged from an interaction to each of its actions and into conditional blocks.
struct RunParams {
    NodeId source = 0;
    model::Transition transition = model::Instant{};
    double duration = 0;  // seconds
    model::Easing easing = model::EaseOut{};
    std::optional<ScreenBox> rect;  // the source layer on screen
    double now = 0;
    int depth = 0;
};

// Queues a delayed mouse enter, leave, down or up (once per layer and interaction) and answers not
// handled; runs anything else now. `top_frame` is the frame on top when the gesture happened.
bool run_or_delay_interaction(PlayerState& player, NodeId layer, std::size_t index,
                              std::optional<ScreenBox> rect, double now, NodeId top_frame);
bool run_interaction_actions(PlayerState& player, NodeId layer, std::size_t index,
                             std::optional<ScreenBox> rect, double now);
bool perform_proto_action(PlayerState& player, const model::Action& action, const RunParams& params);

void player_navigate(PlayerState& player, NodeId frame, const model::Transition& transition, double duration,
                     const model::Easing& easing, double now, bool push_history, bool preserve_scroll);
void begin_player_transition(PlayerState& player, const model::Transition& transition, double duration,
                             const model::Easing& easing, double now);
// Closing a half-opened overlay starts its closing animation from where the opening stopped.
void close_top_overlay(PlayerState& player, double now);

// The queued clicks on plug-in widgets, each calling its plug-in back on the player's own copy (the
// session's documents stay as they are); the copy is shown again. The text of the last failure, if any.
std::optional<std::string> run_widget_clicks(PlayerState& player, const engine::Session& session);

}  // namespace brendosta::ui
