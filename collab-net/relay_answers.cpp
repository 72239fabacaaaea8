/*
 * Turns the frames of one connection into the single reply a caller waits for. One loop reads and
 * decodes until a message of the requested variant arrives; a second helper moves that message's
 * reply member out, and the public functions choose the variant. The size limit goes to the
 * decoder alone, so how long a call can block rests with the connection's own read.
 */
#include "collab-net/relay_answers.h"

#include <fmt/format.h>

namespace brendosta::collab_net {

namespace {

// Reads until a message of the `Wanted` variant, which it gives.
template <class Wanted>
tl::expected<Wanted, std::string> read_message(WsConnection& connection, std::size_t limit) {
    auto fail = [](std::string text) { return tl::unexpected(std::move(text)); };
    for (;;) {
        auto m = connection.read();
        if (!m) return fail(fmt::format("no answer from the server ({})", m.error().text));
        switch (m->kind) {
            case WsMessage::Kind::text:
                return fail("the server sent a text message");
            case WsMessage::Kind::close:
                // A close without a reason gets its own sentence, so the text doesn't end in a
                // bare colon.
                if (!m->data.empty())
                    return fail(fmt::format("the server closed the connection: {}", m->data));
                return fail("the server closed the connection");
            case WsMessage::Kind::ping:
            case WsMessage::Kind::pong:
                continue;
            case WsMessage::Kind::binary:
                // Leaves the switch, not the loop: only a binary message goes on to the decoder.
                break;
        }
        auto decoded = decode_server_message(m->data, limit);
        if (!decoded) {
            return fail(fmt::format("the server sent a message this version can't read ({})",
                                    collab::fmt_collab_error(decoded.error())));
        }
        // This pong is a decoded message of the protocol, not the WebSocket pong frame skipped
        // above.
        if (std::holds_alternative<server::Pong>(*decoded)) continue;
        // Looked at before the wanted variant, so a refusal is passed on with its reason and not
        // as an unexpected message.
        if (auto* refused = std::get_if<server::Refused>(&*decoded))
            return fail(fmt::format("the server refused: {}", refused->reason));
        if (auto* wanted = std::get_if<Wanted>(&*decoded)) return std::move(*wanted);
        return fail("the server sent something other than an answer");
    }
}

// The result type is taken from the variant's reply member; Hosting keeps its payload in info and
// so goes through read_message directly.
template <class Wanted>
auto read_answer(WsConnection& connection, std::size_t limit)
    -> tl::expected<decltype(Wanted::reply), std::string> {
    return read_message<Wanted>(connection, limit).map([](Wanted w) { return std::move(w.reply); });
}

}  // namespace

tl::expected<ManageReply, std::string> read_manage_reply(WsConnection& connection, std::size_t limit) {
    return read_answer<server::Admin>(connection, limit);
}
tl::expected<LibraryReply, std::string> read_library_reply(WsConnection& connection, std::size_t limit) {
    return read_answer<server::Library>(connection, limit);
}
tl::expected<DirectoryReply, std::string> read_directory_reply(WsConnection& connection, std::size_t limit) {
    return read_answer<server::Plugins>(connection, limit);
}

tl::expected<HostInfo, std::string> read_hosting(WsConnection& connection, std::size_t limit) {
    return read_message<server::Hosting>(connection, limit).map([](server::Hosting h) {
        return std::move(h.info);
    });
}
tl::expected<server::Resolved, std::string> read_resolved(WsConnection& connection, std::size_t limit) {
    return read_message<server::Resolved>(connection, limit);
}

}  // namespace brendosta::collab_net
