#pragma once
// Names threads carry (shown by debuggers and the system's process lists).

#include <string_view>

namespace brendosta::platform {

// The calling thread's name; the system keeps at most 15 bytes of it.
void set_current_thread_name(std::string_view name);

// Lets the calling thread's work wait behind the interface's when the processors are all busy (a
// background reader); a system that refuses leaves it as it was.
void lower_current_thread_priority();

}  // namespace brendosta::platform
