#pragma once
// Commands that wait for a server without blocking the frame. A handler asks through
// `request_from_server`; when the answer is not at hand the request goes to the link's background
// threads and the command fails with "waiting for the server". When the answer arrives the whole
// command runs again from the start with every answer collected so far, so each ask returns at once;
// only the last pass's result is delivered, through the session's queue of finished commands.
// Without a replay (the console program, the MCP server, a plain `execute_command`) the request runs
// at once on the calling thread.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include "engine/errors.h"
#include "engine/session.h"

namespace brendosta::engine {

inline constexpr std::string_view kNoDirectoryLink =
    "plugin directories on a server need the desktop app, brendosta-cli or the MCP server";
inline constexpr std::string_view kNoTeamLibraryLink =
    "team libraries on a server need the desktop app or the MCP server";
inline constexpr std::string_view kNoPublishingLink =
    "publishing to a server needs the desktop app or the MCP server";

// The only way a handler reaches a server.
EngineResult<ServerAnswer> request_from_server(Session& s, ServerRequest request);

struct Pending {};
using DeferredOutcome = std::variant<Pending, CommandResult>;

// Runs a command that may wait for a server: an earlier pending run of the same command is cancelled,
// the run gets the next request id and the active tab's document.
DeferredOutcome run_deferrable_command(Session& s, std::string_view command, const json::Json& params);

// An answer of the link's background threads: the pending command with that id runs again; when it
// finishes its result joins the finished commands. An answer nobody waits for is dropped.
void deliver_server_answer(Session& s, std::uint64_t request_id, ServerAnswer answer);

// The oldest finished command, removed from the queue.
std::optional<FinishedCommand> take_finished_command(Session& s);

}  // namespace brendosta::engine
