#include "engine/cmd/proto/player_runtime.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>

#include "base/id_table.h"
#include "engine/cmd/proto/flow_commands.h"
#include "engine/instance_rules.h"
#include "engine/params/paint_params.h"
#include "engine/params/params.h"
#include "engine/sync/style_apply.h"
#include "engine/sync/variable_apply.h"
#include "engine/values/variable_edits.h"
#include "json/print.h"
#include "model/node_geometry.h"
#include "model/outlines.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

model::VariableType value_type(const model::VariableValue& v) {
    return static_cast<model::VariableType>(v.index());
}

// Bound variables applied again to every layer, then the styles the layers link.
void reapply_variables(model::Document& doc, const model::Document& previous) {
    apply_bound_variables_to_all(doc);
    std::vector<NodeId> all;
    all.reserve(doc.nodes.size());
    for (const auto& [id, node] : doc.nodes)
        all.push_back(id);
    document_resource_copy(doc, previous, all);
}

// The interactions of one component set's variants (or of a lone main component), sorted by hash, and
// their hashes in an open table: an instance's own interaction is nearly always in none of them, and
// one probe says so.
struct VariantInteractions {
    std::vector<model::NodeRecord> held;  // keeps the records the pointers point into
    std::vector<std::pair<std::uint32_t, const model::Interaction*>> by_hash;
    std::vector<std::uint32_t> hashes;  // a power of two long, 0 for a free slot (no hash is 0)

    void index() {
        std::size_t size = 8;
        while (size < 2 * by_hash.size())
            size *= 2;
        hashes.assign(size, 0);
        for (const auto& [h, interaction] : by_hash) {
            std::size_t at = h & (size - 1);
            while (hashes[at] != 0 && hashes[at] != h)
                at = (at + 1) & (size - 1);
            hashes[at] = h;
        }
    }

    // Whether list[i] equals an interaction of a variant.
    bool contains(const model::InteractionList& list, std::size_t i) const {
        const std::uint32_t h = list.hash_at(i);
        const std::size_t mask = hashes.size() - 1;
        for (std::size_t at = h & mask;; at = (at + 1) & mask) {
            if (hashes[at] == 0) return false;
            if (hashes[at] == h) break;
        }
        auto it = std::lower_bound(by_hash.begin(), by_hash.end(), h,
                                   [](const auto& entry, std::uint32_t key) { return entry.first < key; });
        for (; it != by_hash.end() && it->first == h; ++it)
            if (*it->second == list[i]) return true;
        return false;
    }
};

VariantInteractions variant_interactions(const model::Document& doc, NodeId set, bool is_set) {
    VariantInteractions out;
    std::vector<NodeId> variants;
    if (is_set) {
        if (const model::Node* n = doc.nodes.find(set)) variants = n->children;
    } else {
        variants.push_back(set);
    }
    for (NodeId id : variants) {
        model::NodeRecord record = model::node_by_id(doc, id);
        if (!record) continue;
        const model::InteractionList& list = record->interactions;
        for (std::size_t i = 0; i < list.size(); ++i)
            out.by_hash.emplace_back(list.hash_at(i), &list[i]);
        out.held.push_back(std::move(record));
    }
    std::sort(out.by_hash.begin(), out.by_hash.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    out.index();
    return out;
}

bool is_component_set(const model::Document& doc, std::optional<NodeId> id) {
    if (!id) return false;
    const model::Node* n = doc.nodes.find(*id);
    return n && model::is_kind<model::ComponentSet>(n->kind);
}

// The instance's main component's parent when that is a component set.
std::optional<NodeId> instance_set(const model::Document& doc, NodeId id) {
    const model::Node* n = doc.nodes.find(id);
    if (!n) return std::nullopt;
    const auto* instance = std::get_if<model::Instance>(&n->kind);
    if (!instance) return std::nullopt;
    const model::Node* main = doc.nodes.find(instance->component);
    if (!main || !is_component_set(doc, main->parent)) return std::nullopt;
    return main->parent;
}

}  // namespace

std::optional<model::VariableValue> value_for_type(model::VariableType type, const json::Json& value) {
    switch (type) {
        case model::VariableType::color:
            if (auto c = color_value(value)) return model::ColorValue{*c};
            return std::nullopt;
        case model::VariableType::number:
            if (value.is_number() || value.is_string())
                if (auto n = value_as_number(value); n && std::isfinite(*n)) return model::NumberValue{*n};
            return std::nullopt;
        case model::VariableType::string:
            if (value.is_string()) return model::StringValue{value.get<std::string>()};
            if (value.is_boolean() || value.is_number())
                return model::StringValue{json::json_to_compact_text(value)};
            return std::nullopt;
        case model::VariableType::boolean:
            if (value.is_boolean()) return model::BooleanValue{value.get<bool>()};
            if (value.is_number()) return model::BooleanValue{value.get<double>() != 0};
            if (value.is_string()) return model::BooleanValue{value.get<std::string>() == "true"};
            return std::nullopt;
    }
    return std::nullopt;
}

bool run_set_variable(model::Document& doc, NodeId layer, std::string_view variable,
                      const json::Json& literal, const std::optional<model::Expr>& expr) {
    auto at = variable_index(doc.variables, variable);
    if (!at) return false;
    const model::Variable& v = doc.variables.variables.nth(*at);
    std::optional<model::VariableValue> value;
    if (expr) {
        value = model::eval_expr(*expr, doc.variables, model::modes_at_node(doc, layer));
        if (!value) return false;
        const model::VariableType got = value_type(*value);
        if (v.resolved_type == model::VariableType::string &&
            (got == model::VariableType::number || got == model::VariableType::boolean))
            value = model::StringValue{model::format_variable_value(*value)};
        else if (got != v.resolved_type)
            return false;
    } else {
        value = value_for_type(v.resolved_type, literal);
        if (!value) return false;
    }
    const model::Document previous = doc;
    model::Variable* target = doc.variables.variables.mutate_nth(*at);
    for (auto& [mode, stored] : target->values)
        stored = *value;
    reapply_variables(doc, previous);
    return true;
}

bool run_set_variable_mode(model::Document& doc, NodeId frame, std::string_view collection,
                           std::string_view mode) {
    const model::Collection* c = model::collection_by_id_or_name(doc.variables, collection);
    if (!c) return false;
    const model::Mode* m = model::mode_by_id_or_name(*c, mode);
    if (!m) return false;
    const std::string collection_id = c->id;
    const std::string mode_id = m->id;
    std::optional<NodeId> page;
    NodeId at = frame;
    for (std::size_t steps = 0; steps <= model::kMaxUpSteps; ++steps) {
        const model::Node* n = doc.nodes.find(at);
        if (!n) break;
        if (model::is_kind<model::Page>(n->kind)) {
            page = at;
            break;
        }
        if (!n->parent) break;
        at = *n->parent;
    }
    if (!page) return false;
    std::vector<NodeId> layers;
    for (NodeId child : doc.nodes.find(*page)->children)
        if (const model::Node* n = doc.nodes.find(child); n && n->var_modes->contains(collection_id))
            layers.push_back(child);
    layers.push_back(*page);
    const model::Document previous = doc;
    for (NodeId id : layers) {
        model::Node* n = model::node_mut(doc, id);
        auto modes = *n->var_modes;
        modes[collection_id] = mode_id;
        n->var_modes = std::move(modes);
    }
    reapply_variables(doc, previous);
    return true;
}

std::vector<model::Action> conditional_branch(const model::Document& doc, NodeId layer,
                                              const std::vector<model::ConditionalBlock>& blocks,
                                              int nesting) {
    if (nesting >= kMaxPlayedConditionals) return {};
    const model::ChosenModes modes = model::modes_at_node(doc, layer);
    const std::vector<model::Action>* chosen = model::choose_conditional_branch(blocks, doc.variables, modes);
    return chosen ? *chosen : std::vector<model::Action>{};
}

std::optional<NodeId> navigation_frame(const model::Document& doc, NodeId dest,
                                       const SectionFrames& section_frames) {
    const model::Node* n = doc.nodes.find(dest);
    if (!n) return std::nullopt;
    if (!model::is_kind<model::Section>(n->kind)) return top_level_frame_of(doc, dest).value_or(dest);
    if (auto it = section_frames.find(dest); it != section_frames.end() && doc.nodes.contains(it->second)) {
        NodeId at = it->second;
        for (std::size_t steps = 0; steps < model::kMaxAncestors; ++steps) {
            if (at == dest) return it->second;
            const model::Node* a = doc.nodes.find(at);
            if (!a || !a->parent) break;
            at = *a->parent;
        }
    }
    const std::vector<NodeId> frames = model::top_level_frames(doc, dest);
    if (frames.empty()) return std::nullopt;
    return frames.front();
}

void remember_section_frames(const model::Document& doc, NodeId frame, SectionFrames& section_frames) {
    for (NodeId a : model::ancestor_ids(doc, frame))
        if (const model::Node* n = doc.nodes.find(a); n && model::is_kind<model::Section>(n->kind))
            section_frames[a] = frame;
}

std::optional<NodeId> change_to_instance(const model::Document& doc, NodeId layer, NodeId dest) {
    const model::Node* d = doc.nodes.find(dest);
    if (d && is_component_set(doc, d->parent)) {
        const NodeId set = *d->parent;
        if (instance_set(doc, layer) == set) return layer;
        for (NodeId a : model::ancestor_ids(doc, layer))
            if (instance_set(doc, a) == set) return a;
    }
    return enclosing_instance_or_self(doc, layer);
}

namespace {

// One refresh's reading of the document: each main component's record with its set's variant
// interactions, found once, and the ids those readings came from.
class InteractionRefresh {
  public:
    explicit InteractionRefresh(const model::Document& doc) : doc_(doc) {}

    // The instance's interactions when they are not yet its main's followed by its own.
    std::optional<std::vector<model::Interaction>> next_for(const model::Node& node) {
        const auto* instance = std::get_if<model::Instance>(&node.kind);
        if (!instance) return std::nullopt;
        const MainEntry& entry = entry_for(instance->component);
        if (!entry.main) return std::nullopt;
        const model::InteractionList& now = node.interactions;
        const model::InteractionList& inherited = entry.inherited;
        // Already in order when it starts with the main's list and the rest are the instance's own.
        bool settled = now.starts_with(inherited);
        for (std::size_t i = inherited.size(); settled && i < now.size(); ++i)
            settled = !entry.variants->contains(now, i);
        if (settled) return std::nullopt;
        std::vector<model::Interaction> next = inherited.items();
        for (std::size_t i = 0; i < now.size(); ++i)
            if (!entry.variants->contains(now, i)) next.push_back(now[i]);
        if (now == next) return std::nullopt;
        return next;
    }

    // Every id whose record a result read besides the instance's own: the mains (also missing ones),
    // their parents and their sets' variants.
    std::vector<NodeId>& read_ids() { return read_ids_; }

  private:
    // Per main component: its record, the interactions of its set's variants (null when missing) and
    // its own list, shared here so that checking an instance does not read the main's record.
    struct MainEntry {
        const model::Node* main = nullptr;
        const VariantInteractions* variants = nullptr;
        model::InteractionList inherited;
    };

    const MainEntry& entry_for(NodeId component) {
        if (last_ && component == last_component_) return *last_;
        last_component_ = component;
        if (const MainEntry* known = mains_.find(component)) return *(last_ = known);
        read_ids_.push_back(component);
        MainEntry entry;
        if (const model::Node* main = doc_.nodes.find(component)) {
            if (main->parent) read_ids_.push_back(*main->parent);
            const bool in_set = is_component_set(doc_, main->parent);
            const NodeId key = in_set ? *main->parent : component;
            auto set = sets_.find(key);
            if (set == sets_.end()) {
                set = sets_.emplace(key, variant_interactions(doc_, key, in_set)).first;
                if (in_set)
                    for (NodeId variant : doc_.nodes.find(key)->children)
                        read_ids_.push_back(variant);
            }
            entry = {main, &set->second, main->interactions};
        }
        return *(last_ = &mains_.insert(component, std::move(entry)));
    }

    const model::Document& doc_;
    std::unordered_map<NodeId, VariantInteractions> sets_;
    // The mains found so far: instances of many variants in turn ask for a different main each time,
    // and a node-based map's look-up costs more than the rest of an instance's check. At most a quarter
    // full, so nearly every look-up ends at its first slot.
    base::IdTable<MainEntry> mains_{64, 1, 2};
    NodeId last_component_ = 0;
    const MainEntry* last_ = nullptr;
    std::vector<NodeId> read_ids_;
};

// Hands each instance of the map to `f` in key order. Each layer's record and each interaction list
// is a heap block of its own, and a walk reading them only when it comes to them waits for each in
// turn: the records are asked for some layers ahead, an instance's list once its record is there.
template <class F>
void for_each_instance_ahead(const model::NodeMap& nodes, F&& f) {
    constexpr std::size_t kRing = 32;  // a power of two, at least kRecordsAhead
    constexpr std::size_t kRecordsAhead = 28;
    constexpr std::size_t kListsAhead = 12;
    struct Entry {
        NodeId id = 0;
        const model::Node* node = nullptr;
    };
    Entry ring[kRing];
    std::size_t queued = 0;
    std::size_t listed = 0;
    std::size_t next = 0;
    auto it = nodes.begin();
    const auto end = nodes.end();
    for (;;) {
        for (; it != end && queued - next < kRecordsAhead; ++it) {
            const auto& [id, node] = *it;
            // The kind's first bytes (an instance's main), its tag at the end, and the list's handle
            // and length, which may lie across two lines.
            const char* kind = reinterpret_cast<const char*>(&node.kind);
            const char* list = reinterpret_cast<const char*>(&node.interactions);
            __builtin_prefetch(kind);
            __builtin_prefetch(kind + sizeof(node.kind) - 1);
            __builtin_prefetch(list);
            __builtin_prefetch(list + sizeof(node.interactions) - 1);
            ring[queued++ % kRing] = {id, &node};
        }
        for (; listed < queued && listed - next < kListsAhead; ++listed) {
            const model::Node& node = *ring[listed % kRing].node;
            if (std::holds_alternative<model::Instance>(node.kind)) node.interactions.prefetch();
        }
        if (next == queued) return;
        const Entry& e = ring[next++ % kRing];
        if (std::holds_alternative<model::Instance>(e.node->kind)) f(e.id, *e.node);
    }
}

NodeId id_of(NodeId id) {
    return id;
}
NodeId id_of(const ChangedNode& c) {
    return c.id;
}

void sort_unique(std::vector<NodeId>& ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

}  // namespace

void apply_interaction_changes(model::Document& doc, const std::vector<InteractionChange>& changes) {
    for (const InteractionChange& c : changes)
        model::node_mut(doc, c.id)->interactions = c.interactions;  // shares the list
}

void refresh_instance_interactions(model::Document& doc) {
    std::vector<InteractionChange> changes;
    {
        InteractionRefresh refresh(doc);
        for_each_instance_ahead(doc.nodes, [&](NodeId id, const model::Node& node) {
            if (auto next = refresh.next_for(node)) changes.push_back({id, std::move(*next)});
        });
    }
    apply_interaction_changes(doc, changes);
}

const std::vector<InteractionChange>& instance_interaction_changes(const model::Document& doc,
                                                                   InstanceInteractionMemo& memo) {
    // An instance whose record and whose main's readings are those of the last refresh gets what it got
    // then: nothing, or the list written then. In the document that refresh left such a list is there
    // already (the record differs, so it is looked at again); a new copy of the document it was given
    // gets it once more.
    // Filled in place: its room is kept from one refresh to the next.
    if (memo.changed)
        memo.changed->clear();
    else
        memo.changed.emplace();
    std::vector<ChangedNode>& changed = *memo.changed;
    bool whole = !memo.valid;
    if (!whole) {
        doc.nodes.diff(memo.read, [&](std::uint64_t id, const model::Node* now, const model::Node* was) {
            if (std::binary_search(memo.read_ids.begin(), memo.read_ids.end(), id)) {
                whole = true;
                return false;
            }
            changed.push_back({id, now, was});
            return true;
        });
    }
    const auto changed_id = [&](NodeId id) {
        return std::binary_search(changed.begin(), changed.end(), id,
                                  [](const auto& a, const auto& b) { return id_of(a) < id_of(b); });
    };
    std::vector<InteractionChange> changes;
    if (whole) {
        InteractionRefresh refresh(doc);
        for_each_instance_ahead(doc.nodes, [&](NodeId id, const model::Node& node) {
            if (auto next = refresh.next_for(node)) changes.push_back({id, std::move(*next)});
        });
        memo.read_ids = std::move(refresh.read_ids());
        sort_unique(memo.read_ids);
    } else {
        // Made for the first instance among the changed layers: an edit elsewhere needs none.
        std::optional<InteractionRefresh> refresh;
        for (const ChangedNode& c : changed) {
            if (!c.now || !std::holds_alternative<model::Instance>(c.now->kind)) continue;
            if (!refresh) refresh.emplace(doc);
            if (auto next = refresh->next_for(*c.now)) changes.push_back({c.id, std::move(*next)});
        }
        for (const InteractionChange& w : memo.written)
            if (!changed_id(w.id)) changes.push_back(w);
        if (refresh) {
            memo.read_ids.insert(memo.read_ids.end(), refresh->read_ids().begin(), refresh->read_ids().end());
            sort_unique(memo.read_ids);
        }
    }
    // The nodes as read, before the changes: the instances written now are looked at again next time.
    memo.read = doc.nodes;
    memo.valid = true;
    memo.written = std::move(changes);
    if (whole) memo.changed.reset();
    return memo.written;
}

void refresh_instance_interactions(model::Document& doc, InstanceInteractionMemo& memo) {
    apply_interaction_changes(doc, instance_interaction_changes(doc, memo));
}

std::vector<Hotspot> hotspot_rects(const model::Document& doc, NodeId frame) {
    std::vector<Hotspot> out;
    // Layer id -> the clip its children are under (none: no clip).
    std::unordered_map<NodeId, std::optional<geom::Rect>> child_clip;
    for (NodeId id : model::node_and_descendants(doc, frame)) {
        const model::Node* n = doc.nodes.find(id);
        if (!n) continue;
        std::optional<geom::Rect> clip;
        if (id != frame) {
            if (!n->parent) continue;
            auto parent = child_clip.find(*n->parent);
            if (parent == child_clip.end()) continue;
            clip = parent->second;
        }
        if (!n->visible) continue;
        const std::optional<geom::Rect> bounds = model::node_page_bounds(doc, id);
        std::optional<geom::Rect> inner = clip;
        if (bounds && n->clip && model::is_frame_like(n->kind))
            inner = clip ? clip->intersect(*bounds) : *bounds;
        child_clip[id] = inner;
        if (!bounds || n->interactions.empty()) continue;
        const geom::Rect rect = clip ? bounds->intersect(*clip) : *bounds;
        if (rect.x1 > rect.x0 && rect.y1 > rect.y0) out.push_back({id, rect});
    }
    return out;
}

}  // namespace brendosta::engine
