#pragma once
// When the user's session ends, the editor waits for running saves and writes final recovery copies of
// its unsaved documents before it goes; the preferences are left to the normal exit.

#include <functional>
#include <string_view>

#include "apps/brendosta/recovery.h"
#include "engine/session.h"

namespace brendosta::app {

enum class SessionEnd : std::uint8_t { query, ending };
std::string_view session_end_name(SessionEnd kind);

// Only tries the recovery lock: a frame that holds it wins and nothing is written. `session` is none
// when the interface state is in use elsewhere. True when the final pass ran.
bool session_end_write(RecoveryCell& cell, engine::Session* session, const std::function<void()>& join_saves);
// The pass, logged as "session end ({kind}): recovery copies written: {true|false}".
bool on_session_end(SessionEnd kind, RecoveryCell& cell, engine::Session* session,
                    const std::function<void()>& join_saves);

}  // namespace brendosta::app
