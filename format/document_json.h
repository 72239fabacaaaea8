#pragma once
// The text every stored document is: the envelope (`format`, `version`, `imageIndex`) with the
// document's own fields merged into the same object. One writer streams it into an archive entry; one
// reading pipeline (header pass, version check, full parse, tree check and repair) reads it.

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "format/archive_entries.h"
#include "json/errors.h"
#include "model/document.h"

namespace brendosta::format {

inline constexpr std::uint32_t kFormatVersion = 1;

struct DocumentHeader {
    std::optional<std::uint64_t> version;
    std::optional<std::set<std::string>> image_hashes;
};

struct ParsedDocument {
    model::Document document;
    std::vector<std::string> problems;
    std::optional<std::set<std::string>> image_hashes;
};

// Opens the entry (DEFLATE, level 3) and writes the envelope through a 64 KiB buffer.
LoadResult<void> write_document_json(ZipWriter& zip, std::string_view entry, const model::Document& doc);
// The same text as one string (for callers that need it whole).
std::string document_json_text(const model::Document& doc);
// The same text indented by two spaces per level, each object's members in key order, written directly
// (as indenting the compact text would give it).
std::string document_json_indented_text(const model::Document& doc);
// The same text handed to `put` a piece at a time and in order, so that each can be written out while
// the rest is made (a large node map in many pieces).
void write_document_json_indented(const model::Document& doc, const std::function<void(std::string&&)>& put);

json::CodecResult<DocumentHeader> read_document_json_header(std::string_view text);
json::CodecResult<model::Document> parse_document_body(std::string_view text);
// Checks the text, reads the header and the document in one pass, checks the version and the tree.
LoadResult<ParsedDocument> parse_document_json(std::string_view text);
// The same in a header pass, then a body pass: what parse_document_json reports its failures from.
LoadResult<ParsedDocument> parse_document_json_in_passes(std::string_view text);

struct LibraryDocument {
    model::Document document;
    std::vector<std::string> problems;
};
LoadResult<LibraryDocument> read_library_document(std::string_view text);

// "invalid utf-8 sequence of {} bytes from index {}" or "incomplete utf-8 byte sequence from index {}".
LoadResult<void> check_utf8(std::string_view text);

}  // namespace brendosta::format
