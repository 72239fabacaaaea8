/*
 * Plays the host's part of a session in memory, from hello to resume. check_protocol_version
 * admits a client and check_incoming_batch takes its messages; both return the outgoing messages
 * with their targets, so tests look at the returned list and the session's fields. Being connected
 * and being known are kept apart: a client that leaves goes out of the connected set, but its
 * record of processed batches stays and lets it resume. Accepted batches also go into a bounded
 * history, which decides whether a returning client gets the missed batches or the whole document.
 */
#include "collab/host_session.h"

#include <gtest/gtest.h>

#include "collab/guest_state.h"
#include "json/value.h"
#include "model/tests/tree_fixture.h"

namespace brendosta::collab {
namespace {

// Session 42 with token "tok" and one rectangle, node 2. The helpers below rely on all three:
// hello sends the token, rename changes node 2, and a resume has to name session 42.
HostSession session(HostLimits limits = {}) {
    model::PageFixture f;
    f.add(f.page, model::Rectangle{}, 0, 0, 10, 10);  // node 2
    return start_hosting(f.doc, 42, "tok", limits);
}

client::Join hello(std::string name = "Ann") {
    client::Join h = make_hello("tok", "file", std::move(name), "#ff0000");
    return h;
}

// Joins and returns the client id, or 0 if the hello was refused. Ids are handed out from 1, so 0
// can't be mistaken for a client.
std::uint32_t join(HostSession& s, client::Join h = hello(), bool view_only = false) {
    auto r = check_protocol_version(s, h, view_only);
    EXPECT_TRUE(r) << (r ? "" : r.error());
    return r ? r->client_id : 0;
}

// Returns the refusal's text, or "accepted". In that case the client really has joined: it takes
// up a place and uses up an id, which tests calling this twice count on.
std::string refusal(HostSession& s, const client::Join& h) {
    auto r = check_protocol_version(s, h, false);
    return r ? "accepted" : r.error();
}

client::Changes rename(std::uint64_t batch_id, std::uint64_t base, std::string name = "x") {
    return client::Changes{base, batch_id, {SetOp{2, NodeProp::name, Json(std::move(name))}}};
}

TEST(HostSession, HelloChecks) {
    HostSession s = session();
    client::Join h = hello();
    h.protocol = 3;
    EXPECT_EQ(refusal(s, h), "protocol 3 isn't supported (this server speaks 2)");
    h = hello();
    // One wrong token has the right length and the other begins with the right one; both get the
    // same answer.
    h.token = "tox";
    EXPECT_EQ(refusal(s, h), "wrong session token");
    h.token = "tokk";
    EXPECT_EQ(refusal(s, h), "wrong session token");
    // 64 characters of four bytes each pass; 65 do not.
    std::string name;
    for (int i = 0; i < 64; ++i)
        name += "\xF0\x9F\x98\x80";
    // The name is 256 bytes long but 64 characters, so the limit counts characters, not bytes.
    EXPECT_EQ(refusal(s, hello(name)), "accepted");
    EXPECT_EQ(refusal(s, hello(name + "\xF0\x9F\x98\x80")), "name or colour too long");
    s.next_client_id = std::numeric_limits<std::uint32_t>::max();
    EXPECT_EQ(refusal(s, hello()), "accepted");  // the largest id is handed out, then none is left
    EXPECT_EQ(refusal(s, hello()), "no client ids left in this session");
}

// A document made by the client before the last one can still be shared: the next client gets the last id.
TEST(HostSession, TheLargestClientIdIsHandedOut) {
    model::PageFixture f;
    // Makes the fixture's next node id belong to the client before the last. Hosting must hand out
    // ids above every client found in the document, or a newcomer could create nodes that clash
    // with existing ones. The number is widened to 64 bits before the shift, which would otherwise
    // lose it.
    f.next = (std::uint64_t{std::numeric_limits<std::uint32_t>::max() - 1} << 32) | 1;
    f.add(f.page, model::Rectangle{}, 0, 0, 10, 10);
    HostSession s = start_hosting(f.doc, 42, "tok", {});
    EXPECT_EQ(join(s), std::numeric_limits<std::uint32_t>::max());
    EXPECT_EQ(refusal(s, hello()), "no client ids left in this session");
}

TEST(HostSession, TheSessionFillsUp) {
    HostSession s = session();
    for (int i = 0; i < 256; ++i)
        join(s);
    EXPECT_EQ(s.connected.size(), 256u);
    EXPECT_EQ(refusal(s, hello()), "the session is full");
    // Leaving frees a place for someone else, so the limit is on clients connected now and not on
    // all who ever joined.
    remove_client(s, 7);
    EXPECT_EQ(refusal(s, hello()), "accepted");
}

TEST(HostSession, WelcomeAndPeerAnnouncements) {
    HostSession s = session();
    const std::uint32_t first = join(s);
    auto r = check_protocol_version(s, hello("Bob"), true);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->client_id, first + 1);
    ASSERT_EQ(r->messages.size(), 3u);  // welcome, announcement, ready
    const auto& w = std::get<server::Welcome>(r->messages[0].message);
    EXPECT_EQ(w.session, 42u);
    EXPECT_EQ(w.access, Access::view);
    // The list holds those who were there before, so the newcomer doesn't find itself in it.
    ASSERT_EQ(w.peers.size(), 1u);
    EXPECT_EQ(w.peers[0].name, "Ann");
    EXPECT_TRUE(std::holds_alternative<SnapshotCatchUp>(w.catch_up));
    // The newcomer is left out because its own welcome already tells it that it has joined.
    EXPECT_EQ(r->messages[1].target, Target(ToAllExcept{r->client_id}));
    EXPECT_EQ(std::get<server::SignalFrom>(r->messages[2].message).signal, (Signal{"ready", ""}));
    // A view-only guest's batch is refused.
    auto out = check_incoming_batch(s, r->client_id, rename(1, 0));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(std::get<server::Reject>(out[0].message).reason,
              "you can only view this file (your link is view-only)");
}

TEST(HostSession, BatchesAcceptedRefusedAndRepeated) {
    HostSession s = session();
    // The event list is off until it is created. It has to exist before the join, or the count of
    // three below would miss that event.
    s.events.emplace();
    const std::uint32_t c = join(s);
    // The first batch has id 5: ids have to rise for each client, but needn't start at 1 or be
    // without gaps.
    auto out = check_incoming_batch(s, c, rename(5, 0));
    ASSERT_EQ(out.size(), 1u);
    // The sender is included, since getting its own batch back is how a guest learns that it was
    // accepted.
    EXPECT_EQ(out[0].target, Target(ToEveryone{}));
    EXPECT_EQ(std::get<server::Changes>(out[0].message).accepted.seq, 1u);
    // The same id again, and a lower one: silence.
    EXPECT_TRUE(check_incoming_batch(s, c, rename(5, 1)).empty());
    EXPECT_TRUE(check_incoming_batch(s, c, rename(4, 1)).empty());
    // Node 9 isn't in the document, so the batch is refused, and the fix deletes the layer at the
    // sender too.
    out = check_incoming_batch(s, c, client::Changes{1, 6, {SetOp{9, NodeProp::name, Json("y")}}});
    ASSERT_EQ(out.size(), 1u);
    const auto& reject = std::get<server::Reject>(out[0].message);
    EXPECT_EQ(reject.batch_id, 6u);
    EXPECT_EQ(reject.reason, "a layer it changes was deleted by someone else");
    ASSERT_EQ(reject.fixes.size(), 1u);
    EXPECT_TRUE(ops_equal(reject.fixes[0], DeleteOp{9}));
    // The refused batch counts as processed, so 6 is the last id, and it is also listed as
    // refused. Batch 5 was accepted and isn't listed.
    EXPECT_EQ(s.clients[c], (Processed{6, {6}}));
    EXPECT_EQ(s.events->size(), 3u);  // joined, accepted, refused
    // Refused batches stay out of the history, as no other guest has to catch up on them.
    EXPECT_EQ(s.history.batches.size(), 1u);
}

TEST(HostSession, OtherMessages) {
    HostSession s = session();
    // Client 9 has not joined, so even a ping is turned away.
    auto out = check_incoming_batch(s, 9, ClientMessage(client::Ping{}));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(std::get<server::Refused>(out[0].message).reason, "say hello first");
    const std::uint32_t a = join(s);
    EXPECT_EQ(std::get<server::Refused>(check_incoming_batch(s, a, ClientMessage(hello()))[0].message).reason,
              "already joined");
    EXPECT_TRUE(std::holds_alternative<server::Pong>(
        check_incoming_batch(s, a, ClientMessage(client::Ping{}))[0].message));
    EXPECT_EQ(std::get<server::Refused>(
                  check_incoming_batch(s, a, ClientMessage(client::Manage{manage::Files{}}))[0].message)
                  .reason,
              "managing files and libraries needs a connection of its own");
    check_incoming_batch(s, a, ClientMessage(client::Mark{99}));
    EXPECT_EQ(s.seen[a], 0u);  // never above the host's seq
    Presence p;
    p.cursor = Cursor{9, 1.5, -2};
    p.selection = std::vector<NodeId>{2};
    p.viewport = Viewport{9, 0, 0, 100, 50};
    out = check_incoming_batch(s, a, ClientMessage(client::PresenceUpdate{p}));
    EXPECT_EQ(out[0].target, Target(ToAllExcept{a}));
    EXPECT_EQ(std::get<server::PresenceOf>(out[0].message).presence, p) << "passed on with its pages";
    EXPECT_EQ(s.presence[a], p);
}

TEST(HostSession, Signals) {
    HostSession s = session();
    const std::uint32_t a = join(s);
    const std::uint32_t b = join(s);
    client::Join quiet = hello();
    // The client text lacks the word "signals", so the host leaves this client out when passing
    // them on.
    quiet.client = "1.6.14";
    const std::uint32_t q = join(s, quiet);
    const auto send = [&](std::uint32_t from, Signal sig) {
        return check_incoming_batch(s, from, ClientMessage(client::SignalSend{std::move(sig)}));
    };
    // A text of 150 characters is cut to 100 and passed on, while the one of 1100 further down is
    // dropped altogether.
    auto out = send(a, {"chat", std::string(150, 'x')});
    ASSERT_EQ(out.size(), 1u);  // only b: q announced no signals
    EXPECT_EQ(out[0].target, Target(ToClient{b}));
    EXPECT_EQ(std::get<server::SignalFrom>(out[0].message).signal.text, std::string(100, 'x'));
    // Control characters turn into spaces and the ends are trimmed, so two tabs leave an empty
    // text, which is still sent on.
    out = send(a, {"chat", "\t\t"});
    EXPECT_EQ(std::get<server::SignalFrom>(out[0].message).signal.text, "");
    // The literal is split because a hex escape takes in every hex digit after it: written
    // together, \x01b would be one character.
    out = send(a, {"chat",
                   "a\x01"
                   "b"});
    EXPECT_EQ(std::get<server::SignalFrom>(out[0].message).signal.text, "a b");
    // These three are dropped without an answer: "ready" is the host's own signal, "yes" is no
    // spotlight state, and "wave" is not a known kind.
    EXPECT_TRUE(send(a, {"ready", ""}).empty());
    EXPECT_TRUE(send(a, {"spotlight", "yes"}).empty());
    EXPECT_TRUE(send(a, {"wave", ""}).empty());
    EXPECT_TRUE(send(a, {"chat", std::string(1100, 'x')}).empty());

    send(a, {"spotlight", "on"});
    EXPECT_TRUE(s.spotlight.active);
    // Not the presenter: the spotlight stays, the signal still goes out.
    EXPECT_EQ(send(b, {"spotlight", ""}).size(), 1u);
    EXPECT_TRUE(s.spotlight.active);
    // A joiner hears of the running spotlight.
    auto r = check_protocol_version(s, hello(), false);
    ASSERT_TRUE(r);
    const auto& last = std::get<server::SignalFrom>(r->messages.back().message);
    EXPECT_EQ(last.client_id, a);
    EXPECT_EQ(last.signal, (Signal{"spotlight", "on"}));
    // Without this a presenter who disconnects would leave the spotlight on, with nobody able to
    // end it.
    remove_client(s, a);
    EXPECT_FALSE(s.spotlight.active);
    (void)q;
}

TEST(HostSession, ResumeGetsDeltaOrSnapshot) {
    HostLimits limits;
    limits.history_max_batches = 3;
    HostSession s = session(limits);
    const std::uint32_t c = join(s);
    for (std::uint64_t i = 1; i <= 5; ++i)
        check_incoming_batch(s, c, rename(i, s.seq, std::to_string(i)));
    EXPECT_EQ(s.history.batches.size(), 3u);  // seqs 3, 4, 5
    EXPECT_EQ(s.history.batches.front().seq, 3u);

    client::Join h = hello();
    // The hello names the session, the client id and the last sequence seen. While client 1 is
    // connected its id can't be taken over, so it has to be removed first.
    h.resume = Resume{42, c, 5};
    EXPECT_EQ(refusal(s, h), "client 1 is still connected");
    remove_client(s, c);

    // Resumes as client `c`, notes the catch-up and disconnects again, so the next call can use
    // the same id. The record of processed batches has to outlast each of these visits.
    const auto catch_up_for = [&](std::uint64_t last_seen) {
        client::Join again = hello();
        again.resume = Resume{42, c, last_seen};
        auto r = check_protocol_version(s, again, false);
        EXPECT_TRUE(r);
        EXPECT_EQ(r->client_id, c);
        const auto& w = std::get<server::Welcome>(r->messages[0].message);
        EXPECT_EQ(w.processed.last_batch, 5u);
        remove_client(s, c);
        return w.catch_up;
    };
    // With 3, 4 and 5 kept, a client that saw 5 misses nothing and one that saw 2 needs exactly
    // those three. One that saw 1 also needs 2, which is gone, so it gets a snapshot.
    const CatchUp at_seq = catch_up_for(5);
    ASSERT_TRUE(std::holds_alternative<DeltaCatchUp>(at_seq));
    EXPECT_TRUE(std::get<DeltaCatchUp>(at_seq).batches.empty());
    const CatchUp oldest = catch_up_for(2);
    ASSERT_TRUE(std::holds_alternative<DeltaCatchUp>(oldest));
    EXPECT_EQ(std::get<DeltaCatchUp>(oldest).batches.size(), 3u);
    EXPECT_TRUE(std::holds_alternative<SnapshotCatchUp>(catch_up_for(1)));

    // Another session's id: a new client.
    client::Join other = hello();
    // The client id means nothing outside its own session, so it is ignored and a new one given.
    other.resume = Resume{41, c, 5};
    auto r = check_protocol_version(s, other, false);
    ASSERT_TRUE(r);
    EXPECT_NE(r->client_id, c);
}

TEST(HostSession, LargeBatchesKeepTheHistoryWithinItsBytes) {
    HostSession s = session();
    const std::uint32_t c = join(s);
    // Forty names of 3 MiB come to 120 MiB, enough to pass the byte limit while the number of
    // batches is still small.
    const std::size_t big = std::size_t{3} << 20;
    for (std::uint64_t i = 1; i <= 40; ++i) {
        check_incoming_batch(s, c, rename(i, s.seq, std::string(big, static_cast<char>('a' + i % 26))));
        ASSERT_LE(s.history.bytes, s.limits.history_max_bytes) << "after batch " << i;
    }
    EXPECT_EQ(s.seq, 40u);
    EXPECT_LT(s.history.batches.size(), 40u);
    remove_client(s, c);

    // Back from before the oldest kept batch: the whole document, which ends where the host is.
    const auto welcome_after = [&](std::uint64_t last_seen) {
        client::Join again = hello();
        again.resume = Resume{42, c, last_seen};
        auto r = check_protocol_version(s, again, false);
        EXPECT_TRUE(r) << (r ? "" : r.error());
        remove_client(s, c);
        return r ? r->messages[0].message : ServerMessage{};
    };
    const ServerMessage early = welcome_after(1);
    ASSERT_TRUE(std::holds_alternative<SnapshotCatchUp>(std::get<server::Welcome>(early).catch_up));
    // The host's welcome goes through the guest's own reader, so both ends have to agree. The name
    // must match that of batch 40, the host's latest.
    auto rejoined = from_welcome(early);
    ASSERT_TRUE(rejoined) << fmt_collab_error(rejoined.error());
    EXPECT_EQ(rejoined->local.doc.nodes.find(2)->name, s.document.doc.nodes.find(2)->name);
    // Back from a kept batch: only what came after.
    const CatchUp recent = std::get<server::Welcome>(welcome_after(38)).catch_up;
    ASSERT_TRUE(std::holds_alternative<DeltaCatchUp>(recent));
    EXPECT_EQ(std::get<DeltaCatchUp>(recent).batches.size(), 2u);
}

TEST(HostSession, HistoryLimits) {
    HostLimits limits;
    limits.history_max_changes = 3;
    HostSession s = session(limits);
    for (std::uint64_t i = 1; i <= 2; ++i)
        append_history(s, Accepted{i, 1, i, {DeleteOp{1}, DeleteOp{2}}});
    // Two batches of two changes make four, one over the limit of 3, so the older batch goes and
    // two changes remain.
    EXPECT_EQ(s.history.batches.size(), 1u);
    EXPECT_EQ(s.history.changes, 2u);
    // A batch past a limit takes everything older with it.
    append_history(s, Accepted{3, 1, 3, ChangeBatch(4, DeleteOp{1})});
    EXPECT_TRUE(s.history.batches.empty());
    EXPECT_EQ(s.history.changes, 0u);
    EXPECT_EQ(s.history.bytes, 0u);

    Json v = Json::object();
    v["ab"] = Json::array({json::json_uint(1), Json("xyz")});
    // The sum for {"ab":[1,"xyz"]}: 2 for the object, 2 + 3 for the key, 2 for the array, 8 for
    // the number and 3 + 2 for the string, 22 in all.
    EXPECT_EQ(estimate_value_bytes(v), 2u + (2 + 3) + 2 + 8 + 5);
    // A set costs 32 plus its value, here 4 for "ab"; a delete costs 16 and a removed entry 64.
    // That makes 116.
    EXPECT_EQ(estimate_batch_bytes(
                  {SetOp{1, NodeProp::name, Json("ab")}, DeleteOp{1}, RemoveOp{StyleEntry{"S:1"}}}),
              32u + 4 + 16 + 64);
    // Deep values are walked without recursion.
    Json deep = Json::array();
    Json* at = &deep;
    for (int i = 0; i < 100'000; ++i) {
        at->push_back(Json::array());
        // Steps into the array just added. The pointer stays valid because nothing more is pushed
        // into the arrays above it.
        at = &(*at)[0];
    }
    // The outer array and the 100000 inside it count 2 each, 200002 in all.
    EXPECT_EQ(estimate_value_bytes(deep), 2u * 100'001);
}

TEST(HostSession, ClientRecords) {
    Processed p;
    for (std::uint64_t i = 1; i <= 1030; ++i)
        record_processed(p, i, true);
    EXPECT_EQ(p.refused.size(), 1024u);
    // The list keeps the newest 1024, so of 1030 refusals the first six are gone and 7 is the
    // oldest left.
    EXPECT_EQ(p.refused.front(), 7u);
    EXPECT_EQ(p.last_batch, 1030u);
    // A lower id arriving late must not move the mark back, or batches already processed would be
    // taken as new.
    record_processed(p, 3, false);
    EXPECT_EQ(p.last_batch, 1030u);

    HostSession s = session();
    for (std::uint32_t c = 1; c <= kMaxClientRecords + 1; ++c)
        s.clients[c] = {};
    // One record too many, and client 1 would be the first to go by id. Being connected protects
    // it, so client 2 is dropped in its place.
    s.connected[1] = Peer{1, "", ""};
    prune_client_records(s);
    EXPECT_EQ(s.clients.size(), kMaxClientRecords);
    EXPECT_TRUE(s.clients.contains(1));
    EXPECT_FALSE(s.clients.contains(2));
}

TEST(HostSession, FeatureWordsAndTokens) {
    // The word has to match whole and in the same case. Any white space separates words, even the
    // em space U+2003, and an empty word matches nothing.
    EXPECT_TRUE(has_feature_word("1.6.14 signals hosting", "signals"));
    EXPECT_TRUE(has_feature_word("signals", "signals"));
    EXPECT_TRUE(has_feature_word("a\u2003signals", "signals"));
    EXPECT_FALSE(has_feature_word("1.6.14 Signals", "signals"));
    EXPECT_FALSE(has_feature_word("signalsx", "signals"));
    EXPECT_FALSE(has_feature_word("", ""));
    EXPECT_TRUE(tokens_equal("abc", "abc"));
    EXPECT_FALSE(tokens_equal("abd", "abc"));
    EXPECT_FALSE(tokens_equal("ab", "abc"));
}

}  // namespace
}  // namespace brendosta::collab
