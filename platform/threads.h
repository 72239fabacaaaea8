#pragma once
// Names threads carry (shown by debuggers and the system's process lists).

#include <string_view>

namespace brendosta::platform {

// The calling thread's name; the system keeps at most 15 bytes of it.
void set_current_thread_name(std::string_view name);

}  // namespace brendosta::platform
