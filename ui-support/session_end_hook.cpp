#include "ui-support/session_end_hook.h"

#include <atomic>
#include <memory>

namespace brendosta::ui_support {
namespace {

// Set once and never cleared, so a delivery never races a change of the slot.
std::atomic<std::function<void(bool)>*> g_callback{nullptr};

}  // namespace

bool hook_session_end(std::function<void(bool ending)> callback) {
    if (!callback) return false;
    auto owned = std::make_unique<std::function<void(bool)>>(std::move(callback));
    std::function<void(bool)>* expected = nullptr;
    if (!g_callback.compare_exchange_strong(expected, owned.get())) return false;
    owned.release();  // lives for the rest of the process
    return true;
}

void deliver_session_end(bool ending) {
    if (std::function<void(bool)>* callback = g_callback.load()) (*callback)(ending);
}

}  // namespace brendosta::ui_support
