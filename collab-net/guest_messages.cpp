#include "collab-net/guest_messages.h"

#include <cmath>

#include "base/overloaded.h"

namespace brendosta::collab_net {

engine::Presence engine_presence_from_wire(const Presence& p) {
    engine::Presence out;
    if (p.cursor) {
        out.page = p.cursor->page;
        out.cursor = geom::Point{p.cursor->x, p.cursor->y};
    }
    if (p.viewport) {
        const Viewport& v = *p.viewport;
        if (!out.page) out.page = v.page;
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

Presence wire_presence_from_engine(const engine::Presence& p) {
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

std::optional<collab::ServerMessage> document_message(const ServerMessage& m) {
    using R = std::optional<collab::ServerMessage>;
    return std::visit(base::Overloaded{
                          [](const server::Welcome& w) -> R {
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
                if (p.presence.cursor) w.cursor = Cursor{0, p.presence.cursor->x, p.presence.cursor->y};
                w.selection = p.presence.selection;
                if (p.presence.viewport) {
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
                auto reason = r.body.find("reason");
                if (reason == r.body.end() || !reason->is_string()) return std::nullopt;
                return client::Report{reason->get<std::string>()};
            },
            [](const auto&) -> R { return std::nullopt; },
        },
        m);
}

}  // namespace brendosta::collab_net
