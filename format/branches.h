#pragma once
// Branches in the archive: per branch "branches/{id}/base.json", "branches/{id}/head.json" and a
// version history under "branches/{id}/versions", listed by "branches/index.json".

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "json/json_fwd.h"

#include "format/version_history.h"

namespace brendosta::format {

enum class BranchState : std::uint8_t { active, merged, archived };
inline constexpr std::array<std::string_view, 3> kBranchStateNames = {"active", "merged", "archived"};

// A string that is exactly one of the names, or an object whose one member is such a name with the
// value null; anything else is `active`.
BranchState branch_state_from_value(const brendosta::json::Json& value);

struct BranchEntry {
    std::string id;
    std::string name;
    std::uint64_t time = 0;
    std::uint32_t client = 0;
    BranchState state = BranchState::active;
    std::shared_ptr<const model::Document> base;
    std::shared_ptr<const model::Document> head;
    std::vector<VersionEntry> versions;
};

inline constexpr std::size_t kMaxBranches = 100;
inline constexpr std::uint64_t kBranchBudget = 1 * kGiB;

std::vector<BranchEntry> read_branches(const ZipReader& zip, const ImageMap& images,
                                       std::vector<std::string>& notes);
// Refuses an invalid or repeated id and what the reader would not take back (more than 100 branches,
// documents and histories past the shared 1 GiB).
LoadResult<void> write_branches(ZipWriter& zip, const std::vector<BranchEntry>& branches);

}  // namespace brendosta::format
