#pragma once
// Placing an image as a new layer: the bytes join the document's image store and a rectangle filled
// with the image is added to the parent. The file table registers the same handler as file.placeImage.

#include "engine/errors.h"
#include "engine/session.h"
#include "json/value.h"
#include "model/image_data.h"

namespace brendosta::engine {

// Longer images are placed scaled down to this many units on their longer side.
inline constexpr double kMaxPlacedImageSide = 1000;

CommandResult image_place(Session& s, const json::Json& params);
// The same with the image's bytes given, which the document's image then shares: `params` holds the rest
// (`x`, `y`, `name`, `mode`, ...).
CommandResult image_place_bytes(Session& s, const json::Json& params,
                                std::shared_ptr<const model::ImageBytes> bytes);

}  // namespace brendosta::engine
