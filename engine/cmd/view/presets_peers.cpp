/*
 * Looks a name up among the document's own presets first, where the first match wins, then among
 * the built-in ones.
 */
#include "engine/cmd/view/presets_peers.h"

namespace brendosta::engine {

std::optional<model::ImageFilters> image_preset_by_name(const model::Document& doc, std::string_view name) {
    for (const model::ImagePreset& p : doc.image_presets)
        if (p.name == name) return p.filters;
    return model::image_filter_preset(name);
}

}  // namespace brendosta::engine
