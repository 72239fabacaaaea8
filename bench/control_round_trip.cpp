// One control round trip (engine.execute of a query that changes nothing) beside a raw loopback echo of
// a line of the same size: the server's framing, the answer and reply writing on top of the socket, and
// for a queued request the hand-over to the interface thread and its wake-up. The interface thread here
// sleeps until the server's repaint request wakes it, as a frame would.

#include <condition_variable>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>

#include <benchmark/benchmark.h>

#include "apps/brendosta/control_server.h"
#include "engine/session.h"
#include "json/print.h"
#include "platform/tcp.h"
#include "ui/control/control_methods.h"
#include "ui/control/control_pump.h"

namespace {

using namespace brendosta;
using namespace std::chrono_literals;

platform::TcpStream connect_to(std::uint16_t port) {
    auto address = platform::resolve_tcp_address("127.0.0.1:" + std::to_string(port));
    auto s = platform::TcpStream::connect(address->front(), 2000ms);
    (void)s->set_no_delay(true);
    return std::move(*s);
}

// Sends the line and reads one line back.
bool round_trip(platform::TcpStream& s, const std::string& line, std::string& scratch) {
    if (!s.send_all(line)) return false;
    scratch.clear();
    char buffer[8192];
    while (scratch.find('\n') == std::string::npos) {
        auto n = s.receive(buffer, sizeof buffer);
        if (!n || *n == 0) return false;
        scratch.append(buffer, *n);
    }
    return true;
}

// The window of a frameless interface: nothing to repaint or capture.
class IdleToolkit final : public ui::Toolkit {
  public:
    double now() const override { return 0; }
    std::optional<bool> window_hidden(std::uint64_t) const override { return false; }
    void capture_screenshot(std::uint64_t) override {}
    void close_main_window() override {}

  protected:
    void repaint(std::uint64_t) override {}
    void repaint_after(std::uint64_t, double) override {}
};

const std::string kRequest =
    json::json_to_compact_text(
        json::Json{{"id", 1}, {"method", "engine.execute"}, {"params", {{"command", "view.get"}}}}) +
    "\n";

void BM_LoopbackEcho(benchmark::State& state) {
    auto listener = platform::TcpListener::bind_loopback(0);
    std::thread echo([&] {
        auto s = listener->accept();
        if (!s) return;
        (void)s->set_no_delay(true);
        char buffer[8192];
        for (;;) {
            auto n = s->receive(buffer, sizeof buffer);
            if (!n || *n == 0) return;
            if (!s->send_all(std::string_view(buffer, *n))) return;
        }
    });
    platform::TcpStream client = connect_to(listener->port());
    std::string scratch;
    for (auto _ : state)
        if (!round_trip(client, kRequest, scratch)) state.SkipWithError("echo failed");
    client.close();
    echo.join();
}
BENCHMARK(BM_LoopbackEcho)->UseRealTime();

// `lend`: the interface thread lends its state while it waits, as the editor's does, so that a request
// that reads only is answered on the connection's thread; without it every request crosses to the
// interface thread.
void control_round_trip(benchmark::State& state, bool lend) {
    auto queue = std::make_shared<app::ControlQueue>();
    auto slot = std::make_shared<app::ContextSlot>();
    std::mutex wake_mutex;
    std::condition_variable wake;
    bool woken = false, stop = false, ready = false;
    slot->repaint = [&] {
        std::lock_guard lock(wake_mutex);
        woken = true;
        wake.notify_one();
    };
    std::thread ui_thread([&] {
        ui::AppState app = ui::app_state_new(engine::Session{}, ui::PlatformServices{});
        IdleToolkit toolkit;
        app.toolkit = &toolkit;
        app::IdleLending lending;
        if (lend) {
            slot->answer_here = [&](ui::ControlRequest& r) {
                return lending.while_idle(
                    [&] { return ui::answer_control_request_here(app, r) != ui::LentAnswer::none; });
            };
        }
        {
            std::lock_guard lock(wake_mutex);
            ready = true;
            wake.notify_one();
        }
        for (;;) {
            {
                std::unique_lock lock(wake_mutex);
                lending.waiting(true);
                wake.wait(lock, [&] { return woken || stop; });
                lending.waiting(false);
                if (stop) break;
                woken = false;
            }
            std::vector<ui::ControlRequest> taken;
            {
                std::lock_guard lock(queue->mutex);
                taken = std::exchange(queue->requests, {});
            }
            for (auto& r : taken)
                r.answer(ui::run_control_request(app, r.method, r.params));
        }
        std::lock_guard lock(slot->mutex);
        slot->answer_here = nullptr;
    });
    {
        std::unique_lock lock(wake_mutex);
        wake.wait(lock, [&] { return ready; });
    }
    std::ostringstream err;
    auto server = app::ControlServer::start(0, queue, slot, err);
    platform::TcpStream client = connect_to(server->port());
    std::string scratch;
    for (auto _ : state)
        if (!round_trip(client, kRequest, scratch)) state.SkipWithError("control call failed");
    client.close();
    server.reset();
    {
        std::lock_guard lock(wake_mutex);
        stop = true;
        wake.notify_one();
    }
    ui_thread.join();
}

void BM_ControlRoundTrip(benchmark::State& state) {
    control_round_trip(state, true);
}
BENCHMARK(BM_ControlRoundTrip)->UseRealTime();

void BM_ControlRoundTripQueued(benchmark::State& state) {
    control_round_trip(state, false);
}
BENCHMARK(BM_ControlRoundTripQueued)->UseRealTime();

}  // namespace
