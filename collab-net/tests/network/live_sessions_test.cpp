// Two engine sessions, each with a live network of its own, sharing a file over 127.0.0.1: the one
// hosts through its hub, the other joins with the invite link; edits, presence, chat, spotlight, a
// dropped connection and removal travel through real sockets.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <filesystem>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "base/sole_owner.h"
#include "collab-net/link.h"
#include "engine/dispatcher.h"
#include "engine/jobs.h"
#include "engine/live/live_events.h"
#include "engine/session.h"
#include "engine/tests/engine_fixture.h"
#include "model/document.h"

namespace brendosta::collab_net {
namespace {

using namespace std::chrono_literals;
using json::Json;

struct Pair {
    engine::Session a = engine::session_with_document(engine::testing::doc_with_rects(2));
    engine::Session b = engine::session_with_document(model::new_document("Empty"));
    // `hosting`: the options of A's network (its hub's limits).
    explicit Pair(LiveOptions hosting = new_live_options([] {})) {
        a.live.link = std::make_shared<LiveNetwork>(std::move(hosting));
        b.live.link = std::make_shared<LiveNetwork>([] {});
        a.prefs.user_name = "Ann";
        b.prefs.user_name = "Bo";
    }
    // Runs frames on both sides until `done` (at most 5 s): each takes the events and sends the
    // tabs' presence, as the app's frame does.
    bool settle_until(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + 5s;
        for (;;) {
            for (engine::Session* s : {&a, &b}) {
                engine::poll_background_jobs(*s);
                engine::refresh_live_sessions(*s);
            }
            if (done()) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(2ms);
        }
    }
    Json peers(engine::Session& s) { return *engine::execute_command(s, "collab.peers", Json::object()); }
    // One frame on both sides.
    void frame() {
        for (engine::Session* s : {&a, &b}) {
            engine::poll_background_jobs(*s);
            engine::refresh_live_sessions(*s);
        }
    }
    model::NodeId child(engine::Session& s, std::size_t i) {
        const model::Document& d = *s.tabs[s.active].document;
        return model::node_by_id(d, s.tabs[s.active].page)->children.at(i);
    }
    // B's copy (its second tab) holds what A's file holds.
    ::testing::AssertionResult same_documents() {
        const model::Document& da = *a.tabs.at(0).document;
        const model::Document& db = *b.tabs.at(1).document;
        if (da.pages != db.pages) return ::testing::AssertionFailure() << "the pages differ";
        if (da.nodes.size() != db.nodes.size())
            return ::testing::AssertionFailure() << da.nodes.size() << " nodes against " << db.nodes.size();
        for (auto it = da.nodes.begin(); it != da.nodes.end(); ++it) {
            const model::Node* n = db.nodes.find(it.key());
            if (n == nullptr) return ::testing::AssertionFailure() << "B misses node " << it.key();
            if (!(*n == it.value()))
                return ::testing::AssertionFailure() << "node " << it.key() << " differs";
        }
        return ::testing::AssertionSuccess();
    }
    bool named(engine::Session& s, std::size_t tab, model::NodeId id, std::string_view name) {
        const model::NodeRecord n = model::node_by_id(*s.tabs[tab].document, id);
        return n && n->name == name;
    }
    // A hosts its file, B joins it with the invite link and both see each other.
    ::testing::AssertionResult joined() {
        auto hosted = engine::execute_command(a, "collab.host", Json{{"port", 0}});
        if (!hosted) return ::testing::AssertionFailure() << hosted.error().text();
        port = static_cast<std::uint16_t>(
            std::stoi((*hosted)["address"].get<std::string>().substr(std::string("127.0.0.1:").size())));
        link = (*hosted)["link"].get<std::string>();
        auto joining = engine::execute_command(b, "collab.join", Json{{"link", link}});
        if (!joining) return ::testing::AssertionFailure() << joining.error().text();
        if (!settle_until([&] { return b.tabs.size() == 2 && peers(b)["status"] == "live"; }))
            return ::testing::AssertionFailure() << "B never got live";
        if (!settle_until([&] { return peers(a)["peers"].size() == 1; }))
            return ::testing::AssertionFailure() << "A never saw B";
        return ::testing::AssertionSuccess();
    }
    std::uint16_t port = 0;  // where A's hub listens
    std::string link;        // A's invite
};

// Ends every connection of this process to 127.0.0.1:`port` the way a dropped network does, without
// closing a descriptor under its owner; the count is of sockets (a connection's halves share one).
std::size_t cut_connections_to(std::uint16_t port) {
    std::set<ino_t> cut;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
        int fd = -1;
        try {
            fd = std::stoi(entry.path().filename().string());
        } catch (const std::exception&) {
            continue;
        }
        sockaddr_in peer{};
        socklen_t size = sizeof peer;
        if (::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &size) != 0 || peer.sin_family != AF_INET)
            continue;
        if (ntohs(peer.sin_port) != port || ntohl(peer.sin_addr.s_addr) != INADDR_LOOPBACK) continue;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && ::shutdown(fd, SHUT_RDWR) == 0) cut.insert(st.st_ino);
    }
    return cut.size();
}

std::string error_of(const engine::EngineResult<Json>& r) {
    return r ? std::string() : r.error().text();
}

TEST(LiveSessions, HostJoinEditPresenceChatAndRemoveOverRealSockets) {
    Pair p;
    ASSERT_TRUE(p.joined());
    EXPECT_EQ(p.peers(p.a)["peers"][0]["name"], "Bo");
    EXPECT_EQ(p.peers(p.b)["role"], "guest");
    EXPECT_TRUE(p.same_documents()) << "the welcome";
    // The invite states the welcome's size, which B's welcome was held to.
    auto invite = parse_invite(p.link);
    ASSERT_TRUE(invite) << invite.error();
    ASSERT_TRUE(invite->size) << p.link;
    EXPECT_GT(*invite->size, 0u);

    // Edits on both sides converge to equal documents.
    const model::NodeId r1 = p.child(p.a, 0), r2 = p.child(p.a, 1);
    ASSERT_TRUE(
        engine::execute_command(p.a, "node.set", Json{{"ids", Json::array({r1})}, {"name", "From A"}}));
    ASSERT_TRUE(p.settle_until([&] { return p.named(p.b, 1, r1, "From A"); }));
    EXPECT_TRUE(p.same_documents()) << "A's edit";
    ASSERT_TRUE(
        engine::execute_command(p.b, "node.set", Json{{"ids", Json::array({r2})}, {"name", "From B"}}));
    ASSERT_TRUE(p.settle_until([&] { return p.named(p.a, 0, r2, "From B"); }));
    EXPECT_TRUE(p.same_documents()) << "B's edit";

    // The host's cursor and chat reach the guest.
    ASSERT_TRUE(engine::execute_command(p.a, "collab.cursor", Json{{"x", 12}, {"y", 8}}));
    ASSERT_TRUE(engine::execute_command(p.a, "collab.cursorChat", Json{{"text", "look here"}}));
    ASSERT_TRUE(p.settle_until([&] {
        const Json ann = p.peers(p.b)["peers"][0];
        return ann["chat"] == "look here" && ann["presence"]["cursor"].is_array();
    }));
    EXPECT_EQ(p.peers(p.b)["peers"][0]["presence"]["cursor"][1], 12.0);

    // The host's spotlight makes the guest follow its view until it ends.
    const Json ann = p.peers(p.a)["me"];
    ASSERT_TRUE(p.settle_until([&] { return p.peers(p.b)["signals"] == true; }));
    auto spot = engine::execute_command(p.a, "collab.spotlight", Json{{"on", true}});
    ASSERT_TRUE(spot) << error_of(spot);
    EXPECT_EQ(*spot, (Json{{"spotlighting", true}}));
    ASSERT_TRUE(p.settle_until([&] { return p.peers(p.b)["spotlight"] == ann; }));
    EXPECT_EQ(p.peers(p.b)["follow"], ann);
    EXPECT_EQ(p.b.notice.value_or(""), "Ann is spotlighting: you follow their view (move it to stop)");
    ASSERT_TRUE(engine::execute_command(p.a, "view.set", Json{{"cx", 340}, {"cy", -120}, {"zoom", 2}}));
    ASSERT_TRUE(p.settle_until([&] {
        const engine::ViewState& v = p.b.tabs[1].view;
        return v.center_x == 340 && v.center_y == -120;
    })) << "B's view follows A's";
    EXPECT_DOUBLE_EQ(p.b.tabs[1].view.zoom, 2) << "the same viewport size";
    EXPECT_EQ(*engine::execute_command(p.a, "collab.spotlight", Json::object()),
              (Json{{"spotlighting", false}}));
    ASSERT_TRUE(p.settle_until([&] { return p.peers(p.b)["spotlight"].is_null(); }));
    EXPECT_TRUE(p.peers(p.b)["follow"].is_null());
    EXPECT_EQ(p.b.notice.value_or(""), "Ann stopped spotlighting");
    // And the guest's reaches the host.
    const Json bo_id = p.peers(p.b)["me"];
    ASSERT_TRUE(engine::execute_command(p.b, "collab.spotlight", Json{{"on", true}}));
    ASSERT_TRUE(p.settle_until([&] { return p.peers(p.a)["spotlight"] == bo_id; }));
    EXPECT_EQ(p.peers(p.a)["follow"], bo_id);
    EXPECT_EQ(p.a.notice.value_or(""), "Bo is spotlighting: you follow their view (move it to stop)");
    EXPECT_TRUE(p.same_documents()) << "spotlight changes no document";

    // Removing the guest ends its session; its copy stays open.
    const auto bo = p.peers(p.a)["peers"][0]["id"].get<std::uint32_t>();
    auto removed = engine::execute_command(p.a, "collab.removePerson", Json{{"client", bo}});
    ASSERT_TRUE(removed) << error_of(removed);
    ASSERT_TRUE(p.settle_until([&] { return p.b.live.entries.empty(); }));
    const std::string notice = p.b.notice.value_or("");
    EXPECT_NE(notice.find("removed"), std::string::npos) << notice;
    EXPECT_EQ(p.b.tabs.size(), 2u);
    ASSERT_TRUE(p.settle_until([&] { return p.peers(p.a)["peers"].empty(); }));
    EXPECT_EQ(*engine::execute_command(p.a, "collab.stop", Json::object()), (Json{{"ended", true}}));
}

TEST(LiveSessions, AGuestWhoseConnectionDropsReconnectsOnceAndResumes) {
#ifdef PELTO_THREAD_SANITIZER
    // The cut reaches into the guest's socket under its owner, which closes it on its own thread: a race
    // by design, outside the program's own locking.
    GTEST_SKIP() << "the socket is cut from outside its owner's thread";
#endif
    Pair p;
    ASSERT_TRUE(p.joined());
    const Json bo = p.peers(p.b)["me"];
    const model::NodeId r1 = p.child(p.a, 0), r2 = p.child(p.a, 1);
    ASSERT_TRUE(
        engine::execute_command(p.b, "node.set", Json{{"ids", Json::array({r2})}, {"name", "Before"}}));
    ASSERT_TRUE(p.settle_until([&] { return p.named(p.a, 0, r2, "Before"); }));
    EXPECT_TRUE(p.same_documents()) << "before the drop";

    ASSERT_EQ(cut_connections_to(p.port), 1u) << "B's one connection";
    // B reconnects once; A edits while B is away, B edits while it reconnects.
    std::vector<Json> statuses{"live"};
    bool edited_away = false;
    ASSERT_TRUE(p.settle_until([&] {
        const Json seen = p.peers(p.b);
        if (statuses.back() != seen["status"]) statuses.push_back(seen["status"]);
        if (seen["status"] == "reconnecting") {
            EXPECT_EQ(seen["attempt"], 1);
            if (!edited_away) {
                edited_away = true;
                EXPECT_TRUE(engine::execute_command(
                    p.a, "node.set", Json{{"ids", Json::array({r1})}, {"name", "While away"}}));
                EXPECT_TRUE(engine::execute_command(p.b, "node.set",
                                                    Json{{"ids", Json::array({r2})}, {"name", "Queued"}}));
            }
        }
        return edited_away && seen["status"] == "live" && p.named(p.b, 1, r1, "While away") &&
               p.named(p.a, 0, r2, "Queued");
    }));
    EXPECT_EQ(statuses, (std::vector<Json>{"live", "reconnecting", "live"}));
    EXPECT_TRUE(p.same_documents()) << "after the resume";
    EXPECT_EQ(p.peers(p.b)["me"], bo) << "resumed as the same client";
    EXPECT_EQ(p.b.tabs.size(), 2u) << "the copy it had goes on";
    ASSERT_TRUE(p.settle_until([&] {
        const Json people = p.peers(p.a)["peers"];
        return people.size() == 1 && people[0]["id"] == bo;
    })) << "A sees B back";

    // The resumed connection carries edits both ways.
    ASSERT_TRUE(
        engine::execute_command(p.a, "node.set", Json{{"ids", Json::array({r1})}, {"name", "After"}}));
    ASSERT_TRUE(p.settle_until([&] { return p.named(p.b, 1, r1, "After"); }));
    EXPECT_TRUE(p.same_documents()) << "A's edit after the resume";
    ASSERT_TRUE(engine::execute_command(p.b, "node.set", Json{{"ids", Json::array({r2})}, {"name", "Back"}}));
    ASSERT_TRUE(p.settle_until([&] { return p.named(p.a, 0, r2, "Back"); }));
    EXPECT_TRUE(p.same_documents()) << "B's edit after the resume";
}

Json rename(engine::Session& s, model::NodeId id, const std::string& name) {
    auto r = engine::execute_command(s, "node.set", Json{{"ids", Json::array({id})}, {"name", name}});
    return r ? *r : Json(r.error().text());
}

// A script driving the guest far faster than the host lets one connection send: the guest paces and merges
// its batches, so it is never cut, every edit reaches the host, and each stays an undo step of its own.
TEST(LiveSessions, AGuestEditedAThousandTimesASecondStaysInSync) {
    Pair p;
    ASSERT_TRUE(p.joined());
    const model::NodeId r2 = p.child(p.a, 1);
    constexpr int kEdits = 2000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kEdits; ++i) {
        std::this_thread::sleep_until(start + std::chrono::microseconds(1000 * i));
        const Json r = rename(p.b, r2, "Edit " + std::to_string(i));
        ASSERT_TRUE(r.is_object()) << i << ": " << r.dump();
        // About a frame apart, as the app's frames run between the requests it answers.
        if (i % 16 == 15) p.frame();
    }
    const std::string last = "Edit " + std::to_string(kEdits - 1);
    ASSERT_TRUE(p.settle_until([&] { return p.named(p.a, 0, r2, last) && p.b.live.entries.size() == 1; }))
        << p.peers(p.b).dump() << " " << p.b.notice.value_or("");
    ASSERT_TRUE(
        p.settle_until([&] { return p.b.live.entries.begin()->second.guest->collab.pending.empty(); }));
    EXPECT_EQ(p.peers(p.b)["status"], "live");
    EXPECT_TRUE(p.same_documents());
    // The edits went merged, yet the guest's undo takes back one at a time.
    for (int back = 2; back <= 3; ++back) {
        auto undone = engine::execute_command(p.b, "edit.undo", Json::object());
        ASSERT_TRUE(undone) << error_of(undone);
        const std::string earlier = "Edit " + std::to_string(kEdits - back);
        ASSERT_TRUE(p.settle_until([&] { return p.named(p.a, 0, r2, earlier); })) << earlier;
    }
    EXPECT_TRUE(p.same_documents());
}

// A host stricter than the guest's pace cuts it: the copy says so, goes on locally (its edits answered
// as not live) and, joined again, sends what never reached the host and what was made meanwhile.
TEST(LiveSessions, AGuestTheHostCutsSaysSoAndSendsItsEditsWhenItJoinsAgain) {
    LiveOptions strict = new_live_options([] {});
    strict.limits.message_burst = 6;
    strict.limits.message_rate = 1;
    Pair p(std::move(strict));
    ASSERT_TRUE(p.joined());
    const model::NodeId r1 = p.child(p.a, 0), r2 = p.child(p.a, 1);
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(rename(p.b, r2, "Edit " + std::to_string(i)).is_object());
    ASSERT_TRUE(p.settle_until([&] { return p.peers(p.b)["status"] == "failed"; })) << p.peers(p.b).dump();
    const Json cut = p.peers(p.b);
    ASSERT_EQ(cut["sessions"].size(), 1u) << cut.dump();
    EXPECT_EQ(cut["sessions"][0]["reason"], "The host refused: too many messages");
    EXPECT_NE(p.b.notice.value_or("").find("This copy is no longer shared"), std::string::npos)
        << p.b.notice.value_or("");
    EXPECT_EQ(p.b.tabs.size(), 2u) << "the copy stays open";

    // Edits go on in the copy, answered as local.
    const Json local = rename(p.b, r1, "While cut");
    EXPECT_TRUE(local.contains("live") && local["live"] == false) << local.dump();
    EXPECT_TRUE(p.named(p.b, 1, r1, "While cut"));
    EXPECT_FALSE(p.named(p.a, 0, r1, "While cut"));

    // Joined again, the copy and the file meet.
    p.b.active = 1;
    auto again = engine::execute_command(p.b, "collab.join", Json::object());
    ASSERT_TRUE(again) << error_of(again);
    ASSERT_TRUE(p.settle_until([&] {
        return p.peers(p.b)["status"] == "live" && p.named(p.a, 0, r1, "While cut") &&
               p.named(p.a, 0, r2, "Edit 29");
    })) << p.peers(p.b).dump();
    EXPECT_TRUE(p.same_documents());
    const Json back = rename(p.b, r1, "Back");
    EXPECT_TRUE(back.is_object() && !back.contains("live")) << "shared again: " << back.dump();
    ASSERT_TRUE(p.settle_until([&] { return p.named(p.a, 0, r1, "Back"); }));
}

// Where no frame loop takes answers, a server request runs at once: a directory asked of an app's hub
// gets the hub's own answer in the same call.
TEST(LiveSessions, ARequestRunsAtOnceWithoutBackgroundRequests) {
    Pair p;
    auto hosted = engine::execute_command(p.a, "collab.host", Json{{"port", 0}});
    ASSERT_TRUE(hosted) << error_of(hosted);
    static_cast<LiveNetwork&>(*p.b.live.link).background_requests = false;
    const std::string server = "ws://" + (*hosted)["address"].get<std::string>() + "/";
    auto listed = engine::execute_command(p.b, "plugin.directory.list", Json{{"server", server}});
    ASSERT_FALSE(listed);
    EXPECT_NE(error_of(listed).find("plugin directories live on a brendosta-server"), std::string::npos)
        << error_of(listed);
}

}  // namespace
}  // namespace brendosta::collab_net
