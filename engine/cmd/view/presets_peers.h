#pragma once
// The look-up of an image preset by name.

#include <optional>
#include <string_view>
#include <vector>

#include "engine/registry.h"
#include "model/document.h"

namespace brendosta::engine {

// A preset saved in the document hides the built-in preset of the same name.
std::optional<model::ImageFilters> image_preset_by_name(const model::Document& doc, std::string_view name);

}  // namespace brendosta::engine
