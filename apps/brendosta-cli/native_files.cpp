#include "apps/brendosta-cli/native_files.h"

#include <fmt/format.h>

#include "engine/save_jobs.h"
#include "format/document_json.h"
#include "json/indent.h"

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
    auto bytes = engine::native_file_bytes(doc, versions, branches);
    if (!bytes) return text_error(bytes.error().text());
    return std::move(*bytes);
}

}  // namespace brendosta::cli
