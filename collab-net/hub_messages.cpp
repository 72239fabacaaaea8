/*
 * Converts presences between the wire's shape and the engine's, and sorts messages by whether they
 * belong to a session's document side. On the wire the cursor and the viewport each name a page,
 * while the engine keeps one page for the whole presence, so after a round trip both are on the
 * same page. The two filters look at a message's kind and not at its content.
 */
#include "collab-net/hub_messages.h"

#include <cmath>

#include "base/overloaded.h"

namespace brendosta::collab_net {

engine::Presence engine_presence(const Presence& p) {
    engine::Presence out;
    if (p.cursor) {
        out.page = p.cursor->page;
        out.cursor = geom::Point{p.cursor->x, p.cursor->y};
    }
    if (p.viewport) {
        // The cursor's page wins: a cursor on page 3 with a viewport on page 5 gives page 3.
        if (!out.page) out.page = p.viewport->page;
        const Viewport& v = *p.viewport;
        // A viewport with a non-finite value or no positive size is kept but marked invalid, and
        // wire_presence leaves it out.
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
        // Without a selection the caret stands for both ends: caret 4 gives 4 to 4, marked empty.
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
        // The range's end serves as the caret: 2 to 6 gives caret 6.
        EditingText t{e.layer, e.end, std::nullopt};
        if (!e.empty) t.selection = std::pair{e.start, e.end};
        out.editing_text = t;
    }
    return out;
}

std::optional<ServerMessage> session_answer(ServerMessage m) {
    if (std::holds_alternative<server::Welcome>(m) || std::holds_alternative<server::Changes>(m) ||
        std::holds_alternative<server::Reject>(m))
        return m;
    return std::nullopt;
}

bool travels_in_session(const ClientMessage& m) {
    // A kind without a line of its own falls to the generic case, so a new one stays off sessions
    // until it is named here.
    return std::visit(base::Overloaded{
                          [](const client::Changes&) { return true; },
                          [](const client::PresenceUpdate&) { return true; },
                          [](const client::Mark&) { return true; },
                          [](const client::Ping&) { return true; },
                          [](const client::SignalSend&) { return true; },
                          // A report about the session's file travels on the session's connection.
                          [](const client::Report&) { return true; },
                          [](const auto&) { return false; },
                      },
                      m);
}

}  // namespace brendosta::collab_net
