/*
 * Runs the client's exchanges with a server (opening a service, managing and sharing files,
 * uploading, resolving codes) against a scripted peer process and checks both sides. A test writes
 * down the peer's answers per connection and message, calls the exchange, compares its result or
 * error text, and may then read back from the peer which messages arrived. The peer reports
 * messages in arrival order, so the checks on them must follow that order. A few failures need no
 * scripted peer and use a bare listener, a closed port or an unusable address instead.
 */
#include "collab-net/relay.h"

#include <thread>

#include <gtest/gtest.h>

#include "collab-net/manage.h"
#include "collab-net/tests/network/relay_peer.h"
#include "model/document.h"

namespace brendosta::collab_net {
namespace {

using namespace std::chrono_literals;
using testing::Connection;
using testing::RelayPeer;
using testing::send;

// Bounds the waits of an exchange, so a peer that stays silent makes a test fail instead of hang.
NetSettings quick() {
    NetSettings s;
    s.read_timeout = 3s;
    s.session_read_timeout = 3s;
    s.write_timeout = 3s;
    return s;
}

std::string hex_of(std::string_view text) {
    return testing::hex(text);
}

TEST(RelayExchange, OpeningsAreTheWireFormsOfTheServicesAndPongsBeforeAnAnswerAreSkipped) {
    // The outer list holds connections and each inner list the steps of one. Step 0 runs on the
    // upgrade and is empty here because the client speaks first; step 1 answers its opening and
    // step 2 its request. The Pong shares a step with the real answer, so the client must read
    // past it without sending anything more.
    RelayPeer peer({
        {{},
         {send(server::Pong{}), send(server::Plugins{directory_reply::Ready{true}})},
         {send(server::Plugins{directory_reply::Removed{{"1.0"}}})}},
        {{},
         {send(server::Pong{}), send(server::Hosting{HostInfo{true, "op", "terms", 5, 9, std::nullopt}})}},
    });
    ASSERT_TRUE(peer.started());
    auto listed = publish_exchange(peer.address(), "", directory::Unpublish{"p", std::nullopt}, quick(), 2s);
    ASSERT_TRUE(listed) << listed.error();
    EXPECT_EQ(std::get<directory_reply::Removed>(*listed).versions, std::vector<std::string>{"1.0"});
    auto open = peer.next();
    EXPECT_EQ(open.name, "OpenDirectory");
    // The byte just before the text equals its length: 06 for the six characters of "1.6.14", and
    // below 16 in hex, 22, for "1.6.14 signals hosting". Changing either text to another length
    // changes that byte too.
    EXPECT_EQ(open.hex, "010a020006" + hex_of("1.6.14"));
    EXPECT_EQ(peer.next().name, "Directory");

    // With no requests in the list the exchange ends after the opening, so the host's details come
    // back with no replies and this connection's script needs just one answer.
    auto hosted = send_server_request(peer.address(), "", "", {}, quick(), 2s);
    ASSERT_TRUE(hosted) << hosted.error();
    EXPECT_EQ(hosted->host.operator_name, "op");
    EXPECT_TRUE(hosted->replies.empty());
    auto owner = peer.next();
    EXPECT_EQ(owner.name, "OpenOwner");
    EXPECT_EQ(owner.hex, "010c0216" + hex_of("1.6.14 signals hosting") + "0000");
}

// The first answer decides: each exchange's texts for a server that answers otherwise.
TEST(RelayExchange, WrongOrRefusedFirstAnswersGiveTheExchangesTexts) {
    struct Case {
        const char* what;
        std::string answer;
        int exchange;      // 0 manage_with_key, 1 publish_exchange, 2 send_server_request, 3 resolve_code
        std::string text;  // {} stands for the server's short text
    };
    // The same refusal stands in three rows because its meaning depends on the exchange: the
    // plugin directory and the owner opening turn it into advice about an older server, while
    // managing with the key passes the refusal on as it is.
    const std::vector<Case> cases = {
        {"manage answered Failed", send(server::Admin{manage_reply::Failed{"x"}}), 0,
         "the server answered Failed { reason: \"x\" } instead of letting this connection manage files"},
        {"old server, plugin directory", send(server::Refused{"that message couldn't be read"}), 1,
         "{} has no plugin directory (update the server)"},
        {"old server, managing with the key", send(server::Refused{"that message couldn't be read"}), 0,
         "the server refused: that message couldn't be read"},
        {"old server, owner", send(server::Refused{"that message couldn't be read"}), 2,
         "{} takes files only with its key (it is older than this app): add ?key=… to the address"},
        {"a close with a reason", testing::close_with(1008, "go away"), 3,
         "the server closed the connection: go away"},
        {"a text message", testing::text_message("hi"), 1, "the server sent a text message"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new peer for each case, with one connection that answers the client's first message
        // and has nothing scripted after it.
        RelayPeer peer({{{}, {c.answer}}});
        ASSERT_TRUE(peer.started());
        std::string error;
        switch (c.exchange) {
            case 0:
                error = manage_with_key(peer.address(), "k", {}, quick(), 2s).error();
                break;
            case 1:
                error = publish_exchange(peer.address(), "", directory::List{""}, quick(), 2s).error();
                break;
            case 2:
                error = send_server_request(peer.address(), "f", "o", {}, quick(), 2s).error();
                break;
            default:
                error = resolve_code(peer.address(), "ABCD", quick(), 2s).error();
                break;
        }
        // The peer's port is known only once it runs, so the server's short text is filled in
        // here. Only an exact "{}" is replaced: the braces in "Failed { reason: ... }" have text
        // between them and stay as they are.
        std::string expected = c.text;
        if (auto at = expected.find("{}"); at != std::string::npos)
            expected.replace(at, 2, short_server_text(peer.address()));
        EXPECT_EQ(error, expected);
    }
}

TEST(RelayExchange, AServerThatSaysNothingIsGivenUpAfterTheReadTimeOut) {
    RelayPeer peer(std::vector<Connection>{Connection{testing::Step{}}});
    ASSERT_TRUE(peer.started());
    NetSettings s = quick();
    // Only this limit is lowered. The read timeout stays at 3s, so finishing under 2500ms shows
    // that the session limit ended the wait. The clock starts after the peer is up, which keeps
    // its start time out of the measure.
    s.session_read_timeout = 1s;
    const auto start = std::chrono::steady_clock::now();
    auto r = resolve_code(peer.address(), "ABCD", s, 2s);
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with("no answer from the server (")) << r.error();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2500ms);
}

TEST(RelayExchange, ConnectionFailuresNameTheStep) {
    // Nothing listens on a port that was just given back.
    std::string closed_port;
    {
        // Port 0 lets the system pick a free port. The listener is gone at the end of this block,
        // so a connection to that port is refused.
        auto l = platform::TcpListener::bind_loopback(0);
        ASSERT_TRUE(l);
        closed_port = std::to_string(l->port());
    }
    auto refused = resolve_code(ServerAddress{"127.0.0.1:" + closed_port, "/", false}, "c", quick(), 2s);
    EXPECT_TRUE(refused.error().starts_with("no answer from 127.0.0.1:" + closed_port + ": "))
        << refused.error();

    // The .invalid domain is reserved and never resolves, so this fails at the lookup, before any
    // connection.
    auto unknown = resolve_code(ServerAddress{"no-such-host.invalid:47900", "/", false}, "c", quick(), 2s);
    EXPECT_TRUE(unknown.error().starts_with("can't find no-such-host.invalid:47900")) << unknown.error();

    // A listener that answers the upgrade with nonsense.
    auto listener = platform::TcpListener::bind_loopback(0);
    ASSERT_TRUE(listener);
    // The client call below blocks until it is answered, so the listener has to answer from
    // another thread.
    std::thread answer([&] {
        auto s = listener->accept();
        if (!s) return;
        (void)s->set_receive_timeout(2s);
        // The request is read before the answer goes out, since closing a socket with unread input
        // can reset the connection and lose the answer.
        char buffer[4096];
        (void)s->receive(buffer, sizeof buffer);
        (void)s->send_all("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
    });
    const ServerAddress plain{"127.0.0.1:" + std::to_string(listener->port()), "/", false};
    auto upgrade = resolve_code(plain, "c", quick(), 2s);
    answer.join();
    EXPECT_TRUE(upgrade.error().starts_with(plain.host_port + " doesn't answer as a Pelto server: "))
        << upgrade.error();

    // The error is about the join code and not "no answer from", so the address is turned down
    // before a connection failure could be reported.
    auto code_link = ask_server("ws://127.0.0.1:1/?code=abc-def-ghj", library::Usage{}, quick(), 2s);
    EXPECT_EQ(code_link.error(), "that names a join code, not a file: join with it first");
}

NewLink link_of(std::string id, Access access, std::string token) {
    return NewLink{LinkInfo{std::move(id), "f1", access, "Shared", 1}, std::move(token)};
}

TEST(ManageFiles, RevokingALinkThatIsGoneIsNoFailureAndNothingComesBack) {
    // Without a key the opening is OpenOwner, which Hosting answers. The first revocation then
    // fails with "no such link" and the second succeeds. Two Manage messages below show that l2 is
    // still sent after l1 failed.
    RelayPeer peer({{{},
                     {send(server::Hosting{})},
                     {send(server::Admin{manage_reply::Failed{"no such link: l1"}})},
                     {send(server::Admin{manage_reply::Done{}})}}});
    ASSERT_TRUE(peer.started());
    auto r = manage_files(peer.address(), std::nullopt, "f1", "owner", {"l1", "l2"}, false, quick(), 2s);
    ASSERT_TRUE(r) << r.error();
    EXPECT_FALSE(r->has_value());
    EXPECT_EQ(peer.next().name, "OpenOwner");
    EXPECT_EQ(peer.next().name, "Manage");
    EXPECT_EQ(peer.next().name, "Manage");
}

TEST(ManageFiles, SharingMakesTwoLinksAndTakesEachCodeByPosition) {
    const std::string edit_token = "EEEEEEEEEEEEEEEEEEEE";
    const std::string view_token = "VVVVVVVVVVVVVVVVVVVV";
    // The first connection makes the edit link, then the view link; the second asks for their
    // codes in the same order. There the first request fails and the second gets a code, so the
    // code must land on the view link and not slide into the edit link's place.
    RelayPeer peer({
        {{},
         {send(server::Admin{manage_reply::Ready{}})},
         {send(server::Admin{manage_reply::Link{link_of("le", Access::edit, edit_token)}})},
         {send(server::Admin{manage_reply::Link{link_of("lv", Access::view, view_token)}})}},
        {{},
         {send(server::Admin{manage_reply::Ready{}})},
         {send(server::Admin{manage_reply::Failed{"later"}})},
         {send(server::Admin{manage_reply::Code{"ABCD-EFGH"}})}},
    });
    ASSERT_TRUE(peer.started());
    auto r = manage_files(peer.address(), std::string("key"), "f1", "owner", {}, true, quick(), 2s);
    ASSERT_TRUE(r) << r.error();
    ASSERT_TRUE(r->has_value());
    const SharedCodes& codes = **r;
    EXPECT_EQ(codes.edit,
              (ShareCode{"le", invite_link_text(peer.address(), "f1", edit_token), std::nullopt}));
    EXPECT_EQ(codes.view, (ShareCode{"lv", invite_link_text(peer.address(), "f1", view_token),
                                     std::string("ABCD-EFGH")}));
    // The key opens both exchanges, even with an owner token known.
    EXPECT_EQ(peer.next().name, "OpenManage");
}

TEST(ManageFiles, FailuresOfTheLinkExchangeAndMissingCodes) {
    const std::string token = "TTTTTTTTTTTTTTTTTTTT";
    // The code exchange fails: both links come back without codes.
    {
        // Once the links exist, a refused second connection is no failure of the whole call: the
        // result still holds both links, each with an empty code.
        RelayPeer peer({{{},
                         {send(server::Admin{manage_reply::Ready{}})},
                         {send(server::Admin{manage_reply::Link{link_of("le", Access::edit, token)}})},
                         {send(server::Admin{manage_reply::Link{link_of("lv", Access::view, token)}})}},
                        {{}, {send(server::Refused{"not now"})}}});
        ASSERT_TRUE(peer.started());
        auto r = manage_files(peer.address(), std::string("key"), "f1", "", {}, true, quick(), 2s);
        ASSERT_TRUE(r && r->has_value()) << (r ? "nothing" : r.error());
        EXPECT_EQ((*r)->edit.id, "le");
        EXPECT_FALSE((*r)->edit.code);
        EXPECT_FALSE((*r)->view.code);
    }
    // A "no such link" after a link was made is a failure like any other.
    {
        // Nothing is being revoked here, so the leniency shown for a revoked link that is gone
        // must not apply, although the text starts the same way.
        RelayPeer peer({{{},
                         {send(server::Admin{manage_reply::Ready{}})},
                         {send(server::Admin{manage_reply::Link{link_of("le", Access::edit, token)}})},
                         {send(server::Admin{manage_reply::Failed{"no such link anywhere"}})}}});
        ASSERT_TRUE(peer.started());
        auto r = manage_files(peer.address(), std::string("key"), "f1", "", {}, true, quick(), 2s);
        EXPECT_EQ(r.error(), "no such link anywhere");
    }
    // Links asked for but not made.
    {
        // Done is a valid manage answer but carries no link, so the failure is found from what is
        // absent and not from an error the server sent.
        RelayPeer peer({{{},
                         {send(server::Admin{manage_reply::Ready{}})},
                         {send(server::Admin{manage_reply::Done{}})},
                         {send(server::Admin{manage_reply::Done{}})}}});
        ASSERT_TRUE(peer.started());
        auto r = manage_files(peer.address(), std::string("key"), "f1", "", {}, true, quick(), 2s);
        EXPECT_EQ(r.error(), "the server didn't make the links");
    }
}

TEST(UploadFile, TheServersAnswerNamesTheNewFileOrTheFailure) {
    model::Document doc = model::new_document("Poster");
    (void)model::add_page(doc, "Page 1");
    const std::string token = "TTTTTTTTTTTTTTTTTTTT";
    FileInfo info{"f9", "Poster", 1, 1, 0, 10, 0};
    struct Case {
        const char* what;
        std::string answer;
        std::string error;  // empty: the upload succeeds
    };
    const std::vector<Case> cases = {
        {"hosted",
         send(server::Admin{manage_reply::Hosted{info, link_of("e", Access::edit, token),
                                                 link_of("v", Access::view, token), "own", 99}}),
         ""},
        {"failed", send(server::Admin{manage_reply::Failed{"too big"}}), "too big"},
        {"something else", send(server::Admin{manage_reply::Done{}}),
         "the server didn't say where the file is"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Hosting answers the opening and the case's answer follows the upload request. Both
        // messages are expected in each case, as the failures come only with the second answer.
        RelayPeer peer({{{}, {send(server::Hosting{})}, {c.answer}}});
        ASSERT_TRUE(peer.started());
        auto r = upload_file(peer.address(), std::nullopt, "Poster", doc, quick(), 2s);
        if (c.error.empty()) {
            ASSERT_TRUE(r) << r.error();
            EXPECT_EQ(r->file.id, "f9");
            EXPECT_EQ(r->owner, "own");
            // The link must be built from the new file's id, f9; link_of puts f1 in its links, so
            // using that one would show up here.
            EXPECT_EQ(r->edit_link, invite_link_text(peer.address(), "f9", token));
        } else {
            EXPECT_EQ(r.error(), c.error);
        }
        EXPECT_EQ(peer.next().name, "OpenOwner");
        EXPECT_EQ(peer.next().name, "Manage");
    }
}

}  // namespace
}  // namespace brendosta::collab_net
