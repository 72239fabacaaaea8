/*
 * Works out which page or guide owner a command's parameters mean, and moves the tab off a page
 * that cannot stay open. The parameter lookups only read the tab's document and hand failures back
 * as results. ensure_open_page changes the tab instead, so it belongs after an edit that may have
 * removed the current page or made it a divider.
 */
#include "engine/cmd/page/page_helpers.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/params/params.h"
#include "engine/session.h"
#include "model/outlines.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// Tests membership of the page list, so the id of an existing layer that is not a page gives
// false.
bool in_pages(const model::Document& doc, NodeId id) {
    return std::find(doc.pages.begin(), doc.pages.end(), id) != doc.pages.end();
}

// Frame-like, with nothing but sections between it and its page.
bool is_top_level_frame(const model::Document& doc, const model::Node& n) {
    if (!model::is_frame_like(n.kind)) return false;
    // The walk ends at the first ancestor that is not a section: a page there means top level, and
    // another kind means nested.
    for (NodeId a : model::ancestor_ids(doc, n.id)) {
        auto up = model::node_by_id(doc, a);
        if (!up) return false;
        if (model::is_kind<model::Page>(up->kind)) return true;
        if (!model::is_kind<model::Section>(up->kind)) return false;
    }
    return false;
}

}  // namespace

EngineResult<NodeId> page_id_param(std::string_view command, const Session& s, const json::Json& params) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    auto id = node_id_param(params, "id");
    if (!id) return (*tab)->page;
    if (!in_pages(*(*tab)->document, *id))
        return invalid_params(command, fmt::format("{} is not a page", *id));
    return *id;
}

EngineResult<void> ensure_open_page(std::string_view command, Session& s) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    const model::Document& doc = *t.document;
    // The fallback is looked up before the current page is examined, so a document holding nothing
    // but dividers fails whatever t.page is.
    auto first = std::find_if(doc.pages.begin(), doc.pages.end(),
                              [&](NodeId p) { return !model::is_divider_page(doc, p); });
    if (first == doc.pages.end()) return invalid_params(command, "a file needs a page that isn't a divider");
    if (in_pages(doc, t.page) && !model::is_divider_page(doc, t.page)) return {};
    t.page = *first;
    set_selection(s, {});
    t.text_edit.reset();
    zoom_to_fit_page(t);
    return {};
}

EngineResult<NodeId> guide_owner_param(std::string_view command, const Session& s, const json::Json& params) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    std::optional<NodeId> id = node_id_param(params, "frame");
    if (!id) id = node_id_param(params, "page");
    // Here the id comes from the tab, yet it still passes the existence and kind checks below.
    if (!id) id = (*tab)->page;
    const model::Document& doc = *(*tab)->document;
    auto n = model::node_by_id(doc, *id);
    if (!n) return invalid_params(command, "no such page or frame");
    if (!model::is_kind<model::Page>(n->kind) && !is_top_level_frame(doc, *n))
        return invalid_params(command, "guides go on a page or a top-level frame");
    return *id;
}

const std::vector<model::Guide>* guides_of(const model::Node& owner) {
    if (auto* page = std::get_if<model::Page>(&owner.kind)) return &page->guides;
    return &owner.guides;
}

std::vector<model::Guide>* guides_of(model::Node& owner) {
    if (auto* page = std::get_if<model::Page>(&owner.kind)) return &page->guides;
    return &owner.guides;
}

}  // namespace brendosta::engine
