// The host's messages at a guest: the welcome with its catch-up (the document as a snapshot built from
// the bytes, or the host's own document with ops from the bytes after it), then changes, refusals,
// presence, peers coming and going, and welcomes after a lost connection. Whatever arrives, a joined
// guest's documents, confirmed and local, keep a page and a sound tree.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "collab/apply_ops.h"
#include "collab/change_ops.h"
#include "collab/guest_state.h"
#include "collab/host_checks.h"
#include "collab/host_session.h"
#include "fuzz/fuzz_check.h"
#include "model/document.h"
#include "model/tree.h"

using namespace brendosta;
using namespace brendosta::collab;

namespace {

// A single reader over the input supplies everything in turn: a start byte, the first welcome,
// then up to 16 messages. The welcome becomes a guest state, each message is handled on that
// state, and the documents are checked after the join and after each step. Input that runs short
// in the middle of a value ends the run without a failure. The host's document is built once and
// shared between runs, so a welcome copies it before adding ops.
const ChangeBatch& host_snapshot() {
    // The frame holds a rectangle while the ellipse sits directly on the page, so ops that follow
    // can meet nested nodes as well as top-level ones.
    static const ChangeBatch ops = [] {
        model::Document doc = model::new_document("fuzz");
        const model::NodeId page = model::add_page(doc, "Page");
        auto frame = model::add_new_node(doc, page, model::Frame{}, "f", 0, 0, 100, 100);
        (void)model::add_new_node(doc, *frame, model::Rectangle{}, "r", 10, 10, 10, 10);
        (void)model::add_new_node(doc, page, model::Ellipse{}, "e", 200, 0, 10, 10);
        auto made = document_as_ops(start_hosting(std::move(doc), 1, "t").document);
        FUZZ_CHECK(made.has_value(), "the host's document as ops");
        return *made;
    }();
    return ops;
}

void check_sound(const GuestChangeState& s) {
    // Only a joined state promises a page and a sound tree, so any other state passes unchecked.
    if (!s.joined) return;
    for (const KeyedDocument* keyed : {&s.confirmed, &s.local}) {
        FUZZ_CHECK(!keyed->doc.pages.empty(), "a joined document has a page");
        FUZZ_CHECK(model::check_tree(keyed->doc).empty(), "a joined document has a sound tree");
    }
}

tl::expected<server::Welcome, std::string> read_welcome(WireReader& r, bool from_host) {
    server::Welcome w;
    auto session = r.varint();
    auto client = r.varint();
    auto seq = r.varint();
    auto last = r.varint();
    // Bit 0 gives view access, bits 1 and 2 the number of peers, and bit 3 chooses a delta over a
    // snapshot. For example 13 (binary 1101) means view access, (13 >> 1) % 4 = 2 peers and a
    // delta.
    auto flags = r.byte();
    if (!session || !client || !seq || !last || !flags) return tl::unexpected(std::string("short"));
    w.session = *session;
    // A wider value keeps its low 32 bits instead of ending the run, so distinct varints can give
    // the same client id.
    w.client_id = static_cast<std::uint32_t>(*client);
    w.seq = *seq;
    w.processed.last_batch = *last;
    w.access = (*flags & 1) != 0 ? Access::view : Access::edit;
    for (int i = 0; i < (*flags >> 1) % 4; ++i) {
        auto id = r.varint();
        auto name = r.text();
        auto colour = r.text();
        if (!id || !name || !colour) return tl::unexpected(std::string("short"));
        w.peers.push_back(Peer{static_cast<std::uint32_t>(*id), std::move(*name), std::move(*colour)});
    }
    // A delta carries at most three batches and ignores from_host, which matters only for a
    // snapshot.
    if ((*flags & 8) != 0) {
        DeltaCatchUp delta;
        auto count = r.byte();
        if (!count) return tl::unexpected(std::string("short"));
        for (int i = 0; i < *count % 4; ++i) {
            auto a = read_accepted(r);
            if (!a) return tl::unexpected(a.error());
            delta.batches.push_back(std::move(*a));
        }
        w.catch_up = std::move(delta);
        return w;
    }
    auto ops = read_batch(r);
    if (!ops) return tl::unexpected(ops.error());
    if (from_host) {
        ChangeBatch all = host_snapshot();
        // The host's ops come first so that the ops from the bytes act on a document that already
        // has nodes. On their own, random bytes would seldom build one.
        all.insert(all.end(), ops->begin(), ops->end());
        w.catch_up = SnapshotCatchUp{std::move(all)};
    } else {
        w.catch_up = SnapshotCatchUp{std::move(*ops)};
    }
    return w;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WireReader r(std::string_view(reinterpret_cast<const char*>(data), size));
    auto start = r.byte();
    if (!start) return 0;
    // An even start byte puts the host's document under the snapshot; an odd one leaves the bytes
    // to make the whole of it.
    auto welcome = read_welcome(r, (*start & 1) == 0);
    if (!welcome) return 0;
    auto joined = from_welcome(*welcome);
    if (!joined) {
        // Refusal is an accepted outcome. A refused snapshot must come with a non-empty error
        // text, while a refused delta passes without its error being looked at.
        FUZZ_CHECK(!std::holds_alternative<SnapshotCatchUp>(welcome->catch_up) ||
                       !fmt_collab_error(joined.error()).empty(),
                   "a welcome refused says why");
        return 0;
    }
    GuestChangeState state = std::move(*joined);
    check_sound(state);
    // The step limit bounds the cost, since both trees are walked again after each message.
    for (int steps = 0; steps < 16 && !r.at_end(); ++steps) {
        auto head = r.byte();
        if (!head) break;
        ServerMessage message;
        switch (*head % 6) {
            case 0: {
                auto a = read_accepted(r);
                if (!a) return 0;
                message = server::Changes{std::move(*a)};
                break;
            }
            case 1: {
                auto id = r.varint();
                auto reason = r.text();
                if (!id || !reason) return 0;
                auto fixes = read_batch(r);
                if (!fixes) return 0;
                message = server::Reject{*id, std::move(*reason), std::move(*fixes)};
                break;
            }
            case 2: {
                auto client = r.varint();
                auto x = r.varint();
                auto node = r.varint();
                if (!client || !x || !node) return 0;
                Presence p;
                // One varint gives a positive and a negative coordinate, and one node id serves
                // both cursor and selection. Nothing here ensures that the node exists in the
                // document.
                p.cursor = Cursor{*node, static_cast<double>(*x), -static_cast<double>(*x)};
                p.selection = std::vector<NodeId>{*node};
                message = server::PresenceOf{static_cast<std::uint32_t>(*client), std::move(p)};
                break;
            }
            case 3: {
                auto client = r.varint();
                auto name = r.text();
                if (!client || !name) return 0;
                message =
                    server::PeerJoined{Peer{static_cast<std::uint32_t>(*client), std::move(*name), "#fff"}};
                break;
            }
            case 4: {
                auto client = r.varint();
                if (!client) return 0;
                message = server::PeerLeft{static_cast<std::uint32_t>(*client)};
                break;
            }
            default: {
                // The head byte's higher bits are used again here: 17 gives 17 % 6 = 5, bit 8
                // clear for the host's document, and bit 16 set to keep the session.
                auto again = read_welcome(r, (*head & 8) == 0);
                if (!again) return 0;
                // Ids read from the bytes would rarely match the current ones, so this bit copies
                // them and makes a return to the same session easy to reach.
                if ((*head & 16) != 0) {
                    again->session = state.session;
                    again->client_id = state.client_id;
                }
                // The welcome stands for a new connection, so the state has to learn that the old
                // one ended before it handles the message.
                connection_lost(state);
                message = std::move(*again);
                break;
            }
        }
        (void)handle_server_message(state, message);
        // The result of handling is dropped because a message may be refused. Even then both
        // documents must still be sound.
        check_sound(state);
    }
    return 0;
}
