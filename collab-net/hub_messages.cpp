#include "collab-net/hub_messages.h"

#include "base/overloaded.h"

namespace brendosta::collab_net {

namespace {

// The change model's presence on the wire; it keeps no page, so every point says page 0.
Presence wire_of(const collab::Presence& p) {
    Presence w;
    if (p.cursor) w.cursor = Cursor{0, p.cursor->x, p.cursor->y};
    w.selection = p.selection;
    if (p.viewport) {
        const geom::Rect& r = *p.viewport;
        w.viewport = Viewport{0, r.x0, r.y0, r.width(), r.height()};
    }
    if (p.editing_text)
        w.editing_text = EditingText{p.editing_text->node, p.editing_text->caret, p.editing_text->selection};
    return w;
}

}  // namespace

collab::Presence session_presence(const Presence& p) {
    collab::Presence out;
    if (p.cursor) out.cursor = geom::Point{p.cursor->x, p.cursor->y};
    if (p.selection) out.selection = *p.selection;
    if (p.viewport)
        out.viewport = geom::Rect{p.viewport->x, p.viewport->y, p.viewport->x + p.viewport->width,
                                  p.viewport->y + p.viewport->height};
    if (p.editing_text)
        out.editing_text =
            collab::TextEditing{p.editing_text->node, p.editing_text->caret, p.editing_text->selection};
    return out;
}

engine::Presence engine_presence(const Presence& p) {
    engine::Presence out;
    if (p.cursor) {
        out.page = p.cursor->page;
        out.cursor = geom::Point{p.cursor->x, p.cursor->y};
    }
    if (p.viewport) {
        if (!out.page) out.page = p.viewport->page;
        const Viewport& v = *p.viewport;
        const bool valid = std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.width) &&
                           std::isfinite(v.height) && v.width > 0 && v.height > 0;
        out.viewport = engine::PresenceViewport{v.x, v.y, v.width, v.height, valid};
    }
    if (p.selection) {
        out.selection = *p.selection;
        if (out.selection.size() > engine::kMaxPresenceSelection)
            out.selection.resize(engine::kMaxPresenceSelection);
    }
    if (p.editing_text) {
        const EditingText& e = *p.editing_text;
        const auto [lo, hi] = e.selection.value_or(std::pair{e.caret, e.caret});
        out.editing_text = engine::PresenceTextRange{e.node, lo, hi, lo == hi};
    }
    return out;
}

Presence wire_presence(const engine::Presence& p) {
    Presence out;
    const NodeId page = p.page.value_or(0);
    if (p.cursor) out.cursor = Cursor{page, p.cursor->x, p.cursor->y};
    out.selection = p.selection;
    if (p.viewport && p.viewport->valid)
        out.viewport = Viewport{page, p.viewport->x, p.viewport->y, p.viewport->width, p.viewport->height};
    if (p.editing_text) {
        const engine::PresenceTextRange& e = *p.editing_text;
        EditingText t{e.layer, e.end, std::nullopt};
        if (!e.empty) t.selection = std::pair{e.start, e.end};
        out.editing_text = t;
    }
    return out;
}

collab::ClientMessage session_message(const ClientMessage& m) {
    using R = collab::ClientMessage;
    return std::visit(
        base::Overloaded{
            [](const client::Join& j) -> R {
                collab::client::Hello h;
                h.token = j.token;
                h.file = j.file;
                h.name = j.name;
                h.color = j.color;
                if (j.resume)
                    h.resume = collab::client::Resume{j.resume->session, j.resume->seq, j.resume->client_id};
                h.features = j.client;
                h.protocol = j.protocol;
                return h;
            },
            [](const client::Changes& c) -> R {
                return collab::client::Batch{c.changes, c.batch_id, c.base};
            },
            [](const client::PresenceUpdate& p) -> R {
                return collab::client::PresenceUpdate{session_presence(p.presence)};
            },
            [](const client::Mark& s) -> R { return collab::client::Seen{s.value}; },
            [](const client::Ping&) -> R { return collab::client::Ping{}; },
            [](const client::SignalSend& s) -> R { return collab::client::SignalSend{s.signal}; },
            [](const auto&) -> R { return collab::client::Request{}; },
        },
        m);
}

std::optional<ServerMessage> wire_message(const collab::ServerMessage& m, const Presence* sent) {
    using R = std::optional<ServerMessage>;
    return std::visit(
        base::Overloaded{
            [](const collab::server::Welcome& w) -> R {
                return server::Welcome{w.session,
                                       w.client_id,
                                       w.seq,
                                       w.catch_up,
                                       w.processed,
                                       w.peers,
                                       w.access ? Access::view : Access::edit};
            },
            [](const collab::server::Changes& c) -> R { return server::Changes{c.accepted}; },
            [](const collab::server::Reject& r) -> R {
                return server::Reject{r.batch_id, r.reason, r.fixes};
            },
            [&](const collab::server::PresenceOf& p) -> R {
                if (sent) return server::PresenceOf{p.client_id, *sent};
                return server::PresenceOf{p.client_id, wire_of(p.presence)};
            },
            [](const collab::server::PeerJoined& p) -> R { return server::PeerJoined{p.peer}; },
            [](const collab::server::PeerLeft& p) -> R { return server::PeerLeft{p.client_id}; },
            [](const collab::server::Refused& r) -> R { return server::Refused{r.reason}; },
            [](const collab::server::Pong&) -> R { return server::Pong{}; },
            [](const collab::server::SignalFrom& s) -> R {
                return server::SignalFrom{s.client_id, s.signal};
            },
            [](const auto&) -> R { return std::nullopt; },
        },
        m);
}

std::optional<collab::ServerMessage> session_answer(ServerMessage m) {
    using R = std::optional<collab::ServerMessage>;
    return std::visit(
        base::Overloaded{
            [](server::Welcome& w) -> R {
                return collab::server::Welcome{w.session,
                                               w.client_id,
                                               w.seq,
                                               std::move(w.catch_up),
                                               std::move(w.processed),
                                               std::move(w.peers),
                                               w.access == Access::view};
            },
            [](server::Changes& c) -> R { return collab::server::Changes{std::move(c.accepted)}; },
            [](server::Reject& r) -> R {
                return collab::server::Reject{r.batch_id, std::move(r.reason), std::move(r.fixes)};
            },
            [](auto&) -> R { return std::nullopt; },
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
                return client::PresenceUpdate{wire_of(p.presence)};
            },
            [](const collab::client::Seen& s) -> R { return client::Mark{s.seq}; },
            [](const collab::client::Ping&) -> R { return client::Ping{}; },
            [](const collab::client::SignalSend& s) -> R { return client::SignalSend{s.signal}; },
            [](const collab::client::Request& r) -> R {
                // A report about the session's file travels on the session's connection.
                if (r.kind != "report" || !r.body.is_object()) return std::nullopt;
                auto reason = r.body.find("reason");
                if (reason == r.body.end() || !reason->is_string()) return std::nullopt;
                return client::Report{reason->get<std::string>()};
            },
            [](const auto&) -> R { return std::nullopt; },
        },
        m);
}

}  // namespace brendosta::collab_net
