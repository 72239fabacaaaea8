// Two editors, each in a virtual display of its own: one hosts its open file on this machine, the other
// joins it with the invite link, sees the person hosting and receives an edit made there.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "apps/brendosta/tests/gui/editor_process.h"
#include "json/print.h"

namespace brendosta::app {
namespace {

// Asks again (at most ~20 s) until `done` holds for the answer; the last answer.
json::Json poll_until(const std::function<json::Json()>& ask,
                      const std::function<bool(const json::Json&)>& done) {
    // EXPECT records a timeout but lets the function go on, because gtest's ASSERT returns without
    // a value and cannot stand in a function that returns one. Callers therefore check the answer
    // again themselves.
    json::Json last;
    EXPECT_TRUE(wait_until("the awaited report", [&] {
        // Stored before it is tested, so after a timeout the caller still has the newest answer to
        // print.
        last = ask();
        return done(last);
    }));
    return last;
}

// The share of nearly pure red pixels, from 0 to 1. A pixel is four bytes, of which the first
// three are tested as red, green and blue and the fourth is ignored. In a frame of 1000 pixels, 50
// red ones give 0.05. An empty frame gives 0 instead of dividing by zero.
double red_share(const ui_support::CapturedFrame& f) {
    std::size_t red = 0;
    for (std::size_t i = 0; i + 3 < f.pixels.size(); i += 4)
        red += f.pixels[i] > 200 && f.pixels[i + 1] < 60 && f.pixels[i + 2] < 60;
    return f.pixels.empty() ? 0 : static_cast<double>(red) / static_cast<double>(f.pixels.size() / 4);
}

TEST(LiveSessionWindow, ASecondEditorJoinsTheHostedFileAndReceivesAnEdit) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto host = start_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto");
    auto guest = start_editor("");
    // Both editors are dereferenced from here on, so the test must stop if either failed to start.
    ASSERT_TRUE(host && guest);
    auto host_port = host->port();
    ASSERT_TRUE(host_port) << host->stderr_text();
    auto guest_port = guest->port();
    ASSERT_TRUE(guest_port) << guest->stderr_text();
    auto h = connect_control(*host_port);
    auto g = connect_control(*guest_port);
    ASSERT_TRUE(h && g);

    // Port 0: whatever port the system has free, so that parallel runs never collide.
    json::Json hosted = run(*h, "collab.host", json::Json{{"port", 0}});
    ASSERT_TRUE(hosted["link"].is_string()) << hosted.dump();
    EXPECT_EQ(hosted["role"], "host");
    run(*g, "collab.join", json::Json{{"link", hosted["link"]}});
    // Being live is not enough here: the list of peers must also have an entry, which shows that
    // the guest sees the host. An empty list at the end of the wait is reported by poll_until
    // itself, since the assertion below looks at the status alone.
    json::Json peers =
        poll_until([&] { return run(*g, "collab.peers", json::Json::object()); },
                   [](const json::Json& p) {
                       return p["status"] == "live" && p["peers"].is_array() && !p["peers"].empty();
                   });
    ASSERT_EQ(peers["status"], "live") << peers.dump();
    EXPECT_EQ(peers["role"], "guest");
    EXPECT_EQ(peers["fileName"], hosted["fileName"]);

    // A large red square in the middle of the host's page.
    run(*h, "node.create",
        json::Json{{"type", "rectangle"},
                   {"name", "Sent over the session"},
                   {"x", -2000},
                   {"y", -2000},
                   {"width", 6000},
                   {"height", 6000},
                   {"props", json::Json{{"fills", json::Json::array({json::Json{{"type", "solid"},
                                                                                {"color", "#FF0000"}}})}}}});
    // The whole report is searched as text for the layer's name, so the test needs to know neither
    // the id nor the parent the rectangle has in the guest's copy.
    json::Json seen = poll_until(
        [&] {
            return g->call("document.inspect", json::Json{{"depth", 8}});
        },
        [](const json::Json& report) {
            return json::json_to_compact_text(report).find("Sent over the session") != std::string::npos;
        });
    EXPECT_NE(json::json_to_compact_text(seen).find("Sent over the session"), std::string::npos)
        << "the guest's copy never got the host's edit";
    // The guest's canvas draws it.
    double red = 0;
    (void)wait_until("the host's rectangle on the guest's canvas", [&] {
        if (auto shot = take_screenshot(*g)) red = red_share(*shot);
        return red >= 0.05;
    });
    EXPECT_GE(red, 0.05) << "the guest's window doesn't show the host's rectangle";

    // Both editors are told to quit before either is waited for.
    for (auto* c : {&*h, &*g}) {
        json::Json quit = c->call("app.quit", json::Json{{"force", true}});
        EXPECT_EQ(quit["ok"], true) << quit.dump();
    }
    EXPECT_EQ(host->wait_exit(30s), 0) << host->stderr_text();
    EXPECT_EQ(guest->wait_exit(30s), 0) << guest->stderr_text();
}

// A script renames a layer through the guest's control server a thousand times a second: the guest stays in
// the session, no answer calls an edit local, and the host ends with the last name.
TEST(LiveSessionWindow, AGuestDrivenAThousandEditsASecondStaysInTheSession) {
    if (!xvfb_run_present()) GTEST_SKIP() << "xvfb-run is not installed";
    auto host = start_editor(std::string(PELTO_EXAMPLES) + "/sample.pelto");
    auto guest = start_editor("");
    ASSERT_TRUE(host && guest);
    auto host_port = host->port();
    ASSERT_TRUE(host_port) << host->stderr_text();
    auto guest_port = guest->port();
    ASSERT_TRUE(guest_port) << guest->stderr_text();
    auto h = connect_control(*host_port);
    auto g = connect_control(*guest_port);
    ASSERT_TRUE(h && g);
    json::Json hosted = run(*h, "collab.host", json::Json{{"port", 0}});
    ASSERT_TRUE(hosted["link"].is_string()) << hosted.dump();
    // Created while hosting but before the guest joins. The same id is later used on both sides,
    // so the test relies on the layer keeping its id in the guest's copy.
    const std::uint64_t id = created(run(
        *h, "node.create",
        json::Json{
            {"type", "rectangle"}, {"name", "Renamed"}, {"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}}));
    ASSERT_NE(id, 0u);
    run(*g, "collab.join", json::Json{{"link", hosted["link"]}});
    // Gives null when the command fails or the node has no name, as may happen while the guest has
    // no such layer yet. Null equals no awaited name, so the polls below simply ask again.
    const auto name_of = [&](Connection& c) {
        json::Json n =
            c.call("engine.execute",
                   json::Json{{"command", "node.get"}, {"params", json::Json{{"id", json::json_uint(id)}}}});
        return n["ok"] == true && n["result"].contains("name") ? n["result"]["name"] : json::Json();
    };
    // The edits must not start before the guest has the layer, or the first node.set would address
    // an id it doesn't know.
    poll_until([&] { return name_of(*g); }, [](const json::Json& n) { return n == "Renamed"; });

    constexpr int kEdits = 1500;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kEdits; ++i) {
        // The deadline is counted from the start, not from the previous edit: edit 250 is due 250
        // ms after the start, however long the calls before it took. After a slow call the next
        // deadlines have already passed, so the loop catches up without sleeping. The 1500 edits
        // thus take at least about 1.5 s.
        std::this_thread::sleep_until(start + std::chrono::microseconds(1000 * i));
        json::Json r = g->call(
            "engine.execute",
            json::Json{{"command", "node.set"},
                       {"params", json::Json{{"ids", ids({id})}, {"name", "Edit " + std::to_string(i)}}}});
        ASSERT_EQ(r["ok"], true) << i << ": " << r.dump();
        // A "live" entry in the result is what the test takes as the sign that an edit stayed
        // local.
        ASSERT_FALSE(r["result"].contains("live")) << i << ": " << r.dump();
    }
    // This is "Edit 1499". The polling may miss names in between, so only the final one is
    // compared.
    const std::string last = "Edit " + std::to_string(kEdits - 1);
    json::Json seen = poll_until([&] { return name_of(*h); }, [&](const json::Json& n) { return n == last; });
    EXPECT_EQ(seen, last) << "the host never got the guest's last edit";
    // Asked after the last edit has been awaited on the host, so the status covers the whole burst
    // and not just its beginning.
    EXPECT_EQ(run(*g, "collab.peers", json::Json::object())["status"], "live") << guest->stderr_text();

    for (auto* c : {&*h, &*g}) {
        json::Json quit = c->call("app.quit", json::Json{{"force", true}});
        EXPECT_EQ(quit["ok"], true) << quit.dump();
    }
    EXPECT_EQ(host->wait_exit(30s), 0) << host->stderr_text();
    EXPECT_EQ(guest->wait_exit(30s), 0) << guest->stderr_text();
}

}  // namespace
}  // namespace brendosta::app
