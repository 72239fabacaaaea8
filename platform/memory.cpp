#include "platform/memory.h"

#include <cstdint>

#include <sys/mman.h>

namespace brendosta::platform {

void advise_large_pages(void* p, std::size_t bytes) {
#ifdef MADV_HUGEPAGE
    constexpr std::uintptr_t kLarge = std::uintptr_t(2) << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(p);
    if (bytes < kLarge || start > UINTPTR_MAX - bytes) return;
    const std::uintptr_t a = (start + kLarge - 1) & ~(kLarge - 1);
    const std::uintptr_t e = (start + bytes) & ~(kLarge - 1);
    if (e > a) (void)madvise(reinterpret_cast<void*>(a), e - a, MADV_HUGEPAGE);
#else
    (void)p;
    (void)bytes;
#endif
}

}  // namespace brendosta::platform
