/*
 * Opens client connections to a server and runs short request-and-answer exchanges over them.
 * `connect_stream` gives a connected, optionally encrypted pair of halves, and `connect_relay`
 * adds the WebSocket handshake on top. An exchange then sends an opening message that says what
 * the connection is for, checks the first answer, sends its requests and closes. Requests are
 * answered one at a time, so replies line up with them. When a step fails, the exchange returns
 * the text at once and the connection is dropped without the closing steps.
 */
#include "collab-net/relay.h"

#include <fmt/format.h>
#include <netdb.h>

#include "collab-net/relay_answers.h"
#include "collab-net/tls.h"
#include "collab-net/ws_handshake.h"
#include "platform/tcp.h"

namespace brendosta::collab_net {

namespace {

tl::unexpected<std::string> fail(std::string text) {
    return tl::unexpected(std::move(text));
}

std::string socket_address_text(const platform::SocketAddress& a) {
    char host[NI_MAXHOST];
    char port[NI_MAXSERV];
    if (::getnameinfo(reinterpret_cast<const sockaddr*>(&a.storage), a.length, host, sizeof host, port,
                      sizeof port, NI_NUMERICHOST | NI_NUMERICSERV) != 0)
        return "an address";
    if (a.family == AF_INET6) return fmt::format("[{}]:{}", host, port);
    return fmt::format("{}:{}", host, port);
}

// An old server reads an opening it doesn't know as an unreadable message.
bool old_server(const std::string& text) {
    // Recognised by wording alone, so callers apply it just to the failure of the first answer,
    // where it can be told apart as an unknown opening.
    return text.find("couldn't be read") != std::string::npos;
}

// Works in lockstep: the next request isn't sent until the last one is answered, so reply `i`
// belongs to request `i`. A connection or reading error discards the replies gathered so far,
// although the server may already have carried out those requests. A refusal that arrives as a
// reply is kept in the list for the caller to judge. No requests gives an empty list.
template <class Reply>
Exchange<std::vector<Reply>> run_requests(RelayConnection& c, const std::vector<ClientMessage>& requests,
                                          std::size_t limit,
                                          Exchange<Reply> (*read)(WsConnection&, std::size_t)) {
    std::vector<Reply> replies;
    replies.reserve(requests.size());
    for (const ClientMessage& m : requests) {
        if (auto sent = send_message(c, m); !sent) return fail(std::move(sent.error()));
        auto reply = read(*c.ws, limit);
        if (!reply) return fail(std::move(reply.error()));
        replies.push_back(std::move(*reply));
    }
    return replies;
}

std::vector<ClientMessage> manage_messages(const std::vector<ManageAction>& actions) {
    std::vector<ClientMessage> out;
    out.reserve(actions.size());
    for (const ManageAction& a : actions)
        out.emplace_back(client::Manage{a});
    return out;
}

// Has exactly the signature that `run_requests` takes as its function pointer.
Exchange<ManageReply> read_manage(WsConnection& ws, std::size_t limit) {
    return read_manage_reply(ws, limit);
}

}  // namespace

// Tries the resolved addresses in order and settles on the first that connects. Just a failed
// connect moves on to the next one; a failure after that, such as in TLS, ends the whole attempt.
// The time-out applies to each address, so three silent ones with 5 seconds each can take 15
// seconds.
Exchange<std::pair<NetStream, NetStream>> connect_stream(const ServerAddress& address,
                                                         std::chrono::milliseconds connect_timeout,
                                                         const NetSettings& settings) {
    auto resolved = platform::resolve_tcp_address(address.host_port);
    if (!resolved) return fail(fmt::format("can't find {}: {}", address.host_port, resolved.error()));
    if (resolved->empty()) return fail(fmt::format("can't find {}", address.host_port));
    std::string last;
    for (const platform::SocketAddress& a : *resolved) {
        auto socket = platform::TcpStream::connect(a, connect_timeout);
        if (!socket) {
            last = fmt::format("no answer from {}: {}", socket_address_text(a), socket.error().message);
            continue;
        }
        (void)socket->set_no_delay(true);
        // Set before the TLS set-up so that its reads and writes are bounded as well. The halves
        // made later are duplicates of this same socket, so they share these time-outs.
        if (auto r = socket->set_receive_timeout(settings.read_timeout); !r) return fail(r.error().message);
        if (auto w = socket->set_send_timeout(settings.write_timeout); !w) return fail(w.error().message);
        std::shared_ptr<TlsSession> tls;
        // For a plain address `tls` stays null, which is how the halves know to use the socket
        // directly.
        if (address.secure) {
            auto session = tls_connect(*socket, address.host_port);
            if (!session) return fail(std::move(session.error()));
            tls = std::move(*session);
        }
        auto halves = split_connection(std::move(*socket), std::move(tls));
        if (!halves) return fail(halves.error().message);
        return std::move(*halves);
    }
    // The list wasn't empty, so `last` holds the reason given by the last address tried.
    return fail(std::move(last));
}

// The handshake runs under the shorter opening time-out set by `connect_stream`; once it succeeds,
// the receive time-out becomes the session's. With the defaults that is 10 seconds, then 45.
Exchange<RelayConnection> connect_relay(const ServerAddress& address, const NetSettings& settings,
                                        std::chrono::milliseconds connect_timeout) {
    auto halves = connect_stream(address, connect_timeout, settings);
    if (!halves) return fail(std::move(halves.error()));
    auto& [reading, writing] = *halves;
    auto up = ws_client_handshake(reading, writing, address.host_port, address.path);
    if (!up) {
        return fail(
            fmt::format("{} doesn't answer as a Pelto server: {}", short_server_text(address), up.error()));
    }
    // This has to come before `reading` is moved into the connection below.
    if (auto r = reading.socket.set_receive_timeout(settings.session_read_timeout); !r)
        return fail(r.error().message);
    RelayConnection c;
    // `leftover` holds what the handshake read beyond its own answer. It is handed on because
    // those bytes are already off the socket and would otherwise be missing from the first
    // message.
    c.ws = std::make_unique<WsConnection>(WsRole::client, std::move(reading), std::move(writing),
                                          std::move(up->leftover), settings.max_join_message_bytes,
                                          settings.max_join_message_bytes);
    return c;
}

Exchange<void> send_message(RelayConnection& connection, const ClientMessage& message) {
    // A message that can't be encoded fails before anything is sent, so the connection remains
    // usable.
    auto frame = encode_client_message(message);
    if (!frame) return fail(collab::fmt_collab_error(frame.error()));
    if (auto sent = connection.ws->send_binary(*frame); !sent)
        return fail(fmt::format("the connection to the server dropped ({})", sent.error().text));
    return {};
}

// Sends a close, then reads and discards messages until the server's close, an error or 1024
// messages. Resetting `ws` at the end makes a second call return at once, and the connection can't
// be used for sending afterwards.
void close_connection(RelayConnection& connection) {
    if (!connection.ws) return;
    (void)connection.ws->send_close(0, {});
    // Bounded by the read time-out and by the close: the server ends the connection after it.
    for (int i = 0; i < 1024; ++i) {
        auto m = connection.ws->read();
        if (!m || m->kind == WsMessage::Kind::close) break;
    }
    connection.ws.reset();
}

Exchange<std::vector<ManageReply>> manage_with_key(const ServerAddress& address, std::string_view key,
                                                   const std::vector<ManageAction>& actions,
                                                   const NetSettings& settings,
                                                   std::chrono::milliseconds connect_timeout) {
    auto c = connect_relay(address, settings, connect_timeout);
    if (!c) return fail(std::move(c.error()));
    if (auto s = send_message(*c, client::OpenManage{kProtocol, std::string(key), std::string(kClientShort)});
        !s)
        return fail(std::move(s.error()));
    // The answer to the opening is read apart from the rest, so the list returned holds just the
    // replies to `actions`, in their order.
    auto first = read_manage_reply(*c->ws, settings.max_join_message_bytes);
    if (!first) return fail(std::move(first.error()));
    // Another kind of answer is a valid message but not permission to go on, so it is reported in
    // its debug form and no action is sent.
    if (!std::holds_alternative<manage_reply::Ready>(*first)) {
        return fail(fmt::format("the server answered {} instead of letting this connection manage files",
                                debug_form(*first)));
    }
    auto replies =
        run_requests<ManageReply>(*c, manage_messages(actions), settings.max_join_message_bytes, read_manage);
    if (!replies) return fail(std::move(replies.error()));
    close_connection(*c);
    return replies;
}

// The counterpart of `manage_with_key` that opens with a file and its owner token. The first
// answer here is the hosting itself rather than a bare go-ahead, so it is returned together with
// the replies.
Exchange<HostedAnswers> send_server_request(const ServerAddress& address, std::string_view file,
                                            std::string_view owner, const std::vector<ManageAction>& actions,
                                            const NetSettings& settings,
                                            std::chrono::milliseconds connect_timeout) {
    auto c = connect_relay(address, settings, connect_timeout);
    if (!c) return fail(std::move(c.error()));
    client::OpenOwner open{kProtocol, std::string(kClientLong), std::string(file), std::string(owner)};
    if (auto s = send_message(*c, open); !s) return fail(std::move(s.error()));
    auto host = read_hosting(*c->ws, settings.max_join_message_bytes);
    if (!host) {
        // An older server fails on this opening, so its general reading error is replaced with
        // advice the user can follow. Other errors pass through unchanged.
        if (old_server(host.error())) {
            return fail(fmt::format(
                "{} takes files only with its key (it is older than this app): add ?key=… to the address",
                short_server_text(address)));
        }
        return fail(std::move(host.error()));
    }
    auto replies =
        run_requests<ManageReply>(*c, manage_messages(actions), settings.max_join_message_bytes, read_manage);
    if (!replies) return fail(std::move(replies.error()));
    close_connection(*c);
    return HostedAnswers{std::move(*host), std::move(*replies)};
}

// The invite supplies the server, the file and the token, so a malformed one fails before a
// connection is made. One request is sent after the go-ahead, and its reply is returned whatever
// kind it is.
Exchange<LibraryReply> ask_server(std::string_view invite, const LibraryRequest& request,
                                  const NetSettings& settings, std::chrono::milliseconds connect_timeout) {
    auto parsed = parse_file_invite(invite);
    if (!parsed) return fail(std::move(parsed.error()));
    auto c = connect_relay(parsed->server, settings, connect_timeout);
    if (!c) return fail(std::move(c.error()));
    if (auto s = send_message(
            *c, client::OpenLibrary{kProtocol, parsed->file, parsed->token, std::string(kClientShort)});
        !s)
        return fail(std::move(s.error()));
    auto first = read_library_reply(*c->ws, settings.max_join_message_bytes);
    if (!first) return fail(std::move(first.error()));
    if (!std::holds_alternative<library_reply::Ready>(*first)) {
        return fail(fmt::format("the server answered {} instead of opening the library", debug_form(*first)));
    }
    // Sent after `Ready` has been read; otherwise the next read would take the go-ahead for the
    // reply to this request.
    if (auto s = send_message(*c, client::Library{request}); !s) return fail(std::move(s.error()));
    auto reply = read_library_reply(*c->ws, settings.max_join_message_bytes);
    if (!reply) return fail(std::move(reply.error()));
    close_connection(*c);
    return reply;
}

// Follows the same steps as `ask_server`, but opens with a key and turns an older server's reading
// error into a message that the directory is missing there.
Exchange<DirectoryReply> publish_exchange(const ServerAddress& address, std::string_view key,
                                          const DirectoryRequest& request, const NetSettings& settings,
                                          std::chrono::milliseconds connect_timeout) {
    auto c = connect_relay(address, settings, connect_timeout);
    if (!c) return fail(std::move(c.error()));
    if (auto s =
            send_message(*c, client::OpenDirectory{kProtocol, std::string(key), std::string(kClientShort)});
        !s)
        return fail(std::move(s.error()));
    auto first = read_directory_reply(*c->ws, settings.max_join_message_bytes);
    if (!first) {
        if (old_server(first.error()))
            return fail(
                fmt::format("{} has no plugin directory (update the server)", short_server_text(address)));
        return fail(std::move(first.error()));
    }
    if (!std::holds_alternative<directory_reply::Ready>(*first)) {
        return fail(fmt::format("the server answered {} instead of opening its plugin directory",
                                debug_form(*first)));
    }
    if (auto s = send_message(*c, client::Directory{request}); !s) return fail(std::move(s.error()));
    // The reply is passed on as it came, so a refusal inside it still counts as a successful
    // exchange and the caller has to look at its kind.
    auto reply = read_directory_reply(*c->ws, settings.max_join_message_bytes);
    if (!reply) return fail(std::move(reply.error()));
    close_connection(*c);
    return reply;
}

// The shortest exchange: the opening message already carries the code, so there is no go-ahead to
// wait for and the first answer is the result.
Exchange<ResolvedFile> resolve_code(const ServerAddress& address, std::string_view code,
                                    const NetSettings& settings, std::chrono::milliseconds connect_timeout) {
    auto c = connect_relay(address, settings, connect_timeout);
    if (!c) return fail(std::move(c.error()));
    if (auto s = send_message(*c, client::Resolve{kProtocol, std::string(kClientLong), std::string(code)});
        !s)
        return fail(std::move(s.error()));
    auto resolved = read_resolved(*c->ws, settings.max_join_message_bytes);
    if (!resolved) return fail(std::move(resolved.error()));
    close_connection(*c);
    // `resolved` owns its strings, so they can still be moved out after the connection has been
    // closed.
    return ResolvedFile{std::move(resolved->file), std::move(resolved->token)};
}

}  // namespace brendosta::collab_net
