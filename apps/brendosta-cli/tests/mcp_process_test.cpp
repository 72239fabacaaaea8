// `brendosta-cli mcp` as an agent host starts it: standard output carries JSON-RPC replies and nothing
// else, even with debug logging on; the banner and the logs go to standard error.

#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "apps/brendosta-cli/tests/cli_fixture.h"
#include "json/text_reader.h"
#include "platform/tcp.h"

namespace brendosta::cli {
namespace {

using testing::ScratchDir;

// What a finished process left behind: its exit code and the full text of both output streams,
// kept apart because the tests care which one a line went to.
struct ProcessRun {
    int code = 0;
    std::string out;
    std::string err;
};

// Runs the real program through the shell and waits for it to end. `env` goes before the program
// name as a shell assignment such as `BRENDOSTA_LOG=debug`, and `args` is split by the shell at
// its spaces. Input comes from a file, so the process meets the end of input after the last byte
// and the server stops by itself.
ProcessRun run_cli_process(const std::string& args, const std::string& input, const std::string& env = "") {
    ScratchDir dir;
    testing::write_text(dir.file("in"), input);
    const std::string command = env + " " + PELTO_CLI + " " + args + " < " + dir.file("in") + " > " +
                                dir.file("out") + " 2> " + dir.file("err");
    ProcessRun r;
    // `std::system` returns a wait status, not the exit code; `WEXITSTATUS` takes the code out of
    // it.
    r.code = WEXITSTATUS(std::system(command.c_str()));
    r.out = testing::read_text(dir.file("out"));
    r.err = testing::read_text(dir.file("err"));
    return r;
}

TEST(CliMcpProcess, StandardOutputHoldsOnlyReplies) {
    // Eight lines, five replies. The initialized notification, the blank line and the batch get
    // none: neither entry of the batch has an id, so even its `ping` is a notification. The call
    // with id `c` ends in a carriage return and line feed, the broken line earns an error, and the
    // last ping has no line feed at all.
    const std::string input =
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})"
        "\n"
        R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
        "\n"
        "   \n"
        R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})"
        "\n"
        R"([{"jsonrpc":"2.0","method":"ping"},{"jsonrpc":"2.0","method":"notifications/cancelled"}])"
        "\n"
        R"({"jsonrpc":"2.0","id":"c","method":"tools/call","params":{"name":"list_commands","arguments":{}}})"
        "\r\n"
        "{not json\n"
        R"({"jsonrpc":"2.0","id":4,"method":"ping"})";
    const ProcessRun r = run_cli_process("mcp --no-system-fonts", input, "BRENDOSTA_LOG=debug");
    EXPECT_EQ(r.code, 0) << r.err;
    std::istringstream lines(r.out);
    std::vector<json::Json> replies;
    // Each line has to parse as a JSON object by itself, so a stray log line on standard output
    // stops the test and is shown.
    for (std::string line; std::getline(lines, line);) {
        auto v = json::json_value_from_text(line);
        ASSERT_TRUE(v) << "not JSON on standard output: " << line;
        ASSERT_TRUE(v->is_object()) << line;
        EXPECT_EQ((*v)["jsonrpc"], "2.0") << line;
        replies.push_back(std::move(*v));
    }
    ASSERT_EQ(replies.size(), 5u) << r.out;
    EXPECT_EQ(replies[0]["id"], 1);
    // The number of tools is fixed here and again in `EveryToolPropertyHasAType`; adding or
    // removing a tool means changing both.
    EXPECT_EQ(replies[1]["result"]["tools"].size(), 18u);
    EXPECT_EQ(replies[2]["id"], "c");
    // -32700 is JSON-RPC's parse error. The reply after it shows that a broken line doesn't end
    // the session.
    EXPECT_EQ(replies[3]["error"]["code"], -32700);
    EXPECT_EQ(replies[4]["id"], 4);
    EXPECT_TRUE(r.err.starts_with(
        "brendosta MCP server (headless (in-process engine session; no window)) on stdio\n"))
        << r.err;
    // This debug line proves that logging really was on, without which the clean standard output
    // would show little.
    EXPECT_NE(r.err.find("ignoring notification ping"), std::string::npos) << r.err;
}

TEST(CliMcpProcess, AttachFailuresEndTheCommand) {
    // A malformed port is a usage error with exit code 2, while an app that can't be reached,
    // further down, gives 1.
    const ProcessRun bad = run_cli_process("mcp --no-system-fonts --attach abc", "");
    EXPECT_EQ(bad.code, 2);
    EXPECT_TRUE(bad.err.starts_with("error: --attach needs a port number, got `abc`\n")) << bad.err;
    EXPECT_TRUE(bad.out.empty());

    // Binding port 0 lets the system pick a free port. The inner block then closes the listener,
    // so the number is valid but nothing should be listening on it when the command tries to
    // connect.
    std::uint16_t port = 0;
    {
        auto l = platform::TcpListener::bind_loopback(0);
        ASSERT_TRUE(l);
        port = l->port();
    }
    const ProcessRun down = run_cli_process("mcp --no-system-fonts --attach " + std::to_string(port), "");
    EXPECT_EQ(down.code, 1);
    EXPECT_TRUE(
        down.err.starts_with("error: can't reach the Pelto app at 127.0.0.1:" + std::to_string(port) + ": "))
        << down.err;
    EXPECT_TRUE(down.err.ends_with("(start it with `brendosta --control PORT`)\n")) << down.err;
}

TEST(CliMcpProcess, EndOfInputEndsTheServer) {
    // With no input the server ends at once with code 0. The banner is still printed, on standard
    // error.
    const auto r = testing::run({"mcp"});
    EXPECT_EQ(r.code, 0u);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err, "brendosta MCP server (headless (in-process engine session; no window)) on stdio\n");
}

// The banner lists each root once, under the option it was given with.
TEST(CliMcpProcess, TheBannerListsEachRootOnce) {
    ScratchDir r1, r2, w;
    const auto r =
        testing::run({"mcp", "--automation-read-root", r1.path().string(), "--automation-read-root",
                      r2.path().string(), "--automation-write-root", w.path().string()});
    EXPECT_EQ(r.code, 0u) << r.err;
    // Read roots appear in the order they were given. The match runs through to the end of the
    // line, so a root listed twice or under the wrong key would break it.
    const std::string roots = "{\"read\":[\"" + r1.path().string() + "\",\"" + r2.path().string() +
                              "\"],\"write\":[\"" + w.path().string() + "\"]}";
    EXPECT_NE(r.err.find("file access confined to " + roots + "\n"), std::string::npos) << r.err;
}

// A misspelled parameter is not refused: the command runs and its result says what was not taken.
TEST(CliMcpProcess, UnknownParametersComeBackAsWarnings) {
    const std::string input =
        R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})"
        "\n"
        R"({"jsonrpc":"2.0","id":2,"method":"tools/call","params":{"name":"run_command","arguments":{"command":"file.newFromTemplate","params":{"id":"mobile-app"}}}})"
        "\n";
    const ProcessRun r = run_cli_process("mcp --no-system-fonts", input);
    EXPECT_EQ(r.code, 0) << r.err;
    std::istringstream lines(r.out);
    std::vector<json::Json> replies;
    for (std::string line; std::getline(lines, line);) {
        auto v = json::json_value_from_text(line);
        ASSERT_TRUE(v) << line;
        replies.push_back(std::move(*v));
    }
    ASSERT_EQ(replies.size(), 2u) << r.out;
    const json::Json& result = replies[1]["result"];
    EXPECT_FALSE(result.value("isError", false)) << result;
    // The command's answer is JSON carried as text inside the JSON-RPC reply, so it has to be
    // parsed a second time.
    auto answer = json::json_value_from_text(result["content"][0]["text"].get<std::string>());
    ASSERT_TRUE(answer) << result;
    EXPECT_EQ((*answer)["warnings"],
              json::Json::array({"file.newFromTemplate has no parameter `id` (it takes template, name)"}));
    // The misspelled `id` is dropped, so the command runs without a template and answers with the
    // list of `templates`.
    EXPECT_TRUE(answer->contains("templates"));
}

// Sends the requests to one server process and returns their replies, with `replies[i]` answering
// `requests[i]`. A request is the inside of a JSON object from `"method"` on, without the outer
// braces: the helper adds the version, the id and the closing brace. Id 0 belongs to the
// initialize call that opens the session, and its reply is removed at the end. A line that isn't
// JSON is skipped here and shows up as a wrong count.
std::vector<json::Json> mcp_replies(const std::vector<std::string>& requests) {
    std::string input =
        R"({"jsonrpc":"2.0","id":0,"method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"t","version":"1"}}})"
        "\n";
    for (std::size_t i = 0; i < requests.size(); ++i)
        input += R"({"jsonrpc":"2.0","id":)" + std::to_string(i + 1) + "," + requests[i] + "}\n";
    const ProcessRun r = run_cli_process("mcp --no-system-fonts", input);
    EXPECT_EQ(r.code, 0) << r.err;
    std::istringstream lines(r.out);
    std::vector<json::Json> replies;
    for (std::string line; std::getline(lines, line);)
        if (auto v = json::json_value_from_text(line)) replies.push_back(std::move(*v));
    // An `EXPECT` rather than an `ASSERT`, because gtest's fatal checks can't be used in a
    // function that returns a value.
    EXPECT_EQ(replies.size(), requests.size() + 1) << r.out;
    replies.erase(replies.begin());
    return replies;
}

// The first text item of a tool result as JSON.
json::Json tool_answer(const json::Json& reply) {
    // Text that isn't JSON gives a null value, so the caller's own comparison fails and prints it.
    auto v = json::json_value_from_text(reply["result"]["content"][0]["text"].get<std::string>());
    return v ? *v : json::Json();
}

// A tool's own misspelled argument is told beside the result, and the call runs as without it.
TEST(CliMcpProcess, UnknownToolArgumentsComeBackAsWarnings) {
    const std::vector<json::Json> replies = mcp_replies(
        {R"("method":"tools/call","params":{"name":"create_node","arguments":{"type":"frame","widht":300}})",
         R"("method":"tools/call","params":{"name":"export","arguments":{"formt":"svg"}})",
         R"("method":"tools/call","params":{"name":"undo","arguments":{"steps":2}})",
         R"("method":"tools/call","params":{"name":"create_node","arguments":{"type":"rectangle","width":5}})"});
    ASSERT_EQ(replies.size(), 4u);
    const json::Json created = tool_answer(replies[0]);
    // The full sentence is compared, including the sorted list of arguments, so giving
    // `create_node` a new argument changes this text.
    EXPECT_EQ(created["warnings"],
              json::Json::array(
                  {"create_node has no argument `widht` (it takes closed, height, index, name, parent, "
                   "path, points, props, select, text, type, width, x, y)"}))
        << created;
    // The 300 given under the misspelled name is not used; the frame gets the width of 100 it
    // would have without it.
    EXPECT_EQ(created["node"]["width"], 100) << created;
    // An export answers with an image and a caption: the warning is an item of its own.
    const json::Json& exported = replies[1]["result"]["content"];
    ASSERT_TRUE(exported.is_array());
    auto last = json::json_value_from_text(exported.back()["text"].get<std::string>());
    ASSERT_TRUE(last) << exported.back();
    ASSERT_TRUE(last->contains("warnings")) << exported.back();
    EXPECT_NE((*last)["warnings"][0].get<std::string>().find("export has no argument `formt`"),
              std::string::npos);
    // A tool that takes no arguments says so instead of printing an empty list, and the undo still
    // answers.
    EXPECT_NE(replies[2]["result"]["content"].back()["text"].get<std::string>().find(
                  "undo has no argument `steps` (it takes none)"),
              std::string::npos)
        << replies[2];
    // Correctly spelled arguments leave the `warnings` key out altogether rather than adding an
    // empty array.
    EXPECT_FALSE(tool_answer(replies[3]).contains("warnings"));
}

TEST(CliMcpProcess, AFailingBatchNamesItsStep) {
    // The three string pieces join into a single request whose batch holds three commands. The
    // second names a layer that doesn't exist, and the message counts steps from 1, so it reads
    // `step 2 of 3`.
    const std::vector<json::Json> replies = mcp_replies(
        {R"("method":"tools/call","params":{"name":"batch","arguments":{"commands":[)"
         R"({"command":"node.create","params":{"type":"rectangle"}},)"
         R"({"command":"node.set","params":{"id":99999,"props":{"name":"x"}}},{"command":"select.none"}]}})"});
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_TRUE(replies[0]["result"]["isError"].get<bool>()) << replies[0];
    EXPECT_NE(replies[0]["result"]["content"][0]["text"].get<std::string>().find(
                  "step 2 of 3 (`node.set`): no such node 99999"),
              std::string::npos)
        << replies[0];
}

// A client that maps each schema to one JSON type keeps every argument: each property has a type, or an
// anyOf of typed schemas.
TEST(CliMcpProcess, EveryToolPropertyHasAType) {
    const std::vector<json::Json> replies = mcp_replies({R"("method":"tools/list")"});
    ASSERT_EQ(replies.size(), 1u);
    const json::Json& tools = replies[0]["result"]["tools"];
    ASSERT_EQ(tools.size(), 18u);
    for (const json::Json& tool : tools)
        for (const auto& [key, schema] : tool["inputSchema"]["properties"].items()) {
            // Tool and property name, such as `create_node.width`, so a failure inside the loops
            // tells which schema is at fault.
            const std::string where = tool["name"].get<std::string>() + "." + key;
            // With `anyOf` the type belongs on the alternatives, so each one is checked. Without
            // it the property's own schema must carry a type, and a single string at that: an
            // array of types fails.
            if (schema.contains("anyOf")) {
                for (const json::Json& one : schema["anyOf"])
                    EXPECT_TRUE(one.contains("type") && one["type"].is_string()) << where;
            } else {
                EXPECT_TRUE(schema.contains("type") && schema["type"].is_string()) << where << " " << schema;
            }
        }
}

}  // namespace
}  // namespace brendosta::cli
