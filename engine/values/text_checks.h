#pragma once
// Small tests on texts: a folder path with a segment, a text's place in a list, a link that may
// open.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/errors.h"

namespace brendosta::engine {

// http(s) with a host, or mailto with something after it; no control characters.
bool is_openable_link(std::string_view text);

// A piece between "/" that is not blank.
bool folder_has_segment(std::string_view folder);

std::optional<std::size_t> position_of_text(std::span<const std::string> texts, std::string_view text);

}  // namespace brendosta::engine
