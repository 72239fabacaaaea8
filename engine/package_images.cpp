/*
 * Reads archive entries under a size cap; a PackageImageReader passes what is left of its budget
 * as the cap of the next read.
 */
#include "engine/package_images.h"

#include <algorithm>

#include "base/unicode.h"
#include "format/archive_entries.h"

namespace brendosta::engine {

std::optional<std::string> read_archive_entry_capped(const format::ZipReader& zip, std::string_view name,
                                                     std::uint64_t limit) {
    auto bytes = format::read_archive_entry(zip, name, std::min(limit, kPackageImageLimit));
    if (!bytes) return std::nullopt;
    return std::move(*bytes);
}

std::optional<std::string> PackageImageReader::read(const format::ZipReader& zip, std::string_view name) {
    auto bytes = read_archive_entry_capped(zip, name, remaining);
    // A failed read costs nothing. The min keeps the unsigned budget from wrapping.
    if (bytes) remaining -= std::min<std::uint64_t>(remaining, bytes->size());
    return bytes;
}

}  // namespace brendosta::engine
