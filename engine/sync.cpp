#include "engine/sync.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "base/id_table.h"
#include "engine/components/instance_sync.h"
#include "engine/sync/ascending_lookup.h"
#include "engine/sync/binding_index.h"
#include "engine/sync/change_set.h"
#include "engine/sync/style_apply.h"
#include "engine/sync/style_links.h"
#include "engine/sync/styles_and_variables.h"
#include "engine/sync/variable_apply.h"
#include "layout/auto_layout.h"
#include "layout/resize.h"
#include "layout/scale_geometry.h"
#include "model/comment_anchors.h"
#include "model/component_index.h"
#include "model/node_geometry.h"
#include "model/touched_batch.h"
#include "model/tree.h"
#include "text/text_measurer.h"

namespace brendosta::engine {
namespace {

using model::NodeRecord;

// Writes over at least this many layers have their ids go into the touched set together.
constexpr std::size_t kBatchFrom = 32;

void stock_auto_layout(Document& d, NodeId id);

// Whether the layout is the stock pass, which adds and removes no layer.
bool stock_layout_of(const SyncServices& sv) {
    const auto* run = sv.run_auto_layout.target<void (*)(Document&, NodeId)>();
    return run != nullptr && *run == &stock_auto_layout;
}

void fold(Document& doc, ChangeSet& changes) {
    changes.fold(doc);
}

std::vector<NodeId> present_ids(const Document& doc, const ChangeSet& changes) {
    std::vector<NodeId> out;
    out.reserve(changes.size());
    AscendingLookup nodes(doc.nodes);
    for (NodeId id : changes)
        if (nodes.find(id) != nullptr) out.push_back(id);
    return out;
}

bool is_group_like(const model::Node& n) {
    return model::is_kind<model::Group>(n.kind) || model::is_kind<model::BooleanOp>(n.kind);
}

std::size_t depth_of(const Document& doc, NodeId id) {
    return model::ancestor_ids(doc, id).size();
}

// Deepest first; equal depths keep their order.
void sort_deepest_first(const Document& doc, std::vector<NodeId>& ids) {
    std::vector<std::pair<std::size_t, NodeId>> keyed;
    keyed.reserve(ids.size());
    for (NodeId id : ids)
        keyed.emplace_back(depth_of(doc, id), id);
    std::stable_sort(keyed.begin(), keyed.end(), [](auto& a, auto& b) { return a.first > b.first; });
    for (std::size_t i = 0; i < ids.size(); ++i)
        ids[i] = keyed[i].second;
}

void push_once(std::vector<NodeId>& out, std::set<NodeId>& seen, NodeId id) {
    if (seen.insert(id).second) out.push_back(id);
}

// The changed layers still present, and the parents (still present) of those removed, in one pass.
struct ChangeSplit {
    std::vector<NodeId> present;
    // The records of `present`, good until the document is next written.
    std::vector<const model::Node*> present_nodes;
    // Each parent once where its removed children come one after another (the steps look at a parent
    // once however often it is listed).
    std::vector<NodeId> former_parents;
};

// Into `out`, whose lists are emptied first (their room is kept).
void split_changes_into(ChangeSplit& out, const Document& doc, const Document& previous,
                        const ChangeSet& changes) {
    out.present.clear();
    out.present_nodes.clear();
    out.former_parents.clear();
    out.present.reserve(changes.size());
    out.present_nodes.reserve(changes.size());
    AscendingLookup nodes(doc.nodes);
    AscendingLookup removed(previous.nodes);
    // Removed siblings share their parent: it is looked at once for them.
    std::optional<NodeId> last_parent;
    for (NodeId id : changes) {
        if (const model::Node* n = nodes.find(id)) {
            out.present.push_back(id);
            out.present_nodes.push_back(n);
            continue;
        }
        const model::Node* old = removed.find(id);
        if (old == nullptr || !old->parent) continue;
        if (old->parent == last_parent) continue;
        last_parent = old->parent;
        if (doc.nodes.contains(*old->parent)) out.former_parents.push_back(*old->parent);
    }
}

ChangeSplit split_changes(const Document& doc, const Document& previous, const ChangeSet& changes) {
    ChangeSplit out;
    split_changes_into(out, doc, previous, changes);
    return out;
}

// Returns the split it worked from.
ChangeSplit groups_step(Document& doc, const Document& previous, const ChangeSet& changes,
                        const SyncServices& sv) {
    ChangeSplit split = split_changes(doc, previous, changes);
    std::vector<NodeId> collected;
    std::set<NodeId> seen;
    // The changed layers come in id order, and so, mostly, do their parents.
    AscendingLookup parents(doc.nodes);
    auto look_at = [&](NodeId c, const model::Node* n) {
        if (n == nullptr) return;
        if (is_group_like(*n) && !moved_only(previous, doc, c)) push_once(collected, seen, c);
        // Only the run of groups right above the layer: the walk stops at the first other layer.
        std::optional<NodeId> a = n->parent;
        for (std::size_t up = 0; a && up < model::kMaxAncestors; ++up) {
            const model::Node* an = up == 0 ? parents.find(*a) : doc.nodes.find(*a);
            if (an == nullptr || !is_group_like(*an)) break;
            push_once(collected, seen, *a);
            a = an->parent;
        }
    };
    for (std::size_t i = 0; i < split.present.size(); ++i)
        look_at(split.present[i], split.present_nodes[i]);
    for (NodeId c : split.former_parents)
        look_at(c, doc.nodes.find(c));
    sort_deepest_first(doc, collected);
    for (NodeId id : collected) {
        const model::Node* n = doc.nodes.find(id);
        if (n != nullptr && n->children.empty()) {
            if (sv.delete_node) sv.delete_node(doc, id);
        } else if (sv.fit_group_to_children) {
            sv.fit_group_to_children(doc, id);
        }
    }
    return split;
}

bool has_visible_stroke_paint(const model::Node& n) {
    return std::any_of(n.strokes.begin(), n.strokes.end(), [](const model::Paint& p) { return p.visible; });
}

// Whether a stroke counts in the padding depends on its paints being visible too.
bool layout_inputs_equal(const model::Node& a, const model::Node& b) {
    return a.width == b.width && a.height == b.height && a.transform == b.transform &&
           a.visible == b.visible && a.parent == b.parent && a.children == b.children &&
           a.layout == b.layout && a.child_layout == b.child_layout && a.stroke == b.stroke &&
           has_visible_stroke_paint(a) == has_visible_stroke_paint(b);
}

// `split` is that of `changes`, the changes so far (folded out of the touched set), against the
// document as it is now. Returns whether it ran any layout (and so wrote the document).
bool auto_layout_step(Document& doc, const Document& previous, const ChangeSet& changes,
                      const ChangeSplit& split, const SyncServices& sv) {
    if (!sv.run_auto_layout) return false;
    auto stock_layout = [&] {
        const auto* run = sv.run_auto_layout.target<void (*)(Document&, NodeId)>();
        return run != nullptr && *run == &stock_auto_layout;
    };
    AscendingLookup previous_nodes(previous.nodes);
    auto changed = [&](NodeId id, const model::Node* n) {
        const model::Node* o = previous_nodes.find(id);
        return !(n != nullptr && o != nullptr && layout_inputs_equal(*n, *o));
    };
    // The auto layout frames among the changed layers and their ancestors, each once, in the order the
    // walks up meet them; layers without auto layout are passed over without being collected.
    std::vector<NodeId> frames;
    std::set<NodeId> seen;
    auto consider = [&](NodeId id, const model::Node* n) {
        if (n != nullptr && n->layout) push_once(frames, seen, id);
    };
    // Siblings come one after another: once a walk has gone up from a parent, the next walk from it would
    // meet only frames already collected.
    std::optional<NodeId> walked_from;
    auto contribute = [&](NodeId id, const model::Node* n, bool self) {
        if (self) consider(id, n);
        if (n == nullptr || !n->parent || n->parent == walked_from) return;
        walked_from = n->parent;
        for (std::size_t up = 0; n != nullptr && n->parent && up < model::kMaxAncestors; ++up) {
            const NodeId a = *n->parent;
            n = doc.nodes.find(a);
            consider(a, n);
        }
    };
    for (std::size_t i = 0; i < split.present.size(); ++i)
        if (changed(split.present[i], split.present_nodes[i]))
            contribute(split.present[i], split.present_nodes[i], true);
    for (NodeId p : split.former_parents) {
        const model::Node* n = doc.nodes.find(p);
        contribute(p, n, changed(p, n));
    }
    sort_deepest_first(doc, frames);
    for (NodeId f : frames) {
        auto frame = model::node_by_id(doc, f);
        if (!frame) continue;
        // The records the layout may rewrite with the values they hold, to be given back then: the layer
        // stays untouched and shares its record with the document before. A record this edit already
        // wrote or made is shared with nothing before and stays touched: holding it would only make the
        // layout copy it and compare it back.
        std::vector<std::pair<NodeRecord, bool>> kept;
        // The children's ids mostly ascend; nothing is written until the layout runs.
        AscendingLookup children(doc.nodes);
        AscendingLookup children_before(previous.nodes);
        // So are their places among the changes: found a few steps on from the last one.
        ChangeSet::const_iterator change_at = changes.begin();
        NodeId last_child = 0;
        auto child_changed = [&](NodeId id) {
            if (id < last_child) change_at = changes.begin();
            last_child = id;
            for (int step = 0; step < 4 && change_at != changes.end() && *change_at < id; ++step)
                ++change_at;
            if (change_at != changes.end() && *change_at < id)
                change_at = std::lower_bound(change_at, changes.end(), id);
            return change_at != changes.end() && *change_at == id;
        };
        auto keep = [&](NodeId id, const model::Node* rec, bool child) {
            // The changes so far were folded out of the touched set: both tell what this edit wrote.
            const bool was_touched =
                (child ? child_changed(id) : changes.contains(id)) || doc.touched.contains(id);
            if (was_touched && (child ? children_before.find(id) : previous.nodes.find(id)) != rec) return;
            kept.emplace_back(doc.nodes.get(id), was_touched);
        };
        keep(f, frame.get(), false);
        for (NodeId c : frame->children)
            if (const model::Node* cn = children.find(c)) keep(c, cn, true);
        // The stock pass reads nothing of the touched set: over many rows, the ids it writes go in
        // together.
        std::optional<model::TouchedBatch> batch;
        if (frame->children.size() >= kBatchFrom && stock_layout()) batch.emplace(doc);
        frame.reset();
        sv.run_auto_layout(doc, f);
        batch.reset();
        for (auto& [rec, was_touched] : kept)
            model::replace_node(doc, rec, was_touched);
    }
    return !frames.empty();
}

// Over the changed layers, the repainted ones and the repainted copies (an id in two is looked at twice,
// to the same end). `split`, when given, is that of the first `split_of` of the changes against the
// document with the layers it has now (the changes since are of layers there); `records` whether its
// records still stand and it is of all the changes. The copies are as the replay left them (still there,
// under the same parent, the same status).
void dev_step(Document& doc, const Document& previous, const ChangeSet& changes,
              std::span<const NodeId> repainted, const ChangeSplit* split, std::size_t split_of, bool records,
              std::span<const RepaintedCopy> copies) {
    auto ready = [](const Document& d, NodeId id) {
        const model::Node* n = d.nodes.find(id);
        return n != nullptr && n->dev_status == model::DevStatus::readyForDev;
    };
    std::set<NodeId> marked;
    std::vector<NodeId> keep;
    // The ancestors from a layer up that are ready in both, per document walked, kept for every layer the
    // walks pass: siblings and cousins share what lies above them, and nothing below writes the documents
    // until every layer has been looked at. Each answer is a chain of `links` (-1 ends it), so a layer
    // holds only its own link and the rest is shared.
    struct Link {
        NodeId id;
        int next;
    };
    std::vector<Link> links;
    // A quarter to a half full: most look-ups end at their first slot.
    base::IdTable<int> chain_now(256, 2, 4);
    base::IdTable<int> chain_before(256, 2, 4);
    // A few layers (the usual edit) walk up each time: the memo would cost more than it saves.
    const bool memoise = changes.size() + repainted.size() + copies.size() > 8;
    std::vector<NodeId> walked;
    std::vector<NodeId> passed;
    std::vector<char> passed_ready;
    // `hints`: the records (in `walk`) of the first layers up from `parent`, found ahead; null where not.
    constexpr std::size_t kHints = 2;
    using Hints = std::array<const model::Node*, kHints>;
    auto ready_from = [&](const Document& walk, NodeId parent,
                          const Hints& hints = Hints{}) -> const std::vector<NodeId>& {
        walked.clear();
        if (!memoise) {
            std::optional<NodeId> a = parent;
            for (std::size_t up = 0; a && up < model::kMaxAncestors; ++up) {
                // One look-up per level when the walk is in the current document.
                const model::Node* at = walk.nodes.find(*a);
                const model::Node* now = &walk == &doc ? at : doc.nodes.find(*a);
                if (now != nullptr && now->dev_status == model::DevStatus::readyForDev && ready(previous, *a))
                    walked.push_back(*a);
                a = at != nullptr ? at->parent : std::nullopt;
            }
            return walked;
        }
        auto& memo = &walk == &doc ? chain_now : chain_before;
        // Up to the first layer already answered (or the top), then each passed layer answered on the
        // way back down.
        passed.clear();
        passed_ready.clear();
        int above = -1;
        std::optional<NodeId> a = parent;
        for (std::size_t up = 0; a && up < model::kMaxAncestors; ++up) {
            if (const int* known = memo.find(*a)) {
                above = *known;
                break;
            }
            const model::Node* hint = up < kHints ? hints[up] : nullptr;
            const model::Node* at = hint != nullptr && hint->id == *a ? hint : walk.nodes.find(*a);
            const model::Node* now = &walk == &doc ? at : doc.nodes.find(*a);
            passed.push_back(*a);
            passed_ready.push_back(now != nullptr && now->dev_status == model::DevStatus::readyForDev &&
                                   ready(previous, *a));
            a = at != nullptr ? at->parent : std::nullopt;
        }
        for (std::size_t i = passed.size(); i-- > 0;) {
            if (passed_ready[i] != 0) {
                links.push_back({passed[i], above});
                above = static_cast<int>(links.size()) - 1;
            }
            (void)memo.insert(passed[i], above);
        }
        for (int l = above; l >= 0; l = links[static_cast<std::size_t>(l)].next)
            walked.push_back(links[static_cast<std::size_t>(l)].id);
        return walked;
    };
    // The layer and its ancestors (in `walk`, the document that still holds it) that are ready in both;
    // `ready_here` whether it is ready in the document.
    auto judge = [&](NodeId id, const Document& walk, bool ready_here, std::optional<NodeId> parent,
                     const Hints& hints = Hints{}) {
        const bool self = ready_here && ready(previous, id);
        // Most layers have nothing ready above their parent, whose answer the memo holds: no list is made.
        if (memoise && !self && parent) {
            const int* known = (&walk == &doc ? chain_now : chain_before).find(*parent);
            if (known != nullptr && *known < 0) return;
        }
        keep.clear();
        if (self) keep.push_back(id);
        if (parent) {
            const std::vector<NodeId>& above = ready_from(walk, *parent, hints);
            keep.insert(keep.end(), above.begin(), above.end());
        }
        if (keep.empty()) return;
        auto n = model::node_by_id(doc, id);
        auto o = model::node_by_id(previous, id);
        bool differs = !n || !o || !model::same_node_content(*n, *o);
        if (differs) marked.insert(keep.begin(), keep.end());
    };
    // The removed layers come in id order.
    AscendingLookup removed(previous.nodes);
    // `in_doc` is the record of `id` in the document, null when it has none.
    auto look_at = [&](NodeId id, const model::Node* in_doc) {
        if (in_doc != nullptr) {
            judge(id, doc, in_doc->dev_status == model::DevStatus::readyForDev, in_doc->parent);
        } else if (const model::Node* old = removed.find(id)) {
            judge(id, previous, false, old->parent);
        } else {
            judge(id, previous, false, std::nullopt);
        }
    };
    // Whether nothing from `from` up to the top of `walk` is ready there and in `other`: a layer missing
    // from `walk` ends the climb (it was not there to be ready).
    auto nothing_ready_up_from = [&](const Document& walk, const Document& other, NodeId from) {
        std::optional<NodeId> a = from;
        for (std::size_t up = 0; a && up < model::kMaxAncestors; ++up) {
            const model::Node* at = walk.nodes.find(*a);
            if (at == nullptr) return true;
            if (at->dev_status == model::DevStatus::readyForDev && ready(other, *a)) return false;
            a = at->parent;
        }
        return !a;
    };
    // A removed layer is not there to be ready, and above it lie removed layers up to one still there,
    // a former parent of the split: when nothing up from any of those to the top is ready in both, no
    // removed layer is marked, and none is looked up.
    const bool removed_unmarked =
        split != nullptr && std::all_of(split->former_parents.begin(), split->former_parents.end(),
                                        [&](NodeId a) { return nothing_ready_up_from(previous, doc, a); });
    // A former parent's layers drawn again (the document before has none of them, from the first on)
    // were not there to be ready, and above each lies the parent: when nothing from it up to the top is
    // ready in both, they are passed by without being looked up.
    std::vector<NodeId> drawn;
    if (split != nullptr) {
        for (NodeId a : split->former_parents) {
            const model::Node* p = doc.nodes.find(a);
            if (p == nullptr || p->children.empty() ||
                !std::is_sorted(p->children.begin(), p->children.end()))
                continue;
            if (previous.nodes.lower_bound(p->children.front()) != previous.nodes.end()) continue;
            if (nothing_ready_up_from(doc, previous, a))
                drawn.insert(drawn.end(), p->children.begin(), p->children.end());
        }
        if (!std::is_sorted(drawn.begin(), drawn.end())) {
            std::sort(drawn.begin(), drawn.end());
            drawn.erase(std::unique(drawn.begin(), drawn.end()), drawn.end());
        }
    }
    std::size_t next_drawn = 0;
    auto drawn_again = [&](NodeId id) {
        while (next_drawn < drawn.size() && drawn[next_drawn] < id)
            ++next_drawn;
        if (next_drawn == drawn.size() || drawn[next_drawn] != id) return false;
#ifndef NDEBUG
        const model::Node* n = doc.nodes.find(id);
        assert(n != nullptr && !previous.nodes.contains(id) && n->parent &&
               std::find(split->former_parents.begin(), split->former_parents.end(), *n->parent) !=
                   split->former_parents.end());
#endif
        return true;
    };
    // Both lists ascend, and nothing is written while they are looked at.
    if (split != nullptr && records) {
        std::size_t at = 0;
        for (NodeId id : changes) {
            if (at < split->present.size() && split->present[at] == id) {
                const model::Node* n = split->present_nodes[at++];
                if (!drawn_again(id)) look_at(id, n);
            } else if (!removed_unmarked) {
                look_at(id, nullptr);
            }
        }
    } else if (split != nullptr) {
        // The layers are those of the split, but for some there now: the records are found again.
        AscendingLookup changed_nodes(doc.nodes);
        const bool same_ids = split_of == changes.size();
        std::size_t at = 0;
        for (NodeId id : changes) {
            const bool listed = at < split->present.size() && split->present[at] == id;
            if (listed) ++at;
            if (drawn_again(id)) continue;
            if (!listed && same_ids) {
                if (!removed_unmarked) look_at(id, nullptr);
                continue;
            }
            const model::Node* n = changed_nodes.find(id);
            if (n != nullptr || !removed_unmarked) look_at(id, n);
        }
    } else {
        AscendingLookup changed_nodes(doc.nodes);
        for (NodeId id : changes)
            look_at(id, changed_nodes.find(id));
    }
    // Repaints can be many: the records some layers on are asked for ahead, so that the loads overlap,
    // and kept for when their turn comes.
    AscendingLookup repainted_ahead(doc.nodes);
    constexpr std::size_t kAhead = 8;
    std::array<const model::Node*, kAhead> found{};
    auto find_ahead = [&](std::size_t i) {
        const model::Node* a = repainted_ahead.find(repainted[i]);
        if (a != nullptr) {
            __builtin_prefetch(&a->parent);
            __builtin_prefetch(&a->dev_status);
        }
        found[i % kAhead] = a;
    };
    for (std::size_t i = 0; i < std::min(kAhead, repainted.size()); ++i)
        find_ahead(i);
    for (std::size_t i = 0; i < repainted.size(); ++i) {
        const model::Node* n = found[i % kAhead];
        if (i + kAhead < repainted.size()) find_ahead(i + kAhead);
        look_at(repainted[i], n);
    }
    // A copy's own check is a few instructions; what it waits for is its parent's and grandparent's
    // records, which lie apart in memory. They are looked up some copies ahead (the grandparent once the
    // parent's record is there) and asked for, so that the loads overlap. Layers the memo already
    // answers are not looked up.
    constexpr std::size_t kCopiesAhead = 8;  // a power of two
    std::array<Hints, kCopiesAhead> copy_hints{};
    auto ask_ahead = [&](std::optional<NodeId> id) -> const model::Node* {
        if (!id || chain_now.find(*id) != nullptr) return nullptr;
        const model::Node* n = doc.nodes.find(*id);
        if (n != nullptr) {
            __builtin_prefetch(&n->parent);
            __builtin_prefetch(&n->dev_status);
        }
        return n;
    };
    auto ask_parent = [&](std::size_t i) {
        copy_hints[i % kCopiesAhead] = {ask_ahead(copies[i].parent), nullptr};
    };
    auto ask_grandparent = [&](std::size_t i) {
        Hints& h = copy_hints[i % kCopiesAhead];
        if (h[0] != nullptr) h[1] = ask_ahead(h[0]->parent);
    };
    const bool ahead = memoise && copies.size() > kCopiesAhead;
    if (ahead) {
        for (std::size_t i = 0; i < kCopiesAhead; ++i)
            ask_parent(i);
        for (std::size_t i = 0; i < kCopiesAhead / 2; ++i)
            ask_grandparent(i);
    }
    for (std::size_t i = 0; i < copies.size(); ++i) {
        const RepaintedCopy& c = copies[i];
        if (!ahead) {
            judge(c.id, doc, c.ready_for_dev, c.parent);
            continue;
        }
        const Hints hints = copy_hints[i % kCopiesAhead];
        if (i + kCopiesAhead < copies.size()) ask_parent(i + kCopiesAhead);
        if (i + kCopiesAhead / 2 < copies.size()) ask_grandparent(i + kCopiesAhead / 2);
        judge(c.id, doc, c.ready_for_dev, c.parent, hints);
    }
    for (NodeId id : marked) {
        auto n = model::node_by_id(doc, id);
        if (!n || n->dev_changed) continue;
        if (auto snap = model::subtree_snapshot(previous, id)) {
            doc.dev_snapshots.insert_or_assign(
                id, std::make_shared<const model::DevSnapshot>(model::DevSnapshot{std::move(*snap)}));
        }
        if (model::Node* m = model::node_mut(doc, id)) m->dev_changed = true;
    }
    if (!doc.dev_snapshots.empty()) {
        std::vector<NodeId> gone;
        for (const auto& [id, snap] : doc.dev_snapshots) {
            auto n = model::node_by_id(doc, id);
            if (!n || n->dev_status != model::DevStatus::readyForDev || !n->dev_changed) gone.push_back(id);
        }
        for (NodeId id : gone)
            doc.dev_snapshots.erase(id);
    }
}

const text::LayoutTextMeasure& stock_text_measure() {
    static const text::LayoutTextMeasure measure;
    return measure;
}

// While a synchronisation with the stock measure runs on this thread, the measure remembering its texts
// that its text step and its auto layout share.
thread_local const text::EditTextMeasure* t_edit_measure = nullptr;

void stock_auto_layout(Document& d, NodeId id) {
    if (t_edit_measure != nullptr) {
        layout::run_auto_layout(d, id, *t_edit_measure);
    } else {
        layout::run_auto_layout(d, id, stock_text_measure());
    }
}

// Instance synchronisation with the stock text measure; the copies it could only repaint go to
// `repainted` when given.
void sync_instances_with_stock_measure(Document& d, const Document& prev, std::span<const NodeId> present,
                                       std::span<const NodeId> changed,
                                       std::vector<RepaintedCopy>* repainted) {
    if (auto refusal = sync_instances(d, prev, present, changed, &stock_text_measure(), repainted))
        d.sync_refusal = std::move(refusal);
}

void stock_instance_sync(Document& d, const Document& prev, std::span<const NodeId> present,
                         std::span<const NodeId> changed) {
    sync_instances_with_stock_measure(d, prev, present, changed, nullptr);
}

// Whether the component index is empty and made for the document before: then it stays empty after the
// changes unless a layer they wrote is filed in it (the other records are those before, none filed).
bool index_empty_before(const Document& doc, const Document& previous) {
    const model::ComponentIndex& index = doc.component_index;
    return index.by_main.empty() && index.by_source.empty() && index.indexed.same_as(previous.nodes);
}

// Whether one of the layers of `ids` (ascending) is filed in the component index.
template <class Ids>
bool any_filed(const Document& doc, const Ids& ids) {
    AscendingLookup nodes(doc.nodes);
    for (NodeId id : ids)
        if (const model::Node* n = nodes.find(id); n != nullptr && model::filed_in_index(*n)) return true;
    return false;
}

}  // namespace

namespace {

// `n` and `o` are the layer's records now and before, null where it has none.
bool moved_only_records(const model::Node* n, const model::Node* o) {
    if (n == nullptr || o == nullptr) return false;
    if (n == o) return true;
    // Most edits keep the place: compare in place rather than copy the record.
    if (n->transform == o->transform && n->visible == o->visible) return *n == *o;
    model::Node a = *o;
    a.transform = n->transform;
    a.visible = n->visible;
    return a == *n;
}

}  // namespace

bool moved_only(const Document& previous, const Document& doc, NodeId id) {
    return moved_only_records(doc.nodes.find(id), previous.nodes.find(id));
}

const SyncServices& default_sync_services() {
    static const text::LayoutTextMeasure& measure = stock_text_measure();
    static const SyncServices services = [] {
        SyncServices s;
        s.text_measure = &measure;
        s.resource_scan = [](Document& d) { document_resource_scan(d); };
        s.apply_bound_variables = &apply_bound_variables_in_scope;
        s.resource_copy = &document_resource_copy;
        s.apply_variables_and_styles = &stock_variables_and_styles;
        s.apply_variables_and_styles_bound_to = [](Document& d, const Document& prev,
                                                   std::span<const NodeId> ids, const VariableRefs& refs,
                                                   RepaintableLayers* repaintable) {
            apply_variables_and_copy_styles(d, prev, ids, repaintable, &refs);
        };
        s.reapply_styles = [](Document& d, std::span<const std::string> ids) { reapply_styles(d, ids); };
        s.detach_edited_styles = [](Document& d, const Document& prev, std::span<const NodeId> ids) {
            detach_edited_styles(d, prev, ids);
        };
        s.sync_text_style_links = [](Document& d, std::span<const NodeId> ids) {
            sync_text_style_links(d, ids);
        };
        s.scale_node_geometry = [](Document& d, NodeId id, double w, double h) {
            layout::scale_node_geometry(d, id, w, h);
        };
        s.fit_group_to_children = [](Document& d, NodeId id) { (void)model::fit_group_to_children(d, id); };
        s.delete_node = [](Document& d, NodeId id) { (void)model::delete_node(d, id); };
        s.run_auto_layout = &stock_auto_layout;
        s.refit_groups_around = [](Document& d, NodeId id, const model::Node* before) {
            (void)layout::normalize_sizing_after_edit(d, id, before);
        };
        s.sync_instances_with_mains = &stock_instance_sync;
        s.sync_comment_anchors = [](Document& d, const Document& prev) {
            model::sync_comment_anchors(d, prev);
        };
        return s;
    }();
    return services;
}

bool sync_needed(const Document& doc, const Document& previous) {
    return !doc.touched.empty() || !(doc.variables == previous.variables) || !(doc.styles == previous.styles);
}

void sync_document_after_edit(Document& doc, const Document& previous, const SyncServices& sv) {
    ChangeSet changes;
    fold(doc, changes);
    if (changes.empty() && doc.variables == previous.variables && doc.styles == previous.styles) return;

    // Layers that bound variables or styles only repainted need no sizing, measuring, group fitting or
    // auto layout; instances and dev marks still see them.
    std::vector<NodeId> repainted;
    std::vector<NodeId> present;
    if (!sync_styles_and_variables(previous, doc, changes, sv, &repainted, &present)) {
        fold(doc, changes);
        present = present_ids(doc, changes);
    }
    // The stock steps read nothing of the touched set: over many layers, the ids the refit and the
    // measuring write go in together after each.
    const bool batch_writes = present.size() >= kBatchFrom && &sv == &default_sync_services();
    // The stock refit is called straight, with the record found here; siblings one after another have
    // their parent looked up once. It only rewrites layers that are there.
    const bool stock_refit = &sv == &default_sync_services();
    const bool touched_before_refit = !doc.touched.empty();
    if (sv.refit_groups_around) {
        std::optional<model::TouchedBatch> batch;
        if (batch_writes) batch.emplace(doc);
        // The document before is never written: its records are found stepping forward.
        AscendingLookup before(previous.nodes);
        layout::SizingParent parent;
        for (NodeId id : present) {
            const model::Node* o = before.find(id);
            const model::Node* n = doc.nodes.find(id);
            if (moved_only_records(n, o)) continue;
            if (stock_refit) {
                (void)layout::normalize_sizing_after_edit(doc, id, n, o, parent);
            } else {
                sv.refit_groups_around(doc, id, o);
            }
        }
    }

    // Unless the refit wrote something, the changes and the layers present are as it found them; so are
    // the layers present when all it wrote was the stock refit's, to layers changed already.
    if (!doc.touched.empty()) {
        const std::size_t held = changes.size();
        fold(doc, changes);
        if (!stock_refit || touched_before_refit || changes.size() != held)
            present = present_ids(doc, changes);
    }
    // How many changes `present` was made for.
    const std::size_t present_of = changes.size();
    // The stock measure remembers the texts it measured until the edit's layout is done.
    const bool stock_measure = sv.text_measure == &stock_text_measure();
    std::optional<text::EditTextMeasure> edit_measure;
    if (stock_measure && t_edit_measure == nullptr) edit_measure.emplace();
    struct MeasureScope {
        explicit MeasureScope(const text::EditTextMeasure* m) : set(m != nullptr) {
            if (set) t_edit_measure = m;
        }
        ~MeasureScope() {
            if (set) t_edit_measure = nullptr;
        }
        bool set;
    } measure_scope(edit_measure ? &*edit_measure : nullptr);
    const layout::TextMeasure* measure = edit_measure ? &*edit_measure : sv.text_measure;
    // Whether a layer present is filed in the component index, told where the stock measure has every
    // present record in hand (no measuring changes what files a layer).
    std::optional<bool> present_filed;
    if (measure && sv.scale_node_geometry) {
        std::optional<model::TouchedBatch> batch;
        if (batch_writes) batch.emplace(doc);
        if (edit_measure) present_filed = false;
        for (NodeId id : present) {
            std::optional<layout::TextSize> size;
            const model::Node* n = nullptr;
            // The stock measure answers from the record: it is found once.
            if (edit_measure) {
                n = doc.nodes.find(id);
                if (n == nullptr) continue;
                if (!*present_filed && model::filed_in_index(*n)) present_filed = true;
                size = edit_measure->natural_size_of(*n);
            } else {
                size = measure->measure_natural_size(doc, id);
                if (size) n = doc.nodes.find(id);
            }
            if (!size || n == nullptr) continue;
            if (std::abs(size->width - n->width) > 1e-6 || std::abs(size->height - n->height) > 1e-6)
                sv.scale_node_geometry(doc, id, size->width, size->height);
        }
    }

    fold(doc, changes);
    std::vector<RepaintedCopy> repainted_copies;
    using InstanceStep =
        void (*)(Document&, const Document&, std::span<const NodeId>, std::span<const NodeId>);
    const auto* instance_step = sv.sync_instances_with_mains.target<InstanceStep>();
    const bool stock_instances = instance_step != nullptr && *instance_step == &stock_instance_sync;
    // With no instance and no copied layer, the stock step ends as soon as it has brought the index up to
    // date, whatever it is given: the lists it would be given are not made.
    bool nothing_copied = false;
    if (stock_instances) {
        // An edit that makes no copy where there was none leaves the index empty: the records it would
        // compare are not gone through. The stock refit and measure add and remove no layer: unless the
        // changes grew since, the layers present are those of the changes there.
        const bool present_holds = stock_refit && changes.size() == present_of;
        if (index_empty_before(doc, previous) &&
            !(present_holds ? (present_filed ? *present_filed : any_filed(doc, present))
                            : any_filed(doc, changes))) {
            nothing_copied = true;
#ifndef NDEBUG
            Document refreshed = doc;
            refresh_and_check_component_index(refreshed);
            if (!refreshed.component_index.by_main.empty() || !refreshed.component_index.by_source.empty()) {
                std::fputs("component index left empty where an edit filed a layer\n", stderr);
                std::abort();
            }
#endif
        } else {
            refresh_and_check_component_index(doc);
            nothing_copied = doc.component_index.by_main.empty() && doc.component_index.by_source.empty();
        }
        if (nothing_copied) {
            doc.sync_refusal.reset();
            // The index would hold every record as it is now, so that each layer the steps below write
            // (a laid-out row, a refitted group) is copied first. No step below makes a copy: the empty
            // index is taken up again for the layers as they end.
            doc.component_index.indexed = model::NodeMap{};
        }
    }
    if (sv.sync_instances_with_mains && !nothing_copied) {
        std::vector<NodeId> changed;
        changed.reserve(changes.size() + repainted.size());
        std::set_union(changes.begin(), changes.end(), repainted.begin(), repainted.end(),
                       std::back_inserter(changed));
        std::vector<NodeId> present;
        present.reserve(changed.size());
        AscendingLookup nodes(doc.nodes);
        // The repainted layers are there: no step since the binding step removes layers.
        auto repaint = repainted.begin();
        for (NodeId id : changed) {
            while (repaint != repainted.end() && *repaint < id)
                ++repaint;
            if ((repaint != repainted.end() && *repaint == id) || nodes.find(id) != nullptr)
                present.push_back(id);
        }
        // The stock step tells which copies its replay only repainted: the steps below pass them by,
        // but for the dev marks. Another step is called as given.
        if (stock_instances)
            sync_instances_with_stock_measure(doc, previous, present, changed, &repainted_copies);
        else
            sv.sync_instances_with_mains(doc, previous, present, changed);
        // With nothing else touched the variable step has nothing to do, and no later step moves or
        // removes a repainted copy or sets a status: the dev marks may take the copies as they are.
        // Otherwise another round of instances may rebuild them, and they are looked up again.
        if (!doc.touched.empty() && !repainted_copies.empty()) {
            std::vector<NodeId> ids;
            ids.reserve(repainted_copies.size());
            for (const RepaintedCopy& c : repainted_copies)
                ids.push_back(c.id);
            repainted_copies.clear();
            std::vector<NodeId> all;
            all.reserve(repainted.size() + ids.size());
            std::set_union(repainted.begin(), repainted.end(), ids.begin(), ids.end(),
                           std::back_inserter(all));
            repainted = std::move(all);
        }
    }
    if (sv.sync_instances_with_mains) apply_variables_after_instances(previous, doc, changes, sv);

    fold(doc, changes);
    ChangeSplit split = groups_step(doc, previous, changes, sv);
    // Unless the group step wrote something, the changes and the layers present are as it found them.
    if (!doc.touched.empty()) {
        fold(doc, changes);
        split_changes_into(split, doc, previous, changes);
    }
    const std::size_t split_of = changes.size();
    const bool laid_out = auto_layout_step(doc, previous, changes, split, sv);
    fold(doc, changes);
    // Without a layout run nothing was written since the split: its records still stand. The stock layout
    // adds and removes no layer: the split's layers stand.
    const bool split_layers_stand = !laid_out || stock_layout_of(sv);
    dev_step(doc, previous, changes, repainted, split_layers_stand ? &split : nullptr, split_of, !laid_out,
             repainted_copies);
    doc.touched.clear();
    if (sv.sync_comment_anchors) sv.sync_comment_anchors(doc, previous);
    // The steps after the instance step may have written layers: with the index current again, the next
    // command's instance rules can tell from it alone that nothing is an instance.
    if (nothing_copied) {
        doc.component_index.indexed = doc.nodes;
    } else if (stock_instances && !doc.component_index.indexed.same_as(doc.nodes)) {
        refresh_and_check_component_index(doc);
    }
    // A change of variables looked the layers up in the binding index before the steps above wrote them.
    if (!(doc.variables == previous.variables)) advance_binding_index(doc.nodes);
}

}  // namespace brendosta::engine
