#pragma once
// Small routines of single command handlers elsewhere: a free flow name, digest comparison, the texts of
// a few refusals, overlay points kept in range, the spacing of tidied lines, and which links may open.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/canvas/drop_placement.h"
#include "engine/errors.h"
#include "model/prototype.h"

namespace brendosta::engine {

// "Flow {n}" from the number of flows + 1, past every name already taken.
std::string next_flow_name(std::span<const model::Flow> flows);
// Unequal once the parameter is trimmed and ASCII letters compared without case.
bool sha256_differs(std::string_view digest, std::string_view param);
EngineError plugin_not_installed_error(std::string_view name, std::string_view reason);
EngineError nothing_to_undo_error();
EngineError device_colour_error(std::span<const model::DeviceColor> colours, std::string_view command);
// A manual overlay point stays, clamped to ±100000; any other point is dropped.
void normalise_overlay_point(model::Action& action);
// The largest mean gap of the lines with two entries or more, at least 10.
double tidy_spacing(std::span<const std::vector<LineEntry>> lines);
// http(s) with a host, or mailto with something after it; no control characters.
bool is_openable_link(std::string_view text);

}  // namespace brendosta::engine
