#pragma once
// Keeping a tab's vector edit state true to its document: pruning selections that no longer fit the
// networks, and the per-layer views of the selection the commands and tools work with.

#include <vector>

#include "engine/session.h"
#include "model/document.h"
#include "model/vector_network.h"

namespace brendosta::engine {

// Drops indexes past the network's lists, an anchor past its vertices, and the region selection when the
// network's segments or loops changed since it was made.
void prune_vector_selection(VectorEditState& state, const model::VectorNetwork& network);
// Also keeps region vertices only while they are selected.
void clamp_vector_selection(VectorEditState& state, const model::VectorNetwork& network);
// Whether the state may stay: false when the active layer is gone or no longer a vector layer. Further
// layers that are gone are dropped, the others' selections pruned.
bool vector_state_prune(VectorEditState& state, const model::Document& doc);

// One record per edited layer, the active one first.
std::vector<LayerSelection> vector_selection_clone(const VectorEditState& state);
// A state for the record's layer with its vertices and segments selected, the tool kept.
VectorEditState vector_state_with_selection(const VectorEditState& state, const LayerSelection& selection);
// The selected vertices not selected through a region.
std::vector<std::size_t> plain_selected_vertices(const VectorEditState& state);

}  // namespace brendosta::engine
