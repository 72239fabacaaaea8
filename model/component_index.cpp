/*
 * Keeps two reverse maps on the document: from a source to the layers that name it, and from a
 * main to the instances that use it. A refresh compares the node map last indexed with the present
 * one and moves just the entries of changed records, while a build walks every node. The readers
 * answer from the maps as they stand, so after a change to the nodes a refresh has to come before
 * they are asked.
 */
#include "model/component_index.h"

#include <atomic>
#include <memory>
#include <vector>

namespace brendosta::model {
namespace {

// Relaxed order is enough for this tally, as no other data depends on it.
std::atomic<std::uint64_t> scratch_builds{0};

std::optional<NodeId> main_of(const Node* n) {
    if (!n) return std::nullopt;
    const auto* inst = std::get_if<Instance>(&n->kind);
    if (!inst) return std::nullopt;
    return inst->component;
}

// Null stands for a record that does not exist, so added and deleted layers take the same path as
// edited ones.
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

// A key goes with its last id, so no empty set is left behind; has_layers_with_source relies on
// this when it merely tests for the key.
void unfile(base::PMap<IdSet>& map, NodeId key, NodeId id) {
    const IdSet* now = map.find(key);
    if (!now || !now->contains(id)) return;
    if (now->size() == 1) {
        map.erase(key);
        return;
    }
    map.mutate(key)->erase(id);
}

// A layer whose source goes from 5 to 7 leaves set 5 and joins set 7. Equal keys return at once,
// so edits to other properties leave the map alone.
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
    // Never indexed: one walk of the records instead of gathering every record as a change first (at a
    // million layers the gathered changes alone take some 50 MB).
    if (index.indexed.empty() && index.by_source.empty() && index.by_main.empty()) {
        index = build_component_index(doc);
        return;
    }
    // The changed records lie apart in memory, two for each layer: they are gathered first, then read with
    // those a few entries on asked for ahead, so that the loads overlap.
    struct Change {
        std::uint64_t id;
        const Node* now;
        const Node* was;
    };
    std::vector<Change> changes;
    doc.nodes.diff(index.indexed, [&](std::uint64_t id, const Node* now, const Node* was) {
        changes.push_back({id, now, was});
    });
    constexpr std::size_t kAhead = 8;
    auto prefetch = [](const Node* n) {
        if (n == nullptr) return;
        // The first and the last byte are asked for, since the kind may span more than one cache
        // line.
        __builtin_prefetch(&n->kind);
        __builtin_prefetch(reinterpret_cast<const char*>(&n->kind) + sizeof(n->kind) - 1);
        __builtin_prefetch(&n->source);
    };
    for (std::size_t i = 0; i < changes.size(); ++i) {
        if (i + kAhead < changes.size()) {
            prefetch(changes[i + kAhead].now);
            prefetch(changes[i + kAhead].was);
        }
        const Change& c = changes[i];
        move_entry(index.by_source, source_of(c.was), source_of(c.now), c.id);
        move_entry(index.by_main, main_of(c.was), main_of(c.now), c.id);
    }
    // Comes last, because the diff needs the old map and the gathered `was` pointers lead into its
    // records.
    index.indexed = doc.nodes;
}

ComponentIndex build_component_index(const Document& doc) {
    scratch_builds.fetch_add(1, std::memory_order_relaxed);
    ComponentIndex index;
    for (const auto& [id, n] : doc.nodes) {
        if (n.source) file_under(index.by_source, *n.source, id);
        if (auto m = main_of(&n)) file_under(index.by_main, *m, id);
    }
    index.indexed = doc.nodes;
    return index;
}

std::uint64_t component_index_builds() {
    return scratch_builds.load(std::memory_order_relaxed);
}

bool filed_in_index(const Node& n) {
    return source_of(&n).has_value() || main_of(&n).has_value();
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
