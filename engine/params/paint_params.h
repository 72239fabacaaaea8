#pragma once
// Colours and paints in command parameters: colour texts, number arrays and {r, g, b, a} objects, and
// paint objects with the gradient shorthand filled in.

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "json/value.h"
#include "model/colour.h"
#include "model/paint.h"

namespace brendosta::engine {

// Array and object colours are clamped to 0..1, NaN becoming 0.
std::optional<model::Color> color_value(const json::Json& v);
std::optional<model::Paint> paint_value(const json::Json& v);
// An array reads whole or not at all; any single paint gives a list of one.
std::optional<std::vector<model::Paint>> paint_list_value(const json::Json& v);
// The first key of a paint object (or of a list's paint objects) that the paint reader passes over.
std::optional<std::string> ignored_paint_key(const json::Json& v);
// Colour texts become colour objects; gradient types, kinds, handles and stop positions get their defaults.
void normalize_paint_json(json::Json& v, std::size_t depth = 0);

}  // namespace brendosta::engine
