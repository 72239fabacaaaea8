#pragma once
// The tabs of branches: the tab of the active branch's main file, and closing a branch's tabs.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/errors.h"
#include "engine/session.h"

namespace brendosta::engine {

// The first tab showing the main file of the active tab (itself when it shows a main file); unavailable
// for the command with "the branch's main file isn't open" when none does.
EngineResult<std::size_t> main_tab_index(const Session& s, std::string_view command);

// Removes the tabs showing branches of that main file (only that branch's with `branch`). The active tab
// stays active where it moved to; when it was closed the index stays, clamped to the last tab.
void close_branch_tabs(Session& s, std::uint64_t main_file, std::optional<std::string_view> branch);

}  // namespace brendosta::engine
