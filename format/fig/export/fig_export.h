#pragma once
// Writing a document as a `.fig` file: every page, layer, style, variable collection and variable as
// one node change of a kiwi message, packed with the schema into canvas data and zipped with a
// thumbnail, `meta.json` and the images. Content the format cannot hold is left out or approximated,
// each kind of loss reported once in the notes; only the container's limits fail the call.

#include <cstdint>
#include <functional>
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

// A pattern's repeat cell drawn as PNG bytes, and the layer units one of its pixels covers.
struct FigPatternTile {
    std::vector<std::uint8_t> png;
    double scale = 1;
};
// Draws the cell of a pattern that fills a layer of the given size; none when it draws nothing.
using FigPatternTiles = std::function<std::optional<FigPatternTile>(const model::PatternPaint& pattern,
                                                                    double width, double height)>;

// With `tiles`, a pattern fill is written as a tiled image of its cell (the format has no patterns).
LoadResult<FigExport> export_fig_file(const model::Document& document,
                                      std::optional<std::span<const std::uint8_t>> thumbnail,
                                      const FigPatternTiles& tiles = {});

}  // namespace brendosta::format::fig
