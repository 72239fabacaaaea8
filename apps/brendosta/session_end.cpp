/*
 * Turns either kind of session end into one final pass of recovery copies and logs whether that
 * pass ran. The lock is taken first, then saves are joined, then the copies are written.
 */
#include "apps/brendosta/session_end.h"

#include <fmt/format.h>

#include "base/log.h"

namespace brendosta::app {

std::string_view session_end_name(SessionEnd kind) {
    return kind == SessionEnd::query ? "Query" : "Ending";
}

bool session_end_write(RecoveryCell& cell, engine::Session* session,
                       const std::function<void()>& join_saves) {
    if (!session) return false;
    // Trying instead of waiting keeps the call from blocking on a cell already in use; it then
    // answers false without joining saves.
    std::unique_lock lock(cell.mutex, std::try_to_lock);
    if (!lock.owns_lock() || !cell.state) return false;
    // A save that finishes now counts as saved, and its document gets no copy.
    if (join_saves) join_saves();
    write_recovery_copies(*cell.state, *session, true);
    // True means the pass ran, not that each copy succeeded.
    return true;
}

bool on_session_end(SessionEnd kind, RecoveryCell& cell, engine::Session* session,
                    const std::function<void()>& join_saves) {
    const bool written = session_end_write(cell, session, join_saves);
    if (base::log_enabled("brendosta", base::LogLevel::Info))
        base::log(
            "brendosta", base::LogLevel::Info,
            fmt::format("session end ({}): recovery copies written: {}", session_end_name(kind), written));
    return written;
}

}  // namespace brendosta::app
