/*
 * Answers which layers a layer mirrors, what it lies in and which instances surround it, by
 * following source and parent links for a bounded number of steps. Source chains and containment
 * answers are kept in the context, and the mirroring questions at the end combine them with the
 * list of enclosing instances. The memo is keyed by layer ids alone and is not cleared here, so a
 * context must not outlive a change to the links it has read.
 */
#include "engine/layers/tree_queries.h"

#include <algorithm>

namespace brendosta::engine {

namespace {

// The mark is a "slot" entry among the layer's overrides. enclosing_instances stops at such a
// layer, so instances further out do not count.
bool is_slot_boundary(const model::Node& n) {
    return n.overrides->contains("slot");
}

}  // namespace

namespace {

// The chain as the memo holds it, or in `scratch` once the memo is full; null when there is none.
const std::vector<NodeId>* source_chain_ref(TreeQueryContext& ctx, NodeId layer,
                                            std::optional<std::vector<NodeId>>& scratch) {
    // A stored entry may itself be empty, meaning the chain is known not to exist; failures are
    // remembered too and not walked again.
    if (auto it = ctx.source_chains.find(layer); it != ctx.source_chains.end())
        return it->second ? &*it->second : nullptr;
    std::optional<std::vector<NodeId>> answer;
    std::vector<NodeId> chain;
    NodeId at = layer;
    for (std::size_t step = 0; step < kMaxSourceChain; ++step) {
        const model::Node* n = ctx.doc.nodes.find(at);
        // A missing layer or a repeated one leaves `answer` empty, and so does running out of
        // steps: a 17th layer is never read, since only a layer without a source completes the
        // chain.
        if (!n || std::find(chain.begin(), chain.end(), at) != chain.end()) break;
        chain.push_back(at);
        if (!n->source) {
            answer = std::move(chain);
            break;
        }
        at = *n->source;
    }
    // The returned pointer may refer into the map, because later insertions into a std::map do not
    // move its elements. Once the memo is full the chain lives in the caller's `scratch` and is
    // valid only as long as that is.
    if (ctx.source_chains.size() < kMaxTreeQueryMemo) {
        auto& kept = ctx.source_chains.emplace(layer, std::move(answer)).first->second;
        return kept ? &*kept : nullptr;
    }
    scratch = std::move(answer);
    return scratch ? &*scratch : nullptr;
}

}  // namespace

std::optional<std::vector<NodeId>> source_chain(TreeQueryContext& ctx, NodeId layer) {
    std::optional<std::vector<NodeId>> scratch;
    const std::vector<NodeId>* chain = source_chain_ref(ctx, layer, scratch);
    if (chain == nullptr) return std::nullopt;
    // Copies the chain, so the result depends on neither the memo nor the local scratch.
    return *chain;
}

Containment contains(TreeQueryContext& ctx, NodeId layer, NodeId ancestor) {
    const auto key = std::make_pair(layer, ancestor);
    if (auto it = ctx.containment.find(key); it != ctx.containment.end()) return it->second;
    Containment answer = Containment::unknown;
    bool met = false;
    // A walk round a cycle never meets a root, so the bound ends it as unknown, as a repeat would.
    NodeId at = layer;
    for (std::size_t walked = 0;; ++walked) {
        if (walked >= kMaxContainmentWalk) break;
        const model::Node* n = ctx.doc.nodes.find(at);
        if (!n) break;
        // Meeting the ancestor does not end the walk. A yes also needs a root within 512 layers,
        // which rules out a cycle further up.
        met = met || at == ancestor;
        if (!n->parent) {
            answer = met ? Containment::yes : Containment::no;
            break;
        }
        at = *n->parent;
    }
    // Unknown is stored like the other answers.
    if (ctx.containment.size() < kMaxTreeQueryMemo) ctx.containment.emplace(key, answer);
    return answer;
}

std::optional<std::vector<InstancePair>> enclosing_instances(const model::Document& doc, NodeId layer) {
    const model::Node* n = doc.nodes.find(layer);
    if (!n) return std::nullopt;
    std::vector<InstancePair> out;
    // Round a cycle the first lap meets every layer of it once; the bound then ends the walk with none,
    // as a repeat would. Only a return to the layer itself must be caught, before it is read as an ancestor.
    std::optional<NodeId> up = n->parent;
    for (std::size_t count = 1; up; ++count) {
        if (count > kMaxContainmentWalk || *up == layer) return std::nullopt;
        const model::Node* a = doc.nodes.find(*up);
        if (!a) return std::nullopt;
        // Tested before the instance check, so a boundary that is itself an instance is not
        // listed. The walk starts at the parent, so a mark on the asked layer has no effect.
        if (is_slot_boundary(*a)) return out;
        if (const auto* inst = std::get_if<model::Instance>(&a->kind))
            out.emplace_back(a->id, inst->component);
        // The 512th ancestor is still read, but if it has a parent the list would be incomplete,
        // and none is returned instead of a part.
        if (count == kMaxContainmentWalk && a->parent) return std::nullopt;
        up = a->parent;
    }
    return out;
}

std::pair<bool, std::optional<NodeId>> chain_reaches(TreeQueryContext& ctx, NodeId layer, NodeId ancestor,
                                                     NodeId excluded) {
    std::optional<std::vector<NodeId>> scratch;
    const std::vector<NodeId>* chain = source_chain_ref(ctx, layer, scratch);
    // The exclusion covers the whole chain, even a layer that comes after the one that would have
    // matched.
    if (!chain || std::find(chain->begin(), chain->end(), excluded) != chain->end())
        return {false, std::nullopt};
    for (NodeId element : *chain) {
        Containment c = contains(ctx, element, ancestor);
        if (c == Containment::unknown) return {false, std::nullopt};
        // contains counts a layer as lying in itself, so the ancestor's own place in the chain has
        // to be passed over.
        if (c == Containment::yes && element != ancestor) return {true, element};
    }
    return {false, std::nullopt};
}

bool mirror_in_instance(TreeQueryContext& ctx, NodeId layer, NodeId exclude, const InstancePair& pair,
                        bool check) {
    if (!check) return false;
    const auto& [instance, component] = pair;
    if (!chain_reaches(ctx, layer, component, exclude).first) return false;
    // A layer of the main component itself needs no further link. Otherwise the pair's instance
    // must have a source that is an instance of the same component, and that source must be the
    // nearest instance around the layer.
    if (contains(ctx, layer, component) == Containment::yes) return true;
    const model::Node* inst = ctx.doc.nodes.find(instance);
    if (!inst || !inst->source) return false;
    const model::Node* source = ctx.doc.nodes.find(*inst->source);
    const auto* source_inst = source ? std::get_if<model::Instance>(&source->kind) : nullptr;
    if (!source_inst || source_inst->component != component) return false;
    std::optional<std::vector<InstancePair>> around = enclosing_instances(ctx.doc, layer);
    // The list runs from the innermost outwards, so its front is the nearest instance; it is empty
    // when a slot boundary comes first.
    return around && !around->empty() && around->front().first == *inst->source;
}

std::pair<bool, std::optional<NodeId>> source_is_enclosed(TreeQueryContext& ctx, NodeId layer,
                                                          const std::vector<InstancePair>& pairs) {
    const model::Node* n = ctx.doc.nodes.find(layer);
    if (!n || !n->source) return {false, std::nullopt};
    const NodeId source_id = *n->source;
    const model::Node* source = ctx.doc.nodes.find(source_id);
    if (!source ||
        !(model::is_kind<model::Instance>(source->kind) || model::is_kind<model::Frame>(source->kind)))
        return {false, source_id};
    // The layer itself is passed as the exclusion, so a source whose chain leads back to it does
    // not count. The emptiness test has to come first, as front() needs an element.
    if (pairs.empty() || !mirror_in_instance(ctx, source_id, layer, pairs.front(), true))
        return {false, source_id};
    for (const auto& [instance, component] : pairs) {
        // A source that is the component itself would pass the containment test, hence the
        // comparison before it.
        if (component != source_id && contains(ctx, source_id, component) == Containment::yes)
            return {true, source_id};
    }
    return {false, source_id};
}

}  // namespace brendosta::engine
