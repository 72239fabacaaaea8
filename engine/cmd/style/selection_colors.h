#pragma once
// The accumulator of `selection.colors`: the walk over the selected layers hands it one paint list at a
// time, and it sorts the visible solid and gradient paints into groups. Two paints share a group exactly
// when their compact JSON texts are equal and they follow the same paint style and the same colour
// variable; groups keep the order in which their first place was met, targets the order met.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <tuple>
#include <vector>

#include "engine/layers/paint_targets.h"
#include "model/node.h"

namespace brendosta::engine {

struct SelectionColorGroups {
    // (paint text, style id, variable id) -> position in `groups`.
    using Key = std::tuple<std::string, std::optional<std::string>, std::optional<std::string>>;
    std::vector<SelectionColor> groups;
    std::map<Key, std::size_t> index;
};

// Sorts `paints`, the fill list (`fills`) or stroke list of `layer` or, with `range`, the fills that a
// text layer shows over that character range, into `acc`.
void group_selection_paints(const model::Node& layer, SelectionColorGroups& acc,
                            std::span<const model::Paint> paints, bool fills,
                            const std::optional<CharRange>& range = std::nullopt);

}  // namespace brendosta::engine
