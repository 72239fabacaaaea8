#include "apps/brendosta-cli/native_files.h"

#include <fmt/format.h>

#include "format/archive_entries.h"
#include "format/document_json.h"
#include "format/native_archive.h"
#include "json/indent.h"
#include "json/text_reader.h"

namespace brendosta::cli {
namespace {

engine::EngineError load_error(const format::LoadError& e) {
    return engine::Message{format::load_error_text(e)};
}

// A REST API file keeps its layers under "document" and has no node map.
bool looks_like_rest_file(std::string_view bytes) {
    auto v = json::json_value_from_text(bytes);
    return v && v->is_object() && v->contains("document") && !v->contains("nodes");
}

OpenedFile opened_from(format::LoadedDocument loaded) {
    OpenedFile out;
    out.document = std::move(loaded.document);
    out.notes = std::move(loaded.notes);
    out.versions = std::move(loaded.versions);
    out.branches = std::move(loaded.branches);
    out.image_count = out.document.images.size();
    return out;
}

}  // namespace

engine::EngineResult<OpenedFile> read_native_file(std::string_view bytes) {
    auto loaded = format::read_native_document(bytes);
    if (!loaded) return engine::fail(load_error(loaded.error()));
    return opened_from(std::move(*loaded));
}

engine::EngineResult<OpenedFile> read_json_file(std::string_view bytes) {
    auto loaded = format::read_native_document(bytes);
    if (!loaded) {
        if (looks_like_rest_file(bytes))
            return engine::fail(engine::Message{"importing REST API file JSON is not built yet"});
        return engine::fail(load_error(loaded.error()));
    }
    // A bare document.json carries no image bytes; its index still says how many images it names.
    std::size_t indexed = 0;
    if (auto header = format::read_document_json_header(bytes); header && header->image_hashes)
        indexed = header->image_hashes->size();
    OpenedFile out = opened_from(std::move(*loaded));
    out.image_count = std::max(out.image_count, indexed);
    return out;
}

TextResult<std::string> document_json_text(const model::Document& doc) {
    // Indented from the compact text, without a value tree: a large document is held as text twice.
    auto text = json::indent_json_text(format::document_json_text(doc), "  ", json::MemberOrder::by_key);
    if (!text) return text_error("the document's JSON text is malformed");
    return std::move(*text);
}

TextResult<std::string> native_document_bytes(const model::Document& doc,
                                              const std::vector<format::VersionEntry>& versions,
                                              const std::vector<format::BranchEntry>& branches) {
    auto bytes = format::write_native_document(doc, std::nullopt, versions, branches);
    if (!bytes) return text_error(format::load_error_text(bytes.error()));
    return std::move(*bytes);
}

}  // namespace brendosta::cli
