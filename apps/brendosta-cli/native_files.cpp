#include "apps/brendosta-cli/native_files.h"

#include <fmt/format.h>

#include "format/document_json.h"
#include "format/native_archive.h"
#include "json/indent.h"
#include "render/thumbnail.h"

namespace brendosta::cli {
TextResult<std::string> document_json_text(const model::Document& doc) {
    // Indented from the compact text, without a value tree: a large document is held as text twice.
    auto text = json::indent_json_text(format::document_json_text(doc), "  ", json::MemberOrder::by_key);
    if (!text) return text_error("the document's JSON text is malformed");
    return std::move(*text);
}

TextResult<std::string> native_document_bytes(const model::Document& doc,
                                              const std::vector<format::VersionEntry>& versions,
                                              const std::vector<format::BranchEntry>& branches) {
    std::optional<std::string> thumbnail;
    if (auto png = render::render_thumbnail(doc)) thumbnail.emplace(png->begin(), png->end());
    auto bytes = format::write_native_document(doc, thumbnail, versions, branches);
    if (!bytes) return text_error(format::load_error_text(bytes.error()));
    return std::move(*bytes);
}

}  // namespace brendosta::cli
