/*
 * Lets a test feed events straight into hub_step and read back what a connection would have been
 * sent. make_conn builds a link around a writer queue that the test also holds, open gives a copy
 * of that link to the hub with a first message, and drain decodes what has piled up. The clock,
 * the hub-wide counter and the log lines belong to the fixture, so a test moves now itself before
 * the step that should see it. queue_length and shape have to be set before the connection they
 * should affect is made.
 */
#pragma once
// A hub driven step by step without sockets: connections are writer queues the test reads back, the
// clock is a number the test moves, and the hub's log lines are collected.

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "collab-net/hub.h"
#include "model/tests/tree_fixture.h"

namespace brendosta::collab_net::testing {

inline const std::string kSession = "file-1";
inline const std::string kToken = "0123456789abcdef-token";

// The test's half of a connection. The queue and the shutdown count are shared, so both stay
// readable after the hub has dropped its own copy of the link.
struct Conn {
    std::uint64_t id = 0;
    std::string ip;
    std::shared_ptr<WriterQueue> queue;
    std::shared_ptr<std::atomic<int>> shutdowns = std::make_shared<std::atomic<int>>(0);
    ConnectionLink link;
};

struct Drained {
    std::vector<ServerMessage> messages;
    std::vector<FrameRef> frames;
    std::vector<CloseInstruction> closes;
};

inline Drained drain(WriterQueue& q) {
    Drained d;
    // A deadline of now makes pop give up at once when the queue is dry, which is what ends the
    // loop.
    while (auto item = q.pop(std::chrono::steady_clock::now())) {
        if (auto* f = std::get_if<QueuedFrame>(&*item)) {
            auto m = decode_server_message(*f->bytes, SIZE_MAX);
            EXPECT_TRUE(m);
            if (m) d.messages.push_back(std::move(*m));
            // Kept as the shared reference, so a test can compare pointers and see whether two
            // members got the same encoding.
            d.frames.push_back(f->bytes);
        } else {
            d.closes.push_back(std::get<CloseInstruction>(*item));
        }
    }
    return d;
}

inline client::Join hello(std::string name = "Bo", std::string token = kToken, std::string file = kSession) {
    client::Join j;
    j.file = std::move(file);
    j.token = std::move(token);
    j.name = std::move(name);
    return j;
}

inline std::string refusal_of(const Drained& d) {
    if (d.messages.empty()) return "(nothing)";
    if (const auto* r = std::get_if<server::Refused>(&d.messages.front())) return r->reason;
    return "(not refused)";
}

struct HubFixture {
    std::vector<std::string> lines;
    std::shared_ptr<Inbox> inbox = new_inbox([] {});
    HubState state;
    HostIdentity host;
    Counter total = new_counter();
    HubTime now = HubTime{} + std::chrono::hours(1);
    std::size_t queue_length = 64;
    std::function<void(Conn&)> shape;  // applied to every connection made; a link is fixed once registered

    explicit HubFixture(model::Document doc = model::PageFixture().doc, std::string host_name = "Hana") {
        HubSetup setup;
        setup.document = std::move(doc);
        setup.session_id = kSession;
        setup.token = kToken;
        setup.host_name = std::move(host_name);
        setup.epoch = 77;
        setup.host_inbox = inbox;
        // The callback captures this, so the fixture must stay at one address for as long as the
        // hub state can log.
        setup.log = [this](base::LogLevel, std::string_view target, std::string_view line) {
            EXPECT_EQ(target, kHubLog);
            lines.emplace_back(line);
        };
        auto made = new_hub_state(std::move(setup));
        EXPECT_TRUE(made) << (made ? "" : made.error());
        if (made) {
            state = std::move(made->first);
            host = made->second;
        }
    }

    Conn make_conn(std::uint64_t id, std::string ip = "192.0.2.10") {
        Conn c;
        c.id = id;
        c.ip = ip;
        c.queue = std::make_shared<WriterQueue>(queue_length);
        c.link.writer = WriterSender(c.queue);
        c.link.total_queued = total;
        c.link.address = *platform::parse_ip_address(ip);
        c.link.shutdown = [n = c.shutdowns] { ++*n; };
        if (shape) shape(c);
        return c;
    }

    bool step(HubEvent e) { return hub_step(state, std::move(e), now); }

    // A connection whose opening is handed to the hub; the test keeps the queue, the hub the link.
    Conn open(std::uint64_t id, ClientMessage first, std::string ip = "192.0.2.10") {
        Conn c = make_conn(id, std::move(ip));
        step(hub_event::Connected{id, c.link, std::move(first), 10});
        return c;
    }

    // A guest that joined: its client id from the welcome.
    std::uint32_t join(Conn& c, std::string name = "Bo") {
        // Replaces the caller's Conn with a new one and keeps only its id and address: changes
        // made to c.link beforehand are lost, so they belong in shape. The drain then empties the
        // queue of the welcome and all that came with it.
        c = open(c.id, hello(std::move(name)), c.ip);
        Drained d = drain(*c.queue);
        for (const ServerMessage& m : d.messages)
            if (const auto* w = std::get_if<server::Welcome>(&m)) return w->client_id;
        ADD_FAILURE() << "no welcome: " << refusal_of(d);
        return 0;
    }

    bool logged(std::string_view line) const {
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
};

}  // namespace brendosta::collab_net::testing
