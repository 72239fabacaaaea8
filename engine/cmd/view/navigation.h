#pragma once
// Moving around the document: panning by arrow-key steps, the previous or next top-level frame, the
// previous or next page (dividers skipped), and moving the editor's focus between window regions.

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> navigation_commands();

}  // namespace brendosta::engine
