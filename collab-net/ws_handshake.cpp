/*
 * Carries out the HTTP exchange that turns a fresh stream into a WebSocket connection, for either
 * side. Both sides use read_head() to collect bytes up to the empty line, then a parser that
 * splits the first line and hands the rest to parse_header_lines(). The server checks the request,
 * lets the inspector alter the prepared answer and sends it; the client sends a random key and
 * checks that the answer proves it was read. Errors travel as texts, and a success returns the
 * bytes read past the head, which have to be given to the frame reader first.
 */
#include "collab-net/ws_handshake.h"

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/base64.h"
#include "base/openssl_library.h"

namespace brendosta::collab_net {

namespace {

// Fixed by the WebSocket protocol: both sides must append the same text to the key or their accept
// values differ.
constexpr std::string_view kGuid = "258EAFA5-E914-47DA-95CA-C5AB0DC85B11";

// The result converts to an expected of any value type with a string error, so all the functions
// here can return it.
tl::unexpected<std::string> fail(std::string text) {
    return tl::unexpected(std::move(text));
}

bool is_token_char(char c) {
    return base::ascii_alnum(c) || std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// The header lines after the first line; each "name: value", the value without surrounding blanks.
tl::expected<HeaderLines, std::string> parse_header_lines(std::string_view rest) {
    HeaderLines lines;
    while (!rest.empty()) {
        const std::size_t end = rest.find("\r\n");
        const std::string_view line = rest.substr(0, end);
        // Without a line end the rest is taken as the last line, and the loop then stops on the
        // emptied view.
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 2);
        if (line.empty()) break;
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos || colon == 0) return fail("a header line without a name");
        const std::string_view name = line.substr(0, colon);
        // A blank isn't a token character, so both "Host : x" and a folded line that starts with a
        // blank are refused.
        for (char c : name)
            if (!is_token_char(c)) return fail("a header name with a character names can't have");
        const std::string_view value = base::trim_blanks(line.substr(colon + 1));
        for (char c : value) {
            // The cast matters where char is signed: bytes from 0x80 up would be negative there
            // and count as control characters.
            const auto b = static_cast<unsigned char>(c);
            if ((b < 0x20 && b != '\t') || b == 0x7F) return fail("a header value with a control character");
        }
        lines.emplace_back(std::string(name), std::string(value));
    }
    return lines;
}

constexpr std::string_view kHeadTooLong = "the handshake is too long";

// Reads until the head's empty line; what follows it is kept.
tl::expected<std::pair<std::string, std::string>, std::string> read_head(NetStream& reading) {
    std::string buffer;
    char chunk[2048];
    for (;;) {
        // The end mark can be split between two reads, so the search steps back three bytes. If
        // one read ends in "\r\n\r" and the next begins with "\n", the mark is still found,
        // without searching the whole buffer again.
        const std::size_t searched = buffer.size() > 3 ? buffer.size() - 3 : 0;
        auto n = net_read_shed(reading, chunk, sizeof chunk);
        if (!n) return fail(n.error().text);
        if (*n == 0) return fail("the connection closed during the handshake");
        buffer.append(chunk, *n);
        const std::size_t end = buffer.find("\r\n\r\n", searched);
        if (end != std::string::npos) {
            // The limit includes the empty line but not what follows it: a head of exactly 16384
            // bytes passes, even if frame bytes came in the same read.
            if (end + 4 > kMaxHandshakeBytes) return fail(std::string(kHeadTooLong));
            std::string leftover = buffer.substr(end + 4);
            buffer.resize(end + 4);
            return std::pair{std::move(buffer), std::move(leftover)};
        }
        // Stops a peer that sends on without an empty line. The buffer can exceed the limit by at
        // most one chunk.
        if (buffer.size() > kMaxHandshakeBytes) return fail(std::string(kHeadTooLong));
    }
}

tl::expected<void, std::string> send_text(NetStream& writing, std::string_view text) {
    if (auto w = net_write(writing, text); !w) return fail(w.error().text);
    return {};
}

HttpResponse refusal(int status, std::string reason, std::string body) {
    HttpResponse r{status,
                   std::move(reason),
                   {{"Connection", "close"}, {"Content-Type", "text/plain"}},
                   std::move(body)};
    // Tells the client which protocol version to use if it tries again.
    if (status == 426 || status == 400) r.headers.emplace_back("Sec-WebSocket-Version", "13");
    return r;
}

}  // namespace

// The view points into `headers`, so it lives no longer than they do. Names are compared without
// regard to case, and a later line replaces an earlier match.
std::optional<std::string_view> header_value(const HeaderLines& headers, std::string_view name) {
    std::optional<std::string_view> found;
    for (const auto& [n, v] : headers)
        if (base::ascii_iequal(n, name)) found = v;
    return found;
}

bool header_has_token(const HeaderLines& headers, std::string_view name, std::string_view token) {
    for (const auto& [n, v] : headers) {
        if (!base::ascii_iequal(n, name)) continue;
        std::string_view rest = v;
        while (!rest.empty()) {
            // For "keep-alive, Upgrade" the first pass compares "keep-alive" and the second, with
            // its blank trimmed, "Upgrade". Whole items are compared, so "upgrade-x" doesn't match
            // "upgrade".
            const std::size_t comma = rest.find(',');
            if (base::ascii_iequal(base::trim_blanks(rest.substr(0, comma)), token)) return true;
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    return false;
}

// Hashes the key's base64 text as it was sent, not the 16 bytes it stands for. The 20-byte digest
// gives 28 characters.
std::string ws_accept_key(std::string_view key) {
    const std::string joined = std::string(key) + std::string(kGuid);
    unsigned char digest[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(joined.data()), joined.size(), digest);
    return base::base64_encode(std::string_view(reinterpret_cast<const char*>(digest), sizeof digest));
}

tl::expected<HttpRequest, std::string> parse_request_head(std::string_view head) {
    const std::size_t end = head.find("\r\n");
    if (end == std::string_view::npos) return fail("no request line");
    const std::string_view line = head.substr(0, end);
    const std::size_t a = line.find(' ');
    // A missing first space is passed on as npos, so one test below covers both spaces. For "GET
    // /x HTTP/1.1" a is 3 and b is 6, and the target is the 2 characters from 4. A third space is
    // refused.
    const std::size_t b = a == std::string_view::npos ? a : line.find(' ', a + 1);
    if (b == std::string_view::npos || line.find(' ', b + 1) != std::string_view::npos)
        return fail("a request line that isn't \"method target version\"");
    HttpRequest r{std::string(line.substr(0, a)),
                  std::string(line.substr(a + 1, b - a - 1)),
                  std::string(line.substr(b + 1)),
                  {}};
    auto headers = parse_header_lines(head.substr(end + 2));
    if (!headers) return tl::unexpected(std::move(headers.error()));
    r.headers = std::move(*headers);
    return r;
}

tl::expected<HttpResponse, std::string> parse_response_head(std::string_view head) {
    const std::size_t end = head.find("\r\n");
    if (end == std::string_view::npos) return fail("no status line");
    const std::string_view line = head.substr(0, end);
    // "HTTP/1.1 " is 9 characters and the status 3 more, so 12 is the least length for which both
    // substr calls below stay in range. The reason may be empty.
    if (!line.starts_with("HTTP/1.1 ") || line.size() < 12) return fail("a status line that isn't HTTP/1.1");
    HttpResponse r;
    for (char c : line.substr(9, 3)) {
        if (c < '0' || c > '9') return fail("a status that isn't a number");
        r.status = r.status * 10 + (c - '0');
    }
    r.reason = std::string(base::trim_blanks(line.substr(12)));
    auto headers = parse_header_lines(head.substr(end + 2));
    if (!headers) return tl::unexpected(std::move(headers.error()));
    r.headers = std::move(*headers);
    return r;
}

std::string response_text(const HttpResponse& r) {
    std::string out = fmt::format("HTTP/1.1 {:03} {}\r\n", r.status, r.reason);
    for (const auto& [n, v] : r.headers)
        out += fmt::format("{}: {}\r\n", n, v);
    // The length is added here from the body itself, so a caller doesn't list it among the
    // headers. A 101 without a body gets none.
    if (!r.body.empty()) out += fmt::format("Content-Length: {}\r\n", r.body.size());
    out += "\r\n";
    out += r.body;
    return out;
}

tl::expected<Upgraded, std::string> ws_server_handshake(NetStream& reading, NetStream& writing,
                                                        const RequestInspector& inspect) {
    // Sends the refusal and returns the same reason to the caller. Whether the peer got the answer
    // doesn't change the outcome, so a failed send is ignored.
    auto refuse = [&](int status, std::string reason,
                      std::string why) -> tl::expected<Upgraded, std::string> {
        (void)send_text(writing, response_text(refusal(status, std::move(reason), why + "\n")));
        return fail(std::move(why));
    };
    auto head = read_head(reading);
    // A head that is too long is told apart by its text and answered with 400. Other read errors
    // mean the stream failed or ended, so no answer is tried.
    if (!head && head.error() == kHeadTooLong) return refuse(400, "Bad Request", head.error());
    if (!head) return tl::unexpected(std::move(head.error()));
    auto request = parse_request_head(head->first);
    if (!request) return refuse(400, "Bad Request", request.error());
    if (request->method != "GET" || request->version != "HTTP/1.1")
        return refuse(400, "Bad Request", "a WebSocket upgrade is a GET of HTTP/1.1");
    if (!header_has_token(request->headers, "Upgrade", "websocket") ||
        !header_has_token(request->headers, "Connection", "upgrade"))
        return refuse(426, "Upgrade Required", "this address speaks WebSocket only");
    // A missing header yields an empty optional, which is unequal to "13" too and is refused in
    // the same way.
    if (header_value(request->headers, "Sec-WebSocket-Version") != "13")
        return refuse(400, "Bad Request", "only WebSocket version 13 is spoken here");
    const auto key = header_value(request->headers, "Sec-WebSocket-Key");
    const auto decoded = key ? base::base64_decode(*key) : std::nullopt;
    // Covers a missing key, one that doesn't decode, and one of the wrong size.
    if (!decoded || decoded->size() != 16)
        return refuse(400, "Bad Request", "the WebSocket key isn't 16 bytes in base64");

    HttpResponse response{
        101,
        "Switching Protocols",
        {{"Upgrade", "websocket"}, {"Connection", "Upgrade"}, {"Sec-WebSocket-Accept", ws_accept_key(*key)}},
        {}};
    // Runs after all checks on the request and before anything is sent, so the inspector can still
    // turn the 101 into a refusal.
    if (inspect) response = inspect(*request, std::move(response));
    if (auto sent = send_text(writing, response_text(response)); !sent)
        return tl::unexpected(std::move(sent.error()));
    // Tested after sending, so that a client refused by the inspector gets its answer before this
    // side reports failure.
    if (response.status != 101) return fail(fmt::format("the handshake was answered {}", response.status));
    return Upgraded{std::move(head->second), std::move(*request)};
}

tl::expected<Upgraded, std::string> ws_client_handshake(NetStream& reading, NetStream& writing,
                                                        std::string_view host_port, std::string_view path) {
    unsigned char nonce[16];
    if (RAND_bytes(nonce, sizeof nonce) != 1) return fail("no random bytes for the WebSocket key");
    // 16 bytes become 24 characters. The text is kept until the end, where the accept value is
    // worked out from it again.
    const std::string key =
        base::base64_encode(std::string_view(reinterpret_cast<const char*>(nonce), sizeof nonce));
    const std::string request = fmt::format(
        "GET {} HTTP/1.1\r\nHost: {}\r\nUpgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: "
        "{}\r\n"
        "Sec-WebSocket-Version: 13\r\n\r\n",
        path.empty() ? "/" : path, host_port, key);
    if (auto sent = send_text(writing, request); !sent) return tl::unexpected(std::move(sent.error()));
    auto head = read_head(reading);
    if (!head) return tl::unexpected(std::move(head.error()));
    auto response = parse_response_head(head->first);
    if (!response) return tl::unexpected(std::move(response.error()));
    // Any other status ends the attempt here; a redirect isn't followed.
    if (response->status != 101)
        return fail(fmt::format("the server answered {} {}", response->status, response->reason));
    if (!header_has_token(response->headers, "Upgrade", "websocket") ||
        !header_has_token(response->headers, "Connection", "upgrade"))
        return fail("the server didn't upgrade the connection to WebSocket");
    // Shows that the server handled this very request, since the value depends on the random key.
    // A missing header compares unequal and fails as well.
    if (header_value(response->headers, "Sec-WebSocket-Accept") != ws_accept_key(key))
        return fail("the server's WebSocket accept key doesn't match");
    return Upgraded{std::move(head->second), {}};
}

}  // namespace brendosta::collab_net
