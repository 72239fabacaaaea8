/*
 * Copies a layer by value through the node's own copy.
 */
#include "engine/layers/layer_copies.h"

#include "model/tree.h"

namespace brendosta::engine {

model::Node copy_node(const model::Node& node) {
    return node;
}

}  // namespace brendosta::engine
