/*
 * Recolours the pages of fresh documents when the first theme report is dark. Each tab passes two
 * tests: all its pages are childless and exactly the light grey, and tab_untouched finds no work
 * in it. A tab that passes gets a new snapshot, shared by document and saved.
 */
#include "engine/tabs/dark_pages.h"

#include "model/document.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

bool light_empty_page(const model::Document& doc, NodeId id) {
    auto n = model::node_by_id(doc, id);
    if (!n || !n->children.empty()) return false;
    auto* page = std::get_if<model::Page>(&n->kind);
    return page && page->background == model::Color{kLightPageGrey, kLightPageGrey, kLightPageGrey, 1};
}

}  // namespace

bool tab_untouched(const DocumentTab& tab) {
    return !tab.path && tab.history.undo.empty() && tab.history.redo.empty() && tab.versions.empty() &&
           !tab.extra_dirty && effective_snapshot(tab) == tab.saved;
}

void apply_dark_theme(Session& s, bool dark) {
    const std::uint8_t previous = s.dark_ui;
    s.dark_ui = dark ? 1 : 0;
    // dark_ui holds 2 until the first report, so previous must be read before the overwrite above.
    if (!dark || previous != 2) return;
    for (DocumentTab& tab : s.tabs) {
        const model::Document& doc = *tab.document;
        bool all_light = true;
        for (NodeId id : doc.pages)
            all_light = all_light && light_empty_page(doc, id);
        if (!all_light || !tab_untouched(tab)) continue;
        model::Document copy = doc;
        for (NodeId id : copy.pages)
            std::get<model::Page>(model::node_mut(copy, id)->kind).background =
                model::Color{kDarkPageGrey, kDarkPageGrey, kDarkPageGrey, 1};
        copy.touched.clear();
        tab.document = make_snapshot(std::move(copy));
        // Saved must follow document, or the recolouring itself would count as an unsaved change.
        tab.saved = tab.document;
        ++tab.revision;
    }
}

}  // namespace brendosta::engine
