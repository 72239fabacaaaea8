/*
 * Turns a paint that carries base64 picture data into a plain paint and a stored image, in two
 * steps. The split comes first and needs no document, so malformed text fails before any edit; the
 * paint is then read by the caller, and the second step stores the bytes and writes their key into
 * it.
 */
#include "engine/cmd/list/paint_image_data.h"

#include "base/ascii.h"
#include "base/base64.h"
#include "engine/params/params.h"
#include "format/archive_entries.h"
#include "format/image_intake.h"

namespace brendosta::engine {

EngineResult<PaintWithData> split_image_data(std::string_view command, const json::Json& paint) {
    PaintWithData out{paint, std::nullopt};
    if (!paint.is_object()) return out;
    const auto it = paint.find("data");
    if (it == paint.end() || it->is_null()) return out;
    if (!it->is_string()) return invalid_params(command, "`data`: not valid base64");
    std::string_view text = it->get_ref<const std::string&>();
    // Everything up to the first comma is dropped, so a data URL such as
    // "data:image/png;base64,AAAA" decodes as "AAAA"; text without a comma is decoded whole.
    if (const std::size_t comma = text.find(','); comma != std::string_view::npos)
        text.remove_prefix(comma + 1);
    auto decoded = base::base64_decode(base::trim_blanks(text));
    if (!decoded) return invalid_params(command, "`data`: not valid base64");
    out.paint.erase("data");
    // The key comes from the bytes; the reader still wants one.
    if (out.paint.find("image") == out.paint.end()) out.paint["image"] = "";
    out.bytes = std::move(*decoded);
    return out;
}

EngineResult<void> store_paint_image(std::string_view command, model::Document& doc, model::Paint& paint,
                                     std::string_view bytes) {
    auto* image = model::paint_if<model::ImagePaint>(&paint.kind);
    if (!image) return invalid_params(command, "`data` belongs to an image paint");
    auto stored = format::store_image_bytes(doc, model::ImageBytes(bytes.begin(), bytes.end()));
    if (!stored) return invalid_params(command, format::load_error_text(stored.error()));
    // The key is set only after the bytes were stored, so a failure leaves the paint as it was.
    image->image = stored->hash;
    return {};
}

}  // namespace brendosta::engine
