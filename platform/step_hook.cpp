#include "platform/step_hook.h"

#include <atomic>
#include <memory>
#include <mutex>

namespace brendosta::platform {

namespace {

std::atomic<bool> g_installed{false};
std::mutex g_mutex;
std::shared_ptr<const StepHook> g_hook;

}  // namespace

void set_step_hook(StepHook hook) {
    std::lock_guard lock(g_mutex);
    g_hook = hook ? std::make_shared<const StepHook>(std::move(hook)) : nullptr;
    g_installed.store(g_hook != nullptr, std::memory_order_release);
}

void run_step_hook(std::string_view step) {
    if (!g_installed.load(std::memory_order_acquire)) return;
    std::shared_ptr<const StepHook> hook;
    {
        std::lock_guard lock(g_mutex);
        hook = g_hook;
    }
    if (hook) (*hook)(step);
}

}  // namespace brendosta::platform
