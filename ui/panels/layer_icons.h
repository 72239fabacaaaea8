#pragma once
// The icon a layer shows in the layer tree and wherever a layer is named by its kind (the focus bar): its
// kind, a frame's layout direction or slot, an image fill, a line's arrow, a boolean part's operation.

#include "model/document.h"
#include "ui/icons/icons.h"

namespace brendosta::ui {

Icon layer_icon(const model::Document* doc, model::NodeId id);

}  // namespace brendosta::ui
