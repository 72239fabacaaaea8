#pragma once
// A panel's derived data kept while nothing it was built from changes: the very document snapshot, the
// tab, its revision and the selection in order. A hook sees every look-up, so tests count rebuilds.

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "ui/panels/panel_input.h"

namespace brendosta::ui {

struct PanelCacheKey {
    const model::Document* snapshot = nullptr;  // identity, not content
    std::uint64_t tab = 0;
    std::uint64_t revision = 0;
    std::vector<engine::NodeId> selection;
    bool operator==(const PanelCacheKey&) const = default;
};
PanelCacheKey panel_cache_key(const PanelInput& in);

// Called with the cache's name and whether the value was built again. Process-wide; UI thread only.
using PanelCacheHook = std::function<void(std::string_view cache, bool rebuilt)>;
// Test seam: tests count the caches' rebuilds through it.
void set_panel_cache_hook(PanelCacheHook hook);
void notify_panel_cache(std::string_view cache, bool rebuilt);

template <class T>
class PanelCache {
  public:
    explicit PanelCache(std::string_view name) : name_(name) {}
    // The kept value while the key is the same, else `build()`'s. The snapshot is held, so its address
    // cannot be reused by another document while the entry lives.
    template <class Build>
    const T& get(const PanelInput& in, Build&& build) {
        PanelCacheKey key = panel_cache_key(in);
        const bool rebuilt = !entry_ || entry_->first != key;
        if (rebuilt) {
            held_ = in.document;
            entry_.emplace(std::move(key), build());
        }
        notify_panel_cache(name_, rebuilt);
        return entry_->second;
    }
    void clear() {
        entry_.reset();
        held_.reset();
    }

  private:
    std::string_view name_;
    engine::Snapshot held_;
    std::optional<std::pair<PanelCacheKey, T>> entry_;
};

}  // namespace brendosta::ui
