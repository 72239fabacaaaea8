/*
 * Runs a live session hosted by an app, one event at a time: `hub_step` changes the `HubState`,
 * handlers queue their answers in its outbox, and `flush_outbox` hands them to the writers and the
 * host's inbox. Broadcasts are appended once to a file's log, while frames for one client go to
 * that connection's own queue. The state is changed without a lock here, so calls must not
 * overlap. `generation` has to rise whenever members, connections or subscriptions change, because
 * the cached fan-out lists hold raw pointers into the connection table. `new_hub_state` comes
 * first and `hub_finish` last.
 */
#include "collab-net/hub.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "base/overloaded.h"
#include "base/unicode.h"
#include "collab-net/hub_messages.h"
#include "collab-net/join.h"
#include "collab-net/wire.h"

namespace brendosta::collab_net {

namespace {

using base::LogLevel;

constexpr std::string_view kSayHello = "say hello first";
constexpr std::string_view kOtherSession = "this invite is for another file or an earlier session";
constexpr std::string_view kNoFilesToManage = "this session is hosted by an app: it has no files to manage";

// Stops at the top instead of wrapping, so a huge sum still compares as over a limit: UINT64_MAX -
// 1 plus 5 gives UINT64_MAX, not 3.
std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) {
    return a > UINT64_MAX - b ? UINT64_MAX : a + b;
}

void info(const HubState& s, std::string_view line) {
    write_log(s.log, LogLevel::Info, kHubLog, line);
}

// Built from the canonical form, as `ip_text` is, so that a stored key and the logged address
// agree. A v4 key fills 4 bytes and leaves the rest zero, which keeps equal addresses equal as
// keys.
AddressKeyBytes address_key(const platform::IpAddress& ip) {
    const platform::IpAddress c = ip.canonical();
    AddressKeyBytes key{c.v6, {}};
    const std::size_t n = c.v6 ? 16 : 4;
    std::copy_n(c.bytes.begin(), n, key.second.begin());
    return key;
}

std::string ip_text(const platform::IpAddress& ip) {
    return platform::ip_address_text(ip.canonical());
}

// The host's file and client id, but only while that file exists and has an inbox for the host.
// Without them, the host's own events are ignored.
std::optional<std::pair<std::string, std::uint32_t>> host_membership(const HubState& s) {
    if (!s.host) return std::nullopt;
    auto f = s.files.find(s.host->first);
    if (f == s.files.end() || !f->second.host) return std::nullopt;
    return s.host;
}

// The session's answers to the outbox of the file.
void queue_answers(HubState& s, const std::string& file, std::vector<collab::OutgoingMessage> answers) {
    // Nothing is sent here. The items wait, in order, for the next `flush_outbox`, so a caller may
    // go on changing the tables first.
    for (collab::OutgoingMessage& a : answers)
        s.outbox.push_back(OutgoingItem{file, a.target, std::move(a.message)});
}

// Puts a presence through the session as if the client had just sent it; the session decides who
// gets it. Throttling must already have happened in `handle_presence` or `due_presences`.
void pass_presence(HubState& s, HubFile& f, std::uint32_t client, const Presence& p) {
    queue_answers(s, f.id, collab::check_incoming_batch(f.session, client, client::PresenceUpdate{p}));
}

// A connection that never got registered: told why, then let go (its writer closes once the queue drains).
void refuse(HubState& s, hub_event::Connected& c, std::string_view reason) {
    close_with_reason(c.link, reason, s.log);
}

// The reason has to be queued before `remove_connection`, which takes the link out of the table
// and queues a normal close behind it.
void refuse_registered(HubState& s, std::uint64_t id, std::string_view reason) {
    auto it = s.connections.find(id);
    if (it == s.connections.end()) return;
    close_with_reason(it->second.link, reason, s.log);
    remove_connection(s, id);
}

// A member's writer stops reading its file's log at the entries published so far.
void end_broadcasts(HubState& s, const HubConnection& c) {
    if (WriterQueue* q = c.link.writer.queue().get()) q->unsubscribe();
    ++s.generation;  // the fan-out lists leave it out
}

// The record goes into the table before the first message is sent, as `send_to_connection` ignores
// ids it can't find. If that message can't be queued, the connection is already gone again on
// return.
void register_connection(HubState& s, std::uint64_t id, ConnectionLink link, ConnectionRole role,
                         const ServerMessage& first) {
    ++s.generation;
    s.connections.insert_or_assign(id, HubConnection{std::move(role), std::move(link)});
    send_to_connection(s, id, first);
}

// Works on whole characters but cuts at byte offsets. For "  a b " the first non-space starts at 2
// and the last one ends at 5, which leaves "a b". Text that is empty or all white space never
// moves `begin` below `end` and gives an empty string.
std::string trim(std::string_view text) {
    std::size_t pos = 0;
    std::size_t begin = text.size();
    std::size_t end = 0;
    while (pos < text.size()) {
        const std::size_t at = pos;
        const std::optional<char32_t> c = base::next_char(text, pos);
        if (!c) break;
        if (base::is_white_space(*c)) continue;
        begin = std::min(begin, at);
        end = pos;
    }
    return begin >= end ? std::string() : std::string(text.substr(begin, end - begin));
}

// Admits a guest or refuses it with a reason. Token, removed addresses and file are checked before
// the session is touched. The tables of members and connections change only once the session has
// accepted, so a refusal leaves them as they were.
void serve_join(HubState& s, hub_event::Connected& c, const client::Join& join) {
    if (auto ok = check_session_token(s, join.file, join.token); !ok) return refuse(s, c, ok.error());
    // The match is on the address, not on a client id, so joining afresh doesn't get round a
    // removal. Other people behind the same address are refused as well.
    if (auto r = s.removed_addresses.find(join.file);
        r != s.removed_addresses.end() && r->second.contains(address_key(c.link.address))) {
        info(s, fmt::format("event=refused ip={} reason=removed", ip_text(c.link.address)));
        return refuse(s, c, "you were removed from this session");
    }
    auto fit = s.files.find(join.file);
    if (fit == s.files.end()) return refuse(s, c, kOtherSession);
    HubFile& f = fit->second;

    client::Join hello = join;
    // The colour and name the client asks for are not taken as they come: the colour is picked
    // against the peers connected now, and the name is cleaned. The guest counter rises even if
    // the session then refuses, so guest numbers can have gaps.
    hello.color = choose_peer_color(client_colours(f.session.connected));
    hello.name = clean_peer_name(join.name);
    if (hello.name.empty()) hello.name = fmt::format("Guest {}", ++f.guest_counter);

    // The same client coming back on a new connection before its old one was noticed gone takes its place.
    std::optional<collab::Peer> replaced;
    // Only a resume for this very session, by a client that still has a member entry, can take
    // over a place. The peer is copied before it is erased so that a refusal can put it back.
    if (hello.resume && hello.resume->session == f.session.session_id &&
        f.members.contains(hello.resume->client_id)) {
        auto p = f.session.connected.find(hello.resume->client_id);
        if (p != f.session.connected.end()) {
            replaced = p->second;
            f.session.connected.erase(p);
        }
    }
    auto accepted = collab::check_protocol_version(f.session, hello, false);
    if (!accepted) {
        // The old connection was not touched yet, so restoring its peer leaves that client in the
        // session just as before.
        if (replaced) f.session.connected.insert_or_assign(replaced->client_id, *replaced);
        return refuse(s, c, accepted.error().empty() ? std::string_view("refused") : accepted.error());
    }
    const std::uint32_t client = accepted->client_id;
    // The old connection is erased directly and not through `remove_connection`, which would also
    // tell the session that the client left and drop its latest presence. A later close event for
    // the old id finds nothing and does no harm.
    if (auto old = f.members.find(client); old != f.members.end() && old->second != c.id) {
        if (auto conn = s.connections.find(old->second); conn != s.connections.end()) {
            if (conn->second.link.shutdown) conn->second.link.shutdown();
            end_broadcasts(s, conn->second);
            s.connections.erase(conn);
        }
    }
    // Has to be set before the outbox is flushed, since `fan_out` looks up a client's connection
    // in `members`.
    f.members.insert_or_assign(client, c.id);

    std::vector<collab::OutgoingMessage> answers = std::move(accepted->messages);
    // The newcomer is told about itself too, with the peer record the session now holds.
    if (auto me = f.session.connected.find(client); me != f.session.connected.end())
        answers.push_back({collab::ToClient{client}, collab::server::PeerJoined{me->second}});
    queue_answers(s, f.id, std::move(answers));
    // Queued behind the session's answers, so the newcomer gets those before any presence.
    for (const auto& [other, p] : f.latest)
        s.outbox.push_back(OutgoingItem{f.id, collab::ToClient{client}, server::PresenceOf{other, p}});
    // Must come before the link is moved into the table below. `refresh_fan_out` gives a member a
    // usable queue only if it is subscribed to this file's log; a member without one is cut off at
    // the next broadcast.
    if (WriterQueue* q = c.link.writer.queue().get()) q->subscribe(*f.log, client);
    ++s.generation;
    s.connections.insert_or_assign(c.id, HubConnection{MemberRole{f.id, client}, std::move(c.link)});
}

// Takes the first message of a connection, which settles its role for good. Each case either
// registers the connection or refuses it. A join leaves its checks to `serve_join`; the other
// known openings test the protocol number first.
void serve_opening(HubState& s, hub_event::Connected& c) {
    const auto bad_protocol = [&](std::uint32_t protocol) {
        if (protocol == kProtocol) return false;
        refuse(s, c, fmt::format("protocol {} isn't supported (this server speaks {})", protocol, kProtocol));
        return true;
    };
    const std::string ip = ip_text(c.link.address);
    std::visit(base::Overloaded{
                   [&](const client::Join& j) { serve_join(s, c, j); },
                   [&](const client::OpenManage& m) {
                       if (bad_protocol(m.protocol)) return;
                       info(s, fmt::format("event=refused ip={} reason=server_key", ip));
                       refuse(s, c, kNoFilesToManage);
                   },
                   [&](const client::OpenLibrary& m) {
                       if (bad_protocol(m.protocol)) return;
                       auto ok = check_session_token(s, m.file, m.token);
                       if (!ok) return refuse(s, c, ok.error());
                       register_connection(s, c.id, std::move(c.link), LibraryRole{*ok},
                                           server::Library{library_reply::Ready{*ok}});
                   },
                   [&](const client::OpenDirectory& m) {
                       if (bad_protocol(m.protocol)) return;
                       // Without a key the directory opening is accepted, though later requests on
                       // it are answered as failed. With a key it is turned away like a request to
                       // manage files.
                       if (!m.key.empty()) return refuse(s, c, kNoFilesToManage);
                       register_connection(s, c.id, std::move(c.link), DirectoryRole{},
                                           server::Plugins{directory_reply::Ready{false}});
                   },
                   [&](const client::OpenOwner& m) {
                       if (bad_protocol(m.protocol)) return;
                       constexpr std::string_view text =
                           "this session is hosted by an app: it doesn't keep files for anyone";
                       info(s, fmt::format("event=refused ip={} reason={}", ip, text));
                       refuse(s, c, text);
                   },
                   [&](const client::Resolve& m) {
                       if (bad_protocol(m.protocol)) return;
                       constexpr std::string_view text =
                           "this session is hosted by an app: join it with its own code or invite link";
                       info(s, fmt::format("event=code_refused ip={} reason={}", ip, text));
                       refuse(s, c, text);
                   },
                   [&](const auto&) { refuse(s, c, kSayHello); },
               },
               c.message);
}

void serve_message(HubState& s, hub_event::Message& m, HubTime now) {
    auto it = s.connections.find(m.id);
    // A message can still arrive for a connection that was removed meanwhile, and is ignored.
    if (it == s.connections.end()) return;
    // A copy, because a handler may remove the connection and with it the role being visited.
    const ConnectionRole role = it->second.role;
    std::visit(
        base::Overloaded{
            [&](const MemberRole& r) {
                // Reports are answered on the spot and never reach the session.
                if (std::holds_alternative<client::Report>(m.message)) {
                    send_to_connection(
                        s, m.id,
                        server::Reported{"this session is hosted by an app: tell the person hosting it"});
                    return;
                }
                handle_member_message(s, r.file, r.client, m.message, now);
            },
            [&](const LibraryRole&) {
                if (std::holds_alternative<client::Ping>(m.message))
                    return send_to_connection(s, m.id, server::Pong{});
                if (std::holds_alternative<client::Library>(m.message))
                    return send_to_connection(
                        s, m.id,
                        server::Library{library_reply::Failed{
                            "this session is hosted by an app: team libraries live on a brendosta-server"}});
                // Anything but a ping or a library request ends the connection, with the reason
                // queued first. The directory role below behaves the same way.
                refuse_registered(s, m.id, "only library requests are spoken on this connection");
            },
            [&](const DirectoryRole&) {
                if (std::holds_alternative<client::Ping>(m.message))
                    return send_to_connection(s, m.id, server::Pong{});
                if (std::holds_alternative<client::Directory>(m.message))
                    return send_to_connection(
                        s, m.id,
                        server::Plugins{directory_reply::Failed{"this session is hosted by an app: plugin "
                                                                "directories live on a brendosta-server"}});
                refuse_registered(s, m.id, "only plugin directory requests are spoken on this connection");
            },
        },
        role);
}

}  // namespace

// In ascending order, which follows from the map.
std::vector<std::uint32_t> all_client_ids(const std::map<std::uint32_t, collab::Peer>& peers) {
    std::vector<std::uint32_t> out;
    out.reserve(peers.size());
    for (const auto& [id, peer] : peers)
        out.push_back(id);
    return out;
}

std::vector<std::uint32_t> client_ids_except(const std::map<std::uint32_t, collab::Peer>& peers,
                                             std::uint32_t client) {
    std::vector<std::uint32_t> out;
    for (const auto& [id, peer] : peers)
        if (id != client) out.push_back(id);
    return out;
}

std::vector<std::string> client_colours(const std::map<std::uint32_t, collab::Peer>& peers) {
    std::vector<std::string> out;
    for (const auto& [id, peer] : peers)
        out.push_back(peer.color);
    return out;
}

// Compares addresses as they are stored, without bringing them to canonical form. For v4 only the
// first 4 bytes count, so what the other 12 hold makes no difference.
std::vector<std::uint64_t> connections_from_address(
    const std::unordered_map<std::uint64_t, HubConnection>& table, const platform::IpAddress& ip) {
    std::vector<std::uint64_t> out;
    const std::size_t n = ip.v6 ? 16 : 4;
    for (const auto& [id, c] : table)
        if (c.link.address.v6 == ip.v6 &&
            std::equal(ip.bytes.begin(), ip.bytes.begin() + n, c.link.address.bytes.begin()))
            out.push_back(id);
    return out;
}

// Library and directory connections carry no file, so they are never listed.
std::vector<std::uint64_t> connections_of_file(const std::unordered_map<std::uint64_t, HubConnection>& table,
                                               std::string_view file) {
    std::vector<std::uint64_t> out;
    for (const auto& [id, c] : table)
        if (const auto* m = std::get_if<MemberRole>(&c.role); m != nullptr && m->file == file)
            out.push_back(id);
    return out;
}

// Both the session id and the token are compared with the hub's own. A pass always gives edit
// access; this hub has no view-only invite.
tl::expected<Access, std::string> check_session_token(const HubState& state, std::string_view session,
                                                      std::string_view token) {
    if (auto ok = check_invite(session, token, state.session_id, state.token); !ok)
        return tl::unexpected(std::move(ok.error()));
    return Access::edit;
}

// Trimmed before the length limit is applied, so that outer spaces don't use up characters. The
// result can be empty, and callers then supply a name such as "Guest 1" or "Host".
std::string clean_peer_name(std::string_view name) {
    return clean_display_name(trim(name), kMaxNameChars);
}

// Takes the first palette colour nobody has. Once all are in use it goes round by the number of
// colours given: with a palette of 8 and 10 in use, it picks index 10 % 8 = 2.
std::string choose_peer_color(const std::vector<std::string>& used) {
    for (std::string_view c : kPeerColors)
        if (std::find(used.begin(), used.end(), c) == used.end()) return std::string(c);
    return std::string(kPeerColors[used.size() % kPeerColors.size()]);
}

// Makes a client's presence fit to pass on. A cursor or viewport with a NaN or infinite value is
// dropped whole, as is a viewport without a positive width and height. A selection that is too
// long is cut to its first `kMaxPresenceSelection` entries instead.
Presence limit_presence(Presence p) {
    if (p.cursor && !(std::isfinite(p.cursor->x) && std::isfinite(p.cursor->y))) p.cursor.reset();
    if (p.viewport) {
        const Viewport& v = *p.viewport;
        if (!(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.width) && v.width > 0 &&
              v.height > 0 && std::isfinite(v.height)))
            p.viewport.reset();
    }
    if (p.selection && p.selection->size() > kMaxPresenceSelection)
        p.selection->resize(kMaxPresenceSelection);
    return p;
}

// Builds the hub by letting the host join its own session as its first client, which gives it a
// client id, a name and a colour like any other peer. Fails if the session refuses that join.
// `setup.token` is read twice before it is finally moved, so these steps can't be freely
// reordered.
tl::expected<std::pair<HubState, HostIdentity>, std::string> new_hub_state(HubSetup setup) {
    HubFile f;
    f.id = setup.session_id;
    f.session =
        collab::start_hosting(std::move(setup.document), setup.epoch, setup.token, setup.session_limits);
    f.host = setup.host_inbox;

    client::Join hello;
    hello.token = setup.token;  // the host is not held to the token; the session compares it all the same
    hello.file = setup.session_id;
    hello.name = clean_peer_name(setup.host_name);
    if (hello.name.empty()) hello.name = "Host";
    hello.color = std::string(kHostColor);
    hello.client = std::string(kClientLong);
    auto accepted = collab::check_protocol_version(f.session, hello, false);
    if (!accepted) return tl::unexpected(accepted.error());
    const std::uint32_t host = accepted->client_id;
    // The encoded size of the host's welcome, reported in the `HostIdentity`. It stays empty if
    // the welcome can't be encoded.
    std::optional<std::uint64_t> welcome_bytes;
    // The answers are handled directly because there is no outbox yet. Those meant for others are
    // skipped, as nobody else has joined.
    for (const collab::OutgoingMessage& a : accepted->messages) {
        const auto* to = std::get_if<collab::ToClient>(&a.target);
        if (to == nullptr || to->client_id != host) continue;
        if (std::holds_alternative<collab::server::Welcome>(a.message)) {
            if (auto encoded = encode_server_message(a.message)) welcome_bytes = encoded->size();
        }
        // Without an inbox for the host the loop only measures the welcome.
        if (!f.host) continue;
        if (std::holds_alternative<collab::server::Welcome>(a.message)) {
            f.host->push(engine::event::ServerChanges{a.message});
        } else if (std::holds_alternative<collab::server::SignalFrom>(a.message)) {
            deliver_to_host(*f.host, host, a.message);
        }
    }
    // Read back from the session, so that the identity shows the name and colour the session
    // really holds.
    auto me = f.session.connected.find(host);
    if (me == f.session.connected.end())
        return tl::unexpected(std::string("the host didn't join its own session"));
    HostIdentity identity{host, me->second.name, me->second.color, welcome_bytes};
    f.host_client = host;

    HubState s;
    s.session_id = setup.session_id;
    s.token = std::move(setup.token);
    s.host = std::pair{setup.session_id, host};
    s.log = std::move(setup.log);
    // The file moves in last, under the same id that `s.host` names; `host_membership` relies on
    // the two agreeing.
    s.files.insert_or_assign(setup.session_id, std::move(f));
    return std::pair{std::move(s), std::move(identity)};
}

// Presences take the throttled path, and everything else goes straight to the session. Answers are
// only queued, so the caller has to flush. A file that no longer exists makes this do nothing.
void handle_member_message(HubState& s, const std::string& file, std::uint32_t client, const ClientMessage& m,
                           HubTime now) {
    if (const auto* p = std::get_if<client::PresenceUpdate>(&m))
        return handle_presence(s, file, client, p->presence, now);
    auto f = s.files.find(file);
    if (f == s.files.end()) return;
    queue_answers(s, file, collab::check_incoming_batch(f->second.session, client, m));
}

void handle_presence(HubState& s, const std::string& file, std::uint32_t client, Presence p, HubTime now) {
    auto fit = s.files.find(file);
    if (fit == s.files.end()) return;
    HubFile& f = fit->second;
    p = limit_presence(std::move(p));
    // Kept whether or not the throttle lets it through, so that someone joining now sees the
    // newest presence and not the last one broadcast.
    f.latest.insert_or_assign(client, p);
    // The first presence of a client creates its throttle. If `presence_offer` returns nothing,
    // nothing goes out now, and `hub_send_due_presences` sends on what has come due.
    PresenceThrottle& t = f.throttles[client];
    if (std::optional<Presence> out = presence_offer(t, std::move(p), now)) pass_presence(s, f, client, *out);
}

// Removes a guest at the host's wish and remembers the address, so that `serve_join` refuses it
// for this file from then on. The host itself can't be removed.
tl::expected<void, std::string> remove_person(HubState& s, const std::string& file, std::uint32_t client) {
    auto fit = s.files.find(file);
    if (fit == s.files.end()) return tl::unexpected(std::string("nobody is in this file"));
    if (client == fit->second.host_client)
        return tl::unexpected(std::string("the person hosting can't be removed"));
    auto member = fit->second.members.find(client);
    // A missing member and a missing connection both end up as `end()`, so one check below answers
    // both with the same error.
    auto conn =
        member == fit->second.members.end() ? s.connections.end() : s.connections.find(member->second);
    if (conn == s.connections.end())
        return tl::unexpected(fmt::format("nobody with client id {} is in this file", client));
    const std::uint64_t id = conn->first;
    auto& removed = s.removed_addresses[file];
    // The set stops growing at `kMaxRemovedAddresses`; the removal itself goes ahead all the same.
    if (removed.size() < kMaxRemovedAddresses) removed.insert(address_key(conn->second.link.address));
    info(s, fmt::format("event=removed file={} client={} ip={}", file, client,
                        ip_text(conn->second.link.address)));
    // Queued before `remove_connection`, whose own normal close would otherwise be the first the
    // writer gets and hide the reason.
    conn->second.link.writer.push(CloseInstruction{kCloseGoingAway, std::string(kRemovedClose)}, true);
    remove_connection(s, id);
    return {};
}

// The common way out for a connection, whatever its role. Calling it for an unknown or already
// removed id does nothing. What the session has to tell the others is only queued, so a flush must
// follow.
void remove_connection(HubState& s, std::uint64_t id) {
    auto it = s.connections.find(id);
    if (it == s.connections.end()) return;
    // Moved out before the erase because the role and the writer are still needed below.
    HubConnection conn = std::move(it->second);
    s.connections.erase(it);
    ++s.generation;
    end_broadcasts(s, conn);
    if (const auto* m = std::get_if<MemberRole>(&conn.role)) {
        if (auto f = s.files.find(m->file); f != s.files.end()) {
            HubFile& file = f->second;
            // The entry may already point to a newer connection of the same client, which must
            // keep its place.
            if (auto e = file.members.find(m->client); e != file.members.end() && e->second == id)
                file.members.erase(e);
            file.throttles.erase(m->client);
            file.latest.erase(m->client);
            queue_answers(s, file.id, collab::remove_client(file.session, m->client));
        }
    }
    // Without a reason of its own the writer ends the connection normally.
    conn.link.writer.push(CloseInstruction{kCloseNormal, {}}, true);
}

void drop_slow_connections(HubState& s, std::vector<std::uint64_t> ids) {
    for (std::uint64_t id : ids) {
        // The shutdown has to come first, as `remove_connection` erases the record that holds it.
        // An id listed twice is harmless: the second time it isn't found.
        if (auto it = s.connections.find(id); it != s.connections.end() && it->second.link.shutdown)
            it->second.link.shutdown();
        remove_connection(s, id);
    }
}

namespace {

// What the broadcast logs hold for the writers of one client address beyond its own counter.
std::uint64_t address_broadcasts(const HubState& s, const ConnectionLink& link) {
    // Connections belong to one address when they share the same `address_queued` counter; the
    // pointer is compared, not the IP. Each file's log is asked once for all of that address's
    // writers together, so an entry several of them wait for isn't added up per writer.
    std::uint64_t bytes = 0;
    std::vector<const WriterQueue*> readers;
    for (const auto& [id, f] : s.files) {
        readers.clear();
        for (const auto& [client, conn] : f.members)
            if (auto c = s.connections.find(conn); c != s.connections.end() &&
                                                   c->second.link.address_queued == link.address_queued &&
                                                   c->second.link.writer.queue())
                readers.push_back(c->second.link.writer.queue().get());
        if (!readers.empty()) bytes = sat_add(bytes, f.log->waiting_for_any(readers));
    }
    return bytes;
}

// `connection` is null when there was no candidate. It points into the connection table, so it is
// good only until that record is erased.
struct MostQueued {
    std::uint64_t id = 0;
    const HubConnection* connection = nullptr;
    std::uint64_t bytes = 0;
};

// Finds the connection holding the most queued bytes, passing over those already marked to go. On
// a tie the first one found stays.
MostQueued most_queued(const HubState& s, const std::vector<std::uint64_t>& drop) {
    MostQueued most;
    for (const auto& [cid, c] : s.connections) {
        if (std::find(drop.begin(), drop.end(), cid) != drop.end()) continue;
        const std::uint64_t held = queued_bytes(c.link);
        if (most.connection == nullptr || held > most.bytes) most = {cid, &c, held};
    }
    return most;
}

}  // namespace

// Queues a frame for one connection. False means the caller must drop `id`; an unknown id gives
// true, as there is nothing left to drop. When the hub is full, another connection may be added to
// `drop` to make room.
bool queue_frame(HubState& s, std::uint64_t id, const FrameRef& frame, SendBatch& batch,
                 std::vector<std::uint64_t>& drop) {
    auto it = s.connections.find(id);
    if (it == s.connections.end()) return true;
    // Every connection of a hub counts against one hub-wide counter, which bounds what any address
    // holds: only past it is the address's share of the logs worth finding.
    const ConnectionLink& link = it->second.link;
    // With a limit of 1000 per address and 600 bytes queued in the whole hub, a frame of 300 makes
    // 900, so no address can be over. A frame of 500 makes 1100, and the address's share has to be
    // worked out.
    const bool bounded = link.max_per_address == UINT64_MAX ||
                         sat_add(link.total_queued->load(), frame->size()) <= link.max_per_address;
    const std::uint64_t extra = batch.welcome || bounded ? 0 : address_broadcasts(s, link);
    switch (push_frame(it->second.link, frame, batch, false, extra)) {
        case PushResult::queued:
            // `broadcast` uses this count to tell how many queue places may have gone since it
            // last looked.
            ++s.private_frames;
            return true;
        case PushResult::over_limit:
            info(s, fmt::format("live session: connection {} can't keep up; disconnecting it", id));
            return false;
        case PushResult::writer_gone:
            return false;
        case PushResult::hub_full:
            break;
    }
    // The connection holding the most gives way. If that is the recipient itself, or nobody holds
    // anything, no one else can be shed and the recipient goes.
    const MostQueued most = most_queued(s, drop);
    if (most.connection != nullptr && most.id != id && most.bytes > 0) {
        info(s, fmt::format("event=shed conn={} ip={} reason=queued_bytes", most.id,
                            ip_text(most.connection->link.address)));
        // Only marked here: the record must outlive this call, since callers and fan-out lists
        // still point into the table. The frame is then pushed again with the flag that was false
        // the first time.
        drop.push_back(most.id);
        end_broadcasts(s, *most.connection);
        ++s.private_frames;
        return push_frame(it->second.link, frame, batch, true, extra) == PushResult::queued;
    }
    info(s, fmt::format("live session: connection {} holds the most queued bytes; disconnecting it", id));
    return false;
}

// Sends at once, ahead of whatever waits in the outbox. If the frame can't be encoded or queued,
// the connection is removed before this returns, so don't keep references to its record across the
// call.
void send_to_connection(HubState& s, std::uint64_t id, const ServerMessage& m) {
    if (!s.connections.contains(id)) return;
    std::vector<std::uint64_t> slow;
    SendBatch batch(1);
    FrameRef frame = encode_frame(m, s.log);
    if (!frame || !queue_frame(s, id, frame, batch, slow)) slow.push_back(id);
    drop_slow_connections(s, std::move(slow));
}

namespace {

// A connection the flush cuts off: it takes no further broadcast, and is dropped after the pass.
void cut_off(HubState& s, std::uint64_t id, std::vector<std::uint64_t>& slow) {
    if (auto c = s.connections.find(id); c != s.connections.end()) end_broadcasts(s, c->second);
    slow.push_back(id);
}

// Rebuilds the cached list of a file's members only if `generation` has moved since the last time.
// The list takes its order from `members` and must be ascending by client id, because
// `fan_out_member` does a binary search in it.
void refresh_fan_out(HubState& s, HubFile& f) {
    if (f.fan_out_generation == s.generation) return;
    f.fan_out.clear();
    f.fan_out_total.reset();
    f.fan_out_limit = UINT64_MAX;
    f.fan_out_ready = true;
    f.spare = 0;  // found again by the next broadcast
    bool uniform = true;
    for (const auto& [client, conn] : f.members) {
        auto c = s.connections.find(conn);
        if (c == s.connections.end()) continue;
        const ConnectionLink& link = c->second.link;
        WriterQueue* q = link.writer.queue().get();
        if (q != nullptr && q->unsubscribed()) continue;  // cut off, and soon removed
        // A queue that reads some other log can't take this file's entries, so it counts as having
        // none.
        if (q != nullptr && !q->subscribed_to(*f.log)) q = nullptr;
        // One member without a usable queue is enough to send the broadcasts down the slow path,
        // which cuts that member off.
        f.fan_out_ready = f.fan_out_ready && q != nullptr;
        f.fan_out.push_back(FanOutMember{client, conn, &c->second, q});
        if (!f.fan_out_total) f.fan_out_total = link.total_queued;
        uniform = uniform && link.total_queued == f.fan_out_total;
        // The smallest limit of any member counts: per-connection limits of 500 and 800 with 600
        // per address give 500.
        f.fan_out_limit = std::min({f.fan_out_limit, link.max_per_connection, link.max_per_address});
    }
    // The quick check compares a single total, which says nothing when members count against
    // different ones. With a limit of 0, no frame that has bytes in it passes, so each member is
    // looked at.
    if (!uniform) f.fan_out_limit = 0;
    f.fan_out_generation = s.generation;
}

// Null when the client isn't a listed member, which includes the person hosting. The pointer holds
// only until the next refresh.
const FanOutMember* fan_out_member(const HubFile& f, std::uint32_t client) {
    auto it = std::lower_bound(f.fan_out.begin(), f.fan_out.end(), client,
                               [](const FanOutMember& m, std::uint32_t c) { return m.client < c; });
    return it != f.fan_out.end() && it->client == client ? &*it : nullptr;
}

void after_publish(HubFile& f) {
    // Every member's writer that sleeps is woken, those the entry excludes too: one of them would
    // otherwise keep the log's segments from where it fell asleep.
    std::atomic_thread_fence(std::memory_order_seq_cst);
    // The fence puts the publish ahead of this check. Without that order a writer could fall
    // asleep without seeing the entry while this thread still takes it for awake.
    if (f.log->sleeping())
        for (const FanOutMember& m : f.fan_out)
            if (m.queue != nullptr) m.queue->wake_after_fence();
    // Entries that even the slowest reader has passed are let go, but not on every publish. The
    // next round waits until the log has doubled: 300 entries left means a limit of 600, and 100
    // left means the floor of 256.
    if (f.log->remembered() > f.forget_at) {
        std::vector<const WriterQueue*> all;
        for (const FanOutMember& m : f.fan_out)
            if (m.queue != nullptr) all.push_back(m.queue);
        f.log->forget_before(f.log->slowest(all));
        f.forget_at = std::max<std::size_t>(256, 2 * f.log->remembered());
    }
}

// A frame for every member but `except`, appended once to the file's log. While the hub-wide count
// stays under every member's limits and each member's queue has places to spare (found by the last
// full look, less what was queued since), nothing per member needs doing. Otherwise each member is held
// to its limits as if the frame were pushed to it alone; one that is over them is cut off before the
// entry is published, so that its writer never takes it.
void broadcast(HubState& s, HubFile& f, const ServerMessage& message, std::optional<std::uint32_t> except,
               std::vector<std::uint64_t>& slow) {
    // Comes before the lookup below, as a refresh would leave `excepted` pointing into a rebuilt
    // list.
    refresh_fan_out(s, f);
    const FanOutMember* excepted = except ? fan_out_member(f, *except) : nullptr;
    // Nobody to send to: the list is empty, or its only member is the excepted one. This also
    // saves the encoding.
    if (f.fan_out.size() == (excepted != nullptr ? 1u : 0u)) return;
    FrameRef frame = encode_frame(message, s.log);
    if (!frame) return;
    const std::uint64_t n = frame->size();

    // Private frames are counted for the whole hub, so this can overstate what one queue took but
    // not understate it. If 40 places were spare at count 100 and the count is now 115, at most 15
    // are gone and 25 remain.
    const std::uint64_t used = s.private_frames - f.spare_at;
    if (f.fan_out_ready && f.spare > used && f.fan_out_total &&
        sat_add(f.fan_out_total->load(), n) <= f.fan_out_limit) {
        // Any member can stand for the rest, since the limit is above 0 only if all share one
        // total. `fan_out[1]` exists because a list of just the excepted member returned above.
        const FanOutMember& first = &f.fan_out.front() != excepted ? f.fan_out.front() : f.fan_out[1];
        if (sat_add(f.fan_out_total->load(), n) <= first.record->link.max_total) {
            // Charged once however many members read the entry, as they all share the one frame.
            f.fan_out_total->fetch_add(n);
            // Each broadcast takes a place in every queue, so the remembered minimum drops by one.
            --f.spare;
            f.log->publish(std::move(frame), except, f.fan_out.size() - (excepted != nullptr ? 1 : 0),
                           f.fan_out_total, n);
            if (excepted != nullptr) excepted->queue->skip_broadcast(n);
            after_publish(f);
            return;
        }
    }

    // The careful path. `charged` makes sure that the frame's bytes are added to the total once,
    // at the first member that can take it, and `lift_total` lets the frame through after another
    // connection was shed for it.
    Counter total;
    std::uint64_t total_seen = 0;
    bool charged = false;
    bool lift_total = false;
    const bool welcome = std::holds_alternative<server::Welcome>(message);
    std::vector<const std::atomic<std::uint64_t>*> addresses;  // checked once per batch
    std::size_t holders = 0;
    for (const FanOutMember& m : f.fan_out) {
        if (&m == excepted) continue;
        WriterQueue* q = m.queue;
        if (q != nullptr && q->unsubscribed()) continue;  // cut off earlier in this flush
        // Marked earlier in this flush, for instance shed by `queue_frame`. It is going anyway and
        // must not count as a holder.
        if (!slow.empty() && std::find(slow.begin(), slow.end(), m.connection) != slow.end()) {
            if (q != nullptr) q->unsubscribe();
            continue;
        }
        if (q == nullptr || q->gone()) {
            cut_off(s, m.connection, slow);
            continue;
        }
        const ConnectionLink& link = m.record->link;
        if (!total) {
            total = link.total_queued;
            total_seen = total->load();
        }
        // What a connection or its address holds is also counted in the hub-wide total.
        const bool bounded = link.total_queued == total;
        // True means "look closer", not "over the limit". With 400 bytes in the total, a frame of
        // 50 and a limit of 500, no single connection can be over, and its own count needn't be
        // read.
        const auto over = [&](std::uint64_t limit) { return !bounded || sat_add(total_seen, n) > limit; };
        bool over_limit = !q->has_room();
        if (!over_limit && link.max_per_connection != UINT64_MAX && over(link.max_per_connection)) {
            // A connection with nothing queued may take a frame of any size. With a limit of 1000,
            // a frame of 1200 is accepted at 0 bytes held and refused at 1; otherwise a big frame
            // could never be delivered.
            const std::uint64_t own = q->queued_bytes();
            over_limit = own > 0 && sat_add(own, n) > link.max_per_connection;
        }
        // Welcomes are exempt from the address limit. An address that passed is remembered, so its
        // other members skip the costly walk through the logs.
        if (!over_limit && !welcome && link.max_per_address != UINT64_MAX && over(link.max_per_address) &&
            std::find(addresses.begin(), addresses.end(), link.address_queued.get()) == addresses.end()) {
            const std::uint64_t held = sat_add(link.address_queued->load(), address_broadcasts(s, link));
            over_limit = held > 0 && sat_add(held, n) > link.max_per_address;
            if (!over_limit) addresses.push_back(link.address_queued.get());
        }
        if (over_limit) {
            info(s, fmt::format("live session: connection {} can't keep up; disconnecting it", m.connection));
            cut_off(s, m.connection, slow);
            continue;
        }
        if (!charged) {
            // Checked only until the frame is charged. If the member at hand is the biggest
            // holder, it is cut off and the next one is tried under the same check.
            if (!lift_total && sat_add(link.total_queued->load(), n) > link.max_total) {
                const MostQueued most = most_queued(s, slow);
                if (most.connection == nullptr || most.id == m.connection || most.bytes == 0) {
                    info(s, fmt::format("live session: connection {} holds the most queued bytes; "
                                        "disconnecting it",
                                        m.connection));
                    cut_off(s, m.connection, slow);
                    continue;
                }
                info(s, fmt::format("event=shed conn={} ip={} reason=queued_bytes", most.id,
                                    ip_text(most.connection->link.address)));
                // No member has been counted in `holders` yet, so the count stays right whoever is
                // shed. If the one shed comes later in the list, the loop skips it as
                // unsubscribed.
                cut_off(s, most.id, slow);
                lift_total = true;
            }
            total = link.total_queued;
            total->fetch_add(n);
            total_seen = sat_add(total_seen, n);
            charged = true;
        }
        ++holders;
    }
    // With no holder left, nothing was charged and nothing is published.
    if (holders > 0) {
        f.log->publish(std::move(frame), except, holders, std::move(total), n);
        // On this path the excepted member may have no queue, or may have been shed just now, so
        // both are checked, unlike above.
        if (excepted != nullptr && excepted->queue != nullptr && !excepted->queue->unsubscribed())
            excepted->queue->skip_broadcast(n);
    }
    // The places each member has left, this entry taken.
    f.spare = UINT64_MAX;
    // The fullest queue decides how many broadcasts can take the quick path before the next
    // careful look.
    f.spare_at = s.private_frames;
    for (const FanOutMember& m : f.fan_out)
        if (m.queue != nullptr && !m.queue->unsubscribed())
            f.spare = std::min(f.spare, m.queue->free_places());
    if (holders > 0) after_publish(f);
}

// Queues one item's frame for each member it is addressed to (encoded once, when the first one is
// found); whether the person hosting is among them.
bool fan_out(HubState& s, HubFile& f, const OutgoingItem& item, std::vector<std::uint64_t>& slow) {
    // Every member is a connected peer (the two are only apart within a join), so the members are the
    // peers apart from the person hosting.
    const auto to_peers_except = [&](std::optional<std::uint32_t> except) {
        broadcast(s, f, item.message, except, slow);
        // The host has no member entry and so isn't reached by the log. True tells `flush_outbox`
        // to deliver to it directly, except when the host is the one left out.
        return f.host && (!except || f.host_client != *except) && f.session.connected.contains(f.host_client);
    };
    return std::visit(base::Overloaded{
                          [&](const collab::ToClient& t) {
                              if (f.host && t.client_id == f.host_client) return true;
                              auto member = f.members.find(t.client_id);
                              if (member == f.members.end()) return false;
                              const std::uint64_t conn = member->second;
                              // A connection already cut off in this pass gets nothing more; it is
                              // dropped when the pass ends.
                              if (std::find(slow.begin(), slow.end(), conn) != slow.end()) return false;
                              // The flag marks a welcome, for which `queue_frame` doesn't work out
                              // the address's share of the logs.
                              SendBatch batch(1, std::holds_alternative<server::Welcome>(item.message));
                              if (FrameRef frame = encode_frame(item.message, s.log))
                                  if (!queue_frame(s, conn, frame, batch, slow)) cut_off(s, conn, slow);
                              return false;
                          },
                          [&](const collab::ToEveryone&) { return to_peers_except(std::nullopt); },
                          [&](const collab::ToAllExcept& t) { return to_peers_except(t.client_id); },
                      },
                      item.to);
}

}  // namespace

// Sends what is queued until nothing is left. Dropping a connection can queue new messages,
// because the session tells the others who left, hence the outer loop. It ends, since every
// further pass needs another member to have been removed.
void flush_outbox(HubState& s) {
    while (!s.outbox.empty()) {
        std::vector<OutgoingItem> items;
        items.swap(s.outbox);
        // Connections are dropped only after the whole pass, as the fan-out lists used in it point
        // to their records.
        std::vector<std::uint64_t> slow;
        for (OutgoingItem& item : items) {
            auto fit = s.files.find(item.file);
            if (fit == s.files.end()) continue;
            HubFile& f = fit->second;
            // The host takes the message itself, last, so that it need not be copied.
            if (fan_out(s, f, item, slow)) deliver_to_host(*f.host, f.host_client, std::move(item.message));
        }
        drop_slow_connections(s, std::move(slow));
        // The next step's outbox keeps this one's room.
        items.clear();
        // Swapped back only if the drops queued nothing, as new messages would otherwise be lost.
        if (s.outbox.empty()) s.outbox.swap(items);
    }
}

// Handles one event and then flushes once for all it caused. False is returned only for a stop,
// which skips the flush and leaves the outbox for `hub_finish`.
bool hub_step(HubState& s, HubEvent event, HubTime now) {
    if (std::holds_alternative<hub_event::Stop>(event)) return false;
    std::visit(base::Overloaded{
                   [&](hub_event::Connected& c) {
                       // Taken off the count before anything is decided, so the bytes are given
                       // back even if the connection is refused or the message ignored.
                       s.pending->fetch_sub(static_cast<std::int64_t>(c.size));
                       // Ids are not reused; should one be, its older record leaves the hub first.
                       remove_connection(s, c.id);
                       serve_opening(s, c);
                   },
                   [&](hub_event::Message& m) {
                       s.pending->fetch_sub(static_cast<std::int64_t>(m.size));
                       serve_message(s, m, now);
                   },
                   [&](hub_event::Closed& c) { remove_connection(s, c.id); },
                   [&](hub_event::HostPresence& p) {
                       // The host's events carry no client id. It is filled in here, and from then
                       // on they take the same path as a member's.
                       if (auto h = host_membership(s))
                           handle_presence(s, h->first, h->second, std::move(p.presence), now);
                   },
                   [&](hub_event::HostMessage& m) {
                       auto h = host_membership(s);
                       if (!h) return;
                       // Handled here so that the presence can be moved; `handle_member_message`
                       // takes its message as const and would copy it.
                       if (auto* p = std::get_if<client::PresenceUpdate>(&m.message))
                           return handle_presence(s, h->first, h->second, std::move(p->presence), now);
                       handle_member_message(s, h->first, h->second, m.message, now);
                   },
                   [&](hub_event::RemovePerson& r) {
                       if (!s.host) return;
                       if (auto done = remove_person(s, s.host->first, r.client); !done)
                           info(s, fmt::format("live session: couldn't remove client {}: {}", r.client,
                                               done.error()));
                   },
                   [](hub_event::Stop&) {},
               },
               event);
    flush_outbox(s);
    return true;
}

// Sends the presences the throttles held back and that are due by `now`. It is the counterpart of
// `hub_deadline`, which tells when to call it next.
void hub_send_due_presences(HubState& s, HubTime now) {
    for (auto& [id, f] : s.files)
        for (auto& [client, p] : due_presences(f.throttles, now))
            pass_presence(s, f, client, p);
    flush_outbox(s);
}

// The earliest time at which a held-back presence of any file is due, or nothing if none is
// waiting. Only the throttles are read, so any event that changes them can move the deadline.
std::optional<HubTime> hub_deadline(const HubState& s, HubTime now) {
    std::vector<const ThrottleMap*> files;
    for (const auto& [id, f] : s.files)
        files.push_back(&f.throttles);
    return next_presence_deadline(files, now);
}

void hub_finish(HubState& s) {
    // First, so that messages still in the outbox reach the writers' queues ahead of the closing.
    flush_outbox(s);
    ++s.generation;
    // Every writer is taken off the logs before the first close is pushed, so none still reads a
    // log when the files are cleared below.
    for (auto& [id, c] : s.connections)
        end_broadcasts(s, c);
    // A writer that can't take the close instruction would never end the connection on its own, so
    // that link is shut down directly.
    for (auto& [id, c] : s.connections)
        if (c.link.writer.push(CloseInstruction{kCloseGoingAway, std::string(kHostEnded)}, true) !=
                WriterQueue::Push::queued &&
            c.link.shutdown)
            c.link.shutdown();
    s.connections.clear();
    s.files.clear();
    s.outbox.clear();
    s.removed_addresses.clear();
}

}  // namespace brendosta::collab_net
