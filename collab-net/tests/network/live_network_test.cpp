/*
 * Drives LiveNetwork end to end over loopback sockets: joining by invite link, publishing a file,
 * fetching libraries, relay requests, hosting, and shutdown. In the relay tests a RelayPeer plays
 * the server from a script of replies and keeps what it received, while the hosting tests let one
 * LiveNetwork talk to the hub of another. Results come back as events that carry a session id,
 * with id 0 for answers that belong to no session. Poller gathers these events across polls, so a
 * test first starts an operation, then waits on a condition over everything gathered, then
 * inspects the details. Destroying a network is itself a tested step, which is why several tests
 * build one in an inner scope.
 */
#include "collab-net/link.h"

#include <mutex>
#include <optional>
#include <thread>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "collab-net/hub_server.h"
#include "collab-net/tests/network/relay_peer.h"
#include "model/document.h"

namespace brendosta::collab_net {
namespace {

using namespace std::chrono_literals;
using testing::RelayPeer;
using testing::send;
using Status = engine::event::Status;
using Keyed = std::vector<engine::KeyedLiveEvent>;

// Carries an empty delta as its catch-up, so a test can get a guest connected without supplying a
// document. The session and client ids are whatever the test passes.
server::Welcome welcome(std::uint64_t session, std::uint32_t client) {
    server::Welcome w;
    w.session = session;
    w.client_id = client;
    w.catch_up = collab::DeltaCatchUp{};
    return w;
}

// Shorter time-outs and connect delays than the product's.
LiveOptions quick(Waker wake = [] {}) {
    LiveOptions o = new_live_options(std::move(wake));
    o.limits.read_timeout = 3s;
    o.limits.session_read_timeout = 3s;
    // Takes the config by value and hands back the changed copy, so a test can wrap this hook in
    // one of its own, as the options test at the end does.
    o.guest_hook = [](GuestConfig c) {
        c.connect_timeout = 2s;
        return c;
    };
    return o;
}

// Polls until `pred` holds for everything polled so far (at most a few seconds).
struct Poller {
    // Held by reference, so the network has to outlive the poller.
    LiveNetwork& net;
    // Polling takes events out of the network, so this list is the one place where earlier ones
    // can still be found. It grows with each poll and is never cleared.
    Keyed seen;
    // Polls and tests the predicate before looking at the clock, so even a zero timeout gets one
    // full try. The predicate sees the whole history rather than the newest batch: two events that
    // arrive in different polls still satisfy a condition that asks for both.
    bool until(const std::function<bool(const Keyed&)>& pred, std::chrono::milliseconds timeout = 5s) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            for (auto& e : net.poll_live_events())
                seen.push_back(std::move(e));
            if (pred(seen)) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(2ms);
        }
    }
    template <class E>
    std::size_t count(std::uint64_t id) const {
        // Matches both the session id and the event type; answers that belong to no session are
        // counted under id 0.
        return std::count_if(seen.begin(), seen.end(), [&](const engine::KeyedLiveEvent& k) {
            return k.session == id && std::holds_alternative<E>(k.event);
        });
    }
};

std::string closed_port() {
    // The listener closes when the function returns, which leaves a port number that was free a
    // moment ago and that nothing listens on, so connecting to it should be refused quickly. Port
    // 1 is the fallback when no loopback port can be bound.
    auto l = platform::TcpListener::bind_loopback(0);
    return l ? std::to_string(l->port()) : "1";
}

TEST(LiveNetworkJoin, AJoinedSessionConnectsSendsAndEndsWithoutFurtherEvents) {
    // One connection in three steps: nothing at first, the welcome that belongs to the guest's
    // Join, then the signal, which the test waits for only after it has sent its Mark.
    RelayPeer peer({{{}, {send(welcome(4, 9))}, {send(server::SignalFrom{2, Signal{"chat", "hello"}})}}});
    ASSERT_TRUE(peer.started());
    LiveNetwork net(quick());
    const std::string link = invite_link_text(peer.address(), "f1", std::string(20, 't'));
    ASSERT_TRUE(net.join(3, link, "Ann", std::nullopt));
    Poller p{net, {}};
    // The welcome gives the connection, then the document side's changes: two pushes a poll can fall
    // between.
    ASSERT_TRUE(p.until([&](const Keyed&) {
        return p.count<engine::event::Connected>(3) == 1 && p.count<engine::event::ServerChanges>(3) == 1;
    })) << "the welcome for the document side";
    // The peer hands out received messages in order, so the Join has to be taken here before the
    // Mark can be compared below.
    auto join = peer.next();
    EXPECT_EQ(join.name, "Join");

    net.send_to_session(3, client::Mark{7});
    ASSERT_TRUE(p.until([&](const Keyed&) { return p.count<engine::event::SignalReceived>(3) == 1; }));
    // Comparing the encoded bytes checks every field of the message, not just its name.
    EXPECT_EQ(peer.next().hex, testing::hex(*encode_client_message(client::Mark{7})));
    // A guest gets this refusal as the return value of the call, so there is no event to wait for.
    EXPECT_EQ(net.remove_person(3, 2).error(), "only the person hosting can remove people from this session");

    net.end_session(3);
    // 1000 is the WebSocket status code for a normal closure.
    EXPECT_EQ(peer.next_close(), (std::pair<int, int>{0, 1000})) << "a leave closes politely";
    // The leave was asked for by the caller, so it isn't reported back as an event.
    EXPECT_TRUE(net.poll_live_events().empty());
}

TEST(LiveNetworkJoin, RequestAnswersComeFirstWithIdZero) {
    // Atomic because the waker can run on a thread other than the test's. Declared before the
    // network, so it is destroyed after it and a late wake still finds it.
    std::atomic<int> wakes{0};
    LiveNetwork net(quick([&] { ++wakes; }));
    // The join is accepted although nothing listens on the port: the return value covers starting
    // it, and the failure to connect arrives later as an event.
    ASSERT_TRUE(net.join(5, "ws://127.0.0.1:" + closed_port() + "/?file=f1&token=" + std::string(20, 't'),
                         "Ann", std::nullopt));
    EXPECT_TRUE(net.start_request(77, engine::ManageRequest{"nowhere", "f", "o", std::nullopt}));
    // Connecting and failed for the session, the answer for the request: then one poll takes all.
    const auto until = std::chrono::steady_clock::now() + 5s;
    // Waits on the wake count instead of polling, because a poll would take the early events away
    // and the order within a single batch couldn't be checked any more.
    while (wakes.load() < 3 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(2ms);
    auto polled = net.poll_live_events();
    ASSERT_EQ(polled.size(), 3u);
    // The request was started after the join, yet its answer leads the batch: session 0 comes
    // first, then the two status events of session 5, connecting and failed.
    EXPECT_EQ(polled[0].session, 0u);
    EXPECT_EQ(std::get<engine::event::RequestFinished>(polled[0].event).request, 77u);
    EXPECT_EQ(polled[1].session, 5u);
    const auto& failed = std::get<engine::event::StatusChanged>(polled[2].event);
    EXPECT_TRUE(failed.reason.starts_with("Couldn't join the live session: no answer from 127.0.0.1:"))
        << failed.reason;
}

TEST(LiveNetworkPublish, AnUploadReportsTheFileAndItsLinksThenJoinsIt) {
    const std::string token(20, 't');
    const NewLink edit{LinkInfo{"le", "f9", Access::edit, "Shared (edit)", 1}, token};
    const NewLink view{LinkInfo{"lv", "f9", Access::view, "Shared (view)", 1}, std::string(20, 'v')};
    FileInfo info{"f9", "Poster", 1, 1, 0, 10, 0};
    // Four connections in the order publishing makes them. The first answers the upload with the
    // hosted file, the second returns the edit link and then the view link, the third refuses a
    // code for the first link and gives one for the second, and the fourth welcomes the guest that
    // joins the new file.
    RelayPeer peer({
        {{},
         {send(server::Hosting{})},
         {send(server::Admin{manage_reply::Hosted{info, edit, view, "owner", 5}})}},
        {{},
         {send(server::Hosting{})},
         {send(server::Admin{manage_reply::Link{edit}})},
         {send(server::Admin{manage_reply::Link{view}})}},
        {{},
         {send(server::Hosting{})},
         {send(server::Admin{manage_reply::Failed{"later"}})},
         {send(server::Admin{manage_reply::Code{"ABCDEFGHJ"}})}},
        {{}, {send(welcome(1, 2))}},
    });
    ASSERT_TRUE(peer.started());
    LiveNetwork net(quick());
    model::Document doc = model::new_document("Poster");
    (void)model::add_page(doc, "Page 1");
    engine::PublishRequest request{
        peer.url(), std::nullopt, "Poster", "Ann", std::make_shared<const model::Document>(doc), true};
    ASSERT_TRUE(net.publish(6, request));
    Poller p{net, {}};
    // Connected comes from the last scripted connection, so once it is there the Published and
    // SharedLinks events can be looked up in what was gathered.
    ASSERT_TRUE(p.until([&](const Keyed&) { return p.count<engine::event::Connected>(6) == 1; }));
    auto published = std::find_if(p.seen.begin(), p.seen.end(), [](const engine::KeyedLiveEvent& k) {
        return std::holds_alternative<engine::event::Published>(k.event);
    });
    ASSERT_NE(published, p.seen.end());
    const auto& record = std::get<engine::event::Published>(published->event).record;
    EXPECT_EQ(record.file, "f9");
    EXPECT_EQ(record.owner, "owner");
    // The reply holds just the file id and token; the full invite text also needs the address of
    // the relay it was published to.
    EXPECT_EQ(record.edit, invite_link_text(peer.address(), "f9", token));
    auto shared = std::find_if(p.seen.begin(), p.seen.end(), [](const engine::KeyedLiveEvent& k) {
        return std::holds_alternative<engine::event::SharedLinks>(k.event);
    });
    ASSERT_NE(shared, p.seen.end());
    const auto& links = std::get<engine::event::SharedLinks>(shared->event).shared;
    ASSERT_TRUE(links) << links.error();
    // A refused code leaves that link without one but doesn't fail the whole result: the view link
    // still gets its code.
    EXPECT_EQ(links->edit.code, std::nullopt) << "the edit link's code was refused";
    ASSERT_TRUE(links->view);
    EXPECT_EQ(links->view->id, "lv");
    EXPECT_EQ(links->view->code, "ABCDEFGHJ");
    // Both iterators point into the same vector, so their offsets give the order of arrival: the
    // file is reported before its links.
    EXPECT_LT(published - p.seen.begin(), shared - p.seen.begin());
    EXPECT_EQ(p.count<engine::event::StatusChanged>(6), 1u) << "one connecting for both phases";
}

TEST(LiveNetworkPublish, ALeaveBeforeTheUploadEndsDoesntJoinTheFile) {
    const std::string token(20, 't');
    const NewLink edit{LinkInfo{"le", "f9", Access::edit, "e", 1}, token};
    FileInfo info{"f9", "Poster", 1, 1, 0, 10, 0};
    RelayPeer peer({
        {{},
         {send(server::Hosting{})},
         {testing::pause(0.3), send(server::Admin{manage_reply::Hosted{info, edit, edit, "owner", 5}})}},
        {{}, {send(welcome(1, 2))}},
    });
    ASSERT_TRUE(peer.started());
    LiveNetwork net(quick());
    model::Document doc = model::new_document("Poster");
    (void)model::add_page(doc, "Page 1");
    ASSERT_TRUE(net.publish(6, engine::PublishRequest{peer.url(), std::nullopt, "Poster", "Ann",
                                                      std::make_shared<const model::Document>(doc), false}));
    // Taking both messages first makes sure the upload is under way before the session ends;
    // otherwise the leave could come before anything was sent.
    EXPECT_EQ(peer.next().name, "OpenOwner");
    EXPECT_EQ(peer.next().name, "Manage");
    net.end_session(6);
    // One second is well past the 0.3 s pause, so the upload's answer has had time to arrive. An
    // empty name means that no message came.
    EXPECT_EQ(peer.next(1s).name, "") << "no join follows";
}

TEST(LiveNetworkLibraries, OneFetchAtATimeEachLibraryAnsweredInOrder) {
    const std::string token(20, 't');
    std::vector<testing::Connection> script;
    for (int i = 0; i < 3; ++i) {
        // Only the first connection is slow. That keeps the first fetch running while the second
        // call is made, and if the libraries were fetched side by side, the later ones could be
        // answered before "a".
        script.push_back({{},
                          {testing::pause(i == 0 ? 0.3 : 0), send(server::Library{library_reply::Ready{}})},
                          {send(server::Library{library_reply::Unchanged{static_cast<std::uint64_t>(i)}})}});
    }
    RelayPeer peer(script);
    ASSERT_TRUE(peer.started());
    LiveNetwork net([] {});
    std::vector<engine::LibraryFetchItem> items;
    for (const char* file : {"a", "b", "c"})
        items.push_back(engine::LibraryFetchItem{invite_link_text(peer.address(), file, token), 1, {}});
    ASSERT_TRUE(net.fetch_team_libraries(items));
    // A call that is ignored still returns success, so the return value doesn't tell whether a new
    // fetch began.
    ASSERT_TRUE(net.fetch_team_libraries(items)) << "ignored while the first runs";
    Poller p{net, {}};
    ASSERT_TRUE(p.until([&](const Keyed&) { return p.count<engine::event::LibraryFetched>(0) == 3; }));
    // This network has no sessions, so the first three events are the three answers and can be
    // matched to the items by index.
    for (std::size_t i = 0; i < 3; ++i) {
        const auto& f = std::get<engine::event::LibraryFetched>(p.seen[i].event);
        EXPECT_EQ(f.address, items[i].address);
        EXPECT_EQ(f.result.kind, engine::LibraryFetchResult::Kind::unchanged);
    }
    // Here the timeout is the expected result: the poller waits the full 300 ms to see that the
    // ignored call adds no fourth answer.
    EXPECT_FALSE(p.until([&](const Keyed&) { return p.count<engine::event::LibraryFetched>(0) > 3; }, 300ms));
}

TEST(RelayRequests, EachKindReachesItsExchangeAndComesBackInTheEnginesForm) {
    const std::string token(20, 't');
    const NewLink made{LinkInfo{"lv", "f1", Access::view, "x", 3}, token};
    // One connection for each kind of request, in the order the test makes them: manage, library,
    // directory.
    RelayPeer peer({
        {{},
         {send(server::Hosting{HostInfo{true, "op", "", 0, 0, std::nullopt}})},
         {send(server::Admin{manage_reply::Link{made}})}},
        {{},
         {send(server::Library{library_reply::Ready{}})},
         {send(server::Library{library_reply::Unchanged{3}})}},
        {{},
         {send(server::Plugins{directory_reply::Ready{}})},
         {send(server::Plugins{directory_reply::List{}})}},
    });
    ASSERT_TRUE(peer.started());
    LiveNetwork net([] {});

    // Runs the exchange inside the call and returns the answer directly, so this test needs no
    // poller. The alternative held by the answer follows the kind of request.
    auto managed = net.run_request(engine::ManageRequest{
        peer.url(), "f1", "own", engine::ManageAction{manage::CreateLink{"f1", Access::view, "x"}}});
    const auto& outcome = std::get<engine::ManageAnswer>(managed).outcome;
    ASSERT_TRUE(outcome) << outcome.error();
    EXPECT_EQ(outcome->host.operator_name, "op");
    ASSERT_TRUE(outcome->reply);
    const auto& link = std::get<manage_reply::Link>(*outcome->reply);
    EXPECT_EQ(link.link.link.id, "lv");
    EXPECT_EQ(link.link.link.access, Access::view);
    // The reply carries a token; the engine's form adds the complete invite link, built from the
    // relay's address, the file and that token.
    EXPECT_EQ(outcome->link, invite_link_text(peer.address(), "f1", token));
    EXPECT_EQ(peer.next().name, "OpenOwner");
    auto action = peer.next();
    EXPECT_EQ(
        action.hex,
        testing::hex(*encode_client_message(client::Manage{manage::CreateLink{"f1", Access::view, "x"}})));

    auto library = net.run_request(engine::LibraryRequest{invite_link_text(peer.address(), "f1", token),
                                                          LibraryRequest{library::Fetch{3, std::nullopt}}});
    const auto& body = std::get<engine::LibraryAnswer>(library).reply;
    ASSERT_TRUE(body) << body.error();
    // The relay sent the wire type library_reply::Unchanged, and the answer holds the engine's own
    // type of the same name with the revision, 3, carried over.
    EXPECT_EQ(*body, (std::variant<engine::LibraryReply, engine::KeepReply>{
                         engine::LibraryReply{engine::library_reply::Unchanged{3}}}));
    EXPECT_EQ(peer.next().name, "OpenLibrary");
    EXPECT_EQ(peer.next().hex,
              testing::hex(*encode_client_message(client::Library{library::Fetch{3, std::nullopt}})));

    auto listed = net.run_request(engine::DirectoryRequest{peer.url(), directory::List{"q"}});
    const auto& entries = std::get<engine::DirectoryAnswer>(listed).reply;
    ASSERT_TRUE(entries) << entries.error();
    EXPECT_EQ(*entries, DirectoryReply{directory_reply::List{}});
}

TEST(LiveNetworkShutdown, DroppingTheNetworkEndsEveryGuestInIdOrder) {
    RelayPeer first({{{}, {send(welcome(1, 2))}}});
    RelayPeer second({{{}, {send(welcome(1, 3))}}});
    ASSERT_TRUE(first.started() && second.started());
    {
        // The inner scope destroys the network before the closes are read, so they can only come
        // from its destructor.
        LiveNetwork net(quick());
        ASSERT_TRUE(
            net.join(2, invite_link_text(second.address(), "f", std::string(20, 't')), "B", std::nullopt));
        ASSERT_TRUE(
            net.join(1, invite_link_text(first.address(), "f", std::string(20, 't')), "A", std::nullopt));
        Poller p{net, {}};
        ASSERT_TRUE(p.until([&](const Keyed&) {
            return p.count<engine::event::Connected>(1) == 1 && p.count<engine::event::Connected>(2) == 1;
        }));
    }
    EXPECT_EQ(first.next_close(), (std::pair<int, int>{0, 1000}));
    EXPECT_EQ(second.next_close(), (std::pair<int, int>{0, 1000}));
}

std::shared_ptr<const model::Document> poster() {
    model::Document doc = model::new_document("Poster");
    model::add_page(doc, "Cover");
    return std::make_shared<const model::Document>(std::move(doc));
}

// Hosted on this machine at a port the system picks.
engine::HostRequest on_this_machine(std::shared_ptr<const model::Document> doc) {
    // An explicit port 0 asks the system for a free one, so tests can host side by side. It
    // differs from leaving the port out, which tries the network's default port first.
    return engine::HostRequest{"Hana", std::move(doc), 0, {}, false};
}

// Searches from the newest event back and returns null when there is none. The pointer goes into
// the vector itself, so a later poll that adds events can leave it dangling: use it or copy from
// it before polling again.
template <class E>
const E* last_of(const Keyed& seen, std::uint64_t id) {
    for (auto it = seen.rbegin(); it != seen.rend(); ++it)
        if (it->session == id)
            if (const auto* e = std::get_if<E>(&it->event)) return e;
    return nullptr;
}

TEST(LiveNetworkHost, AGuestOfThisAppJoinsSeesTheHostAndIsRemoved) {
    auto doc = poster();
    LiveNetwork host([] {});
    // Hosting answers in the call itself with the address and invite link, unlike a join, whose
    // connection is reported by an event.
    auto info = host.host(1, on_this_machine(doc));
    ASSERT_TRUE(info) << info.error();
    EXPECT_EQ(info->role, engine::LiveRole::host);
    EXPECT_FALSE(info->network) << "127.0.0.1 is this machine only";
    EXPECT_EQ(info->file_name, "Poster");
    ASSERT_EQ(info->pages.size(), 1u);
    EXPECT_EQ(info->pages[0].name, "Cover");
    EXPECT_TRUE(info->address.starts_with("127.0.0.1:")) << info->address;
    EXPECT_NE(info->address, "127.0.0.1:0") << "the port the system chose is reported";

    LiveNetwork guest(quick());
    ASSERT_TRUE(guest.join(7, info->invite_link, "Gus", std::nullopt));
    Poller g{guest, {}};
    ASSERT_TRUE(g.until([&](const Keyed&) { return g.count<engine::event::Connected>(7) >= 1; }));
    const auto* joined = last_of<engine::event::Connected>(g.seen, 7);
    EXPECT_EQ(joined->info.role, engine::LiveRole::guest);
    // Copied out because the polls below may move the events that `joined` points into.
    const std::uint32_t gus = joined->info.client_id;
    EXPECT_NE(gus, info->client_id);
    Poller h{host, {}};
    ASSERT_TRUE(h.until([&](const Keyed&) { return h.count<engine::event::PeerAdded>(1) == 1; }));
    EXPECT_EQ(last_of<engine::event::PeerAdded>(h.seen, 1)->peer.name, "Gus");

    // The host's own presence and signals travel through the hub like a guest's.
    engine::Presence here;
    here.page = doc->pages[0];
    here.cursor = geom::Point{10, 20};
    host.send_presence(1, here);
    host.send_to_session(1, collab::client::SignalSend{collab::Signal{"chat", "hi"}});
    // Presence and chat can arrive in separate polls, so both are looked up in the full history,
    // with null checks for the time before either is there.
    ASSERT_TRUE(g.until([&](const Keyed&) {
        const auto* p = last_of<engine::event::PresenceChanged>(g.seen, 7);
        const auto* chat = last_of<engine::event::SignalReceived>(g.seen, 7);
        return p && p->client == info->client_id && chat && chat->signal == collab::Signal{"chat", "hi"};
    }));
    EXPECT_EQ(last_of<engine::event::PresenceChanged>(g.seen, 7)->presence.cursor, here.cursor);

    EXPECT_EQ(host.remove_person(1, info->client_id).error(),
              "you can't remove yourself: stop the session instead");
    ASSERT_TRUE(host.remove_person(1, gus));
    ASSERT_TRUE(g.until([&](const Keyed&) { return g.count<engine::event::HostEnded>(7) == 1; }));
    // The guest tells a removal from an ordinary end of the session by this reason.
    EXPECT_EQ(last_of<engine::event::HostEnded>(g.seen, 7)->reason, kRemovedClose)
        << "the guest keeps its copy";
    EXPECT_TRUE(h.until([&](const Keyed&) { return h.count<engine::event::PeerRemoved>(1) == 1; }));
}

TEST(LiveNetworkHost, EndingTheSessionOrDroppingTheNetworkTellsItsGuests) {
    // Declared outside the inner scope, so the guest outlives the hosting network and can still
    // receive the end that its destruction causes.
    LiveNetwork guest(quick());
    Poller g{guest, {}};
    {
        LiveNetwork host([] {});
        auto first = host.host(1, on_this_machine(poster()));
        auto second = host.host(2, on_this_machine(poster()));
        ASSERT_TRUE(first && second);
        ASSERT_NE(first->url, second->url) << "each session has its own file id and token";
        ASSERT_TRUE(guest.join(5, first->invite_link, "Gus", std::nullopt));
        ASSERT_TRUE(guest.join(6, second->invite_link, "Gus", std::nullopt));
        ASSERT_TRUE(g.until([&](const Keyed&) {
            return g.count<engine::event::Connected>(5) >= 1 && g.count<engine::event::Connected>(6) >= 1;
        }));
        host.end_session(1);
        ASSERT_TRUE(g.until([&](const Keyed&) { return g.count<engine::event::HostEnded>(5) == 1; }));
        // Ending session 1 must leave session 2 alone, though both run on the same network. Its
        // guest hears of an end only after the scope closes.
        EXPECT_EQ(g.count<engine::event::HostEnded>(6), 0u) << "the other session goes on";
    }
    ASSERT_TRUE(g.until([&](const Keyed&) { return g.count<engine::event::HostEnded>(6) == 1; }));
    EXPECT_EQ(last_of<engine::event::HostEnded>(g.seen, 6)->reason, "The host ended the session");
}

TEST(LiveNetworkHost, WithoutAPortItTakesTheDefaultOrOneTheSystemPicks) {
    // Stays bound for the whole test, so `taken` remains in use for both the fallback and the
    // refusal below.
    auto held = platform::TcpListener::bind_loopback(0);
    ASSERT_TRUE(held);
    const std::uint16_t taken = held->port();
    std::uint16_t open_port = 0;
    {
        // Binds a port just to learn a free number; the scope closes the listener so that the hub
        // can take that port next.
        auto l = platform::TcpListener::bind_loopback(0);
        ASSERT_TRUE(l);
        open_port = l->port();
    }
    auto request = [](std::optional<std::uint16_t> port) {
        return engine::HostRequest{"Hana", poster(), port, {}, false};
    };
    LiveNetwork net([] {});
    net.default_port = open_port;
    auto first = net.host(1, request(std::nullopt));
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(first->address, fmt::format("127.0.0.1:{}", open_port));
    EXPECT_FALSE(first->network);

    // The default is only a preference: with no port in the request and the default in use, the
    // hub moves to a port the system picks.
    net.default_port = taken;
    auto second = net.host(2, request(std::nullopt));
    ASSERT_TRUE(second) << second.error();
    EXPECT_TRUE(second->address.starts_with("127.0.0.1:")) << second->address;
    EXPECT_NE(second->address, fmt::format("127.0.0.1:{}", taken));
    EXPECT_NE(second->address, "127.0.0.1:0");
    LiveNetwork guest(quick());
    ASSERT_TRUE(guest.join(4, second->invite_link, "Gus", std::nullopt));
    Poller g{guest, {}};
    EXPECT_TRUE(g.until([&](const Keyed&) { return g.count<engine::event::Connected>(4) >= 1; }))
        << "the port reported is the one listened on";

    // A port named in the request is binding, so there is no fallback and the call fails. Only the
    // start of the message is compared, since the rest is the reason the bind failed.
    auto asked = net.host(3, request(taken));
    ASSERT_FALSE(asked);
    EXPECT_TRUE(asked.error().starts_with(fmt::format("can't listen on 127.0.0.1:{}: ", taken)))
        << asked.error();
}

// What ended, in the order it happened; shared with threads that may outlive the test's frame.
struct Ends {
    std::mutex lock;
    std::vector<std::string> seen;
    void add(std::string what) {
        std::lock_guard<std::mutex> g(lock);
        seen.push_back(std::move(what));
    }
    // Waits for `n` entries and returns a copy made under the lock. On a timeout it returns
    // whatever is there, so the caller's comparison shows which entry is missing.
    std::vector<std::string> after(std::size_t n, std::chrono::milliseconds timeout) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            {
                // The inner block releases the lock before the sleep; holding it would keep the
                // reporting threads from adding entries.
                std::lock_guard<std::mutex> g(lock);
                if (seen.size() >= n || std::chrono::steady_clock::now() > end) return seen;
            }
            std::this_thread::sleep_for(2ms);
        }
    }
};

TEST(LiveNetworkShutdown, TwoHubsAndAGuestEndInAscendingIdOrder) {
    auto ends = std::make_shared<Ends>();
    // The guest's session is hosted by a hub of the test's own, which tells when the guest has left.
    auto armed = std::make_shared<std::atomic<bool>>(false);
    // The callback needs the inbox that is still being created with it, so it reaches it through
    // this outer pointer, filled in afterwards. The weak capture avoids a cycle in which the inbox
    // and its own callback keep each other alive.
    auto theirs = std::make_shared<std::shared_ptr<Inbox>>();
    *theirs = new_inbox([ends, armed, weak = std::weak_ptr(theirs)] {
        auto inbox = weak.lock();
        // Until armed, the callback leaves the events alone. Taking them empties the inbox, so it
        // would otherwise compete with the loop below for the PeerAdded that loop waits for.
        if (!*armed || !inbox) return;
        for (const auto& e : (*inbox)->take_all())
            if (std::holds_alternative<engine::event::PeerRemoved>(e)) ends->add("session 3's guest left");
    });
    const std::string token(22, 't');
    HubConfig c;
    c.document = *poster();
    c.session_id = "elsewhere";
    c.session_token = token;
    c.host_name = "Elsa";
    c.address = {*platform::parse_ip_address("127.0.0.1"), 0};
    c.session_epoch = 1;
    auto elsewhere = start_hub(std::move(c), *theirs);
    ASSERT_TRUE(elsewhere) << elsewhere.error();
    const ServerAddress there{fmt::format("127.0.0.1:{}", (*elsewhere)->bound_address().port), "/", false};

    std::vector<std::string> expected;
    {
        LiveNetwork net(quick());
        // Each hub's stop is seen through its log line. The hook shares ownership of the list, so
        // a line logged late still has somewhere to go.
        net.hub_log = [ends](base::LogLevel, std::string_view, std::string_view line) {
            if (line.starts_with("live session: stopped listening on ")) ends->add(std::string(line));
        };
        // Started in the order 3, 2, 1, so an ascending order at the end can't simply be the order
        // of starting.
        ASSERT_TRUE(net.join(3, invite_link_text(there, "elsewhere", token), "Gus", std::nullopt));
        auto two = net.host(2, on_this_machine(poster()));
        auto one = net.host(1, on_this_machine(poster()));
        ASSERT_TRUE(one && two);
        // Filled in here because the addresses hold ports the system picked, which are known only
        // once both hubs listen. The vector is declared outside because it is compared after the
        // network is gone.
        expected = {"live session: stopped listening on " + one->address,
                    "live session: stopped listening on " + two->address, "session 3's guest left"};
        bool joined = false;
        const auto end = std::chrono::steady_clock::now() + 5s;
        while (!joined && std::chrono::steady_clock::now() < end) {
            // Ends once the test's hub has seen the guest arrive. Without that, dropping the
            // network could come before there is a peer to remove, and the third entry would not
            // appear.
            for (const auto& e : (*theirs)->take_all())
                joined = joined || std::holds_alternative<engine::event::PeerAdded>(e);
            std::this_thread::sleep_for(2ms);
        }
        ASSERT_TRUE(joined);
        *armed = true;
    }
    EXPECT_EQ(ends->after(3, 5s), expected);
}

TEST(LiveNetworkOptions, TheHubTakesTheOptionsLimitsAndEveryJoinPassesTheHook) {
    LiveOptions hosting = new_live_options([] {});
    hosting.limits.max_connections_per_address = 1;
    LiveNetwork host(std::move(hosting));
    auto info = host.host(1, on_this_machine(poster()));
    ASSERT_TRUE(info) << info.error();

    LiveOptions joining = quick();
    std::vector<std::string> hooked;
    // `quicken` copies the earlier hook before the assignment replaces it, so the new hook passes
    // on to the old one instead of calling itself.
    joining.guest_hook = [&, quicken = joining.guest_hook](GuestConfig c) {
        hooked.push_back(c.display_name);
        return quicken(std::move(c));
    };
    LiveNetwork guest(std::move(joining));
    Poller g{guest, {}};
    ASSERT_TRUE(guest.join(5, info->invite_link, "Gus", std::nullopt));
    // The first guest has to hold its connection before the second tries; otherwise either of them
    // could be the one refused.
    ASSERT_TRUE(g.until([&](const Keyed&) { return g.count<engine::event::Connected>(5) >= 1; }));
    ASSERT_TRUE(guest.join(6, info->invite_link, "Ida", std::nullopt));
    ASSERT_TRUE(g.until([&](const Keyed&) {
        const auto* s = last_of<engine::event::StatusChanged>(g.seen, 6);
        return s && s->status == Status::failed;
    }));
    EXPECT_EQ(last_of<engine::event::StatusChanged>(g.seen, 6)->reason,
              "The host refused: too many connections from your address: close some and try again");
    EXPECT_EQ(hooked, (std::vector<std::string>{"Gus", "Ida"}));
    // The single status event is its connecting; a lost connection would have added another.
    EXPECT_EQ(g.count<engine::event::StatusChanged>(5), 1u) << "the first guest stays connected";
}

}  // namespace
}  // namespace brendosta::collab_net
