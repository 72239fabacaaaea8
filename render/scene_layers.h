#pragma once
// render_scene drawing of a page of many layers, each band of the render asking which of the page's own
// children reach it, so that every band walks only its own layers.

#include <functional>
#include <vector>

#include "model/document.h"
#include "render/pixmap.h"
#include "render/render.h"

namespace brendosta::render {

// The page's own children that may draw in a view (the whole render's or one band's), in page order.
using LayersInView = std::function<std::vector<model::NodeId>(const RenderView& view)>;

Pixmap render_scene_layers(const model::Document& doc, model::NodeId page, const RenderView& view,
                           const RenderOptions& options, const LayersInView& layers_in);

}  // namespace brendosta::render
