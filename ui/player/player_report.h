#pragma once
// What a player shows, as the JSON the UI-state report gives automation clients. Reads only.

#include "json/json_type.h"
#include "ui/player/player_state.h"

namespace brendosta::ui {

std::string_view scale_mode_name(ScaleMode mode);
json::Json player_state_report(const PlayerState& player);

}  // namespace brendosta::ui
