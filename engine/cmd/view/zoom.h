#pragma once
// Zooming the active tab's view: the fixed zoom steps, fixed zooms, fitting the page or the selection,
// setting the view outright and the zoom tool.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> zoom_commands();

}  // namespace brendosta::engine
