#pragma once
// Addresses of actions inside nested conditional actions: the `path` parameter of the prototype action
// commands ([action], [action, block, action], …) and the conditional a path leads to; and the manual
// overlay point an action keeps.

#include <cstddef>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/canvas/drop_placement.h"
#include "engine/errors.h"
#include "json/value.h"
#include "model/prototype.h"

namespace brendosta::engine {

// 16 levels of (block, action) below the interaction's own list.
inline constexpr std::size_t kMaxActionPathLength = 33;
inline constexpr double kMaxActionPathIndex = 1000000;

// None without `path` or with `path` null; the command's InvalidParams for a path of the wrong form.
EngineResult<std::optional<std::vector<std::size_t>>> action_path_param(std::string_view command,
                                                                        const json::Json& params);

// The conditional the path names, in a list the caller may change through it.
EngineResult<model::Conditional*> conditional_at_path(std::string_view command,
                                                      std::vector<model::Action>& actions,
                                                      const std::vector<std::size_t>& path);

// A manual overlay point stays, clamped to ±100000; any other point is dropped.
void normalise_overlay_point(model::Action& action);

}  // namespace brendosta::engine
