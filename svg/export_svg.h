#pragma once
// SVG export: layers of one document to the text of one standalone SVG document. The only way into the
// SVG writer; the file export command decides the layers and the area and writes the text.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include <tl/expected.hpp>

#include "geom/geom.h"
#include "model/document.h"

namespace brendosta::svg {

struct SvgExportOptions {
    std::optional<geom::Rect> bounds;  // page coordinates; the document's canvas
    bool id_attribute = false;         // every written layer gets an id made from its name
    bool outline_text = true;          // text as glyph outlines rather than text elements
    bool simplify_stroke = true;       // strokes as SVG strokes where they can be
    // Pixels of drawing all backdrop images (background blur, glass) may take together; the renderer's
    // bound for exports when unset.
    std::optional<std::uint64_t> backdrop_work;
};

struct NothingToExport {};
struct TooDeep {
    model::NodeId root = 0;
    model::NodeId layer = 0;
};
using SvgExportError = std::variant<NothingToExport, TooDeep>;

std::string svg_export_error_text(const SvgExportError& error);

// UTF-8 text ending in a line feed. Fails only when no layer has bounds or a visible layer lies too deep;
// everything SVG cannot express is approximated or left out.
tl::expected<std::string, SvgExportError> export_svg(const model::Document& doc,
                                                     std::span<const model::NodeId> ids,
                                                     const SvgExportOptions& options);

}  // namespace brendosta::svg
