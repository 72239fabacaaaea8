#pragma once
// A template session on a fresh document, what its commands were sent, and lookups in built documents.

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/dispatcher.h"
#include "engine/new_file.h"
#include "engine/templates/kit.h"
#include "engine/templates/templates.h"
#include "model/document.h"
#include "model/tree.h"

namespace brendosta::engine::testing {

using json::Json;

inline TemplateSession fresh_template_session() {
    return TemplateSession{session_with_document(new_file_document(std::string("Doc"))), {}};
}

inline const model::Document& doc_of(const TemplateSession& t) {
    return *t.session.tabs[t.session.active].document;
}

// The journal entries from `from` on, as (command, parameters).
inline std::vector<std::pair<std::string, Json>> sent_since(const TemplateSession& t, std::size_t from) {
    std::vector<std::pair<std::string, Json>> out;
    for (std::size_t i = from; i < t.session.journal.size(); ++i)
        out.emplace_back(t.session.journal[i].command, *t.session.journal[i].params);
    return out;
}

template <class T>
T must(EngineResult<T> r) {
    EXPECT_TRUE(r) << (r ? "" : r.error().text());
    if constexpr (std::is_void_v<T>) {
        return;
    } else {
        return r ? *r : T{};
    }
}

inline const model::Node& node_of(const model::Document& doc, NodeId id) {
    static const model::Node kNone{};
    const model::NodeRecord n = model::node_by_id(doc, id);
    EXPECT_TRUE(n) << "no layer " << id;
    return n ? *n : kNone;
}

inline std::vector<std::string> child_names(const model::Document& doc, NodeId id) {
    std::vector<std::string> out;
    for (NodeId c : node_of(doc, id).children)
        out.push_back(node_of(doc, c).name);
    return out;
}

// The first child of `id` with that name (0 when none).
inline NodeId child_named(const model::Document& doc, NodeId id, std::string_view name) {
    for (NodeId c : node_of(doc, id).children)
        if (node_of(doc, c).name == name) return c;
    ADD_FAILURE() << "no child " << name << " under " << node_of(doc, id).name;
    return 0;
}

// Follows a path of child names from `id`.
inline NodeId path_of(const model::Document& doc, NodeId id, std::initializer_list<std::string_view> names) {
    for (std::string_view n : names) {
        if (!id) return 0;
        id = child_named(doc, id, n);
    }
    return id;
}

inline NodeId page_named(const model::Document& doc, std::string_view name) {
    for (NodeId p : doc.pages)
        if (node_of(doc, p).name == name) return p;
    ADD_FAILURE() << "no page " << name;
    return 0;
}

// Every layer under `root` (not itself), depth first.
inline std::vector<NodeId> descendants(const model::Document& doc, NodeId root) {
    std::vector<NodeId> out, stack(node_of(doc, root).children.rbegin(), node_of(doc, root).children.rend());
    while (!stack.empty()) {
        NodeId id = stack.back();
        stack.pop_back();
        out.push_back(id);
        const auto& kids = node_of(doc, id).children;
        stack.insert(stack.end(), kids.rbegin(), kids.rend());
    }
    return out;
}

inline std::size_t styles_of_kind(const model::Document& doc, std::size_t kind) {
    std::size_t n = 0;
    for (const model::Style& s : doc.styles)
        n += s.kind.index() == kind;
    return n;
}

// The template's finished document on a mid-grey background, built once per test program: every build
// issues a few hundred commands.
inline model::Document built(std::string_view id) {
    static std::map<std::string, model::Document, std::less<>> cache;
    if (auto it = cache.find(id); it != cache.end()) return it->second;
    const TemplateInfo* row = find_template(id);
    EXPECT_NE(row, nullptr) << id;
    if (!row) return {};
    auto doc = build_template(*row, model::Color{0.5f, 0.5f, 0.5f, 1});
    EXPECT_TRUE(doc) << id << ": " << (doc ? "" : doc.error().text());
    if (!doc) return {};
    return cache.emplace(std::string(id), *doc).first->second;
}

// The commands the template's builder issued, from one build per test program.
inline const std::vector<JournalEntry>& journal_of(std::string_view id) {
    static std::map<std::string, std::vector<JournalEntry>, std::less<>> cache;
    if (auto it = cache.find(id); it != cache.end()) return it->second;
    TemplateSession t = fresh_template_session();
    auto r = find_template(id)->builder(t);
    EXPECT_TRUE(r) << id << ": " << (r ? "" : r.error().text());
    const auto& journal = t.session.journal;
    return cache.emplace(std::string(id), std::vector<JournalEntry>(journal.begin(), journal.end()))
        .first->second;
}

}  // namespace brendosta::engine::testing
