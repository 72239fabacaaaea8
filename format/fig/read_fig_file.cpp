#include "format/fig/read_fig_file.h"

#include "format/fig/fig_file.h"
#include "format/fig/map/fig_map.h"

namespace brendosta::format::fig {

LoadResult<rest::ImportResult> read_fig_file(std::string_view data, std::string_view name) {
    auto file = decode_fig_file(data);
    if (!file) return tl::unexpected(file.error());
    const std::string doc_name = file->meta_file_name ? *file->meta_file_name : std::string(name);
    FigMapResult mapped =
        map_fig_document(file->message, doc_name, file->layer_budget, FigTreeForm::for_import);
    const auto& images = file->images;
    rest::ImageSource source =
        [&images](std::string_view ref) -> std::optional<std::span<const std::uint8_t>> {
        auto it = images.find(std::string(ref));
        if (it == images.end()) return std::nullopt;
        return it->second;
    };
    auto imported =
        rest::import_rest_file_releasing(std::move(mapped.tree), nullptr, std::move(source),
                                         std::move(mapped.networks), file->layer_budget, true, mapped.layers);
    if (!imported) return tl::unexpected(imported.error());
    std::vector<std::string> notes = std::move(mapped.notes);
    for (std::string& n : imported->notes)
        if (auto adapted = rest::adapt_note_for_fig(std::move(n))) notes.push_back(std::move(*adapted));
    imported->notes = std::move(notes);
    return imported;
}

std::optional<LoadResult<rest::ImportResult>> try_read_fig_file(std::string_view data,
                                                                std::string_view name) {
    if (!looks_like_fig_file(data)) return std::nullopt;
    return read_fig_file(data, name);
}

}  // namespace brendosta::format::fig
