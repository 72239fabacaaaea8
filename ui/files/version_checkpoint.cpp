/*
 * Runs the autosave command over the open tabs once the deadline has passed, and otherwise returns
 * the time left.
 */
#include "ui/files/version_checkpoint.h"

#include <cmath>

#include "engine/dispatcher.h"

namespace brendosta::ui {

std::optional<double> version_checkpoint(AppState& app, double now) {
    if (app.autosave_deadline > now) {
        const double wait = app.autosave_deadline - now;
        // An infinite deadline never comes, so no repaint is requested.
        return std::isfinite(wait) ? std::optional<double>(wait) : std::nullopt;
    }
    // Zero means no deadline yet: the first frame at 5 only sets 1805.
    if (app.autosave_deadline > 0) {
        // Silent: a checkpoint that fails leaves the document as it was and tells nobody.
        engine::Session& s = app.session;
        const std::size_t active = s.active;
        for (std::size_t i = 0; i < s.tabs.size(); ++i) {
            // The command takes no tab argument; the active index selects it.
            s.active = i;
            (void)engine::execute_command(s, "version.autosave", json::Json::object());
        }
        s.active = active;
    }
    app.autosave_deadline = now + kCheckpointSeconds;
    return kCheckpointSeconds;
}

}  // namespace brendosta::ui
