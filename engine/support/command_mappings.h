#pragma once
// Small mappings that library, branch, component and template commands apply to their own data: a
// library swap's rewrite of explicit variable modes, the branch commands' conflict resolutions, the
// instance properties that property references drive, and a template's size constants as variables.

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <tl/expected.hpp>

#include "collab/branch_merge.h"
#include "json/json_type.h"
#include "model/node.h"

namespace brendosta::engine {

// Old collection id -> the new collection and its mode map (old mode id -> new mode id).
struct SwapTableEntry {
    std::string collection;
    std::map<std::string, std::string> modes;
};
using SwapTable = std::map<std::string, SwapTableEntry>;

// Pairs whose collection or mode the table doesn't know keep their old ids.
void remap_var_modes(model::Node& node, const SwapTable& table);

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

// One name per key of the layer's property references, in key order; unknown keys give "".
std::vector<std::string> driven_property_names(const model::Node& node);

struct NumberVariableDef {
    std::string name;
    std::string resolved_type;
    std::vector<brendosta::json::Json> values;  // one per mode
    bool operator==(const NumberVariableDef&) const = default;
};
std::vector<NumberVariableDef> template_number_variables(
    std::span<const std::pair<std::string_view, double>> table);

}  // namespace brendosta::engine
