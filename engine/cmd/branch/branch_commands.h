#pragma once
// Branches of a file: copies worked on in tabs of their own that remember the main file as it was when
// they were made, reviewed against it, updated from it and merged back.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/registry.h"
#include "engine/session.h"

namespace brendosta::engine {

inline constexpr std::size_t kMaxFileBranches = 100;
inline constexpr std::size_t kMaxBranchNameChars = 200;

struct BranchAt {
    std::size_t main = 0;    // the main file's tab
    std::size_t branch = 0;  // in its list
};
// The branch named by `id`, else the one the shown branch tab shows.
EngineResult<BranchAt> find_branch(Session& s, std::string_view command,
                                   const std::optional<std::string>& id);
std::optional<std::size_t> branch_tab_index(const Session& s, std::uint64_t main, std::string_view branch);
// Switches to the branch's tab, opening one when none is open.
EngineResult<std::size_t> open_branch_tab(Session& s, std::uint64_t main, std::string_view branch);
// The main tab's branch records with the heads (and changed versions) of its open branch tabs.
std::vector<BranchRecord> branch_records_for_save(const std::vector<DocumentTab>& tabs, std::uint64_t main);

std::vector<CommandRecord> branch_commands();

}  // namespace brendosta::engine
