/*
 * Runs the MCP server over the console's standard streams. run_mcp_command picks a back end,
 * either a running app reached by address or a headless session of its own, announces it and wraps
 * it in a server; serve_lines then adapts the console to the line channel that the protocol loop
 * reads and writes. Standard output carries protocol lines only, so announcements go to standard
 * error.
 */
#include "apps/brendosta-cli/mcp_front.h"

#include <memory>

#include <fmt/format.h>

#include "apps/brendosta-cli/live_link.h"
#include "engine/file_access.h"
#include "json/print.h"
#include "mcp/attach.h"
#include "mcp/headless.h"
#include "mcp/line_loop.h"

namespace brendosta::cli {

CliResult<std::string> attach_address(std::string_view attach) {
    auto address = mcp::attach_address(attach);
    if (!address) return usage_error(std::move(address.error()));
    return std::move(*address);
}

bool runs_mcp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        // The first argument other than `--no-system-fonts` decides: `--no-system-fonts mcp` is
        // true, `info mcp` is false.
        const std::string_view a = argv[i];
        if (a == "--no-system-fonts") continue;
        return a == "mcp";
    }
    return false;
}

ExitResult serve_lines(Console& io, const McpHandler& handler) {
    if (!io.in) return failed_error("stdio: no standard input");
    mcp::LineChannel channel;
    // End of input becomes an empty optional inside a success, which keeps it apart from both a
    // read failure and an empty line.
    channel.read_line = [&](std::size_t limit) -> mcp::Outcome<std::optional<std::string>> {
        auto line = io.in->read_line(limit);
        if (!line) return tl::unexpected(std::move(line.error()));
        if (line->ended) return std::optional<std::string>();
        return std::optional<std::string>(std::move(line->bytes));
    };
    channel.write_line = [&](std::string_view reply) -> mcp::Outcome<void> {
        io.out.write(reply);
        io.out.write("\n");
        // A client may wait for this reply before sending more, so it can't stay in the buffer.
        io.out.flush();
        if (io.out.failed()) return tl::unexpected(*io.out.error());
        return {};
    };
    // Writes a piece of a line: no line feed and no flush, both of which write_line adds.
    channel.write_part = [&](std::string_view bytes) -> mcp::Outcome<void> {
        io.out.write(bytes);
        if (io.out.failed()) return tl::unexpected(*io.out.error());
        return {};
    };
    auto served = mcp::serve_lines(channel, handler);
    if (!served) return failed_error(std::move(served.error()));
    return 0;
}

ExitResult run_mcp_command(Console& io, const std::optional<std::string>& attach, const SharedGuard& guard) {
    std::unique_ptr<mcp::ControlBackend> backend;
    if (attach) {
        auto address = attach_address(*attach);
        // A failed attach ends the command; it doesn't fall back to a headless session.
        if (!address) return tl::unexpected(address.error());
        auto opened = mcp::AttachBackend::open(*address);
        if (!opened)
            return failed_error(
                fmt::format("can't reach the Pelto app at {}: {} (start it with `brendosta --control PORT`)",
                            *address, opened.error()));
        backend = std::move(*opened);
    } else {
        // The server hosts and joins live sessions; without a frame loop their events wait for the
        // next request.
        engine::Session session = mcp::new_headless_session();
        // The link has to be in place before the session is moved into the back end.
        install_live_link(session);
        backend = std::make_unique<mcp::HeadlessBackend>(std::move(session));
    }
    io.err.write(fmt::format("brendosta MCP server ({}) on stdio\n", backend->describe()));
    if (guard)
        io.err.write(fmt::format("file access confined to {}\n",
                                 json::json_to_compact_text(mcp::automation_roots_json(*guard))));
    io.err.flush();
    mcp::McpServer server(std::move(backend));
    server.with_access_roots(guard);
    return serve_lines(io, mcp::server_handler(server));
}

}  // namespace brendosta::cli
