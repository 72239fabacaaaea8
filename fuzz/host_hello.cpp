// Guests arriving at a hosting session, leaving and coming back: hellos with any token, name, colour,
// features, protocol and resume record, between batches that grow the history. Every refusal has its
// reason; every welcome sent is joinable: a snapshot builds a document with a page and a sound tree, a
// delta holds the batches after the guest's last sequence up to the host's, in order.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "collab/apply_ops.h"
#include "collab/change_ops.h"
#include "collab/guest_state.h"
#include "collab/host_session.h"
#include "fuzz/fuzz_check.h"
#include "model/document.h"
#include "model/tree.h"

using namespace brendosta;
using namespace brendosta::collab;

namespace {

// Each input is a script for one host: a head byte's remainder by 3 picks a hello, a batch or a
// removal, and the same reader supplies the arguments, so a byte's meaning depends on what was
// read before it. The host lives through the whole script, which lets a resume record name a guest
// or step left by earlier events. A welcome goes straight to check_welcome, which compares it with
// the host as it stands after that hello. Input that runs out in the middle of an event ends the
// run without a failure.
constexpr std::string_view kToken = "t0k3n";
constexpr std::uint64_t kSession = 9;

// The page and its three frames exist before hosting starts, so early batches have layers to act
// on and even a first snapshot can meet the page check in check_welcome.
model::Document start_document() {
    model::Document doc = model::new_document("fuzz");
    const model::NodeId page = model::add_page(doc, "Page");
    for (int i = 0; i < 3; ++i)
        (void)model::add_new_node(doc, page, model::Frame{}, "f", 0, 0, 10, 10);
    return doc;
}

// Call it before the host handles anything else: the sequence and the layer count are compared
// with the host's present state. The guest's own hello is needed because a delta is counted from
// the step named in its resume record.
void check_welcome(const HostSession& host, const client::Join& hello, std::uint32_t id,
                   const server::Welcome& w) {
    FUZZ_CHECK(w.client_id == id && w.session == host.session_id && w.seq == host.seq,
               "a welcome names the guest, the session and its step");
    for (const Peer& p : w.peers)
        FUZZ_CHECK(p.client_id != id, "the guest is not its own peer");
    // The else branch takes the other alternative with std::get, which throws on any type but
    // DeltaCatchUp, so a further kind of catch-up needs its own branch.
    if (std::holds_alternative<SnapshotCatchUp>(w.catch_up)) {
        auto guest = from_welcome(w);
        FUZZ_CHECK(guest.has_value(), "a welcome with the document is joinable");
        FUZZ_CHECK(!guest->confirmed.doc.pages.empty(), "a joined document has a page");
        FUZZ_CHECK(model::check_tree(guest->confirmed.doc).empty(), "a joined document has a sound tree");
        FUZZ_CHECK(guest->confirmed.doc.nodes.size() == host.document.doc.nodes.size(),
                   "the guest has every layer");
    } else {
        const auto& delta = std::get<DeltaCatchUp>(w.catch_up);
        FUZZ_CHECK(hello.resume.has_value(), "only a returning guest catches up by batches");
        // With a guest at step 5 and the host at 8, the batches must be 6, 7 and 8, which leaves
        // expect at 9, equal to host.seq + 1. An empty delta passes only if the guest is already
        // at the host's step.
        std::uint64_t expect = hello.resume->seq + 1;
        for (const Accepted& a : delta.batches)
            FUZZ_CHECK(a.seq == expect++, "a catch-up holds every batch after the guest's step, in order");
        FUZZ_CHECK(expect == host.seq + 1, "a catch-up ends at the host's step");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WireReader r(std::string_view(reinterpret_cast<const char*>(data), size));
    // The limits are kept low so that a script of 24 steps can reach them: four guests and four
    // batches of history are soon used up.
    HostLimits limits;
    limits.max_batch_changes = 64;
    limits.max_layers = 256;
    limits.max_clients = 4;
    limits.max_name_chars = 16;
    limits.history_max_batches = 4;
    HostSession host = start_hosting(start_document(), kSession, std::string(kToken), limits);
    for (int steps = 0; steps < 24 && !r.at_end(); ++steps) {
        auto head = r.byte();
        if (!head) break;
        switch (*head % 3) {
            case 0: {
                // Starts from a hello with the right token; the flag bits then replace parts of
                // it. Flags of 0 leave it as built, while 24 (8 + 16) adds a resume record for
                // this session.
                client::Join hello = make_hello(std::string(kToken), "f", "g", "#000");
                auto flags = r.byte();
                if (!flags) return 0;
                if ((*flags & 1) != 0) {
                    auto token = r.text();
                    if (!token) return 0;
                    hello.token = std::move(*token);
                }
                if ((*flags & 2) != 0) {
                    auto name = r.text();
                    auto colour = r.text();
                    auto features = r.text();
                    if (!name || !colour || !features) return 0;
                    hello.name = std::move(*name);
                    hello.color = std::move(*colour);
                    hello.client = std::move(*features);
                }
                if ((*flags & 4) != 0) {
                    auto protocol = r.varint();
                    if (!protocol) return 0;
                    // The cast keeps the low 32 bits, so a larger number wraps: 4294967297 is sent
                    // as protocol 1.
                    hello.protocol = static_cast<std::uint32_t>(*protocol);
                }
                if ((*flags & 8) != 0) {
                    auto client = r.varint();
                    auto last = r.varint();
                    if (!client || !last) return 0;
                    Resume resume;
                    // Without bit 16 the record names session 10, while the host was started with
                    // 9, so resuming from a foreign session is tried too.
                    resume.session = (*flags & 16) != 0 ? kSession : kSession + 1;
                    resume.client_id = static_cast<std::uint32_t>(*client);
                    resume.seq = *last;
                    hello.resume = resume;
                }
                auto joined = check_protocol_version(host, hello, (*flags & 32) != 0);
                if (!joined) {
                    FUZZ_CHECK(!joined.error().empty(), "a refused hello has its reason");
                    // Leaves the switch and not the loop, so a refused guest is followed by the
                    // history check and the next step.
                    break;
                }
                FUZZ_CHECK(host.connected.contains(joined->client_id), "a welcomed guest is connected");
                FUZZ_CHECK(host.connected.size() <= limits.max_clients, "the session holds its guests only");
                bool welcomed = false;
                for (const OutgoingMessage& out : joined->messages) {
                    if (const auto* w = std::get_if<server::Welcome>(&out.message)) {
                        FUZZ_CHECK(std::get_if<ToClient>(&out.target) != nullptr &&
                                       std::get<ToClient>(out.target).client_id == joined->client_id,
                                   "the welcome goes to the guest alone");
                        check_welcome(host, hello, joined->client_id, *w);
                        welcomed = true;
                    }
                }
                FUZZ_CHECK(welcomed, "a guest let in is welcomed");
                break;
            }
            case 1: {
                auto sender = r.byte();
                auto base = r.varint();
                auto id = r.varint();
                if (!sender || !base || !id) return 0;
                auto batch = read_batch(r);
                if (!batch) return 0;
                // The sender is 1 to 4 whether or not such a guest is connected: byte 7 gives
                // client 4. The reply is dropped, since batches serve here to move the history
                // that later hellos catch up on.
                const std::uint32_t client = 1 + *sender % 4;
                (void)check_incoming_batch(host, client, client::Changes{*base, *id, std::move(*batch)});
                break;
            }
            default: {
                auto client = r.byte();
                if (!client) return 0;
                (void)remove_client(host, 1 + *client % 4);
                break;
            }
        }
        // The bound of four is what makes old resume records interesting: with the host at step 6,
        // a guest at step 1 would need batches 2 to 6, one more than the history may hold.
        FUZZ_CHECK(host.history.batches.size() <= limits.history_max_batches, "history is bounded");
    }
    return 0;
}
