#pragma once
// The fill that keeps a new layer readable on what lies behind it: white on a dark backdrop.

#include <optional>
#include <vector>

#include "model/document.h"

namespace brendosta::engine {

// The backdrop is the layer's or the nearest ancestor's topmost visible fill when that is a solid at
// least half opaque, else the page's background. One white solid fill when white contrasts more with
// it than black; none otherwise (also when no backdrop is found).
std::optional<std::vector<model::Paint>> dominant_fill_color(const model::Document& doc, model::NodeId id);

}  // namespace brendosta::engine
