/*
 * Adds, replaces and removes single effects and layout grids on the target layers, and registers
 * the commands for it. Values are parsed once up front and then copied into every target's list,
 * so a parse failure returns before `edit_each_target` runs. Both removals go through
 * `remove_item`, which leaves the erasing to `remove_list_item`, because variable bindings are
 * keyed by item index and have to be renumbered with the list.
 */
#include "engine/cmd/list/item_lists.h"

#include <fmt/format.h>

#include "engine/cmd/list/list_items.h"
#include "engine/cmd/node/effect_values.h"
#include "engine/dispatcher.h"
#include "engine/params/param_readers.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "engine/tabs/target_edits.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// A given `effect` wins over `type`: `type` is read only when there is no effect, so an unknown
// type next to a valid effect is not reported. With neither, the default drop shadow is added.
CommandResult effect_add(Session& s, const json::Json& params) {
    constexpr std::string_view command = "effect.add";
    auto given = effect_param(command, params, "effect");
    if (!given) return fail(given.error());
    model::Effect effect;
    if (*given) {
        effect = std::move(**given);
    } else {
        const std::string type = text_param(params, "type").value_or("dropShadow");
        auto made = model::default_effect(type);
        if (!made) return invalid_params(command, fmt::format("unknown effect type `{}`", type));
        effect = std::move(*made);
    }
    // The effect is copied here, not moved, because the same value serves the next target too.
    return edit_each_target(s, command, params, [&](model::Node& node) { node.effects.push_back(effect); });
}

// Shared by both remove commands; `command` is passed in so that errors carry the name of the
// command that was called. An index past the end of a layer's list changes nothing there, as
// `remove_list_item` checks the range itself.
CommandResult remove_item(Session& s, const json::Json& params, std::string_view command, PaintList list) {
    auto index = required_count_param(command, params, "index");
    if (!index) return fail(index.error());
    return edit_each_target(s, command, params,
                            [&](model::Node& node) { remove_list_item(node, list, *index); });
}

CommandResult effect_remove(Session& s, const json::Json& params) {
    return remove_item(s, params, "effect.remove", PaintList::effects);
}

CommandResult effect_set(Session& s, const json::Json& params) {
    constexpr std::string_view command = "effect.set";
    auto index = required_count_param(command, params, "index");
    if (!index) return fail(index.error());
    auto effect = effect_param(command, params, "effect");
    if (!effect) return fail(effect.error());
    // A missing effect parses without an error, so it needs its own check before `**effect` is
    // read below.
    if (!*effect) return invalid_params(command, "`effect` required");
    return edit_each_target(s, command, params, [&](model::Node& node) {
        // Puts the given effect in place of the old one as a whole; no field of the old effect is
        // merged in. Layers without this index are skipped.
        if (*index < node.effects.size()) node.effects[*index] = **effect;
    });
}

CommandResult grid_add(Session& s, const json::Json& params) {
    constexpr std::string_view command = "grid.add";
    model::LayoutGrid grid;  // the default: a 10-unit red grid at 10 % alpha
    // A null `grid` counts as missing and keeps the default grid.
    if (const json::Json* v = param_value(params, "grid"); v != nullptr && !v->is_null()) {
        auto read = layout_grid_from_value(*v);
        // The reader is not told the command or the parameter, so both are added to its message
        // here.
        if (!read) return invalid_params(command, fmt::format("`grid`: {}", read.error().message));
        grid = std::move(*read);
    }
    return edit_each_target(s, command, params,
                            [&](model::Node& node) { node.extras->grids.push_back(grid); });
}

CommandResult grid_remove(Session& s, const json::Json& params) {
    return remove_item(s, params, "grid.remove", PaintList::layoutGrids);
}

}  // namespace

std::vector<CommandRecord> item_list_commands() {
    return {
        {"effect.add", "Add effect",
         "{ids?, type? (dropShadow|innerShadow|layerBlur|backgroundBlur|noise|texture|glass), effect? {..}}",
         effect_add, true},
        {"effect.remove", "Remove effect", "{ids?, index}", effect_remove, true},
        {"effect.set", "Set effect", "{ids?, index, effect {..}}", effect_set, true},
        {"grid.add", "Add layout grid", "{ids?, grid? {kind: grid|columns|rows, ..}}", grid_add, true},
        {"grid.remove", "Remove layout grid", "{ids?, index}", grid_remove, true},
    };
}

}  // namespace brendosta::engine
