#pragma once
// `mcp [--attach PORT]`: the back end chosen and announced, and the standard streams handed to the MCP
// server's line loop.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "apps/brendosta-cli/cli_error.h"
#include "apps/brendosta-cli/confinement.h"
#include "apps/brendosta-cli/console.h"
#include "mcp/reply_line.h"
#include "mcp/server.h"

namespace brendosta::cli {

inline constexpr std::size_t kMaxMcpMessage = mcp::kMaxMessageBytes;

// "host:port" as typed when the value has a colon, else "127.0.0.1:{port}"; a usage error otherwise.
CliResult<std::string> attach_address(std::string_view attach);

// The server's handling of one message (a line without its line feed): the reply, or none.
using McpHandler = std::function<std::optional<mcp::ReplyLine>(std::string_view message)>;

// The console's streams as the server's line channel, until end of input.
ExitResult serve_lines(Console& io, const McpHandler& handler);

// Whether the arguments (without the program name) run `mcp`: then the entry keeps standard output for
// the protocol alone before anything can print or log.
bool runs_mcp(int argc, char** argv);

ExitResult run_mcp_command(Console& io, const std::optional<std::string>& attach, const SharedGuard& guard);

}  // namespace brendosta::cli
