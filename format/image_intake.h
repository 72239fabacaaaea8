#pragma once
// Images enter a document's store under the SHA-256 of their bytes. The pixel size is read from the
// image's header alone (PNG, JPEG, WebP, GIF, TIFF, BMP recognised by their signature); pixels are never
// decoded here.

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "format/archive_entries.h"
#include "model/document.h"

namespace brendosta::format {

// 64 lower-case hexadecimal digits.
std::string sha256_hex(std::string_view bytes);
// Exactly 64 lower-case hexadecimal digits: the names the archive gives its images.
bool is_sha256_hex(std::string_view text);

struct ImageSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
// The size from the header, or the reason it cannot be read.
tl::expected<ImageSize, std::string> read_image_size(std::string_view bytes);

// Bytes from an archive or a library: never fails; 0 x 0 when the size cannot be read. The image's id
// is left empty for the caller to set.
model::StoredImage probe_image_size(model::ImageBytes bytes);
model::StoredImage probe_image_size(std::shared_ptr<const model::ImageBytes> bytes);

// An archive's image entry under the cap of `read_image_entry`. A compressed entry is checked whole
// here (size, checksum) but kept compressed and inflated on first use: a file's images cost their
// stored size until something draws them. The id is left empty for the caller to set.
LoadResult<model::StoredImage> read_stored_image(const ZipReader& zip, std::string_view name,
                                                 std::uint64_t cap);

struct StoredImageInfo {
    std::string hash;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};
// Bytes a command brings in: a readable image joins the store under its hash ("unsupported image: {}"
// otherwise, the document unchanged).
LoadResult<StoredImageInfo> store_image_bytes(model::Document& doc, model::ImageBytes bytes);
// The same, the store sharing the bytes (never null) instead of a copy.
LoadResult<StoredImageInfo> store_image_bytes(model::Document& doc,
                                              std::shared_ptr<const model::ImageBytes> bytes);

// The hashes named by image paints: every layer's fills and strokes, text base styles and style runs,
// and the paint styles. The image store itself is not looked at.
std::set<std::string> document_image_hashes(const model::Document& doc);

inline std::string_view as_view(const model::ImageBytes& b) {
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}

}  // namespace brendosta::format
