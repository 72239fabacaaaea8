/*
 * Builds the sessions that the engine's command tests run on: a page of rectangles plus a registry
 * that joins the edit history commands with test handlers. The handlers edit the document through
 * document_mut, as a command would, and differ in how they end: with a result, a returned error or
 * an exception. test_session ties the parts together and is the usual entry point.
 */
#pragma once
// Small documents and a command table of test handlers for the engine's tests.

#include <stdexcept>
#include <vector>

#include "engine/cmd/edit/history_entries.h"
#include "engine/params/params.h"
#include "engine/registry.h"
#include "engine/session.h"
#include "model/document.h"
#include "model/tree.h"

namespace brendosta::engine::testing {

// One page with `n` rectangles named "r1".."rn" at x = 0, 10, 20, ...
inline model::Document doc_with_rects(std::size_t n) {
    model::Document doc = model::new_document("Doc");
    NodeId page = model::add_page(doc, "Page 1");
    for (std::size_t i = 0; i < n; ++i)
        (void)model::add_new_node(doc, page, model::Rectangle{}, "r" + std::to_string(i + 1),
                                  static_cast<double>(i) * 10, 0, 10, 10);
    // Drops what building the page recorded, so a test starts with nothing marked as touched.
    doc.touched.clear();
    return doc;
}

// The page must have at least one child; a session made with zero rectangles has none to return.
inline NodeId first_child(const Session& s) {
    const auto& doc = *s.tabs[s.active].document;
    return model::node_by_id(doc, s.tabs[s.active].page)->children.front();
}

// {id, x}: moves the layer to x.
inline CommandResult set_x(Session& s, const json::Json& p) {
    auto id = required_node_id_param("test.setX", p, "id");
    if (!id) return fail(id.error());
    auto doc = document_mut(s);
    if (!doc) return fail(doc.error());
    model::Node* n = model::node_mut(**doc, *id);
    if (!n) return fail(NoSuchNode{*id});
    const json::Json& x = p["x"];
    // JSON has no number for infinity, so the text "inf" asks for it.
    n->transform.e = x.is_string() && x == "inf" ? std::numeric_limits<double>::infinity() : x.get<double>();
    return json::Json{{"id", *id}};
}
// Changes the document, then fails.
inline CommandResult change_then_fail(Session& s, const json::Json&) {
    // The edit and the cleared selection come before the failure on purpose: they give the
    // dispatcher something to undo.
    auto doc = document_mut(s);
    model::node_mut(**doc, first_child(s))->name = "changed";
    s.tabs[s.active].selection.clear();
    return fail(Message{"it went wrong"});
}
// Like change_then_fail, but it leaves by an exception, so no result reaches the caller.
inline CommandResult change_then_throw(Session& s, const json::Json&) {
    auto doc = document_mut(s);
    model::node_mut(**doc, first_child(s))->name = "changed";
    throw std::runtime_error("index 7 out of range");
}
inline CommandResult query(Session&, const json::Json&) {
    return json::Json{{"ok", true}};
}
inline CommandResult select(Session& s, const json::Json& p) {
    set_selection(s, ids_or_selection(s, p));
    return json::Json{{"ok", true}};
}
// {id}: a new rectangle on the current page.
inline CommandResult create(Session& s, const json::Json&) {
    auto doc = document_mut(s);
    auto id = model::add_new_node(**doc, s.tabs[s.active].page, model::Rectangle{}, "new", 0, 0, 5, 5);
    return json::Json{{"id", *id}, {"ids", json::Json::array({*id})}};
}

// The last field marks a row as a change, which gives it an undo step and a place in the repeat
// memory. test.setX and test.setXQuietly share set_x and differ in that mark.
inline std::vector<CommandRecord> test_commands() {
    std::vector<CommandRecord> out = edit_history_commands();
    out.push_back({"test.setX", "Set x", "{id, x}", set_x, true});
    out.push_back({"test.fail", "Fail", "{}", change_then_fail, true});
    out.push_back({"test.throw", "Throw", "{}", change_then_throw, true});
    out.push_back({"test.query", "Query", "{}", query, false});
    out.push_back({"test.select", "Select", "{ids}", select, false});
    out.push_back({"test.setXQuietly", "Set x quietly", "{id, x}", set_x, false});
    out.push_back({"test.create", "Create", "{}", create, true});
    return out;
}

// One static table for all sessions. They keep its address, so it has to outlive them.
inline const CommandRegistry& test_registry() {
    static const CommandRegistry r(test_commands());
    return r;
}

inline Session test_session(std::size_t rects = 3) {
    Session s = session_with_document(doc_with_rects(rects));
    s.registry = &test_registry();
    return s;
}

}  // namespace brendosta::engine::testing
