#pragma once
// The HTTP upgrade that opens a WebSocket connection, both sides: the request and response heads read
// whole (at most 16 KiB), header names matched without regard to case, Connection and Upgrade read as
// token lists, the key's accept value from SHA-1 and base64. Bytes that arrive after the head belong to
// the first frames and are handed on.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "collab-net/client_address.h"
#include "collab-net/net_stream.h"

namespace brendosta::collab_net {

inline constexpr std::size_t kMaxHandshakeBytes = 16 * 1024;

struct HttpRequest {
    std::string method;
    std::string target;
    std::string version;
    HeaderLines headers;
};
struct HttpResponse {
    int status = 0;
    std::string reason;
    HeaderLines headers;
    std::string body;
};

// The last line's value of a header, if any.
std::optional<std::string_view> header_value(const HeaderLines& headers, std::string_view name);
// Whether any line of the header lists the token (comma-separated, case-insensitive).
bool header_has_token(const HeaderLines& headers, std::string_view name, std::string_view token);
std::string ws_accept_key(std::string_view key);

// A head ends with an empty line; the texts say what is wrong.
tl::expected<HttpRequest, std::string> parse_request_head(std::string_view head);
tl::expected<HttpResponse, std::string> parse_response_head(std::string_view head);
std::string response_text(const HttpResponse& r);

// What the handshake leaves: the bytes already read past the head.
struct Upgraded {
    std::string leftover;
    HttpRequest request;  // the server's view of the request
};

// Reads the request, answers 400 (with the reason) to one that isn't a version-13 upgrade, else shows the
// request and the 101 response to `inspect` (which may change the response) and sends it.
using RequestInspector = std::function<HttpResponse(const HttpRequest&, HttpResponse)>;
tl::expected<Upgraded, std::string> ws_server_handshake(NetStream& reading, NetStream& writing,
                                                        const RequestInspector& inspect);
// Sends the upgrade request for `host_port` and `path` (with its query) and checks the answer.
tl::expected<Upgraded, std::string> ws_client_handshake(NetStream& reading, NetStream& writing,
                                                        std::string_view host_port, std::string_view path);

}  // namespace brendosta::collab_net
