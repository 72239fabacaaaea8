/*
 * Carries the library components that pasted layers depend on from a source document into a
 * target, then points the pasted layers at them. link_pasted_layers collects the components the
 * pasted instances need, finds or makes counterparts in the target where it can, and rewrites main
 * components, swap properties and source links. sync_library_components copies components that
 * came from libraries, and can also relink layers itself. The id maps tie the steps together: they
 * run from source layer ids to target layer ids.
 */
#include "engine/library/paste_links.h"

#include <algorithm>

#include "engine/library/import.h"
#include "engine/library/publish.h"
#include "engine/params/doc_errors.h"
#include "engine/params/params.h"
#include "model/tree.h"

namespace brendosta::engine {

using model::Document;
using model::Node;
using model::NodeId;

namespace {

const model::Component* component_of(const Document& doc, NodeId id) {
    const Node* n = doc.nodes.find(id);
    return n ? std::get_if<model::Component>(&n->kind) : nullptr;
}

// An id present in both maps resolves through the first one, so the order of the arguments sets
// the priority.
std::optional<NodeId> look_up(NodeId id, const model::IdMap& first, const model::IdMap& second) {
    if (auto it = first.find(id); it != first.end()) return it->second;
    if (auto it = second.find(id); it != second.end()) return it->second;
    return std::nullopt;
}

}  // namespace

EngineResult<model::IdMap> sync_library_components(Document& target, const Document& source,
                                                   const model::IdMap& layers,
                                                   const std::optional<std::set<NodeId>>& filter) {
    model::IdMap map;
    std::vector<const model::ImportedComponent*> remembered;
    for (const model::ImportedComponent& p : source.libraries->components) {
        // A record whose root layer is gone from the source is skipped. Without a filter the
        // remaining records all take part, while an empty filter set lets none through.
        if (!model::contains_node(source, p.root) || (filter && !filter->contains(p.root))) continue;
        // A target that already holds the same library component is reused, provided its root
        // layer still exists there; library and key together identify it.
        const model::ImportedComponent* q = nullptr;
        for (const model::ImportedComponent& r : target.libraries->components)
            if (r.library == p.library && r.key == p.key && model::contains_node(target, r.root)) {
                q = &r;
                break;
            }
        if (q) {
            // Both records key their ids by the library's own layer id, which joins the two
            // copies: 7 to 20 in the source and 7 to 55 in the target gives 20 to 55. Layers that
            // only one side has stay unmapped.
            for (const auto& [k, s] : p.ids)
                if (auto it = q->ids.find(k); it != q->ids.end()) map[s] = it->second;
        } else {
            remembered.push_back(&p);
        }
    }
    // Ids are taken for all the subtrees before any layer is copied, so references between these
    // components can be rewritten whichever is inserted first.
    for (const model::ImportedComponent* p : remembered)
        for (NodeId id : model::node_and_descendants(source, p->root))
            if (!map.contains(id)) map[id] = model::take_new_id(target);
    if (!remembered.empty()) {
        const NodeId page = model::library_components_page(target);
        std::vector<model::ImportedComponent> records;
        for (const model::ImportedComponent* p : remembered) {
            std::vector<Node> copies;
            for (NodeId id : model::node_and_descendants(source, p->root))
                if (auto n = model::copy_of_node(source, id)) {
                    rewrite_copied_layer(*n, source, map, nullptr, nullptr, nullptr);
                    copies.push_back(std::move(*n));
                }
            if (copies.empty()) continue;
            auto inserted = from_doc(model::insert_subtree(target, std::move(copies), map, p->root, page));
            if (!inserted) return fail(inserted.error());
            model::ImportedComponent rec{p->library, p->key, *inserted, p->version, {}};
            // The new record keeps the library-side keys and swaps the source ids for target ids,
            // so that a later sync can find this copy and reuse it.
            for (const auto& [k, s] : p->ids)
                if (auto it = map.find(s); it != map.end()) rec.ids[k] = it->second;
            records.push_back(std::move(rec));
        }
        auto& list = model::libraries_mut(target).components;
        list.insert(list.end(), records.begin(), records.end());
    }
    for (const auto& [old, now] : layers) {
        const Node* from = source.nodes.find(old);
        if (!from) continue;
        std::optional<NodeId> main, link;
        if (const auto* inst = std::get_if<model::Instance>(&from->kind))
            if (auto it = map.find(inst->component); it != map.end()) main = it->second;
        if (from->source)
            if (auto it = map.find(*from->source); it != map.end()) link = it->second;
        if ((!main && !link) || !model::contains_node(target, now)) continue;
        Node* w = model::node_mut(target, now);
        if (main)
            if (auto* inst = std::get_if<model::Instance>(&w->kind)) inst->component = *main;
        if (link) w->source = *link;
    }
    return map;
}

EngineResult<PastedLinks> link_pasted_layers(Document& target, const Document& source,
                                             const std::optional<std::string>& source_path,
                                             const model::IdMap& pasted) {
    std::set<NodeId> needed;
    for (const auto& [old, now] : pasted) {
        const Node* n = source.nodes.find(old);
        const auto* inst = n ? std::get_if<model::Instance>(&n->kind) : nullptr;
        if (!inst) continue;
        needed.insert(inst->component);
        if (const model::Component* main = component_of(source, inst->component))
            for (const auto& [name, def] : main->props) {
                if (!std::holds_alternative<model::PropInstanceSwap>(def)) continue;
                if (auto it = inst->props.find(name); it != inst->props.end())
                    if (auto id = value_as_node_id(it->second.get())) needed.insert(*id);
            }
    }
    std::vector<NodeId> on_hidden, outside;
    // Components on the source's library page are matched through their import records below; the
    // rest can be reached only through the source's own published library.
    for (NodeId id : needed)
        (model::in_library_components_page(source, id) ? on_hidden : outside).push_back(id);

    model::IdMap components;
    const std::optional<std::string> own =
        target.published_library ? std::optional<std::string>(target.published_library->manifest.id)
                                 : std::nullopt;
    std::set<NodeId> filter;
    for (NodeId c : component_closure(source, on_hidden)) {
        const model::ImportedComponent* r = nullptr;
        for (const model::ImportedComponent& p : source.libraries->components)
            if (p.root == c) {
                r = &p;
                break;
            }
        if (!r) continue;
        // The component came from the library this target publishes, so its layers map straight to
        // the library-side ids and no copy is made. Layers that no longer exist in the target stay
        // unmapped.
        if (own && r->library == *own) {
            for (const auto& [k, s] : r->ids)
                if (model::contains_node(target, k)) components[s] = k;
            continue;
        }
        filter.insert(c);
        const auto& enabled = target.libraries->enabled;
        if (std::none_of(enabled.begin(), enabled.end(),
                         [&](const model::LibraryLink& l) { return l.id == r->library; }))
            for (const model::LibraryLink& l : source.libraries->enabled)
                if (l.id == r->library) {
                    model::libraries_mut(target).enabled.push_back(l);
                    break;
                }
    }
    if (!filter.empty()) {
        // The layer map is empty because the loop at the end relinks the pasted layers, with all
        // the mappings gathered here at hand.
        auto synced = sync_library_components(target, source, {}, filter);
        if (!synced) return fail(synced.error());
        // insert does not overwrite, so mappings to the target's own originals win over synced
        // ones.
        components.insert(synced->begin(), synced->end());
    }
    // The source's own components are taken from its published document rather than its current
    // layers, so one missing from the publication is left out. Nothing is imported when the target
    // publishes the same library.
    if (const auto& p = source.published_library; p && p->document && (!own || *own != p->manifest.id)) {
        std::vector<NodeId> ids;
        for (NodeId id : outside)
            if (model::contains_node(*p->document, id) &&
                std::any_of(p->manifest.components.begin(), p->manifest.components.end(),
                            [&](const model::LibraryAsset& a) { return a.id == id; }))
                ids.push_back(id);
        if (!ids.empty()) {
            auto imported = import_library_components(target, *p, ids, false);
            if (!imported) return fail(imported.error());
            components.insert(imported->begin(), imported->end());
            const auto& enabled = target.libraries->enabled;
            // A link needs an address, so without source_path the components are imported but no
            // library is enabled.
            if (source_path && std::none_of(enabled.begin(), enabled.end(), [&](const model::LibraryLink& l) {
                    return l.id == p->manifest.id;
                }))
                model::libraries_mut(target).enabled.push_back(
                    {p->manifest.id, p->manifest.name, *source_path, p->manifest.version});
        }
    }

    PastedLinks linked;
    if (components.empty()) return linked;
    for (const auto& [old, now] : pasted) {
        const Node* from = source.nodes.find(old);
        if (!from || !model::contains_node(target, now)) continue;
        std::optional<NodeId> link;
        if (from->source)
            if (auto it = components.find(*from->source); it != components.end()) link = it->second;
        const auto* inst = std::get_if<model::Instance>(&from->kind);
        std::optional<model::Instance> rebuilt;
        if (inst) {
            // A main component pasted along with the instance takes priority: with 12 to 40 in
            // pasted and 12 to 90 in components, the instance uses 40. The contains check limits
            // this to components handled above.
            if (auto main = look_up(inst->component, pasted, components);
                main && components.contains(inst->component)) {
                // Starts from the source instance, whose swap properties still hold source ids,
                // the keys of both maps. A swap value found in neither map keeps its source value.
                rebuilt = *inst;
                rebuilt->component = *main;
                if (const model::Component* def = component_of(source, inst->component))
                    for (const auto& [name, d] : def->props) {
                        if (!std::holds_alternative<model::PropInstanceSwap>(d)) continue;
                        auto it = rebuilt->props.find(name);
                        if (it == rebuilt->props.end()) continue;
                        if (auto id = value_as_node_id(it->second.get()))
                            if (auto found = look_up(*id, pasted, components))
                                it->second = model::PropValue(brendosta::json::Json(*found));
                    }
            }
        }
        if (!link && !rebuilt) continue;
        Node* w = model::node_mut(target, now);
        if (link) {
            w->source = *link;
            linked.sources.insert(now);
        }
        // The results name target layers, and mains takes in only those that are still instances
        // there.
        if (rebuilt && std::holds_alternative<model::Instance>(w->kind)) {
            linked.mains.insert(now);
            w->kind = std::move(*rebuilt);
        }
    }
    return linked;
}

}  // namespace brendosta::engine
