#pragma once
// Batch rename: find and replace inside layer names and whole-name patterns with running numbers.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/params/rename_options.h"
#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> batch_rename_commands();

// A new name never exceeds this many characters; building one stops there.
inline constexpr std::size_t kMaxRenamedChars = 10000;

// The new name of the layer at position i of n under the options.
std::string rename_one(const RenameOptions& options, std::string_view name, std::uint64_t i, std::uint64_t n);

}  // namespace brendosta::engine
