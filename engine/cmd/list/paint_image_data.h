#pragma once
// An image paint may bring its picture as bytes (`data`, base64) instead of a stored image's key: the
// command stores them in the document under their content key, so one picture is stored once and the
// whole edit is one undo step.

#include <optional>
#include <string>
#include <string_view>

#include "engine/errors.h"
#include "json/value.h"
#include "model/document.h"
#include "model/paint.h"

namespace brendosta::engine {

// A paint object with its `data` taken out (the paint reader knows no such key), and the decoded bytes.
struct PaintWithData {
    json::Json paint;
    std::optional<std::string> bytes;
};
EngineResult<PaintWithData> split_image_data(std::string_view command, const json::Json& paint);
// Stores the bytes and points the image paint at them; "unsupported image: …" for bytes that are no
// readable image, the document unchanged.
EngineResult<void> store_paint_image(std::string_view command, model::Document& doc, model::Paint& paint,
                                     std::string_view bytes);

}  // namespace brendosta::engine
