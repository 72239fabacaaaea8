/*
 * Drives the hub event by event and checks what each side receives, the host through its inbox and
 * the guests through their writer queues. The tests go from the host's own join through first
 * messages, removals and resumed clients to routing, paced presences, limits on queued bytes, and
 * the loop that runs the hub. The usual pattern is to join members, drain their queues so the
 * welcome traffic is gone, take a step, and read again. Reading empties both queue and inbox, so a
 * check sees only what came since the last one.
 */
#include "collab-net/hub.h"

#include <cmath>
#include <map>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "collab-net/hub_server.h"
#include "collab-net/tests/hub_fixture.h"

namespace brendosta::collab_net {
namespace {

using testing::Conn;
using testing::drain;
using testing::Drained;
using testing::hello;
using testing::HubFixture;
using testing::kSession;
using testing::kToken;
using testing::refusal_of;
namespace ev = engine::event;
using namespace std::chrono_literals;

// Picks one kind of message in arrival order and passes over the rest, so a test that needs
// nothing else to have arrived must also check messages.size().
template <class T>
std::vector<T> all_of(const Drained& d) {
    std::vector<T> out;
    for (const ServerMessage& m : d.messages)
        if (const auto* x = std::get_if<T>(&m)) out.push_back(*x);
    return out;
}

// Takes the whole inbox, so events of other kinds are lost with it. Asking for a second kind
// straight afterwards finds nothing.
template <class T>
std::vector<T> events_of(Inbox& inbox) {
    std::vector<T> out;
    for (InboxEvent& e : inbox.take_all())
        if (auto* x = std::get_if<T>(&e)) out.push_back(std::move(*x));
    return out;
}

// Adds one rectangle whose id carries the given client in its upper 32 bits and 5 in the lower
// ones: client 7 gives 0x0000000700000005. Zero leaves the page document as it was.
model::Document document_of_client(std::uint32_t client) {
    model::PageFixture f;
    if (client != 0) {
        const model::NodeId id = (model::NodeId{client} << 32) | 5;
        model::Node n = model::new_node(id, model::Rectangle{}, "", 10, 10);
        n.parent = f.page;
        f.doc.nodes.insert_or_assign(id, std::make_shared<model::Node>(std::move(n)));
        // The tree is linked from both sides: parent is set on the node above, and the page must
        // list the node among its children.
        f.doc.nodes.mutate(f.page)->children.push_back(id);
    }
    return f.doc;
}

TEST(HubHost, TheHostJoinsItsOwnSession) {
    struct Case {
        std::string name;
        std::string kept;
    };
    // Outer spaces and control characters are dropped, not replaced, the rest is cut to 64
    // characters, and a name with nothing left becomes "Host". In the last case the two-byte
    // letter lies beyond the cut and goes whole.
    const Case names[] = {
        {"   ", "Host"},
        {"", "Host"},
        {"  Hana  ", "Hana"},
        {"Ha\tna", "Hana"},
        {std::string(70, 'h'), std::string(64, 'h')},
        {std::string(70, 'h') + "\xC3\xA9", std::string(64, 'h')},
    };
    for (const Case& c : names) {
        HubFixture f(model::PageFixture().doc, c.name);
        EXPECT_EQ(f.host.name, c.kept) << c.name;
        EXPECT_EQ(f.host.color, "#0D99FF");
    }
    // The document already holds an id made by client 7, so the host is given 8 and can't make ids
    // that collide with it. Without such ids it starts at 1.
    HubFixture seven(document_of_client(7));
    EXPECT_EQ(seven.host.client, 8u);
    HubFixture local(document_of_client(0));
    EXPECT_EQ(local.host.client, 1u);
    // The host's own change model learns the session from its welcome.
    auto changes = events_of<ev::ServerChanges>(*local.inbox);
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(std::get<collab::server::Welcome>(changes[0].message).client_id, 1u);
    // 77 is the epoch the fixture puts in the setup. A returning client has to name the same
    // number in its resume.
    EXPECT_EQ(std::get<collab::server::Welcome>(changes[0].message).session, 77u);
}

TEST(HubOpenings, RefusalsOfAFirstMessage) {
    client::OpenLibrary old_library;
    old_library.protocol = 1;
    old_library.file = kSession;
    old_library.token = kToken;
    client::Join old_hello = hello();
    old_hello.protocol = 1;
    client::OpenDirectory keyed;
    keyed.key = "k";
    // Same length as the token with one bit changed, which turns the final n into o. A further
    // case adds an x instead, so that only the length differs; the refusal has the same words for
    // both.
    std::string off_by_one = kToken;
    off_by_one.back() ^= 1;
    const auto library_with = [](std::string token) {
        client::OpenLibrary l;
        l.file = kSession;
        l.token = std::move(token);
        return l;
    };
    struct Case {
        ClientMessage first;
        std::string reason;
        std::string line;  // logged before the refusal, if any
    };
    const Case cases[] = {
        {client::Changes{0, 1, {}}, "say hello first", ""},
        {client::Ping{}, "say hello first", ""},
        {client::Report{"x"}, "say hello first", ""},
        {client::SignalSend{}, "say hello first", ""},
        {old_library, "protocol 1 isn't supported (this server speaks 2)", ""},
        {old_hello, "protocol 1 isn't supported (this server speaks 2)", ""},
        {client::OpenManage{}, "this session is hosted by an app: it has no files to manage",
         "event=refused ip=192.0.2.10 reason=server_key"},
        {keyed, "this session is hosted by an app: it has no files to manage", ""},
        {client::OpenOwner{}, "this session is hosted by an app: it doesn't keep files for anyone",
         "event=refused ip=192.0.2.10 reason=this session is hosted by an app: it doesn't keep files for "
         "anyone"},
        {client::Resolve{}, "this session is hosted by an app: join it with its own code or invite link",
         "event=code_refused ip=192.0.2.10 reason=this session is hosted by an app: join it with its own "
         "code or "
         "invite link"},
        {hello("Bo", kToken, "file-2"), "this invite is for another file or an earlier session", ""},
        {hello("Bo", off_by_one), "wrong session token", ""},
        {hello("Bo", kToken + "x"), "wrong session token", ""},
        {library_with(off_by_one), "wrong session token", ""},
    };
    for (const Case& c : cases) {
        // Each case gets a hub of its own, so no log line or connection of an earlier case can
        // satisfy the checks.
        HubFixture f;
        Conn conn = f.open(1, c.first);
        Drained d = drain(*conn.queue);
        EXPECT_EQ(refusal_of(d), c.reason) << "first message kind " << c.first.index();
        // A refusal leaves two things in the queue, the Refused message and behind it a policy
        // close. This reason is short enough for the close to carry it uncut.
        ASSERT_EQ(d.closes.size(), 1u);
        EXPECT_EQ(d.closes[0].code, kClosePolicy);
        EXPECT_EQ(d.closes[0].reason, c.reason);
        EXPECT_TRUE(f.state.connections.empty());
        if (!c.line.empty()) EXPECT_TRUE(f.logged(c.line)) << c.line;
        EXPECT_EQ(f.state.files.at(kSession).session.connected.size(), 1u);  // the host alone
    }
}

TEST(HubOpenings, JoinersGetNamesAndColours) {
    HubFixture f;
    Conn a = f.make_conn(1), b = f.make_conn(2), c = f.make_conn(3);
    // Only spaces and a control character, so nothing is left of this name, just as with the empty
    // one below. Both become numbered guests.
    f.join(a, "  \x01 ");
    f.join(b, "");
    // The delete character goes first and the 100 characters left are then cut to 64: 30 x and 34
    // y. Cutting first would have left only 33 y.
    f.join(c, std::string(30, 'x') + "\x7f" + std::string(70, 'y'));
    const auto& peers = f.state.files.at(kSession).session.connected;
    std::vector<std::pair<std::string, std::string>> got;
    for (const auto& [id, p] : peers)
        got.emplace_back(p.name, p.color);
    const std::vector<std::pair<std::string, std::string>> want = {
        {"Hana", "#0D99FF"},
        {"Guest 1", "#9747FF"},
        {"Guest 2", "#14AE5C"},
        {std::string(30, 'x') + std::string(34, 'y'), "#F24822"},
    };
    EXPECT_EQ(got, want);

    struct Case {
        std::vector<std::string> used;
        std::string color;
    };
    std::vector<std::string> eight(kPeerColors.begin(), kPeerColors.end());
    std::vector<std::string> nine = eight;
    nine.push_back("#123456");
    // While a palette colour is free the first free one is taken: with the first and third in use,
    // the second. When none is free the choice goes by how many are in use, so eight give the
    // first colour again and nine the second, although the ninth isn't in the palette.
    const Case cases[] = {
        {{}, "#0D99FF"},
        {{"#0D99FF", "#14AE5C"}, "#9747FF"},
        {eight, "#0D99FF"},
        {nine, "#9747FF"},
    };
    for (const Case& k : cases)
        EXPECT_EQ(choose_peer_color(k.used), k.color);
}

TEST(HubOpenings, AJoinerLearnsItselfAndTheLatestPresences) {
    HubFixture f;
    Conn a = f.make_conn(1);
    const std::uint32_t ann = f.join(a, "Ann");
    Presence p;
    p.cursor = Cursor{1, 5, 6};
    f.step(hub_event::Message{1, client::PresenceUpdate{p}, 4});
    f.step(hub_event::HostPresence{p});
    Conn b = f.open(2, hello("Bo"));
    Drained d = drain(*b.queue);
    ASSERT_GE(d.messages.size(), 4u);
    const auto& welcome = std::get<server::Welcome>(d.messages[0]);
    // Three people are in the file by now and the list names two. The joiner reads its own name
    // and colour from the PeerJoined checked further down.
    EXPECT_EQ(welcome.peers.size(), 2u);
    std::vector<std::uint32_t> presences;
    for (const auto& x : all_of<server::PresenceOf>(d)) {
        presences.push_back(x.client_id);
        EXPECT_EQ(x.presence, p);
    }
    // The host, with the lower client id, comes first although Ann's presence was sent before its
    // own.
    EXPECT_EQ(presences, (std::vector<std::uint32_t>{f.host.client, ann}));
    const auto joined = all_of<server::PeerJoined>(d);
    ASSERT_EQ(joined.size(), 1u);
    EXPECT_EQ(joined[0].peer, (collab::Peer{welcome.client_id, "Bo", "#14AE5C"}));
    // The others learn of the joiner; the host through its inbox.
    EXPECT_EQ(all_of<server::PeerJoined>(drain(*a.queue)).size(), 1u);
    // Two events, for Ann and for Bo: nothing has emptied the inbox since the hub was made.
    EXPECT_EQ(events_of<ev::PeerAdded>(*f.inbox).size(), 2u);
}

TEST(HubOpenings, ARemovedAddressCannotComeBack) {
    HubFixture f;
    Conn a = f.make_conn(1, "192.0.2.10");
    const std::uint32_t ann = f.join(a, "Ann");
    Conn other = f.make_conn(2, "198.51.100.4");
    f.join(other, "Cy");
    drain(*other.queue);
    f.inbox->take_all();

    f.step(hub_event::RemovePerson{ann});
    Drained gone = drain(*a.queue);
    ASSERT_FALSE(gone.closes.empty());
    EXPECT_EQ(gone.closes[0].code, kCloseGoingAway);
    // The removed person's close carries a fixed reason of its own, which tells a removal from the
    // host ending the session under the same code.
    EXPECT_EQ(gone.closes[0].reason, kRemovedClose);
    EXPECT_TRUE(f.logged(fmt::format("event=removed file={} client={} ip=192.0.2.10", kSession, ann)));
    EXPECT_EQ(all_of<server::PeerLeft>(drain(*other.queue)).size(), 1u);
    EXPECT_EQ(events_of<ev::PeerRemoved>(*f.inbox).size(), 1u);

    Conn back = f.open(3, hello("Ann"), "::ffff:192.0.2.10");  // the same address, mapped
    EXPECT_EQ(refusal_of(drain(*back.queue)), "you were removed from this session");
    // The connection came in with the mapped form, yet the log gives the plain one. Both are
    // brought to one form before they are compared and logged.
    EXPECT_TRUE(f.logged("event=refused ip=192.0.2.10 reason=removed"));
    // People are kept out by address and not by name: Ann gets in again from a neighbouring one.
    Conn elsewhere = f.make_conn(4, "192.0.2.11");
    EXPECT_NE(f.join(elsewhere, "Ann"), 0u);
}

TEST(HubOpenings, TheRemovedAddressesOfAFileStopGrowingAt256) {
    HubFixture f;
    for (int i = 0; i < 257; ++i) {
        Conn c = f.make_conn(100 + i, fmt::format("10.0.{}.{}", i / 200, i % 200));
        const std::uint32_t client = f.join(c, "G");
        ASSERT_TRUE(remove_person(f.state, kSession, client)) << i;
        EXPECT_FALSE(f.state.files.at(kSession).session.connected.contains(client));  // removed all the same
    }
    EXPECT_EQ(f.state.removed_addresses.at(kSession).size(), 256u);
    Conn last = f.make_conn(999, "10.0.1.56");  // the 257th's address was not remembered
    EXPECT_NE(f.join(last, "G"), 0u);
    Conn first = f.make_conn(998, "10.0.0.0");
    // Stepped by hand, because join would report a test failure on the refusal that is expected
    // here.
    f.step(hub_event::Connected{998, first.link, hello("G"), 10});
    EXPECT_EQ(refusal_of(drain(*first.queue)), "you were removed from this session");
}

TEST(HubOpenings, RemovingSomebodyWhoIsNotThere) {
    HubFixture f;
    const struct {
        std::uint32_t client;
        std::string text;
    } cases[] = {
        {f.host.client, "the person hosting can't be removed"},
        {7, "nobody with client id 7 is in this file"},
    };
    for (const auto& c : cases) {
        // The event has nobody to answer, so its error ends up in the log, while the direct call
        // below returns the same text to its caller. Each case goes both ways.
        f.step(hub_event::RemovePerson{c.client});
        EXPECT_TRUE(f.logged(fmt::format("live session: couldn't remove client {}: {}", c.client, c.text)));
        EXPECT_EQ(remove_person(f.state, kSession, c.client).error(), c.text);
    }
    EXPECT_EQ(remove_person(f.state, "elsewhere", 2).error(), "nobody is in this file");
}

TEST(HubOpenings, AReturningClientReplacesItsOlderConnectionWithoutLeaving) {
    HubFixture f;
    Conn a = f.make_conn(1);
    const std::uint32_t ann = f.join(a, "Ann");
    Conn b = f.make_conn(2);
    f.join(b, "Bo");
    drain(*b.queue);
    f.inbox->take_all();

    client::Join again = hello("Ann");
    // Names the running session's epoch and Ann's earlier client id, and so claims the place that
    // her first connection still holds.
    again.resume = Resume{77, ann, 0};
    Conn a2 = f.open(3, again);
    Drained d = drain(*a2.queue);
    ASSERT_FALSE(d.messages.empty());
    EXPECT_EQ(std::get<server::Welcome>(d.messages[0]).client_id, ann);
    EXPECT_EQ(*a.shutdowns, 1);
    // members leads from a client id to its current connection. Since the entry names 3 by the
    // time connection 1 reports its end, that late event can be told from Ann leaving.
    EXPECT_EQ(f.state.files.at(kSession).members.at(ann), 3u);
    // The old connection's end changes nothing.
    f.step(hub_event::Closed{1});
    EXPECT_TRUE(all_of<server::PeerLeft>(drain(*b.queue)).empty());
    EXPECT_TRUE(events_of<ev::PeerRemoved>(*f.inbox).empty());
    EXPECT_EQ(f.state.files.at(kSession).members.at(ann), 3u);
    // The new one's end is a leave.
    f.step(hub_event::Closed{3});
    EXPECT_EQ(all_of<server::PeerLeft>(drain(*b.queue)).size(), 1u);
}

TEST(HubRouting, LibraryAndDirectoryConnections) {
    HubFixture f;
    client::OpenLibrary lib;
    lib.file = kSession;
    lib.token = kToken;
    Conn l = f.open(1, lib);
    Conn d = f.open(2, client::OpenDirectory{});
    EXPECT_EQ(std::get<library_reply::Ready>(std::get<server::Library>(drain(*l.queue).messages.at(0)).reply)
                  .access,
              Access::edit);
    EXPECT_FALSE(
        std::get<directory_reply::Ready>(std::get<server::Plugins>(drain(*d.queue).messages.at(0)).reply)
            .publisher);

    f.step(hub_event::Message{1, client::Ping{}, 1});
    f.step(hub_event::Message{1, client::Library{library::Usage{}}, 1});
    f.step(hub_event::Message{2, client::Ping{}, 1});
    f.step(hub_event::Message{2, client::Directory{directory::List{}}, 1});
    // Two messages on each queue and not three, because the Ready replies were taken by the drains
    // above.
    Drained ld = drain(*l.queue);
    ASSERT_EQ(ld.messages.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<server::Pong>(ld.messages[0]));
    EXPECT_EQ(std::get<library_reply::Failed>(std::get<server::Library>(ld.messages[1]).reply).reason,
              "this session is hosted by an app: team libraries live on a brendosta-server");
    Drained dd = drain(*d.queue);
    ASSERT_EQ(dd.messages.size(), 2u);
    EXPECT_EQ(std::get<directory_reply::Failed>(std::get<server::Plugins>(dd.messages[1]).reply).reason,
              "this session is hosted by an app: plugin directories live on a brendosta-server");

    // A request that is merely unavailable here gets a Failed reply and the connection lives on. A
    // message of another connection's kind ends it with a refusal, which is why both are gone
    // below.
    f.step(hub_event::Message{1, client::Changes{0, 1, {}}, 1});
    f.step(hub_event::Message{2, client::Library{library::Usage{}}, 1});
    EXPECT_EQ(refusal_of(drain(*l.queue)), "only library requests are spoken on this connection");
    EXPECT_EQ(refusal_of(drain(*d.queue)), "only plugin directory requests are spoken on this connection");
    EXPECT_TRUE(f.state.connections.empty());

    Conn m = f.make_conn(3);
    f.join(m);
    f.step(hub_event::Message{3, client::Report{"spam"}, 1});
    // The pong to this ping shows that the failed report didn't end the connection.
    f.step(hub_event::Message{3, client::Ping{}, 1});
    Drained md = drain(*m.queue);
    ASSERT_EQ(md.messages.size(), 2u);
    EXPECT_EQ(std::get<server::Reported>(md.messages[0]).error,
              "this session is hosted by an app: tell the person hosting it");
    EXPECT_TRUE(std::holds_alternative<server::Pong>(md.messages[1]));
}

TEST(HubRouting, PresencesAreHeldToTheirLimits) {
    Presence nan_cursor;
    nan_cursor.cursor = Cursor{1, std::nan(""), 2};
    nan_cursor.viewport = Viewport{1, 0, 0, 100, 50};
    Presence flat;
    flat.cursor = Cursor{1, 3, 4};
    flat.viewport = Viewport{1, 0, 0, 0, 50};
    Presence endless;
    endless.viewport = Viewport{1, 0, 0, 10, INFINITY};
    endless.selection = std::vector<NodeId>(12'000, 9);
    Presence no_cursor = nan_cursor;
    no_cursor.cursor.reset();
    Presence no_view = flat;
    no_view.viewport.reset();
    Presence capped;
    capped.selection = std::vector<NodeId>(10'000, 9);
    // Each part is judged alone. A cursor that isn't a number goes while the viewport beside it
    // stays, a viewport of zero width goes while its cursor stays, and an endless viewport goes
    // while the selection is cut from 12,000 ids to 10,000.
    const std::pair<Presence, Presence> cases[] = {
        {nan_cursor, no_cursor}, {flat, no_view}, {endless, capped}};
    for (const auto& [sent, seen] : cases) {
        HubFixture f;
        Conn a = f.make_conn(1), b = f.make_conn(2);
        f.join(a);
        f.join(b);
        drain(*a.queue);
        f.step(hub_event::Message{2, client::PresenceUpdate{sent}, 1});
        auto got = all_of<server::PresenceOf>(drain(*a.queue));
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].presence, seen);
        EXPECT_TRUE(all_of<server::PresenceOf>(drain(*b.queue)).empty());  // not back to its sender
    }
}

TEST(HubRouting, PresencesArePacedPerClient) {
    HubFixture f;
    Conn a = f.make_conn(1), b = f.make_conn(2);
    f.join(a);
    const std::uint32_t bo = f.join(b);
    drain(*a.queue);
    // Nothing is held back yet, so the hub has no time at which it must wake by itself.
    EXPECT_FALSE(hub_deadline(f.state, f.now));
    const HubTime t0 = f.now;
    for (int i = 0; i < 5; ++i) {
        // Five presences at 0, 2, 4, 6 and 8 ms fall into one window of 33 ms. The first goes out
        // at once, each later one replaces the one held before it, and only the fifth, with x = 4,
        // is left to send when the window ends.
        f.now = t0 + std::chrono::milliseconds(2 * i);
        Presence p;
        p.cursor = Cursor{1, double(i), 0};
        f.step(hub_event::Message{2, client::PresenceUpdate{p}, 1});
    }
    auto first = all_of<server::PresenceOf>(drain(*a.queue));
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(first[0].presence.cursor->x, 0);
    // The window runs from the presence that was sent at t0, not from the latest one at 8 ms.
    // Otherwise a steady stream of updates would push the deadline ahead of itself.
    EXPECT_EQ(hub_deadline(f.state, f.now), t0 + std::chrono::milliseconds(33));
    hub_send_due_presences(f.state, t0 + std::chrono::milliseconds(32));
    EXPECT_TRUE(drain(*a.queue).messages.empty());
    hub_send_due_presences(f.state, t0 + std::chrono::milliseconds(33));
    auto fifth = all_of<server::PresenceOf>(drain(*a.queue));
    ASSERT_EQ(fifth.size(), 1u);
    EXPECT_EQ(fifth[0].client_id, bo);
    EXPECT_EQ(fifth[0].presence.cursor->x, 4);
    // The held presence has gone out, so there is no deadline any more.
    EXPECT_FALSE(hub_deadline(f.state, f.now));
    // The host's presence takes the same road, and reaches the guests.
    Presence mine;
    mine.selection = std::vector<NodeId>{2};
    f.step(hub_event::HostMessage{client::PresenceUpdate{mine}});
    auto host_presence = all_of<server::PresenceOf>(drain(*a.queue));
    ASSERT_EQ(host_presence.size(), 1u);
    EXPECT_EQ(host_presence[0].client_id, f.host.client);
    // The guests' presences reach the host's inbox as its latest.
    auto held = events_of<ev::PresenceChanged>(*f.inbox);
    // One event, although x = 0 and x = 4 both went out to the other guest: the newer one has
    // taken the place of the older, which nobody had read.
    ASSERT_EQ(held.size(), 1u);
    EXPECT_EQ(held[0].client, bo);
    EXPECT_EQ(held[0].presence.cursor->x, 4);
}

TEST(HubOutgoing, EveryoneGetsOneSharedEncoding) {
    HubFixture f;
    Conn a = f.make_conn(1), b = f.make_conn(2);
    f.join(a);
    f.join(b);
    drain(*a.queue);
    f.inbox->take_all();
    const model::NodeId page = 1;
    collab::ChangeBatch rename{collab::SetOp{page, collab::NodeProp::name, json::Json(std::string("Cover"))}};
    f.step(hub_event::HostMessage{client::Changes{0, 1, rename}});
    Drained da = drain(*a.queue);
    Drained db = drain(*b.queue);
    ASSERT_EQ(da.frames.size(), 1u);
    ASSERT_EQ(db.frames.size(), 1u);
    EXPECT_EQ(da.frames[0].get(), db.frames[0].get());  // one encoding for every member
    EXPECT_EQ(std::get<server::Changes>(da.messages[0]).accepted.author, f.host.client);
    auto host = events_of<ev::ServerChanges>(*f.inbox);
    ASSERT_EQ(host.size(), 1u);  // the host's confirmation
    EXPECT_EQ(std::get<collab::server::Changes>(host[0].message).accepted.batch_id, 1u);
    // A guest's batch reaches the host in process and the guests by frame.
    f.step(hub_event::Message{1, client::Changes{1, 1, rename}, 1});
    EXPECT_EQ(all_of<server::Changes>(drain(*b.queue)).size(), 1u);
    // The sender gets its own batch back as the confirmation, whereas its signal further down is
    // not returned to it.
    EXPECT_EQ(all_of<server::Changes>(drain(*a.queue)).size(), 1u);
    EXPECT_EQ(events_of<ev::ServerChanges>(*f.inbox).size(), 1u);
    // A signal to the others, the host included.
    f.step(hub_event::Message{1, client::SignalSend{collab::Signal{"chat", "hi"}}, 1});
    EXPECT_EQ(all_of<server::SignalFrom>(drain(*b.queue)).size(), 1u);
    EXPECT_TRUE(all_of<server::SignalFrom>(drain(*a.queue)).empty());
    EXPECT_EQ(events_of<ev::SignalReceived>(*f.inbox).size(), 1u);
}

TEST(HubOutgoing, AMemberThatCannotKeepUpIsCutOffAndTheOthersLearnItInTheSameFlush) {
    // The member whose writer takes nothing comes first in client-id order, or after one that keeps up.
    for (const bool slow_first : {true, false}) {
        HubFixture f;
        Conn a = f.make_conn(1), b = f.make_conn(2);
        // join makes the connection anew and reads queue_length as it does so, which is why the
        // length is switched before each of the two joins.
        f.queue_length = slow_first ? 4 : 64;
        const std::uint32_t ann = f.join(a);
        f.queue_length = slow_first ? 64 : 4;
        const std::uint32_t bo = f.join(b);
        drain(*a.queue);
        drain(*b.queue);
        Conn& slow = slow_first ? a : b;
        Conn& quick = slow_first ? b : a;
        // The slow queue fills up.
        std::size_t batches = 0;
        // The drained queue has four places, so the loop ends soon after they are used up. The
        // bound of ten keeps the test from running for ever if the hub never cuts the member off.
        while (f.state.connections.contains(slow.id) && batches < 10) {
            ++batches;
            collab::ChangeBatch rename{
                collab::SetOp{1, collab::NodeProp::name, json::Json(std::to_string(batches))}};
            f.step(hub_event::HostMessage{client::Changes{0, batches, rename}});
        }
        EXPECT_FALSE(f.state.connections.contains(slow.id));
        EXPECT_EQ(*slow.shutdowns, 1);
        EXPECT_TRUE(
            f.logged(fmt::format("live session: connection {} can't keep up; disconnecting it", slow.id)));
        Drained d = drain(*quick.queue);
        auto left = all_of<server::PeerLeft>(d);
        ASSERT_EQ(left.size(), 1u);
        EXPECT_EQ(left[0].client_id, slow_first ? ann : bo);
        // The quick member misses none of the batches, including the one that no longer fitted the
        // other's queue.
        EXPECT_EQ(all_of<server::Changes>(d).size(), batches);
    }
}

TEST(HubOutgoing, AtTheHubWideLimitTheConnectionHoldingMostIsShed) {
    for (const bool target_holds_most : {false, true}) {
        HubFixture f;
        Conn a = f.make_conn(1), b = f.make_conn(2);
        f.join(a, "Ann");
        f.join(b, "Bo");
        drain(*a.queue);
        drain(*b.queue);
        // Hold a frame in one writer's queue, then lower the hub-wide limit to what it holds.
        const std::uint64_t target = 2;
        const std::uint64_t holder = target_holds_most ? target : 1;
        // A reason of 1000 characters makes this frame far larger than the pong sent later, and
        // since the queues were just drained its holder has the whole hub-wide count to itself.
        auto big = encode_frame(server::Refused{std::string(1000, 'x')}, {});
        SendBatch batch;
        ASSERT_EQ(push_frame(f.state.connections.at(holder).link, big, batch, false), PushResult::queued);
        // The hub keeps its own copies of the links, so the limit must be set on those; a change
        // to a.link or b.link wouldn't reach it. The limit equals what is held now, so even a pong
        // goes over it.
        for (auto& [id, c] : f.state.connections)
            c.link.max_total = f.total->load();
        std::vector<std::uint64_t> drop;
        auto frame = encode_frame(server::Pong{}, {});
        SendBatch next;
        // There are two ways to report an end: another connection that has to make room is put in
        // drop, while the target's own failure is the false return and leaves drop empty.
        const bool queued = queue_frame(f.state, target, frame, next, drop);
        if (!target_holds_most) {
            EXPECT_TRUE(queued);
            EXPECT_EQ(drop, (std::vector<std::uint64_t>{1}));
            EXPECT_EQ(all_of<server::Pong>(drain(*b.queue)).size(),
                      1u);  // the frame still reached its target
            EXPECT_TRUE(f.logged("event=shed conn=1 ip=192.0.2.10 reason=queued_bytes"));
        } else {
            EXPECT_FALSE(queued);
            EXPECT_TRUE(drop.empty());
            EXPECT_TRUE(f.logged("live session: connection 2 holds the most queued bytes; disconnecting it"));
        }
    }
}

TEST(HubOutgoing, QueuedBytesAreCountedOncePerAddressAndGivenBackWhenWrittenOrDropped) {
    HubFixture f;
    Conn a = f.make_conn(1), b = f.make_conn(2);
    b.link.address_queued = a.link.address_queued;  // one client address
    auto frame = encode_frame(server::Refused{std::string(100, 'x')}, {});
    const std::uint64_t n = frame->size();
    {
        // Both pushes go through one batch, which lets the second find the address and the hub
        // already charged for this frame. Each connection's own count still takes the full size.
        SendBatch batch;
        ASSERT_EQ(push_frame(a.link, frame, batch, false), PushResult::queued);
        ASSERT_EQ(push_frame(b.link, frame, batch, false), PushResult::queued);
    }
    EXPECT_EQ(queued_bytes(a.link), n);
    EXPECT_EQ(queued_bytes(b.link), n);
    EXPECT_EQ(a.link.address_queued->load(), n);
    EXPECT_EQ(f.total->load(), n);
    drain(*a.queue);  // written
    EXPECT_EQ(queued_bytes(a.link), 0u);
    EXPECT_EQ(a.link.address_queued->load(), n);  // b still holds the frame
    b.queue->writer_gone();                       // dropped
    // The address gives its n back in one piece when the last of its copies is gone, whether that
    // copy was written or, as here, dropped.
    EXPECT_EQ(a.link.address_queued->load(), 0u);
    EXPECT_EQ(f.total->load(), 0u);
    SendBatch batch;
    EXPECT_EQ(push_frame(b.link, frame, batch, false), PushResult::writer_gone);

    // A frame larger than the connection's limit goes to an empty queue, not behind another.
    Conn c = f.make_conn(3);
    // The frame carries 100 characters and so is over this limit by itself. The first push passes
    // because nothing waits before it; without that exception such a frame could never be sent at
    // all.
    c.link.max_per_connection = 10;
    SendBatch one, two;
    EXPECT_EQ(push_frame(c.link, frame, one, false), PushResult::queued);
    EXPECT_EQ(push_frame(c.link, frame, two, false), PushResult::over_limit);
}

// More addresses than the batch expected: each still counted once, the hub-wide count once, and all of
// it given back once every copy is written or dropped.
TEST(HubOutgoing, ABatchOverManyAddressesCountsEachOnce) {
    HubFixture f;
    std::vector<Conn> conns;
    for (std::uint64_t id = 1; id <= 9; ++id)
        conns.push_back(f.make_conn(id));
    // conns[5] to conns[8] share one counter, so the nine connections stand for six addresses:
    // five with one connection each and one with four.
    for (std::size_t i = 6; i < conns.size(); ++i)
        conns[i].link.address_queued = conns[5].link.address_queued;  // the last four share one address
    auto frame = encode_frame(server::Refused{std::string(100, 'x')}, {});
    const std::uint64_t n = frame->size();
    {
        // Told to expect one address, the batch meets six and has to remember all of them.
        SendBatch batch(1);
        for (Conn& c : conns)
            ASSERT_EQ(push_frame(c.link, frame, batch, false), PushResult::queued);
    }
    EXPECT_EQ(f.total->load(), n);
    for (std::size_t i = 0; i < conns.size(); ++i) {
        EXPECT_EQ(queued_bytes(conns[i].link), n);
        EXPECT_EQ(conns[i].link.address_queued->load(), n) << i;
    }
    for (std::size_t i = 0; i + 1 < conns.size(); ++i)
        drain(*conns[i].queue);
    EXPECT_EQ(conns[0].link.address_queued->load(), 0u);
    EXPECT_EQ(conns[5].link.address_queued->load(), n) << "the last copy of its address waits";
    // Eight of the nine copies are written, yet the hub-wide count hasn't moved: it is given back
    // whole by the last copy and not in shares.
    EXPECT_EQ(f.total->load(), n);
    const Drained last = drain(*conns.back().queue);
    ASSERT_EQ(last.frames.size(), 1u);
    EXPECT_EQ(last.frames[0].get(), frame.get()) << "one encoding";
    EXPECT_EQ(conns[5].link.address_queued->load(), 0u);
    EXPECT_EQ(f.total->load(), 0u);
}

// What one writer takes, in order: a frame's refusal text (or "?"), or "close:" and the close's reason.
std::vector<std::string> taken_in_order(WriterQueue& q) {
    std::vector<std::string> out;
    while (auto item = q.pop(std::chrono::steady_clock::now())) {
        if (const auto* f = std::get_if<QueuedFrame>(&*item)) {
            auto m = decode_server_message(*f->bytes, SIZE_MAX);
            const auto* r = m ? std::get_if<server::Refused>(&*m) : nullptr;
            out.push_back(r ? r->reason : "?");
        } else {
            out.push_back("close:" + std::get<CloseInstruction>(*item).reason);
        }
    }
    return out;
}

// A Refused put in the outbox is an ordinary frame whose text can be read back. It closes nobody's
// connection, which only a CloseInstruction or the hub's own removal does.
OutgoingItem marked(Addressee to, std::string mark) {
    return OutgoingItem{kSession, to, server::Refused{std::move(mark)}};
}

// Frames for everyone and frames for one member, in two flushes with a close queued from outside in
// between: each member takes what is meant for it in the order it was queued, and nothing meant only
// for others.
TEST(HubOutgoing, EachMemberTakesItsFramesInTheOrderTheyWereQueued) {
    HubFixture f;
    Conn a = f.make_conn(1), b = f.make_conn(2);
    const std::uint32_t ann = f.join(a, "Ann");
    const std::uint32_t bo = f.join(b, "Bo");
    drain(*a.queue);
    drain(*b.queue);
    struct Item {
        Addressee to;
        std::vector<std::uint32_t> reaches;
    };
    // The marks run from 1 to 7 here. The last is for the host, which has no writer queue, so
    // neither guest may see it.
    const std::vector<Item> first = {
        {collab::ToEveryone{}, {ann, bo}},     {collab::ToClient{bo}, {bo}},
        {collab::ToAllExcept{ann}, {bo}},      {collab::ToClient{ann}, {ann}},
        {collab::ToAllExcept{bo}, {ann}},      {collab::ToEveryone{}, {ann, bo}},
        {collab::ToClient{f.host.client}, {}},
    };
    const std::vector<Item> second = {
        {collab::ToClient{ann}, {ann}},
        {collab::ToEveryone{}, {ann, bo}},
        {collab::ToAllExcept{f.host.client}, {ann, bo}},
    };
    std::map<std::uint32_t, std::vector<std::string>> expected;
    int mark = 0;
    const auto queue = [&](const std::vector<Item>& items) {
        for (const Item& item : items) {
            // Numbered across both flushes, so a frame that slips from one flush into the other
            // shows up as a wrong order.
            const std::string text = std::to_string(++mark);
            f.state.outbox.push_back(marked(item.to, text));
            for (std::uint32_t c : item.reaches)
                expected[c].push_back(text);
        }
        flush_outbox(f.state);
    };
    queue(first);
    // Goes to Ann's queue alone. Frames for everyone reach her through the file's log and not one
    // by one through her queue, so the close must still land behind everything of the first flush
    // and before the second.
    f.state.connections.at(1).link.writer.push(CloseInstruction{kClosePolicy, "between"}, true);
    expected[ann].push_back("close:between");
    queue(second);
    // Ann takes 1, 4, 5, 6, the close, 8, 9 and 10, and Bo takes 1, 2, 3, 6, 9 and 10.
    EXPECT_EQ(taken_in_order(*a.queue), expected[ann]);
    EXPECT_EQ(taken_in_order(*b.queue), expected[bo]);
    EXPECT_EQ(f.total->load(), 0u) << "every frame taken and written";
}

// A frame for everyone is counted once for the hub and given back by its last reader, whether that one
// writes it or its queue goes without reading it; a member that left takes only what came before.
TEST(HubOutgoing, ABroadcastIsCountedOnceAndGivenBackByItsLastReader) {
    HubFixture f;
    Conn a = f.make_conn(1), b = f.make_conn(2), c = f.make_conn(3);
    const std::uint32_t ann = f.join(a, "Ann");
    f.join(b, "Bo");
    f.join(c, "Cy");
    for (Conn* x : {&a, &b, &c})
        drain(*x->queue);
    const auto frame_bytes = [](const std::string& mark) {
        return encode_server_message(server::Refused{mark})->size();
    };
    f.state.outbox.push_back(marked(collab::ToEveryone{}, "one"));
    flush_outbox(f.state);
    const std::uint64_t n = frame_bytes("one");
    EXPECT_EQ(f.total->load(), n);
    // Each member holds the full n by its own count, while the hub-wide count has taken n once for
    // the three of them.
    for (Conn* x : {&a, &b, &c})
        EXPECT_EQ(queued_bytes(f.state.connections.at(x->id).link), n);
    f.state.outbox.push_back(marked(collab::ToAllExcept{ann}, "two"));
    flush_outbox(f.state);
    EXPECT_EQ(queued_bytes(f.state.connections.at(1).link), n) << "not meant for Ann";
    EXPECT_EQ(f.total->load(), n + frame_bytes("two"));

    EXPECT_EQ(taken_in_order(*a.queue), (std::vector<std::string>{"one"}));
    EXPECT_EQ(taken_in_order(*b.queue).size(), 2u);
    EXPECT_EQ(f.total->load(), n + frame_bytes("two")) << "Cy holds both";
    // Cy leaves without reading; a frame after that is not his.
    f.step(hub_event::Closed{3});
    f.state.outbox.push_back(marked(collab::ToEveryone{}, "three"));
    flush_outbox(f.state);
    // What was queued before Cy left stays readable for his writer, with the close behind it. That
    // close has no reason, hence the bare "close:".
    EXPECT_EQ(taken_in_order(*c.queue), (std::vector<std::string>{"one", "two", "close:"}));
    // These two reads are needed for the zero below: "three" went to Ann and Bo, and its bytes
    // stay counted until both have taken it.
    taken_in_order(*a.queue);
    taken_in_order(*b.queue);
    EXPECT_EQ(f.total->load(), 0u);

    // A queue dropped unread gives back what it held.
    f.state.outbox.push_back(marked(collab::ToEveryone{}, "four"));
    flush_outbox(f.state);
    f.step(hub_event::Closed{2});
    taken_in_order(*a.queue);
    // Lets go of the last shares of Bo's queue, the one in the test's Conn and the one in its
    // link; the hub gave up its own at Closed. The queue's end then hands back the bytes of
    // "four", which Ann has read and Bo has not.
    b = Conn{};
    EXPECT_EQ(f.total->load(), 0u);
}

// Two members from one address share its limit: a frame for both counts once against it, and a frame
// for one of them counts what the address still holds of the frames for everyone. A third member from
// elsewhere holds a large frame, so that the hub-wide count never settles it.
TEST(HubOutgoing, AFrameForEveryoneCountsOnceAgainstAnAddress) {
    const std::string mark(200, 'x');
    const std::uint64_t n = encode_server_message(server::Refused{mark})->size();
    struct Members {
        HubFixture f;
        Conn a, b, c;
        std::uint32_t ann = 0;
        explicit Members(std::uint64_t limit) {
            // shape runs for every connection made, including the one join makes in place of the
            // first, so counter and limit are set before the hub copies the link. The counter is
            // created once with the lambda, which is how connections 1 and 2 come to share it.
            f.shape = [limit, shared = new_counter()](Conn& x) {
                if (x.id == 3) return;
                x.link.address_queued = shared;
                x.link.max_per_address = limit;
            };
            a = f.make_conn(1);
            b = f.make_conn(2);
            c = f.make_conn(3, "198.51.100.3");
            ann = f.join(a, "Ann");
            f.join(b, "Bo");
            f.join(c, "Cy");
            for (Conn* x : {&a, &b, &c})
                drain(*x->queue);
            SendBatch batch;
            auto big = encode_frame(server::Refused{std::string(4000, 'y')}, {});
            EXPECT_EQ(push_frame(f.state.connections.at(3).link, big, batch, false), PushResult::queued);
        }
    };
    struct Case {
        std::uint64_t limit;
        int broadcasts_taken;  // before both are cut off
    };
    // Each limit lies half a frame above a whole number of them. At 2.5 n two unread broadcasts
    // fit and the third would make 3 n. If a broadcast counted once per member, the first alone
    // would make 2 n and already break the limit of 1.5 n.
    for (const Case& t : {Case{n + n / 2, 1}, Case{2 * n + n / 2, 2}, Case{3 * n + n / 2, 3}}) {
        Members m(t.limit);
        int sent = 0;
        while (m.f.state.connections.contains(1) && sent < 10) {
            ++sent;
            m.f.state.outbox.push_back(marked(collab::ToEveryone{}, mark));
            flush_outbox(m.f.state);
        }
        // sent includes the broadcast that cut the two off, hence the one taken away.
        EXPECT_EQ(sent - 1, t.broadcasts_taken) << t.limit;
        // Bo goes with Ann because the limit belongs to the address they share, while connection 3
        // has a counter of its own and stays.
        EXPECT_FALSE(m.f.state.connections.contains(2));
        EXPECT_TRUE(m.f.state.connections.contains(3));
        EXPECT_TRUE(m.f.logged("live session: connection 1 can't keep up; disconnecting it"));
    }
    // A small frame for Ann alone fits beside one frame for both; a larger one does not.
    for (const bool large : {false, true}) {
        // The broadcast takes n of the 2 n. "small" fits in what is left, but the mark with one
        // more letter encodes to more than n and goes over.
        Members m(2 * n);
        m.f.state.outbox.push_back(marked(collab::ToEveryone{}, mark));
        m.f.state.outbox.push_back(marked(collab::ToClient{m.ann}, large ? mark + "y" : "small"));
        flush_outbox(m.f.state);
        EXPECT_EQ(m.f.state.connections.contains(1), !large);
        // The frame that didn't fit was for Ann alone, so only her connection is ended although
        // the address is shared.
        EXPECT_TRUE(m.f.state.connections.contains(2));
    }
}

// At the hub-wide limit a frame for everyone sheds the connection holding the most and still reaches
// the others.
TEST(HubOutgoing, AFrameForEveryoneAtTheHubWideLimitShedsTheLargestHolder) {
    HubFixture f;
    Conn a = f.make_conn(1), b = f.make_conn(2);
    f.join(a, "Ann");
    f.join(b, "Bo");
    drain(*a.queue);
    drain(*b.queue);
    auto big = encode_frame(server::Refused{std::string(1000, 'x')}, {});
    SendBatch batch;
    ASSERT_EQ(push_frame(f.state.connections.at(2).link, big, batch, false), PushResult::queued);
    for (auto& [id, c] : f.state.connections)
        c.link.max_total = f.total->load();
    // Bo holds the large frame and Ann nothing, so room is made by ending Bo.
    f.state.outbox.push_back(marked(collab::ToEveryone{}, "after"));
    flush_outbox(f.state);
    EXPECT_TRUE(f.logged("event=shed conn=2 ip=192.0.2.10 reason=queued_bytes"));
    EXPECT_FALSE(f.state.connections.contains(2));
    EXPECT_EQ(*b.shutdowns, 1);
    const std::vector<std::string> ann = taken_in_order(*a.queue);
    // Only the front is compared, because word of Bo's leaving follows it in Ann's queue.
    ASSERT_FALSE(ann.empty());
    EXPECT_EQ(ann.front(), "after");
    EXPECT_EQ(taken_in_order(*b.queue), (std::vector<std::string>{std::string(1000, 'x'), "close:"}))
        << "nothing of the log after its own frame";
}

// A queue's places are shared between frames for everyone and frames for that member alone: however
// the two come, a member whose writer takes nothing never holds more than its queue's length, and is
// cut off at the frame that doesn't fit.
TEST(HubOutgoing, FramesForOneMemberAndForEveryoneShareItsPlaces) {
    // E stands for a frame to everyone and O for one to Bo alone.
    for (const std::string pattern : {"EOOEEE", "OEOEOE", "EEEOOO", "OOOOE"}) {
        HubFixture f;
        Conn a = f.make_conn(1), b = f.make_conn(2);
        f.join(a, "Ann");
        // Set after Ann has joined, so that only Bo's queue is this short.
        f.queue_length = 4;
        const std::uint32_t bo = f.join(b, "Bo");
        drain(*a.queue);
        // Ann keeps up, which gives the hub a full look at both queues.
        f.state.outbox.push_back(marked(collab::ToEveryone{}, "first"));
        flush_outbox(f.state);
        drain(*a.queue);
        // The frame "first" already holds one of Bo's four places, since nothing of his has been
        // read since.
        std::size_t queued = 1;
        for (const char c : pattern) {
            if (!f.state.connections.contains(2)) break;
            f.state.outbox.push_back(c == 'E' ? marked(collab::ToEveryone{}, "all")
                                              : marked(collab::ToClient{bo}, "bo"));
            flush_outbox(f.state);
            // Counts a frame only if Bo is still connected after its flush. With one place taken
            // beforehand, three frames of any pattern fit and the fourth ends him, so queued stops
            // at 4.
            if (f.state.connections.contains(2)) ++queued;
            drain(*a.queue);
        }
        EXPECT_FALSE(f.state.connections.contains(2)) << pattern;
        EXPECT_EQ(queued, 4u) << pattern;
        std::size_t frames = 0;
        for (const std::string& t : taken_in_order(*b.queue))
            frames += t.starts_with("close:") ? 0 : 1;
        EXPECT_EQ(frames, 4u) << pattern;
    }
}

// A member's writer that sleeps while only frames excluding it go by is sent past them now and then, so
// that the log does not keep everything since it last woke.
TEST(HubOutgoing, AWriterThatFramesOnlyPassByDoesNotHoldTheLogBack) {
    HubFixture f;
    Conn a = f.make_conn(1), b = f.make_conn(2);
    const std::uint32_t ann = f.join(a, "Ann");
    f.join(b, "Bo");
    drain(*a.queue);
    drain(*b.queue);
    // Holds a share of the queue by value, so the thread doesn't depend on the Conn. It leaves on
    // the close pushed below, or after five seconds without an item.
    std::thread writer([q = a.queue] {
        while (auto item = q->pop(std::chrono::steady_clock::now() + 5s))
            if (std::holds_alternative<CloseInstruction>(*item)) return;
    });
    for (int i = 0; i < 3000; ++i) {
        f.state.outbox.push_back(marked(collab::ToAllExcept{ann}, "x"));
        flush_outbox(f.state);
        drain(*b.queue);
        // Gives the writer's thread a chance to run between flushes, thirty times over the 3000
        // frames. Without it a busy machine might not let the writer move on before the check.
        if (i % 100 == 99) std::this_thread::sleep_for(1ms);
    }
    // 3000 frames were published and Ann was sent none of them. Fewer than 2000 left shows that
    // the log was trimmed during the loop and not held at the place where her writer fell asleep.
    EXPECT_LT(f.state.files.at(kSession).log->remembered(), 2000u);
    a.queue->push(CloseInstruction{kClosePolicy, "end"}, true);
    writer.join();
}

TEST(HubOutgoing, ReasonsAreCutOnlyInTheCloseFrame) {
    HubFixture f;
    Conn c = f.make_conn(1);
    std::string reason(120, 'a');
    reason += "\xC3\xA9\xC3\xA9\xC3\xA9";  // 126 bytes: the cut falls inside the second é
    EXPECT_TRUE(close_with_reason(c.link, reason));
    Drained d = drain(*c.queue);
    EXPECT_EQ(refusal_of(d), reason);
    ASSERT_EQ(d.closes.size(), 1u);
    // One é is kept, for 122 bytes in all. The second would end at byte 124, so the cut steps back
    // to a whole character and leaves no broken one. The refusal message above keeps the full 126
    // bytes.
    EXPECT_EQ(d.closes[0].reason, std::string(120, 'a') + "\xC3\xA9");
}

TEST(HubLoop, StopEndsEveryConnection) {
    HubFixture f;
    Conn a = f.make_conn(1), b = f.make_conn(2);
    f.join(a);
    f.join(b);
    drain(*a.queue);
    drain(*b.queue);
    b.queue->writer_gone();
    // The false return tells the loop to end. The connections are closed by hub_finish, so it has
    // to be called after this step.
    EXPECT_FALSE(f.step(hub_event::Stop{}));
    hub_finish(f.state);
    Drained d = drain(*a.queue);
    ASSERT_EQ(d.closes.size(), 1u);
    EXPECT_EQ(d.closes[0].code, kCloseGoingAway);
    EXPECT_EQ(d.closes[0].reason, "The host ended the session");
    // Connection 1 isn't shut down directly, because its writer still has the close to send.
    // Connection 2 has no writer left to do that, so its shutdown is called instead.
    EXPECT_EQ(*a.shutdowns, 0);
    EXPECT_EQ(*b.shutdowns, 1);  // its writer had ended
    EXPECT_TRUE(f.state.connections.empty());
}

TEST(HubSelections, PeersAndConnections) {
    const std::map<std::uint32_t, collab::Peer> none;
    EXPECT_TRUE(all_client_ids(none).empty());
    EXPECT_TRUE(client_ids_except(none, 1).empty());
    const std::map<std::uint32_t, collab::Peer> peers = {
        {9, {9, "c", "#14AE5C"}}, {2, {2, "a", "#0D99FF"}}, {5, {5, "b", "#0D99FF"}}};
    EXPECT_EQ(all_client_ids(peers), (std::vector<std::uint32_t>{2, 5, 9}));
    EXPECT_EQ(client_ids_except(peers, 5), (std::vector<std::uint32_t>{2, 9}));
    EXPECT_EQ(client_ids_except(peers, 7), (std::vector<std::uint32_t>{2, 5, 9}));  // not among them
    // Repeated colours are kept, one for each peer in id order, as choose_peer_color goes by the
    // number in use once the palette is taken.
    EXPECT_EQ(client_colours(peers), (std::vector<std::string>{"#0D99FF", "#0D99FF", "#14AE5C"}));

    HubFixture f;
    Conn a = f.make_conn(1, "192.0.2.10"), b = f.make_conn(2, "192.0.2.11"),
         c = f.make_conn(3, "::ffff:c000:20a");
    f.join(a);
    f.join(b);
    Conn lib = f.open(4, client::OpenDirectory{}, "192.0.2.10");
    auto sorted = [](std::vector<std::uint64_t> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(
        sorted(connections_from_address(f.state.connections, *platform::parse_ip_address("192.0.2.10"))),
        (std::vector<std::uint64_t>{1, 4}));
    // The lookup compares the address as given and doesn't unmap it, so connections 1 and 4 aren't
    // found this way. A caller has to pass the plain form.
    EXPECT_TRUE(connections_from_address(f.state.connections, *platform::parse_ip_address("::ffff:c000:20a"))
                    .empty());
    // Connection 4 is a directory connection and belongs to no file, so it is left out although it
    // is open.
    EXPECT_EQ(sorted(connections_of_file(f.state.connections, kSession)), (std::vector<std::uint64_t>{1, 2}));
    EXPECT_TRUE(connections_of_file(f.state.connections, "other").empty());
    EXPECT_TRUE(connections_of_file({}, kSession).empty());
}

TEST(HubLoop, EventsBehindTheStopAreNotServed) {
    HubFixture f;
    Conn a = f.make_conn(1);
    f.join(a);
    drain(*a.queue);
    f.inbox->take_all();
    auto channel = std::make_shared<HubChannel>();
    {
        HubSender sender(channel);
        sender.send(hub_event::HostMessage{client::Ping{}});
        sender.send(hub_event::Stop{});
        collab::ChangeBatch rename{collab::SetOp{1, collab::NodeProp::name, json::Json(std::string("late"))}};
        sender.send(hub_event::HostMessage{client::Changes{0, 1, rename}});
        // All three events are queued beforehand and the loop runs on this thread until it meets
        // the Stop, so the outcome doesn't depend on timing. The state is moved away here; the
        // checks below use only the inbox and the queue, which the test shares with it.
        hub_clients(std::move(f.state), channel);
        EXPECT_FALSE(sender.send(hub_event::Stop{}));  // the hub thread is gone
    }
    EXPECT_TRUE(events_of<ev::ServerChanges>(*f.inbox).empty());
    Drained d = drain(*a.queue);
    EXPECT_TRUE(all_of<server::Changes>(d).empty());
    ASSERT_EQ(d.closes.size(), 1u);
    EXPECT_EQ(d.closes[0].reason, "The host ended the session");
}

TEST(HubLoop, AHeldPresenceGoesOutWithoutAnotherEvent) {
    HubFixture f;
    Conn a = f.make_conn(1);
    f.join(a);
    drain(*a.queue);
    auto channel = std::make_shared<HubChannel>();
    HubSender sender(channel);
    // From here on the state belongs to the hub's thread. The test reaches it only through the
    // channel and reads from a's queue, which is made for use by two threads.
    std::thread hub([&] { hub_clients(std::move(f.state), channel); });
    Presence p;
    p.cursor = Cursor{1, 1, 1};
    sender.send(hub_event::HostPresence{p});
    p.cursor->x = 2;
    sender.send(hub_event::HostPresence{p});
    // The second is held, then sent when its window has passed; nothing else arrives meanwhile.
    std::vector<double> xs;
    // One deadline for the whole loop: if the held presence is never sent, the test ends with a
    // single value after two seconds instead of hanging.
    const auto until = std::chrono::steady_clock::now() + 2s;
    while (xs.size() < 2) {
        auto item = a.queue->pop(until);
        if (!item) break;
        if (auto* frame = std::get_if<QueuedFrame>(&*item))
            if (auto m = decode_server_message(*frame->bytes, SIZE_MAX))
                if (auto* pr = std::get_if<server::PresenceOf>(&*m)) xs.push_back(pr->presence.cursor->x);
    }
    // Has to come before the join, since hub_clients returns only once it has been told to stop.
    sender.send(hub_event::Stop{});
    hub.join();
    EXPECT_EQ(xs, (std::vector<double>{1, 2}));
}

TEST(HubLoop, MessagesOfAGoneConnectionStillLowerThePendingBytes) {
    HubFixture f;
    Conn a = f.make_conn(1);
    f.join(a);
    // Set by hand to stand for bytes still on their way to the hub. The ping's 120 leave 380,
    // although its connection is already gone; if such messages were skipped, the count would
    // never come back to zero.
    f.state.pending->store(500);
    f.step(hub_event::Closed{1});
    f.step(hub_event::Message{1, client::Ping{}, 120});
    EXPECT_EQ(f.state.pending->load(), 380);
    Drained d = drain(*a.queue);
    EXPECT_TRUE(all_of<server::Pong>(d).empty());
    ASSERT_EQ(d.closes.size(), 1u);  // removed without a reason: a normal close
    EXPECT_EQ(d.closes[0].code, kCloseNormal);
    EXPECT_EQ(d.closes[0].reason, "");
}

}  // namespace
}  // namespace brendosta::collab_net
