#pragma once
// A free-form value tree read from text without recursion, for outside files whose trees run deeper
// than the general nesting budget: the containers open at once are held on a heap stack, so the depth
// allowed costs memory, never stack.

#include <cstddef>
#include <string_view>

#include "json/json_type.h"

#include "json/errors.h"

namespace brendosta::json {

// The whole text as one value, followed only by white space; containers may nest `max_nesting - 1`
// levels. Numbers are classified as `json_value_from_text` does, and a repeated key keeps its last value.
CodecResult<brendosta::json::Json> json_value_from_deep_text(std::string_view text, std::size_t max_nesting);

}  // namespace brendosta::json
