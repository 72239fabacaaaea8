/*
 * Turns the parameters of a selection command into node ids, applies them to the current tab and
 * shapes the reply. select_layers does all its checks before it writes, so a refused call leaves
 * both page and selection as they were.
 */
#include "engine/tabs/selection_steps.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/params/params.h"
#include "engine/session.h"
#include "model/tree.h"

namespace brendosta::engine {
EngineResult<void> select_layers(Session& s, const std::vector<NodeId>& ids) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    const model::Document& doc = *t.document;
    for (NodeId id : ids)
        if (!model::contains_node(doc, id)) return fail(NoSuchNode{id});
    if (!ids.empty()) {
        NodeId at = ids.front();
        // Climbs from the first id to its page; the step limit ends the walk even if the parent
        // links form a loop.
        for (std::size_t looked = 0; looked < model::kMaxUpSteps; ++looked) {
            auto n = model::node_by_id(doc, at);
            if (!n) break;
            if (model::is_kind<model::Page>(n->kind)) {
                if (at == t.page) break;
                // A page node missing from doc.pages holds library components, so there is no page
                // to go to.
                if (std::find(doc.pages.begin(), doc.pages.end(), at) == doc.pages.end())
                    return unavailable(
                        "select", fmt::format("{} isn't on a page (it is a library component)", ids.front()));
                t.page = at;
                break;
            }
            if (!n->parent) break;
            at = *n->parent;
        }
    }
    set_selection(s, ids);
    return {};
}

std::vector<NodeId> ids_from_params(const json::Json& params) {
    std::vector<NodeId> out;
    if (!params.is_object()) return out;
    if (auto it = params.find("ids"); it != params.end() && it->is_array()) {
        for (const auto& e : *it)
            if (auto id = value_as_node_id(e)) out.push_back(*id);
        // An `ids` array settles the answer even when it yields nothing: with {"ids": [], "id": 4}
        // the result is empty.
        return out;
    }
    if (auto it = params.find("id"); it != params.end()) {
        if (auto id = value_as_node_id(*it)) out.push_back(*id);
    }
    return out;
}

json::Json selection_result(const std::vector<NodeId>& ids) {
    json::Json list = json::Json::array();
    for (NodeId id : ids)
        list.push_back(id);
    return json::Json{{"selection", std::move(list)}};
}

}  // namespace brendosta::engine
