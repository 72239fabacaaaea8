/*
 * Moves one list item on every target layer and registers the four commands that do it. Each
 * command only adds its own name and list; the shared body reads all parameters before it touches
 * the document. It then goes layer by layer, passing over those whose list is too short.
 */
#include "engine/cmd/list/list_moves.h"

#include <algorithm>

#include "engine/cmd/list/list_items.h"
#include "engine/dispatcher.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

CommandResult fill_move(Session& s, const json::Json& p) {
    return move_list_item(s, p, "fill.move", PaintList::fills);
}
CommandResult stroke_move(Session& s, const json::Json& p) {
    return move_list_item(s, p, "stroke.move", PaintList::strokes);
}
CommandResult effect_move(Session& s, const json::Json& p) {
    return move_list_item(s, p, "effect.move", PaintList::effects);
}
CommandResult grid_move(Session& s, const json::Json& p) {
    return move_list_item(s, p, "grid.move", PaintList::layoutGrids);
}

}  // namespace

CommandResult move_list_item(Session& s, const json::Json& params, std::string_view command, PaintList list) {
    auto from = required_count_param(command, params, "from");
    if (!from) return fail(from.error());
    auto to = required_count_param(command, params, "to");
    if (!to) return fail(to.error());
    auto targets = target_ids_param(command, s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    // Equal places end the command only after the parameters were read, so bad input still fails,
    // while bindings and the style link stay as they are.
    if (*from == *to) return ok_result();
    // Both places must exist, so the larger one decides: from 0 to 3 needs four items, and a list
    // of three is left alone.
    const std::uint64_t needed = std::max(*from, *to);
    for (NodeId id : *targets) {
        const model::Node* seen = (*tab)->document->nodes.find(id);
        if (seen == nullptr || list_length(*seen, list) <= needed) continue;
        // The mutable document is asked for only once this layer is known to change; the check
        // above reads the shared one.
        model::Node* node = model::node_mut(document_make_mut((*tab)->document), id);
        if (node == nullptr) return fail(NoSuchNode{id});
        move_list_item_in(*node, list, *from, *to);
        clear_list_style(*node, list);
    }
    return ok_result();
}

std::vector<CommandRecord> list_move_commands() {
    return {
        {"fill.move", "Move fill", "{ids?, from, to} (indices in the fill list, bottom first)", fill_move,
         true},
        {"stroke.move", "Move stroke", "{ids?, from, to} (indices in the stroke list, bottom first)",
         stroke_move, true},
        {"effect.move", "Move effect", "{ids?, from, to} (indices in the effect list, bottom first)",
         effect_move, true},
        {"grid.move", "Move layout grid", "{ids?, from, to} (indices in the layout grid list, bottom first)",
         grid_move, true},
    };
}

}  // namespace brendosta::engine
