#pragma once
// The key conversion of the node property applier: a property object's keys from camelCase to
// snake_case, through nested objects and arrays; the values under "type" and "kind" are names and stay as
// given, nested keys included. Nesting past 64 levels is refused as an ordinary reading error.

#include <cstddef>

#include "json/errors.h"
#include "json/value.h"

namespace brendosta::engine {

inline constexpr std::size_t kMaxPropertyNesting = 64;

// "cornerRadius" becomes "corner_radius"; other values are copied.
json::CodecResult<json::Json> snake_case_property_keys(const json::Json& value);

}  // namespace brendosta::engine
