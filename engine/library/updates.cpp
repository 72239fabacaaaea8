#include "engine/library/updates.h"

#include <algorithm>
#include <map>

#include "engine/support/doc_errors.h"
#include "engine/support/layer_queries.h"
#include "engine/sync/extended_collections.h"

namespace brendosta::engine {

using model::Document;
using model::Node;
using model::NodeId;

namespace {

constexpr std::size_t kMaxWalk = 10000;

template <class Entry>
const Entry* entry_with_id(const std::vector<Entry>& list, std::string_view id) {
    for (const Entry& e : list)
        if (e.id == id) return &e;
    return nullptr;
}

// The copy roots of the library whose subtrees hold the layer, nearest first; none when the walk is
// longer than it may be (the layer then counts as outside every copy).
std::optional<NodeId> copy_holding(const Document& doc, NodeId id, const std::set<NodeId>& roots, bool& too_long) {
    std::optional<NodeId> at = id;
    for (std::size_t steps = 0; at; ++steps) {
        if (steps >= kMaxWalk) {
            too_long = true;
            return std::nullopt;
        }
        if (roots.contains(*at)) return *at;
        const Node* n = doc.nodes.find(*at);
        if (!n) return std::nullopt;
        at = n->parent;
    }
    return std::nullopt;
}

void collect_layer_styles(const Node& n, TextSet& out) {
    const model::StyleRefs& refs = *n.styles;
    for (const auto* slot : {&refs.fill, &refs.stroke, &refs.effect, &refs.grid, &refs.text})
        if (*slot) out.insert(**slot);
    if (const auto* text = std::get_if<model::Text>(&n.kind)) {
        if ((*text)->style.style_id) out.insert(*(*text)->style.style_id);
        for (const model::StyleRun& run : (*text)->runs)
            if (run.style.style_id) out.insert(*run.style.style_id);
    }
}

}  // namespace

TextSet published_variable_ids(const model::PublishedLibrary& library) {
    TextSet out;
    for (const model::LibraryVariable& v : library.manifest.variables)
        if (v.published) out.insert(v.id);
    return out;
}

LibraryUpdates library_updates(const Document& doc, const model::PublishedLibrary& library) {
    const model::LibraryManifest& m = library.manifest;
    const model::Libraries& libs = *doc.libraries;
    LibraryUpdates out;
    for (const model::ImportedComponent& c : libs.components) {
        if (c.library != m.id || !model::contains_node(doc, c.root)) continue;
        auto it = std::find_if(m.components.begin(), m.components.end(),
                               [&](const model::LibraryAsset& a) { return a.id == c.key; });
        if (it != m.components.end() && it->version > c.version) out.components.push_back(c);
    }
    auto newer = [&](const auto& records, const auto& entries, auto&& exists, auto& list) {
        for (const model::ImportedRecord& r : records) {
            if (r.library != m.id || !exists(r.local)) continue;
            const auto* e = entry_with_id(entries, r.key);
            if (e && e->version > r.version) list.push_back(r);
        }
    };
    newer(libs.styles, m.styles, [&](const std::string& id) { return doc.styles.contains(id); }, out.styles);
    newer(libs.collections, m.collections,
          [&](const std::string& id) { return doc.variables.collections.contains(id); }, out.collections);
    newer(libs.variables, m.variables,
          [&](const std::string& id) { return doc.variables.variables.contains(id); }, out.variables);

    TextSet extended;
    for (const model::ImportedRecord& r : libs.collections) {
        if (r.library != m.id) continue;
        for (const model::Collection& c : doc.variables.collections)
            if (c.extends == r.local) extended.insert(r.key);
    }
    if (!extended.empty() && library.document) {
        const TextSet published = published_variable_ids(library);
        for (const model::Variable& v : library.document->variables.variables) {
            if (!published.contains(v.id) || !extended.contains(v.collection)) continue;
            bool have = std::any_of(libs.variables.begin(), libs.variables.end(), [&](const model::ImportedRecord& r) {
                return r.library == m.id && r.key == v.id && model::variable_by_id_or_name(doc.variables, r.local);
            });
            if (!have) out.variables.push_back({m.id, v.id, "", 0});
        }
    }
    return out;
}

EngineResult<LibraryUpdates> accept_library_updates(Document& doc, const model::PublishedLibrary& library) {
    LibraryUpdates updates = library_updates(doc, library);
    if (!updates.components.empty()) {
        std::vector<NodeId> keys;
        for (const auto& c : updates.components)
            keys.push_back(c.key);
        auto done = import_library_components(doc, library, keys, true);
        if (!done) return fail(done.error());
    }
    if (!updates.styles.empty()) {
        TextSet keys;
        for (const auto& r : updates.styles)
            keys.insert(r.key);
        auto done = import_library_styles(doc, library, keys, true);
        if (!done) return fail(done.error());
    }
    if (!updates.collections.empty() || !updates.variables.empty()) {
        TextSet vars, cols;
        for (const auto& r : updates.variables)
            vars.insert(r.key);
        for (const auto& r : updates.collections)
            cols.insert(r.key);
        auto done = import_library_variables(doc, library, vars, cols, true);
        if (!done) return fail(done.error());
    }
    sync_extended_collections(doc);
    const model::LibraryManifest& m = library.manifest;
    for (const model::LibraryLink& l : doc.libraries->enabled)
        if (l.id == m.id) {
            if (l.version != m.version || l.name != m.name) {
                model::Libraries& libs = model::libraries_mut(doc);
                for (model::LibraryLink& w : libs.enabled)
                    if (w.id == m.id) {
                        w.version = m.version;
                        w.name = m.name;
                        break;
                    }
            }
            break;
        }
    auto dropped = drop_unused_library_copies(doc, m.id);
    if (!dropped) return fail(dropped.error());
    return updates;
}

EngineResult<void> drop_unused_library_copies(Document& doc, std::string_view library) {
    // Components: which copies are reached from outside every copy of the library, through the uses of
    // one copy by another. The graph is built once.
    std::set<NodeId> roots;
    for (const model::ImportedComponent& c : doc.libraries->components)
        if (c.library == library) roots.insert(c.root);
    std::set<NodeId> live;
    if (!roots.empty()) {
        std::map<NodeId, std::set<NodeId>> uses;  // copy -> copies its layers show
        std::vector<NodeId> work;
        for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it) {
            const auto* inst = std::get_if<model::Instance>(&it.value().kind);
            if (!inst) continue;
            auto outer = outermost_component(doc, inst->component);
            if (!outer || !roots.contains(*outer)) continue;
            bool too_long = false;
            auto holder = copy_holding(doc, it.key(), roots, too_long);
            if (holder == *outer) continue;  // inside the copy it shows
            if (holder)
                uses[*holder].insert(*outer);
            else
                work.push_back(*outer);
        }
        while (!work.empty()) {
            NodeId r = work.back();
            work.pop_back();
            if (!live.insert(r).second) continue;
            for (NodeId next : uses[r])
                work.push_back(next);
        }
        for (NodeId r : roots) {
            if (live.contains(r) || !model::contains_node(doc, r) || !model::in_library_components_page(doc, r))
                continue;
            auto done = from_doc(model::delete_node(doc, r));
            if (!done) return fail(done.error());
        }
        bool any = std::any_of(doc.libraries->components.begin(), doc.libraries->components.end(),
                               [&](const model::ImportedComponent& c) { return c.library == library && !live.contains(c.root); });
        if (any)
            std::erase_if(model::libraries_mut(doc).components, [&](const model::ImportedComponent& c) {
                return c.library == library && !live.contains(c.root);
            });
    }

    TextSet used_styles, bound, moded;
    for (auto it = doc.nodes.begin(); it != doc.nodes.end(); ++it) {
        const Node& n = it.value();
        collect_layer_styles(n, used_styles);
        for (const auto& [field, var] : *n.bound)
            bound.insert(var);
        for (const auto& [collection, mode] : *n.var_modes)
            moded.insert(collection);
    }
    auto drop_records = [&](std::vector<model::ImportedRecord> model::Libraries::*list, auto&& in_use,
                            auto&& remove) {
        std::vector<std::string> unused;
        for (const model::ImportedRecord& r : (*doc.libraries).*list)
            if (r.library == library && !in_use(r.local)) unused.push_back(r.local);
        if (unused.empty()) return;
        for (const std::string& id : unused)
            remove(id);
        std::erase_if(model::libraries_mut(doc).*list, [&](const model::ImportedRecord& r) {
            return r.library == library && std::find(unused.begin(), unused.end(), r.local) != unused.end();
        });
    };
    drop_records(
        &model::Libraries::styles, [&](const std::string& id) { return used_styles.contains(id); },
        [&](const std::string& id) {
            std::vector<model::Style> kept;
            for (const model::Style& st : doc.styles)
                if (st.id != id) kept.push_back(st);
            doc.styles.assign(std::move(kept));
        });

    // Variables: bound on layers or styles, or named by another variable; closed over aliases.
    std::vector<std::string> refs(bound.begin(), bound.end());
    for (const model::Style& st : doc.styles)
        for (const auto& [field, var] : st.bound)
            refs.push_back(var);
    for (const model::Variable& v : doc.variables.variables) {
        if (v.extends) refs.push_back(*v.extends);
        for (const auto& [mode, value] : v.values)
            if (const auto* alias = std::get_if<model::AliasValue>(&value)) refs.push_back(alias->value);
    }
    const TextSet used_vars = variable_closure(doc.variables, refs);
    drop_records(
        &model::Libraries::variables, [&](const std::string& id) { return used_vars.contains(id); },
        [&](const std::string& id) {
            std::vector<model::Variable> kept;
            for (const model::Variable& v : doc.variables.variables)
                if (v.id != id) kept.push_back(v);
            doc.variables.variables.assign(std::move(kept));
        });

    TextSet used_collections = moded;
    for (const model::Variable& v : doc.variables.variables)
        used_collections.insert(v.collection);
    for (const model::Collection& c : doc.variables.collections)
        if (c.extends) used_collections.insert(*c.extends);
    drop_records(
        &model::Libraries::collections, [&](const std::string& id) { return used_collections.contains(id); },
        [&](const std::string& id) {
            std::vector<model::Collection> kept;
            for (const model::Collection& c : doc.variables.collections)
                if (c.id != id) kept.push_back(c);
            doc.variables.collections.assign(std::move(kept));
        });
    return {};
}

}  // namespace brendosta::engine
