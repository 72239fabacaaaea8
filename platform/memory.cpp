/*
 * Wraps the system calls that decide when memory is backed by pages, and controls how much freed
 * heap stays with the process. The range hints round inwards, so that they cover only whole pages
 * or blocks of the caller's range. The heap calls turn on whether the weak symbol mallctl is
 * there: its address is null without jemalloc, and then purging falls to glibc and counting
 * answers 0.
 */
#include "platform/memory.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <sys/mman.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

// jemalloc's control call, when the program was linked with it.
extern "C" int mallctl(const char* name, void* old, std::size_t* old_len, void* value, std::size_t len)
    __attribute__((weak));

namespace brendosta::platform {

void advise_large_pages(void* p, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kLarge = std::uintptr_t(2) << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    // The overflow test also covers the rounding up below, since bytes is at least kLarge by then.
    if (bytes < kLarge || start > UINTPTR_MAX - bytes) return;
    // From 3 MiB with a length of 6 MiB, the start rounds up to 4 MiB and the end down from 9 to
    // 8, which leaves two blocks.
    const std::uintptr_t a = (start + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t e = (start + bytes) & ~(kLarge - 1);
    if (e > a) (void)madvise(reinterpret_cast<void*>(a), e - a, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

void prefault_memory(void* p, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    constexpr std::uintptr_t kPage = 4096;
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    if (start > UINTPTR_MAX - bytes) return;
    // Start 4100 and length 10000 give 8192 to 12288: one page, with the partly covered ones at
    // both ends left out.
    const std::uintptr_t a = (start + kPage - 1) & ~(kPage - 1);
    const std::uintptr_t e = (start + bytes) & ~(kPage - 1);
    if (e > a) (void)madvise(reinterpret_cast<void*>(a), e - a, MADV_POPULATE_WRITE);
#else
    (void)p;
    (void)bytes;
#endif
}

void* map_memory(std::size_t bytes) {
    if (bytes == 0) return nullptr;
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

void unmap_memory(void* p, std::size_t bytes) {
    if (p != nullptr && bytes > 0) (void)munmap(p, bytes);
}

void keep_freed_heap() {
#if defined(__GLIBC__) && defined(M_TRIM_THRESHOLD) && defined(M_MMAP_THRESHOLD)
    static const bool done = [] {
        const char* tunables = std::getenv("GLIBC_TUNABLES");
        if ((tunables && std::strstr(tunables, "malloc")) || std::getenv("MALLOC_TRIM_THRESHOLD_") ||
            std::getenv("MALLOC_MMAP_THRESHOLD_"))
            return false;
        // The ceilings of glibc's adaptive limits on 64-bit systems; setting them stops the adapting.
        (void)mallopt(M_MMAP_THRESHOLD, 32 << 20);
        (void)mallopt(M_TRIM_THRESHOLD, 64 << 20);
        return true;
    }();
    (void)done;
#endif
}

void return_freed_heap() {
    if (mallctl != nullptr) {
        // "arena.<MALLCTL_ARENAS_ALL>.purge": every arena's unused dirty pages.
        (void)mallctl("arena.4096.purge", nullptr, nullptr, nullptr, 0);
        return;
    }
#if defined(__GLIBC__)
    (void)malloc_trim(0);
#endif
}

std::size_t freed_heap_bytes() {
    if (mallctl == nullptr) return 0;
    // The statistics are a snapshot taken at each new epoch.
    std::uint64_t epoch = 1;
    // len is both input and output, and jemalloc refuses a size that does not match the value's,
    // so it is set again before each read.
    std::size_t len = sizeof(epoch);
    if (mallctl("epoch", &epoch, &len, &epoch, len) != 0) return 0;
    std::size_t dirty_pages = 0, page = 0;
    len = sizeof(dirty_pages);
    if (mallctl("stats.arenas.4096.pdirty", &dirty_pages, &len, nullptr, 0) != 0) return 0;
    len = sizeof(page);
    if (mallctl("arenas.page", &page, &len, nullptr, 0) != 0) return 0;
    return dirty_pages * page;
}

bool return_freed_heap_over(std::size_t keep) {
    // Without mallctl the count is 0, which is never above keep, so the purge is not reached with
    // a null function.
    if (freed_heap_bytes() <= keep) return false;
    (void)mallctl("arena.4096.purge", nullptr, nullptr, nullptr, 0);
    return true;
}

}  // namespace brendosta::platform
