#pragma once
// The conflict resolutions that the branch commands read.

#include <string>
#include <tl/expected.hpp>
#include <vector>

#include "collab/branch_merge.h"
#include "model/node.h"

namespace brendosta::engine {

struct BranchResolution {
    std::string key;
    collab::MergeSide choice = collab::MergeSide::Branch;
    bool operator==(const BranchResolution&) const = default;
};

// {conflict key: "branch" | "main"}; anything else fails the whole reading.
tl::expected<std::vector<BranchResolution>, std::string> read_branch_resolutions(
    const brendosta::json::Json& resolutions);

// The lookup that apply_side_changes takes.
collab::ResolveConflict resolver_of(const std::vector<BranchResolution>& resolutions);

}  // namespace brendosta::engine
