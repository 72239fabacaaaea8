/*
 * Carries pointers both ways between this canvas and the live session. report_live_cursor turns
 * the own window pointer into page coordinates, stores it in the live entry and then publishes
 * presence; following_banner draws the others from the presence received. The overlay gathers the
 * pointers while it draws the outlines and paints them last, so they lie above the outlines and
 * the following frame. Shown positions, chat times and the last frame time live in
 * app.live_people, and outlines in a cache keyed by client id. Glided positions are kept in page
 * coordinates, so a pan or zoom moves them with the canvas.
 */
#include "ui/panels/live/peer_cursors.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "engine/keys/key_chords.h"
#include "engine/live/live.h"
#include "engine/live/presence.h"
#include "model/node.h"
#include "ui/canvas/canvas_overlay.h"
#include "ui/panels/live/people_session.h"
#include "ui/state/app_state.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

using ui_support::Colour;
using ui_support::FontFamily;
using ui_support::Point;
using ui_support::Rect;

namespace {

// Ends the walk up the parents even if the links form a loop, which would otherwise hang the
// frame.
constexpr std::size_t kMaxPageWalk = 9999;

// Keeps divisions by the zoom finite: zero or a negative zoom becomes 1e-9.
double safe_zoom(double z) {
    return std::max(z, 1e-9);
}

// The page the layer lies on, none past the walk's bound or for a layer that is missing.
std::optional<model::NodeId> page_of(const model::Document& doc, model::NodeId id) {
    const model::Node* n = doc.nodes.find(id);
    for (std::size_t step = 0; n && step <= kMaxPageWalk; ++step) {
        if (model::is_kind<model::Page>(n->kind)) return n->id;
        n = n->parent ? doc.nodes.find(*n->parent) : nullptr;
    }
    return std::nullopt;
}

void repaint_after(AppState& app, double seconds) {
    if (!app.toolkit) return;
    if (seconds <= 0)
        app.toolkit->request_repaint(0);
    else
        app.toolkit->request_repaint_after(0, seconds);
}

// The screen outlines of one person's selection, kept while the document, the view and the selection
// stay as they were: the walks to the page and the transforms of up to 500 layers per person are not
// made again every frame. The document is held, so its quads never serve another one. UI thread only.
struct PeopleOutlines {
    engine::Snapshot document;
    std::array<double, 5> view{};  // centre x, centre y, zoom, width, height
    std::array<float, 2> origin{};
    model::NodeId page = 0;
    std::vector<model::NodeId> selection;
    std::vector<std::array<Point, 4>> quads;
};
// Entries are made on first use and erased by following_banner. A std::map keeps its elements in
// place, so a reference to one person's entry stays valid while others are added.
std::map<std::uint32_t, PeopleOutlines>& outline_cache() {
    static std::map<std::uint32_t, PeopleOutlines> cache;
    return cache;
}

// The name is a view into the live entry's people, so an item must not outlive the overlay call
// that gathered it.
struct CursorItem {
    std::string_view name;
    std::uint32_t client = 0;
    Colour colour;
    geom::Point target;
};

}  // namespace

namespace {

// The own pointer into the entry when it changed; whether anything was written.
void write_own_cursor(AppState& app, engine::LiveEntry& entry, std::optional<ScreenPoint> pointer) {
    PeopleLiveState& st = app.live_people;
    const auto& c = app.canvas_rect;
    // The canvas edges count as inside. A pointer that is absent or beyond them falls through to
    // the clearing below.
    if (pointer && pointer->x >= c[0] && pointer->x <= c[2] && pointer->y >= c[1] && pointer->y <= c[3]) {
        geom::Point page{0, 0};
        if (const engine::DocumentTab* tab = active_tab(app)) {
            const engine::ViewState& v = tab->view;
            const double z = safe_zoom(v.zoom);
            // The view centre lies in the middle of the canvas, so half the view's size in page
            // units leads back to its top-left corner, and the pointer's offset is added from
            // there. With centre 100, width 800, zoom 2 and a pointer 200 right of the canvas
            // edge: 100 - 200 + 100 = 0.
            page = {v.center_x - v.width / (2 * z) + (static_cast<double>(pointer->x) - c[0]) / z,
                    v.center_y - v.height / (2 * z) + (static_cast<double>(pointer->y) - c[1]) / z};
        }
        // The comparison is with the remembered position, not with the entry, so own_cursor has to
        // be reset whenever the entry may not hold it.
        if (st.own_cursor && st.own_cursor->x == page.x && st.own_cursor->y == page.y) return;
        st.own_cursor = page;
        entry.local_pointer = page;
        return;
    }
    if (st.own_cursor) {
        st.own_cursor.reset();
        entry.local_pointer.reset();
    }
}

}  // namespace

void report_live_cursor(AppState& app, std::optional<ScreenPoint> pointer) {
    PeopleLiveState& st = app.live_people;
    const std::uint64_t session = people_session_id(app.session);
    // A new session starts without any memory of the last one. own_cursor matters most: if it
    // stayed, a pointer that had not moved would look unchanged and would not be written into the
    // new session's entry.
    if (session != st.cursor_session) {
        st.cursor_session = session;
        st.cursors_shown.clear();
        st.chat_seen.clear();
        st.cursor_chat.reset();
        st.own_cursor.reset();
        // An unsent report was about the session left.
        app.live_share.report_draft.reset();
    }
    // Session 0 stands for no session. Any other id must have an entry, since at() throws for a
    // missing one.
    engine::LiveEntry* entry = session ? &app.session.live.entries.at(session) : nullptr;
    // Outside the live state nothing is published, and forgetting the position makes the first
    // live frame write it again.
    if (!entry || entry->state != engine::LiveConnection::live) {
        st.own_cursor.reset();
        return;
    }
    write_own_cursor(app, *entry, pointer);
    // The session sends this tab's presence (pointer, selection, view) when it changed since the last.
    engine::publish_presence(app.session, session);
}

ChatBubbleLayout chat_bubble_layout(ui_support::GalleyCache* galleys, float ppp, float x, float y,
                                    std::optional<std::string_view> name, std::string_view message,
                                    Colour colour, double opacity) {
    ChatBubbleLayout l;
    l.ink = with_opacity(contrast_text_colour(colour), opacity);
    l.name_ink = with_opacity(l.ink, 0.8);
    l.fill = with_opacity(colour, opacity);
    if (galleys) {
        if (!message.empty()) l.message = galleys->get(message, kChatFontSize, l.ink, kChatWrapWidth, ppp);
        if (name && !name->empty())
            l.name = galleys->get(*name, 10, l.name_ink, 0, ppp, FontFamily::semibold);
    }
    // A text that is empty, or any text when there is no galley cache, counts as zero in size, and
    // the bubble shrinks to its padding.
    const float mw = l.message ? l.message->width : 0, mh = l.message ? l.message->height : 0;
    const float nw = l.name ? l.name->width : 0, nh = l.name ? l.name->height : 0;
    const bool named = name.has_value();
    // The wider text sets the width, with 10 of padding on each side; the height has 6 above and
    // below, plus the name line and a gap of 2. A message of 100 by 15 under a name of 40 by 12
    // gives 120 by 41, with the message starting 14 below the name.
    const float w = std::max(mw, nw) + 20;
    const float h = mh + 12 + (named ? nh + 2 : 0);
    l.rect = {x + 12, y + 16, x + 12 + w, y + 16 + h};
    l.name_at = {x + 22, y + 22};
    l.message_at = named ? Point{x + 22, y + 22 + nh + 2} : Point{x + 22, y + 22};
    return l;
}

void paint_chat_bubble(const PersonPaint& p, float x, float y, std::optional<std::string_view> name,
                       std::string_view message, Colour colour, double opacity) {
    const ChatBubbleLayout l = chat_bubble_layout(p.galleys, p.ppp, x, y, name, message, colour, opacity);
    // A fully transparent bubble is dropped here, before its outline is built.
    if (l.fill.a == 0) return;
    const std::vector<Point> outline = rounded_rect_points(l.rect, 2, 14, 14, 14);
    p.painter.fill_convex(outline, l.fill);
    if (l.name) p.painter.galley(l.name, l.name_at, l.name_ink);
    if (l.message) p.painter.galley(l.message, l.message_at, l.ink);
}

ChatFade chat_fade(double age, bool animations) {
    if (age < kChatShownSeconds) return {1.0f, kChatShownSeconds - age};
    if (age < kChatGoneSeconds) {
        if (!animations) return {1.0f, kChatGoneSeconds - age};
        // This reaches zero exactly at kChatGoneSeconds because the two limits lie one second
        // apart; a different distance would need a division by it.
        const float opacity = static_cast<float>(1 - (age - kChatShownSeconds));
        return {opacity > 0 ? std::optional<float>(opacity) : std::nullopt, 0.0};
    }
    return {};
}

std::string following_text(std::string_view name) {
    return tr_format("Following {name} · {key} to stop",
                     {{"name", std::string(name)}, {"key", engine::format_shortcut("Escape", true)}});
}

void following_banner(AppState& app, const PersonPaint& p, ScreenRect canvas, double now) {
    PeopleLiveState& st = app.live_people;
    const engine::LiveEntry& e = people_entry(app.session);
    if (e.people.empty()) {
        // With nobody left, all memory of others goes, including the documents that the outline
        // cache holds.
        st.cursors_shown.clear();
        st.chat_seen.clear();
        outline_cache().clear();
        return;
    }
    // When each message first showed.
    for (auto it = st.chat_seen.begin(); it != st.chat_seen.end();) {
        const auto chat = e.peer_chats.find(it->first);
        // A chat that was withdrawn or emptied loses its time, so the same words sent again later
        // count as a new message and get their full time on screen.
        it = chat == e.peer_chats.end() || chat->second.empty() ? st.chat_seen.erase(it) : std::next(it);
    }
    for (const auto& [client, text] : e.peer_chats) {
        if (text.empty()) continue;
        // try_emplace leaves a known client's time alone, so the age keeps growing from frame to
        // frame; only a different text restarts it.
        auto [it, fresh] = st.chat_seen.try_emplace(client, PeopleChatSeen{text, now});
        if (!fresh && it->second.text != text) it->second = {text, now};
    }
    const engine::DocumentTab* tab = active_tab(app);
    // Stands after the chat bookkeeping, so messages go on ageing while no tab is active.
    if (!tab) return;
    const engine::Snapshot& snapshot = engine::effective_snapshot(*tab);
    const engine::ViewState& view = tab->view;
    const bool syncing = people_tab_syncing(app.session);
    const ScreenPoint origin{canvas.left, canvas.top};

    std::vector<CursorItem> cursors;
    for (const auto& [client, person] : e.people) {
        if (!person.presence) continue;
        const engine::Presence& presence = *person.presence;
        const ui_support::Colour colour = person_colour(e, client);
        if (syncing && snapshot && presence.page == tab->page) {
            const std::size_t n = std::min(presence.selection.size(), kMaxOutlinedPerPerson);
            // The first access creates an entry without a document, which cannot equal the
            // snapshot tested above, so its outlines are built at once.
            PeopleOutlines& cache = outline_cache()[client];
            const std::array<double, 5> v = {view.center_x, view.center_y, view.zoom, view.width,
                                             view.height};
            // The quads are in screen coordinates, which is why the view and the canvas origin are
            // compared along with the document, the page and the selection. Only the first 500
            // selected layers count, so a change beyond them rebuilds nothing.
            const bool same =
                cache.document == snapshot && cache.view == v &&
                cache.origin == std::array<float, 2>{origin.x, origin.y} && cache.page == tab->page &&
                std::equal(cache.selection.begin(), cache.selection.end(), presence.selection.begin(),
                           presence.selection.begin() + static_cast<std::ptrdiff_t>(n)) &&
                cache.selection.size() == n;
            if (!same) {
                cache = {snapshot, v, {origin.x, origin.y}, tab->page, {}, {}};
                cache.selection.assign(presence.selection.begin(),
                                       presence.selection.begin() + static_cast<std::ptrdiff_t>(n));
                for (const model::NodeId id : cache.selection) {
                    // A layer on another page or without a quad gives no outline but stays in the
                    // stored selection; if it were dropped there, the comparison would fail and
                    // rebuild on every frame.
                    if (page_of(*snapshot, id) != tab->page) continue;
                    const auto quad = node_screen_quad(app, *snapshot, id, origin);
                    if (!quad) continue;
                    cache.quads.push_back(
                        {Point{(*quad)[0].x, (*quad)[0].y}, Point{(*quad)[1].x, (*quad)[1].y},
                         Point{(*quad)[2].x, (*quad)[2].y}, Point{(*quad)[3].x, (*quad)[3].y}});
                }
            }
            for (const auto& q : cache.quads)
                p.painter.polyline(q, colour, 1.5f, true);
        }
        // Without syncing the page is not compared, so the pointer is shown whichever page the
        // other person reports.
        if (presence.cursor && view.multiplayer_cursors && (!syncing || presence.page == tab->page))
            cursors.push_back({person.name, client, colour, *presence.cursor});
    }

    // People who have left lose their outlines, which also releases the document held with them.
    std::erase_if(outline_cache(), [&](const auto& kv) { return !e.people.contains(kv.first); });

    // If the followed client is no longer among the people, neither frame nor banner is drawn.
    if (e.followed)
        if (const auto who = person_of(e, *e.followed)) {
            const Rect frame{canvas.left + 1, canvas.top + 1, canvas.right - 1, canvas.bottom - 1};
            p.painter.stroke_rect(frame, who->colour, 0, 2);
            const Colour ink = contrast_text_colour(who->colour);
            const std::string text = following_text(who->name);
            const auto g =
                p.galleys ? p.galleys->get(text, 11, ink, 0, p.ppp, FontFamily::semibold) : nullptr;
            const float w = (g ? g->width : 0) + 16, h = (g ? g->height : 0) + 6;
            // Centred across the canvas and 2 below its top edge. On a canvas from 0 to 1000 a
            // text 84 wide makes a banner of 100 that starts at 450.
            const float x0 = (canvas.left + canvas.right - w) / 2, y0 = canvas.top + 2;
            const Rect banner{x0, y0, x0 + w, y0 + h};
            p.painter.fill_convex(rounded_rect_points(banner, 0, 0, 6, 6), who->colour);
            if (g) p.painter.galley(g, {x0 + 8, y0 + 3}, ink);
        }

    const bool reduced = motion_reduced(app);
    const double dt = now - st.last_overlay_time;
    st.last_overlay_time = now;
    // The share of the remaining way covered in this frame. It depends on elapsed time, so the
    // glide is equally fast at any frame rate: about 0.27 after 16 ms. Time is held between 0 and
    // 0.1 s, so a clock that steps back moves nothing and a long pause covers at most about 0.86.
    // Reduced motion gives 1, a direct jump.
    const double f = reduced ? 1.0 : 1.0 - std::exp(-20.0 * std::min(std::max(dt, 0.0), 0.1));
    const double z = safe_zoom(view.zoom);
    std::map<std::uint32_t, geom::Point> shown;
    bool moving = false;
    std::optional<double> next_change;
    for (const CursorItem& c : cursors) {
        const auto before = st.cursors_shown.find(c.client);
        // A pointer not shown in the last frame starts at its target instead of gliding in from
        // elsewhere.
        const geom::Point previous = before == st.cursors_shown.end() ? c.target : before->second;
        geom::Point at{previous.x + (c.target.x - previous.x) * f,
                       previous.y + (c.target.y - previous.y) * f};
        // The distance is measured on screen, so the zoom counts. Below half a unit the pointer
        // snaps to its target; an exponential approach alone would keep falling short and ask for
        // repaints long after any visible movement.
        if (std::hypot(z * (c.target.x - at.x), z * (c.target.y - at.y)) < 0.5)
            at = c.target;
        else
            moving = true;
        shown[c.client] = at;
        const ScreenPoint s = doc_to_screen(view, origin, PagePoint{at.x, at.y});
        paint_remote_cursor(p, s.x, s.y, c.colour);
        std::optional<float> opacity;
        if (const auto seen = st.chat_seen.find(c.client); seen != st.chat_seen.end()) {
            const ChatFade fade = chat_fade(now - seen->second.since, !reduced);
            opacity = fade.opacity;
            // The earliest change among all bubbles decides when the next frame is due.
            if (fade.repaint_after)
                next_change = std::min(next_change.value_or(*fade.repaint_after), *fade.repaint_after);
            if (opacity)
                paint_chat_bubble(p, s.x, s.y, std::string_view(c.name), seen->second.text, c.colour,
                                  *opacity);
        }
        // The name tag takes the bubble's place when there is no message or it has faded out; a
        // visible bubble already carries the name.
        if (!opacity) paint_name_tag(p, s.x + 12, s.y + 16, {}, c.name, c.colour);
    }
    // Replaced as a whole, so a pointer hidden in this frame is forgotten and later reappears at
    // its target.
    st.cursors_shown = std::move(shown);
    // A glide needs the very next frame, which overrides any later time a bubble asked for.
    if (moving) next_change = 0;
    if (next_change) repaint_after(app, *next_change);
}

}  // namespace brendosta::ui
