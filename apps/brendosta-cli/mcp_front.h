#pragma once
// `mcp [--attach PORT]`: the back end chosen and announced, and the line loop between the standard
// streams and the MCP server.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "apps/brendosta-cli/cli_error.h"
#include "apps/brendosta-cli/confinement.h"
#include "apps/brendosta-cli/console.h"

namespace brendosta::cli {

inline constexpr std::size_t kMaxMcpMessage = 33'554'432;  // 32 MiB before the line feed

// "host:port" as typed when the value has a colon, else "127.0.0.1:{port}".
CliResult<std::string> attach_address(std::string_view attach);

// The server's handling of one message (a line without its line feed): the reply, or none.
using McpHandler = std::function<std::optional<std::string>(std::string_view message)>;

// Reads lines until end of input, handing each to the server and writing its replies; an oversized
// line gets one "message too large" error reply and ends the loop.
ExitResult serve_lines(Console& io, const McpHandler& handler);

ExitResult run_mcp_command(Console& io, const std::optional<std::string>& attach, const SharedGuard& guard);

}  // namespace brendosta::cli
