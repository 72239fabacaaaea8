/*
 * Turns a command's `path` parameter into indexes and walks them through nested conditional
 * actions to the conditional they name. Parsing checks only the form and range of the numbers;
 * whether an action or block exists at each index is checked in the walk, against the list the
 * caller passes. The pointer returned points into that list, so it is valid only until a vector on
 * the way is resized. A separate helper keeps or drops an overlay's offset.
 */
#include "engine/cmd/proto/action_paths.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "engine/params/params.h"

namespace brendosta::engine {

EngineResult<std::optional<std::vector<std::size_t>>> action_path_param(std::string_view command,
                                                                        const json::Json& params) {
    if (!params.is_object()) return std::nullopt;
    auto it = params.find("path");
    if (it == params.end() || it->is_null()) return std::nullopt;
    if (!it->is_array()) return invalid_params(command, "`path` must be a list of indexes");
    // An even length would end on a block instead of an action, and an empty list is even too: [2]
    // and [2, 0, 1] pass, [] and [2, 0] don't.
    if (it->size() % 2 == 0 || it->size() > kMaxActionPathLength)
        return invalid_params(command, "`path` must be [action] or [action, block, action, …]");
    std::vector<std::size_t> path;
    path.reserve(it->size());
    for (const json::Json& entry : *it) {
        std::optional<double> n = value_as_number(entry);
        // Checked before the cast, since converting a negative or oversized double to size_t is
        // undefined. NaN fails the floor comparison, as it equals nothing.
        if (!n || *n != std::floor(*n) || *n < 0 || *n >= kMaxActionPathIndex)
            return invalid_params(command, "`path` holds whole numbers ≥ 0");
        path.push_back(static_cast<std::size_t>(*n));
    }
    return path;
}

EngineResult<model::Conditional*> conditional_at_path(std::string_view command,
                                                      std::vector<model::Action>& actions,
                                                      const std::vector<std::size_t>& path) {
    auto no_action = [&] {
        return invalid_params(command,
                              "no action there: `path` must lead through conditional actions and "
                              "their blocks");
    };
    if (path.empty()) return no_action();
    std::vector<model::Action>* list = &actions;
    // Consumes (action, block) pairs and leaves the last index for after the loop: [2, 0, 1]
    // enters block 0 of action 2, then 1 is looked up in that block's actions.
    for (std::size_t i = 0; i + 1 < path.size(); i += 2) {
        if (path[i] >= list->size()) return no_action();
        auto* conditional = std::get_if<model::Conditional>(&(*list)[path[i]].kind);
        if (!conditional || path[i + 1] >= conditional->blocks.size()) return no_action();
        list = &conditional->blocks[path[i + 1]].actions;
    }
    std::size_t last = path.back();
    if (last >= list->size()) return no_action();
    auto* conditional = std::get_if<model::Conditional>(&(*list)[last].kind);
    if (!conditional) return invalid_params(command, "that action isn't a conditional");
    return conditional;
}

void normalise_overlay_point(model::Action& action) {
    auto* overlay = std::get_if<model::OpenOverlay>(&action.kind);
    if (!overlay || !overlay->offset) return;
    auto& p = *overlay->offset;
    // The finite test is needed because clamp lets NaN through.
    if (overlay->position == model::OverlayPosition::manual && std::isfinite(p.x) && std::isfinite(p.y)) {
        p.x = std::clamp(p.x, -100000.0, 100000.0);
        p.y = std::clamp(p.y, -100000.0, 100000.0);
    } else {
        overlay->offset.reset();
    }
}

}  // namespace brendosta::engine
