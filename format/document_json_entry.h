#pragma once
// A large document.json read while it is inflated, so that its whole text is never held (a large text
// costs about half as much again as the document it holds).

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>

#include "format/document_json.h"
#include "format/zip.h"

namespace brendosta::format {

inline constexpr std::uint64_t kStreamedEntryBytes = std::uint64_t{32} << 20;

// As parse_document_json of the entry's text, for an entry of at least `from_bytes`. Nothing for a
// smaller entry, one of more than `cap` bytes or anything else than a clean read: the caller then reads
// the whole text, for the same document or the error.
std::optional<ParsedDocument> parse_document_json_entry(const ZipReader& zip, const ZipEntryInfo& entry,
                                                        std::uint64_t cap,
                                                        std::uint64_t from_bytes = kStreamedEntryBytes);

// Hands each piece of a text to its sink in order, stopping when the sink answers false; false when a
// piece could not be read or the sink refused one.
using TextPieces = std::function<bool(const std::function<bool(std::string_view)>& sink)>;

// As parse_document_json of the text the pieces make, read as they come; nothing when the text passes
// `cap` bytes, `accept` refuses the text outside the node map (`{}` standing for it), or anything short
// of a clean read: the caller then reads the whole text.
std::optional<ParsedDocument> parse_document_json_pieces(
    const TextPieces& pieces, std::uint64_t cap,
    const std::function<bool(std::string_view outside)>& accept = {});

}  // namespace brendosta::format
