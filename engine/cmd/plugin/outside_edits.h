#pragma once
// What another client (the control server, an attached MCP server) asks while the session's plug-in run
// goes on between frames. The run's frame puts the whole session back when the run is cancelled or fails,
// so an edit answered meanwhile would be undone behind its client's back: such a command is refused with
// the reason other runs get, and what it changed is put back at once. Queries and the view are answered
// as ever.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/cmd/plugin/session_frame.h"
#include "engine/errors.h"
#include "engine/session.h"

namespace brendosta::engine {

class OutsideEditCheck {
  public:
    // Captures the session when a run goes on; otherwise it does nothing.
    explicit OutsideEditCheck(Session& s);
    OutsideEditCheck(const OutsideEditCheck&) = delete;
    OutsideEditCheck& operator=(const OutsideEditCheck&) = delete;

    // Before the command `id`: the refusal of a save, which would write the run's unfinished changes to
    // a file that no Cancel takes back.
    std::optional<EngineError> refusal_before(std::string_view id) const;
    // After the command `id`: none when what it did may stand. Otherwise everything it changed of what the
    // run would put back is put back, its requests of the interface are dropped, and the refusal is
    // returned: "command `{id}` is not available right now: {plugin} is still running".
    std::optional<EngineError> refusal(std::string_view id);

  private:
    Session& s_;
    std::optional<SessionFrame> frame_;
    // The run's frame knows only steps added on top (a plug-in can't undo); a client can take steps
    // away, so each tab's undo steps are kept whole.
    std::vector<std::pair<std::uint64_t, StepRing<UndoEntry>>> undo_;
    std::string plugin_;
};

}  // namespace brendosta::engine
