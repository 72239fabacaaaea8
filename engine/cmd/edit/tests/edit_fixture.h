/*
 * Builds a document node by node, wraps it in a session, sends commands to the dispatcher and
 * reads the result back from the active tab. DocBuilder edits its document directly; once
 * `session()` has been called, changes to the builder need another call to show up in a session.
 * The functions that return children or positions dereference their lookup unchecked, so they need
 * an id that exists, while `node` may be used to ask whether one does.
 */
#pragma once
// Small documents for the edit module's tests, and runners that hold every command to the house rules:
// results compared as JSON values, and a failed command leaves the snapshot and the undo stack as they
// were.

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "engine/dispatcher.h"
#include "engine/session.h"
#include "model/document.h"
#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::engine::testing {

using json::Json;

// Text layout uses only the built-in fonts in these tests.
class BuiltInFontsOnly : public ::testing::Environment {
  public:
    // Googletest calls this before the first test, so the variable is in place before any test
    // lays out text. The last argument overwrites a value already set.
    void SetUp() override { setenv("BRENDOSTA_NO_SYSTEM_FONTS", "1", 1); }
};

// `doc` must stay declared before `page`, whose initialiser adds the page to it.
struct DocBuilder {
    model::Document doc = model::new_document("Doc");
    NodeId page = model::add_page(doc, "Page 1");

    // Without a parent the node goes directly on the page. A failure is recorded in the running
    // test and gives 0, so building goes on instead of dereferencing an error.
    NodeId add(model::NodeKind kind, std::string name, double x, double y, double w, double h,
               std::optional<NodeId> parent = {}) {
        auto id = model::add_new_node(doc, parent.value_or(page), std::move(kind), std::move(name), x, y, w, h);
        EXPECT_TRUE(id) << (id ? "" : id.error().text());
        return id ? *id : 0;
    }
    NodeId frame(std::string name, double x, double y, double w, double h, std::optional<NodeId> parent = {}) {
        return add(model::Frame{}, std::move(name), x, y, w, h, parent);
    }
    NodeId rect(std::string name, double x, double y, double w = 10, double h = 10,
                std::optional<NodeId> parent = {}) {
        return add(model::Rectangle{}, std::move(name), x, y, w, h, parent);
    }
    NodeId text(std::string name, std::string chars, std::optional<NodeId> parent = {}) {
        model::TextData data;
        data.characters = std::move(chars);
        return add(model::Text(std::move(data)), std::move(name), 0, 0, 100, 20, parent);
    }
    model::Node& node(NodeId id) { return *model::node_mut(doc, id); }

    Session session() {
        // Drops what building left in `touched`, so that the session does not start out with it.
        doc.touched.clear();
        Session s = session_with_document(doc);
        s.tabs[0].page = page;
        return s;
    }
};

inline const model::Document& doc_of(const Session& s) {
    return *s.tabs[s.active].document;
}
inline model::NodeRecord node(const Session& s, NodeId id) {
    return model::node_by_id(doc_of(s), id);
}
// Returned by value, so a list taken before a command can still be compared after it.
inline std::vector<NodeId> children(const Session& s, NodeId id) {
    return model::node_by_id(doc_of(s), id)->children;
}

// Runs the command and expects success.
inline Json run(Session& s, std::string_view id, const Json& params = Json::object()) {
    // A failing command marks the test as failed and gives a null value, but the test carries on.
    auto r = execute_command(s, id, params);
    EXPECT_TRUE(r) << id << ": " << (r ? "" : r.error().text());
    return r ? *r : Json();
}

// Runs the command, expects the error text, and checks that nothing changed.
inline void expect_error(Session& s, std::string_view id, const Json& params, std::string_view text) {
    // Keeping the old snapshot alive makes the address comparison below reliable, as no new
    // document can take its place in memory. A session without tabs has neither snapshot nor undo
    // stack, so those checks are left out.
    const Snapshot before = s.tabs.empty() ? nullptr : s.tabs[s.active].document;
    const std::size_t undo = s.tabs.empty() ? 0 : s.tabs[s.active].history.undo.size();
    auto r = execute_command(s, id, params);
    ASSERT_FALSE(r) << id << " answered " << r->dump();
    EXPECT_EQ(r.error().text(), text) << id;
    if (!s.tabs.empty()) {
        // Compares addresses, not contents: a failed command that stored an equal copy of the
        // document would be caught too.
        EXPECT_EQ(s.tabs[s.active].document.get(), before.get()) << id << " changed the snapshot";
        EXPECT_EQ(s.tabs[s.active].history.undo.size(), undo) << id << " changed the undo stack";
    }
}

// The left edge in page coordinates, whatever the layer's parent is.
inline double page_x(const Session& s, NodeId id) {
    return model::node_page_bounds(doc_of(s), id)->x0;
}
inline double page_y(const Session& s, NodeId id) {
    return model::node_page_bounds(doc_of(s), id)->y0;
}

inline Json ids(std::initializer_list<NodeId> list) {
    Json out = Json::array();
    for (NodeId id : list)
        out.push_back(id);
    return out;
}

}  // namespace brendosta::engine::testing
