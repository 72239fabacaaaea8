#pragma once
// The collab module: live sessions of the open file (hosting, sharing, joining, leaving, the people in
// it and their presence) and files kept on relay servers (publishing, server information, managing,
// reports and removing people).

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> collab_commands();

}  // namespace brendosta::engine
