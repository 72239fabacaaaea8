/*
 * Collects the targets of aliases held by a list of variables, at most one per variable. The two
 * entry points differ only in how they build the set of ids to skip; one shared scan does the
 * rest.
 */
#include "engine/library/variable_aliases.h"

#include "base/unicode.h"

namespace brendosta::engine {

namespace {

std::vector<std::string> aliases_outside(std::span<const model::Variable> variables,
                                         const std::set<std::string, std::less<>>& skipped) {
    std::vector<std::string> out;
    for (const model::Variable& v : variables) {
        if (skipped.contains(v.id)) continue;
        // Only the last alias counts: the values alias A, alias B, 7 yield B. A variable without
        // aliases adds nothing, and two variables with one target list it twice.
        for (auto it = v.values.rbegin(); it != v.values.rend(); ++it) {
            if (const auto* alias = std::get_if<model::AliasValue>(&it->second)) {
                out.push_back(alias->value);
                break;
            }
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> variable_alias_outside_map(std::span<const model::Variable> variables,
                                                    const std::set<std::string, std::less<>>& held) {
    return aliases_outside(variables, held);
}

std::vector<std::string> variable_alias_outside_imports(std::span<const model::Variable> variables,
                                                        const model::Libraries& libraries) {
    std::set<std::string, std::less<>> local;
    for (const auto& r : libraries.variables)
        local.insert(r.local);
    return aliases_outside(variables, local);
}

}  // namespace brendosta::engine
