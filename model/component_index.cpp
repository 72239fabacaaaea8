#include "model/component_index.h"

#include <memory>

namespace brendosta::model {
namespace {

std::optional<NodeId> main_of(const Node* n) {
    if (!n) return std::nullopt;
    const auto* inst = std::get_if<Instance>(&n->kind);
    if (!inst) return std::nullopt;
    return inst->component;
}

std::optional<NodeId> source_of(const Node* n) {
    if (!n) return std::nullopt;
    return n->source;
}

void file_under(base::PMap<IdSet>& map, NodeId key, NodeId id) {
    if (IdSet* set = map.mutate(key)) {
        set->insert(id);
        return;
    }
    IdSet fresh;
    fresh.insert(id);
    map.insert_or_assign(key, std::make_shared<IdSet>(std::move(fresh)));
}

void unfile(base::PMap<IdSet>& map, NodeId key, NodeId id) {
    const IdSet* now = map.find(key);
    if (!now || !now->contains(id)) return;
    if (now->size() == 1) {
        map.erase(key);
        return;
    }
    map.mutate(key)->erase(id);
}

void move_entry(base::PMap<IdSet>& map, std::optional<NodeId> was, std::optional<NodeId> now, NodeId id) {
    if (was == now) return;
    if (was) unfile(map, *was, id);
    if (now) file_under(map, *now, id);
}

std::vector<NodeId> ids_of(const base::PMap<IdSet>& map, NodeId key) {
    const IdSet* set = map.find(key);
    return set ? set->to_vector() : std::vector<NodeId>{};
}

}  // namespace

void refresh_component_index(Document& doc) {
    ComponentIndex& index = doc.component_index;
    if (index.indexed.same_as(doc.nodes)) return;
    doc.nodes.diff(index.indexed, [&](std::uint64_t id, const Node* now, const Node* was) {
        move_entry(index.by_source, source_of(was), source_of(now), id);
        move_entry(index.by_main, main_of(was), main_of(now), id);
    });
    index.indexed = doc.nodes;
}

ComponentIndex build_component_index(const Document& doc) {
    ComponentIndex index;
    for (const auto& [id, n] : doc.nodes) {
        if (n.source) file_under(index.by_source, *n.source, id);
        if (auto m = main_of(&n)) file_under(index.by_main, *m, id);
    }
    index.indexed = doc.nodes;
    return index;
}

bool same_index_entries(const ComponentIndex& a, const ComponentIndex& b) {
    return a.by_source == b.by_source && a.by_main == b.by_main;
}

std::vector<NodeId> layers_with_source(const Document& doc, NodeId source) {
    return ids_of(doc.component_index.by_source, source);
}

std::vector<NodeId> instances_with_main(const Document& doc, NodeId main) {
    return ids_of(doc.component_index.by_main, main);
}

bool has_layers_with_source(const Document& doc, NodeId source) {
    return doc.component_index.by_source.contains(source);
}

}  // namespace brendosta::model
