/*
 * Decides whether the selection gets a status section and builds the commands behind its two
 * buttons; it works on values alone, with no drawing and no change to the tab or document.
 */
#include "ui/panels/dev/dev_status_section.h"

#include "engine/dev/handoff_lists.h"
#include "ui/panels/dev/focus_bar.h"

namespace brendosta::ui {

std::optional<DevStatusSectionModel> build_dev_status_section(const engine::DocumentTab& tab,
                                                              const model::Document& doc,
                                                              std::span<const engine::NodeId> ids) {
    if (ids.empty()) return std::nullopt;
    // One layer that is missing or cannot carry a status hides the section for the whole
    // selection. Past this loop each id is known to be in the document, which the lookup below
    // relies on.
    for (engine::NodeId id : ids)
        if (!doc.nodes.find(id) || !engine::can_carry_dev_status(doc, id)) return std::nullopt;
    DevStatusSectionModel m;
    m.single = ids.size() == 1;
    if (m.single) {
        const model::Node* node = doc.nodes.find(ids[0]);
        // Matching ids are not enough: a focused layer on another page does not count as already
        // focused.
        m.already_focused = tab.focus == ids[0] && layer_on_current_page(doc, ids[0]);
        m.changed_since_ready = node->dev_status == model::DevStatus::readyForDev && node->dev_changed;
    }
    return m;
}

std::vector<UiStep> act_focus_view(engine::NodeId id) {
    return {Command{"dev.focus", json::Json{{"id", json::json_uint(id)}}}};
}

std::vector<UiStep> act_compare_changes(engine::NodeId id) {
    return {Command{"dev.compare", json::Json{{"id", json::json_uint(id)}, {"show", true}}}};
}

}  // namespace brendosta::ui
