/*
 * Reads a component name such as "Size=S, State=Hover" into a map and finds the layer whose map
 * equals a given one, so neither the order of the parts nor the spaces around them affect a match.
 */
#include "engine/layers/variant_values.h"

#include <algorithm>

#include "base/unicode.h"
#include "format/archive_entries.h"
#include "model/tree.h"

namespace brendosta::engine {

VariantValues variant_name_assignments(std::string_view name) {
    VariantValues out;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t comma = name.find(',', start);
        std::string_view part =
            name.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
        if (auto eq = part.find('='); eq != std::string_view::npos) {
            std::string_view key = base::trim_white_space(part.substr(0, eq));
            std::string_view value = base::trim_white_space(part.substr(eq + 1));
            // emplace leaves a key that is already there alone: "Size=S, Size=L" gives Size the
            // value S. An empty value is kept, so "Size=" still takes part in a comparison.
            if (!key.empty()) out.emplace(std::string(key), std::string(value));
        }
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

std::optional<NodeId> layer_with_variant_values(const model::Document& doc, std::span<const NodeId> ids,
                                                const VariantValues& values) {
    for (NodeId id : ids) {
        auto node = model::node_by_id(doc, id);
        // An id without a node gets an empty map and so matches when `values` is empty, as does a
        // name without "=".
        VariantValues own = node ? variant_name_assignments(node->name) : VariantValues{};
        if (own == values) return id;
    }
    return std::nullopt;
}

}  // namespace brendosta::engine
