#pragma once
// What a participant of a live session shows the others (pointer, selection, view, text caret) and the
// people of a session with their last presence. The wire form of these belongs to the networking side.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "collab/messages.h"
#include "geom/geom.h"
#include "model/node.h"

namespace brendosta::engine {

using model::NodeId;

// The visible rectangle in document units; `valid` when every number is finite and the size positive.
struct PresenceViewport {
    double x = 0, y = 0, width = 0, height = 0;
    bool valid = false;
    bool operator==(const PresenceViewport&) const = default;
};

struct PresenceTextRange {
    NodeId layer = 0;
    std::uint64_t start = 0;
    std::uint64_t end = 0;
    bool empty = true;
    bool operator==(const PresenceTextRange&) const = default;
};

// Numbers compare as numbers (NaN never equal), so a presence holding one is always sent again.
struct Presence {
    std::optional<NodeId> page;
    std::optional<geom::Point> cursor;
    std::vector<NodeId> selection;  // at most kMaxPresenceSelection ids
    std::optional<PresenceViewport> viewport;
    std::optional<PresenceTextRange> editing_text;
    bool operator==(const Presence&) const = default;
};
inline constexpr std::size_t kMaxPresenceSelection = 10000;

struct Participant {
    std::string name;
    std::optional<Presence> presence;  // none until the first arrives
};

// The view applied from a followed participant; the user moving away from it stops following.
struct AppliedView {
    NodeId page = 0;
    double center_x = 0;
    double center_y = 0;
    double zoom = 1;
};

}  // namespace brendosta::engine
