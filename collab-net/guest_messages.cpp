/*
 * Translates between the wire's messages and the ones the document side uses, for a session joined
 * as a guest. Both functions are plain visits that build a new message and touch no shared state.
 * Each ends in a catch-all giving no value, so a message kind added later is silently dropped
 * here, not reported by the compiler, until it gets a case of its own.
 */
#include "collab-net/guest_messages.h"

#include "base/overloaded.h"

namespace brendosta::collab_net {

std::optional<collab::ServerMessage> document_message(const ServerMessage& m) {
    using R = std::optional<collab::ServerMessage>;
    return std::visit(base::Overloaded{
                          [](const server::Welcome& w) -> R {
                              // The fields are matched by position, so their order must follow the
                              // target struct. Access shrinks to one flag: `Access::view` gives
                              // true, `Access::edit` gives false.
                              return collab::server::Welcome{w.session,
                                                             w.client_id,
                                                             w.seq,
                                                             w.catch_up,
                                                             w.processed,
                                                             w.peers,
                                                             w.access == Access::view};
                          },
                          [](const server::Changes& c) -> R { return collab::server::Changes{c.accepted}; },
                          [](const server::Reject& r) -> R {
                              return collab::server::Reject{r.batch_id, r.reason, r.fixes};
                          },
                          [](const auto&) -> R { return std::nullopt; },
                      },
                      m);
}

std::optional<ClientMessage> wire_client_message(const collab::ClientMessage& m) {
    using R = std::optional<ClientMessage>;
    return std::visit(
        base::Overloaded{
            [](const collab::client::Batch& b) -> R {
                return client::Changes{b.base_seq, b.batch_id, b.changes};
            },
            [](const collab::client::PresenceUpdate& p) -> R {
                Presence w;
                // The first field of both the cursor and the viewport goes out as 0, since the
                // engine's presence supplies nothing for it here.
                if (p.presence.cursor) w.cursor = Cursor{0, p.presence.cursor->x, p.presence.cursor->y};
                w.selection = p.presence.selection;
                if (p.presence.viewport) {
                    // Corners become origin plus size: a rect from (10, 20) to (110, 70) is sent
                    // as 10, 20, 100, 50.
                    const geom::Rect& r = *p.presence.viewport;
                    w.viewport = Viewport{0, r.x0, r.y0, r.width(), r.height()};
                }
                if (p.presence.editing_text) {
                    const collab::TextEditing& t = *p.presence.editing_text;
                    w.editing_text = EditingText{t.node, t.caret, t.selection};
                }
                return client::PresenceUpdate{std::move(w)};
            },
            [](const collab::client::Seen& s) -> R { return client::Mark{s.seq}; },
            [](const collab::client::Ping&) -> R { return client::Ping{}; },
            [](const collab::client::SignalSend& s) -> R { return client::SignalSend{s.signal}; },
            [](const collab::client::Request& r) -> R {
                // A report about the session's file travels on the session's connection.
                if (r.kind != "report" || !r.body.is_object()) return std::nullopt;
                // The body is free-form JSON, so a missing or non-string reason has to be caught
                // before `get`, which would throw on another type.
                auto reason = r.body.find("reason");
                if (reason == r.body.end() || !reason->is_string()) return std::nullopt;
                return client::Report{reason->get<std::string>()};
            },
            [](const auto&) -> R { return std::nullopt; },
        },
        m);
}

}  // namespace brendosta::collab_net
