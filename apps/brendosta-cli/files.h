#pragma once
// Headless documents: opening a design file into a document, choosing a page, output formats from file
// extensions, rendering and exporting, and writing a whole document in the format an extension names.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "apps/brendosta-cli/cli_error.h"
#include "apps/brendosta-cli/console.h"
#include "engine/errors.h"
#include "format/branches.h"
#include "format/version_history.h"
#include "model/document.h"
#include "model/export_settings.h"
#include "platform/file_identity.h"
#include "render/pixmap.h"
#include "render/render.h"

namespace brendosta::cli {

// A new document with one page named "Page 1", as a new file starts.
model::Document new_document_with_page(std::string name);

// What opening a file yields: the document and the notes its importer left, in order.
struct OpenedFile {
    model::Document document;
    std::vector<std::string> notes;
    // Entries of the image index the file carries (content hash, with width and height).
    std::size_t image_count = 0;
    // What a native archive holds beside the document; kept so that a resave loses nothing.
    std::vector<format::VersionEntry> versions;
    std::vector<format::BranchEntry> branches;
    // The file as it was read (see engine::OpenResult).
    std::optional<platform::FileIdentity> read_stamp;
};

// The engine's loader behind `file.open` (its format choice, naming and repairs).
engine::EngineResult<OpenedFile> open_file_for_info(const std::string& path);
// The same with "can't open {}: {}".
TextResult<OpenedFile> open_input_document(const std::string& path);

// Each note on standard error as "note: {}".
void print_notes(OutStream& err, const std::vector<std::string>& notes);

// Pages in page order; without a name the first page that is not a divider.
TextResult<model::NodeId> choose_page(const model::Document& doc, const std::optional<std::string>& name);

// After the last "." of the last component, ASCII lower-cased; empty for "name", ".name", "name." and "..".
std::string output_extension(std::string_view path);
// "png", "jpg", "svg", "pdf", "jpeg", "webp".
std::optional<model::ExportFormat> image_format_from_extension(std::string_view ext);
// The extension written for a format ("jpg" for jpeg).
std::string_view format_extension(model::ExportFormat format);
std::vector<model::NodeId> top_level_ids(const model::Document& doc, model::NodeId page);

// A render's pixel size: the content bounds times the scale, the larger side at most 16384 pixels.
struct RenderSize {
    double scale = 1;
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    bool operator==(const RenderSize&) const = default;
};
TextResult<RenderSize> render_size_for(const model::Document& doc, model::NodeId page, double scale);

struct LayerExport {
    model::ExportFormat format = model::ExportFormat::png;
    model::PrintSettings print;
    const model::Document* document = nullptr;
    double scale = 1;
};
// The export setting a layer export runs with.
model::ExportSetting export_setting_for(const LayerExport& request);

// The view a render of the page at the scale draws (see render_size_for).
TextResult<render::RenderView> render_view_for(const model::Document& doc, model::NodeId page, double scale);
// The page's content at the scale (see render_size_for) over the page's background.
TextResult<render::Pixmap> render_page_image(const model::Document& doc, model::NodeId page, double scale);
// PNG, JPEG or WebP bytes of a rendered image, labelled with the document's colour profile; a vector
// format is refused ("PDF is not a pixel format").
TextResult<std::string> raster_bytes(const render::Pixmap& pixmap, const model::Document& doc,
                                     model::ExportFormat format);
// The page rendered and encoded in a raster format, labelled with the document's colour profile.
TextResult<std::string> render_page_bytes(const model::Document& doc, model::NodeId page, double scale,
                                          model::ExportFormat format);
// The listed layers together over their painted area at the request's scale; raster formats only.
TextResult<std::string> export_layers_to_bytes(const LayerExport& request,
                                               const std::vector<model::NodeId>& ids);
// The same written to `path`; a PNG goes to the disk as it is encoded, never held whole, and the file is
// replaced only when it is complete (refusals come before anything is written).
TextResult<void> export_layers_to_file(const LayerExport& request, const std::vector<model::NodeId>& ids,
                                       const std::string& path);
// The chosen layers as PDF or SVG through the file module's export (print settings of the request).
TextResult<std::string> export_vector_layers(const LayerExport& request,
                                             const std::vector<model::NodeId>& ids);
TextResult<std::string> export_pdf_page(const model::Document& doc, model::NodeId page,
                                        const model::PrintSettings& print);
TextResult<std::string> export_fig_bytes(OutStream& err, const model::Document& doc);

// The document.json envelope of the archive, pretty-printed with two-space indentation.
TextResult<std::string> document_json_text(const model::Document& doc);
// The native archive of the document with the images it holds (and the saved versions and branches).
TextResult<std::string> native_document_bytes(const model::Document& doc,
                                              const std::vector<format::VersionEntry>& versions = {},
                                              const std::vector<format::BranchEntry>& branches = {});

// The document's bytes in the format of the path's extension.
TextResult<std::string> document_bytes_as(OutStream& err, const model::Document& doc, model::NodeId page,
                                          const std::string& path);
// Writes the document in the format of the path's extension (over the file it was read from when
// `unchanged_since` is given: see write_output_file).
TextResult<void> write_document_as(
    OutStream& err, const model::Document& doc, model::NodeId page, const std::string& path,
    const std::optional<platform::FileIdentity>& unchanged_since = std::nullopt);

}  // namespace brendosta::cli
