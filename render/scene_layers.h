#pragma once
// render_scene drawing of a page of many layers, each band of the render asking which of the page's own
// children reach it, so that every band walks only its own layers.

#include <functional>
#include <vector>

#include "model/document.h"
#include "render/pixmap.h"
#include "render/render.h"

namespace brendosta::render {

struct FlatLeaf;

// The page's own children that may draw in a view (the whole render's or one band's), in page order, and
// for each the plain leaf's drawing inputs, when the index keeps them.
struct LayersFound {
    std::vector<model::NodeId> ids;
    std::vector<const FlatLeaf*> leaves;  // empty, or one per id (null: drawn from the document)
};
using LayersInView = std::function<LayersFound(const RenderView& view)>;

Pixmap render_scene_layers(const model::Document& doc, model::NodeId page, const RenderView& view,
                           const RenderOptions& options, const LayersInView& layers_in);

}  // namespace brendosta::render
