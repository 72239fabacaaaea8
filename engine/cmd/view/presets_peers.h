#pragma once
// A row of another table that lives with the view module, the live-session status of the open file;
// and the look-up of an image preset by name.

#include <optional>
#include <string_view>
#include <vector>

#include "engine/registry.h"
#include "model/document.h"

namespace brendosta::engine {

std::vector<CommandRecord> presets_peers_commands();

// A preset saved in the document hides the built-in preset of the same name.
std::optional<model::ImageFilters> image_preset_by_name(const model::Document& doc, std::string_view name);

}  // namespace brendosta::engine
