#pragma once
// One edit run on every target layer of a command (`ids`, `id` or the selection), in the tab's working
// copy; the first missing layer or failing edit ends the command, and the dispatcher puts the tab back.

#include <string_view>
#include <type_traits>

#include "engine/dispatcher.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "model/tree.h"

namespace brendosta::engine {

// `edit(node)` returns nothing, or an EngineResult<void> whose error ends the command.
template <class Edit>
CommandResult edit_each_target(Session& s, std::string_view command, const json::Json& params, Edit&& edit) {
    auto targets = target_ids_param(command, s, params);
    if (!targets) return fail(targets.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    model::Document& doc = document_make_mut((*tab)->document);
    for (NodeId id : *targets) {
        model::Node* node = model::node_mut(doc, id);
        if (node == nullptr) return fail(NoSuchNode{id});
        if constexpr (std::is_void_v<decltype(edit(*node))>) {
            edit(*node);
        } else if (auto r = edit(*node); !r) {
            return fail(r.error());
        }
    }
    return ok_result();
}

}  // namespace brendosta::engine
