#pragma once
// Images found by their content hash beside a file or in a recovery copy's folder.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "model/document.h"

namespace brendosta::engine {

inline constexpr std::uint64_t kMaxImageFileBytes = 268435456;

// From the images folder beside a file: the hash (1..128 of A-Z a-z 0-9 - _) alone, then with ".png",
// ".jpg", ".jpeg", ".gif" and ".webp", each read through the automation guard. Never fails.
std::optional<std::string> image_by_hash_name(const std::optional<std::string>& folder,
                                              std::string_view hash);

// From a recovery copy's folder: the hash must be hexadecimal digits. Never fails.
std::optional<std::string> image_by_hash_hex(std::string_view folder, std::string_view hash);

}  // namespace brendosta::engine
