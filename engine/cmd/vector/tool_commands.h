#pragma once
// The pen, the paint bucket, the lasso and the eraser of vector edit mode as commands on page points.

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/registry.h"
#include "engine/session.h"
#include "geom/geom.h"

namespace brendosta::engine {

std::vector<CommandRecord> vector_tool_commands();

// One pen click at the page point with the handle dragged out of it (page units): connects the open end
// to a vertex it hits, adds a point on a segment, or a new point joined to the open end; clicking the
// open end ends the path. The vertex placed or connected to, none when the click ended the path.
// `radius`: the hit radius in page units.
EngineResult<std::optional<std::uint64_t>> pen_point(Session& s, geom::Point page, geom::Vec2 drag,
                                                     double radius = 6);

}  // namespace brendosta::engine
