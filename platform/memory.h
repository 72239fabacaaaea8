#pragma once
// Hints to the operating system about how memory will be used.

#include <cstddef>

namespace brendosta::platform {

// Asks for large pages under the whole 2 MiB blocks of [p, p + bytes), before the memory is first
// touched: a buffer of tens of megabytes written once then costs a few page faults, not thousands.
// A hint only; nothing happens where the system does not offer it.
void advise_large_pages(void* p, std::size_t bytes);

}  // namespace brendosta::platform
