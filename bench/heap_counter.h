#pragma once
// Heap accounting for the memory benchmarks: every allocation of the program goes through here. Include
// it in exactly one source of a benchmark executable.

#include <malloc.h>
#include <unistd.h>
#if PELTO_HAVE_JEMALLOC
#include <jemalloc/jemalloc.h>
#endif

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace bench_heap {
inline std::atomic<long long> allocated{0};    // bytes asked for since the start
inline std::atomic<long long> allocations{0};  // calls of operator new since the start
inline std::atomic<long long> live{0};         // bytes held now
inline std::atomic<long long> peak{0};         // the most `live` has been since reset_peak()
inline void reset_peak() {
    peak.store(live.load(std::memory_order_relaxed), std::memory_order_relaxed);
}
// The bytes the allocator gives for a request of n at p. jemalloc's size classes are worked out here
// rather than asked of it: its lookup of a cold block, or even `nallocx`, would cost more than a good
// part of the calls measured. Four classes to each doubling, 16-byte steps up to 128.
inline std::size_t block_size(std::size_t n, void* p) {
#if PELTO_HAVE_JEMALLOC
    (void)p;
    if (n <= 8) return 8;
    if (n <= 128) return (n + 15) & ~std::size_t{15};
    const int lg = 63 - __builtin_clzll(n - 1);
    const std::size_t step = std::size_t{1} << (lg - 2);
    return (n + step - 1) & ~(step - 1);
#else
    (void)n;
    return malloc_usable_size(p);
#endif
}
// The process's resident set now, in bytes (what the system holds for it, the allocator's kept pages
// included).
inline long long resident_bytes() {
    std::FILE* f = std::fopen("/proc/self/statm", "r");
    if (!f) return 0;
    long long pages = 0, resident = 0;
    const int read = std::fscanf(f, "%lld %lld", &pages, &resident);
    std::fclose(f);
    return read == 2 ? resident * sysconf(_SC_PAGESIZE) : 0;
}
#if PELTO_HAVE_JEMALLOC
// The bytes the allocator holds for every caller, the C libraries' malloc included (which `live` does
// not see).
inline long long allocator_bytes() {
    std::uint64_t epoch = 1;
    std::size_t len = sizeof(epoch);
    (void)mallctl("epoch", &epoch, &len, &epoch, len);
    std::size_t allocated = 0;
    len = sizeof(allocated);
    return mallctl("stats.allocated", &allocated, &len, nullptr, 0) == 0 ? static_cast<long long>(allocated)
                                                                         : 0;
}
#else
inline long long allocator_bytes() {
    return 0;
}
#endif
}  // namespace bench_heap

void* operator new(std::size_t n) {
    void* p = std::malloc(n ? n : 1);
    if (!p) throw std::bad_alloc();
    bench_heap::allocated.fetch_add(static_cast<long long>(n), std::memory_order_relaxed);
    bench_heap::allocations.fetch_add(1, std::memory_order_relaxed);
    const auto size = static_cast<long long>(bench_heap::block_size(n, p));
    const long long now = bench_heap::live.fetch_add(size, std::memory_order_relaxed) + size;
    long long high = bench_heap::peak.load(std::memory_order_relaxed);
    while (now > high && !bench_heap::peak.compare_exchange_weak(high, now, std::memory_order_relaxed)) {
    }
    return p;
}
// The counting operator new allocates with malloc, so free is the matching release; GCC 12 cannot see
// that through the replaced global operators.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept {
    if (!p) return;
    bench_heap::live.fetch_sub(static_cast<long long>(malloc_usable_size(p)), std::memory_order_relaxed);
    std::free(p);
}
void operator delete(void* p, std::size_t n) noexcept {
    if (!p) return;
    bench_heap::live.fetch_sub(static_cast<long long>(bench_heap::block_size(n, p)),
                               std::memory_order_relaxed);
#if PELTO_HAVE_JEMALLOC
    sdallocx(p, n ? n : 1, 0);  // the size is known: no lookup of the block
#else
    std::free(p);
#endif
}
