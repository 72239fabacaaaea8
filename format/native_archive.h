#pragma once
// The native document file: a zip archive of "document.json", "images/{hash}", an optional
// "thumbnail.png", the "versions/" history, "branches/" and a published "library/". A file whose first
// non-blank byte is "{" is a bare document.json. Reading is strict for the document and tolerant for
// everything beside it (notes); writing refuses anything the reader would not take back.

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "format/branches.h"
#include "format/document_json_entry.h"
#include "format/version_history.h"
#include "model/document.h"

namespace brendosta::format {

// Where a recovered file's missing images come from.
class ImageSource {
  public:
    virtual ~ImageSource() = default;
    virtual std::optional<model::ImageBytes> fetch(std::string_view hash) = 0;
};

struct LoadedDocument {
    model::Document document;
    std::vector<std::string> notes;
    // How many images the document's image index names (a bare document.json carries no image bytes).
    std::size_t indexed_images = 0;
    std::vector<VersionEntry> versions;
    std::vector<BranchEntry> branches;
    // The reader's tree check found the tree sound (nothing was repaired).
    bool tree_checked = false;
};

inline constexpr std::size_t kMaxImages = 20000;
inline constexpr std::uint64_t kImageBudget = 4 * kGiB;
inline constexpr std::size_t kMaxImageNotes = 20;
inline constexpr std::uint64_t kVersionBudget = 1 * kGiB;

// 16 x min(compressed size, file length), at least 512 MiB, at most 4 GiB.
std::uint64_t document_json_cap(std::uint64_t compressed_size, std::uint64_t file_length);

LoadResult<LoadedDocument> read_native_document(std::string_view bytes, ImageSource* source = nullptr);
// A bare document.json whatever its first byte, so that text which is no JSON object gets the JSON
// reader's own positioned error (a file named .json is never handed to the zip reader).
LoadResult<LoadedDocument> read_bare_document_json(std::string_view bytes);
// The same read as its text comes in pieces, the whole text never held (see parse_document_json_pieces);
// nothing short of a clean read of a document, when the caller reads the whole text instead.
std::optional<LoadedDocument> read_bare_document_json_pieces(
    const TextPieces& pieces, std::uint64_t cap,
    const std::function<bool(std::string_view outside)>& accept = {});

LoadResult<std::string> write_native_document(const model::Document& doc,
                                              const std::optional<std::string>& thumbnail,
                                              const std::vector<VersionEntry>& versions,
                                              const std::vector<BranchEntry>& branches,
                                              const std::set<std::string>& leave_out);
LoadResult<std::string> write_native_document(const model::Document& doc,
                                              const std::optional<std::string>& thumbnail,
                                              const std::vector<VersionEntry>& versions,
                                              const std::vector<BranchEntry>& branches);
LoadResult<std::string> write_native_document(const model::Document& doc,
                                              const std::optional<std::string>& thumbnail);

}  // namespace brendosta::format
