#pragma once
// text.set, text.style and the style preview (text.preview, text.endPreview).

#include <vector>

#include "engine/registry.h"

namespace brendosta::engine {

std::vector<CommandRecord> text_content_commands();

}  // namespace brendosta::engine
