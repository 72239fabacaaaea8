/*
 * Creates instances of components and keeps the records that tie each instance layer to the main
 * layer it copies: its source, its overridden groups and its property references. create_instance
 * turns a copy of the main's record into an instance, inserts it and lets refresh_instance fill
 * it. relink_instance works out sources and overrides again for layers that already exist,
 * matching them by their present source first and by name path second. The remaining functions
 * release, copy or drop overrides when layers change owner, main or variant. Cycle checks come
 * before insertion, since an instance that showed itself could never be filled completely.
 */
#include "engine/components/instance_links.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <unordered_map>

#include <fmt/format.h>

#include "engine/components/component_lookups.h"
#include "engine/components/instance_refresh.h"
#include "engine/components/override_groups.h"
#include "engine/instance_rules.h"
#include "engine/layers/layer_queries.h"
#include "engine/layers/tree_queries.h"
#include "engine/params/doc_errors.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using model::Document;
using model::Node;

// Layers looked at while following what a component shows.
constexpr std::size_t kMaxUsesWalk = 1'000'000;
// Past this many entries relink_instance still works out each answer but no longer stores it.
constexpr std::size_t kMaxSwapMemo = 8192;

const Node* find(const Document& doc, NodeId id) {
    return doc.nodes.find(id);
}

std::optional<NodeId> main_of(const Node& n) {
    const auto* inst = std::get_if<model::Instance>(&n.kind);
    if (!inst) return std::nullopt;
    return inst->component;
}

bool contains_group(const std::vector<std::string>& groups, std::string_view g) {
    return std::find(groups.begin(), groups.end(), g) != groups.end();
}

// The groups a layer's component-property bindings drive.
std::vector<std::string> property_driven_groups(const Node& n) {
    // Bindings of other fields drive no group here, so differences they cause are still compared
    // as usual.
    std::vector<std::string> out;
    for (const auto& [field, prop] : *n.prop_refs) {
        if (field == "visible") out.emplace_back("visible");
        if (field == "characters") out.emplace_back("characters");
        if (field == "mainComponent") out.emplace_back("component");
    }
    return out;
}

// The decision for one layer. relink_instance collects these and writes them at the end, so all
// its comparisons see the document as it was.
struct Relinked {
    NodeId id = 0;
    std::optional<NodeId> source;
    std::set<std::string> overrides;
};

}  // namespace

std::map<std::string, NodeId> layer_path_map(const Document& doc, NodeId root, bool instance_mode) {
    std::map<std::string, NodeId> out;
    // The root carries no path, so its children's paths start without a slash and the root itself
    // is not in the map.
    std::vector<std::pair<NodeId, std::optional<std::string>>> stack{{root, std::nullopt}};
    std::unordered_map<std::string_view, std::size_t> seen;
    while (!stack.empty()) {
        auto [at, path] = std::move(stack.back());
        stack.pop_back();
        const Node* n = find(doc, at);
        if (!n) continue;
        // Names of the document's own records, which stay put while it is only read.
        seen.clear();
        for (NodeId c : n->children) {
            const Node* child = find(doc, c);
            if (!child) continue;
            const std::string* name = &child->name;
            // Using the source's name lets a renamed layer still match its main layer. When an
            // instance's source is its own main, as create_instance sets it, that name would be
            // the component's and not a layer's, so the layer's own name stays.
            if (instance_mode && child->source) {
                auto m = main_of(*child);
                if (!m || *m != *child->source)
                    if (const Node* src = find(doc, *child->source)) name = &src->name;
            }
            // Only siblings are counted: three children named "Label" become "Label", "Label#1"
            // and "Label#2".
            const std::size_t earlier = seen[*name]++;
            std::string child_path;
            if (path) {
                // The 21 leaves room for '#' and the 20 digits of the largest 64-bit count.
                child_path.reserve(path->size() + 1 + name->size() + (earlier == 0 ? 0 : 21));
                child_path.append(*path).push_back('/');
            }
            child_path.append(*name);
            if (earlier != 0) child_path.append("#").append(std::to_string(earlier));
            out.insert_or_assign(child_path, c);
            if (out.size() > kMaxLayerPaths) return out;
            // The slot layer itself is in the map, but its content belongs to the instance and has
            // no counterpart in the main.
            if (instance_mode && child->overrides->contains("slot")) continue;
            stack.emplace_back(c, std::move(child_path));
        }
    }
    return out;
}

bool component_uses(const Document& doc, NodeId component, NodeId used) {
    // Each main is queued once, so shared components are walked a single time and a loop between
    // mains still ends.
    std::set<NodeId> visited{component};
    std::vector<NodeId> queue{component};
    std::size_t looked = 0;
    while (!queue.empty()) {
        NodeId main = queue.back();
        queue.pop_back();
        if (main == used) return true;
        for (NodeId id : model::node_and_descendants(doc, main)) {
            // The count runs over all mains together, which bounds the whole search and not just
            // one subtree.
            if (++looked > kMaxUsesWalk) return false;
            const Node* n = find(doc, id);
            auto m = n ? main_of(*n) : std::nullopt;
            if (m && visited.insert(*m).second) queue.push_back(*m);
        }
    }
    return false;
}

bool instance_would_cycle(const Document& doc, NodeId main, NodeId parent) {
    // Every component from the parent upwards has to be tested, as each of them would then show
    // the new instance. If A already holds an instance of B, placing an instance of A anywhere
    // inside B gives true.
    std::vector<NodeId> chain{parent};
    for (NodeId a : model::ancestor_ids(doc, parent))
        chain.push_back(a);
    for (NodeId at : chain) {
        const Node* n = find(doc, at);
        if (n && model::is_kind<model::Component>(n->kind) && component_uses(doc, main, at)) return true;
    }
    return false;
}

EngineResult<NodeId> create_instance(Document& doc, NodeId main, NodeId parent, double x, double y,
                                     std::optional<std::size_t> index, const layout::TextMeasure* measure) {
    const Node* m = find(doc, main);
    if (!m) return fail(NoSuchNode{main});
    // Whatever is not reset below, such as size and fills, is taken over from the main through
    // this copy.
    Node record = *m;
    if (!model::is_kind<model::Component>(record.kind))
        return fail(Message{fmt::format("{} is not a component", main)});
    // Catches direct nesting first, so that it gets its own message; the next check covers nesting
    // through other components.
    if (model::is_same_or_ancestor(doc, main, parent))
        return fail(Message{"an instance can't be placed inside its own main component"});
    if (instance_would_cycle(doc, main, parent))
        return fail(Message{"an instance can't show the component it is inside"});
    const NodeId id = model::take_new_id(doc);
    record.id = id;
    record.name = default_instance_name(doc, main);
    // The property values start at the main's defaults. The main's record is read here, before
    // insert_node changes the document.
    record.kind = model::Instance{main, default_property_values(*m)};
    // The copied parent and children belong to the main. insert_node sets the new parent, and the
    // layers below are made by refresh_instance.
    record.parent.reset();
    record.children.clear();
    record.source = main;
    record.overrides->clear();
    // Only the given position is used; a rotation or scale of the main is not carried over.
    record.transform = geom::Affine{1, 0, 0, 1, x, y};
    record.prop_refs->clear();
    record.var_modes->clear();
    record.interactions.clear();
    model::set_extra(record, &model::NodeExtras::annotations, {});
    model::set_extra(record, &model::NodeExtras::code_links, {});
    model::set_extra(record, &model::NodeExtras::dev_resources, {});
    if (auto ok = model::insert_node(doc, std::move(record), parent, index); !ok)
        return tl::unexpected(engine_error_from_doc(ok.error()));
    InstanceBuild build;
    build.measure = measure;
    // The refresh looks the instance up by id, so it has to follow the insertion.
    refresh_instance(doc, id, build);
    return id;
}

// Works in three steps: it decides a source and overrides for each layer below the instance, then
// for the instance itself, and finally writes the results that differ. Nothing happens when the id
// is not an instance. A missing main is allowed; then no path matching takes place.
void relink_instance(Document& doc, NodeId instance) {
    const Node* inst = find(doc, instance);
    if (!inst || !model::is_kind<model::Instance>(inst->kind)) return;
    const NodeId main = std::get<model::Instance>(inst->kind).component;
    TreeQueryContext ctx(doc);
    // Instance mode names layers after their sources, so these paths can be looked up among the
    // paths of the main, which use plain names.
    auto imap = layer_path_map(doc, instance, true);
    std::optional<std::map<std::string, NodeId>> mmap;
    if (find(doc, main)) mmap = layer_path_map(doc, main, false);

    // The instance and its main come first, followed by the pairs around it. A layer's old source
    // may lie in the main of any of them.
    std::vector<InstancePair> owners{{instance, main}};
    auto around = enclosing_instances(doc, instance);
    if (around) owners.insert(owners.end(), around->begin(), around->end());
    // Set when the instance is itself a layer of an outer instance and its source is found there.
    // It decides below whether the instance is compared with that layer or directly with its main.
    std::optional<NodeId> nested;
    if (auto [found, s] = source_is_enclosed(ctx, instance, around ? *around : std::vector<InstancePair>{});
        found)
        nested = s;

    std::map<NodeId, bool> swapped;
    // An instance counts as swapped when it shows another main than its source layer does, or when
    // that source is a plain frame. For example, a source showing A and an instance showing B give
    // true.
    auto is_swapped = [&](NodeId n, const std::vector<InstancePair>& after) {
        if (auto it = swapped.find(n); it != swapped.end()) return it->second;
        bool answer = false;
        auto [found, r] = source_is_enclosed(ctx, n, after);
        if (found && r) {
            const Node* rn = find(doc, *r);
            const Node* nn = find(doc, n);
            auto rm = rn ? main_of(*rn) : std::nullopt;
            auto nm = nn ? main_of(*nn) : std::nullopt;
            answer = (rm && rm != nm) || (rn && model::is_kind<model::Frame>(rn->kind));
        }
        if (swapped.size() < kMaxSwapMemo) swapped.emplace(n, answer);
        return answer;
    };

    std::vector<Relinked> out;
    for (const auto& [path, layer] : imap) {
        const Node* l = find(doc, layer);
        if (!l) continue;
        auto pairs = enclosing_instances(doc, layer);
        const bool scoped = pairs && !pairs->empty();
        const std::optional<NodeId> x = l->source;
        // The present source is considered only if mirror_in_instance accepts it for the first
        // enclosing instance.
        const bool x_in_scope = x && scoped && mirror_in_instance(ctx, *x, layer, pairs->front(), true);
        std::optional<NodeId> candidate;
        if (x_in_scope) {
            if (auto [found, first] = chain_reaches(ctx, *x, main, layer); found) candidate = first;
        }
        // The source gave no link to the main, so the name path is tried, unless a nested instance
        // between the layer and this instance was swapped. Its content comes from another main,
        // and a path match would tie it to the wrong layer.
        if (!candidate) {
            bool keep = false;
            if (pairs) {
                for (std::size_t i = 0; i < pairs->size(); ++i) {
                    NodeId n = (*pairs)[i].first;
                    if (n == instance) break;
                    std::vector<InstancePair> after(pairs->begin() + static_cast<std::ptrdiff_t>(i) + 1,
                                                    pairs->end());
                    if (is_swapped(n, after)) {
                        keep = true;
                        break;
                    }
                }
            }
            // No result is recorded for such a layer, so it keeps its source and overrides as they
            // are.
            if (keep) continue;
            if (mmap && scoped) {
                if (auto it = mmap->find(path); it != mmap->end()) {
                    // An equal path is not enough: the main's layer must also lead to the main of
                    // the first enclosing instance.
                    if (chain_reaches(ctx, it->second, pairs->front().second, layer).first)
                        candidate = it->second;
                }
            }
        }
        // Without a candidate both stay empty, which cuts the layer's link and clears its
        // overrides.
        Relinked r{layer, std::nullopt, {}};
        if (candidate) {
            bool kept = false;
            if (x_in_scope) {
                // The old source stays when it lies inside an owner's main, but not when it is
                // that main itself. Otherwise the candidate takes its place.
                for (const auto& [o, om] : owners)
                    if (*x != om && contains(ctx, *x, om) == Containment::yes) kept = true;
            }
            r.source = kept ? *x : *candidate;
        }
        if (r.source) {
            const Node* y = find(doc, *r.source);
            // Recorded overrides are kept and differences only add to them, so an override
            // survives even when its value now equals the source's.
            r.overrides = *l->overrides;
            if (y) {
                // Differences in these groups come from bindings and not from an edit of the
                // layer. Text driven by a "characters" reference, for instance, is not added as an
                // override.
                auto ignored = property_driven_groups(*y);
                for (auto& g : shared_binding_groups(*l, *y))
                    ignored.push_back(std::move(g));
                for (auto& g : changed_override_groups(*y, *l))
                    if (!contains_group(ignored, g)) r.overrides.insert(g);
                auto ym = main_of(*y);
                auto lm = main_of(*l);
                if (ym && lm && *ym != *lm) r.overrides.insert("component");
            }
        }
        out.push_back(std::move(r));
    }

    Relinked self{instance, std::nullopt, *inst->overrides};
    // These groups are dropped first and return only where a comparison below adds them.
    for (const char* g : {"props", "position", "component"})
        self.overrides.erase(g);
    if (nested) {
        self.source = *nested;
        if (const Node* s = find(doc, *nested)) {
            auto ignored = shared_binding_groups(*inst, *s);
            for (auto& g : changed_override_groups(*s, *inst)) {
                // The name is left out here because it is compared by itself below.
                if (g == "interactions" || g == "exports" || g == "name" || contains_group(ignored, g))
                    continue;
                self.overrides.insert(g);
            }
            if (inst->name != s->name) self.overrides.insert("name");
            auto sm = main_of(*s);
            if (sm && *sm != main) self.overrides.insert("component");
        }
    } else {
        // An instance directly under its main never records "resizing" as an override, so it is
        // removed here and skipped in the loop.
        self.overrides.erase("resizing");
        auto chain = source_chain(ctx, main);
        const Node* m = find(doc, main);
        // The link is made only when the main does not lead back to this instance, since the
        // instance would otherwise copy from itself. If the test fails, the source stays empty.
        if (m && chain && std::find(chain->begin(), chain->end(), instance) == chain->end() &&
            contains(ctx, main, instance) != Containment::yes) {
            self.source = main;
            auto ignored = shared_binding_groups(*inst, *m);
            for (auto& g : changed_override_groups(*m, *inst)) {
                if (g == "interactions" || g == "exports" || g == "name" || g == "resizing" ||
                    contains_group(ignored, g))
                    continue;
                self.overrides.insert(g);
            }
            // The comparison uses the default instance name and not the main's own name, because
            // create_instance names instances that way.
            if (inst->name != default_instance_name(doc, main)) self.overrides.insert("name");
        }
    }
    out.push_back(std::move(self));

    for (Relinked& r : out) {
        const Node* now = find(doc, r.id);
        // Layers whose links are already right are never opened for writing, so linking again
        // without a change leaves the document untouched.
        if (!now || (now->source == r.source && *now->overrides == r.overrides)) continue;
        Node* w = model::node_mut(doc, r.id);
        w->source = r.source;
        *w->overrides = std::move(r.overrides);
    }
}

std::vector<NodeId> release_instance_layers(Document& doc, NodeId root, std::optional<NodeId> owner) {
    std::vector<NodeId> out;
    std::vector<NodeId> ids = model::node_and_descendants(doc, root);
    std::vector<NodeId> kept;
    // The walk starts at 1 to leave out the root. An empty owner equals an empty answer, which
    // selects layers outside any instance. All owners are decided before the first layer is
    // changed.
    for (std::size_t i = 1; i < ids.size(); ++i)
        if (instance_around(doc, ids[i]) == owner) kept.push_back(ids[i]);
    for (NodeId id : kept) {
        Node* n = model::node_mut(doc, id);
        if (!n) continue;
        n->prop_refs->clear();
        if (model::is_kind<model::Instance>(n->kind)) {
            // A nested instance keeps its source and overrides, and its id is returned so that the
            // caller can deal with it.
            out.push_back(id);
        } else {
            n->source.reset();
            n->overrides->clear();
        }
    }
    return out;
}

// With "size", "position" and "name" overridden, mode 0 copies only the name, mode 1 the name and
// size, and mode 2 the size and position.
void reapply_overrides(const Node& old_record, Node& new_record, int mode) {
    for (const std::string& g : *old_record.overrides) {
        const bool geometry = g == "size" || g == "position";
        if (mode == 0 && geometry) continue;
        if (mode == 1 && g == "position") continue;
        if (mode == 2 && !geometry) continue;
        copy_override_group(old_record, new_record, g);
    }
    // The whole list is copied, including groups whose values were skipped above, so those still
    // count as overridden.
    if (mode != 2) new_record.overrides = old_record.overrides;
}

void drop_overrides_for_swap(Document& doc, NodeId instance) {
    std::vector<NodeId> ids = instance_subtree_ids(doc, instance);
    // The instance is added last and goes through the same loop, where only it may keep "size".
    ids.push_back(instance);
    for (NodeId id : ids) {
        const Node* n = find(doc, id);
        if (!n || model::is_kind<model::Text>(n->kind)) continue;
        auto kept = [&](const std::string& g) { return g == "slot" || (id == instance && g == "size"); };
        // Also true for an empty list, so a layer with nothing to drop is not opened for writing.
        if (std::all_of(n->overrides->begin(), n->overrides->end(), kept)) continue;
        Node* w = model::node_mut(doc, id);
        std::erase_if(*w->overrides, [&](const std::string& g) { return !kept(g); });
    }
}

std::optional<Node> carry_variant_overrides(const Document& doc, NodeId main_layer, const Node& old_record) {
    // An unchanged source needs no adjustment, as the overrides still refer to the same main
    // layer.
    if (!old_record.source || *old_record.source == main_layer) return std::nullopt;
    if (model::is_kind<model::Text>(old_record.kind) || old_record.overrides->empty()) return std::nullopt;
    auto c1 = enclosing_component_or_self(doc, *old_record.source);
    auto c2 = enclosing_component_or_self(doc, main_layer);
    // Both layers must lie in different components of the same set. Moving from "Size=S" to
    // "Size=L" qualifies, while a change to an unrelated component does not.
    if (!c1 || !c2 || *c1 == *c2) return std::nullopt;
    auto s1 = containing_component_set(doc, *c1);
    auto s2 = containing_component_set(doc, *c2);
    if (!s1 || !s2 || *s1 != *s2) return std::nullopt;
    const Node* src = find(doc, *old_record.source);
    const Node* m = find(doc, main_layer);
    if (!src || !m) return std::nullopt;
    Node copy = old_record;
    bool removed = false;
    // Where the two variants differ, the override is dropped so that the new variant's look can
    // show; other overrides carry over. The erase stands first in the expression because a true
    // flag in front would skip it for all later groups.
    for (const std::string& g : changed_override_groups(*src, *m))
        removed = copy.overrides->erase(g) > 0 || removed;
    if (!removed) return std::nullopt;
    return copy;
}

}  // namespace brendosta::engine
