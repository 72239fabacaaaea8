#pragma once
// A count of the records this thread has looked up, walked past or written in persistent maps: a
// machine-independent measure of how much a piece of work touched, which the plug-in host charges to
// the module that asked for it. Reading it twice around a call gives that call's share.

#include <cstdint>

namespace brendosta::base {

namespace work_meter_detail {
inline thread_local std::uint64_t touched = 0;
}  // namespace work_meter_detail

inline void count_touched(std::uint64_t n = 1) {
    work_meter_detail::touched += n;
}
inline std::uint64_t records_touched() {
    return work_meter_detail::touched;
}

}  // namespace brendosta::base
