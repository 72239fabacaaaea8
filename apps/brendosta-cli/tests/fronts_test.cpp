/*
 * Exercises two command-line fronts with their outside parts replaced: the MCP line loop reads
 * from a string and talks to a lambda, and plug-in publishing runs a fake engine command from a
 * small registry. Output lands in string streams, so the tests can compare the exact bytes. The
 * MCP tests follow a line from the input through the length limit to the server and back,
 * including a failing write. The plug-in tests follow the key from the address or the environment
 * into the request, and check that it is absent from the printed text.
 */
#include <gtest/gtest.h>

#include "apps/brendosta-cli/mcp_front.h"
#include "apps/brendosta-cli/plugin_publish.h"
#include "apps/brendosta-cli/tests/cli_fixture.h"
#include "engine/registry.h"
#include "engine/session.h"

namespace brendosta::cli {
namespace {

TEST(CliMcp, AttachAddresses) {
    // A bare number is taken as a port on the loopback address, with a leading plus dropped, while
    // a host with a port passes through unchanged. Port 0 is accepted; 65536 is one past the
    // largest port and is refused. Signs without digits and a trailing space are refused too, and
    // the error quotes the input as given.
    EXPECT_EQ(*attach_address("47901"), "127.0.0.1:47901");
    EXPECT_EQ(*attach_address("+47901"), "127.0.0.1:47901");
    EXPECT_EQ(*attach_address("0"), "127.0.0.1:0");
    EXPECT_EQ(*attach_address("other.host:9"), "other.host:9");
    for (std::string bad : {"70000", "abc", "+", "-", "", "65536", "-1", "1 "}) {
        auto r = attach_address(bad);
        ASSERT_FALSE(r) << bad;
        EXPECT_EQ(r.error(),
                  (CliError{CliErrorKind::Usage, "--attach needs a port number, got `" + bad + "`"}));
    }
}

// What one run of the loop left behind: its exit result, the replies written and the messages
// handed to the server, in order.
struct Served {
    ExitResult result;
    std::string out;
    std::vector<std::string> seen;
};

// Feeds the input to `serve_lines` with a server that records each message and answers with its
// length in bytes. An empty message gets no answer, which shows that nullopt writes nothing, not
// even a blank line.
Served serve(std::string input) {
    StringOutStream out;
    StringOutStream err;
    StringLineSource in(std::move(input));
    Console io{out, err, &in};
    Served s;
    s.result = serve_lines(io, [&](std::string_view m) -> std::optional<std::string> {
        s.seen.emplace_back(m);
        if (m.empty()) return std::nullopt;
        return "ok " + std::to_string(m.size());
    });
    s.out = out.text();
    return s;
}

TEST(CliMcp, LinesReachTheServerWithoutTheirLineFeed) {
    // The line feed is cut off but the carriage return stays, so the first message is 2 bytes
    // long. The empty line reaches the server too, and the last line counts without a line feed.
    auto s = serve("a\r\n\nlast");
    EXPECT_EQ(*s.result, 0);
    EXPECT_EQ(s.seen, (std::vector<std::string>{"a\r", "", "last"}));
    EXPECT_EQ(s.out, "ok 2\nok 4\n");
    // Bytes that aren't UTF-8 are replaced before the server sees them: two bad bytes become two
    // U+FFFD characters of three bytes each.
    auto bad = serve("\xff\xfe\n");
    EXPECT_EQ(bad.seen, (std::vector<std::string>{"\xEF\xBF\xBD\xEF\xBF\xBD"}));
    EXPECT_EQ(*serve("").result, 0);
    EXPECT_EQ(serve("").out, "");
}

TEST(CliMcp, TheLineLimitIsExact) {
    // The limit excludes the line feed: a message of exactly 33554432 bytes is still served.
    auto fits = serve(std::string(kMaxMcpMessage, 'x') + "\nnext\n");
    EXPECT_EQ(fits.seen.size(), 2u);
    EXPECT_EQ(fits.out, "ok 33554432\nok 4\n");
    // A line over the limit is answered, read past whatever its length, and the next line is served.
    const std::string too_large =
        "{\"error\":{\"code\":-32600,\"message\":\"message too large\"},\"id\":null,\"jsonrpc\":\"2.0\"}\n";
    // One and two bytes over probe the edge; three times the limit plus five makes the loop throw
    // away far more than one limit's worth before it finds the line feed.
    for (std::size_t n : {kMaxMcpMessage + 1, kMaxMcpMessage + 2, 3 * kMaxMcpMessage + 5}) {
        auto over = serve(std::string(n, 'x') + "\nnext\n");
        EXPECT_EQ(over.seen, std::vector<std::string>{"next"}) << n;
        EXPECT_EQ(*over.result, 0);
        EXPECT_EQ(over.out, too_large + "ok 4\n") << n;
    }
    // At the end of input, without a line feed, the loop ends normally.
    auto last = serve(std::string(kMaxMcpMessage + 1, 'x'));
    EXPECT_EQ(*last.result, 0);
    EXPECT_EQ(last.out, too_large);
}

TEST(CliMcp, AWriteErrorEndsTheLoop) {
    StringOutStream out;
    StringOutStream err;
    out.fail_with("Broken pipe");
    StringLineSource in("x\ny\n");
    Console io{out, err, &in};
    // The first reply already fails to write, so the loop returns an error instead of an exit
    // code.
    auto r = serve_lines(io, [](std::string_view) { return std::optional<std::string>("r"); });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), (CliError{CliErrorKind::Failed, "stdio: Broken pipe"}));
}

TEST(CliPlugin, TheKeyComesFromTheAddressOrTheEnvironment) {
    struct Case {
        std::string server;
        std::optional<std::string> env;
        std::string request;
    };
    // A key in the address wins over the environment. Otherwise the environment's value is trimmed
    // and becomes the query, taking the place of one such as `?team=a`. A value that is blank or
    // not UTF-8 counts as absent, and then the address keeps its own query.
    const Case cases[] = {
        {"ws://h:1/", std::string("k1"), "ws://h:1/?key=k1"},
        {"ws://h:1/?key=mine", std::string("k1"), "ws://h:1/?key=mine"},
        {"ws://h:1/?team=a", std::string(" k1 "), "ws://h:1/?key=k1"},
        {"ws://h:1/?team=a", std::string("   "), "ws://h:1/?team=a"},
        {"ws://h:1/", std::nullopt, "ws://h:1/"},
        {"ws://h:1/", std::string("\xff"), "ws://h:1/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(publish_request_address(c.server, c.env), c.request) << c.server;
    EXPECT_EQ(server_base_address("ws://h:1/?key=secret"), "ws://h:1/");
}

// The registry holds a plain function, which can't capture a local, so the parameters are left
// here. The next publish overwrites them: compare before running another.
json::Json last_params;
// The path picks the outcome: `broken` fails, `bare` succeeds without a `published` object, and
// anything else returns full details.
engine::CommandResult fake_publish(engine::Session&, const json::Json& p) {
    last_params = p;
    if (p["path"] == "broken") return engine::fail(engine::Message{"no brendosta-plugin.json in broken"});
    if (p["path"] == "bare") return json::Json{{"server", "x"}};
    return json::Json{
        {"published",
         {{"id", "p1"}, {"name", "Tidy"}, {"version", "1.2.0"}, {"bytes", 2048}, {"sha256", "ab12"}}},
        {"server", "x"}};
}

const engine::CommandRegistry& publish_registry() {
    // Static, so the pointer passed to `publish_plugin` stays valid after this function returns.
    static const engine::CommandRegistry r(
        {{"plugin.directory.publish", "Publish plug-in", "{path, server}", fake_publish, false}});
    return r;
}

TEST(CliPlugin, PublishRunsTheEngineCommandAndHidesTheKey) {
    StringOutStream out;
    StringOutStream err;
    Console io{out, err, nullptr};
    auto ok = publish_plugin(io, "tidy", "ws://h:1/?key=secret", std::string("env"), &publish_registry());
    EXPECT_EQ(*ok, 0);
    EXPECT_EQ(out.text(), "Published Tidy 1.2.0 (p1) to ws://h:1/: 2048 bytes, SHA-256 ab12\n");
    // The engine command receives the full address, key included. The printed line above shows it
    // without the query.
    EXPECT_EQ(last_params, (json::Json{{"path", "tidy"}, {"server", "ws://h:1/?key=secret"}}));

    StringOutStream out2;
    Console io2{out2, err, nullptr};
    EXPECT_EQ(*publish_plugin(io2, "bare", "ws://h:1/", std::nullopt, &publish_registry()), 0);
    // Without `published`, missing strings print as nothing and the missing byte count as `null`;
    // the command still succeeds.
    EXPECT_EQ(out2.text(), "Published   () to ws://h:1/: null bytes, SHA-256 \n");

    auto failed = publish_plugin(io2, "broken", "ws://h:1/", std::nullopt, &publish_registry());
    EXPECT_EQ(failed.error(), (CliError{CliErrorKind::Failed, "no brendosta-plugin.json in broken"}));
}

}  // namespace
}  // namespace brendosta::cli
