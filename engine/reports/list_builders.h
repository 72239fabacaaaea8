#pragma once
// Element producers that commands walk while building their lists: the rows of the recent-files list,
// the last component of file paths, the texts of live-session records, property objects with their keys
// in snake case, and the image source of an import opened without a folder of images.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "format/native_archive.h"
#include "json/value.h"

namespace brendosta::engine {

// Nesting past this depth is copied as it stands.
inline constexpr std::size_t kMaxPropertyKeyDepth = 256;

// {"exists", "name", "path"} per path the automation guard lets this session read, in list order.
std::vector<json::Json> recent_file_entries(std::span<const std::string> paths);

// The path's last component (invalid UTF-8 replaced); empty when it has none.
std::string file_name_text(std::string_view path);

// Each record's first text, then its second when present, record by record.
std::vector<std::string> record_texts(
    std::span<const std::pair<std::string, std::optional<std::string>>> records);

// Object keys from camelCase to snake_case ("cornerRadius" -> "corner_radius") at every level, except
// inside the value of a "type" or "kind" key, which is copied unchanged.
json::Json property_keys_to_snake(const json::Json& value);

// An import opened without a folder of images finds no image.
class EmptyImageSource final : public format::ImageSource {
  public:
    std::optional<model::ImageBytes> fetch(std::string_view) override { return std::nullopt; }
};

}  // namespace brendosta::engine
