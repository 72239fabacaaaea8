/*
 * Answers structural questions about components and instances by looking layers up by id and
 * walking parent or child links; apart from reinsert_node_record, nothing here changes the
 * document. An id can lead to no layer, so the lookups test what find gives and fall back to an
 * empty, false or default answer. Variant values live in layer names, and name_parts is the one
 * parser behind the variant lookups. The subtree walks use explicit stacks with a cap on their
 * work and treat a layer with a "slot" override as a boundary, while the copy lookups depend on an
 * up-to-date component index.
 */
#include "engine/components/component_lookups.h"

#include <algorithm>
#include <cmath>
#include <iterator>

#include "base/unicode.h"
#include "engine/instance_rules.h"
#include "model/component_index.h"
#include "model/node_geometry.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using model::Document;
using model::Node;

// Absolute tolerance, so sizes that differ by rounding noise still count as equal.
constexpr double kSameSize = 0.000000001;
// Counts layers taken off the stack, not exposed instances found; past it the walk stops and the
// list is partial.
constexpr std::size_t kMaxExposedWalk = 100'000;

const Node* find(const Document& doc, NodeId id) {
    return doc.nodes.find(id);
}

bool fills_slot(const Node& n) {
    return n.overrides->contains("slot");
}

std::string trimmed(std::string_view s) {
    return std::string(base::trim_white_space(s));
}

// The (property, value) parts of a name, in order, parts without "=" left out.
std::vector<std::pair<std::string, std::string>> name_parts(std::string_view name) {
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t start = 0;
    // After a trailing comma start equals the size, which substr accepts; the empty part it gives
    // has no "=" and drops out, as does an empty name.
    while (start <= name.size()) {
        std::size_t comma = name.find(',', start);
        std::string_view part =
            name.substr(start, comma == std::string_view::npos ? name.npos : comma - start);
        // Splits at the first "=" only: " Size = L , icon, Eq=a=b" gives (Size, L) and (Eq, a=b).
        // An empty property or value is kept.
        if (auto eq = part.find('='); eq != std::string_view::npos)
            out.emplace_back(trimmed(part.substr(0, eq)), trimmed(part.substr(eq + 1)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return out;
}

bool same_size(const Node& a, const Node& b) {
    return std::abs(a.width - b.width) <= kSameSize && std::abs(a.height - b.height) <= kSameSize;
}

}  // namespace

bool is_instance(const Document& doc, NodeId id) {
    const Node* n = find(doc, id);
    return n && model::is_kind<model::Instance>(n->kind);
}

bool has_slot_override(const Document& doc, NodeId id) {
    const Node* n = find(doc, id);
    return n && fills_slot(*n);
}

std::optional<NodeId> containing_component_set(const Document& doc, NodeId id) {
    const Node* n = find(doc, id);
    if (!n || !n->parent) return std::nullopt;
    const Node* p = find(doc, *n->parent);
    if (!p || !model::is_kind<model::ComponentSet>(p->kind)) return std::nullopt;
    return *n->parent;
}

// The starting layer is neither listed nor tested for a slot override, so calling this on a filled
// slot lists that slot's own content.
std::vector<NodeId> instance_subtree_ids(const Document& doc, NodeId id) {
    std::vector<NodeId> out;
    std::vector<NodeId> stack{id};
    while (!stack.empty()) {
        NodeId at = stack.back();
        stack.pop_back();
        const Node* n = find(doc, at);
        if (!n) continue;
        for (NodeId c : n->children) {
            // Measured before the push. Once more than kMaxInstanceSubtree ids are collected, each
            // layer still on the stack adds at most its first child and nothing new is stacked, so
            // the loop drains quickly with a partial list.
            const bool full = out.size() > kMaxInstanceSubtree;
            out.push_back(c);
            const Node* cn = find(doc, c);
            if (!full && cn && !fills_slot(*cn)) stack.push_back(c);
            if (full) break;
        }
    }
    // The stack visits layers in no useful order, and unique removes only neighbours, so the sort
    // must come first.
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

// The scope chain runs from the layer outwards, so the first instance met from its far end is the
// outermost.
std::optional<NodeId> outermost_instance(const Document& doc, NodeId id) {
    auto chain = instance_scope_chain(doc, id);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (is_instance(doc, *it)) return *it;
    return std::nullopt;
}

std::vector<NodeId> copies_of(const Document& doc, NodeId id) {
    std::vector<NodeId> out = model::layers_with_source(doc, id);
    const Node* n = find(doc, id);
    if (!n || !model::is_kind<model::Component>(n->kind)) return out;
    std::vector<NodeId> more;
    for (NodeId i : model::instances_with_main(doc, id)) {
        const Node* inst = find(doc, i);
        // Instances whose source is the main itself are already in out.
        if (!inst || !inst->source || *inst->source == id) continue;
        const Node* src = find(doc, *inst->source);
        const auto* si = src ? std::get_if<model::Instance>(&src->kind) : nullptr;
        // A nested instance swapped to this main has as source an instance of a different main, so
        // the source lookup alone would miss it. When the source shows this same main, the
        // instance is left out, being a copy of that source rather than directly of the main.
        if (si && si->component != id) more.push_back(i);
    }
    if (more.empty()) return out;
    std::vector<NodeId> merged;
    // set_union needs both lists ascending; more keeps the ascending order of instances_with_main.
    std::set_union(out.begin(), out.end(), more.begin(), more.end(), std::back_inserter(merged));
    return merged;
}

std::vector<NodeId> instances_of(const Document& doc, NodeId main) {
    return model::instances_with_main(doc, main);
}

bool layer_move_allowed(const Document& before, const Document& after, NodeId id) {
    const Node* was = find(before, id);
    const Node* now = find(after, id);
    std::optional<NodeId> old_parent = was ? was->parent : std::nullopt;
    std::optional<NodeId> new_parent = now ? now->parent : std::nullopt;
    // Also covers a layer that is missing from both documents.
    if (!old_parent && !new_parent) return true;
    // Same parent and same index means no move; a changed index under the same parent is tested
    // like any other move.
    if (old_parent && new_parent && *old_parent == *new_parent &&
        model::index_in_parent(before, id) == model::index_in_parent(after, id))
        return true;
    // A place passes when it has no parent, the parent is missing, no instance encloses it, or a
    // slot frame does.
    auto passes = [](const Document& doc, std::optional<NodeId> parent) {
        if (!parent || !find(doc, *parent)) return true;
        if (!enclosing_instance_or_self(doc, *parent)) return true;
        return enclosing_slot_frame(doc, *parent).has_value();
    };
    // Each parent is judged in its own document, since its surroundings may differ between the
    // two. An added layer has no old parent, so only its new place counts.
    return passes(before, old_parent) && passes(after, new_parent);
}

bool size_follows_main(const Document& doc, NodeId id) {
    auto chain = instance_scope_chain(doc, id);
    if (chain.size() < 2) return true;
    // Goes outwards in child and parent pairs. The chain's first entry serves only as a child, so
    // its own size overrides play no part.
    for (std::size_t i = 0; i + 1 < chain.size(); ++i) {
        const Node* child = find(doc, chain[i]);
        const Node* parent = find(doc, chain[i + 1]);
        if (!child || !parent) return false;
        const bool sized = parent->overrides->contains("size") || parent->overrides->contains("resizing");
        const bool absolute = child->child_layout->absolute;
        if (!parent->layout) {
            if (sized) return false;
            // Without auto layout a plain parent that is not resized lets the change through; an
            // instance still has to pass the size comparison below.
            if (!model::is_kind<model::Instance>(parent->kind)) continue;
        } else {
            if (sized && absolute) return false;
            // Children in the flow of an auto layout pass even when the parent was resized; only
            // absolute ones depend on the parent keeping its main's size.
            if (!model::is_kind<model::Instance>(parent->kind) || !absolute) continue;
        }
        // Both branches above skip parents that are no instance, so this get can't throw. With no
        // auto layout, an instance 120 wide whose main is 100 wide answers false here.
        const auto& inst = std::get<model::Instance>(parent->kind);
        const Node* main = find(doc, inst.component);
        if (!main || !same_size(*parent, *main)) return false;
    }
    return true;
}

std::set<std::pair<std::string, std::string>> variant_name_pairs(std::string_view name) {
    auto parts = name_parts(name);
    // The set makes the order of parts irrelevant, but two values for one property stay as two
    // pairs.
    return {parts.begin(), parts.end()};
}

std::vector<std::pair<std::string, std::vector<std::string>>> variant_properties_of_set(const Document& doc,
                                                                                        NodeId set) {
    std::vector<std::pair<std::string, std::vector<std::string>>> out;
    const Node* s = find(doc, set);
    if (!s) return out;
    for (NodeId c : s->children) {
        const Node* child = find(doc, c);
        if (!child) continue;
        for (auto& [prop, value] : name_parts(child->name)) {
            const auto& key = prop;  // a structured binding a lambda may capture
            // A linear search over a vector keeps properties in order of first appearance:
            // "Size=S, State=on" then "Size=L, State=on" gives Size with S and L, and State with
            // on.
            auto it = std::find_if(out.begin(), out.end(), [&](const auto& e) { return e.first == key; });
            if (it == out.end()) {
                out.emplace_back(prop, std::vector<std::string>{});
                // emplace_back invalidates the iterator, so it is taken again.
                it = out.end() - 1;
            }
            if (std::find(it->second.begin(), it->second.end(), value) == it->second.end())
                it->second.push_back(value);
        }
    }
    return out;
}

std::vector<std::vector<NodeId>> conflicting_variants(const Document& doc, NodeId set) {
    // Keyed by the pair set, so "A=1, B=2" and "B=2, A=1" collide, as do two variants whose names
    // hold no pair at all. Groups come out in key order, ids within one in child order.
    std::map<std::set<std::pair<std::string, std::string>>, std::vector<NodeId>> groups;
    const Node* s = find(doc, set);
    if (!s) return {};
    for (NodeId c : s->children) {
        const Node* child = find(doc, c);
        if (child && model::is_kind<model::Component>(child->kind))
            groups[variant_name_pairs(child->name)].push_back(c);
    }
    std::vector<std::vector<NodeId>> out;
    for (auto& [pairs, ids] : groups)
        if (ids.size() >= 2) out.push_back(std::move(ids));
    return out;
}

std::optional<NodeId> best_variant_match(const Document& doc, NodeId set,
                                         const std::map<std::string, std::string>& wanted) {
    const Node* s = find(doc, set);
    if (!s || s->children.empty()) return std::nullopt;
    std::optional<NodeId> best;
    std::size_t best_count = 0;
    for (NodeId c : s->children) {
        const Node* child = find(doc, c);
        std::size_t count = 0;
        if (child) {
            auto pairs = variant_name_pairs(child->name);
            for (const auto& [k, v] : wanted)
                if (pairs.contains({k, v})) ++count;
        }
        // The first full match wins at once, unlike partial matches, where a later tie replaces an
        // earlier one. With nothing wanted, the first child found counts as full.
        if (count == wanted.size() && child) return c;
        if (!best || count >= best_count) {
            best = c;
            best_count = count;
        }
    }
    return best;
}

std::string variant_name_text(const std::map<std::string, std::string>& values,
                              std::span<const std::string> order) {
    std::vector<std::string> parts;
    std::set<std::string> listed;
    for (const std::string& name : order) {
        // Names are marked as listed even when they have no value, and repeats are skipped: values
        // A=1, B=2, C=3 with order C, X, C give "C=3, A=1, B=2".
        if (!listed.insert(name).second) continue;
        if (auto it = values.find(name); it != values.end()) parts.push_back(name + "=" + it->second);
    }
    for (const auto& [name, value] : values)
        if (!listed.contains(name)) parts.push_back(name + "=" + value);
    std::string out;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (i) out += ", ";
        out += parts[i];
    }
    return out;
}

json::Json property_default_value(const model::PropDef& def) {
    return std::visit(
        [](const auto& d) -> json::Json {
            using T = std::decay_t<decltype(d)>;
            if constexpr (std::is_same_v<T, model::PropBoolean>) return d.default_;
            if constexpr (std::is_same_v<T, model::PropText>) return d.default_;
            // The default is a layer id, cast so that it is stored as a plain number.
            if constexpr (std::is_same_v<T, model::PropInstanceSwap>)
                return static_cast<std::uint64_t>(d.default_);
            if constexpr (std::is_same_v<T, model::PropVariant>) return d.default_;
            // Reached for kinds with no default of their own, such as slots.
            return nullptr;
        },
        def);
}

std::map<std::string, model::PropValue> default_property_values(const Node& main) {
    std::map<std::string, model::PropValue> out;
    const auto* c = std::get_if<model::Component>(&main.kind);
    if (!c) return out;
    for (const auto& [name, def] : c->props)
        if (!std::holds_alternative<model::PropSlot>(def))
            out.emplace(name, model::PropValue(property_default_value(def)));
    return out;
}

std::vector<NodeId> exposed_instances(const Document& doc, NodeId instance) {
    std::vector<NodeId> out;
    const Node* root = find(doc, instance);
    if (!root) return out;
    // Children are pushed in reverse so that the stack yields them in document order.
    std::vector<NodeId> stack(root->children.rbegin(), root->children.rend());
    std::size_t taken = 0;
    while (!stack.empty() && taken < kMaxExposedWalk) {
        NodeId at = stack.back();
        stack.pop_back();
        ++taken;
        const Node* n = find(doc, at);
        if (!n) continue;
        const bool inst = model::is_kind<model::Instance>(n->kind);
        const Node* src = n->source ? find(doc, *n->source) : nullptr;
        // The exposed flag is read from the layer this one copies, not from the instance. A listed
        // instance is also entered, so exposed instances nested in it are found; a hidden or
        // unexposed one is closed together with all below it.
        if (n->visible && inst && src && src->exposed) {
            out.push_back(at);
        } else if (inst) {
            continue;
        }
        stack.insert(stack.end(), n->children.rbegin(), n->children.rend());
    }
    return out;
}

bool is_instance_or_slot_frame(const Document& doc, NodeId id, bool slots_allowed) {
    if (is_instance(doc, id)) return true;
    return slots_allowed && slot_property_of(doc, id).has_value();
}

std::vector<std::pair<NodeId, std::string>> slot_frames_in(const Document& doc, NodeId root) {
    std::vector<std::pair<NodeId, std::string>> out;
    const Node* r = find(doc, root);
    if (!r) return out;
    std::vector<NodeId> stack(r->children.rbegin(), r->children.rend());
    std::size_t taken = 0;
    while (!stack.empty() && taken < kMaxInstanceSubtree) {
        NodeId at = stack.back();
        stack.pop_back();
        ++taken;
        const Node* n = find(doc, at);
        if (!n) continue;
        // Tested before the boundary check, so a filled slot or an instance that is itself a slot
        // frame is listed although its content is not walked.
        if (auto slot = slot_property_of(doc, at)) out.emplace_back(at, slot->first);
        if (model::is_kind<model::Instance>(n->kind) || fills_slot(*n)) continue;
        stack.insert(stack.end(), n->children.rbegin(), n->children.rend());
    }
    return out;
}

model::DocResult<void> reinsert_node_record(Document& doc, Node record) {
    if (!record.parent) return tl::unexpected(model::DocError{model::DocMessage{"no parent"}});
    // Copied out first, because the record is moved away in the next call.
    const NodeId parent = *record.parent;
    if (auto ok = model::insert_node(doc, std::move(record), parent); !ok) return tl::unexpected(ok.error());
    Node* p = model::node_mut(doc, parent);
    std::set<NodeId> seen;
    // If the parent's list already named the layer, the insert leaves a second entry at the end;
    // dropping later repeats turns 7, 3, 7 back into 7, 3 and keeps the old place.
    model::erase_if(p->children, [&](NodeId c) { return !seen.insert(c).second; });
    return {};
}

std::string default_instance_name(const Document& doc, NodeId component) {
    const Node* c = find(doc, component);
    if (!c) return "Instance";
    if (c->parent) {
        const Node* p = find(doc, *c->parent);
        if (p && model::is_kind<model::ComponentSet>(p->kind)) return p->name;
    }
    return c->name;
}

bool has_custom_instance_name(const Document& doc, const Node& layer) {
    const auto* inst = std::get_if<model::Instance>(&layer.kind);
    // With the main missing the default is "Instance", so any other name counts as custom.
    return inst && layer.name != default_instance_name(doc, inst->component);
}

bool instance_mirrors_main(const Document& doc, const Node& instance, const Node& main, int depth) {
    if (depth > 16 || fills_slot(instance)) return true;
    if (instance.children.size() != main.children.size()) return false;
    for (std::size_t i = 0; i < instance.children.size(); ++i) {
        const Node* c = find(doc, instance.children[i]);
        const Node* mc = find(doc, main.children[i]);
        // A child missing on either side is skipped rather than counted as a difference.
        if (!c || !mc) continue;
        // A child with no source fails here too. Swapped instances are also held to this, since a
        // swap changes the component and not the source.
        if (c->source != main.children[i]) return false;
        const Node* against = mc;
        const auto* ci = std::get_if<model::Instance>(&c->kind);
        const auto* mi = std::get_if<model::Instance>(&mc->kind);
        if (ci && mi && ci->component != mi->component) {
            // After a swap the children come from the new main, so comparing them with the old
            // one's layers would always report a difference for a non-empty tree. If the new main
            // is missing, the child is skipped.
            against = find(doc, ci->component);
            if (!against) continue;
        }
        if (!instance_mirrors_main(doc, *c, *against, depth + 1)) return false;
    }
    return true;
}

bool has_parent_with_auto_layout(std::span<const NodeId> ids, const Document& doc) {
    for (NodeId id : ids) {
        const Node* n = find(doc, id);
        if (!n || !n->parent) continue;
        const Node* p = find(doc, *n->parent);
        if (p && p->layout) return true;
    }
    return false;
}

bool pointer_over_any_layer(std::span<const NodeId> ids, double x, double y, double hit_radius,
                            const Document& doc) {
    // With a hit radius of 2 the margin is 8, so bounds from 10 to 50 are hit from 2 up to, but
    // not including, 58.
    const double m = 4 * hit_radius;
    for (NodeId id : ids) {
        auto b = model::node_render_bounds(doc, id);
        if (!b) continue;
        if (y >= b->y0 - m && x >= b->x0 - m && x < b->x1 + m && y < b->y1 + m) return true;
    }
    return false;
}

}  // namespace brendosta::engine
