#pragma once
// Capped reads of the images of a package file, within one budget per package.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "format/zip.h"
#include "model/document.h"

namespace brendosta::engine {

inline constexpr std::uint64_t kPackageImageLimit = 512ull << 20;

inline constexpr std::uint64_t kPackageImageBudget = 1ull << 30;

// The entry's bytes when it is within min(limit, 512 MiB); none for a missing, damaged or larger entry.
std::optional<std::string> read_archive_entry_capped(const format::ZipReader& zip, std::string_view name,
                                                     std::uint64_t limit);

// The budget a package reader spends on its images.
struct PackageImageReader {
    std::uint64_t remaining = kPackageImageBudget;
    std::optional<std::string> read(const format::ZipReader& zip, std::string_view name);
};

}  // namespace brendosta::engine
