/*
 * Feeds single lines of JSON-RPC text to an McpServer that sits on a FakeBackend, and compares the
 * reply line or its parsed JSON with what is expected. The envelope tests deal with framing: blank
 * lines, batches, ids, size limits and failures that escape a handler. The method tests deal with
 * initialize, tools/call, resources/read and prompts/get. Input goes through Served into
 * serve_line; the fake's `answer` scripts what the backend returns, and its `calls` show what
 * reached it.
 */
#include <gtest/gtest.h>

#include "json/text_reader.h"
#include "mcp/server.h"
#include "mcp/tests/fake_backend.h"

namespace brendosta::mcp {
namespace {

using testing::FakeBackend;

// Holds one server together with the fake it owns. The downcast in fake() is valid only because
// the initialiser above it builds the server on a FakeBackend; another backend there would make
// the cast undefined behaviour.
struct Served {
    McpServer server{std::make_unique<FakeBackend>()};
    FakeBackend& fake() { return static_cast<FakeBackend&>(server.backend()); }
    std::optional<std::string> line(std::string_view text) { return server.serve_line(text); }
    // For requests that must be answered. A missing reply is recorded as a failure and gives a
    // null Json, so the test runs on to its other checks. A reply that does come has to be valid
    // JSON, as the parse result is dereferenced at once.
    Json value(std::string_view text) {
        auto r = line(text);
        EXPECT_TRUE(r) << text;
        return r ? *json::json_value_from_text(*r) : Json();
    }
};

// Replies are compared as exact text, so the alphabetical key order is part of the expectation.
// nullopt means that nothing is written back, which holds for blank lines, notifications, a batch
// made only of notifications, and an object with a `result` but no `method`. An `id` of null is an
// invalid request, not a notification. An unusable id such as true is answered with a null id.
TEST(McpEnvelope, RepliesToEachKindOfLine) {
    struct Case {
        std::string line;
        std::optional<std::string> reply;
    };
    // The `j` delimiter is needed where the text contains `)"`, as in "(a string)": a plain raw
    // string would end there.
    const Case cases[] = {
        {" \t\r ", std::nullopt},
        {"[]", R"({"error":{"code":-32600,"message":"empty batch"},"id":null,"jsonrpc":"2.0"})"},
        {R"([{"jsonrpc":"2.0","method":"notifications/initialized"},{"method":"ping"}])", std::nullopt},
        {"42",
         R"({"error":{"code":-32600,"message":"message must be a JSON object"},"id":null,"jsonrpc":"2.0"})"},
        {R"("x")",
         R"({"error":{"code":-32600,"message":"message must be a JSON object"},"id":null,"jsonrpc":"2.0"})"},
        {R"j({"id":5})j",
         R"j({"error":{"code":-32600,"message":"missing `method` (a string)"},"id":5,"jsonrpc":"2.0"})j"},
        {R"({"id":true})",
         R"j({"error":{"code":-32600,"message":"missing `method` (a string)"},"id":null,"jsonrpc":"2.0"})j"},
        {R"({"id":5,"result":{}})", std::nullopt},
        {R"({"id":null,"method":"ping"})",
         R"({"error":{"code":-32600,"message":"`id` must be a string or number"},"id":null,"jsonrpc":"2.0"})"},
        {R"({"id":"a","method":"ping","params":[1]})",
         R"({"error":{"code":-32602,"message":"`params` must be an object"},"id":"a","jsonrpc":"2.0"})"},
        {R"({"id":"a","method":"ping","params":null})", R"({"id":"a","jsonrpc":"2.0","result":{}})"},
        {R"({"id":7,"method":"ping"})", R"({"id":7,"jsonrpc":"2.0","result":{}})"},
        {"{\"id\":7,\"method\":\"ping\"}\r", R"({"id":7,"jsonrpc":"2.0","result":{}})"},
        {R"({"id":1,"method":"ping "})",
         R"({"error":{"code":-32601,"message":"method not found: ping "},"id":1,"jsonrpc":"2.0"})"},
        {R"({"id":1,"method":"notifications/initialized"})",
         R"({"error":{"code":-32601,"message":"method not found: notifications/initialized"},"id":1,"jsonrpc":"2.0"})"},
        {R"([{"id":1,"method":"ping"},{"method":"notifications/cancelled","params":{"requestId":1}}])",
         R"([{"id":1,"jsonrpc":"2.0","result":{}}])"},
        {R"({"id":1,"method":"logging/setLevel","params":{"level":"debug"}})",
         R"({"id":1,"jsonrpc":"2.0","result":{}})"},
    };
    // A new server for each case keeps one line from influencing the next. It also shows that ping
    // is answered with no initialize before it.
    for (const auto& c : cases) {
        Served s;
        EXPECT_EQ(s.line(c.line), c.reply) << c.line;
    }
}

TEST(McpEnvelope, AParseErrorNamesItsPlaceAndTheServerGoesOn) {
    Served s;
    // The object is cut off after its first member. Although `"id":1` was already readable, the
    // reply carries a null id. Only the start of the message is compared, so the wording of the
    // parser's own detail may change.
    Json r = s.value("{\"id\":1,");
    EXPECT_EQ(r["error"]["code"], -32700);
    EXPECT_TRUE(r["id"].is_null());
    EXPECT_TRUE(r["error"]["message"].get<std::string>().starts_with("parse error: ")) << r;
    EXPECT_EQ(s.line(R"({"id":2,"method":"ping"})"), R"({"id":2,"jsonrpc":"2.0","result":{}})");
}

// Sends ids 0 to 1000, which is 1001 messages. The reply stops at id 999, giving 1000 entries, and
// the 1000 recorded calls show that one `undo` makes one backend call and that the surplus message
// is dropped before it runs.
TEST(McpEnvelope, ABatchIsCutAtAThousandMessages) {
    Served s;
    std::string batch = "[";
    for (int i = 0; i < 1001; ++i)
        batch += (i ? "," : "") + std::string(R"({"id":)") + std::to_string(i) +
                 R"(,"method":"tools/call","params":{"name":"undo"}})";
    batch += "]";
    Json r = s.value(batch);
    ASSERT_TRUE(r.is_array());
    EXPECT_EQ(r.size(), 1000u);
    EXPECT_EQ(r.back()["id"], 999);
    EXPECT_EQ(s.fake().calls.size(), 1000u);  // the 1001st never ran
}

// The line consists of spaces, and a short blank line gets no reply at all. Getting an error here
// therefore shows that the length is checked before the line is looked at.
TEST(McpEnvelope, AnOverlongLineIsRefusedBeforeParsing) {
    Served s;
    EXPECT_EQ(s.line(std::string(kMaxMessageBytes + 1, ' ')),
              R"({"error":{"code":-32600,"message":"message too large"},"id":null,"jsonrpc":"2.0"})");
}

TEST(McpEnvelope, AnEscapedFailureBecomesAnInternalErrorAndTheGuardIsRestored) {
    Served s;
    // Throws instead of returning a failure, so the exception has to be caught above the tool and
    // turned into a reply that still carries id 3.
    s.fake().answer = [](std::string_view, const Json&) -> Outcome<Json> {
        throw std::runtime_error("boom");
    };
    auto roots = std::make_shared<const engine::AccessGuard>();
    s.server.with_access_roots(roots);
    Json r = s.value(R"({"id":3,"method":"tools/call","params":{"name":"undo"}})");
    EXPECT_EQ(r["error"]["code"], -32603);
    EXPECT_EQ(r["error"]["message"], "internal error in `tools/call`: boom (please report this bug)");
    // The guard given to the server is in force only while a line is served. It has to be taken
    // down on the exception path too, or code that runs later on this thread would still be
    // confined by it.
    EXPECT_EQ(engine::current_access_guard(), nullptr);
    EXPECT_EQ(s.line(R"({"id":4,"method":"ping"})"), R"({"id":4,"jsonrpc":"2.0","result":{}})");
}

// The three listed versions are echoed. An unlisted one (2099-01-01), one of the wrong type and
// null params all fall back to 2025-06-18 instead of failing.
TEST(McpMethods, InitializeNegotiatesTheVersion) {
    const std::pair<std::string, std::string> cases[] = {
        {R"({"protocolVersion":"2024-11-05"})", "2024-11-05"},
        {R"({"protocolVersion":"2025-03-26"})", "2025-03-26"},
        {R"({"protocolVersion":"2025-11-25"})", "2025-11-25"},
        {R"({"protocolVersion":"2099-01-01"})", "2025-06-18"},
        {R"({"protocolVersion":20241105})", "2025-06-18"},
        {"null", "2025-06-18"},
    };
    for (const auto& [params, version] : cases) {
        Served s;
        // `params` is spliced in as raw text, so the "null" case really sends `"params":null`.
        Json r = s.value(R"({"id":1,"method":"initialize","params":)" + params + "}");
        EXPECT_EQ(r["result"]["protocolVersion"], version) << params;
        EXPECT_EQ(r["result"]["capabilities"],
                  (Json{{"prompts", {{"listChanged", false}}},
                        {"resources", {{"listChanged", false}, {"subscribe", false}}},
                        {"tools", {{"listChanged", false}}}}));
        EXPECT_EQ(r["result"]["serverInfo"],
                  (Json{{"name", "pelto"}, {"title", "Pelto"}, {"version", "1.6.14"}}));
    }
}

TEST(McpMethods, TheInstructionsEndWithTheBackendAndTheRoots) {
    Served s;
    const std::string plain = s.value(R"({"id":1,"method":"initialize"})")["result"]["instructions"];
    EXPECT_TRUE(plain.starts_with("Pelto is an interface design tool: pages hold"));
    EXPECT_TRUE(plain.ends_with("prompts/list has workflows. Backend: fake.")) << plain;

    // The second folder holds a single backslash. The instructions print the folders as a JSON
    // list, so it is doubled in the expected text. The writable folder is also listed as readable,
    // although only `/r` was given for reading.
    auto roots = std::make_shared<const engine::AccessGuard>(engine::AccessGuard{{"/r"}, {"/w\\x"}});
    s.server.with_access_roots(roots);
    // The same server now answers differently, so the instructions have to be built for each
    // initialize and not kept from the first one.
    const std::string confined = s.value(R"({"id":1,"method":"initialize"})")["result"]["instructions"];
    EXPECT_TRUE(confined.ends_with(
        R"( Backend: fake. Files: only these folders may be read: ["/r","/w\\x"]; written: ["/w\\x"] (any other path is refused).)"))
        << confined;
}

TEST(McpMethods, ArgumentErrorsOfTheMethods) {
    const std::pair<std::string, std::string> cases[] = {
        {R"j({"id":1,"method":"tools/call"})j",
         R"j({"code":-32602,"message":"missing tool `name` (a string)"})j"},
        {R"({"id":1,"method":"tools/call","params":{"name":"undo","arguments":[]}})",
         R"({"code":-32602,"message":"`arguments` must be an object"})"},
        {R"({"id":1,"method":"tools/call","params":{"name":"Screenshot"}})",
         R"({"code":-32602,"message":"unknown tool `Screenshot`"})"},
        {R"({"id":1,"method":"resources/read","params":{"uri":5}})",
         R"j({"code":-32602,"message":"missing `uri` (a string)"})j"},
        {R"({"id":1,"method":"resources/read","params":{"uri":"pelto://documents"}})",
         R"({"code":-32002,"message":"resource not found: pelto://documents"})"},
        {R"({"id":1,"method":"prompts/get","params":{}})",
         R"j({"code":-32602,"message":"missing prompt `name` (a string)"})j"},
    };
    for (const auto& [line, error] : cases) {
        Served s;
        EXPECT_EQ(s.value(line)["error"], *json::json_value_from_text(error)) << line;
    }
}

// A failure returned by the backend becomes a normal result with `isError` set, so the client can
// show its text. Null `arguments` count as none, unlike the array that is refused above.
TEST(McpMethods, AToolFailureIsAResultNotAnRpcError) {
    Served s;
    s.fake().answer = [](std::string_view, const Json&) -> Outcome<Json> {
        return failure("nothing to undo here");
    };
    Json r = s.value(R"({"id":9,"method":"tools/call","params":{"name":"undo","arguments":null}})");
    EXPECT_EQ(r["result"],
              (Json{{"content", Json::array({Json{{"text", "nothing to undo here"}, {"type", "text"}}})},
                    {"isError", true}}));
}

TEST(McpMethods, AResourceReadsAsPrettyJson) {
    Served s;
    // Answers by method name: the command resource is picked out of the engine.commands list, the
    // layer comes from node.get, and whatever else is asked for fails.
    s.fake().answer = [](std::string_view m, const Json&) -> Outcome<Json> {
        if (m == "engine.commands") return Json::array({Json{{"id", "edit.undo"}, {"label", "Undo"}}});
        if (m == "node.get") return Json{{"children", Json::array()}, {"id", 3}};
        return failure("the back end is gone");
    };
    Json r = s.value(R"({"id":1,"method":"resources/read","params":{"uri":"pelto://command/edit.undo"}})");
    EXPECT_EQ(r["result"]["contents"][0],
              (Json{{"mimeType", "application/json"},
                    {"text", "{\n  \"id\": \"edit.undo\",\n  \"label\": \"Undo\"\n}"},
                    {"uri", "pelto://command/edit.undo"}}));
    // A layer report comes as text and is indented the same way.
    Json layer = s.value(R"({"id":3,"method":"resources/read","params":{"uri":"pelto://node/3"}})");
    EXPECT_EQ(layer["result"]["contents"][0], (Json{{"mimeType", "application/json"},
                                                    {"text", "{\n  \"children\": [],\n  \"id\": 3\n}"},
                                                    {"uri", "pelto://node/3"}}));
    // A resource has no `isError` flag to carry a failure, so the backend's message comes back as
    // a JSON-RPC error.
    Json failed = s.value(R"({"id":2,"method":"resources/read","params":{"uri":"pelto://document"}})");
    EXPECT_EQ(failed["error"], (Json{{"code", -32603}, {"message", "the back end is gone"}}));
}

}  // namespace
}  // namespace brendosta::mcp
