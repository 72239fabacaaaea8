#pragma once
// Read-only questions the interface asks about boolean groups: which operation a layer shows as its own in
// the layer list, and which operands the canvas outlines for a selection.

#include <optional>
#include <vector>

#include "model/document.h"

namespace brendosta::engine {

// The operand's own operation when it differs from its group's and has an effect (not the first operand);
// none otherwise, and for a layer outside a boolean group.
std::optional<model::BoolOp> shown_operand_operation(const model::Document& doc, model::NodeId layer);

// The visible children of each layer's nearest boolean-group ancestor (`extra` after the layers), in the
// order found, each once.
std::vector<model::NodeId> boolean_group_operands(const model::Document& doc,
                                                  const std::vector<model::NodeId>& layers,
                                                  std::optional<model::NodeId> extra = {});

}  // namespace brendosta::engine
