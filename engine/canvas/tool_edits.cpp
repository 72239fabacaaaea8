/*
 * Runs one step of a drag. The step copies the document saved at the start of the gesture, lets
 * the tool's edit change the copy, passes it through the services and the sync, and installs it in
 * the tab only if the outcome differs from what is shown. Until that last part the tab is
 * untouched, so an early return needs no rollback. The gesture's own document and selection are
 * only read, which lets the next step start from the same place.
 */
#include "engine/canvas/tool_edits.h"

#include "engine/snapshots.h"
#include "engine/sync.h"
#include "engine/sync/variable_bindings.h"
#include "model/tree.h"

namespace brendosta::engine {

// Built once, on the first call, and kept for the life of the program, so the reference stays
// valid wherever it serves as the default argument of edit_with_undo.
const GestureServices& default_gesture_services() {
    static const GestureServices services = [] {
        GestureServices s;
        // Passes the edited copy together with the layers as they were, so that
        // unbind_edited_properties can tell which properties the edit changed.
        s.visit_node_parents = [](model::Document& d, std::span<const model::NodeRecord> before) {
            unbind_edited_properties(d, before);
        };
        return s;
    }();
    return services;
}

EngineResult<json::Json> edit_with_undo(Session& s, const GestureEdit& edit,
                                        const GestureServices& services) {
    // The result wraps a pointer to the tab, hence the double dereference below. The reference
    // works on the session's own tab, not on a copy.
    auto found = current_tab(s);
    if (!found) return fail(found.error());
    DocumentTab& tab = **found;
    if (!tab.gesture) return fail(Message{"no gesture in progress"});

    const Snapshot base = tab.gesture->document;
    // A copy, because it is moved into the tab at the end while the gesture must keep its list for
    // the next step.
    std::vector<NodeId> selection = tab.gesture->selection;
    model::Document copy = document_copy(*base);
    std::vector<model::NodeRecord> before;
    before.reserve(selection.size());
    for (NodeId id : selection) {
        // Ids that no longer name a layer are dropped, so this list can be shorter than the
        // selection and its positions need not match. The records come from the starting document
        // and not from the copy, which is about to change.
        if (model::NodeRecord n = model::node_by_id(*base, id)) before.push_back(std::move(n));
    }

    auto result = edit(copy);
    // The edit may have changed part of the copy before failing. Returning here discards the copy,
    // and the tab keeps its document, selection and revision.
    if (!result) return result;

    // The test for an empty slot is needed because calling an empty std::function throws.
    if (services.visit_node_parents) services.visit_node_parents(copy, before);
    // Runs before the comparison below, so that changes made by the sync count as part of the
    // step's result.
    sync_document_after_edit(copy, *base);
    // Compares with the shown document and not with the starting one: a drag to x 30 and back to 0
    // equals the start but still has to replace the 30 on screen. The selection is compared too,
    // since a step also restores it.
    if (document_snapshot_eq(copy, *tab.document) && selection == tab.selection) return result;
    // The copy is given up here, so nothing below may read it; the comparison had to come first.
    tab.document = make_snapshot(std::move(copy));
    tab.selection = std::move(selection);
    // Works on the tab, so both the new document and the new selection must be in place before it.
    normalize_selection(tab);
    // Counts installed steps only; the early returns above leave it alone.
    ++tab.revision;
    return result;
}

}  // namespace brendosta::engine
