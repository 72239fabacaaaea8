/*
 * Rewrites ids and words held by a layer, a JSON object or a constant table into the forms that
 * commands work with. Conflict resolutions take two steps: read_branch_resolutions checks the JSON
 * and yields a list, and resolver_of turns that list into a lookup. The other functions stand
 * alone, and nothing is kept between calls.
 */
#include "engine/support/command_mappings.h"

#include <fmt/format.h>

#include "json/value.h"

namespace brendosta::engine {

// The layer must have explicit modes, as the optional is read without a check. If two old
// collections map to the same new one, the pair later in key order wins.
void remap_var_modes(model::Node& node, const SwapTable& table) {
    std::map<std::string, std::string> modes = std::move(*node.var_modes);
    std::map<std::string, std::string> out;
    for (auto& [collection, mode] : modes) {
        auto entry = table.find(collection);
        if (entry != table.end()) {
            auto mapped = entry->second.modes.find(mode);
            if (mapped != entry->second.modes.end()) {
                out.insert_or_assign(entry->second.collection, mapped->second);
                continue;
            }
        }
        out.insert_or_assign(collection, std::move(mode));
    }
    node.var_modes = std::move(out);
}

tl::expected<std::vector<BranchResolution>, std::string> read_branch_resolutions(
    const brendosta::json::Json& resolutions) {
    std::vector<BranchResolution> out;
    // A value that is not an object gives an empty list, not an error.
    if (!resolutions.is_object()) return out;
    for (auto it = resolutions.begin(); it != resolutions.end(); ++it) {
        const brendosta::json::Json& v = it.value();
        if (v.is_string() && v.get_ref<const std::string&>() == "branch") {
            out.push_back({it.key(), collab::MergeSide::Branch});
        } else if (v.is_string() && v.get_ref<const std::string&>() == "main") {
            out.push_back({it.key(), collab::MergeSide::Main});
        } else {
            return tl::unexpected(fmt::format("the resolution of `{}` is \"branch\" or \"main\"", it.key()));
        }
    }
    return out;
}

collab::ResolveConflict resolver_of(const std::vector<BranchResolution>& resolutions) {
    std::map<std::string, collab::MergeSide> table;
    // A key listed twice keeps its last choice.
    for (const BranchResolution& r : resolutions)
        table.insert_or_assign(r.key, r.choice);
    return collab::resolve_from_table(std::move(table));
}

std::vector<std::string> driven_property_names(const model::Node& node) {
    std::vector<std::string> out;
    for (const auto& [key, value] : *node.prop_refs) {
        if (key == "mainComponent") {
            out.emplace_back("component");
        } else if (key == "characters" || key == "visible") {
            out.push_back(key);
        } else {
            // The empty entry keeps the names aligned by position with the reference keys.
            out.emplace_back();
        }
    }
    return out;
}

std::vector<NumberVariableDef> template_number_variables(
    std::span<const std::pair<std::string_view, double>> table) {
    std::vector<NumberVariableDef> out;
    out.reserve(table.size());
    for (const auto& [name, number] : table)
        out.push_back(NumberVariableDef{std::string(name), "number", {json::json_f64(number)}});
    return out;
}

}  // namespace brendosta::engine
