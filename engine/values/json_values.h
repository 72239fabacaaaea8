#pragma once
// The converters every report uses for single values: texts, name-to-value maps, points, groups of
// numbers, pairs and scalars. A float that is not finite becomes null, element by element so that a group
// keeps its length; a float is never written as an integer, nor an integer as a float.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.h"

namespace brendosta::engine {

json::Json str_to_json(std::string_view text);
json::Json string_to_json(const std::string& text);
// Null when absent.
json::Json opt_string_to_json(const std::optional<std::string>& text);
// An array of the texts in order.
json::Json texts_to_json(const std::vector<std::string>& texts);
// An object holding a copy of every entry.
json::Json btree_map_to_json(const std::map<std::string, json::Json, std::less<>>& map);

// [x, y].
json::Json point_pair_to_json(double x, double y);
// The four numbers in stored order (per-side values such as stroke weights).
json::Json point_quad_to_json(double a, double b, double c, double d);
// [page, x, y] and [page, x, y, w, h]: the page id an unsigned integer, then the numbers.
json::Json page_point_to_json(std::uint64_t page, double x, double y);
json::Json page_rect_to_json(std::uint64_t page, double x, double y, double w, double h);
// [start, end], character positions.
json::Json text_range_to_json(std::uint64_t start, std::uint64_t end);
// [first, second]: a changed property's name with its new value, or any two converted values.
json::Json pair_to_json(json::Json first, json::Json second);

// Scalars. A 32-bit float is widened exactly (0.1f reads 0.10000000149011612); a negative integer is
// signed, every other one unsigned.
json::Json scalar_to_json(bool v);
json::Json scalar_to_json(std::uint8_t v);
json::Json scalar_to_json(std::uint32_t v);
json::Json scalar_to_json(std::uint64_t v);
json::Json scalar_to_json(std::int32_t v);
json::Json scalar_to_json(float v);
json::Json scalar_to_json(double v);

}  // namespace brendosta::engine
