/*
 * Tests the attach back end over real loopback TCP against a scripted server. A call on the back
 * end writes one JSON request line; the server thread logs it, hands it with the connection's
 * number to the test's script, and sends back the bytes the script chose. The tests then compare
 * three things: the call's result or error text, the logged requests, and the number of
 * connections made. The last one shows whether a failure kept the connection or forced a new one.
 * The request log and the current stream are shared between the two threads under a mutex, the
 * counters are atomic.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <thread>

#include <fmt/format.h>

#include "engine/reports/layer_report.h"
#include "json/print.h"
#include "json/text_reader.h"
#include "mcp/attach.h"
#include "mcp/tools.h"
#include "model/tree.h"

namespace brendosta::mcp {
namespace {

// What the fake control server does with one request line.
struct Act {
    // The script puts the line feed in itself, so a reply can also be two lines at once or a piece
    // with no end.
    std::string send;    // written as is
    // With an empty `send` the client sees its connection end without any reply.
    bool close = false;  // then the connection is closed
};

// A scripted control server on 127.0.0.1:0: one thread, connections one after another.
class FakeControlServer {
  public:
    using Script = std::function<Act(const std::string& request, int connection)>;
    // Port 0 lets the system pick a free port, and binding happens before the thread starts, so
    // address() is usable as soon as the constructor returns. The thread is started in the body
    // because run() uses members declared after thread_, which are not yet built while the
    // initializer list runs.
    explicit FakeControlServer(Script script) : script_(std::move(script)) {
        auto l = platform::TcpListener::bind_loopback(0);
        EXPECT_TRUE(l);
        listener_ = std::move(*l);
        thread_ = std::thread([this] { run(); });
    }
    ~FakeControlServer() { stop(); }
    // A test may call this and let the destructor call it again: after the join the thread is no
    // longer joinable and the second call returns at once.
    void stop() {
        if (!thread_.joinable()) return;
        // Set before either wake-up below, so that run() finds it true when its blocked call
        // returns.
        stopping_ = true;
        {
            std::lock_guard lock(mutex_);
            // Ends a receive() that is waiting for a client which keeps its connection open. The
            // lock keeps the stream alive meanwhile, since run() has to clear current_ under the
            // same lock before the stream goes.
            if (current_) current_->shutdown();
        }
        // A thread waiting in accept() is woken by a throwaway connection. run() tests stopping_
        // before it counts, so this connection does not show in connections().
        if (auto a = platform::resolve_tcp_address(address()); a && !a->empty())
            (void)platform::TcpStream::connect(a->front(), std::chrono::milliseconds(500));
        thread_.join();
        // Closed after the join, when the thread can no longer be using the listener.
        listener_.close();
    }
    std::string address() const { return fmt::format("127.0.0.1:{}", listener_.port()); }
    int connections() const { return connections_; }
    // Hands out a copy made under the lock, as the server thread may still be appending.
    std::vector<std::string> requests() {
        std::lock_guard lock(mutex_);
        return requests_;
    }

  private:
    void run() {
        while (!stopping_) {
            auto s = listener_.accept();
            if (!s || stopping_) return;
            // Numbers start at 1, which is what scripts compare with to treat the first connection
            // differently.
            const int index = ++connections_;
            {
                std::lock_guard lock(mutex_);
                current_ = &*s;
            }
            // Bytes after the last line feed stay here until the rest arrives, so a request split
            // over two receives is put together and two requests in one receive are answered in
            // order.
            std::string pending;
            char buf[4096];
            bool open = true;
            while (open) {
                auto n = s->receive(buf, sizeof buf);
                // An error or a closed peer ends this connection only; the outer loop goes on to
                // accept the next one.
                if (!n || *n == 0) break;
                pending.append(buf, *n);
                for (auto lf = pending.find('\n'); lf != std::string::npos; lf = pending.find('\n')) {
                    std::string line = pending.substr(0, lf);
                    pending.erase(0, lf + 1);
                    {
                        std::lock_guard lock(mutex_);
                        // Logged before the answer is sent, so a test that has its reply also
                        // finds the request in requests().
                        requests_.push_back(line);
                    }
                    // Runs on the server thread with the mutex released; whatever a script
                    // captures must outlive the server.
                    Act act = script_(line, index);
                    if (!act.send.empty()) (void)s->send_all(act.send);
                    if (act.close) {
                        // The break leaves only the loop over lines; the flag is what ends the
                        // loop over receives.
                        open = false;
                        break;
                    }
                }
            }
            // Declared after `s` and so released before `s` is destroyed: current_ is already null
            // when the stream goes away.
            std::lock_guard lock(mutex_);
            current_ = nullptr;
        }
    }

    Script script_;
    platform::TcpListener listener_;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::mutex mutex_;
    std::vector<std::string> requests_;
    // Points into the running iteration of run(), null between connections; guarded by mutex_.
    platform::TcpStream* current_ = nullptr;
};

// The script picks its reply by the request's id, so the calls below must stay in this order: the
// first call gets the reply for id 1, the seventh the last one. Most of the replies carry no id
// and are accepted all the same.
TEST(McpAttach, RequestsCarryRisingIdsAndRepliesAreRead) {
    FakeControlServer server([](const std::string& request, int) {
        const Json r = *json::json_value_from_text(request);
        const auto id = r["id"].get<int>();
        if (id == 1)
            return Act{R"({"id":1,"ok":true,"result":{"x":[1]}})"
                       "\n"};
        // Success without a `result` reads as null, not as an error.
        if (id == 2) return Act{"{\"ok\":true}\n"};
        if (id == 3) return Act{"{\"id\":3,\"ok\":false}\n"};
        // Only a true boolean counts as success; the string "yes" makes this a refusal even though
        // a result is present, and without an `error` text it becomes "unknown error".
        if (id == 4) return Act{"{\"ok\":\"yes\",\"result\":1}\n"};
        if (id == 5) return Act{"not json\n"};
        if (id == 6) return Act{"{\"ok\":false,\"error\":\"\"}\n"};
        return Act{"{\"ok\":false,\"error\":\"no such node 9\"}\n"};
    });
    auto b = AttachBackend::open(server.address());
    ASSERT_TRUE(b) << b.error();
    EXPECT_EQ(*(*b)->call("engine.execute", Json{{"command", "edit.undo"}}), (Json{{"x", Json::array({1})}}));
    EXPECT_EQ(*(*b)->call("ping", Json::object()), Json(nullptr));
    EXPECT_EQ((*b)->call("a", Json::object()).error(), "unknown error");
    EXPECT_EQ((*b)->call("a", Json::object()).error(), "unknown error");
    EXPECT_TRUE((*b)->call("a", Json::object()).error().starts_with("bad reply from the app: "));
    // A refusal without its reason still says something.
    EXPECT_EQ((*b)->call("a", Json::object()).error(), "unknown error");
    EXPECT_EQ((*b)->call("node.get", Json{{"id", 9}}).error(), "no such node 9");
    EXPECT_EQ(server.connections(), 1);  // a bad or negative reply keeps the connection
    // The logged line is compared as text, which pins the key order and the compact form of a
    // request; its line feed was taken off by the server.
    EXPECT_EQ(server.requests().front(),
              R"({"id":1,"method":"engine.execute","params":{"command":"edit.undo"}})");
    EXPECT_EQ((*b)->describe(), "attached to the Pelto app at " + server.address());
}

// The server reads the request and hangs up, so the client cannot know whether the operation ran.
// It reports that instead of sending the request again: the count of 2 at the end comes from the
// second call, not from a retry.
TEST(McpAttach, AChannelClosedMidCallSaysTheOperationMayHaveCompleted) {
    FakeControlServer server([](const std::string&, int connection) {
        if (connection == 1) return Act{"", true};
        return Act{"{\"ok\":true,\"result\":2}\n"};
    });
    auto b = AttachBackend::open(server.address());
    ASSERT_TRUE(b);
    EXPECT_EQ(
        (*b)->call("engine.execute", Json::object()).error(),
        fmt::format("Pelto control call `engine.execute` at {} failed: control channel closed; the operation "
                    "may have completed. Inspect the document before retrying.",
                    server.address()));
    EXPECT_FALSE((*b)->connected());
    EXPECT_EQ(*(*b)->call("engine.execute", Json::object()), 2);  // the next call connects anew
    EXPECT_EQ(server.connections(), 2);
}

// The back end outlives its server here. One call succeeds first, so the failure afterwards is
// that of a back end which had a working connection and must find out that the app is gone.
TEST(McpAttach, AnAppThatStoppedIsNotReachableAndNothingIsSent) {
    std::string address;
    std::unique_ptr<AttachBackend> backend;
    {
        FakeControlServer server([](const std::string&, int) { return Act{"{\"ok\":true}\n"}; });
        address = server.address();
        auto b = AttachBackend::open(address);
        ASSERT_TRUE(b);
        backend = std::move(*b);
        EXPECT_TRUE(backend->call("x", Json::object()));
        // Closes the port, so both the reconnect of the old back end and a fresh open() fail. The
        // destructor's own stop() then has nothing to do.
        server.stop();
    }
    auto r = backend->call("engine.execute", Json::object());
    ASSERT_FALSE(r);
    EXPECT_TRUE(r.error().starts_with(fmt::format("Pelto app at {} is not reachable: ", address)))
        << r.error();
    EXPECT_TRUE(r.error().ends_with("(request was not sent; start it with `brendosta --control PORT`)"));
    EXPECT_FALSE(AttachBackend::open(address));
}

// One request is answered with two lines. The second would be taken for the answer to the next
// call, so the client drops the connection that has unread data. Ids go on rising over the
// reconnect, which is why the second call gets 2 and not "late".
TEST(McpAttach, ALateAnswerMakesTheNextCallReconnect) {
    FakeControlServer server([](const std::string& request, int) {
        const int id = (*json::json_value_from_text(request))["id"].get<int>();
        if (id == 1) return Act{"{\"ok\":true,\"result\":1}\n{\"ok\":true,\"result\":\"late\"}\n"};
        return Act{fmt::format("{{\"ok\":true,\"result\":{}}}\n", id)};
    });
    auto b = AttachBackend::open(server.address());
    ASSERT_TRUE(b);
    EXPECT_EQ(*(*b)->call("a", Json::object()), 1);
    EXPECT_EQ(*(*b)->call("a", Json::object()), 2);
    EXPECT_EQ(server.connections(), 2);
}

// The first reply is 5000 bytes with no line feed, and the server leaves the connection open. It
// is the client that must give up at its limit of 1024 bytes and disconnect, as the rest of the
// reply would otherwise be read as the next answer.
TEST(McpAttach, AnEndlessReplyIsCutAndTheConnectionClosed) {
    FakeControlServer server([](const std::string&, int connection) {
        if (connection == 1) return Act{std::string(5000, 'x'), false};
        return Act{"{\"ok\":true,\"result\":3}\n"};
    });
    auto b = AttachBackend::open(server.address(), AttachLimits{std::chrono::milliseconds(5000), 1024});
    ASSERT_TRUE(b);
    auto r = (*b)->call("ui.render", Json::object());
    EXPECT_EQ(r.error(),
              fmt::format("Pelto control call `ui.render` at {} failed: the reply is longer than 1024 "
                          "bytes; the operation may have completed. Inspect the document before retrying.",
                          server.address()));
    EXPECT_FALSE((*b)->connected());
    EXPECT_EQ(*(*b)->call("x", Json::object()), 3);
}

// Pins the default limits. The reply limit is 256 × 1024 × 1024 = 268435456 bytes.
TEST(McpAttach, TheReceiveTimeOutStaysNinetySeconds) {
    EXPECT_EQ(kAttachReceiveTimeout, std::chrono::milliseconds(90'000));
    EXPECT_EQ(AttachLimits{}.receive_timeout, kAttachReceiveTimeout);
    EXPECT_EQ(kMaxAttachReply, 268'435'456u);
}

// An empty id list costs two requests: the first inspects the document, the second renders. From
// the page whose id equals `currentPage`, here 2, the children's numeric ids are taken and "x" is
// skipped, which leaves [4,9].
TEST(McpAttach, RenderingWithoutIdsAsksForThePageLayers) {
    FakeControlServer server([](const std::string& request, int) {
        const Json r = *json::json_value_from_text(request);
        if (r["method"] == "document.inspect")
            return Act{R"({"ok":true,"result":{"currentPage":2,"pages":[{"id":1,"children":[]},)"
                       R"({"id":2,"children":[{"id":4},{"id":"x"},{"id":9}]}]}})"
                       "\n"};
        // The data URL prefix and the blanks around the Base64 must both be dropped; `AAEC`
        // decodes to the bytes 0, 1, 2.
        return Act{"{\"ok\":true,\"result\":{\"data\":\"data:image/png;base64, AAEC \"}}\n"};
    });
    auto b = AttachBackend::open(server.address());
    ASSERT_TRUE(b);
    auto png = (*b)->render_layers({}, 2);
    ASSERT_TRUE(png) << png.error();
    // The length is given because the text begins with a zero byte, where a plain literal would
    // end.
    EXPECT_EQ(*png, std::string("\x00\x01\x02", 3));
    EXPECT_EQ(server.requests().back(),
              R"({"id":2,"method":"ui.render","params":{"ids":[4,9],"scale":2.0}})");
}

// A bare port gets the loopback host, a host with a port is kept as it is, and anything else is an
// error that quotes the value.
TEST(McpAttach, AttachValues) {
    EXPECT_EQ(*attach_address("4242"), "127.0.0.1:4242");
    EXPECT_EQ(*attach_address("host:9"), "host:9");
    EXPECT_EQ(attach_address("abc").error(), "--attach needs a port number, got `abc`");
}

// Results taken as text come out of the reply line as the app wrote them; every other line answers as
// the tree reading does.
TEST(McpAttach, ResultTextsAreTakenFromTheLineAsWritten) {
    struct Case {
        std::string line;
        std::optional<std::string> text;  // none: the failure of `call`
    };
    // Blanks inside a result are kept while those around it are dropped, a missing result reads as
    // "null", and of two results the last one wins. Text after the closing brace or a broken array
    // spoils the whole line, even when a usable result came before it.
    const std::vector<Case> cases = {
        {R"({"id":1,"ok":true,"result":{"a":[1,2.5,"x\"y\u00e9"],"b":{}}})",
         R"({"a":[1,2.5,"x\"y\u00e9"],"b":{}})"},
        {R"( {"result" : [ 1 , 2 ] , "ok" : true } )", "[ 1 , 2 ]"},
        {R"({"ok":true})", "null"},
        {R"({"ok":true,"result":null,"id":4})", "null"},
        {R"({"ok":true,"result":1,"result":2})", "2"},
        {R"({"ok":false,"error":"no such node 9"})", std::nullopt},
        {R"({"ok":false,"result":3})", std::nullopt},
        {R"({"ok":true,"result":1} and more)", std::nullopt},
        {R"({"ok":true,"result":[1,})", std::nullopt},
        {"not json", std::nullopt},
    };
    // Each case is asked twice: once for the text, once for the tree.
    FakeControlServer server([&](const std::string& request, int) {
        // Ids 1 and 2 belong to case 0, ids 3 and 4 to case 1, and so on. This holds only while
        // the loop below makes exactly two calls for each case.
        const auto id = (*json::json_value_from_text(request))["id"].get<std::size_t>();
        return Act{cases[(id - 1) / 2].line + "\n"};
    });
    auto b = AttachBackend::open(server.address());
    ASSERT_TRUE(b) << b.error();
    for (const Case& c : cases) {
        auto text = (*b)->call_text("node.get", Json{{"id", 1}});
        auto tree = (*b)->call("node.get", Json{{"id", 1}});
        if (c.text) {
            ASSERT_TRUE(text) << c.line << ": " << text.error();
            EXPECT_EQ(*text, *c.text) << c.line;
            ASSERT_TRUE(tree) << c.line;
            // The text must also parse to the value the tree reading gives, so the two ways cannot
            // drift apart.
            EXPECT_TRUE(json::json_value_eq(*json::json_value_from_text(*text), *tree)) << c.line;
        } else {
            ASSERT_FALSE(text) << c.line;
            ASSERT_FALSE(tree) << c.line;
            // Both readings must fail with the same message, not merely both fail.
            EXPECT_EQ(text.error(), tree.error()) << c.line;
        }
    }
}

// A layer report as the app writes it reaches the agent as the printed tree did.
TEST(McpAttach, ALayerReportFromTheAppIsPrintedAsItsTreeWas) {
    model::Document doc = model::new_document("D");
    const model::NodeId page = model::add_page(doc, "P");
    // Quotes in the name and fractional positions make the report depend on string escaping and
    // number printing.
    const model::NodeId frame = *model::add_new_node(doc, page, model::Frame{}, "F \"1\"", 0.5, 0, 100, 50);
    model::node_mut(doc, frame)->fills = {model::paint_solid(model::Color{0.1f, 0.2f, 0.3f, 1})};
    for (int i = 0; i < 3; ++i)
        (void)model::add_new_node(doc, frame, model::Rectangle{}, "R", i * 10.25, 0, 8, 8);
    FakeControlServer server([&](const std::string& request, int) {
        const Json r = *json::json_value_from_text(request);
        // The reply is put together by hand: the engine appends the report behind `"result":` and
        // the last brace closes the line. The document is not changed once the server runs, so its
        // thread can read it without a lock.
        std::string line = fmt::format("{{\"id\":{},\"ok\":true,\"result\":", r["id"].get<int>());
        engine::append_node_report_text(line, doc, r["params"]["id"].get<model::NodeId>(),
                                        r["params"]["depth"].get<std::uint32_t>());
        return Act{line + "}\n"};
    });
    auto b = AttachBackend::open(server.address());
    ASSERT_TRUE(b) << b.error();
    for (const model::NodeId id : {page, frame})
        for (const std::uint32_t depth : {0u, 1u, 2u}) {
            // Both arguments have to reach the app, since the server builds its report from the
            // `id` and `depth` in the request.
            ToolResult r = call_tool(**b, "get_node",
                                     Json{{"depth", json::json_uint(depth)}, {"id", json::json_uint(id)}});
            EXPECT_EQ(r.content.at(0)["text"].get<std::string>(),
                      json::json_to_pretty_text(engine::node_report(doc, id, depth), "  "))
                << id << " at depth " << depth;
        }
}

}  // namespace
}  // namespace brendosta::mcp
