#pragma once
// The `tool` object of the interface report: the current tool, whether a drag is under way, what the
// canvas overlay shows, and the arc and shape handles that can be grabbed.

#include "engine/session.h"
#include "json/value.h"

namespace brendosta::engine {

json::Json canvas_tool_report(const Session& s);

}  // namespace brendosta::engine
