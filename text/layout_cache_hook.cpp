#include "text/layout_cache_hook.h"

#include <atomic>
#include <mutex>

#include "text/paragraph_layout.h"

namespace brendosta::text {
namespace {

std::atomic<std::uint64_t> g_generation{0};
std::mutex g_mutex;
std::function<void()> g_clearer;

}  // namespace

void clear_layout_cache() {
    std::function<void()> clearer;
    {
        std::lock_guard lock(g_mutex);
        clearer = g_clearer;
    }
    // Kept paragraphs first: a layout made after the layout cache's clear must not find old ones.
    clear_paragraph_cache();
    if (clearer) clearer();
    g_generation.fetch_add(1, std::memory_order_acq_rel);
}

std::uint64_t layout_cache_generation() {
    return g_generation.load(std::memory_order_acquire);
}

void set_layout_cache_clearer(std::function<void()> clearer) {
    std::lock_guard lock(g_mutex);
    g_clearer = std::move(clearer);
}

}  // namespace brendosta::text
