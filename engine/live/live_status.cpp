/*
 * Describes live sessions as JSON. The status call picks the entry of the current tab, or the
 * local one if that tab has none, and the descriptor turns the entry into one object, drawing on
 * the helpers for people, presence, sharing and the list of all entries. The session state is read
 * and never changed. Values that do not apply are mostly written as null instead of being left
 * out, so a reader can count on the keys. Several values have more than one source, and the order
 * in which the sources are tried decides which one wins.
 */
#include "engine/live/live_status.h"

#include <cmath>

#include "collab/join_codes.h"
#include "engine/live/live.h"
#include "engine/session.h"
#include "engine/values/json_values.h"
#include "model/tree.h"

namespace brendosta::engine {

namespace {

// The end of the range stands in for the caret, so start 3 and end 7 give caret 7 and selection
// [3, 7]. An empty range has a null selection. The layer name is null without a document or when
// the node is not in it, while the id is written regardless.
json::Json editing_object(const PresenceTextRange& e, const model::Document* document) {
    json::Json o = json::Json::object();
    o["caret"] = json::json_uint(e.end);
    json::Json layer = nullptr;
    if (document != nullptr) {
        if (auto node = model::node_by_id(*document, e.layer)) layer = node->name;
    }
    o["layer"] = std::move(layer);
    o["node"] = json::json_uint(e.layer);
    if (!e.empty) {
        json::Json sel = json::Json::array();
        sel.push_back(json::json_uint(e.start));
        sel.push_back(json::json_uint(e.end));
        o["selection"] = std::move(sel);
    } else {
        o["selection"] = nullptr;
    }
    return o;
}

bool secret_parameter(std::string_view param) {
    // Without a '=' the whole parameter is taken as the name, so a bare "token" counts too. The
    // match is exact, including case.
    std::string_view name = param.substr(0, param.find('='));
    return name == "token" || name == "key";
}

}  // namespace

// A null pointer, meaning nothing is known of the person's presence, becomes JSON null rather than
// an object of nulls.
json::Json presence_to_json(const Presence* presence) {
    if (presence == nullptr) return nullptr;
    json::Json o = json::Json::object();
    // Points and rectangles carry their page: without one they cannot be placed and read as null.
    const std::optional<NodeId> page = presence->page;
    o["cursor"] = presence->cursor && page
                      ? page_point_to_json(*page, presence->cursor->x, presence->cursor->y)
                      : json::Json(nullptr);
    if (presence->editing_text) {
        json::Json e = editing_object(*presence->editing_text, nullptr);
        e.erase("layer");  // the record names the layer by id only
        o["editing_text"] = std::move(e);
    } else {
        o["editing_text"] = nullptr;
    }
    json::Json sel = json::Json::array();
    for (model::NodeId id : presence->selection)
        sel.push_back(json::json_uint(id));
    o["selection"] = std::move(sel);
    // Three things must hold for a rectangle to be written: there is a viewport, it is marked
    // valid, and the page is known.
    const auto& vp = presence->viewport;
    o["viewport"] = vp && vp->valid && page ? page_rect_to_json(*page, vp->x, vp->y, vp->width, vp->height)
                                            : json::Json(nullptr);
    return o;
}

json::Json page_entry_to_value(NodeId id, std::string_view name) {
    json::Json o = json::Json::object();
    o["id"] = json::json_uint(id);
    o["name"] = std::string(name);
    return o;
}

std::string_view live_role_name(LiveRole role) {
    return role == LiveRole::host ? "host" : "guest";
}

// One object per entry in `people`, in ascending order of client id because the map is sorted.
// Presence and chat are joined on by the same id; entries there for someone not in `people` are
// left out. `document` may be null and serves to name the layer being edited.
json::Json live_peer_entries(const std::map<std::uint32_t, Person>& people,
                             const std::map<std::uint32_t, Presence>& presence,
                             const std::map<std::uint32_t, std::string>& chat,
                             const model::Document* document) {
    json::Json out = json::Json::array();
    for (const auto& [id, person] : people) {
        const Presence* p = nullptr;
        if (auto it = presence.find(id); it != presence.end()) p = &it->second;
        json::Json o = json::Json::object();
        auto said = chat.find(id);
        o["chat"] = said != chat.end() ? json::Json(said->second) : json::Json(nullptr);
        o["color"] = person.color;
        o["editing"] =
            p && p->editing_text ? editing_object(*p->editing_text, document) : json::Json(nullptr);
        o["id"] = json::json_uint(person.client_id);
        o["name"] = person.name;
        o["presence"] = presence_to_json(p);
        out.push_back(std::move(o));
    }
    return out;
}

std::string link_without_secrets(std::string_view link) {
    std::size_t q = link.find('?');
    if (q == std::string_view::npos) return std::string(link);
    std::string out(link.substr(0, q));
    std::string_view query = link.substr(q + 1);
    // Split off before the parameters are read; otherwise the fragment would count as part of the
    // last parameter and vanish with it if that one is dropped.
    std::string_view fragment;
    if (auto hash = query.find('#'); hash != std::string_view::npos) {
        fragment = query.substr(hash);
        query = query.substr(0, hash);
    }
    bool first = true;
    while (true) {
        std::size_t amp = query.find('&');
        std::string_view param = query.substr(0, amp);
        if (!secret_parameter(param)) {
            // The '?' is written with the first parameter kept, not the first one seen, so a link
            // whose parameters are all dropped ends without a stray '?'.
            out += first ? '?' : '&';
            out += param;
            first = false;
        }
        // With no '&' left, the parameter just handled was the last one; npos must not reach the
        // remove_prefix below.
        if (amp == std::string_view::npos) break;
        query.remove_prefix(amp + 1);
    }
    out += fragment;
    return out;
}

// One object per row, in ascending order of the map key. `with_link_tokens` decides whether invite
// links are written whole or without their secret parameters.
json::Json live_session_entries(const Session& session,
                                const std::map<std::uint64_t, LiveSessionEntry>& entries,
                                bool with_link_tokens) {
    json::Json out = json::Json::array();
    for (const auto& [key, e] : entries) {
        json::Json o = json::Json::object();
        json::Json document = nullptr;
        // Tabs are stored by id but reported by position in the tab list, which shifts as tabs
        // open and close. A row whose tab is no longer in the list gets null.
        if (e.tab) {
            for (std::size_t i = 0; i < session.tabs.size(); ++i) {
                if (session.tabs[i].id == *e.tab) {
                    document = json::json_uint(i);
                    break;
                }
            }
        }
        o["document"] = std::move(document);
        o["fileName"] = e.link ? json::Json(e.link->file_name) : json::Json(nullptr);
        o["link"] = e.link ? json::Json(with_link_tokens ? e.link->invite_link
                                                         : link_without_secrets(e.link->invite_link))
                           : json::Json(nullptr);
        o["peers"] = json::json_uint(e.peers);
        o["reason"] = e.state == LiveState::failed ? json::Json(e.reason) : json::Json(nullptr);
        o["role"] = e.link ? json::Json(e.link->hosting ? "host" : "guest") : json::Json(nullptr);
        o["session"] = json::json_uint(e.session);
        // The state's numeric value indexes the name table, so the two must keep the same order.
        o["status"] = std::string(kLiveStateNames[static_cast<std::size_t>(e.state)]);
        out.push_back(std::move(o));
    }
    return out;
}

namespace {

// A stored code that no longer reads as a join code is reported as none, never as an error.
json::Json join_code_value(const std::optional<SharedLink>& link) {
    if (!link || !link->code) return nullptr;
    auto code = collab::decode_join_code(*link->code);
    if (!code) return nullptr;
    // Written from the decoded value, so the output does not depend on how the stored code was
    // spelled.
    return collab::format_join_code(*code);
}

// Describes the text edit in the user's own tab, or null if there is none. The anchor may lie on
// either side of the caret: anchor 9 and caret 4 give the range 4 to 9.
json::Json editing_of(const DocumentTab* tab) {
    if (tab == nullptr || !tab->text_edit) return nullptr;
    const TextEditState& t = *tab->text_edit;
    PresenceTextRange range;
    range.layer = t.node;
    range.start = std::min(t.caret, t.anchor);
    range.end = std::max(t.caret, t.anchor);
    range.empty = t.caret == t.anchor;
    json::Json o = editing_object(range, tab->document.get());
    // editing_object put the end of the range here, 9 in that example; the real caret, 4, replaces
    // it.
    o["caret"] = json::json_uint(t.caret);
    return o;
}

// Condenses an entry into a row for the session list. The connection is preferred; without one,
// the description still supplies role and file name, but the invite link stays at its default.
// With neither, the row has no link, and file name, link and role come out as null.
LiveSessionEntry row_of(const LiveEntry& e, std::uint64_t id) {
    LiveSessionEntry row;
    row.session = id;
    row.tab = e.shared_tab;
    row.state = e.state;
    row.reason = e.reason;
    if (e.connection) {
        LiveLinkDescription link;
        link.hosting = e.connection->role == LiveRole::host;
        link.file_name = e.connection->file_name;
        link.invite_link = e.connection->invite_link;
        row.link = std::move(link);
    } else if (e.description) {
        LiveLinkDescription link;
        link.hosting = e.description->role == LiveRole::host;
        link.file_name = e.description->name;
        row.link = std::move(link);
    }
    row.peers = e.people.size();
    return row;
}

// An entry without a shared tab is not read-only. Otherwise any reason that blocks editing in that
// tab counts, whatever its cause.
bool read_only(const Session& s, const LiveEntry& entry) {
    if (!entry.shared_tab) return false;
    return edit_block_reason_for_tab(s, *entry.shared_tab).has_value();
}

}  // namespace

json::Json host_info_json(const HostInfo& info) {
    json::Json o = json::Json::object();
    o["expires"] = info.expires ? json::json_uint(*info.expires) : json::Json(nullptr);
    // Zero seconds is reported as null, not as zero days.
    if (info.idle_secs == 0) {
        o["idleDays"] = nullptr;
    } else {
        const double days = static_cast<double>(info.idle_secs) / 86400.0;
        // Rounded to two decimals: 129600 seconds give 1.5 days, and 100000 seconds give 1.157 and
        // so 1.16.
        o["idleDays"] = json::json_f64(std::round(days * 100.0) / 100.0);
    }
    o["maxFileMb"] = json::json_uint(info.max_file_mb);
    o["open"] = info.open;
    o["operator"] = info.operator_name;
    o["terms"] = info.terms;
    return o;
}

// Builds the full status object for one entry. `entry_id` is empty for the local entry, and both
// an empty id and 0 are written as a null session.
json::Json live_session_descriptor(const Session& session, const LiveEntry& entry,
                                   std::optional<std::uint64_t> entry_id) {
    // Reconnecting counts as connected, so role, own id and file name can still be filled from the
    // stored description and identity while the link is being restored.
    const bool connected = entry.state == LiveConnection::live || entry.state == LiveConnection::reconnecting;
    const std::optional<std::size_t> index = entry_tab_index(session, entry);
    const DocumentTab* tab = index ? &session.tabs[*index] : nullptr;
    const ConnectionInfo* conn = entry.connection ? &*entry.connection : nullptr;
    json::Json o = json::Json::object();
    o["available"] = session.live.link != nullptr;
    o["canHost"] = session.live.link != nullptr && session.live.link->can_host();
    o["session"] = entry_id && *entry_id != 0 ? json::json_uint(*entry_id) : json::Json(nullptr);
    o["status"] = std::string(kLiveConnectionNames[static_cast<std::size_t>(entry.state)]);
    o["reason"] = entry.state == LiveConnection::failed ? json::Json(entry.reason) : json::Json(nullptr);
    o["attempt"] =
        entry.state == LiveConnection::reconnecting ? json::json_uint(entry.attempt) : json::Json(nullptr);
    // The connection's role wins; the description is consulted only while connected, so a leftover
    // one does not give an ended session a role.
    json::Json role = nullptr;
    if (conn)
        role = std::string(live_role_name(conn->role));
    else if (connected && entry.description)
        role = std::string(live_role_name(entry.description->role));
    o["role"] = std::move(role);
    // Later sources override earlier ones: the connection's id, then the stored identity if there
    // is no connection, and finally the id in the guest's collaboration state once it has joined.
    json::Json me = nullptr;
    if (conn) me = json::json_uint(conn->client_id);
    if (connected && !conn && entry.identity) me = json::json_uint(entry.identity->client);
    if (connected && entry.guest && entry.guest->collab.joined)
        me = json::json_uint(entry.guest->collab.client_id);
    o["me"] = std::move(me);
    // Takes a pointer to a string member, so the five text fields below share one rule: null
    // without a connection.
    auto text_of = [&](const std::string ConnectionInfo::*field) {
        return conn ? json::Json(conn->*field) : json::Json(nullptr);
    };
    o["name"] = text_of(&ConnectionInfo::name);
    o["color"] = text_of(&ConnectionInfo::color);
    o["link"] = text_of(&ConnectionInfo::invite_link);
    o["url"] = text_of(&ConnectionInfo::url);
    o["address"] = text_of(&ConnectionInfo::address);
    if (conn) {
        json::Json pages = json::Json::array();
        for (const PageEntry& p : conn->pages)
            pages.push_back(page_entry_to_value(p.id, p.name));
        o["pages"] = std::move(pages);
        o["network"] = conn->network;
    } else {
        o["pages"] = nullptr;
        o["network"] = nullptr;
    }
    o["hosting"] = entry.hosting ? host_info_json(*entry.hosting) : json::Json(nullptr);
    if (conn)
        o["fileName"] = conn->file_name;
    else
        o["fileName"] =
            connected && entry.description ? json::Json(entry.description->name) : json::Json(nullptr);
    // A guest entry's own view-only flag takes precedence over the access recorded in the
    // connection. With neither, access stays null.
    json::Json access = nullptr;
    if (entry.guest)
        access = entry.guest->view_only ? "view" : "edit";
    else if (conn)
        access = conn->access == LinkAccess::view ? "view" : "edit";
    o["access"] = std::move(access);
    o["readOnly"] = read_only(session, entry);

    json::Json published = nullptr;
    if (entry.published) {
        const PublishedFile& p = *entry.published;
        published = json::Json::object();
        published["server"] = std::string(server_without_query(p.server));
        published["file"] = p.file;
        published["name"] = p.name;
        published["edit"] = p.edit;
        published["view"] = p.view;
        published["owner"] = p.owner ? json::Json(*p.owner) : json::Json(nullptr);
        published["expires"] = p.expires ? json::json_uint(*p.expires) : json::Json(nullptr);
    }
    o["published"] = std::move(published);

    json::Json share = nullptr;
    json::Json code = nullptr;
    const FileSharing* sharing = entry_sharing(entry);
    if (sharing) {
        // Sharing settings can exist before anything has been shared. Then "shared" is false and
        // the codes and links are null, while "via" and "access" are still reported. Once shared,
        // the edit link is there but the view link may be missing.
        const std::optional<Shared>& links = sharing->shared;
        const bool view = sharing->access == LinkAccess::view;
        share = json::Json::object();
        share["via"] = sharing->via == ShareVia::online ? "online" : "local";
        share["access"] = view ? "view" : "edit";
        share["shared"] = links.has_value();
        share["editCode"] = links ? join_code_value(links->edit) : json::Json(nullptr);
        share["viewCode"] = links ? join_code_value(links->view) : json::Json(nullptr);
        share["editLink"] =
            links && !links->edit.link.empty() ? json::Json(links->edit.link) : json::Json(nullptr);
        share["viewLink"] = links && links->view && !links->view->link.empty() ? json::Json(links->view->link)
                                                                               : json::Json(nullptr);
        // The single code repeats the one matching the chosen access, so with view access it
        // equals "viewCode".
        if (links) code = view ? join_code_value(links->view) : join_code_value(links->edit);
    }
    o["share"] = std::move(share);
    o["code"] = std::move(code);

    o["follow"] = entry.followed ? json::json_uint(*entry.followed) : json::Json(nullptr);
    o["signals"] = entry.host_supports_signals;
    o["chat"] = entry.chat;
    // The names cross over here: "spotlight" carries the number held in `spotlighting`, and
    // "spotlighting" carries the field `spotlight`.
    o["spotlight"] = entry.spotlighting ? json::json_uint(*entry.spotlighting) : json::Json(nullptr);
    o["spotlighting"] = entry.spotlight;
    o["syncing"] = entry.guest.has_value();
    o["document"] = index ? json::json_uint(*index) : json::Json(nullptr);
    o["editing"] = editing_of(tab);

    // Splits the entry's people into the two maps live_peer_entries expects. People without
    // presence get no entry in the second map, which turns into a null presence in the output.
    std::map<std::uint32_t, Person> people;
    std::map<std::uint32_t, Presence> presence;
    for (const auto& [id, p] : entry.people) {
        Person person{id, p.name, ""};
        if (auto c = entry.peer_colors.find(id); c != entry.peer_colors.end()) person.color = c->second;
        // The guest's collaboration state is a fallback for people with no color recorded in
        // peer_colors. If that has none either, the color stays an empty string.
        if (entry.guest && person.color.empty()) {
            if (auto peer = entry.guest->collab.peers.find(id); peer != entry.guest->collab.peers.end())
                person.color = peer->second.color;
        }
        people.emplace(id, std::move(person));
        if (p.presence) presence.emplace(id, *p.presence);
    }
    o["peers"] = live_peer_entries(people, presence, entry.peer_chats, tab ? tab->document.get() : nullptr);

    // Lists all entries in the session's map, so one that is described above and stored there
    // appears again as a row. Passing false strips the secret parameters from the listed links.
    std::map<std::uint64_t, LiveSessionEntry> rows;
    for (const auto& [id, e] : session.live.entries)
        rows.emplace(id, row_of(e, id));
    o["sessions"] = live_session_entries(session, rows, false);
    return o;
}

// Without a current tab the lookup gets an empty id. An id it returns must be a key of `entries`,
// as `at` throws otherwise. When it finds nothing, the local entry is described with a null
// session.
json::Json collab_status(const Session& s) {
    std::optional<std::uint64_t> tab;
    if (auto t = current_tab(s)) tab = (*t)->id;
    if (auto id = live_session_for_tab(s.live, tab))
        return live_session_descriptor(s, s.live.entries.at(*id), id);
    return live_session_descriptor(s, s.live.local, std::nullopt);
}

}  // namespace brendosta::engine
