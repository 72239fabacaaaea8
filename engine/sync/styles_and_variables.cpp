#include "engine/sync/styles_and_variables.h"

#include <algorithm>
#include <map>
#include <string_view>

#include "model/tree.h"

namespace brendosta::engine {
namespace {

void fold(Document& doc, std::set<NodeId>& changes) {
    for (NodeId id : doc.touched)
        changes.insert(id);
    doc.touched.clear();
}

std::vector<NodeId> present_ids(const Document& doc, const std::set<NodeId>& changes) {
    std::vector<NodeId> out;
    for (NodeId id : changes)
        if (model::contains_node(doc, id)) out.push_back(id);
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

}  // namespace

std::vector<NodeId> variable_scope(const Document& doc, const Document& previous,
                                   const std::set<NodeId>& changes) {
    std::vector<NodeId> scope;
    for (NodeId id : changes) {
        auto n = model::node_by_id(doc, id);
        if (!n) continue;
        auto old = model::node_by_id(previous, id);
        if (old && *old->var_modes == *n->var_modes && old->parent == n->parent &&
            instance_of_same(*old, *n)) {
            scope.push_back(id);
            continue;
        }
        // Descendants on Auto see the new modes (or the new ancestors' modes) too.
        for (NodeId d : model::node_and_descendants(doc, id))
            scope.push_back(d);
        if ((!old || *old->var_modes != *n->var_modes) && model::is_kind<model::Component>(n->kind)) {
            for (const auto& [iid, rec] : doc.nodes) {
                auto* inst = std::get_if<model::Instance>(&rec.kind);
                if (inst && inst->component == id)
                    for (NodeId d : model::node_and_descendants(doc, iid))
                        scope.push_back(d);
            }
        }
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

void sync_styles_and_variables(const Document& before, Document& doc, std::set<NodeId>& changes,
                               const SyncServices& sv) {
    fold(doc, changes);
    const bool vars_same = doc.variables == before.variables;
    const bool styles_same = doc.styles == before.styles;
    if (changes.empty() && vars_same && styles_same) return;

    std::vector<NodeId> scope = vars_same ? variable_scope(doc, before, changes) : all_ids(doc);
    if ((!vars_same || !styles_same) && sv.resource_scan) sv.resource_scan(doc);
    if (sv.apply_bound_variables) sv.apply_bound_variables(doc, scope);
    if (sv.resource_copy) sv.resource_copy(doc, before, scope);
    if (!styles_same && sv.reapply_styles) sv.reapply_styles(doc, changed_style_ids(doc, before));

    fold(doc, changes);
    auto present = present_ids(doc, changes);
    if (sv.detach_edited_styles) sv.detach_edited_styles(doc, before, present);
    if (sv.sync_text_style_links) sv.sync_text_style_links(doc, present);
}

void apply_variables_after_instances(const Document& before, Document& doc, std::set<NodeId>& changes,
                                     const SyncServices& sv) {
    std::vector<NodeId> by_instances = doc.touched.to_vector();
    doc.touched.clear();
    for (int round = 1; !by_instances.empty(); ++round) {
        changes.insert(by_instances.begin(), by_instances.end());
        if (sv.apply_bound_variables) sv.apply_bound_variables(doc, by_instances);
        if (sv.resource_copy) sv.resource_copy(doc, before, by_instances);
        std::vector<NodeId> written = doc.touched.to_vector();
        doc.touched.clear();
        changes.insert(written.begin(), written.end());
        if (written.empty() || round >= kInstanceVariableRounds || !sv.sync_instances_with_mains) break;
        // A bound variant property may have picked another variant: its instances follow it again.
        auto present = present_ids(doc, changes);
        sv.sync_instances_with_mains(doc, before, present, written);
        by_instances = doc.touched.to_vector();
        doc.touched.clear();
    }
}

}  // namespace brendosta::engine
