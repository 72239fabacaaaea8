/*
 * Changes a tab mostly by swapping the snapshots it holds, without editing a document's content.
 * Whether a tab differs from a kept state is then a comparison of snapshots.
 */
#include "engine/tab_state.h"

#include <algorithm>

#include "model/tree.h"

namespace brendosta::engine {

void mark_tab_saved(DocumentTab& tab) {
    tab.saved = tab.document;
    tab.extra_dirty = false;
}

DocumentTab& mark_tab_unsaved(DocumentTab& tab) {
    // The new snapshot is a separate object, so it differs from the current one by identity even
    // if both are empty. A tab without a document gives an empty name.
    tab.saved = make_snapshot(model::new_document(tab.document ? tab.document->name : std::string()));
    return tab;
}

void preview_version(DocumentTab& tab, std::string version, std::string name, Snapshot document) {
    // Must come before the moves below: otherwise a version already shown would be kept aside as
    // the tab's own document.
    discard_preview(tab);
    VersionPreview p;
    p.version = std::move(version);
    p.name = std::move(name);
    p.selection = std::move(tab.selection);
    p.current = std::move(tab.document);
    p.page = tab.page;
    tab.preview = std::move(p);
    // A moved-from vector has unspecified content, so it is emptied explicitly.
    tab.selection.clear();
    tab.document = std::move(document);
    const model::Document& doc = *tab.document;
    auto has_page = [&](NodeId id) {
        return std::find(doc.pages.begin(), doc.pages.end(), id) != doc.pages.end();
    };
    if (!has_page(tab.page)) {
        if (doc.current_page && has_page(*doc.current_page))
            tab.page = *doc.current_page;
        else if (!doc.pages.empty())
            tab.page = doc.pages.front();
    }
    tab.text_edit.reset();
    tab.vector_edit.reset();
    tab.gesture.reset();
    ++tab.revision;
}

void remember_restore_point(DocumentTab& tab) {
    tab.restore_point = tab.document;
}

std::pair<bool, std::optional<NodeId>> focus_on_current_page(const DocumentTab& tab) {
    if (!tab.focus) return {false, std::nullopt};
    const model::Document& doc = *tab.document;
    NodeId at = *tab.focus;
    // Looks at the focus layer and at most kMaxUpSteps parents, so a loop of parents still ends.
    for (std::size_t step = 0; step <= model::kMaxUpSteps; ++step) {
        const model::Node* n = doc.nodes.find(at);
        if (!n) break;
        if (model::is_kind<model::Page>(n->kind)) return {at == tab.page, tab.focus};
        if (!n->parent) break;
        at = *n->parent;
    }
    return {false, tab.focus};
}

std::optional<SavedTabState> changed_tab_state(const SavedTabState& saved,
                                               std::span<const DocumentTab> tabs) {
    for (const DocumentTab& t : tabs) {
        if (t.id != saved.tab) continue;
        // Only the tab with the saved id decides; an open gesture gives nothing even when the
        // snapshot changed.
        if (t.document == saved.document || t.gesture) return std::nullopt;
        return saved;
    }
    return std::nullopt;
}

std::string selection_json_for_plugin(const Session& s) {
    auto tab = current_tab(s);
    if (!tab) return "[]";
    json::Json ids = json::Json::array();
    for (NodeId id : (*tab)->selection)
        ids.push_back(json::json_uint(id));
    return ids.dump();
}

}  // namespace brendosta::engine
