#pragma once
// Whether a shared value has no other holder, so that its owner may write it in place.

#include <atomic>
#include <memory>

#if defined(__SANITIZE_THREAD__)
#define PELTO_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define PELTO_THREAD_SANITIZER 1
#endif
#endif

namespace brendosta::base {

// The last other holder may have let go on another thread just now; its reads of the value must happen
// before our writes. `use_count` is a relaxed read, so an acquire pairs it with that holder's release.
template <class T>
bool is_sole_owner(const std::shared_ptr<T>& p) {
    if (p.use_count() != 1) return false;
#ifdef PELTO_THREAD_SANITIZER
    // ThreadSanitizer does not model fences. Dropping a copy is an acquire-release step on the same
    // count, which it sees.
    std::shared_ptr<T>(p).reset();
#else
    std::atomic_thread_fence(std::memory_order_acquire);
#endif
    return true;
}

}  // namespace brendosta::base
