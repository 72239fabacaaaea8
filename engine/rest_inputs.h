#pragma once
// What goes with a REST API file JSON opened from a path: the downloaded images in the `images` folder
// next to it, and the local variables JSON saved beside it.

#include <optional>
#include <string_view>

#include "format/rest/import_core.h"
#include "json/value.h"

namespace brendosta::engine {

// Image bytes by reference from `<folder of the file>/images/`: the reference as it stands, then with
// each image extension; every read through the access guard and capped. A reference of another shape,
// a missing folder or an unreadable file gives none.
format::rest::ImageSource rest_images_beside(std::string_view json_path);

// `<stem>.variables.json`, else `variables.json`, next to the file, when it reads as the local variables
// JSON; none otherwise.
std::optional<json::Json> rest_variables_beside(std::string_view json_path);

}  // namespace brendosta::engine
