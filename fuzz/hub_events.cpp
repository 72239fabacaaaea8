// Event sequences into the hub's state machine: openings of every kind (also undecodable or with wrong
// tokens), guests' messages (also from connections that are gone), presences with any numbers, the host's
// own messages, removals, ends, writer queues that fill up or whose writer ends, and the clock moving.
// After every step: every member has a registered connection of its file, every throttle and latest
// presence belongs to a peer, and the outbox has drained. Connections share the hub-wide and their
// address's byte counters under small limits; once the hub has ended and every queue is gone, read or
// not, each count is back at zero.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "collab-net/hub.h"
#include "fuzz/byte_source.h"
#include "fuzz/fuzz_check.h"
#include "model/document.h"

using namespace brendosta;
using namespace brendosta::collab_net;

namespace {

// Up to 64 events, drawn from the input, act on one HubState. message_of and presence_of build
// what the events carry, hub_step and hub_send_due_presences apply it at a time kept by the
// harness, and check examines the state after each step. The harness shares ownership of each
// writer queue with the connection it was made for, so it can play the writer and keep a queue
// alive after its connection has gone. The ending has a fixed order: finish the hub, perhaps read
// the queues, drop them, and only then compare the byte counters with zero.
const std::string kSession = "f";
const std::string kToken = "t0k3n-t0k3n-t0k3n";

// Cursor, viewport and selection are each present or absent by a bit of their own, so partial and
// empty presences occur. The braces matter: they evaluate their arguments from left to right,
// which parentheses would not promise, so the same bytes give the same numbers.
Presence presence_of(fuzz::ByteSource& in) {
    Presence p;
    if (in.byte() & 1) p.cursor = Cursor{in.byte(), in.number(true), in.number(true)};
    if (in.byte() & 1)
        p.viewport = Viewport{in.byte(), in.number(true), in.number(true), in.number(true), in.number(true)};
    if (in.byte() & 1) p.selection = std::vector<NodeId>(in.below(40), 2);
    return p;
}

// The choices lean towards messages that get far. The token in a join is right for seven of eight
// values of the low bits, and the protocol is changed only for a byte of 0, one in 256; otherwise
// most joins would end at the first test.
ClientMessage message_of(fuzz::ByteSource& in) {
    switch (in.below(12)) {
        case 0: {
            client::Join j;
            j.file = in.byte() & 1 ? kSession : "other";
            j.token = in.byte() & 7 ? kToken : "nope";
            j.name = std::string(in.below(80), static_cast<char>(in.byte()));
            // Epoch 7 is the one the hub is set up with and 8 is a foreign one, so both matching
            // and stale resume records arise.
            if (in.byte() & 1)
                j.resume = Resume{in.byte() & 1 ? 7u : 8u, static_cast<std::uint32_t>(in.below(8)), 0};
            if (in.byte() == 0) j.protocol = 1;
            return j;
        }
        case 1:
            return client::PresenceUpdate{presence_of(in)};
        case 2: {
            collab::ChangeBatch b;
            if (in.byte() & 1)
                b.push_back(collab::SetOp{1, collab::NodeProp::name, json::Json(std::string("n"))});
            return client::Changes{in.below(4), in.below(6), std::move(b)};
        }
        case 3:
            return client::Ping{};
        case 4: {
            client::OpenLibrary l;
            l.file = kSession;
            l.token = in.byte() & 1 ? kToken : "x";
            return l;
        }
        case 5: {
            client::OpenDirectory d;
            if (in.byte() & 1) d.key = "k";
            return d;
        }
        case 6:
            return client::SignalSend{collab::Signal{in.byte() & 1 ? "chat" : "spotlight", "on"}};
        case 7:
            return client::Report{"r"};
        case 8:
            return client::Library{library::Usage{}};
        case 9:
            return client::Mark{in.below(5)};
        case 10:
            return client::OpenManage{};
        default: {
            std::string frame(1, '\1');
            for (std::size_t n = in.below(24); n > 0; --n)
                frame += static_cast<char>(in.byte());
            // Arbitrary bytes go through the real decoder, which reaches message kinds not built
            // above. A frame that fails to decode becomes a Resolve, so the caller has a message
            // either way.
            auto m = decode_client_message(frame, 1 << 16);
            return m ? *m : ClientMessage{client::Resolve{}};
        }
    }
}

// Follows the link both ways: from a member to its connection, and from that connection's role
// back to the same file and client. A connection that belongs to no member passes, as openings for
// a library or a directory need not make one.
void check(const HubState& s) {
    FUZZ_CHECK(s.outbox.empty(), "the outbox drains after every step");
    for (const auto& [id, f] : s.files) {
        for (const auto& [client, conn] : f.members) {
            auto c = s.connections.find(conn);
            FUZZ_CHECK(c != s.connections.end(), "every member has a registered connection");
            const auto* role = std::get_if<MemberRole>(&c->second.role);
            FUZZ_CHECK(role != nullptr && role->file == id && role->client == client,
                       "a member's connection is that member's");
            FUZZ_CHECK(f.session.connected.contains(client), "a member is a peer of the session");
            FUZZ_CHECK(client != f.host_client, "the host has no connection");
        }
        for (const auto& [client, t] : f.throttles)
            FUZZ_CHECK(f.session.connected.contains(client), "every throttle belongs to a peer");
        for (const auto& [client, p] : f.latest)
            FUZZ_CHECK(f.session.connected.contains(client), "every latest presence belongs to a peer");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::ByteSource in(data, size);
    model::Document doc = model::new_document("fuzz");
    (void)model::add_page(doc, "Page");
    HubSetup setup;
    setup.document = std::move(doc);
    setup.session_id = kSession;
    setup.token = kToken;
    setup.host_name = "h";
    setup.epoch = 7;
    setup.host_inbox = new_inbox([] {});
    setup.log = [](base::LogLevel, std::string_view, std::string_view) {};
    auto made = new_hub_state(std::move(setup));
    FUZZ_CHECK(made.has_value(), "the host joins a fresh document");
    // A reference into made, which therefore has to stay alive until the end of the run.
    HubState& s = made->first;
    // The hub is given this value as its time, and only the clock step moves it, so when a
    // presence falls due depends on the input and not on the speed of the machine.
    HubTime now = HubTime{} + std::chrono::hours(1);
    std::vector<std::shared_ptr<WriterQueue>> queues;
    const Counter total = new_counter();
    const std::vector<Counter> addresses = {new_counter(), new_counter(), new_counter()};
    for (int steps = 0; steps < 64 && !in.empty(); ++steps) {
        // Six ids for up to 64 steps make collisions common: an opening can reuse an id, and a
        // message or a close can name one that was never opened.
        const std::uint64_t id = 1 + in.below(6);
        switch (in.below(9)) {
            case 0:
            case 1: {
                auto q = std::make_shared<WriterQueue>(4 + in.below(4));
                queues.push_back(q);
                ConnectionLink link;
                link.writer = WriterSender(q);
                const std::size_t address = in.below(3);
                link.address.bytes[0] = static_cast<std::uint8_t>(1 + address);
                // The same index picks the address byte and the counter, so connections from one
                // address share one count. Index 2 gives first byte 3 and the third counter.
                link.address_queued = addresses[address];
                link.total_queued = total;
                // Gives 200, 600, 1000 or 1400 bytes. The limit belongs to the link while the
                // counter is shared, so two connections can hold the same total to different
                // limits.
                link.max_total = 200 + in.below(4) * 400;
                link.max_per_address = in.byte() & 1 ? UINT64_MAX : 100 + in.below(4) * 200;
                link.max_per_connection = in.byte() & 1 ? UINT64_MAX : 100 + in.below(4) * 200;
                hub_step(s, hub_event::Connected{id, std::move(link), message_of(in), 8}, now);
                break;
            }
            case 2:
            case 3:
                hub_step(s, hub_event::Message{id, message_of(in), 8}, now);
                break;
            case 4:
                hub_step(s, hub_event::Closed{id}, now);
                break;
            case 5: {
                // Read before the choice below, and dropped if a presence is sent instead. Moving
                // it into the else branch would change how existing inputs are read.
                ClientMessage m = message_of(in);
                if (in.byte() & 1) {
                    hub_step(s, hub_event::HostPresence{presence_of(in)}, now);
                } else {
                    hub_step(s, hub_event::HostMessage{std::move(m)}, now);
                }
                break;
            }
            case 6:
                hub_step(s, hub_event::RemovePerson{static_cast<std::uint32_t>(in.below(8))}, now);
                break;
            case 7:
                now += std::chrono::milliseconds(in.below(50));
                hub_send_due_presences(s, now);
                break;
            default:
                // A writer takes what waits, or ends.
                if (!queues.empty()) {
                    // The queue stays in the list afterwards, so it can be drained again, or lose
                    // its writer, while the hub still sends to it.
                    auto& q = queues[in.below(queues.size())];
                    if (in.byte() & 1) {
                        while (q->pop(std::chrono::steady_clock::now())) {
                        }
                    } else {
                        q->writer_gone();
                    }
                }
                break;
        }
        check(s);
        // Only the far end is bounded: a due time already in the past passes as well.
        if (auto due = hub_deadline(s, now))
            FUZZ_CHECK(*due <= now + kPresenceWindow, "a held presence falls due within one window");
    }
    hub_finish(s);
    FUZZ_CHECK(s.connections.empty(), "the end lets every connection go");
    // Depending on one byte, the queues are read out or left with what they hold, so the counts
    // must return to zero by both routes.
    if (in.byte() & 1)
        for (auto& q : queues)
            while (q->pop(std::chrono::steady_clock::now())) {
            }
    // Must come before the counters are read: this drops the harness's hold on the queues, and
    // bytes still waiting in them are given back only when they go.
    queues.clear();
    FUZZ_CHECK(total->load() == 0, "the hub-wide count is given back once every queue is gone");
    for (const Counter& a : addresses)
        FUZZ_CHECK(a->load() == 0, "each address's count is given back once every queue is gone");
    return 0;
}
