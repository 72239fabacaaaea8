#pragma once
// Flows and the prototype device: a free flow name, and the refusal of device colours.

#include <span>
#include <string>
#include <string_view>

#include "engine/canvas/drop_placement.h"
#include "engine/errors.h"
#include "model/prototype.h"

namespace brendosta::engine {

// "Flow {n}" from the number of flows + 1, past every name already taken.
std::string next_flow_name(std::span<const model::Flow> flows);

EngineError device_colour_error(std::span<const model::DeviceColor> colours, std::string_view command);

}  // namespace brendosta::engine
