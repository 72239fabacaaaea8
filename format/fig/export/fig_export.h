#pragma once
// Writing a document as a `.fig` file: every page, layer, style, variable collection and variable as
// one node change of a kiwi message, packed with the schema into canvas data and zipped with a
// thumbnail, `meta.json` and the images. Content the format cannot hold is left out or approximated,
// each kind of loss reported once in the notes; only the container's limits fail the call.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "format/archive_entries.h"
#include "model/document.h"

namespace brendosta::format::fig {

struct FigExport {
    std::string bytes;
    std::vector<std::string> notes;  // in the order first added, each once
};

LoadResult<FigExport> export_fig_file(const model::Document& document,
                                      std::optional<std::span<const std::uint8_t>> thumbnail);

}  // namespace brendosta::format::fig
