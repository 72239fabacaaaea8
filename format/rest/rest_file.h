#pragma once
// REST API file JSON as an input of its own: told apart from every other JSON text by its content,
// read with room for its deep layer trees, imported through the shared core with the settings of a
// REST import; and the names of the downloaded images a folder next to it may hold.

#include <array>
#include <cstddef>
#include <optional>
#include <string_view>

#include "json/json_type.h"

#include "format/rest/import_core.h"

namespace brendosta::format::rest {

// 256 layer levels cost two JSON levels each; the rest is room for the keys around them.
inline constexpr std::size_t kRestJsonNesting = 1100;

// A whole-file tree (`document` of type "DOCUMENT") or a nodes response (`nodes` with an entry whose
// `document` has a text `type`).
bool is_rest_file_json(const brendosta::json::Json& value);

// None when the text is no REST API file JSON (the caller tries its next reader). A text that names
// "DOCUMENT" but does not parse is an error ("REST API file JSON: {parser message}").
std::optional<LoadResult<ImportResult>> detect_rest_json(std::string_view text,
                                                         const brendosta::json::Json* variables,
                                                         ImageSource images);

// The first half of detect_rest_json: the parsed tree of a REST API file JSON, its parse error, or none.
std::optional<LoadResult<brendosta::json::Json>> read_rest_json_tree(std::string_view text);

// The parsed file JSON through the import core: no vector networks, 200,000 layers, not a `.fig` source.
LoadResult<ImportResult> import_rest_api_json(const brendosta::json::Json& tree,
                                              const brendosta::json::Json* variables, ImageSource images);

// A reference the images folder may hold a file for: 1 to 128 of A-Z, a-z, 0-9, '-' and '_'.
bool is_rest_image_reference(std::string_view ref);
// The names tried in the images folder after the reference itself: the reference with each appended.
inline constexpr std::array<std::string_view, 5> kRestImageExtensions = {".png", ".jpg", ".jpeg", ".gif",
                                                                         ".webp"};
// One image file is read only up to this size.
inline constexpr std::uint64_t kMaxRestImageBytes = 256ull << 20;

}  // namespace brendosta::format::rest
