/*
 * Produces the document's JSON text and its archive bytes for the console by delegating to the
 * format and engine layers. The results are returned in memory, and nothing is written to disk
 * here.
 */
#include "apps/brendosta-cli/native_files.h"

#include <fmt/format.h>

#include "engine/save_jobs.h"
#include "format/document_json.h"

namespace brendosta::cli {
TextResult<std::string> document_json_text(const model::Document& doc) {
    return format::document_json_indented_text(doc);
}

TextResult<std::string> native_document_bytes(const model::Document& doc,
                                              const std::vector<format::VersionEntry>& versions,
                                              const std::vector<format::BranchEntry>& branches) {
    auto bytes = engine::native_file_bytes(doc, versions, branches);
    // The engine's error is reduced to its message.
    if (!bytes) return text_error(bytes.error().text());
    return std::move(*bytes);
}

}  // namespace brendosta::cli
