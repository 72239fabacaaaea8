/*
 * Turns a set of layer ids into the state of the Rename layers dialog; the two request hooks
 * differ only in where the ids come from, and both end in begin_layers_rename.
 */
#include "ui/right/rename_layers.h"

#include <vector>

#include "engine/layers/layer_lists.h"

namespace brendosta::ui {

void begin_layers_rename(AppState& app, std::span<const engine::NodeId> ids) {
    const engine::DocumentTab* tab = active_tab(app);
    if (!tab || !tab->document) return;
    RenameLayersState state;
    state.ids = engine::sort_by_document_order(*tab->document, ids);
    app.rename_layers_dialog = std::move(state);
}

void install_rename_layers_requests(AppState& app) {
    app.request_hooks.insert_or_assign("layers.batchRename", [](AppState& a, const json::Json& p) {
        std::vector<engine::NodeId> ids;
        // A request without an ids array still goes on, with an empty list; entries that are not
        // unsigned numbers are dropped, so [3, -1, "x"] passes on just 3.
        if (p.is_object() && p.contains("ids") && p["ids"].is_array())
            for (const json::Json& id : p["ids"])
                if (id.is_number_unsigned()) ids.push_back(id.get<std::uint64_t>());
        begin_layers_rename(a, ids);
    });
    app.request_hooks.insert_or_assign("object.batchRename", [](AppState& a, const json::Json&) {
        const engine::DocumentTab* tab = active_tab(a);
        if (!tab || tab->selection.empty()) return;
        const std::vector<engine::NodeId> ids = tab->selection;
        begin_layers_rename(a, ids);
    });
}

}  // namespace brendosta::ui
