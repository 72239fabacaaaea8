/*
 * Places an image as a rectangle with an image fill. The bytes come from base64 text, a file or
 * the caller; they are stored in the document first, and the hash from that step is what the fill
 * refers to. The tab and parent are checked before the document is opened for writing. The new
 * layer is selected, and the reply gives its id, the image hash, the size and the colour profile.
 */
#include "engine/cmd/create/image_place.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/base64.h"
#include "engine/file_access.h"
#include "engine/params/doc_errors.h"
#include "engine/params/params.h"
#include "format/archive_entries.h"
#include "format/image_intake.h"
#include "model/tree.h"
#include "render/codecs/image_cache.h"

namespace brendosta::engine {
namespace {

constexpr std::string_view kCommand = "image.place";

// `data` wins over `path` when both are given, and a file is read only when `data` is absent.
EngineResult<std::string> image_bytes_param(const json::Json& params) {
    if (auto data = text_param(params, "data")) {
        std::string_view text = *data;
        // Drops a data URL prefix: `data:image/png;base64,AAAA` leaves `AAAA`. Base64 itself has
        // no comma, so plain text passes unchanged.
        if (const std::size_t comma = text.find(','); comma != std::string_view::npos)
            text.remove_prefix(comma + 1);
        auto decoded = base::base64_decode(base::trim_blanks(text));
        if (!decoded) return invalid_params(kCommand, "`data`: not valid base64");
        return std::move(*decoded);
    }
    if (auto path = text_param(params, "path")) return read_file_checked(*path);
    return invalid_params(kCommand, "pass `data` (base64) or `path`");
}

// Case is ignored, and a missing or unknown mode means fill instead of an error.
model::ImageScaleMode scale_mode_param(const json::Json& params) {
    const std::string mode = base::ascii_lowered(text_param(params, "mode").value_or(""));
    if (mode == "fit") return model::ImageScaleMode::fit;
    if (mode == "crop") return model::ImageScaleMode::crop;
    if (mode == "tile") return model::ImageScaleMode::tile;
    return model::ImageScaleMode::fill;
}

// JSON has no infinity or NaN, so such sizes are reported as null.
json::Json finite_or_null(double v) {
    return std::isfinite(v) ? json::Json(v) : json::Json(nullptr);
}

}  // namespace

CommandResult image_place(Session& s, const json::Json& params) {
    auto bytes = image_bytes_param(params);
    if (!bytes) return fail(bytes.error());
    return image_place_bytes(s, params,
                             std::make_shared<const model::ImageBytes>(bytes->begin(), bytes->end()));
}

CommandResult image_place_bytes(Session& s, const json::Json& params,
                                std::shared_ptr<const model::ImageBytes> bytes) {
    const model::ImageScaleMode mode = scale_mode_param(params);
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    auto given_parent = optional_node_id_param(kCommand, params, "parent");
    if (!given_parent) return fail(given_parent.error());
    const NodeId parent = given_parent->value_or((*tab)->page);
    auto parent_node = model::node_by_id(*(*tab)->document, parent);
    if (!parent_node) return fail(NoSuchNode{parent});
    if (!model::is_container(parent_node->kind))
        return invalid_params(kCommand, fmt::format("{} can't contain layers", parent));
    model::Document& doc = document_make_mut((*tab)->document);
    // Takes over the shared bytes, so `bytes` must not be used after this; size and hash come from
    // `stored`.
    auto stored = format::store_image_bytes(doc, std::move(bytes));
    if (!stored) return invalid_params(kCommand, format::load_error_text(stored.error()));
    std::optional<std::string> profile =
        render::embedded_profile_name(stored->hash, doc.images.find(stored->hash));

    const double w = stored->width, h = stored->height;
    // Shrinks but never enlarges: 4000 × 2000 gives 0.25 and so 1000 × 500, while 300 × 200 keeps
    // factor 1. The 1.0 in the max prevents a division by zero.
    const double fit = std::min(1.0, kMaxPlacedImageSide / std::max({w, h, 1.0}));
    const std::optional<double> given_width = number_param(params, "width");
    const std::optional<double> given_height = number_param(params, "height");
    const double width = given_width.value_or(w * fit);
    double height = h * fit;
    // A given height is taken as it is. With only a width, the height follows the image: width 300
    // for 4000 × 2000 gives 150.
    if (given_height) {
        height = *given_height;
    } else if (given_width) {
        height = h * *given_width / std::max(w, 1.0);
    }
    model::Node layer = model::new_node(model::take_new_id(doc), model::Rectangle{},
                                        text_param(params, "name").value_or("Image"), width, height);
    layer.transform =
        geom::Affine::translate(number_param_or(params, "x", 0), number_param_or(params, "y", 0));
    model::ImagePaint image;
    image.image = stored->hash;
    image.scale_mode = mode;
    layer.fills = {model::Paint{image, 1.0f, true}};
    auto inserted = model::insert_node(doc, std::move(layer), parent);
    if (!inserted) return fail(engine_error_from_doc(inserted.error()));
    set_selection(s, {*inserted});

    json::Json out = json::Json::object();
    out["id"] = json::json_uint(*inserted);
    out["image"] = stored->hash;
    out["width"] = finite_or_null(width);
    out["height"] = finite_or_null(height);
    out["imageProfile"] = profile ? json::Json(*profile) : json::Json(nullptr);
    return out;
}

}  // namespace brendosta::engine
