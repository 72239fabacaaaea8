#pragma once
// PDF export of layers: the request (pages of layer ids with print settings), its errors, the driver
// that checks the request and sizes the pages, and the page builder that writes them.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <tl/expected.hpp>

#include "geom/geom.h"
#include "model/document.h"
#include "model/export_depth.h"
#include "model/export_settings.h"

namespace brendosta::pdf {

using model::kMaxExportDepth;
inline constexpr double kMaxPageSide = 200000;

struct PdfExportOptions {
    std::optional<geom::Rect> page_area;
    std::optional<std::string> title;
    model::PrintSettings print;
    double raster_scale = 2.0;
    bool outline_text = false;
};

struct NothingToExport {};
struct TooDeep {
    model::NodeId root = 0;
    model::NodeId layer = 0;
};
struct NoSuchNode {
    model::NodeId id = 0;
};
struct NoExportableArea {
    model::NodeId id = 0;
};
struct PageTooLarge {
    double width = 0;
    double height = 0;
};
struct WriterFailed {
    std::string text;
};
using PdfExportError =
    std::variant<NothingToExport, TooDeep, NoSuchNode, NoExportableArea, PageTooLarge, WriterFailed>;

std::string pdf_export_error_text(const PdfExportError& error);

struct PdfPage {
    std::vector<model::NodeId> layers;
    geom::Rect trim;
};

using model::check_export_depth;
using model::DeepLayer;

// The bleed (model::clamped_bleed) plus 24 points for marks when they are drawn.
double page_margin(const model::PrintSettings& print);

tl::expected<std::string, PdfExportError> export_pdf(const model::Document& doc,
                                                     std::span<const std::vector<model::NodeId>> pages,
                                                     const PdfExportOptions& options);

tl::expected<std::string, PdfExportError> render_pdf_pages(const model::Document& doc,
                                                           std::span<const PdfPage> pages,
                                                           const PdfExportOptions& options);

}  // namespace brendosta::pdf
