#pragma once
// The largest single allocation, and the most bytes held at once, while a function runs, seen through
// the sanitizer's allocator hooks; tests that bound the memory a hostile input makes us take skip where
// no sanitizer runs.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <optional>
#include <utility>

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PELTO_ALLOCATION_WATCH 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define PELTO_ALLOCATION_WATCH 1
#endif

#ifdef PELTO_ALLOCATION_WATCH
#include <sanitizer/allocator_interface.h>
#endif

namespace brendosta::testing {

namespace allocation_watch_detail {
inline std::atomic<bool> watching{false};
inline std::atomic<std::size_t> largest{0};
inline std::atomic<long long> live{0};  // since the watch began; frees of older blocks lower it
inline std::atomic<long long> peak{0};
inline void raise_to(auto& max, auto value) {
    auto seen = max.load(std::memory_order_relaxed);
    while (value > seen && !max.compare_exchange_weak(seen, value, std::memory_order_relaxed)) {
    }
}
#ifdef PELTO_ALLOCATION_WATCH
inline void on_malloc(const volatile void*, std::size_t size) {
    if (!watching.load(std::memory_order_relaxed)) return;
    raise_to(largest, size);
    raise_to(peak, live.fetch_add(static_cast<long long>(size), std::memory_order_relaxed) +
                       static_cast<long long>(size));
}
inline void on_free(const volatile void* p) {
    if (!watching.load(std::memory_order_relaxed) || p == nullptr) return;
    live.fetch_sub(static_cast<long long>(__sanitizer_get_allocated_size(const_cast<const void*>(p))),
                   std::memory_order_relaxed);
}
// Once for the whole program: every hook installed would see each allocation again.
inline void install_hooks() {
    static const bool installed = [] {
        __sanitizer_install_malloc_and_free_hooks(on_malloc, on_free);
        return true;
    }();
    (void)installed;
}
#endif
}  // namespace allocation_watch_detail

struct AllocationWatch {
    std::size_t largest = 0;     // the largest single block
    std::size_t peak_bytes = 0;  // the most bytes held at once beyond those held before
    long long held_bytes = 0;    // still held when the function returned, beyond those held before
};

// None where allocations cannot be watched (no sanitizer).
template <class F>
std::optional<AllocationWatch> watch_allocations(F&& f) {
#ifdef PELTO_ALLOCATION_WATCH
    namespace d = allocation_watch_detail;
    d::install_hooks();
    d::largest.store(0);
    d::live.store(0);
    d::peak.store(0);
    d::watching.store(true);
    f();
    d::watching.store(false);
    return AllocationWatch{d::largest.load(), static_cast<std::size_t>(std::max(0LL, d::peak.load())),
                           d::live.load()};
#else
    f();
    return std::nullopt;
#endif
}

template <class F>
std::optional<std::size_t> largest_allocation_during(F&& f) {
    auto w = watch_allocations(std::forward<F>(f));
    if (!w) return std::nullopt;
    return w->largest;
}

}  // namespace brendosta::testing
