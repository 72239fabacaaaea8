/*
 * Runs the request loop: one line is read, stripped of its line feed, passed to the handler as
 * valid UTF-8, and its reply, if there is one, is written before the next read. End of input is
 * the normal way out, and a stream error is the other.
 */
#include "mcp/line_loop.h"

#include <fmt/format.h>

#include "base/unicode.h"
#include "json/print.h"
#include "mcp/tool_helpers.h"

namespace brendosta::mcp {

LineHandler server_handler(McpServer& server) {
    // The server is held by reference, so it must outlive the handler.
    return [&server](std::string_view line) { return server.serve_reply(line); };
}

Outcome<void> serve_lines(const LineChannel& channel, const LineHandler& handler) {
    for (;;) {
        // The extra byte leaves room for the line feed. Were the limit 10, a line of 10 bytes and
        // its line feed would arrive whole, while an 11th byte of content would show the line is
        // too long.
        auto line = channel.read_line(kMaxMessageBytes + 1);
        if (!line) return failure(fmt::format("stdio: {}", line.error()));
        if (!*line) return {};
        std::string_view bytes = **line;
        if (bytes.ends_with('\n')) bytes.remove_suffix(1);
        if (bytes.size() > kMaxMessageBytes) {
            auto w = channel.write_line(
                json::json_to_compact_text(error_reply(nullptr, -32600, "message too large")));
            if (!w) return failure(fmt::format("stdio: {}", w.error()));
            // The rest of that line is read past, a limit's worth at a time, and serving goes on: a
            // headless session keeps its unsaved document.
            bool ended = (*line)->ends_with('\n');
            while (!ended) {
                auto rest = channel.read_line(kMaxMessageBytes + 1);
                if (!rest) return failure(fmt::format("stdio: {}", rest.error()));
                // Input that ends inside the oversized line is a normal end, not an error.
                if (!*rest) return {};
                ended = (*rest)->ends_with('\n');
            }
            continue;
        }
        if (auto reply = handler(lossy_utf8(bytes))) {
            auto w = !reply->encoded      ? channel.write_line(reply->text)
                     : channel.write_part ? write_reply_line(*reply, channel.write_part, channel.write_line)
                                          : channel.write_line(whole_line(*reply));
            if (!w) return failure(fmt::format("stdio: {}", w.error()));
        }
    }
}

}  // namespace brendosta::mcp
