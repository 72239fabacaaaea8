/*
 * Reads the caller's conflict choices into a list, then turns such a list into the lookup a merge
 * asks for each conflict.
 */
#include "engine/params/branch_resolutions.h"

#include <fmt/format.h>

#include "json/value.h"

namespace brendosta::engine {

tl::expected<std::vector<BranchResolution>, std::string> read_branch_resolutions(
    const brendosta::json::Json& resolutions) {
    std::vector<BranchResolution> out;
    // A value that is not an object, null included, reads as no resolutions instead of an error.
    if (!resolutions.is_object()) return out;
    for (auto it = resolutions.begin(); it != resolutions.end(); ++it) {
        const brendosta::json::Json& v = it.value();
        if (v.is_string() && v.get_ref<const std::string&>() == "branch") {
            out.push_back({it.key(), collab::MergeSide::Branch});
        } else if (v.is_string() && v.get_ref<const std::string&>() == "main") {
            out.push_back({it.key(), collab::MergeSide::Main});
        } else {
            // One bad entry discards the entries already read, so a caller never gets a partial
            // list.
            return tl::unexpected(fmt::format("the resolution of `{}` is \"branch\" or \"main\"", it.key()));
        }
    }
    return out;
}

collab::ResolveConflict resolver_of(const std::vector<BranchResolution>& resolutions) {
    std::map<std::string, collab::MergeSide> table;
    // If a key occurs twice in a list built by hand, the later choice wins.
    for (const BranchResolution& r : resolutions)
        table.insert_or_assign(r.key, r.choice);
    return collab::resolve_from_table(std::move(table));
}

}  // namespace brendosta::engine
