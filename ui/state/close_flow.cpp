#include "ui/state/close_flow.h"

#include <algorithm>

#include "ui/state/app_state.h"

namespace brendosta::ui {

std::uint64_t window_showing(const AppState& app, std::uint64_t document) {
    for (const WindowRecord& w : app.windows)
        if (std::find(w.documents.begin(), w.documents.end(), document) != w.documents.end()) return w.id;
    return 0;
}

}  // namespace brendosta::ui
