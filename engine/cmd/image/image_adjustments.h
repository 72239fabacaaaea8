#pragma once
// image.adjust, the saved presets (save, delete) and the list of built-in and saved presets.

#include <vector>

#include "engine/errors.h"
#include "engine/registry.h"
#include "json/value.h"
#include "model/paint.h"

namespace brendosta::engine {

inline constexpr std::size_t kMaxImagePresets = 500;
inline constexpr std::size_t kMaxPresetNameChars = 100;

// The object's adjustments written over `start`, each clamped to -1..1 (non-finite: 0).
EngineResult<model::ImageFilters> parse_image_filters(std::string_view command, model::ImageFilters start,
                                                      const json::Json& value);
json::Json image_filters_to_json(const model::ImageFilters& f);

std::vector<CommandRecord> image_adjustment_commands();

}  // namespace brendosta::engine
