#pragma once
// The version history of a tab: saving, listing, renaming, deleting, showing, restoring and duplicating
// versions, and the automatic checkpoint.

#include <optional>
#include <string>
#include <vector>

#include "engine/registry.h"
#include "engine/session.h"

namespace brendosta::engine {

inline constexpr std::size_t kMaxVersionEntries = 100;
inline constexpr std::size_t kMaxAutoVersions = 20;

// The new entry's record, or none when the history is full of named versions.
std::optional<json::Json> add_version(DocumentTab& tab, std::string name, std::string description,
                                      bool is_auto);

std::vector<CommandRecord> version_commands();

}  // namespace brendosta::engine
