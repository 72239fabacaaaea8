// The hub's hot paths: one step for one client's presence, a change fanned out to 63 members (queueing
// only, beside its floor: one encoding and 63 shared-pointer copies), the same change to 63 loopback
// clients beside writing its bytes to 63 raw sockets, idle connections, and the inbox beside a plain
// deque under one lock.
#include <benchmark/benchmark.h>

#include <deque>
#include <mutex>
#include <thread>

#include <sys/resource.h>

#include "collab-net/hub.h"
#include "collab-net/hub_server.h"
#include "collab-net/inbox.h"
#include "model/document.h"

namespace {

using namespace brendosta;
using namespace brendosta::collab_net;
using namespace std::chrono_literals;

// Shared by the hub's setup and the joins below, since a joining client has to present the same
// session and token as the hub was given.
const std::string kSession = "bench";
const std::string kToken = "0123456789abcdef-token";

model::Document page_document() {
    model::Document doc = model::new_document("bench");
    (void)model::add_page(doc, "Page");
    return doc;
}

// A hub without sockets or threads: events go straight into hub_step on the caller's thread, and
// each member's outgoing frames collect in a queue that the benchmark empties itself. The member
// with connection id i + 1 owns queues[i].
struct SteppedHub {
    HubState state;
    std::vector<std::shared_ptr<WriterQueue>> queues;
    // Read from the clock once; after that, time passes only when a benchmark moves it, which
    // makes time-dependent steps repeatable.
    HubTime now = HubClock::now();

    explicit SteppedHub(int members) {
        HubSetup setup;
        setup.document = page_document();
        setup.session_id = kSession;
        setup.token = kToken;
        setup.host_name = "Host";
        setup.host_inbox = new_inbox([] {});
        setup.log = [](base::LogLevel, std::string_view, std::string_view) {};
        state = std::move(new_hub_state(std::move(setup))->first);
        // As the hub's connections are: one hub-wide counter, one per client address, the default limits.
        const HubLimits limits;
        const Counter total = new_counter();
        for (int i = 0; i < members; ++i) {
            auto q = std::make_shared<WriterQueue>(1 << 20);
            queues.push_back(q);
            ConnectionLink link;
            link.writer = WriterSender(q);
            link.total_queued = total;
            link.max_per_connection = limits.max_queued_bytes_per_connection;
            link.max_per_address = limits.max_queued_bytes_per_address;
            link.max_total = limits.max_queued_bytes_total;
            client::Join j;
            j.file = kSession;
            j.token = kToken;
            j.name = "m";
            // The connection and its join request arrive in one event, so one step per member is
            // enough. Ids start at 1.
            hub_step(state, hub_event::Connected{std::uint64_t(i + 1), std::move(link), j, 0}, now);
        }
        // Clears what the joins queued, so that the benchmarks start with empty queues.
        drain();
    }
    void drain() {
        // The deadline is the present moment, so pop does not wait, and the first empty answer
        // ends the loop for that queue.
        for (auto& q : queues)
            while (q->pop(std::chrono::steady_clock::now())) {
            }
    }
};

// One operation that renames node 1 to a string of the given length, so the argument largely sets
// the size of the encoded message.
collab::ChangeBatch rename_batch(std::size_t bytes) {
    return {collab::SetOp{1, collab::NodeProp::name, json::Json(std::string(bytes, 'n'))}};
}

void BM_HubStepOnePresence(benchmark::State& state) {
    SteppedHub hub(1);
    Presence p;
    p.cursor = Cursor{1, 10, 20};
    for (auto _ : state) {
        hub.now += 40ms;  // past the window: every presence goes out
        hub_step(hub.state, hub_event::HostPresence{p}, hub.now);
        // Taking the frame out in each iteration keeps the queue from growing. The pop is part of
        // the measured time.
        hub.queues[0]->pop(std::chrono::steady_clock::now());
    }
}
BENCHMARK(BM_HubStepOnePresence);

// Queueing only: one accepted change in the outbox, flushed to 63 members and the host's inbox.
void BM_HubFanOutChanges63(benchmark::State& state) {
    SteppedHub hub(63);
    const server::Changes changes{
        collab::Accepted{1, 1, 1, rename_batch(static_cast<std::size_t>(state.range(0)))}};
    // The host is not among the 63 queues; its copy arrives in this inbox, which has to be emptied
    // as well.
    auto inbox = hub.state.files.at(kSession).host;
    std::size_t queued = 0;
    // With 64-byte names, 64 rounds leave up to 64 * 63 = 4032 queued entries before a drain. With
    // 1 MiB names each round is drained.
    const std::size_t every = state.range(0) < 4096 ? 64 : 1;  // large frames are not left to pile up
    for (auto _ : state) {
        hub.state.outbox.push_back(OutgoingItem{kSession, collab::ToEveryone{}, changes});
        flush_outbox(hub.state);
        if (++queued == every) {  // the writers' and the UI's side, now and then
            // Emptying the queues is the work of other threads in a running hub, so the clock is
            // stopped for it.
            state.PauseTiming();
            hub.drain();
            inbox->take_all();
            queued = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_HubFanOutChanges63)->Arg(64)->Arg(1 << 20);

// The floor of the fan-out: one encoding and one shared copy per member.
void BM_EncodeAnd63SharedCopies(benchmark::State& state) {
    // The batch is built as in the fan-out benchmark, with the same arguments, so the two rows can
    // be set side by side.
    collab::Accepted accepted{1, 1, 1, rename_batch(static_cast<std::size_t>(state.range(0)))};
    std::vector<std::shared_ptr<const std::string>> held(63);
    for (auto _ : state) {
        auto frame = std::make_shared<const std::string>(*encode_server_message(server::Changes{accepted}));
        // Each slot drops the frame of the round before as it takes the new one, so the last
        // assignment also frees the old string. That release belongs to the floor too.
        for (auto& h : held)
            h = frame;
        benchmark::DoNotOptimize(held.data());
    }
}
BENCHMARK(BM_EncodeAnd63SharedCopies)->Arg(64)->Arg(1 << 20);

// 63 loopback clients, each read by a thread of its own, and the same bytes over 63 raw sockets.
struct LoopbackReaders {
    // One thread per socket, all adding to a single byte count. The threads hold a pointer to this
    // object, so it must stay where it is until they are joined.
    std::vector<std::thread> threads;
    std::atomic<std::uint64_t> received{0};
    std::atomic<bool> done{false};
    void read_from(platform::TcpStream s) {
        threads.emplace_back([this, s = std::move(s)]() mutable {
            std::vector<char> buf(1 << 16);
            (void)s.set_receive_timeout(200ms);
            // The 200 ms receive timeout lets a thread on a quiet socket come back and look at the
            // flag. A failed receive, a timeout included, just goes round again; a successful
            // receive of 0 bytes means the peer closed, and the thread ends.
            while (!done) {
                auto n = s.receive(buf.data(), buf.size());
                if (n && *n == 0) return;
                if (n) received += *n;
            }
        });
    }
    // Waits on the sum over all sockets, without a time limit. It yields rather than sleeps, so
    // that the end of a round is noticed quickly.
    void wait_for(std::uint64_t bytes) {
        while (received.load() < bytes)
            std::this_thread::yield();
    }
    // The flag must be set before joining, or threads on open but silent sockets would not end.
    ~LoopbackReaders() {
        done = true;
        for (auto& t : threads)
            t.join();
    }
};

platform::TcpStream connect_loopback(std::uint16_t port) {
    return std::move(*platform::TcpStream::connect(
        platform::socket_address(*platform::parse_ip_address("127.0.0.1"), port), 2s));
}

// Runs the hub as a server on loopback and times one change from the host until the bytes have
// arrived at all 63 clients.
void BM_HubFanOutLoopback63(benchmark::State& state) {
    HubConfig config;
    config.document = page_document();
    config.session_id = kSession;
    config.session_token = kToken;
    config.host_name = "Host";
    // Port 0 lets the system choose a free port; the clients read the real one from
    // bound_address().
    config.address = {*platform::parse_ip_address("127.0.0.1"), 0};
    config.log = [](base::LogLevel, std::string_view, std::string_view) {};
    auto hub = std::move(*start_hub(std::move(config), new_inbox([] {})));
    // Declared after the hub and so destroyed before it: the readers are stopped and joined while
    // the hub still exists.
    LoopbackReaders readers;
    const std::string join = [] {
        client::Join j;
        j.file = kSession;
        j.token = kToken;
        j.name = "m";
        return *encode_client_message(j);
    }();
    for (int i = 0; i < 63; ++i) {
        // The upgrade request and the join frame are sent back to back without waiting for the
        // reply. The reader thread takes the reply along with everything else, so its bytes count
        // as received.
        platform::TcpStream s = connect_loopback(hub->bound_address().port);
        (void)s.send_all(
            "GET / HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        // Client frames must be masked in WebSocket, hence the mask flag and a fixed key.
        std::string frame = ws_frame(WsOpcode::binary, join, true, 0x01020304);
        (void)s.send_all(frame);
        readers.read_from(std::move(s));
    }
    std::this_thread::sleep_for(500ms);  // every welcome is out
    const collab::ChangeBatch changes = rename_batch(1 << 20);
    // The payload and its 10-byte WebSocket header.
    const std::uint64_t frame_bytes = encode_server_message(server::Changes{{1, 1, 1, changes}})->size() + 10;
    // The starting point includes the upgrade replies and welcomes already read, so it has to be
    // taken after the pause above, when that traffic has ended.
    std::uint64_t expect = readers.received.load();
    std::uint64_t batch = 0;
    for (auto _ : state) {
        // The batch number rises from 1, so no two messages carry the same one.
        hub->send(hub_event::HostMessage{client::Changes{0, ++batch, changes}});
        // The target grows by 63 whole frames a round. The header is 10 bytes because a payload
        // above 65535 bytes needs 2 bytes plus an 8-byte length, and server frames carry no mask.
        expect += 63 * frame_bytes;
        readers.wait_for(expect);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 63 * frame_bytes));
}
BENCHMARK(BM_HubFanOutLoopback63)->Unit(benchmark::kMillisecond)->UseRealTime();

// The comparison for the loopback hub: the same size of message written to 63 plain connections,
// with no framing and no hub in between.
void BM_RawSockets63(benchmark::State& state) {
    auto listener = std::move(*platform::TcpListener::bind_loopback(0));
    LoopbackReaders readers;
    std::vector<platform::TcpStream> writers;
    for (int i = 0; i < 63; ++i) {
        // Connecting before accepting works on one thread because the system completes the
        // connection while it waits in the listener's queue.
        readers.read_from(connect_loopback(listener.port()));
        writers.push_back(std::move(*listener.accept()));
    }
    const std::string bytes = *encode_server_message(server::Changes{{1, 1, 1, rename_batch(1 << 20)}});
    std::uint64_t expect = 0;
    for (auto _ : state) {
        // One writer thread per connection, as the hub has.
        std::vector<std::thread> sends;
        for (auto& w : writers)
            sends.emplace_back([&w, &bytes] { (void)w.send_all(bytes); });
        // The senders borrow the stream and the message by reference, and a std::thread must be
        // joined before it is destroyed, so all of them end within the round. Starting the threads
        // is part of the measured time.
        for (auto& t : sends)
            t.join();
        expect += 63 * bytes.size();
        readers.wait_for(expect);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * 63 * bytes.size()));
}
BENCHMARK(BM_RawSockets63)->Unit(benchmark::kMillisecond)->UseRealTime();

// 64 joined connections that say nothing: the process's processor time per second of waiting.
void BM_IdleConnections64(benchmark::State& state) {
    HubConfig config;
    config.document = page_document();
    config.session_id = kSession;
    config.session_token = kToken;
    config.host_name = "Host";
    config.address = {*platform::parse_ip_address("127.0.0.1"), 0};
    config.log = [](base::LogLevel, std::string_view, std::string_view) {};
    auto hub = std::move(*start_hub(std::move(config), new_inbox([] {})));
    // Holds the streams so that the connections stay open while the hub is measured. Nothing reads
    // from them.
    std::vector<platform::TcpStream> clients;
    client::Join j;
    j.file = kSession;
    j.token = kToken;
    j.name = "m";
    const std::string join = *encode_client_message(j);
    for (int i = 0; i < 64; ++i) {
        platform::TcpStream s = connect_loopback(hub->bound_address().port);
        (void)s.send_all(
            "GET / HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
            "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
        (void)s.send_all(ws_frame(WsOpcode::binary, join, true, 0x01020304));
        clients.push_back(std::move(s));
    }
    // Gives the upgrades and joins time to finish, so that their processor time is not charged to
    // the idle state.
    std::this_thread::sleep_for(500ms);
    // User plus system time of the whole process in microseconds, all threads together, so the
    // hub's own threads are counted.
    const auto cpu = [] {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e6 + u.ru_utime.tv_usec + u.ru_stime.tv_usec;
    };
    double used_us = 0;
    for (auto _ : state) {
        const double before = cpu();
        std::this_thread::sleep_for(1s);
        used_us += cpu() - before;
    }
    // Processor time over waiting time: 5000 microseconds used in two rounds is 5000 / 2000000, or
    // 0.25 percent. A full core is 100.
    state.counters["cpu_percent"] = used_us / (static_cast<double>(state.iterations()) * 1e6) * 100;
}
// The count is fixed at 2 because each round sleeps a second; left to choose by itself, the
// library could run many more.
BENCHMARK(BM_IdleConnections64)->Iterations(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// One thread pushes 1000 events and takes them all in a single call, so the lock is not contended.
// The wake callback does nothing and adds little.
void BM_InboxPushTake(benchmark::State& state) {
    auto inbox = new_inbox([] {});
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < 1000; ++i)
            inbox->push(engine::event::PeerRemoved{i});
        benchmark::DoNotOptimize(inbox->take_all());
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_InboxPushTake);

// The baseline for the inbox: the lock is taken once per push and once for the whole take, with
// the same 1000 events.
void BM_DequeUnderOneLock(benchmark::State& state) {
    std::mutex lock;
    std::deque<InboxEvent> queue;
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < 1000; ++i) {
            std::lock_guard g(lock);
            queue.push_back(engine::event::PeerRemoved{i});
        }
        // Declared outside the locked block, so the events are destroyed after the lock is
        // released.
        std::vector<InboxEvent> out;
        {
            std::lock_guard g(lock);
            for (auto& e : queue)
                out.push_back(std::move(e));
            // The elements have only been moved from, so they must still be removed, or the next
            // round would take them again.
            queue.clear();
        }
        benchmark::DoNotOptimize(out);
    }
    state.SetItemsProcessed(state.iterations() * 1000);
}
BENCHMARK(BM_DequeUnderOneLock);

}  // namespace
