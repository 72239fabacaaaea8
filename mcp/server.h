#pragma once
// The MCP server over one line-oriented transport: the JSON-RPC 2.0 envelope of each line (single
// messages and batches), the replies and error codes, and the MCP methods behind them.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/file_access.h"
#include "mcp/backend.h"
#include "mcp/reply_line.h"

namespace brendosta::mcp {

inline constexpr std::size_t kMaxMessageBytes = 33'554'432;  // 32 MiB before the line feed
inline constexpr std::size_t kMaxBatch = 1000;
inline constexpr std::string_view kServerVersion = "1.6.14";
inline constexpr std::string_view kDefaultProtocolVersion = "2025-06-18";

struct RpcError {
    std::int64_t code = 0;
    std::string message;
    bool operator==(const RpcError&) const = default;
};

class McpServer {
  public:
    explicit McpServer(std::unique_ptr<ControlBackend> backend) : backend_(std::move(backend)) {}

    // Set once, before the first line is read.
    McpServer& with_access_roots(engine::SharedAccessGuard roots) {
        roots_ = std::move(roots);
        return *this;
    }

    ControlBackend& backend() { return *backend_; }
    const engine::SharedAccessGuard& access_roots() const { return roots_; }

    // One input line without its line feed: the compact reply text, or none.
    std::optional<std::string> serve_line(std::string_view line);
    // The same reply as it is written: an encoded file in a single reply kept as bytes beside the text.
    std::optional<ReplyLine> serve_reply(std::string_view line);
    // One message (a whole line's value or a batch member): the reply object, or none. With `part`, an
    // encoded file stays apart from the reply and `part` says where it goes.
    std::optional<Json> handle_message(const Json& message, EncodedPart* part = nullptr);
    // One accepted request, `part` as above (its pointer relative to the result).
    tl::expected<Json, RpcError> handle_request(std::string_view method, const Json* params,
                                                EncodedPart* part = nullptr);

  private:
    std::unique_ptr<ControlBackend> backend_;
    engine::SharedAccessGuard roots_;
};

Json result_reply(const Json& id, Json result);
Json error_reply(const Json& id, std::int64_t code, std::string_view message);

// {"read": read roots then write roots, "write": write roots}.
Json automation_roots_json(const engine::AccessGuard& roots);
// The text that tells the client how to work with the server.
std::string instructions_text(ControlBackend& backend, const engine::AccessGuard* roots);

}  // namespace brendosta::mcp
