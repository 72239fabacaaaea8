/*
 * Runs live sessions inside one process: the hub owns the hosted sessions and their member lists,
 * and endpoints are the engine's connections to them. A message sent through an endpoint is traced
 * to a hosted session and client id, given to that session's host logic, and the resulting
 * messages go at once into the members' inboxes, where they wait for a poll. Endpoints share
 * ownership of the hub, while the hub refers to them by raw pointer, so an endpoint must be taken
 * out of the hub before it is gone. No lock is taken here, so calls on endpoints of one hub must
 * not overlap.
 */
#include "engine/live/live_loopback.h"

#include <array>

#include <fmt/format.h>

#include "base/overloaded.h"
#include "collab/guest_state.h"
#include "collab/join_codes.h"
#include "engine/live/live_link_fake.h"

namespace brendosta::engine {

namespace {

constexpr std::array<std::string_view, 6> kColors = {"#E5484D", "#3E63DD", "#30A46C",
                                                     "#F76B15", "#8E4EC6", "#12A594"};

// Ids wrap around the six colors: client 7 gets index 1, "#3E63DD", the same as client 1.
std::string color_of(std::uint32_t client) {
    return std::string(kColors[client % kColors.size()]);
}

std::string invite_of(const std::string& file, const std::string& token) {
    return fmt::format("pelto://join?host=127.0.0.1:47900&file={}&token={}", file, token);
}

}  // namespace

// shared_from_this needs the hub itself to be held by a shared_ptr. The hub keeps no share of the
// endpoint, so the two form no ownership cycle.
std::shared_ptr<LoopbackEndpoint> LoopbackHub::endpoint() {
    return std::make_shared<LoopbackEndpoint>(shared_from_this(), next_endpoint_++);
}

// Finds the hosted session that has this endpoint and engine session as a member; hosts are found
// too, being members of their own session. 0 means none and cannot clash with a key, as numbering
// starts at 1. `client` may be null and is left untouched when nothing matches.
std::uint64_t LoopbackHub::hosted_of(const LoopbackEndpoint* ep, std::uint64_t session,
                                     std::uint32_t* client) {
    for (auto& [key, h] : hosted_) {
        for (const auto& [id, m] : h.members)
            if (m.endpoint == ep && m.session == session) {
                if (client) *client = id;
                return key;
            }
    }
    return 0;
}

// Turns one host message into events for one member. A client missing from the member list is
// skipped, and message kinds without a case of their own produce nothing.
void LoopbackHub::deliver_to(Hosted& h, std::uint32_t client, const collab::ServerMessage& m) {
    auto it = h.members.find(client);
    if (it == h.members.end()) return;
    LoopbackEndpoint* ep = it->second.endpoint;
    const std::uint64_t session = it->second.session;
    std::visit(
        base::Overloaded{
            [&](const collab::server::Welcome& w) {
                ConnectionInfo info;
                info.name = it->second.name;
                info.color = color_of(client);
                info.file_name = h.name;
                info.invite_link = invite_of(h.file, h.host.token);
                info.url = info.invite_link;
                info.address = "this computer";
                info.client_id = client;
                info.role = client == h.owner_client ? LiveRole::host : LiveRole::guest;
                info.access = w.access;
                // Inbox order is poll order, so the engine learns of the connection before it sees
                // the contents of the same Welcome.
                ep->deliver(session, event::Connected{info, w.peers});
                ep->deliver(session, event::ServerChanges{m});
                // The host passes signals on: its own "ready" comes back.
                ep->deliver(session, event::SignalReceived{client, collab::Signal{"ready", ""}});
            },
            [&](const collab::server::Changes&) { ep->deliver(session, event::ServerChanges{m}); },
            [&](const collab::server::Reject&) { ep->deliver(session, event::ServerChanges{m}); },
            [&](const collab::server::PeerJoined& p) { ep->deliver(session, event::PeerAdded{p.peer}); },
            [&](const collab::server::PeerLeft& p) { ep->deliver(session, event::PeerRemoved{p.client_id}); },
            [&](const collab::server::SignalFrom& sig) {
                ep->deliver(session, event::SignalReceived{sig.client_id, sig.signal});
            },
            [&](const collab::server::Refused& r) {
                ep->deliver(session, event::StatusChanged{event::Status::failed, 0, r.reason});
            },
            [&](const auto&) {},
        },
        m);
}

// Delivers the messages in the order given. Delivery just appends to inboxes, so the member map
// stays unchanged while it is walked. An unknown key does nothing.
void LoopbackHub::route(std::uint64_t key, const std::vector<collab::OutgoingMessage>& out) {
    auto hit = hosted_.find(key);
    if (hit == hosted_.end()) return;
    Hosted& h = hit->second;
    for (const collab::OutgoingMessage& m : out) {
        std::visit(base::Overloaded{
                       [&](const collab::ToClient& t) { deliver_to(h, t.client_id, m.message); },
                       [&](const collab::ToEveryone&) {
                           for (const auto& [id, member] : h.members)
                               deliver_to(h, id, m.message);
                       },
                       [&](const collab::ToAllExcept& t) {
                           for (const auto& [id, member] : h.members)
                               if (id != t.client_id) deliver_to(h, id, m.message);
                       },
                   },
                   m.target);
    }
}

// Builds the hello a client would send, with the right token and file filled in, and runs it
// through the host's check. Returns the client id the host assigned, or its refusal, in which case
// no member is added. `key` must name a hosted session, since `at` throws otherwise.
tl::expected<std::uint32_t, std::string> LoopbackHub::admit(std::uint64_t key, LoopbackEndpoint* ep,
                                                            std::uint64_t session, std::string name) {
    Hosted& h = hosted_.at(key);
    // The id is not assigned yet, so the color is picked from the next one due; deliver_to later
    // derives the color from the assigned id.
    const auto color_seed = static_cast<std::uint32_t>(h.host.next_client_id);
    auto accepted = collab::check_protocol_version(
        h.host, collab::make_hello(h.host.token, h.file, name, color_of(color_seed)), false);
    if (!accepted) return tl::unexpected(accepted.error());
    // Must come before routing: deliver_to looks clients up in `members`, so messages to the
    // newcomer would otherwise be dropped.
    h.members[accepted->client_id] = Member{ep, session, std::move(name)};
    route(key, accepted->messages);
    return accepted->client_id;
}

void LoopbackHub::leave(std::uint64_t key, std::uint32_t client) {
    auto hit = hosted_.find(key);
    if (hit == hosted_.end()) return;
    // Erased first, so what remove_client reports goes to those who remain and not to the one
    // leaving.
    hit->second.members.erase(client);
    route(key, collab::remove_client(hit->second.host, client));
}

void LoopbackHub::stop(std::uint64_t key, const std::string& reason) {
    auto hit = hosted_.find(key);
    if (hit == hosted_.end()) return;
    // Taken out of the map before anyone is told, so the key is already unknown when the events go
    // out. The owner, whose side ended the session, gets no event.
    Hosted h = std::move(hit->second);
    hosted_.erase(hit);
    for (const auto& [id, m] : h.members)
        if (id != h.owner_client) m.endpoint->deliver(m.session, event::HostEnded{reason});
}

void LoopbackHub::forget(const LoopbackEndpoint* ep) {
    // Keys are gathered first because `stop` erases from the map, which would break a loop running
    // over it.
    std::vector<std::uint64_t> owned;
    for (const auto& [key, h] : hosted_)
        if (h.owner == ep) owned.push_back(key);
    for (std::uint64_t key : owned)
        stop(key, "The host ended the live session");
    for (auto& [key, h] : hosted_) {
        // An endpoint may be in the same session several times under different engine ids. The ids
        // are collected first so that erasing does not disturb the walk.
        std::vector<std::uint32_t> gone;
        for (const auto& [id, m] : h.members)
            if (m.endpoint == ep) gone.push_back(id);
        for (std::uint32_t id : gone) {
            h.members.erase(id);
            route(key, collab::remove_client(h.host, id));
        }
    }
}

LoopbackEndpoint::~LoopbackEndpoint() {
    // The inbox and the hub pointer still exist while this body runs, so events delivered to this
    // endpoint meanwhile have a place to go.
    hub_->forget(this);
}

tl::expected<ConnectionInfo, std::string> LoopbackEndpoint::host(std::uint64_t session, HostRequest request) {
    if (!request.document) return tl::unexpected(std::string("there is no document to host"));
    LoopbackHub& hub = *hub_;
    // Numbers are not reused, even if admission fails below: the first session is 1 with file "f1"
    // and token seed 0x5eed0001, the next is 2 with "f2".
    const std::uint64_t key = hub.next_hosted_++;
    LoopbackHub::Hosted h;
    h.file = fmt::format("f{}", key);
    h.name = request.document->name;
    h.host = collab::start_hosting(*request.document, key, collab::local_token_text(0x5eed0000 + key));
    h.owner = this;
    h.owner_session = session;
    h.owner_client = static_cast<std::uint32_t>(h.host.next_client_id);  // the id the host's own hello gets
    // Must be stored before `admit`, which finds the session by key. The owner fields are set by
    // now because a Welcome compares the client id with owner_client to choose the role.
    hub.hosted_.emplace(key, std::move(h));
    // The host takes part as a client of its own session, like everyone else.
    auto me = hub.admit(key, this, session, request.display_name);
    if (!me) {
        hub.hosted_.erase(key);
        return tl::unexpected(me.error());
    }
    // `h` was moved into the map, so its values are read from the stored entry.
    LoopbackHub::Hosted& hosted = hub.hosted_.at(key);
    ConnectionInfo info;
    info.name = request.display_name;
    info.color = color_of(*me);
    info.file_name = hosted.name;
    info.invite_link = invite_of(hosted.file, hosted.host.token);
    info.url = info.invite_link;
    info.address = "this computer";
    info.client_id = *me;
    info.role = LiveRole::host;
    return info;
}

// A link that cannot be read is refused through the return value. Later failures, such as a wrong
// token or an unknown file, arrive as a failed status event while the call itself reports success.
// The resume point is ignored, so joining again makes a new client.
LinkResult LoopbackEndpoint::join(std::uint64_t session, std::string target, std::string name,
                                  std::optional<ResumePoint>) {
    const std::size_t q = target.find('?');
    if (!target.starts_with("pelto://join") || q == std::string::npos)
        return tl::unexpected(std::string("that isn't an invite link"));
    // For a link ending in "?file=f1&token=abc" this is "file=f1&token=abc". It is a view into
    // `target`, which must stay alive while it is used.
    const std::string_view query = std::string_view(target).substr(q + 1);
    auto file = collab::query_value(query, "file");
    auto token = collab::query_value(query, "token");
    if (!file || !token) return tl::unexpected(std::string("the invite link names no file or token"));
    LoopbackHub& hub = *hub_;
    for (auto& [key, h] : hub.hosted_) {
        if (h.file != *file) continue;
        if (!collab::tokens_equal(*token, h.host.token)) {
            deliver(session, event::StatusChanged{event::Status::failed, 0,
                                                  "Couldn't join the live session: wrong session token"});
            return {};
        }
        auto admitted = hub.admit(key, this, session, std::move(name));
        if (!admitted)
            deliver(session, event::StatusChanged{
                                 event::Status::failed, 0,
                                 fmt::format("Couldn't join the live session: {}", admitted.error())});
        return {};
    }
    deliver(session, event::StatusChanged{event::Status::failed, 0,
                                          "Couldn't join the live session: nobody hosts that file now"});
    return {};
}

LinkResult LoopbackEndpoint::publish(std::uint64_t, PublishRequest) {
    return tl::unexpected(std::string("there is no relay server in this process"));
}

LinkResult LoopbackEndpoint::fetch_team_libraries(std::vector<LibraryFetchItem>) {
    return tl::unexpected(std::string("there is no relay server in this process"));
}

ServerAnswer LoopbackEndpoint::run_request(ServerRequest request) {
    return error_answer(request, "there is no relay server in this process");
}

bool LoopbackEndpoint::start_request(std::uint64_t, ServerRequest) {
    return false;
}

LinkResult LoopbackEndpoint::remove_person(std::uint64_t session, std::uint32_t client) {
    LoopbackHub& hub = *hub_;
    for (auto& [key, h] : hub.hosted_) {
        if (h.owner != this || h.owner_session != session) continue;
        if (client == h.owner_client)
            return tl::unexpected(std::string("you can't remove yourself: stop the session instead"));
        auto m = h.members.find(client);
        if (m == h.members.end())
            return tl::unexpected(std::string("nobody with that client id is in the session"));
        // Sent before `leave`, which erases the member record that says where to deliver it.
        m->second.endpoint->deliver(m->second.session, event::HostEnded{"You were removed from the session"});
        hub.leave(key, client);
        return {};
    }
    std::uint32_t me = 0;
    // Membership without ownership means a guest is asking; no membership at all falls to the
    // error below.
    if (hub.hosted_of(this, session, &me) != 0)
        return tl::unexpected(std::string("only the person hosting can remove people from this session"));
    return tl::unexpected(std::string("this session is over"));
}

void LoopbackEndpoint::end_session(std::uint64_t session) {
    LoopbackHub& hub = *hub_;
    for (auto& [key, h] : hub.hosted_) {
        if (h.owner == this && h.owner_session == session) {
            hub.stop(key, "The host ended the live session");
            // `stop` erased the entry the loop stands on, so the loop must not advance.
            break;
        }
    }
    std::uint32_t client = 0;
    // A session hosted here went away with its members in `stop`; this step serves one joined as a
    // guest.
    if (const std::uint64_t key = hub.hosted_of(this, session, &client)) hub.leave(key, client);
    // Done last, so events queued for this session during the steps above are dropped as well.
    std::erase_if(inbox_, [&](const KeyedLiveEvent& e) { return e.session == session; });
}

// Presence bypasses the host logic and goes straight to the other members under the sender's
// client id. The sender gets no echo, and a session that is in no hosted session is ignored.
void LoopbackEndpoint::send_presence(std::uint64_t session, const Presence& presence) {
    LoopbackHub& hub = *hub_;
    std::uint32_t client = 0;
    const std::uint64_t key = hub.hosted_of(this, session, &client);
    if (key == 0) return;
    for (const auto& [id, m] : hub.hosted_.at(key).members)
        if (id != client) m.endpoint->deliver(m.session, event::PresenceChanged{client, presence});
}

void LoopbackEndpoint::send_to_session(std::uint64_t session, collab::ClientMessage message) {
    LoopbackHub& hub = *hub_;
    std::uint32_t client = 0;
    const std::uint64_t key = hub.hosted_of(this, session, &client);
    if (key == 0) return;
    // Replies, including those addressed to the sender, are in the inboxes before this returns.
    hub.route(key, collab::check_incoming_batch(hub.hosted_.at(key).host, client, message));
}

std::vector<KeyedLiveEvent> LoopbackEndpoint::poll_live_events() {
    std::vector<KeyedLiveEvent> out(std::make_move_iterator(inbox_.begin()),
                                    std::make_move_iterator(inbox_.end()));
    inbox_.clear();
    return out;
}

}  // namespace brendosta::engine
