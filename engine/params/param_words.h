#pragma once
// The words that parameters take in any letter case: dev statuses and "auto".

#include <optional>
#include <string_view>

#include "model/node.h"

namespace brendosta::engine {

// "none", "readyForDev", "completed" in any ASCII letter case; none for any other text.
std::optional<model::DevStatus> parse_dev_status(std::string_view text);

// The four letters of "auto" in any ASCII letter case.
bool is_auto_word(std::string_view text);

}  // namespace brendosta::engine
