// Two engine sessions, each with a live network of its own, sharing a file over 127.0.0.1: the one
// hosts through its hub, the other joins with the invite link; edits, presence, chat and removal travel
// through real sockets.
#include <thread>

#include <gtest/gtest.h>

#include "collab-net/link.h"
#include "engine/dispatcher.h"
#include "engine/jobs.h"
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
    Pair() {
        a.live.link = std::make_shared<LiveNetwork>([] {});
        b.live.link = std::make_shared<LiveNetwork>([] {});
        a.prefs.user_name = "Ann";
        b.prefs.user_name = "Bo";
    }
    // Polls both sides until `done` (at most 5 s).
    bool settle_until(const std::function<bool()>& done) {
        const auto end = std::chrono::steady_clock::now() + 5s;
        for (;;) {
            engine::poll_background_jobs(a);
            engine::poll_background_jobs(b);
            if (done()) return true;
            if (std::chrono::steady_clock::now() > end) return false;
            std::this_thread::sleep_for(2ms);
        }
    }
    Json peers(engine::Session& s) { return *engine::execute_command(s, "collab.peers", Json::object()); }
    model::NodeId child(engine::Session& s, std::size_t i) {
        const model::Document& d = *s.tabs[s.active].document;
        return model::node_by_id(d, s.tabs[s.active].page)->children.at(i);
    }
};

std::string error_of(const engine::EngineResult<Json>& r) {
    return r ? std::string() : r.error().text();
}

TEST(LiveSessions, HostJoinEditPresenceChatAndRemoveOverRealSockets) {
    Pair p;
    auto hosted = engine::execute_command(p.a, "collab.host", Json{{"port", 0}});
    ASSERT_TRUE(hosted) << error_of(hosted);
    const std::string invite = (*hosted)["link"].get<std::string>();
    auto joined = engine::execute_command(p.b, "collab.join", Json{{"link", invite}});
    ASSERT_TRUE(joined) << error_of(joined);
    ASSERT_TRUE(p.settle_until([&] { return p.b.tabs.size() == 2 && p.peers(p.b)["status"] == "live"; }));
    ASSERT_TRUE(p.settle_until([&] { return p.peers(p.a)["peers"].size() == 1; }));
    EXPECT_EQ(p.peers(p.a)["peers"][0]["name"], "Bo");
    EXPECT_EQ(p.peers(p.b)["role"], "guest");

    // Edits on both sides converge to equal documents.
    const model::NodeId r1 = p.child(p.a, 0), r2 = p.child(p.a, 1);
    ASSERT_TRUE(
        engine::execute_command(p.a, "node.set", Json{{"ids", Json::array({r1})}, {"name", "From A"}}));
    ASSERT_TRUE(
        engine::execute_command(p.b, "node.set", Json{{"ids", Json::array({r2})}, {"name", "From B"}}));
    auto named = [&](engine::Session& s, std::size_t tab, model::NodeId id, const char* name) {
        const model::NodeRecord n = model::node_by_id(*s.tabs[tab].document, id);
        return n && n->name == name;
    };
    ASSERT_TRUE(p.settle_until([&] { return named(p.a, 0, r2, "From B") && named(p.b, 1, r1, "From A"); }));
    const model::Document& da = *p.a.tabs[0].document;
    const model::Document& db = *p.b.tabs[1].document;
    ASSERT_EQ(da.nodes.size(), db.nodes.size());
    for (auto it = da.nodes.begin(); it != da.nodes.end(); ++it) {
        const model::Node* n = db.nodes.find(it.key());
        ASSERT_NE(n, nullptr);
        EXPECT_TRUE(*n == it.value()) << it.key();
    }

    // The host's cursor and chat reach the guest.
    ASSERT_TRUE(engine::execute_command(p.a, "collab.cursor", Json{{"x", 12}, {"y", 8}}));
    ASSERT_TRUE(engine::execute_command(p.a, "collab.cursorChat", Json{{"text", "look here"}}));
    ASSERT_TRUE(p.settle_until([&] {
        const Json ann = p.peers(p.b)["peers"][0];
        return ann["chat"] == "look here" && ann["presence"]["cursor"].is_array();
    }));
    EXPECT_EQ(p.peers(p.b)["peers"][0]["presence"]["cursor"][1], 12.0);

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
