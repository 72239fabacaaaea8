/*
 * Chooses the name of a new wrapper layer, asking the document for a free number unless it is a
 * boolean operation.
 */
#include "engine/layers/layer_names.h"

#include "model/tree.h"

namespace brendosta::engine {

std::string wrapper_name(const model::Document& doc, WrapperKind kind, std::string_view base) {
    if (kind == WrapperKind::booleanOp) return std::string(base);
    return model::next_numbered_name(doc, base);
}

}  // namespace brendosta::engine
