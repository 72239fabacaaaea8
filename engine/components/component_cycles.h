#pragma once
// Mains that would show themselves: an instance whose main shows, directly or through the mains it shows
// in turn, a component the instance lies inside (a main component around it, or the main of an instance
// around it). Rebuilding such an instance would copy the main into itself again at every change, so the
// engine refuses an edit that makes one, and a file holding one is opened with the cycle cut.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "model/document.h"

namespace brendosta::engine {

inline constexpr std::string_view kComponentCycleRefusal =
    "an instance can't show the component it is inside";

// Whether the instance shows a component it lies inside; false for a layer that is no instance.
bool instance_shows_enclosing(const model::Document& doc, model::NodeId instance);

// The first instance the change from `before` to `after` made show a component it lies inside: one that
// got a new main, was added or was moved (itself or an ancestor), and whose main was in no such loop in
// `before`. None when there is none.
std::optional<model::NodeId> new_component_cycle(const model::Document& before, const model::Document& after);

// Turns every instance that closes a cycle into a frame (its layers stay); answers one note for each.
std::vector<std::string> cut_component_cycles(model::Document& doc);

}  // namespace brendosta::engine
