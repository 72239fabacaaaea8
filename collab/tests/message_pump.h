/*
 * Runs one host session and several guest states in a single thread, with queues in place of a
 * network. A guest's changes wait in one queue shared by all guests, the host's replies are routed
 * into one queue per guest, and handling a reply may put more changes in the host's queue. Tests
 * call join first, then edit, undo or redo, and deliver with single steps or with run.
 * Collaboration errors after joining are gathered in a list for the test to inspect, and
 * same_documents compares two results.
 */
#pragma once
// A host and its guests joined by in-memory queues: messages move only when a test says so, so every
// interleaving is scripted and repeatable.

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "collab/guest_state.h"
#include "collab/host_session.h"
#include "model/tree.h"

namespace brendosta::collab::testing {

struct MessagePump {
    HostSession host;
    std::map<std::uint32_t, GuestChangeState> guests;
    // One queue for all guests: its order is the order in which the host sees their changes,
    // whoever sent them.
    std::deque<std::pair<std::uint32_t, ClientMessage>> to_host;
    std::map<std::uint32_t, std::deque<ServerMessage>> to_guest;
    std::vector<std::string> errors;

    // The "secret" here must match the one join puts in its hello.
    explicit MessagePump(model::Document doc, HostLimits limits = {})
        : host(start_hosting(std::move(doc), 77, "secret", limits)) {}

    void route(const std::vector<OutgoingMessage>& out) {
        for (const OutgoingMessage& m : out) {
            std::visit(
                [&](const auto& t) {
                    using T = std::decay_t<decltype(t)>;
                    if constexpr (std::is_same_v<T, ToClient>) {
                        to_guest[t.client_id].push_back(m.message);
                    } else {
                        // Any target other than a single client goes to everyone connected, less
                        // the one named by ToAllExcept. The list is read after the host call has
                        // returned, so it reflects joins and departures made by that call.
                        for (const auto& [id, peer] : host.connected) {
                            if constexpr (std::is_same_v<T, ToAllExcept>) {
                                if (id == t.client_id) continue;
                            }
                            to_guest[id].push_back(m.message);
                        }
                    }
                },
                m.target);
        }
    }

    // Joins and takes the welcome at once.
    std::uint32_t join(const std::string& name) {
        auto r = check_protocol_version(host, make_hello("secret", "file", name, "#123456"), false);
        EXPECT_TRUE(r) << (r ? "" : r.error());
        if (!r) return 0;
        route(r->messages);
        const std::uint32_t id = r->client_id;
        // Relies on the welcome being the first message queued for this id. Whatever the host
        // queued behind it stays there for guest_step.
        auto state = from_welcome(to_guest[id].front());
        to_guest[id].pop_front();
        EXPECT_TRUE(state) << (state ? "" : fmt_collab_error(state.error()));
        if (state) guests.insert_or_assign(id, std::move(*state));
        return id;
    }

    void send(std::uint32_t from, std::vector<client::Changes> batches) {
        // Each batch is an entry of its own, so a test can let guests act between two batches of
        // one undo.
        for (client::Changes& b : batches)
            to_host.emplace_back(from, ClientMessage(std::move(b)));
    }

    // Makes an edit on the guest's local document and records it as a labelled change.
    void edit(std::uint32_t id, const std::function<void(model::Document&)>& change,
              const char* label = "Edit") {
        GuestChangeState& g = guests.at(id);
        // The change is made on a copy, because record_local_change needs the guest's state as it
        // was before the edit along with the edited document.
        model::Document doc = g.local.doc;
        change(doc);
        auto r = record_local_change(g, doc, label);
        if (!r) {
            errors.push_back(fmt_collab_error(r.error()));
            return;
        }
        // Success may still carry no changes, and then nothing is sent.
        if (*r) send(id, {std::move(**r)});
    }

    void undo(std::uint32_t id) {
        auto r = shared_undo(guests.at(id));
        if (!r) {
            errors.push_back(fmt_collab_error(r.error()));
            return;
        }
        send(id, std::move(*r));
    }

    void redo(std::uint32_t id) {
        auto r = shared_redo(guests.at(id));
        if (!r) {
            errors.push_back(fmt_collab_error(r.error()));
            return;
        }
        send(id, std::move(*r));
    }

    // The host handles its oldest message.
    bool host_step() {
        if (to_host.empty()) return false;
        // Moved out before the pop, which destroys the queue's element.
        auto [from, message] = std::move(to_host.front());
        to_host.pop_front();
        route(check_incoming_batch(host, from, message));
        return true;
    }

    // The guest handles its oldest message.
    bool guest_step(std::uint32_t id) {
        auto& q = to_guest[id];
        if (q.empty()) return false;
        ServerMessage m = std::move(q.front());
        q.pop_front();
        auto r = handle_server_message(guests.at(id), m);
        if (!r) {
            errors.push_back(fmt_collab_error(r.error()));
            // A failed message has still been taken off the queue, so this counts as movement.
            // Returning false would let run stop with later messages undelivered.
            return true;
        }
        send(id, std::move(*r));
        return true;
    }

    void run() {
        // Each inner loop ends by itself, since host_step only fills guest queues and guest_step
        // only fills the host's. The cap is for guests and host that keep answering each other
        // round after round.
        for (int rounds = 0; rounds < 10'000; ++rounds) {
            bool moved = false;
            while (host_step())
                moved = true;
            for (auto& [id, g] : guests)
                while (guest_step(id))
                    moved = true;
            if (!moved) return;
        }
        ADD_FAILURE() << "the pump did not settle";
    }
};

inline ::testing::AssertionResult same_documents(const KeyedDocument& want, const KeyedDocument& got) {
    if (want.doc.pages != got.doc.pages) return ::testing::AssertionFailure() << "pages differ";
    if (want.doc.nodes.size() != got.doc.nodes.size())
        return ::testing::AssertionFailure()
               << want.doc.nodes.size() << " nodes against " << got.doc.nodes.size();
    // With the sizes already equal, finding every wanted node also proves that there are no extra
    // ones. The key maps below are compared in the same way.
    for (auto it = want.doc.nodes.begin(); it != want.doc.nodes.end(); ++it) {
        const model::Node* n = got.doc.nodes.find(it.key());
        if (n == nullptr) return ::testing::AssertionFailure() << "node " << it.key() << " missing";
        if (!(*n == it.value())) return ::testing::AssertionFailure() << "node " << it.key() << " differs";
    }
    if (want.keys.size() != got.keys.size())
        return ::testing::AssertionFailure() << "key maps differ in size";
    for (auto it = want.keys.begin(); it != want.keys.end(); ++it) {
        const PositionKey* k = got.key_of(it.key());
        if (k == nullptr || *k != it.value())
            return ::testing::AssertionFailure() << "key of " << it.key() << " differs";
    }
    return ::testing::AssertionSuccess();
}

}  // namespace brendosta::collab::testing
