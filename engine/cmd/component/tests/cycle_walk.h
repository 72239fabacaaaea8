#pragma once
// A walk over what each main component shows, written apart from the engine's own cycle check so that
// tests and the fuzz target can hold the engine to it: no main shows itself through any chain of
// instances, and no instance shows a component that an instance around it shows.

#include <optional>
#include <set>
#include <vector>

#include "model/document.h"
#include "model/tree.h"

namespace brendosta::engine::testing {

// The mains the instances in `root`'s subtree show, and in turn the mains those show; at most `cap`
// layers are looked at.
inline std::set<model::NodeId> mains_shown_from(const model::Document& doc, model::NodeId root,
                                                std::size_t cap = 200'000) {
    std::set<model::NodeId> shown;
    std::vector<model::NodeId> roots{root};
    std::size_t looked = 0;
    while (!roots.empty() && looked < cap) {
        const model::NodeId at = roots.back();
        roots.pop_back();
        std::vector<model::NodeId> stack{at};
        while (!stack.empty() && ++looked < cap) {
            const model::NodeId id = stack.back();
            stack.pop_back();
            const model::Node* n = doc.nodes.find(id);
            if (!n) continue;
            if (const auto* inst = std::get_if<model::Instance>(&n->kind))
                if (shown.insert(inst->component).second) roots.push_back(inst->component);
            for (model::NodeId c : n->children)
                stack.push_back(c);
        }
    }
    return shown;
}

// The first main component that shows itself, or an instance that shows the main of an instance around
// it (or a main around it); none when the document holds no such loop.
inline std::optional<model::NodeId> first_self_showing(const model::Document& doc) {
    for (const auto& [id, n] : doc.nodes) {
        if (model::is_kind<model::Component>(n.kind) && mains_shown_from(doc, id).contains(id)) return id;
        const auto* inst = std::get_if<model::Instance>(&n.kind);
        if (!inst) continue;
        std::set<model::NodeId> reach = mains_shown_from(doc, inst->component);
        reach.insert(inst->component);
        for (model::NodeId a : model::ancestor_ids(doc, id)) {
            const model::Node* an = doc.nodes.find(a);
            if (!an) break;
            if (model::is_kind<model::Component>(an->kind) && reach.contains(a)) return id;
            if (const auto* around = std::get_if<model::Instance>(&an->kind);
                around && reach.contains(around->component))
                return id;
        }
    }
    return std::nullopt;
}

}  // namespace brendosta::engine::testing
