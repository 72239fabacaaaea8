#pragma once
// The keys of a main component's record that an instance keeps as its own.

#include <string_view>

#include "model/document.h"

namespace brendosta::engine {

// False for the keys an instance never takes from its main component's record.
bool not_instance_own_key(std::string_view key);

}  // namespace brendosta::engine
