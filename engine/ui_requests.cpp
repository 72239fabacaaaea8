/*
 * Keeps a bounded queue on the session, oldest request first.
 */
#include "engine/ui_requests.h"

#include <string>
#include <utility>

namespace brendosta::engine {

void emit_ui_event(Session& s, std::string_view name, json::Json params) {
    if (s.ui_requests.size() >= kMaxUiRequests) {
        // With 256 queued, drop is 256 - 256 + 1 = 1, which leaves room for the new request.
        const std::size_t drop = s.ui_requests.size() - kMaxUiRequests + 1;
        s.ui_requests.erase(s.ui_requests.begin(), s.ui_requests.begin() + static_cast<std::ptrdiff_t>(drop));
        s.ui_requests_dropped += drop;
    }
    s.ui_requests.push_back(UiRequest{std::string(name), std::move(params)});
}

std::vector<UiRequest> take_ui_requests(Session& s) {
    std::vector<UiRequest> out = std::move(s.ui_requests);
    // Moving from a vector doesn't promise an empty one.
    s.ui_requests.clear();
    return out;
}

}  // namespace brendosta::engine
