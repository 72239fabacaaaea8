#pragma once
// Saved versions in the archive: a folder with one document text per version ("{folder}/{id}.json")
// and "{folder}/index.json" listing them in order. Reading is tolerant (every problem is a note),
// writing strict (a bad or repeated id stops the save).

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "format/archive_entries.h"
#include "model/document.h"

namespace brendosta::format {

using ImageMap = std::map<std::string, model::StoredImage, std::less<>>;

// A version as read from a file: its text unparsed, with the images its index entry named.
struct StoredVersionText {
    std::shared_ptr<const std::string> text;
    ImageMap images;
    bool operator==(const StoredVersionText&) const = default;
};
using VersionSource = std::variant<StoredVersionText, std::shared_ptr<const model::Document>>;

struct VersionEntry {
    std::string id;
    std::string name;
    std::string description;
    std::uint64_t time = 0;
    VersionSource source;
    bool is_auto = false;  // made by autosave
};

inline constexpr std::size_t kMaxVersions = 100;
inline constexpr std::uint64_t kIndexCap = 16 * kMiB;
inline constexpr std::uint64_t kDocumentEntryCap = 512 * kMiB;

// Never fails; problems are appended to `notes`; `budget` is lowered by the bytes of the version texts.
std::vector<VersionEntry> read_version_history(const ZipReader& zip, std::string_view folder,
                                               const ImageMap& images, std::vector<std::string>& notes,
                                               std::uint64_t& budget);

// Also refuses what the reader would not take back: more than 100 versions, a version text past 512 MiB,
// or texts that together pass `budget` (lowered by what was written).
LoadResult<void> write_version_history(ZipWriter& zip, std::string_view folder,
                                       const std::vector<VersionEntry>& versions, std::uint64_t& budget);

LoadResult<std::shared_ptr<const model::Document>> open_version_document(const VersionEntry& version);

// The hashes of the images a version carries, ascending.
std::vector<std::string> version_image_hashes(const VersionEntry& version);
// The images of a store as a map by hash.
ImageMap image_map_of(const model::ImageStore& store);
model::ImageStore image_store_of(const ImageMap& images);

}  // namespace brendosta::format
