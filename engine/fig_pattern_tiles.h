#pragma once
// The cells of a document's pattern fills drawn for a `.fig` export, which writes them as tiled images.

#include "format/fig/export/fig_export.h"
#include "model/document.h"

namespace brendosta::engine {

// Draws at twice the layer's scale; the document must outlive the result.
format::fig::FigPatternTiles fig_pattern_tiles(const model::Document& doc);

}  // namespace brendosta::engine
