#pragma once
// The filters of the image paints of layers.

#include <cstddef>
#include <optional>
#include <span>

#include "model/document.h"

namespace brendosta::engine {

using model::NodeId;

// The filters of the first image paint of the layers, in order (their strokes with `strokes`); with
// `index`, only the paint at that position counts, and only when it is an image.
std::optional<model::ImageFilters> image_paint_filters(const model::Document& doc,
                                                       std::span<const NodeId> ids, bool strokes,
                                                       std::optional<std::size_t> index);

}  // namespace brendosta::engine
