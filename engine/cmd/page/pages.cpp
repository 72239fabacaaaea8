/*
 * Edits the page list of the current tab's document and keeps track of which page the tab has
 * open. A handler resolves the tab and the page, takes a writable document through
 * document_make_mut, and changes the node or the order in doc.pages. Dividers sit in the same list
 * as pages but are not opened, so adding and selecting test for them. Renaming and deleting can
 * take the current page away, so both finish with ensure_open_page. pages_commands ties the
 * handlers to their command names.
 */
#include "engine/cmd/page/pages.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/params/doc_errors.h"
#include "engine/params/paint_params.h"
#include "engine/params/params.h"
#include "engine/session.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

// Null both when the id has no node and when the node is not a page, so one test covers the two
// cases.
const model::Page* page_body(const model::Document& doc, NodeId id) {
    auto n = doc.nodes.find(id);
    return n ? std::get_if<model::Page>(&n->kind) : nullptr;
}

// Looks in the ordered page list and not in doc.nodes, so an ordinary layer's id is rejected.
bool in_pages(const model::Document& doc, NodeId id) {
    return std::find(doc.pages.begin(), doc.pages.end(), id) != doc.pages.end();
}

// `id` when it reads as an id and names one of the document's pages ("{} is not a page" otherwise);
// without one, the tab's current page.
EngineResult<NodeId> page_id_param(std::string_view command, const Session& s, const json::Json& params) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    auto id = node_id_param(params, "id");
    if (!id) return (*tab)->page;
    if (!in_pages(*(*tab)->document, *id))
        return invalid_params(command, fmt::format("{} is not a page", *id));
    return *id;
}

// Dividers are never shown: when the current page is gone or is a divider, the first page that is not
// becomes current (selection emptied, text editing ended, view fitted). Fails when every page is one.
EngineResult<void> ensure_open_page(std::string_view command, Session& s) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    const model::Document& doc = *t.document;
    // Found before the current page is examined: with dividers alone there is nothing to fall back
    // on, and the command fails whatever t.page holds.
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

// Opens the page: current, nothing selected, the view fitted to it.
void open_page(Session& s, DocumentTab& t, NodeId page) {
    // Nothing is checked here, so callers must rule out dividers first: page_add returns early for
    // one and page_select refuses it.
    t.page = page;
    set_selection(s, {});
    zoom_to_fit_page(t);
}

CommandResult page_add(Session& s, const json::Json& params) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    model::Color background;
    // The new page takes the background of the current one. The colour is copied before
    // document_make_mut is called, so it does not depend on the old snapshot.
    if (const model::Page* current = page_body(*t.document, t.page)) {
        background = current->background;
    } else {
        // Used when the tab's current page cannot be read: about 0.118 when dark_ui is exactly 1,
        // and about 0.961 for other values.
        const float grey = s.dark_ui == 1 ? 30.0f / 255.0f : 245.0f / 255.0f;
        background = model::Color{grey, grey, grey, 1};
    }
    model::Document& doc = document_make_mut(t.document);
    // The default number counts dividers too: two pages and one divider give "Page 4". The name is
    // not compared with those already there.
    std::string name = text_param(params, "name").value_or(fmt::format("Page {}", doc.pages.size() + 1));
    const NodeId id = model::add_page(doc, name);
    // std::get throws for another kind; the node was just made by add_page, so a page is expected
    // here.
    std::get<model::Page>(model::node_mut(doc, id)->kind).background = background;
    // A divider is created but not opened, so the tab stays on its current page and the answer
    // carries an extra `divider` flag.
    if (model::is_divider_page(doc, id)) return json::Json{{"divider", true}, {"id", id}};
    open_page(s, t, id);
    return json::Json{{"id", id}};
}

CommandResult page_select(Session& s, const json::Json& params) {
    constexpr std::string_view command = "page.select";
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    const model::Document& doc = *t.document;
    std::optional<NodeId> id = node_id_param(params, "id");
    // `id` wins when both are given. `index` counts from zero through doc.pages with the dividers
    // included, so it can land on a divider, which is refused below.
    if (!id) {
        auto index = required_count_param(command, params, "index");
        if (!index) return fail(index.error());
        if (*index >= doc.pages.size()) return invalid_params(command, "no such page");
        id = doc.pages[*index];
    }
    if (!in_pages(doc, *id)) return invalid_params(command, fmt::format("{} is not a page", *id));
    if (model::is_divider_page(doc, *id)) return invalid_params(command, "a divider isn't a page to open");
    // open_page does not reset text_edit itself, so the editing state is dropped before the page
    // changes.
    t.text_edit.reset();
    open_page(s, t, *id);
    return json::Json{{"ok", true}};
}

CommandResult page_rename(Session& s, const json::Json& params) {
    constexpr std::string_view command = "page.rename";
    // Read before the page is resolved, so a missing name is reported first and no writable
    // document is requested.
    auto name = required_text_param(command, params, "name");
    if (!name) return fail(name.error());
    auto page = page_id_param(command, s, params);
    if (!page) return fail(page.error());
    // No check is needed, because page_id_param has already succeeded with this session's tab.
    DocumentTab& t = **current_tab(s);
    model::Node* w = model::node_mut(document_make_mut(t.document), *page);
    if (!w) return fail(NoSuchNode{*page});
    w->name = std::move(*name);
    // Comes after the write because the new name may itself have made the current page a divider.
    if (auto open = ensure_open_page(command, s); !open) return fail(open.error());
    return json::Json{{"ok", true}};
}

CommandResult page_delete(Session& s, const json::Json& params) {
    constexpr std::string_view command = "page.delete";
    auto page = page_id_param(command, s, params);
    if (!page) return fail(page.error());
    DocumentTab& t = **current_tab(s);
    if (auto gone = from_doc(model::delete_node(document_make_mut(t.document), *page)); !gone)
        return fail(gone.error());
    // If the deleted page was the current one, t.page now names a page that is gone, and this
    // picks the first one that can be opened.
    if (auto open = ensure_open_page(command, s); !open) return fail(open.error());
    return json::Json{{"ok", true}};
}

CommandResult page_duplicate(Session& s, const json::Json& params) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    const NodeId source = node_id_param(params, "id").value_or(t.page);
    model::Document& doc = document_make_mut(t.document);
    auto src = model::node_by_id(doc, source);
    if (!src) return fail(NoSuchNode{source});
    const NodeId page = model::add_page(doc, fmt::format("Copy of {}", src->name));
    // Each entry of `copies` is the copy of the child at the same position in src->children; the
    // pairing below relies on that.
    auto copies = from_doc(model::copy_subtrees_into(doc, src->children, page));
    if (!copies) return fail(copies.error());
    if (const auto* body = std::get_if<model::Page>(&src->kind)) {
        // Flows follow their starting layer to its copy; the walks of source and copy run in step.
        std::map<NodeId, NodeId> copy_of;
        for (std::size_t i = 0; i < copies->size(); ++i) {
            auto from = model::node_and_descendants(doc, src->children[i]);
            auto to = model::node_and_descendants(doc, (*copies)[i]);
            // The shorter walk sets the limit, so walks of unequal length cannot read past either
            // end.
            for (std::size_t k = 0; k < std::min(from.size(), to.size()); ++k)
                copy_of.emplace(from[k], to[k]);
        }
        auto& dup = std::get<model::Page>(model::node_mut(doc, page)->kind);
        dup.background = body->background;
        dup.prototype = body->prototype;
        dup.guides = body->guides;
        dup.flows.clear();
        for (model::Flow flow : body->flows) {
            auto it = copy_of.find(flow.start);
            // A flow whose start is not among the copied layers is left out, since it would point
            // outside the new page. If layer 12 was copied as 40, a flow starting at 12 starts at
            // 40 in the duplicate.
            if (it == copy_of.end()) continue;
            flow.start = it->second;
            dup.flows.push_back(std::move(flow));
        }
    }
    auto at = std::find(doc.pages.begin(), doc.pages.end(), source);
    if (at != doc.pages.end()) {
        // Relies on add_page having put the new page last. Duplicating A in [A, B, C] gives [A, B,
        // C, A2]; the last entry is taken off and put back after A, giving [A, A2, B, C].
        doc.pages.pop_back();
        doc.pages.insert(std::find(doc.pages.begin(), doc.pages.end(), source) + 1, page);
    }
    t.page = page;
    return json::Json{{"id", page}};
}

CommandResult page_move(Session& s, const json::Json& params) {
    constexpr std::string_view command = "page.move";
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    DocumentTab& t = **tab;
    const NodeId page = node_id_param(params, "id").value_or(t.page);
    auto index = required_number_param(command, params, "index");
    if (!index) return fail(index.error());
    // Must come before the erase below, which would be undefined if the search found nothing.
    if (!in_pages(*t.document, page)) return invalid_params(command, fmt::format("{} is not a page", page));
    model::Document& doc = document_make_mut(t.document);
    doc.pages.erase(std::find(doc.pages.begin(), doc.pages.end(), page));
    // Negative counts as the front; fractions are dropped; past the end is the end.
    const double whole = std::max(0.0, std::trunc(*index));
    // The page is already out of the list, so the index counts the remaining ones. Moving A in [A,
    // B, C] to 2 leaves [B, C] and appends, giving [B, C, A]; 1.9 becomes 1 and gives [B, A, C].
    // Comparing as doubles first keeps a huge index away from the cast, where it would be
    // undefined.
    const std::size_t at =
        whole >= static_cast<double>(doc.pages.size()) ? doc.pages.size() : static_cast<std::size_t>(whole);
    doc.pages.insert(doc.pages.begin() + static_cast<std::ptrdiff_t>(at), page);
    return json::Json{{"ok", true}};
}

CommandResult page_set_background(Session& s, const json::Json& params) {
    constexpr std::string_view command = "page.setBackground";
    const json::Json* given = param_value(params, "color");
    // A missing colour and one that cannot be read end in the same error, before the page is
    // looked up.
    std::optional<model::Color> color = given ? color_value(*given) : std::nullopt;
    if (!color) return invalid_params(command, "`color` required");
    auto page = page_id_param(command, s, params);
    if (!page) return fail(page.error());
    DocumentTab& t = **current_tab(s);
    model::Node* w = model::node_mut(document_make_mut(t.document), *page);
    if (!w) return fail(NoSuchNode{*page});
    std::get<model::Page>(w->kind).background = *color;
    return json::Json{{"ok", true}};
}

CommandResult page_list(Session& s, const json::Json&) {
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    const model::Document& doc = *(*tab)->document;
    json::Json out = json::Json::array();
    for (NodeId id : doc.pages) {
        auto n = model::node_by_id(doc, id);
        // An id in the list without a node is skipped, so a row's position in the answer can
        // differ from its index in doc.pages.
        if (!n) continue;
        // `children` counts direct children only, not the whole subtree.
        out.push_back(json::Json{{"children", n->children.size()},
                                 {"current", id == (*tab)->page},
                                 {"divider", model::is_divider_page(doc, id)},
                                 {"id", id},
                                 {"name", n->name}});
    }
    return out;
}

}  // namespace

std::vector<CommandRecord> pages_commands() {
    return {
        {"page.add", "Add page", "{name?} (a name starting with a hyphen adds a divider)", page_add, true},
        {"page.select", "Go to page", "{id | index}", page_select, false},
        {"page.rename", "Rename page",
         "{id?, name} (an empty page named with a leading hyphen becomes a divider)", page_rename, true},
        {"page.delete", "Delete page", "{id?}", page_delete, true},
        {"page.duplicate", "Duplicate page", "{id?}", page_duplicate, true},
        {"page.move", "Move page", "{id?, index}", page_move, true},
        {"page.setBackground", "Page background", "{id?, color}", page_set_background, true},
        {"page.list", "List pages", "{}", page_list, false},
    };
}

}  // namespace brendosta::engine
