/*
 * Works out what the focus view bar shows and which command each of its buttons sends.
 * build_focus_bar first rules out the cases where the bar is hidden, then finds the focused layer
 * in the cached ready list to choose the arrows and their label. That list lives in the dev state
 * and is rebuilt when the tab holds another document, so callers share one copy.
 */
#include "ui/panels/dev/focus_bar.h"

#include <algorithm>

#include "engine/dev/handoff_lists.h"
#include "model/node.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

bool layer_on_current_page(const model::Document& doc, engine::NodeId id) {
    // The walk starts at the layer itself, so a page's own id is accepted too. The step limit ends
    // it even if the parent links form a loop.
    std::optional<model::NodeId> at = id;
    for (std::size_t step = 0; at && step < kMaxAncestorSteps; ++step) {
        const model::Node* node = doc.nodes.find(*at);
        if (!node) return false;
        if (model::is_kind<model::Page>(node->kind)) return doc.current_page == node->id;
        at = node->parent;
    }
    return false;
}

const std::vector<engine::NodeId>& focus_ready_list(DevModeState& dev, const engine::DocumentTab& tab) {
    FocusReadyList& list = dev.focus_ready;
    // Without a document the key stays null, so this branch runs on each call and leaves the list
    // empty.
    if (list.key != tab.document || !list.key) {
        list.key = tab.document;
        list.ids.clear();
        if (tab.document)
            for (const engine::ReadyForDevEntry& e :
                 engine::ready_for_dev_nodes(*tab.document, engine::DevStatusFilter::readyForDev))
                list.ids.push_back(e.id);
        // Counts the rebuilds, not the calls.
        ++dev.work.focus_list;
    }
    return list.ids;
}

// The index counts from zero: index 2 in a list of 5 gives "3 of 5".
std::string focus_position_label(std::optional<std::size_t> index, std::size_t total) {
    if (index)
        return tr_format("{n} of {total}",
                         {{"n", std::to_string(*index + 1)}, {"total", std::to_string(total)}});
    return tr_plural("{n} ready", "{n} ready", total);
}

std::optional<FocusBarModel> build_focus_bar(DevModeState& dev, const engine::DocumentTab* tab) {
    if (!tab || !tab->document || !tab->focus || tab->preview) return std::nullopt;
    const model::Document& doc = *tab->document;
    const model::Node* node = doc.nodes.find(*tab->focus);
    if (!node || !layer_on_current_page(doc, node->id)) return std::nullopt;
    const std::vector<engine::NodeId>& ready = focus_ready_list(dev, *tab);
    const auto it = std::find(ready.begin(), ready.end(), node->id);
    const std::optional<std::size_t> index =
        it == ready.end() ? std::nullopt : std::optional(static_cast<std::size_t>(it - ready.begin()));
    FocusBarModel m;
    m.frame = node->id;
    m.name = node->name;
    m.status = node->dev_status;
    m.changed = node->dev_changed;
    m.compare = node->dev_status == model::DevStatus::readyForDev && node->dev_changed;
    // A frame in the list needs a second entry to move to; a frame outside it needs just one.
    m.navigation = index ? ready.size() > 1 : !ready.empty();
    if (m.navigation) m.position = focus_position_label(index, ready.size());
    return m;
}

// The arrows send only a direction and exit sends an empty object; `frame` matters for compare
// alone.
std::vector<UiStep> act_focus_bar(FocusBarAction action, engine::NodeId frame) {
    switch (action) {
        case FocusBarAction::previous:
            return {Command{"dev.focus", json::Json{{"direction", "previous"}}}};
        case FocusBarAction::next:
            return {Command{"dev.focus", json::Json{{"direction", "next"}}}};
        case FocusBarAction::compare:
            return {Command{"dev.compare", json::Json{{"id", json::json_uint(frame)}, {"show", true}}}};
        case FocusBarAction::exit:
            return {Command{"dev.unfocus", json::Json::object()}};
    }
    return {};
}

}  // namespace brendosta::ui
