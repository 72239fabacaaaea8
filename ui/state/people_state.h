#pragma once
// What the people of a live session leave in the application state between frames: the session the
// pointer report saw last, the own pointer last written, the other people's pointers as drawn, when each
// chat message first showed, and the open cursor-chat box. App-wide, never saved.

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "geom/geom.h"

namespace brendosta::ui {

struct PeopleChatSeen {
    std::string text;
    double since = 0;  // input clock, seconds
    bool operator==(const PeopleChatSeen&) const = default;
};

// The cursor-chat box: open for typing, or showing the sent message until it fades.
struct CursorChatBox {
    std::optional<double> since;  // none right after opening
    std::string text;
    bool editing = true;
    bool operator==(const CursorChatBox&) const = default;
};

struct PeopleLiveState {
    std::uint64_t cursor_session = 0;       // 0: no session
    std::optional<geom::Point> own_cursor;  // document units
    std::map<std::uint32_t, geom::Point> cursors_shown;
    std::map<std::uint32_t, PeopleChatSeen> chat_seen;
    double last_overlay_time = 0;
    std::optional<CursorChatBox> cursor_chat;
};

}  // namespace brendosta::ui
