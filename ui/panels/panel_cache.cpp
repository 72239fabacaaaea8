/*
 * Builds the key that decides whether a panel's kept data still holds, and reports look-ups to one
 * process-wide hook, skipped while none is set.
 */
#include "ui/panels/panel_cache.h"

namespace brendosta::ui {
namespace {

PanelCacheHook& hook() {
    static PanelCacheHook h;
    return h;
}

}  // namespace

PanelCacheKey panel_cache_key(const PanelInput& in) {
    return {in.document.get(), in.tab.id, in.tab.revision, in.tab.selection};
}

void set_panel_cache_hook(PanelCacheHook h) {
    hook() = std::move(h);
}

void notify_panel_cache(std::string_view cache, bool rebuilt) {
    if (hook()) hook()(cache, rebuilt);
}

}  // namespace brendosta::ui
