/*
 * Runs one stage of a frame and turns whatever it throws into a log line, a callback and a false
 * result.
 */
#include "apps/brendosta/frame_guard.h"

#include <exception>
#include <optional>

#include <fmt/format.h>

#include "base/log.h"
#include "ui/state/app_state.h"

namespace brendosta::app {

bool run_frame_stage(const std::function<void()>& stage,
                     const std::function<void(const std::string&)>& failed) {
    // Holds a copy of the text, since what() points into an exception that ends with its handler.
    std::optional<std::string> panic;
    try {
        stage();
    } catch (const std::exception& e) {
        panic = e.what();
    } catch (...) {
        panic = "panic";
    }
    if (!panic) return true;
    base::log(ui::kUiLogTarget, base::LogLevel::Error, fmt::format("UI panic: {}", *panic));
    if (failed) failed(*panic);
    return false;
}

}  // namespace brendosta::app
