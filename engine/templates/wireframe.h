#pragma once
// The wireframe kit's greyscale components and the placeholder bar they draw lines of text with.

#include "engine/templates/kit.h"

namespace brendosta::engine {

// The rectangle "Line": 120 × 8 at 0, 0, radius 4, filled with "Wire/Line"; `extra` merged over those
// properties (the box itself stays).
EngineResult<NodeId> wire_line(TemplateSession& t, NodeId parent, json::Json extra);

}  // namespace brendosta::engine
