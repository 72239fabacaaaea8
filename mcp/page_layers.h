#pragma once
// The top-level layers of the current page as a `document.inspect` report of depth 1 lists them.

#include <cstdint>
#include <vector>

#include "json/value.h"

namespace brendosta::mcp {

// The page whose `id` equals `currentPage` (same JSON type and value), else the first page; the ids of
// its `children` that are non-negative integers, in order. Empty for any other shape.
std::vector<std::uint64_t> current_page_children(const json::Json& report);

}  // namespace brendosta::mcp
