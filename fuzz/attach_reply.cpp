// Whatever a process listening on the control port answers, the attach client neither crashes nor
// hangs: each input is one reply stream (sent in two pieces at a point the input picks, then the
// connection closes), and the call ends in a result or an error text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <thread>

#include <fmt/format.h>

#include "fuzz/fuzz_check.h"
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

    std::thread server([&] {
        auto s = listener.accept();
        if (!s) return;
        // The whole request line first, so the client's probe before sending finds the line quiet.
        std::string request;
        char buf[4096];
        while (request.find('\n') == std::string::npos) {
            auto n = s->receive(buf, sizeof buf);
            if (!n || *n == 0) return;
            request.append(buf, *n);
        }
        (void)s->send_all(reply.substr(0, cut));
        (void)s->send_all(reply.substr(std::min(cut, reply.size())));
    });
    mcp::AttachLimits limits;
    limits.receive_timeout = std::chrono::milliseconds(2000);
    limits.max_reply = 1 << 16;
    auto backend = mcp::AttachBackend::open(fmt::format("127.0.0.1:{}", listener.port()), limits);
    if (backend) {
        auto r = (*backend)->call("engine.execute", json::Json{{"command", "edit.undo"}});
        FUZZ_CHECK(r.has_value() || !r.error().empty(), "a failed call says why");
    }
    server.join();
    return 0;
}
