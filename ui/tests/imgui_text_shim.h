#pragma once
// The number of calls into ImGui's text and font functions since the test program started.

#include <cstddef>

namespace brendosta::ui::testing {
std::size_t imgui_text_calls();
}  // namespace brendosta::ui::testing
