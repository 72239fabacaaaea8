// Random lines (single messages and batches) through the MCP server with a headless session: the server
// never crashes, and every reply it writes is valid JSON-RPC: one object, or a non-empty array of them,
// each with "jsonrpc" "2.0", an "id", and exactly one of "result" and an "error" with an integer code
// and a text message; written in pieces, a reply is the same bytes as printed whole.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz/fuzz_check.h"
#include "json/text_reader.h"
#include "mcp/headless.h"
#include "mcp/line_loop.h"
#include "mcp/reply_line.h"
#include "mcp/server.h"
#include "mcp/tool_helpers.h"

using namespace brendosta;

namespace {

void check_reply(const json::Json& r) {
    FUZZ_CHECK(r.is_object(), "a reply is an object");
    FUZZ_CHECK(r.contains("jsonrpc") && r["jsonrpc"] == "2.0", "a reply names JSON-RPC 2.0");
    FUZZ_CHECK(r.contains("id"), "a reply carries an id");
    FUZZ_CHECK(r["id"].is_null() || r["id"].is_string() || r["id"].is_number(),
               "the id is null, text or number");
    FUZZ_CHECK(r.contains("result") != r.contains("error"), "a reply has a result or an error");
    if (r.contains("error")) {
        const json::Json& e = r["error"];
        FUZZ_CHECK(e.is_object() && e.size() == 2, "an error has exactly a code and a message");
        FUZZ_CHECK(e.contains("code") && e["code"].is_number_integer(), "the code is an integer");
        FUZZ_CHECK(e.contains("message") && e["message"].is_string(), "the message is a text");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static mcp::McpServer server(std::make_unique<mcp::HeadlessBackend>());
    const std::string line = mcp::lossy_utf8(std::string_view(reinterpret_cast<const char*>(data), size));
    auto streamed = server.serve_reply(line);
    if (!streamed) return 0;
    // The reply as written in pieces (small ones, to cross many borders) is the reply printed whole.
    const std::optional<std::string> reply = mcp::whole_line(*streamed);
    std::string pieces;
    auto put = [&](std::string_view piece) -> mcp::Outcome<void> {
        pieces += piece;
        return {};
    };
    FUZZ_CHECK(mcp::write_reply_line(*streamed, put, put, 3 + size % 7).has_value(), "a reply is written");
    FUZZ_CHECK(pieces == *reply, "a reply written in pieces is the whole reply");
    FUZZ_CHECK(reply->find('\n') == std::string::npos, "a reply is one line");
    auto value = json::json_value_from_text(*reply);
    FUZZ_CHECK(value.has_value(), "a reply is JSON");
    if (value->is_array()) {
        FUZZ_CHECK(!value->empty() && value->size() <= mcp::kMaxBatch,
                   "a batch reply holds 1 to 1000 replies");
        for (const auto& r : *value)
            check_reply(r);
    } else {
        check_reply(*value);
    }
    return 0;
}
