/*
 * Builds override paths by following source links from the layers inside an instance back to the
 * component they came from. One function descends from a component, emitting each outermost nested
 * instance and carrying on inside that instance's component. The other starts from a layer in an
 * instance and joins the paths it gets for the nested instances around it.
 */
#include "engine/layers/override_paths.h"

#include <algorithm>

#include "model/tree.h"

namespace brendosta::engine {

namespace {

const model::Instance* as_instance(const model::Node* n) {
    return n ? std::get_if<model::Instance>(&n->kind) : nullptr;
}

}  // namespace

std::optional<std::vector<NodeId>> instance_path_to(const model::Document& doc, NodeId layer, NodeId top,
                                                    std::uint32_t depth) {
    // Also ends the recursion when source links run in a circle.
    if (depth > kMaxOverrideDepth) return std::nullopt;
    const std::vector<NodeId> up = model::ancestor_ids(doc, layer);
    if (up.empty()) return std::nullopt;
    if (up.front() == top) return std::vector<NodeId>{layer};
    auto top_at = std::find(up.begin(), up.end(), top);
    if (top_at == up.end()) return std::nullopt;
    // The outermost instance below top, going down towards the layer.
    for (auto it = std::make_reverse_iterator(top_at); it != up.rend(); ++it) {
        const model::Instance* inst = as_instance(doc.nodes.find(*it));
        if (!inst) continue;
        const model::Node* n = doc.nodes.find(layer);
        if (!n || !n->source) return std::nullopt;
        auto rest = instance_path_to(doc, *n->source, inst->component, depth + 1);
        if (!rest) return std::nullopt;
        std::vector<NodeId> out;
        out.reserve(rest->size() + 1);
        out.push_back(*it);
        out.insert(out.end(), rest->begin(), rest->end());
        return out;
    }
    // With no instance in between, the layer belongs to top's own tree and its id is enough.
    return std::vector<NodeId>{layer};
}

std::optional<std::vector<NodeId>> override_path(const model::Document& doc, NodeId layer, NodeId instance,
                                                 NodeId component, std::uint32_t depth) {
    const model::Node* n = doc.nodes.find(layer);
    if (!n || !n->source) return std::nullopt;
    const NodeId source = *n->source;
    if (auto direct = instance_path_to(doc, source, component, 0)) return direct;
    if (depth > kMaxOverrideDepth) return std::nullopt;
    for (NodeId a : model::ancestor_ids(doc, layer)) {
        // Ancestors come nearest first, so the innermost nested instance is handled first and the
        // recursion deals with those further out.
        if (a == instance) break;
        const model::Instance* nested = as_instance(doc.nodes.find(a));
        if (!nested) continue;
        auto outer = override_path(doc, a, instance, component, depth + 1);
        if (!outer) return std::nullopt;
        auto inner = instance_path_to(doc, source, nested->component, 0);
        if (!inner) return std::nullopt;
        // If the nested instance resolves to [N] and the layer within its component to [L], the
        // result is [N, L].
        outer->insert(outer->end(), inner->begin(), inner->end());
        return outer;
    }
    return std::nullopt;
}

}  // namespace brendosta::engine
