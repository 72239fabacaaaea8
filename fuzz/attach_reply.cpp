// Whatever a process listening on the control port answers, the attach client neither crashes nor
// hangs: each input is one reply stream (sent in two pieces at a point the input picks, then the
// connection closes), and the call ends in a result or an error text; the result taken as text is the
// same result.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

#include <fmt/format.h>

#include "fuzz/fuzz_check.h"
#include "json/text_reader.h"
#include "json/value.h"
#include "mcp/attach.h"
#include "platform/tcp.h"

using namespace brendosta;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static platform::TcpListener listener = [] {
        auto l = platform::TcpListener::bind_loopback(0);
        FUZZ_CHECK(l.has_value(), "a loopback port to listen on");
        return std::move(*l);
    }();
    if (size == 0) return 0;
    const std::size_t cut = data[0] % size;
    const std::string_view reply(reinterpret_cast<const char*>(data) + 1, size - 1);

    // Two calls, each by a client and on a connection of its own: first read as a tree, then as text.
    std::thread server([&] {
        for (int call = 0; call < 2; ++call) {
            auto s = listener.accept();
            if (!s) return;
            // The whole request line first, so the client's probe before sending finds the line quiet.
            std::string request;
            char buf[4096];
            while (request.find('\n') == std::string::npos) {
                auto n = s->receive(buf, sizeof buf);
                if (!n || *n == 0) break;
                request.append(buf, *n);
            }
            (void)s->send_all(reply.substr(0, cut));
            (void)s->send_all(reply.substr(std::min(cut, reply.size())));
        }
    });
    mcp::AttachLimits limits;
    limits.receive_timeout = std::chrono::milliseconds(2000);
    limits.max_reply = 1 << 16;
    const std::string address = fmt::format("127.0.0.1:{}", listener.port());
    const json::Json params{{"command", "edit.undo"}};
    auto tree_client = mcp::AttachBackend::open(address, limits);
    FUZZ_CHECK(tree_client.has_value(), "the loopback port answers");
    auto r = (*tree_client)->call("engine.execute", params);
    FUZZ_CHECK(r.has_value() || !r.error().empty(), "a failed call says why");
    auto text_client = mcp::AttachBackend::open(address, limits);
    FUZZ_CHECK(text_client.has_value(), "the loopback port answers");
    // The text is the result's, or the call fails as the tree reading did.
    auto text = (*text_client)->call_text("engine.execute", params);
    FUZZ_CHECK(text.has_value() == r.has_value(), "the text and the tree agree on failing");
    if (r) {
        auto again = json::json_value_from_text(*text);
        FUZZ_CHECK(again.has_value() && json::json_value_eq(*again, *r), "the text is that of the result");
    } else {
        FUZZ_CHECK(text.error() == r.error(), "the same failure");
    }
    server.join();
    return 0;
}
