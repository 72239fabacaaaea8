#include "apps/brendosta-cli/mcp_front.h"

#include <fmt/format.h>

#include "base/unicode.h"

namespace brendosta::cli {
namespace {

std::optional<std::uint16_t> parse_port(std::string_view text) {
    if (text.starts_with('+')) text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    std::uint32_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        v = v * 10 + static_cast<std::uint32_t>(c - '0');
        if (v > 65535) return std::nullopt;
    }
    return static_cast<std::uint16_t>(v);
}

// Invalid sequences become U+FFFD.
std::string lossy_utf8(std::string_view bytes) {
    if (base::is_valid_utf8(bytes)) return std::string(bytes);
    std::string out;
    out.reserve(bytes.size());
    std::size_t pos = 0;
    while (auto c = base::next_char(bytes, pos))
        base::append_utf8(out, *c);
    return out;
}

}  // namespace

CliResult<std::string> attach_address(std::string_view attach) {
    if (attach.find(':') != std::string_view::npos) return std::string(attach);
    auto port = parse_port(attach);
    if (!port) return usage_error(fmt::format("--attach needs a port number, got `{}`", attach));
    return fmt::format("127.0.0.1:{}", *port);
}

ExitResult serve_lines(Console& io, const McpHandler& handler) {
    if (!io.in) return failed_error("stdio: no standard input");
    for (;;) {
        auto line = io.in->read_line(kMaxMcpMessage + 1);
        if (!line) return failed_error(fmt::format("stdio: {}", line.error()));
        if (line->ended) return 0;
        std::string_view bytes = line->bytes;
        if (bytes.ends_with('\n')) bytes.remove_suffix(1);
        if (bytes.size() > kMaxMcpMessage) {
            io.out.write(
                R"({"error":{"code":-32600,"message":"message too large"},"id":null,"jsonrpc":"2.0"})");
            io.out.write("\n");
            io.out.flush();
            if (io.out.failed()) return failed_error(fmt::format("stdio: {}", *io.out.error()));
            return 0;
        }
        if (auto reply = handler(lossy_utf8(bytes))) {
            io.out.write(*reply);
            io.out.write("\n");
            io.out.flush();
            if (io.out.failed()) return failed_error(fmt::format("stdio: {}", *io.out.error()));
        }
    }
}

ExitResult run_mcp_command(Console&, const std::optional<std::string>& attach, const SharedGuard&) {
    if (attach) {
        auto address = attach_address(*attach);
        if (!address) return tl::unexpected(address.error());
        return failed_error(
            fmt::format("the MCP server is not built yet: can't attach to the Pelto app at {}", *address));
    }
    // The JSON-RPC server with its tools, prompts and resources is a subsystem of its own; the line
    // loop above is ready for it.
    return failed_error("the MCP server is not built yet: `mcp` has no server to hand requests to");
}

}  // namespace brendosta::cli
