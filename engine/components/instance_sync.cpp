#include "engine/components/instance_sync.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <map>
#include <set>

#include "engine/components/component_lookups.h"
#include "engine/components/instance_links.h"
#include "engine/components/override_groups.h"
#include "engine/instance_rules.h"
#include "engine/layers/layer_queries.h"
#include "layout/scale_geometry.h"
#include "model/component_index.h"
#include "model/touched_batch.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

using model::Document;
using model::Node;

constexpr double kSameSize = 0.000000001;
constexpr double kMeasureTolerance = 0.000001;
constexpr std::size_t kMaxPropertyChain = 17;
// How many copies ahead of its write the replay finds a copy's record.
constexpr std::size_t kRecordsAhead = 8;

const Node* find(const Document& doc, NodeId id) {
    return doc.nodes.find(id);
}

std::optional<NodeId> main_of(const Node& n) {
    const auto* inst = std::get_if<model::Instance>(&n.kind);
    if (!inst) return std::nullopt;
    return inst->component;
}

bool has(const std::vector<std::string>& groups, std::string_view g) {
    return std::find(groups.begin(), groups.end(), g) != groups.end();
}

void drop(std::vector<std::string>& groups, std::string_view g) {
    std::erase(groups, std::string(g));
}

// The layer's bindings of one group, in key order.
std::vector<std::pair<std::string, std::string>> bindings_of(const Node& n, std::string_view group) {
    std::vector<std::pair<std::string, std::string>> out;
    for (const auto& [key, var] : *n.bound)
        if (override_group_of(key) == group) out.emplace_back(key, var);
    return out;
}

struct Pass {
    Document& doc;
    const Document& before;
    InstanceBuild build;
    std::set<NodeId> refresh_instances;
    std::set<NodeId> refresh_components;
    std::vector<NodeId> structural;
    std::set<NodeId> replicated;
    std::vector<std::pair<NodeId, std::vector<std::string>>> work;
};

bool in_both(const Pass& p, NodeId id) {
    return p.before.nodes.contains(id) && p.doc.nodes.contains(id);
}

// Step 1: a slot frame whose content the user changed takes that content as its own.
void slot_content_edits(Pass& p, std::span<const NodeId> present) {
    for (NodeId id : present) {
        if (!in_both(p, id)) continue;
        if (find(p.before, id)->children == find(p.doc, id)->children) continue;
        if (!enclosing_instance_or_self(p.doc, id)) continue;
        auto frame = enclosing_slot_frame(p.doc, id);
        if (!frame) continue;
        const Node* f = find(p.doc, *frame);
        if (!f || f->overrides->contains("slot")) continue;
        model::node_mut(p.doc, *frame)->overrides->insert("slot");
        for (NodeId inst : release_instance_layers(p.doc, *frame, std::nullopt))
            relink_instance(p.doc, inst);
    }
}

// Step 2: new layers get their links repaired.
void new_layers(Pass& p, std::span<const NodeId> present) {
    for (NodeId id : present) {
        if (p.before.nodes.contains(id)) continue;
        const Node* n = find(p.doc, id);
        if (!n) continue;
        auto main = main_of(*n);
        if (!main) {
            if ((n->source || !n->overrides->empty()) && !instance_around(p.doc, id)) {
                Node* w = model::node_mut(p.doc, id);
                w->source.reset();
                w->overrides->clear();
            }
            continue;
        }
        if (instance_around(p.doc, id)) continue;
        const Node* m = find(p.doc, *main);
        if (!m || !model::is_kind<model::Component>(m->kind)) continue;
        if (n->source == *main && instance_mirrors_main(p.doc, *n, *m, 0)) continue;
        relink_instance(p.doc, id);
    }
}

// Step 3: what the command changed on a layer inside an instance, recorded as overrides.
void record_overrides(Pass& p, NodeId x) {
    Document& doc = p.doc;
    auto enclosing = enclosing_instance_or_self(doc, x);
    if (!enclosing) return;
    model::NodeRecord xb = model::node_by_id(p.before, x);
    model::NodeRecord xa = model::node_by_id(doc, x);
    const bool self = *enclosing == x;
    const bool root = self && !instance_around(doc, x);
    if (root) {
        const auto* ib = std::get_if<model::Instance>(&xb->kind);
        const auto* ia = std::get_if<model::Instance>(&xa->kind);
        if (ib && ia && (ib->component != ia->component || ib->props != ia->props))
            p.refresh_instances.insert(x);
    }
    const std::vector<std::string> edit = changed_override_groups(*xb, *xa);
    std::vector<std::string> candidates = edit;
    if (root)
        for (std::string_view g : {"props", "exports", "position", "resizing", "component", "interactions"})
            drop(candidates, g);
    if (has(candidates, "position") && change_explained_by_layout(doc, p.before, x, LayoutChange::position))
        drop(candidates, "position");
    if (has(candidates, "size") && change_explained_by_layout(doc, p.before, x, LayoutChange::size))
        drop(candidates, "size");

    std::vector<std::string> removals;
    const Node* s = xa->source ? find(doc, *xa->source) : nullptr;
    if (s) {
        std::vector<std::string> diffs = changed_override_groups(*s, *xa);
        if (self) {
            drop(diffs, "name");
            if (xa->name != default_instance_name(doc, s->id)) diffs.emplace_back("name");
        }
        const std::vector<std::string> same_bound = shared_binding_groups(*xa, *s);
        std::erase_if(candidates, [&](const std::string& g) { return !has(diffs, g) || has(same_bound, g); });
        std::vector<std::string> keys;
        for (const auto& [k, v] : *xb->bound)
            keys.push_back(k);
        for (const auto& [k, v] : *xa->bound)
            if (!xb->bound->contains(k)) keys.push_back(k);
        for (const std::string& key : keys) {
            if (is_component_property_binding(key)) continue;
            auto group = override_group_of(key);
            if (!group) continue;
            auto vb = xb->bound->find(key);
            auto va = xa->bound->find(key);
            const bool changed = (vb == xb->bound->end()) != (va == xa->bound->end()) ||
                                 (vb != xb->bound->end() && vb->second != va->second);
            if (!changed) continue;
            if (bindings_of(*xa, *group) != bindings_of(*s, *group) && !has(candidates, *group))
                candidates.emplace_back(*group);
        }
        for (const std::string& g : edit) {
            if (g == "position" || g == "size" || has(diffs, g)) continue;
            if (root && (g == "props" || g == "component")) continue;
            if (xa->overrides->contains(g)) removals.push_back(g);
        }
    }
    const bool removed = std::any_of(xb->overrides->begin(), xb->overrides->end(),
                                     [&](const std::string& g) { return !xa->overrides->contains(g); });
    const bool nested_change = !root && (has(edit, "props") || has(edit, "component"));
    if (!candidates.empty() || !removals.empty()) {
        std::set<std::string> next = *xa->overrides;
        next.insert(candidates.begin(), candidates.end());
        for (const std::string& g : removals)
            next.erase(g);
        if (next != *xa->overrides) *model::node_mut(doc, x)->overrides = std::move(next);
    }
    if (nested_change || removed)
        if (auto outer = outermost_instance(doc, x)) p.refresh_instances.insert(*outer);
}

// Step 4: whether the main layer's only change is children added or removed.
bool classify_structural(Pass& p, NodeId x) {
    const Node& xb = *find(p.before, x);
    const Node& xa = *find(p.doc, x);
    Node probe = xa;
    probe.children = xb.children;
    probe.overrides = xb.overrides;
    if (!(probe == xb)) return false;
    std::set<NodeId> before_children(xb.children.begin(), xb.children.end());
    std::set<NodeId> after_children(xa.children.begin(), xa.children.end());
    std::vector<NodeId> collected;
    for (NodeId c : xa.children) {
        if (before_children.contains(c)) continue;
        for (NodeId d : model::node_and_descendants(p.doc, c)) {
            const Node* n = find(p.doc, d);
            if (!n || model::is_kind<model::Component>(n->kind) ||
                model::is_kind<model::ComponentSet>(n->kind) || model::is_kind<model::Instance>(n->kind) ||
                p.before.nodes.contains(d) || !n->prop_refs->empty())
                return false;
            collected.push_back(d);
        }
        if (!p.doc.nodes.contains(c)) return false;
    }
    for (NodeId c : xb.children) {
        if (after_children.contains(c)) continue;
        if (p.doc.nodes.contains(c)) return false;
        for (NodeId d : model::node_and_descendants(p.before, c))
            collected.push_back(d);
    }
    p.replicated.insert(collected.begin(), collected.end());
    return true;
}

// Step 5: an edit of a main layer, replayed as groups or answered with a rebuild of the main's instances.
void classify_edit(Pass& p, NodeId x, NodeId component) {
    const Node* xb = find(p.before, x);
    const Node* xa = find(p.doc, x);
    if (!xb || !xa) {
        p.refresh_components.insert(component);
        return;
    }
    if (*xb == *xa) return;
    if (x == component && !(xb->transform == xa->transform)) {
        Node moved = *xb;
        moved.transform = xa->transform;
        if (moved == *xa) return;
    }
    if (xb->children != xa->children || xb->parent != xa->parent || xb->kind.index() != xa->kind.index()) {
        p.refresh_components.insert(component);
        return;
    }
    std::vector<std::string> groups = changed_override_groups(*xb, *xa);
    if (groups.empty() || std::any_of(groups.begin(), groups.end(),
                                      [](const std::string& g) { return !is_propagatable_group(g); })) {
        p.refresh_components.insert(component);
        return;
    }
    Node probe = *xa;
    for (const std::string& g : groups)
        copy_override_group(*xb, probe, g);
    probe.overrides = xb->overrides;
    if (!(probe == *xb)) {
        p.refresh_components.insert(component);
        return;
    }
    const Node* at = xa;
    for (std::size_t i = 0; at && i < kMaxPropertyChain; ++i) {
        for (const auto& [field, prop] : *at->prop_refs) {
            const std::string_view g =
                field == "mainComponent" ? std::string_view("component") : std::string_view(field);
            if ((field == "mainComponent" || field == "characters" || field == "visible") && has(groups, g)) {
                p.refresh_components.insert(component);
                return;
            }
        }
        at = at->source ? find(p.doc, *at->source) : nullptr;
    }
    p.work.emplace_back(x, std::move(groups));
}

void remeasure_text(Pass& p, NodeId id) {
    if (!p.build.measure) return;
    const Node* n = find(p.doc, id);
    if (!n || !model::is_kind<model::Text>(n->kind)) return;
    auto size = p.build.measure->measure_natural_size(p.doc, id);
    if (!size) return;
    if (std::abs(size->width - n->width) > kMeasureTolerance ||
        std::abs(size->height - n->height) > kMeasureTolerance)
        layout::scale_node_geometry(p.doc, id, size->width, size->height);
}

// Copies of new main children made under the copies of their parents; false to rebuild instead.
bool replicate_structure(Pass& p) {
    std::vector<NodeId> list = p.structural;
    std::size_t steps = 0;
    while (!list.empty()) {
        if (++steps > kMaxReplaySteps) return false;
        const NodeId x = list.back();
        list.pop_back();
        const Node* nrec = find(p.doc, x);
        if (!nrec) continue;
        const Node n = *nrec;
        model::refresh_component_index(p.doc);
        for (NodeId q : copies_of(p.doc, x)) {
            const Node* qn = find(p.doc, q);
            if (!qn) continue;
            if (qn->overrides->contains("slot")) continue;
            auto nm = main_of(n);
            auto qm = main_of(*qn);
            if (nm && qm && *nm != *qm) continue;
            std::map<NodeId, NodeId> by_source;
            for (NodeId c : qn->children) {
                const Node* cn = find(p.doc, c);
                if (!cn || !cn->source || !by_source.emplace(*cn->source, c).second) return false;
            }
            std::vector<NodeId> next;
            for (NodeId m : n.children) {
                if (auto it = by_source.find(m); it != by_source.end()) {
                    next.push_back(it->second);
                    continue;
                }
                if (p.before.nodes.contains(m)) return false;
                const Node* mn = find(p.doc, m);
                const Node* qnow = find(p.doc, q);
                if (!mn || !qnow) return false;
                if (mn->child_layout->absolute || !qnow->layout) {
                    if (qnow->overrides->contains("size") || qnow->overrides->contains("resizing"))
                        return false;
                    if (auto qmain = main_of(*qnow)) {
                        const Node* mainn = find(p.doc, *qmain);
                        if (!mainn || std::abs(mainn->width - qnow->width) > kSameSize ||
                            std::abs(mainn->height - qnow->height) > kSameSize)
                            return false;
                    }
                }
                if (!size_follows_main(p.doc, q)) return false;
                std::vector<NodeId> subtree = model::node_and_descendants(p.doc, m);
                std::map<NodeId, NodeId> fresh;
                for (NodeId d : subtree) {
                    if (p.build.new_layers >= kMaxNewLayersPerSync) {
                        p.build.over_budget = true;
                        return false;
                    }
                    ++p.build.new_layers;
                    fresh[d] = model::take_new_id(p.doc);
                }
                for (NodeId d : subtree) {
                    Node copy = *find(p.doc, d);
                    copy.id = fresh[d];
                    copy.parent = d == m ? q : fresh[*copy.parent];
                    copy.children.update_each([&](NodeId c) { return fresh.contains(c) ? fresh[c] : c; });
                    copy.source = d;
                    copy.overrides->clear();
                    copy.prop_refs->clear();
                    model::set_extra(copy, &model::NodeExtras::annotations, {});
                    if (!reinsert_node_record(p.doc, std::move(copy))) return false;
                }
                next.push_back(fresh[m]);
            }
            std::set<NodeId> wanted(n.children.begin(), n.children.end());
            for (const auto& [src, c] : by_source) {
                if (wanted.contains(src)) continue;
                if (p.doc.nodes.contains(src)) return false;
                if (!model::delete_node(p.doc, c)) return false;
            }
            const Node* qnow = find(p.doc, q);
            if (qnow && qnow->children != next) model::node_mut(p.doc, q)->children = next;
            list.push_back(q);
        }
    }
    return true;
}

// Groups whose copy changes no field that sizing, group fitting or auto layout read (sizes, places,
// visibility, structure, masks, stroke settings, and an auto layout frame's stroke paints, which can
// make its padding), and that the variable and style steps leave alone on a layer without bindings and
// style links. A text, a group or a boolean operation is never taken: measuring, styling and fitting
// look at the layer itself.
bool repaints_only(const Node& main_layer, const Node& copy, const std::vector<std::string>& groups) {
    if (model::is_kind<model::Text>(copy.kind) || model::is_kind<model::Group>(copy.kind) ||
        model::is_kind<model::BooleanOp>(copy.kind))
        return false;
    for (const std::string& g : groups) {
        if (g == "fills" || g == "opacity" || g == "effects" || g == "corners") continue;
        if (g == "strokes" && !copy.layout && *main_layer.stroke == *copy.stroke) continue;
        return false;
    }
    return true;
}

// The changed groups of main layers copied into their copies; false to rebuild instead. Written copies
// go to `written`, those of them `repaints_only` allows and that end without bindings and style links to
// `painted` instead (when given).
bool replay_properties(Pass& p, std::vector<NodeId>& written, std::vector<RepaintedCopy>* painted) {
    std::vector<std::pair<NodeId, std::vector<std::string>>> list = p.work;
    std::size_t steps = 0;
    model::refresh_component_index(p.doc);
    // Whether the document's lazy values were reset with nothing reading the document since: further
    // writes then need not reset them again (each reset allocates fresh cells). Written copies join
    // the touched set together at the end.
    bool lazy_fresh = false;
    // The index matches the node map here; while every write keeps each layer's source and main, it
    // still does afterwards, and the map need not be compared with it again.
    bool index_kept = true;
    while (!list.empty()) {
        if (++steps > kMaxReplaySteps) return false;
        auto [x, groups] = std::move(list.back());
        list.pop_back();
        model::NodeRecord nrec = model::node_by_id(p.doc, x);
        if (!nrec) continue;
        const Node& n = *nrec;
        const bool n_main = model::is_kind<model::Component>(n.kind);
        const std::vector<NodeId> copies = copies_of(p.doc, x);
        // The groups each copy takes, kept between copies: most copies end the chain, and their list
        // is needed only while they are written.
        std::vector<std::string> apply;
        // The records of the next copies, found some copies ahead of their writes and asked for, so
        // that their loads overlap: the copies lie apart in memory. A write of one layer leaves the
        // others' records where they are; only measuring (which may write more) makes them stale.
        std::array<const Node*, kRecordsAhead> found{};
        auto find_ahead = [&](std::size_t i) {
            const Node* r = find(p.doc, copies[i]);
            if (r != nullptr) {
                // What the checks read first: the kind, the overrides' handle, the boxed settings.
                __builtin_prefetch(&r->kind);
                __builtin_prefetch(&r->overrides);
                __builtin_prefetch(&r->stroke);
            }
            found[i % kRecordsAhead] = r;
        };
        auto find_all_ahead = [&](std::size_t from) {
            for (std::size_t i = from; i < std::min(copies.size(), from + kRecordsAhead); ++i)
                find_ahead(i);
        };
        find_all_ahead(0);
        for (std::size_t at = 0; at < copies.size(); ++at) {
            const NodeId q = copies[at];
            const Node* qn = found[at % kRecordsAhead];
            if (at + kRecordsAhead < copies.size()) find_ahead(at + kRecordsAhead);
            // The next copy's record is there by now: its overrides are asked for.
            if (at + 1 < copies.size())
                if (const Node* next = found[(at + 1) % kRecordsAhead]) __builtin_prefetch(&*next->overrides);
            if (!qn) continue;
            auto nm = main_of(n);
            auto qm = main_of(*qn);
            if (nm && qm && *nm != *qm) continue;
            if (n_main) {
                if (has(groups, "name") && !qn->overrides->contains("name")) return false;
                if (has(groups, "size") && qn->overrides->contains("size")) return false;
            }
            apply.clear();
            for (const std::string& g : groups) {
                if (qn->overrides->contains(g)) continue;
                if (n_main && (g == "name" || g == "visible" || g == "exports" || g == "position" ||
                               g == "interactions"))
                    continue;
                apply.push_back(g);
            }
            if (apply.empty()) continue;
            const bool geometry = has(apply, "position") || has(apply, "size");
            if (geometry && !size_follows_main(p.doc, q)) return false;
            const auto* qt = std::get_if<model::Text>(&qn->kind);
            std::optional<std::vector<model::StyleRun>> runs;
            if (qt && (qn->overrides->contains("textStyle") || qn->overrides->contains("characters")))
                runs = (*qt)->runs;
            const std::optional<NodeId> q_source = qn->source;
            const std::optional<NodeId> q_main = qm;
            // Judged before the write: a record nobody else holds is written in place.
            const bool paint = painted != nullptr && repaints_only(n, *qn, apply);
            Node* w = p.doc.nodes.mutate(q);
            if (!lazy_fresh) {
                model::reset_lazy_values(p.doc);
                lazy_fresh = true;
            }
            for (const std::string& g : apply)
                copy_override_group(n, *w, g);
            if (runs)
                if (auto* t = std::get_if<model::Text>(&w->kind)) (*t)->runs = std::move(*runs);
            if (paint && w->bound->empty() && model::style_refs_is_empty(*w->styles)) {
                // Usually every copy is only repainted: room for the rest at once.
                if (painted->size() == painted->capacity())
                    painted->reserve(painted->size() + copies.size() - at);
                painted->push_back({q, w->parent, w->dev_status == model::DevStatus::readyForDev});
            } else {
                written.push_back(q);
            }
            if (w->source != q_source || main_of(*w) != q_main) index_kept = false;
            if (geometry || has(apply, "textStyle") || has(apply, "characters")) {
                remeasure_text(p, q);
                lazy_fresh = false;
                index_kept = false;
                find_all_ahead(at + 1);
            }
            // A copy nothing copies in turn ends the chain here; it still counts as a step.
            if (!model::has_layers_with_source(p.doc, q) && !model::is_kind<model::Component>(w->kind)) {
                if (++steps > kMaxReplaySteps) return false;
                continue;
            }
            list.emplace_back(q, apply);
        }
    }
    if (index_kept) p.doc.component_index.indexed = p.doc.nodes;
    return true;
}

// Moves the copies whose ids are in `other` (ascending, as the copies) to `removed`, keeping the rest in
// place.
template <class Range>
void remove_ids_in(std::vector<RepaintedCopy>& copies, const Range& other, std::vector<NodeId>& removed) {
    auto o = other.begin();
    const auto o_end = other.end();
    if (copies.empty() || o == o_end) return;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < copies.size(); ++i) {
        while (o != o_end && *o < copies[i].id)
            ++o;
        // Nothing left to remove: the rest stays.
        if (o == o_end) {
            if (kept != i)
                std::move(copies.begin() + static_cast<std::ptrdiff_t>(i), copies.end(),
                          copies.begin() + static_cast<std::ptrdiff_t>(kept));
            kept += copies.size() - i;
            break;
        }
        if (*o == copies[i].id)
            removed.push_back(copies[i].id);
        else
            copies[kept++] = copies[i];
    }
    copies.resize(kept);
}

// Copies only repainted go to `painted` (ascending) rather than the touched set, unless something else
// wrote them too: the command (`touched`), an earlier step of this pass, or another replayed group.
bool propagate_properties(Pass& p, std::span<const NodeId> touched, std::vector<RepaintedCopy>* painted) {
    std::vector<NodeId> written;
    std::vector<RepaintedCopy> repainted;
    const bool replayed = replay_properties(p, written, painted != nullptr ? &repainted : nullptr);
    if (!repainted.empty()) {
        auto by_id = [](const RepaintedCopy& a, const RepaintedCopy& b) { return a.id < b.id; };
        auto same_id = [](const RepaintedCopy& a, const RepaintedCopy& b) { return a.id == b.id; };
        if (!std::is_sorted(repainted.begin(), repainted.end(), by_id))
            std::stable_sort(repainted.begin(), repainted.end(), by_id);
        repainted.erase(std::unique(repainted.begin(), repainted.end(), same_id), repainted.end());
        if (replayed) {
            std::sort(written.begin(), written.end());
            std::vector<NodeId> back;
            remove_ids_in(repainted, written, back);
            remove_ids_in(repainted, touched, back);
            remove_ids_in(repainted, p.doc.touched, back);
            written.insert(written.end(), back.begin(), back.end());
            if (painted->empty())
                *painted = std::move(repainted);
            else
                painted->insert(painted->end(), repainted.begin(), repainted.end());
        } else {
            for (const RepaintedCopy& c : repainted)
                written.push_back(c.id);
        }
    }
    model::add_to_touched(p.doc, written);
    return replayed;
}

std::optional<NodeId> component_around(const Document& doc, NodeId id) {
    return enclosing_component_or_self(doc, id);
}

// Step 9: every instance of the components to refresh, inner mains' instances first.
void full_refresh(Pass& p) {
    model::refresh_component_index(p.doc);
    std::map<NodeId, int> level;
    for (NodeId c : p.refresh_components)
        level[c] = 0;
    std::set<NodeId> chosen;
    std::map<NodeId, std::optional<NodeId>> holder;
    std::vector<NodeId> wave(p.refresh_components.begin(), p.refresh_components.end());
    for (int w = 0; w < kMaxRefreshWaves && !wave.empty(); ++w) {
        std::vector<NodeId> next;
        for (NodeId c : wave) {
            const int l = level[c];
            std::set<NodeId> filed;
            for (NodeId i : instances_of(p.doc, c))
                filed.insert(outermost_instance(p.doc, i).value_or(i));
            for (NodeId i : filed) {
                if (!chosen.insert(i).second) continue;
                auto h = holder.try_emplace(i, component_around(p.doc, i)).first->second;
                if (h && *h != c && level[*h] < l + 1) {
                    level[*h] = l + 1;
                    next.push_back(*h);
                }
            }
        }
        wave = std::move(next);
    }
    std::vector<std::pair<int, NodeId>> order;
    for (NodeId i : chosen) {
        auto h = holder[i];
        order.emplace_back(h ? level[*h] : std::numeric_limits<int>::max(), i);
    }
    std::sort(order.begin(), order.end());
    for (const auto& [l, i] : order) {
        if (p.build.over_budget) return;
        if (p.doc.nodes.contains(i)) refresh_instance(p.doc, i, p.build);
    }
}

}  // namespace

#ifndef NDEBUG
namespace {

// Up to this many layers the check builds the index again from scratch. A larger document has only the
// entries of the records the refresh took in checked: a scratch build after every edit would make a
// batch of many edits quadratic in test builds.
constexpr std::size_t kScratchCheckLayers = 4096;

bool filed_under(const base::PMap<model::IdSet>& map, std::optional<NodeId> key, NodeId id) {
    const model::IdSet* set = key ? map.find(*key) : nullptr;
    return set != nullptr && set->contains(id);
}

// Each changed record is filed under its source and main now, and no longer under the ones it had.
bool changed_entries_hold(const model::ComponentIndex& index, const model::NodeMap& now,
                          const model::NodeMap& was) {
    bool holds = true;
    now.diff(was, [&](std::uint64_t id, const Node* a, const Node* b) {
        const std::optional<NodeId> source_now = a ? a->source : std::nullopt;
        const std::optional<NodeId> source_was = b ? b->source : std::nullopt;
        const std::optional<NodeId> main_now = a ? main_of(*a) : std::nullopt;
        const std::optional<NodeId> main_was = b ? main_of(*b) : std::nullopt;
        if (source_now && !filed_under(index.by_source, source_now, id)) holds = false;
        if (main_now && !filed_under(index.by_main, main_now, id)) holds = false;
        if (source_was != source_now && filed_under(index.by_source, source_was, id)) holds = false;
        if (main_was != main_now && filed_under(index.by_main, main_was, id)) holds = false;
        return holds;
    });
    return holds;
}

}  // namespace
#endif

void refresh_and_check_component_index(Document& doc) {
#ifndef NDEBUG
    const model::NodeMap was = doc.component_index.indexed;
#endif
    model::refresh_component_index(doc);
#ifndef NDEBUG
    const bool holds = doc.nodes.size() <= kScratchCheckLayers
                           ? model::same_index_entries(doc.component_index, model::build_component_index(doc))
                           : changed_entries_hold(doc.component_index, doc.nodes, was);
    if (!holds) {
        std::fputs("component index differs from one built from scratch\n", stderr);
        std::abort();
    }
#endif
}

std::optional<std::string> sync_instances(Document& doc, const Document& before,
                                          std::span<const NodeId> present, std::span<const NodeId> touched,
                                          const layout::TextMeasure* measure,
                                          std::vector<RepaintedCopy>* repainted) {
    doc.sync_refusal.reset();
    refresh_and_check_component_index(doc);
    // No instance and no copied layer anywhere: nothing can follow a main.
    if (doc.component_index.by_main.empty() && doc.component_index.by_source.empty()) return std::nullopt;
    Pass p{doc, before, {}, {}, {}, {}, {}, {}};
    p.build.measure = measure;

    slot_content_edits(p, present);
    new_layers(p, present);
    for (NodeId id : present)
        if (in_both(p, id)) record_overrides(p, id);

    for (NodeId id : present) {
        if (!in_both(p, id)) continue;
        if (find(before, id)->children == find(doc, id)->children) continue;
        if (instance_around(doc, id) || !component_around(doc, id)) continue;
        if (classify_structural(p, id)) p.structural.push_back(id);
    }
    std::set<NodeId> structural(p.structural.begin(), p.structural.end());
    for (NodeId id : present) {
        if (structural.contains(id) || p.replicated.contains(id)) continue;
        if (auto c = component_around(doc, id)) classify_edit(p, id, *c);
    }
    for (NodeId id : touched) {
        if (doc.nodes.contains(id) || p.replicated.contains(id)) continue;
        if (auto c = component_around(before, id); c && doc.nodes.contains(*c))
            p.refresh_components.insert(*c);
    }
    for (NodeId i : p.refresh_instances) {
        if (!doc.nodes.contains(i)) continue;
        refresh_instance(doc, i, p.build);
        if (auto c = component_around(doc, i)) p.refresh_components.insert(*c);
    }
    bool replayed = p.refresh_components.empty();
    if (replayed && !p.structural.empty()) replayed = replicate_structure(p);
    if (replayed && !p.work.empty()) replayed = propagate_properties(p, touched, repainted);
    if (!replayed) {
        for (NodeId x : p.structural)
            if (auto c = component_around(doc, x)) p.refresh_components.insert(*c);
        for (const auto& [x, groups] : p.work)
            if (auto c = component_around(doc, x)) p.refresh_components.insert(*c);
    }
    if (!p.refresh_components.empty() && !p.build.over_budget) full_refresh(p);
    refresh_and_check_component_index(doc);
    if (p.build.over_budget) return std::string(kTooManyNewLayers);
    return std::nullopt;
}

}  // namespace brendosta::engine
