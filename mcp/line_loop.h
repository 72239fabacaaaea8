#pragma once
// The read loop between a byte stream of lines and the server: each line's reply written and flushed
// before the next line is read.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "mcp/reply_line.h"
#include "mcp/server.h"

namespace brendosta::mcp {

struct LineChannel {
    // At most `limit` bytes of the next line, its line feed included when it came within them; none at the
    // end of input; the stream's error text on failure.
    std::function<Outcome<std::optional<std::string>>(std::size_t limit)> read_line;
    // The bytes, one line feed, then a flush.
    std::function<Outcome<void>(std::string_view line)> write_line;
    // The bytes alone, for a line written in pieces (its last piece through `write_line`). Without it, a
    // reply holding an encoded file is joined first.
    std::function<Outcome<void>(std::string_view bytes)> write_part;
};

// One line (without its line feed, invalid UTF-8 replaced): the reply, or none.
using LineHandler = std::function<std::optional<ReplyLine>(std::string_view line)>;

// Until end of input. A line over the limit gets one "message too large" reply, the rest of it is read
// past and the next line is served; a failure of either stream ends the loop with "stdio: {error}".
Outcome<void> serve_lines(const LineChannel& channel, const LineHandler& handler);
// The server's own handler.
LineHandler server_handler(McpServer& server);

}  // namespace brendosta::mcp
