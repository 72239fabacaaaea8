/*
 * Looks through layers in the given order and returns the filters of the first image paint that
 * qualifies, ending the search there.
 */
#include "engine/layers/image_filters.h"

#include "base/unicode.h"
#include "model/tree.h"

namespace brendosta::engine {

std::optional<model::ImageFilters> image_paint_filters(const model::Document& doc,
                                                       std::span<const NodeId> ids, bool strokes,
                                                       std::optional<std::size_t> index) {
    for (NodeId id : ids) {
        auto node = model::node_by_id(doc, id);
        if (!node) continue;
        const auto& paints = strokes ? node->strokes : node->fills;
        if (index) {
            if (*index < paints.size()) {
                if (const auto* img = model::paint_if<model::ImagePaint>(&paints[*index].kind))
                    return img->filters;
            }
            // A position that is out of range or holds another kind of paint rules out this layer
            // only; the next one is still tried.
            continue;
        }
        for (const auto& p : paints) {
            if (const auto* img = model::paint_if<model::ImagePaint>(&p.kind)) return img->filters;
        }
    }
    return std::nullopt;
}

}  // namespace brendosta::engine
