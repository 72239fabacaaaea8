/*
 * Changes what a tab counts as saved and what it shows. Saving shares the current snapshot, while
 * marking unsaved puts a fresh snapshot in its place, which can't be identical to the current one.
 * A preview moves the tab's own state aside before the version takes its place.
 */
#include "engine/support/tab_state.h"

#include <algorithm>

namespace brendosta::engine {

void mark_tab_saved(DocumentTab& tab) {
    tab.saved = tab.document;
    tab.extra_dirty = false;
}

DocumentTab& mark_tab_unsaved(DocumentTab& tab) {
    tab.saved = make_snapshot(model::new_document(tab.document ? tab.document->name : std::string()));
    return tab;
}

void preview_version(DocumentTab& tab, std::string version, std::string name, Snapshot document) {
    // Must come first: otherwise a version already on show would be stored below as the tab's own
    // document.
    discard_preview(tab);
    VersionPreview p;
    p.version = std::move(version);
    p.name = std::move(name);
    p.selection = std::move(tab.selection);
    p.current = std::move(tab.document);
    p.page = tab.page;
    tab.preview = std::move(p);
    // A moved-from selection has no defined content, so it is emptied explicitly.
    tab.selection.clear();
    tab.document = std::move(document);
    // Dereferenced at once, so the snapshot passed in must not be null.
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

DocumentTab tab_with_branches(DocumentTab tab, std::vector<BranchRecord> branches) {
    tab.branches = std::move(branches);
    return tab;
}

}  // namespace brendosta::engine
