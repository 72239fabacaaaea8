#pragma once
// The current tab's history as the session reports show it: how many steps it can undo and redo, and the
// labels of its newest undo steps. A tab joined in a live session counts its shared history instead.

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "engine/session.h"

namespace brendosta::engine {

// (undo steps, redo steps); (0, 0) without a tab.
std::pair<std::size_t, std::size_t> history_depth(const Session& s);
// The labels of the newest n undo steps, newest first.
std::vector<std::string> undo_labels(const Session& s, std::size_t n);

}  // namespace brendosta::engine
