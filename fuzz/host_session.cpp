// Guest messages to a hosting session: batches, presence, signals and pings from two guests, read from
// the bytes. Whatever arrives, an accepted batch is the host's next step and applies strictly to a
// mirror of the document; a refused one leaves the document as it was and its fixes apply leniently
// to any copy; signals that pass on stay within their bounds.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "collab/apply_ops.h"
#include "collab/change_ops.h"
#include "collab/guest_state.h"
#include "collab/host_session.h"
#include "fuzz/fuzz_check.h"
#include "model/tree.h"

using namespace brendosta;
using namespace brendosta::collab;

namespace {

// Two guests join one host, then up to 32 messages decoded from the input go through
// check_incoming_batch. A mirror copied after the joins is advanced only by the batches the host
// sends out, so it drifts from the host's document if the two apply a batch differently. The
// sequence and the document are saved ahead of each message, because a refusal is judged against
// the state before it. The starting page and frames give batches something to change.
model::Document start_document() {
    model::Document doc = model::new_document("fuzz");
    const model::NodeId page = model::add_page(doc, "Page");
    for (int i = 0; i < 3; ++i)
        (void)model::add_new_node(doc, page, model::Frame{}, "f", 0, 0, 10, 10);
    return doc;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WireReader r(std::string_view(reinterpret_cast<const char*>(data), size));
    HostLimits limits;
    limits.max_batch_changes = 64;
    limits.max_layers = 256;
    HostSession host = start_hosting(start_document(), 9, "t", limits);
    // The ids handed out by these joins are not read back: the messages below simply name senders
    // 1 and 2.
    for (int i = 0; i < 2; ++i) {
        auto hello = check_protocol_version(host, make_hello("t", "f", "g", "#000"), false);
        FUZZ_CHECK(hello.has_value(), "a guest with the token joins");
    }
    // Has to be copied before the first message, as it catches up only through accepted batches.
    KeyedDocument mirror = host.document;
    for (int steps = 0; steps < 32 && !r.at_end(); ++steps) {
        auto head = r.byte();
        if (!head) break;
        // The lowest bit picks the sender and the next two the kind of message. A head of 5 is 101
        // in binary: sender 2, and 2 for the kind, a ping. Higher bits have no effect.
        const std::uint32_t sender = 1 + (*head & 1);
        ClientMessage message;
        switch ((*head >> 1) % 4) {
            case 0: {
                auto base = r.varint();
                auto id = r.varint();
                if (!base || !id) return 0;
                auto batch = read_batch(r);
                if (!batch) return 0;
                message = client::Changes{*base, *id, std::move(*batch)};
                break;
            }
            case 1: {
                auto kind = r.text();
                auto text = r.text();
                if (!kind || !text) return 0;
                message = client::SignalSend{Signal{std::move(*kind), std::move(*text)}};
                break;
            }
            case 2:
                message = client::Ping{};
                break;
            default: {
                auto seq = r.varint();
                if (!seq) return 0;
                message = client::Mark{*seq};
                break;
            }
        }
        const std::uint64_t seq_before = host.seq;
        // Taken anew for each message: it is the reference for a refusal and the copy its fixes
        // are tried on.
        const KeyedDocument before = host.document;
        for (const OutgoingMessage& out : check_incoming_batch(host, sender, message)) {
            if (const auto* c = std::get_if<server::Changes>(&out.message)) {
                FUZZ_CHECK(c->accepted.seq == seq_before + 1 && host.seq == c->accepted.seq,
                           "one step per batch");
                // The last argument, false, asks for strict application, so an operation that does
                // not fit the mirror fails the check. The mirror moves on for each Changes message
                // in the reply.
                FUZZ_CHECK(apply_ops(mirror, c->accepted.changes, false).has_value(),
                           "an accepted batch applies to every copy");
                FUZZ_CHECK(mirror.doc.nodes.size() == host.document.doc.nodes.size(), "the mirror keeps up");
            } else if (const auto* rej = std::get_if<server::Reject>(&out.message)) {
                FUZZ_CHECK(host.seq == seq_before, "a refusal changes nothing");
                FUZZ_CHECK(host.document.doc.nodes.same_as(before.doc.nodes), "a refusal keeps the document");
                FUZZ_CHECK(rej->fixes.size() <= limits.max_batch_changes, "fixes are capped");
                // A throwaway copy, so the fixes touch neither the reference nor the mirror. Their
                // result is ignored because lenient application only has to get through without a
                // crash.
                KeyedDocument guest_copy = before;
                (void)apply_ops(guest_copy, rej->fixes, true);
            } else if (const auto* s = std::get_if<server::SignalFrom>(&out.message)) {
                // Kind and text share the one bound: a kind of 24 bytes leaves 1000 for the text.
                FUZZ_CHECK(s->signal.kind.size() + s->signal.text.size() <= 1024, "signals stay small");
            }
        }
        FUZZ_CHECK(host.history.batches.size() <= limits.history_max_batches, "history is bounded");
    }
    return 0;
}
