/*
 * Runs a command handler and turns whatever it throws into a logged `Internal` answer. Sorting the
 * failure by type is done by rethrowing it in one function, which other catch blocks can share.
 */
#include "engine/guard.h"

#include <exception>
#include <stdexcept>
#include <string>

#include <fmt/format.h>

#include "base/log.h"

namespace brendosta::engine {
namespace {

CommandResult panicked(std::string_view id, std::string message) {
    if (base::log_enabled("brendosta_engine::guard", base::LogLevel::Error))
        base::log("brendosta_engine::guard", base::LogLevel::Error,
                  fmt::format("command `{}` panicked: {}", id, message));
    return fail(Internal{std::string(id), std::move(message)});
}

}  // namespace

CommandResult internal_error_from_current_exception(std::string_view id) {
    try {
        // Needs an exception being handled; a bare throw without one terminates the program.
        throw;
    } catch (const std::exception& e) {
        return panicked(id, e.what());
    } catch (const std::string& text) {
        return panicked(id, text);
    } catch (const char* text) {
        return panicked(id, text ? text : "panic");
    } catch (...) {
        return panicked(id, "panic");
    }
}

CommandResult call_handler_guarded(std::string_view id, const CommandRecord& record, Session& session,
                                   const json::Json& params) {
    try {
        // Thrown inside the try, so a missing handler is logged and answered like a failing one.
        if (!record.handler) throw std::logic_error("the command has no handler");
        return record.handler(session, params);
    } catch (...) {
        return internal_error_from_current_exception(id);
    }
}

}  // namespace brendosta::engine
