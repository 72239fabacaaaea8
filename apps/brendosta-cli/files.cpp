/*
 * Opens design files into documents, picks a page, and turns a document back into bytes in the
 * format that an output path's extension names. document_bytes_as chooses the encoder, and
 * write_document_as hands the finished bytes to write_output_file, so an encoding failure returns
 * before the target is touched. Vector formats go through export_vector_layers, which takes its
 * fixed settings from export_setting_for. Failures come back as text for the console, while notes
 * from opening or exporting are printed separately and stop nothing.
 */
#include "apps/brendosta-cli/files.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "apps/brendosta-cli/file_ops.h"
#include "apps/brendosta-cli/native_files.h"
#include "base/ascii.h"
#include "base/unicode.h"
#include "engine/cmd/file/export_commands.h"
#include "engine/document_open.h"
#include "engine/fig_pattern_tiles.h"
#include "format/fig/export/fig_export.h"
#include "model/node_geometry.h"
#include "model/tree.h"
#include "render/thumbnail.h"

namespace brendosta::cli {
namespace {

using model::NodeId;

constexpr double kMaxRenderSide = 16384;

// The view points into the node's own name, so it holds only while the document lives unchanged;
// an id without a node gives an empty view.
std::string_view page_name(const model::Document& doc, NodeId id) {
    const model::Node* n = doc.nodes.find(id);
    return n ? std::string_view(n->name) : std::string_view();
}

}  // namespace

model::Document new_document_with_page(std::string name) {
    model::Document doc = model::new_document(std::move(name));
    model::add_page(doc, "Page 1");
    doc.current_page = doc.pages.front();
    return doc;
}

engine::EngineResult<OpenedFile> open_file_for_info(const std::string& path) {
    auto opened = engine::open_path(path);
    if (!opened) return tl::unexpected(std::move(opened.error()));
    OpenedFile out;
    out.document = std::move(opened->document);
    out.notes = std::move(opened->notes);
    out.versions = std::move(opened->versions);
    out.branches = std::move(opened->branches);
    out.read_stamp = opened->read_stamp;
    // Counted from out.document because opened->document was moved from above. With 3 images held
    // and 5 indexed the count is 5.
    out.image_count = std::max(out.document.images.size(), opened->indexed_images);
    return out;
}

TextResult<OpenedFile> open_input_document(const std::string& path) {
    auto opened = open_file_for_info(path);
    if (!opened) return text_error(fmt::format("can't open {}: {}", path, opened.error().text()));
    return std::move(*opened);
}

void print_notes(OutStream& err, const std::vector<std::string>& notes) {
    for (const std::string& note : notes)
        err.write(fmt::format("note: {}\n", note));
}

// Duplicate names resolve to the first in page order, and an unknown name is answered with the
// list of the pages there are.
TextResult<NodeId> choose_page(const model::Document& doc, const std::optional<std::string>& name) {
    if (doc.pages.empty()) return text_error("the document has no pages");
    if (!name) {
        for (NodeId id : doc.pages)
            if (!model::is_divider_page(doc, id)) return id;
        // Reached when every page is a divider; the emptiness check above keeps front() valid.
        return doc.pages.front();
    }
    for (NodeId id : doc.pages)
        if (page_name(doc, id) == *name) return id;
    // The loose pass runs only after the exact one has seen all pages: with pages "Home" and
    // "home", asking for "home" finds the second.
    for (NodeId id : doc.pages)
        if (base::ascii_iequal(page_name(doc, id), *name)) return id;
    std::string names;
    for (NodeId id : doc.pages) {
        if (!names.empty()) names += ", ";
        names += page_name(doc, id);
    }
    return text_error(fmt::format("no page named `{}` (pages: {})", *name, names));
}

std::string output_extension(std::string_view path) {
    std::size_t slash = path.find_last_of('/');
    std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (last == "..") return {};
    std::size_t dot = last.rfind('.');
    // A dot that starts or ends the last component marks no extension. Because only that component
    // is searched, "a.b/file" gives nothing, while "x.tar.GZ" gives "gz".
    if (dot == std::string_view::npos || dot == 0 || dot + 1 == last.size()) return {};
    return base::ascii_lowered(last.substr(dot + 1));
}

// The comparison is case-sensitive, so callers pass an extension already lowered, as
// output_extension returns it; "PNG" is not found.
std::optional<model::ExportFormat> image_format_from_extension(std::string_view ext) {
    constexpr std::string_view kKnown[] = {"png", "jpg", "svg", "pdf", "jpeg", "webp"};
    if (std::find(std::begin(kKnown), std::end(kKnown), ext) == std::end(kKnown)) return std::nullopt;
    return model::export_format_from_name(ext);
}

// Indexes the name table by the enum's value, so the table must keep the enum's order.
std::string_view format_extension(model::ExportFormat format) {
    return model::kExportFormatNames[static_cast<std::size_t>(format)];
}

// A page id without a node gives an empty list, which export_vector_layers then refuses.
std::vector<NodeId> top_level_ids(const model::Document& doc, NodeId page) {
    const model::Node* n = doc.nodes.find(page);
    return n ? n->children.to_vector() : std::vector<NodeId>{};
}

// Content of 32768 by 1000 at scale 1 gets scale 0.5 and so 16384 by 500 pixels. The returned
// scale is the lowered one, and a drawing of this size must use it instead of the requested one.
TextResult<RenderSize> render_size_for(const model::Document& doc, NodeId page, double scale) {
    auto bounds = model::children_page_bounds(doc, page);
    if (!bounds) return text_error("the page is empty: nothing to render");
    const double w = bounds->width();
    const double h = bounds->height();
    // The small floor keeps the division below from dividing by zero when the content has neither
    // width nor height.
    const double side = std::max({w, h, 1e-6});
    RenderSize out;
    out.scale = std::min(scale, kMaxRenderSide / side);
    auto pixels = [&](double length) {
        double v = std::ceil(length * out.scale);
        if (!(v >= 1)) return std::uint32_t{1};  // also NaN
        // Converting a double beyond the target's range is undefined behaviour, so large values
        // are clamped before the cast.
        return v >= 4294967295.0 ? std::uint32_t{4294967295u} : static_cast<std::uint32_t>(v);
    };
    out.width = pixels(w);
    out.height = pixels(h);
    return out;
}

// Takes only the format and the print settings from the request; the size is scale 1 whatever
// request.scale says.
model::ExportSetting export_setting_for(const LayerExport& request) {
    model::ExportSetting s;
    s.size = model::ExportScale{1};
    s.suffix.clear();
    s.format = request.format;
    s.print = request.print;
    s.contentsOnly = true;
    s.includeBoundingBox = false;
    s.svgOutlineText = true;
    s.svgIdAttribute = false;
    s.svgSimplifyStroke = true;
    return s;
}

TextResult<std::string> export_pdf_page(const model::Document& doc, NodeId page,
                                        const model::PrintSettings& print) {
    // The request borrows the document by pointer, which is enough because it is used up within
    // this call.
    LayerExport request{model::ExportFormat::pdf, print, &doc, 1};
    return export_vector_layers(request, top_level_ids(doc, page));
}

// Through the file module's export, so the CLI and file.export make the same pages.
TextResult<std::string> export_vector_layers(const LayerExport& request, const std::vector<NodeId>& ids) {
    // A request's document is null by default, so this check must come before the dereference
    // below.
    if (!request.document || ids.empty()) return text_error("nothing to export");
    auto bytes = engine::export_item(*request.document, ids, export_setting_for(request), 1);
    if (!bytes) return text_error(bytes.error().text());
    return std::move(*bytes);
}

TextResult<std::string> export_fig_bytes(OutStream& err, const model::Document& doc) {
    const auto thumbnail = render::render_thumbnail(doc);
    // The span only views the thumbnail's bytes, so the thumbnail has to stay alive until the
    // export returns. Without a thumbnail the export still runs.
    std::optional<std::span<const std::uint8_t>> png;
    if (thumbnail) png.emplace(*thumbnail);
    auto exported = format::fig::export_fig_file(doc, png, engine::fig_pattern_tiles(doc));
    if (!exported) return text_error(format::load_error_text(exported.error()));
    print_notes(err, exported->notes);
    return std::move(exported->bytes);
}

// The page matters only for svg, pdf and the raster formats; fig, json and pelto are made from the
// whole document.
TextResult<std::string> document_bytes_as(OutStream& err, const model::Document& doc, NodeId page,
                                          const std::string& path) {
    const std::string ext = output_extension(path);
    TextResult<std::string> bytes;
    if (ext == "svg") {
        LayerExport request{model::ExportFormat::svg, model::PrintSettings{}, &doc, 1};
        bytes = export_vector_layers(request, top_level_ids(doc, page));
    } else if (ext == "png" || ext == "jpg" || ext == "jpeg" || ext == "webp") {
        // The dereference relies on export_format_from_name knowing each of the four names tested
        // in this branch.
        bytes = render_page_bytes(doc, page, 1.0, *model::export_format_from_name(ext));
    } else if (ext == "pdf") {
        bytes = export_pdf_page(doc, page, model::PrintSettings{});
    } else if (ext == "fig") {
        bytes = export_fig_bytes(err, doc);
    } else if (ext == "json") {
        bytes = document_json_text(doc);
    } else if (ext == "pelto") {
        bytes = native_document_bytes(doc);
    } else {
        return text_error(
            fmt::format("unknown output format `.{}` (pelto, json, svg, png, jpg, webp, pdf, fig)", ext));
    }
    if (!bytes) return text_error(std::move(bytes.error()));
    return bytes;
}

TextResult<void> write_document_as(OutStream& err, const model::Document& doc, NodeId page,
                                   const std::string& path,
                                   const std::optional<platform::FileIdentity>& unchanged_since) {
    auto bytes = document_bytes_as(err, doc, page, path);
    if (!bytes) return tl::unexpected(std::move(bytes.error()));
    return write_output_file(path, *bytes, unchanged_since);
}

}  // namespace brendosta::cli
