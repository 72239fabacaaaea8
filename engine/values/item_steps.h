#pragma once
// Small per-item steps that commands map over their lists: a shadow as CSS text, which override keys
// travel when an instance pushes its changes to the main component.

#include <optional>
#include <string>
#include <string_view>

#include "model/effect.h"
#include "model/node.h"

namespace brendosta::engine {

// "2px 4px 8px 0px #000000" for a drop shadow, the same after "inset " for an inner shadow; none for
// the other effects. Numbers with at most two decimals, non-finite as 0.
std::optional<std::string> css_box_shadow(const model::Effect& effect);

// "size", "slot", "props", "resizing", "position" and "component" never travel; "name" only between two
// different layers; every other key does.
bool keep_pushed_override_key(std::string_view key, model::NodeId from, model::NodeId to);

}  // namespace brendosta::engine
