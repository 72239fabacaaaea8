#pragma once
// The library a document publishes, in the archive's "library/" folder: "library/manifest.json",
// "library/document.json", and "library/images/{hash}" for images the archive's own image step did
// not write.

#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "format/version_history.h"
#include "model/document.h"

namespace brendosta::format {

std::string serialize_library_manifest(const model::LibraryManifest& manifest);

LoadResult<void> write_library_package(ZipWriter& zip, const model::PublishedLibrary& library,
                                       const std::set<std::string>& handled);

// None when the archive has no "library/manifest.json".
LoadResult<std::optional<model::PublishedLibrary>> read_library_package(const ZipReader& zip,
                                                                        const ImageMap& images,
                                                                        std::uint64_t budget);

}  // namespace brendosta::format
