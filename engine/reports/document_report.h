#pragma once
// One JSON snapshot of the active tab for automation clients: which document, whether it has unsaved
// changes, the current page and selection, the page trees to a depth, counts of the shared resources,
// the colour profile, an ongoing text edit and the undo history. It only reads.

#include <cstdint>

#include "engine/session.h"
#include "json/value.h"

namespace brendosta::engine {

// {"documents": 0} without an open tab. Pages other than the current one are reported at depth 0
// unless `all_pages`.
json::Json inspect_report(const Session& s, std::uint32_t depth, bool all_pages);

}  // namespace brendosta::engine
