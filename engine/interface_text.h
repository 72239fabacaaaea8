#pragma once
// The engine's tables mark the texts the interface shows as base::interface_text does.

#include "base/interface_text.h"

namespace brendosta::engine {

using base::interface_text;

}  // namespace brendosta::engine
