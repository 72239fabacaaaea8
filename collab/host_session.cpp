/*
 * Runs the host's side of a session as plain state changes: the entry points update the session
 * and return messages paired with their receivers, and sending is left to the caller.
 * start_hosting sets up the state, check_protocol_version admits a client, check_incoming_batch
 * handles its later messages, and remove_client ends the connection. An accepted batch gets the
 * next sequence number and joins a bounded history, from which a returning client catches up; if
 * that doesn't reach back far enough, the client gets the whole document. Records of processed
 * batches outlive the connection, which is what makes resuming possible.
 */
#include "collab/host_session.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/overloaded.h"
#include "base/unicode.h"
#include "collab/host_checks.h"

namespace brendosta::collab {

namespace {

constexpr std::uint64_t kMaxU64 = std::numeric_limits<std::uint64_t>::max();
// The largest u32 is an id like any other; one past it means none is left.
constexpr std::uint64_t kNoClientIds = std::uint64_t{std::numeric_limits<std::uint32_t>::max()} + 1;
// Counts kind and text together in bytes, and a signal above it is dropped. The chat limit below
// counts characters and shortens the text instead.
constexpr std::size_t kMaxSignalBytes = 1024;
constexpr std::size_t kMaxChatChars = 100;

std::uint64_t sat_add(std::uint64_t a, std::uint64_t b) {
    // The test can't overflow itself, because kMaxU64 - b never wraps. With a two below the
    // maximum and b = 5, the result is the maximum.
    return a > kMaxU64 - b ? kMaxU64 : a + b;
}

std::uint64_t sat_sub(std::uint64_t a, std::uint64_t b) {
    return a > b ? a - b : 0;
}

OutgoingMessage to(std::uint32_t client, ServerMessage m) {
    return OutgoingMessage{ToClient{client}, std::move(m)};
}

std::vector<OutgoingMessage> refused(std::uint32_t client, std::string reason) {
    std::vector<OutgoingMessage> out;
    out.push_back(to(client, server::Refused{std::move(reason)}));
    return out;
}

std::vector<OutgoingMessage> handle_batch(HostSession& session, std::uint32_t client,
                                          const client::Changes& batch) {
    // Batch ids of one client must rise. Whatever is not above last_batch was handled before and
    // gets no answer, so a batch sent again isn't applied twice: with last_batch at 7, batch 7 is
    // dropped and 8 goes on.
    auto record = session.clients.find(client);
    if (record != session.clients.end() && batch.batch_id <= record->second.last_batch)
        return {};  // a repeat
    CollabResult<void> verdict;
    // A view-only client's batch skips the checks but is refused the usual way, so its sender
    // still gets fixes for its local edits.
    if (session.view_only.contains(client)) {
        verdict = collab_fail("you can only view this file (your link is view-only)");
    } else {
        verdict = check_op_limits(session, client, batch.base, batch.changes);
    }
    // A refused batch counts as handled too, or its repeat would be tried again. The iterator is
    // still valid here, since check_op_limits doesn't touch session.clients.
    if (record != session.clients.end()) record_processed(record->second, batch.batch_id, !verdict);
    std::vector<OutgoingMessage> out;
    if (verdict) {
        // The check has already advanced session.seq, so this is the batch's own number. The
        // message goes to the sender as well.
        Accepted accepted{session.seq, client, batch.batch_id, batch.changes};
        if (session.events) session.events->push_back(AcceptedEvent{accepted});
        append_history(session, accepted);
        out.push_back(OutgoingMessage{ToEveryone{}, server::Changes{std::move(accepted)}});
        return out;
    }
    if (session.events) session.events->push_back(RefusedEvent{client, batch.batch_id});
    auto fixes = refusal_fixes(session, batch.changes);
    // If the fixes can't be built, the Reject still goes out with its reason and an empty batch.
    out.push_back(to(client, server::Reject{batch.batch_id, reject_reason(verdict.error()),
                                            fixes ? std::move(*fixes) : ChangeBatch{}}));
    return out;
}

std::vector<OutgoingMessage> handle_signal(HostSession& session, std::uint32_t client, const Signal& sent) {
    std::optional<Signal> signal = check_signal(sent);
    // A ready signal from a client is ignored; the host sends that one itself at the join.
    if (!signal || signal->kind == "ready") return {};
    if (signal->kind == "spotlight") {
        // An "on" takes the spotlight over from whoever holds it, while an empty text ends it only
        // when it comes from the presenter. The signal is passed on in either case.
        if (signal->text == "on") {
            session.spotlight = Spotlight{true, client};
        } else if (session.spotlight.active && session.spotlight.presenter == client) {
            session.spotlight = Spotlight{};
        }
    }
    return fan_out_signal(session, client, *signal);
}

}  // namespace

HostSession start_hosting(model::Document doc, std::uint64_t session_id, std::string token,
                          HostLimits limits) {
    HostSession s;
    // Must be read before doc is moved from on the next line. New client ids start above the
    // highest one in the document: if that is 7, the first newcomer becomes 8, and ids made in its
    // space don't meet existing ones.
    const std::uint32_t highest = model::highest_client_id(doc);
    s.document = assign_position_keys(std::move(doc));
    s.session_id = session_id;
    s.token = std::move(token);
    s.limits = limits;
    s.next_client_id = std::uint64_t{highest} + 1;
    return s;
}

// Unequal lengths return at once, which also keeps both indexes in range. Otherwise the loop
// covers the full length and gathers differences by OR, so the time taken doesn't depend on where
// the first wrong byte is. The volatile accumulator keeps the compiler from ending the loop early.
bool tokens_equal(std::string_view presented, std::string_view expected) {
    if (presented.size() != expected.size()) return false;
    volatile unsigned char diff = 0;
    for (std::size_t i = 0; i < expected.size(); ++i)
        diff = diff | static_cast<unsigned char>(presented[i] ^ expected[i]);
    return diff == 0;
}

// Performs the whole join, not just the version test. The refusals all come before the first
// change to session, so a rejected hello leaves it as it was.
tl::expected<HelloAccepted, std::string> check_protocol_version(HostSession& session,
                                                                const client::Join& hello, bool view_only) {
    using tl::unexpected;
    if (hello.protocol != kProtocolVersion)
        return unexpected(fmt::format("protocol {} isn't supported (this server speaks {})", hello.protocol,
                                      kProtocolVersion));
    if (!tokens_equal(hello.token, session.token)) return unexpected(std::string("wrong session token"));
    // A resume that names another session, or a client whose record was pruned, isn't refused for
    // that: it joins as a new client with a new id.
    const bool resuming = hello.resume && hello.resume->session == session.session_id &&
                          session.clients.contains(hello.resume->client_id);
    // Another connection still holds the id: letting this one in would hand the session's
    // view of that client to whoever presents the shared token.
    if (resuming && session.connected.contains(hello.resume->client_id))
        return unexpected(fmt::format("client {} is still connected", hello.resume->client_id));
    if (session.connected.size() >= session.limits.max_clients)
        return unexpected(std::string("the session is full"));
    if (base::char_count(hello.name) > session.limits.max_name_chars ||
        base::char_count(hello.color) > session.limits.max_name_chars)
        return unexpected(std::string("name or colour too long"));
    if (!resuming && session.next_client_id == kNoClientIds)
        return unexpected(std::string("no client ids left in this session"));

    // The lowest sequence from which the history can still bring a client up to date. With batches
    // 5 to 9 kept it is 4: a client at 4 gets 5 to 9, while one at 3 lacks batch 4 and gets the
    // snapshot. With no history, only a client exactly at session.seq gets a delta, and that is
    // empty.
    const std::uint64_t oldest =
        session.history.batches.empty() ? session.seq : sat_sub(session.history.batches.front().seq, 1);
    CatchUp catch_up;
    // A client that claims a sequence ahead of the host falls back to the snapshot as well.
    if (resuming && hello.resume->seq >= oldest && hello.resume->seq <= session.seq) {
        catch_up = DeltaCatchUp{batches_after(session.history, hello.resume->seq)};
    } else {
        auto ops = document_as_ops(session.document);
        if (!ops) return unexpected(fmt_collab_error(ops.error()));
        catch_up = SnapshotCatchUp{std::move(*ops)};
    }

    std::uint32_t id = 0;
    if (resuming) {
        id = hello.resume->client_id;
    } else {
        // The cast loses nothing, since a next_client_id of kNoClientIds was refused above.
        id = static_cast<std::uint32_t>(session.next_client_id++);
        session.clients.insert_or_assign(id, Processed{});
        prune_client_records(session);
        if (session.events) session.events->push_back(JoinedEvent{id});
    }
    session.presence.erase(id);

    HelloAccepted accepted;
    accepted.client_id = id;
    server::Welcome welcome;
    welcome.session = session.session_id;
    welcome.client_id = id;
    welcome.seq = session.seq;
    welcome.catch_up = std::move(catch_up);
    // Tells a resumed client which of its batches were already handled, and which of those were
    // refused.
    if (auto it = session.clients.find(id); it != session.clients.end()) welcome.processed = it->second;
    // The newcomer is added to connected further down, so this list holds only the others.
    for (const auto& [cid, peer] : session.connected)
        welcome.peers.push_back(peer);
    welcome.access = view_only ? Access::view : Access::edit;
    Peer me{id, hello.name, hello.color};
    accepted.messages.push_back(to(id, std::move(welcome)));
    accepted.messages.push_back(OutgoingMessage{ToAllExcept{id}, server::PeerJoined{me}});

    session.connected.insert_or_assign(id, std::move(me));
    // Access follows this join, not an earlier one under the same id, so the set is corrected in
    // both directions.
    if (view_only) {
        session.view_only.insert(id);
    } else {
        session.view_only.erase(id);
    }
    if (has_feature_word(hello.client, "signals")) {
        session.signal_clients.insert(id);
        accepted.messages.push_back(to(id, server::SignalFrom{id, Signal{"ready", ""}}));
        // A spotlight switched on earlier is repeated here, because the newcomer didn't receive
        // the signal that started it.
        if (session.spotlight.active && session.spotlight.presenter != id)
            accepted.messages.push_back(
                to(id, server::SignalFrom{session.spotlight.presenter, Signal{"spotlight", "on"}}));
    } else {
        session.signal_clients.erase(id);
    }
    return accepted;
}

std::vector<OutgoingMessage> check_incoming_batch(HostSession& session, std::uint32_t client_id,
                                                  const ClientMessage& message) {
    // The handlers below store state under the client's id, so a client that hasn't joined is
    // stopped before the dispatch.
    if (!session.connected.contains(client_id)) return refused(client_id, "say hello first");
    return std::visit(
        base::Overloaded{
            [&](const client::Join&) { return refused(client_id, "already joined"); },
            [&](const client::Changes& b) { return handle_batch(session, client_id, b); },
            [&](const client::PresenceUpdate& p) {
                session.presence.insert_or_assign(client_id, p.presence);
                std::vector<OutgoingMessage> out;
                out.push_back(
                    OutgoingMessage{ToAllExcept{client_id}, server::PresenceOf{client_id, p.presence}});
                return out;
            },
            [&](const client::Mark& s) {
                // A client can't have seen more than the host has issued, so a larger value is
                // lowered to session.seq.
                session.seen.insert_or_assign(client_id, std::min(s.value, session.seq));
                return std::vector<OutgoingMessage>{};
            },
            [&](const client::Ping&) {
                std::vector<OutgoingMessage> out;
                out.push_back(to(client_id, server::Pong{}));
                return out;
            },
            [&](const client::SignalSend& s) { return handle_signal(session, client_id, s.signal); },
            // Openings, reports and the relay services' requests belong to connections of their own.
            [&](const auto&) {
                // The typed lambdas above are the better match for their messages, so this one
                // takes the rest. A new message type also lands here, without a compile error,
                // until it gets a lambda of its own.
                return refused(client_id, "managing files and libraries needs a connection of its own");
            },
        },
        message);
}

// The record in session.clients stays, because a later resume needs it. PeerLeft goes out only if
// the id was still connected, so a second call for the same client announces nothing.
std::vector<OutgoingMessage> remove_client(HostSession& session, std::uint32_t client_id) {
    session.presence.erase(client_id);
    session.seen.erase(client_id);
    session.view_only.erase(client_id);
    session.signal_clients.erase(client_id);
    if (session.spotlight.active && session.spotlight.presenter == client_id) session.spotlight = Spotlight{};
    std::vector<OutgoingMessage> out;
    if (session.connected.erase(client_id) > 0)
        out.push_back(OutgoingMessage{ToAllExcept{client_id}, server::PeerLeft{client_id}});
    return out;
}

// Approximates the length as JSON text: 2 for quotes or brackets, 3 for a key's quotes and colon,
// and a flat 8 for numbers, booleans and null. Commas and escapes aren't counted. {"a":[1,"bc"]}
// gives 2 + 4 + 2 + 8 + 4 = 20.
std::uint64_t estimate_value_bytes(const Json& value) {
    // Without recursion: values come from peers and may nest deeply.
    std::uint64_t total = 0;
    std::vector<const Json*> stack{&value};
    while (!stack.empty()) {
        const Json* v = stack.back();
        stack.pop_back();
        switch (v->type()) {
            case Json::value_t::string:
                total = sat_add(total, sat_add(v->get_ref<const std::string&>().size(), 2));
                break;
            case Json::value_t::array:
                total = sat_add(total, 2);
                for (const Json& e : *v)
                    stack.push_back(&e);
                break;
            case Json::value_t::object:
                total = sat_add(total, 2);
                for (auto it = v->begin(); it != v->end(); ++it) {
                    total = sat_add(total, sat_add(it.key().size(), 3));
                    stack.push_back(&it.value());
                }
                break;
            default:
                total = sat_add(total, 8);
                break;
        }
    }
    return total;
}

// Adds a fixed share per operation to the estimate of its values: a Set to "abc" counts 32 + 5 =
// 37. The result must depend on the batch alone, because append_history adds it when the batch
// enters and subtracts it when the batch leaves.
std::uint64_t estimate_batch_bytes(const ChangeBatch& changes) {
    std::uint64_t total = 0;
    for (const ChangeOp& op : changes) {
        const std::uint64_t one = std::visit(
            base::Overloaded{
                [](const CreateOp& c) {
                    std::uint64_t n = sat_add(64 + c.position.size(), estimate_value_bytes(c.kind));
                    for (const auto& [prop, v] : c.props)
                        n = sat_add(n, sat_add(16, estimate_value_bytes(v)));
                    return n;
                },
                [](const SetOp& s) { return sat_add(32, estimate_value_bytes(s.value)); },
                [](const DeleteOp&) -> std::uint64_t { return 16; },
                [](const SetDocOp& s) { return sat_add(32, estimate_value_bytes(s.value)); },
                [](const PutOp& p) { return sat_add(64, estimate_value_bytes(p.value)); },
                [](const RemoveOp&) -> std::uint64_t { return 64; },
            },
            op);
        total = sat_add(total, one);
    }
    return total;
}

void append_history(HostSession& session, Accepted accepted) {
    HostHistory& h = session.history;
    const HostLimits& l = session.limits;
    h.changes = sat_add(h.changes, accepted.changes.size());
    h.bytes = sat_add(h.bytes, estimate_batch_bytes(accepted.changes));
    h.batches.push_back(std::move(accepted));
    // Dropping from the front keeps the remaining batches without gaps, which the join relies on
    // when it works out the oldest usable sequence. A single batch above a limit empties the
    // history, itself included, and a client that is behind then gets a snapshot.
    while (!h.batches.empty() && (h.batches.size() > l.history_max_batches ||
                                  h.changes > l.history_max_changes || h.bytes > l.history_max_bytes)) {
        const Accepted& oldest = h.batches.front();
        // These subtractions mirror the additions above and must come before pop_front, which
        // destroys the batch that oldest refers to.
        h.changes = sat_sub(h.changes, oldest.changes.size());
        h.bytes = sat_sub(h.bytes, estimate_batch_bytes(oldest.changes));
        h.batches.pop_front();
    }
}

// seq is the last number the client already has, so the batch carrying it is left out.
std::vector<Accepted> batches_after(const HostHistory& history, std::uint64_t seq) {
    std::vector<Accepted> out;
    for (const Accepted& a : history.batches)
        if (a.seq > seq) out.push_back(a);
    return out;
}

// Reaches only clients that announced the feature when they joined, and doesn't echo to the
// sender.
std::vector<OutgoingMessage> fan_out_signal(const HostSession& session, std::uint32_t sender,
                                            const Signal& signal) {
    std::vector<OutgoingMessage> out;
    for (std::uint32_t c : session.signal_clients)
        if (c != sender) out.push_back(to(c, server::SignalFrom{sender, signal}));
    return out;
}

// Removes at most one record per call, matching the one that a new client adds. Connected clients
// are passed over, so the map may stay above the limit while they fill it.
void prune_client_records(HostSession& session) {
    if (session.clients.size() <= kMaxClientRecords) return;
    for (auto it = session.clients.begin(); it != session.clients.end(); ++it) {
        if (session.connected.contains(it->first)) continue;
        // The loop must end here, because erase invalidates the iterator that the next step would
        // advance.
        session.clients.erase(it);
        return;
    }
}

// Accepted batches leave a trace in last_batch alone, refused ones are also listed. The list keeps
// the newest kRefusedKept ids and drops from its front.
void record_processed(Processed& record, std::uint64_t batch_id, bool refused) {
    record.last_batch = std::max(record.last_batch, batch_id);
    if (!refused) return;
    record.refused.push_back(batch_id);
    if (record.refused.size() > kRefusedKept)
        record.refused.erase(
            record.refused.begin(),
            record.refused.begin() + static_cast<std::ptrdiff_t>(record.refused.size() - kRefusedKept));
}

// Returns the signal in the form that may be passed on, or none if it is to be dropped. Unknown
// kinds are dropped, so a new one has to be added here before clients can exchange it.
std::optional<Signal> check_signal(const Signal& signal) {
    if (signal.kind.size() + signal.text.size() > kMaxSignalBytes) return std::nullopt;
    if (signal.kind == "chat") {
        std::string text;
        std::size_t pos = 0;
        std::size_t chars = 0;
        bool blank = true;
        while (chars < kMaxChatChars) {
            std::optional<char32_t> c = base::next_char(signal.text, pos);
            if (!c) break;
            // Comes before the white space test, so control characters count as blank: a text of
            // one line break and one tab becomes two spaces and is then sent on as empty.
            if (*c <= 31 || (*c >= 127 && *c <= 159)) c = U' ';
            if (!base::is_white_space(*c)) blank = false;
            base::append_utf8(text, *c);
            ++chars;
        }
        return Signal{signal.kind, blank ? std::string() : std::move(text)};
    }
    if (signal.kind == "ready") {
        if (!signal.text.empty()) return std::nullopt;
        return signal;
    }
    if (signal.kind == "spotlight") {
        // The empty text is the "off" that handle_signal acts on; other words are dropped.
        if (!signal.text.empty() && signal.text != "on") return std::nullopt;
        return signal;
    }
    return std::nullopt;
}

}  // namespace brendosta::collab
