#pragma once
// Saving the active document as a native file, at once or as a job for the host's save thread.

#include <string_view>
#include <vector>

#include "engine/registry.h"
#include "engine/session.h"

namespace brendosta::engine {

CommandResult save_to_path(Session& s, std::string_view path, bool background, bool overwrite = false);

std::vector<CommandRecord> save_commands();

}  // namespace brendosta::engine
