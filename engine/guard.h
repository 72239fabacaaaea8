#pragma once
// The command guard: the one place where a failure thrown inside a handler is caught and turned into
// the internal error, so that a bug in one command never takes the program down.

#include <string_view>

#include "engine/errors.h"
#include "engine/registry.h"

namespace brendosta::engine {

// Logs "command `{}` panicked: {}" under brendosta_engine::guard and answers `Internal` when the
// handler throws.
// `id` names the command in the log record and the error (a preview passes the previewed command's).
CommandResult call_handler_guarded(std::string_view id, const CommandRecord& record, Session& session,
                                   const json::Json& params);
inline CommandResult call_handler_guarded(const CommandRecord& record, Session& session,
                                          const json::Json& params) {
    return call_handler_guarded(record.id, record, session, params);
}

// Called inside a catch block: logs the failure being handled as the guard does and answers `Internal`
// for `id`. The dispatcher's own steps around a handler (checks, synchronisation, the undo step) fail
// through it too.
CommandResult internal_error_from_current_exception(std::string_view id);

}  // namespace brendosta::engine
