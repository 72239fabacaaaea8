#pragma once
// The preview image a saved document file carries: the first page's content, its longer side 400
// pixels (small content drawn at twice its size), as PNG bytes.

#include <cstdint>
#include <optional>
#include <vector>

#include "model/document.h"

namespace brendosta::render {

inline constexpr double kThumbnailSide = 400;
inline constexpr double kThumbnailMaxScale = 2;

// None for a document without pages, a first page without content, or a failed encoding.
std::optional<std::vector<std::uint8_t>> render_thumbnail(const model::Document& doc);

}  // namespace brendosta::render
