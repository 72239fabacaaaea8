#pragma once
// Whole seconds since 1970 by the system clock; 0 when the clock is set before 1970.

#include <chrono>
#include <cstdint>

namespace brendosta::base {

inline std::uint64_t unix_seconds() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(since).count();
    return seconds > 0 ? static_cast<std::uint64_t>(seconds) : 0;
}

}  // namespace brendosta::base
