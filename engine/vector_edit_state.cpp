/*
 * Removes indexes from a vector edit state that its networks no longer have, and converts the
 * selection between the full state and per-layer records. The active layer's lists live directly
 * in the state and those of further layers in its others list, so the two are pruned separately.
 * Region selections additionally depend on a stored hash of the network, because an index within
 * range may still mean a different region after an edit.
 */
#include "engine/vector_edit_state.h"

#include <algorithm>

#include "model/tree.h"

namespace brendosta::engine {
namespace {

template <class T, class Below>
void drop_if_not(std::vector<T>& list, Below below) {
    std::erase_if(list, [&](const T& v) { return !below(v); });
}

// Null stands for both a missing node and one that is not a vector. The pointer refers into the
// document and must not outlive it.
const model::VectorNetwork* network_of(const model::Document& doc, NodeId id) {
    auto n = model::node_by_id(doc, id);
    if (!n) return nullptr;
    const auto* v = std::get_if<model::Vector>(&n->kind);
    return v ? &v->network : nullptr;
}

}  // namespace

// The range checks run first, then the hash check, which may clear the region selection
// altogether.
void prune_vector_selection(VectorEditState& state, const model::VectorNetwork& network) {
    const std::size_t nv = network.vertices.size();
    const std::size_t ns = network.segments.size();
    drop_if_not(state.selected_vertices, [&](std::size_t v) { return v < nv; });
    drop_if_not(state.region_vertices, [&](std::size_t v) { return v < nv; });
    drop_if_not(state.selected_segments, [&](std::size_t s) { return s < ns; });
    drop_if_not(state.selected_handles, [&](const model::HandleRef& h) { return h.segment < ns; });
    // The anchor's handle belongs to the anchor, so both are cleared together.
    if (state.anchor && *state.anchor >= nv) {
        state.anchor.reset();
        state.anchor_handle.reset();
    }
    if (model::vector_network_hash(network) != state.network_hash) {
        // The regions were renumbered or reshaped: what was selected through them means nothing now.
        std::vector<std::size_t> through = state.region_vertices;
        // The copy is sorted because the binary search needs order, and it must be taken before
        // the list is cleared below. With selected vertices 1, 2, 5 and region vertices 5, 2 only
        // vertex 1 stays selected.
        std::sort(through.begin(), through.end());
        std::erase_if(state.selected_vertices,
                      [&](std::size_t v) { return std::binary_search(through.begin(), through.end(), v); });
        state.regions.clear();
        state.region_vertices.clear();
        state.region_hover.reset();
    }
    const std::size_t nr = network.regions.size();
    drop_if_not(state.regions, [&](std::size_t r) { return r < nr; });
    if (state.region_hover && *state.region_hover >= nr) state.region_hover.reset();
}

// Pruning comes first because it can shorten the vertex selection that the region vertices are
// then checked against. With vertices 1 and 2 selected, region vertices 2 and 4 become just 2.
void clamp_vector_selection(VectorEditState& state, const model::VectorNetwork& network) {
    prune_vector_selection(state, network);
    std::vector<std::size_t> selected = state.selected_vertices;
    std::sort(selected.begin(), selected.end());
    drop_if_not(state.region_vertices,
                [&](std::size_t v) { return std::binary_search(selected.begin(), selected.end(), v); });
}

// When the active layer no longer qualifies, it returns before touching the state, leaving the
// caller to discard it.
bool vector_state_prune(VectorEditState& state, const model::Document& doc) {
    const model::VectorNetwork* active = network_of(doc, state.layer);
    if (!active) return false;
    prune_vector_selection(state, *active);
    // Returning true drops the whole record, while a layer that still has a network keeps its
    // record even if both lists end up empty.
    std::erase_if(state.others, [&](LayerSelection& other) {
        const model::VectorNetwork* net = network_of(doc, other.layer);
        if (!net) return true;
        drop_if_not(other.selected_vertices, [&](std::size_t v) { return v < net->vertices.size(); });
        drop_if_not(other.selected_segments, [&](std::size_t s) { return s < net->segments.size(); });
        return false;
    });
    return true;
}

std::vector<LayerSelection> vector_selection_clone(const VectorEditState& state) {
    std::vector<LayerSelection> out;
    out.push_back({state.selected_vertices, state.selected_segments, state.layer});
    out.insert(out.end(), state.others.begin(), state.others.end());
    return out;
}

// Starts from an empty state, so anchor, region selection and further layers are not carried over
// from the old one.
VectorEditState vector_state_with_selection(const VectorEditState& state, const LayerSelection& selection) {
    VectorEditState out;
    out.layer = selection.layer;
    out.selected_vertices = selection.selected_vertices;
    out.selected_segments = selection.selected_segments;
    out.tool = state.tool;
    return out;
}

// The selection order is kept. The region vertices are searched linearly because nothing here
// guarantees that they are sorted.
std::vector<std::size_t> plain_selected_vertices(const VectorEditState& state) {
    std::vector<std::size_t> out;
    for (std::size_t v : state.selected_vertices)
        if (std::find(state.region_vertices.begin(), state.region_vertices.end(), v) ==
            state.region_vertices.end())
            out.push_back(v);
    return out;
}

}  // namespace brendosta::engine
