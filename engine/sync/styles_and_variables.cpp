#include "engine/sync/styles_and_variables.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "engine/layers/paint_slots.h"
#include "engine/sync/ascending_lookup.h"
#include "engine/sync/binding_index.h"
#include "engine/sync/style_apply.h"
#include "engine/sync/variable_apply.h"
#include "model/tree.h"

namespace brendosta::engine {
namespace {

void fold(Document& doc, ChangeSet& changes) {
    changes.fold(doc);
}

// Whether a binding key names a fill or stroke field, the key met last remembered: layers bound alike
// repeat their keys.
class PaintKeyMemo {
  public:
    bool fill_or_stroke(const std::string& key) {
        if (!known_ || key != key_) {
            key_ = key;
            auto slot = parse_paint_slot(key);
            answer_ = slot && (slot->list == PaintList::fills || slot->list == PaintList::strokes);
            known_ = true;
        }
        return answer_;
    }

  private:
    bool known_ = false;
    bool answer_ = false;
    std::string key_;
};

// A layer that bound variables and styles can only have repainted: no text (a text style moves glyphs), no
// effect or grid style, and bindings of fill and stroke colours and opacity alone.
bool repainted_only(const model::Node* n, PaintKeyMemo& keys) {
    if (n == nullptr || model::is_kind<model::Text>(n->kind)) return false;
    const model::StyleRefs& refs = *n->styles;
    if (refs.effect || refs.grid || refs.text) return false;
    for (const auto& [key, var] : *n->bound) {
        if (key == "opacity") continue;
        if (!keys.fill_or_stroke(key)) return false;
    }
    return true;
}

std::vector<NodeId> present_ids(const Document& doc, const ChangeSet& changes) {
    std::vector<NodeId> out;
    out.reserve(changes.size());
    AscendingLookup nodes(doc.nodes);
    for (NodeId id : changes)
        if (nodes.find(id) != nullptr) out.push_back(id);
    return out;
}

bool instance_of_same(const model::Node& a, const model::Node& b) {
    auto* ia = std::get_if<model::Instance>(&a.kind);
    auto* ib = std::get_if<model::Instance>(&b.kind);
    if (!ia || !ib) return !ia && !ib;
    return ia->component == ib->component;
}

std::vector<NodeId> all_ids(const Document& doc) {
    std::vector<NodeId> out;
    out.reserve(doc.nodes.size());
    for (const auto& [id, rec] : doc.nodes)
        out.push_back(id);
    return out;
}

bool resolves_alike(const model::Variable& a, const model::Variable& b) {
    return a.name == b.name && a.collection == b.collection && a.values == b.values;
}

// The texts (ids and names) a binding can hold whose resolution may differ between the two variable sets,
// aliases followed backwards; none when any binding may resolve differently (collections or the order of
// the variables changed, or an id repeats).
std::optional<VariableRefs> changed_variable_refs(const model::Variables& now,
                                                  const model::Variables& before) {
    if (!(now.collections == before.collections)) return std::nullopt;
    VariableRefs refs;
    std::set<std::string_view> seen_now;
    std::vector<std::string_view> common_now;
    for (const model::Variable& v : now.variables) {
        if (!seen_now.insert(v.id).second) return std::nullopt;
        const model::Variable* old = before.variables.find(v.id);
        if (old != nullptr) common_now.push_back(v.id);
        if (old == nullptr || !resolves_alike(*old, v)) {
            refs.insert(v.id);
            refs.insert(v.name);
            if (old != nullptr) refs.insert(old->name);
        }
    }
    std::set<std::string_view> seen_before;
    std::size_t common = 0;
    for (const model::Variable& v : before.variables) {
        if (!seen_before.insert(v.id).second) return std::nullopt;
        if (!seen_now.contains(v.id)) {
            refs.insert(v.id);
            refs.insert(v.name);
            continue;
        }
        // Look-ups take the first match in list order: the kept variables must keep their order.
        if (common >= common_now.size() || common_now[common] != v.id) return std::nullopt;
        ++common;
    }
    if (refs.empty()) return refs;
    // A variable whose value names a changed one through an alias resolves differently too.
    std::map<std::string_view, std::vector<const model::Variable*>> aliased_by;
    for (const model::Variable& v : now.variables)
        for (const auto& [mode, value] : v.values)
            if (const auto* alias = std::get_if<model::AliasValue>(&value))
                aliased_by[alias->value].push_back(&v);
    std::vector<std::string> queue(refs.begin(), refs.end());
    while (!queue.empty()) {
        const std::string ref = std::move(queue.back());
        queue.pop_back();
        auto it = aliased_by.find(ref);
        if (it == aliased_by.end()) continue;
        for (const model::Variable* v : it->second) {
            if (!refs.insert(v->id).second) continue;
            queue.push_back(v->id);
            if (refs.insert(v->name).second) queue.push_back(v->name);
        }
    }
    return refs;
}

// The layers the binding step looks at: those listed, and with `bound_to` every layer with a binding that
// names one of its refs.
struct BindingScope {
    std::vector<NodeId> ids;
    std::optional<VariableRefs> bound_to;
};

// After a change of variables: the layers in the plain scope of the changed layers, those bound to a
// changed variable and, when a style is bound to one, the users of that style (each may show it in its
// own modes); every layer when the change reaches every binding. The index tells which layers name what.
BindingScope changed_variables_scope(const Document& doc, const Document& previous,
                                     const ChangeSet& changes) {
    auto refs = changed_variable_refs(doc.variables, previous.variables);
    if (!refs) return {all_ids(doc), std::nullopt};
    BindingScope scope{variable_scope(doc, previous, changes), std::nullopt};
    if (refs->empty()) return scope;
    BoundRefMemo memo(*refs);
    std::vector<std::string_view> styles;
    for (const model::StyleList* list : {&doc.styles, &previous.styles})
        for (const model::Style& style : *list)
            if (memo.binds_any(style.bound)) {
                styles.push_back(style.id);
                styles.push_back(style.name);
            }
    const std::vector<std::string_view> texts(refs->begin(), refs->end());
    const std::shared_ptr<const BindingIndex> index = binding_index(doc.nodes);
    std::vector<NodeId> bound = index->bound_to(texts);
    std::vector<NodeId> users = index->linking(styles);
    std::vector<NodeId>& ids = scope.ids;
    ids.insert(ids.end(), bound.begin(), bound.end());
    ids.insert(ids.end(), users.begin(), users.end());
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return scope;
}

}  // namespace

std::vector<NodeId> variable_scope(const Document& doc, const Document& previous, const ChangeSet& changes) {
    std::vector<NodeId> scope;
    // Below a layer whose modes changed only bindings see the change: those of the layers, and those of
    // styles (when any style has one) that layers and texts link.
    std::optional<bool> any_bound_style;
    auto styles_bound = [&] {
        if (!any_bound_style)
            any_bound_style = std::any_of(doc.styles.begin(), doc.styles.end(),
                                          [](const model::Style& st) { return !st.bound.empty(); });
        return *any_bound_style;
    };
    auto wanted = [&](const model::Node& n) {
        return !n.bound->empty() || (styles_bound() && (!model::style_refs_is_empty(*n.styles) ||
                                                        model::is_kind<model::Text>(n.kind)));
    };
    // A small subtree is walked; one that outgrows an eighth of the document is found in one pass over
    // the document instead, which reads the layers in map order rather than looking each one up (a few
    // times cheaper per layer), so the pass never costs much more than the walk it replaces.
    const std::size_t walk_budget = std::max<std::size_t>(4096, doc.nodes.size() / 8);
    const bool may_pass = doc.nodes.size() <= model::kMaxSubtreeIds;
    std::set<NodeId> large_roots;
    auto add_subtree = [&](NodeId root) {
        // The one page holds about every layer: no walk would stay under the budget.
        if (may_pass && doc.pages.size() == 1 && doc.pages.front() == root &&
            doc.nodes.size() > walk_budget) {
            large_roots.insert(root);
            return;
        }
        const std::size_t before = scope.size();
        std::vector<NodeId> stack{root};
        std::size_t visited = 0;
        while (!stack.empty() && visited <= model::kMaxSubtreeIds) {
            if (may_pass && visited >= walk_budget) {
                scope.resize(before);
                large_roots.insert(root);
                return;
            }
            const NodeId d = stack.back();
            stack.pop_back();
            const model::Node* n = doc.nodes.find(d);
            if (n == nullptr) continue;
            ++visited;
            if (d == root || wanted(*n)) scope.push_back(d);
            stack.insert(stack.end(), n->children.rbegin(), n->children.rend());
        }
    };
    for (NodeId id : changes) {
        const model::Node* n = doc.nodes.find(id);
        if (n == nullptr) continue;
        const model::Node* old = previous.nodes.find(id);
        if (old != nullptr && *old->var_modes == *n->var_modes && old->parent == n->parent &&
            instance_of_same(*old, *n)) {
            scope.push_back(id);
            continue;
        }
        // Descendants on Auto see the new modes (or the new ancestors' modes) too.
        add_subtree(id);
        if ((!old || *old->var_modes != *n->var_modes) && model::is_kind<model::Component>(n->kind)) {
            for (const auto& [iid, rec] : doc.nodes) {
                auto* inst = std::get_if<model::Instance>(&rec.kind);
                if (inst && inst->component == id) add_subtree(iid);
            }
        }
    }
    if (!large_roots.empty()) {
        scope.insert(scope.end(), large_roots.begin(), large_roots.end());
        // Whether a layer lies below one of the large roots, remembered for every layer met on the way up.
        std::unordered_map<NodeId, bool> below;
        std::vector<NodeId> chain;
        auto under_root = [&](const model::Node& n) {
            chain.clear();
            bool found = false;
            std::optional<NodeId> up = n.parent;
            for (std::size_t steps = 0; up && steps < model::kMaxAncestors; ++steps) {
                if (large_roots.contains(*up)) {
                    found = true;
                    break;
                }
                if (auto it = below.find(*up); it != below.end()) {
                    found = it->second;
                    break;
                }
                chain.push_back(*up);
                const model::Node* p = doc.nodes.find(*up);
                up = p != nullptr ? p->parent : std::nullopt;
            }
            for (NodeId c : chain)
                below.emplace(c, found);
            return found;
        };
        for (const auto& [id, rec] : doc.nodes)
            if (wanted(rec) && under_root(rec)) scope.push_back(id);
    }
    std::sort(scope.begin(), scope.end());
    scope.erase(std::unique(scope.begin(), scope.end()), scope.end());
    return scope;
}

std::vector<std::string> changed_style_ids(const Document& doc, const Document& previous) {
    std::map<std::string_view, const model::Style*> before;
    for (const model::Style& old : previous.styles)
        before.try_emplace(old.id, &old);
    std::vector<std::string> out;
    for (const model::Style& style : doc.styles) {
        auto it = before.find(style.id);
        if (it == before.end() || !(*it->second == style)) out.push_back(style.id);
    }
    return out;
}

bool sync_styles_and_variables(const Document& before, Document& doc, ChangeSet& changes,
                               const SyncServices& sv, std::vector<NodeId>* paint_only,
                               std::vector<NodeId>* present_after) {
    fold(doc, changes);
    const bool vars_same = doc.variables == before.variables;
    const bool styles_same = doc.styles == before.styles;
    if (changes.empty() && vars_same && styles_same) return present_after != nullptr;

    // The stock fused step reads no layer in scope when the document has neither variables nor styles:
    // the scope is not worked out then.
    using FusedStep = void (*)(Document&, const Document&, std::span<const NodeId>, RepaintableLayers*);
    const auto* fused = sv.apply_variables_and_styles.target<FusedStep>();
    const bool nothing_bound = vars_same && styles_same && fused != nullptr &&
                               *fused == &stock_variables_and_styles && doc.styles.empty() &&
                               doc.variables.variables.empty() && doc.variables.collections.empty();
    BindingScope binding = nothing_bound ? BindingScope{}
                           : vars_same   ? BindingScope{variable_scope(doc, before, changes), std::nullopt}
                                         : changed_variables_scope(doc, before, changes);
    // Without a step that finds them as it reads the layers, the bound layers are found first.
    if (binding.bound_to && !sv.apply_variables_and_styles_bound_to) {
        binding.ids = join_layers_bound_to(doc, std::move(binding.ids), *binding.bound_to);
        binding.bound_to.reset();
    }
    const std::vector<NodeId>& scope = binding.ids;
    if ((!vars_same || !styles_same) && sv.resource_scan) sv.resource_scan(doc);
    // The layers in scope that the steps below could only repaint, told by the binding step as it reads
    // them, so that the touched layers among them need not be read again.
    RepaintableLayers repaintable;
    RepaintableLayers* told = paint_only != nullptr ? &repaintable : nullptr;
    if (binding.bound_to) {
        sv.apply_variables_and_styles_bound_to(doc, before, scope, *binding.bound_to, told);
    } else if (sv.apply_variables_and_styles) {
        sv.apply_variables_and_styles(doc, before, scope, told);
    } else {
        if (sv.apply_bound_variables) sv.apply_bound_variables(doc, scope);
        if (sv.resource_copy) sv.resource_copy(doc, before, scope);
    }
    if (!styles_same && sv.reapply_styles) sv.reapply_styles(doc, changed_style_ids(doc, before));

    // The repainted layers that link a style: only they can have a link to end.
    std::vector<NodeId> repainted_linked;
    if (paint_only != nullptr) {
        AscendingLookup nodes(doc.nodes);
        PaintKeyMemo keys;
        // Both lists ascend.
        std::size_t known = 0;
        std::size_t known_linked = 0;
        const std::vector<NodeId>& ids = repaintable.ids;
        const std::vector<NodeId>& linked = repaintable.linked;
        // Taken up after the loop, in one merge: the loop asks the changes what they held before it.
        std::vector<NodeId> changed;
        for (NodeId id : doc.touched) {
            while (known < ids.size() && ids[known] < id)
                ++known;
            if (changes.contains(id)) continue;
            if (known < ids.size() && ids[known] == id) {
                paint_only->push_back(id);  // ascending, as the touched set iterates
                while (known_linked < linked.size() && linked[known_linked] < id)
                    ++known_linked;
                if (known_linked < linked.size() && linked[known_linked] == id)
                    repainted_linked.push_back(id);
                continue;
            }
            const model::Node* n = nodes.find(id);
            if (repainted_only(n, keys)) {
                paint_only->push_back(id);
                if (!model::style_refs_is_empty(*n->styles)) repainted_linked.push_back(id);
            } else {
                changed.push_back(id);  // ascending too
            }
        }
        doc.touched.clear();
        changes.insert_ascending(changed.begin(), changed.end(), changed.size());
    }
    fold(doc, changes);
    std::vector<NodeId> present = present_ids(doc, changes);
    std::vector<NodeId> with_linked;
    if (!repainted_linked.empty()) {
        with_linked.reserve(present.size() + repainted_linked.size());
        std::merge(present.begin(), present.end(), repainted_linked.begin(), repainted_linked.end(),
                   std::back_inserter(with_linked));
    }
    if (sv.detach_edited_styles)
        sv.detach_edited_styles(doc, before, repainted_linked.empty() ? present : with_linked);
    // A repainted layer is never a text, so only the others can have text style links.
    if (sv.sync_text_style_links) sv.sync_text_style_links(doc, present);
    // With nothing written since, the changes and the layers present are as they were.
    if (present_after == nullptr || !doc.touched.empty()) return false;
    *present_after = std::move(present);
    return true;
}

void apply_variables_and_copy_styles(Document& doc, const Document& before, std::span<const NodeId> scope,
                                     RepaintableLayers* repaintable, const VariableRefs* bound_to) {
    if (doc.styles.empty()) {
        // The style step has nothing to do without styles.
        apply_bound_variables(doc, scope, write_bound_properties, nullptr, repaintable, bound_to);
        return;
    }
    std::vector<NodeId> styled;
    apply_bound_variables(doc, scope, write_bound_properties, &styled, repaintable, bound_to);
    document_resource_copy(doc, before, styled);
}

void stock_variables_and_styles(Document& doc, const Document& before, std::span<const NodeId> scope,
                                RepaintableLayers* repaintable) {
    apply_variables_and_copy_styles(doc, before, scope, repaintable);
}

void apply_variables_after_instances(const Document& before, Document& doc, ChangeSet& changes,
                                     const SyncServices& sv) {
    std::vector<NodeId> by_instances = doc.touched.to_vector();
    doc.touched.clear();
    for (int round = 1; !by_instances.empty(); ++round) {
        changes.insert_ascending(by_instances.begin(), by_instances.end(), by_instances.size());
        if (sv.apply_bound_variables) sv.apply_bound_variables(doc, by_instances);
        if (sv.resource_copy) sv.resource_copy(doc, before, by_instances);
        std::vector<NodeId> written = doc.touched.to_vector();
        doc.touched.clear();
        changes.insert_ascending(written.begin(), written.end(), written.size());
        if (written.empty() || round >= kInstanceVariableRounds || !sv.sync_instances_with_mains) break;
        // A bound variant property may have picked another variant: its instances follow it again.
        auto present = present_ids(doc, changes);
        sv.sync_instances_with_mains(doc, before, present, written);
        by_instances = doc.touched.to_vector();
        doc.touched.clear();
    }
}

}  // namespace brendosta::engine
