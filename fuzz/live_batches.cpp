// Server messages for a tab joined as a guest, read from the bytes and queued in its live-session entry,
// with local edits in between. Whatever arrives, applying the queue either installs the guest's
// document in the tab as the last synchronised snapshot, or fails the entry with its reason and leaves
// the tab as it was; a failed entry never changes the tab again.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "collab/change_ops.h"
#include "collab/guest_state.h"
#include "collab/host_session.h"
#include "engine/live/live.h"
#include "engine/live/live_link_fake.h"
#include "engine/session.h"
#include "fuzz/fuzz_check.h"
#include "model/tree.h"

using namespace brendosta;
using namespace brendosta::collab;

namespace {

// Plays the input as a short script against one guest tab. joined_session first runs a handshake:
// a host built from start_document answers a hello, and its welcome gives the guest state that is
// stored under kEntry. Each step then reads a head byte whose remainder by 5 queues a batch,
// queues a reject, edits a layer or applies the queue, so several messages and edits can pile up
// before one apply. After the join, the checks run only in the apply step.
constexpr std::uint64_t kEntry = 1;

model::Document start_document() {
    model::Document doc = model::new_document("fuzz");
    const model::NodeId page = model::add_page(doc, "Page");
    for (int i = 0; i < 3; ++i)
        (void)model::add_new_node(doc, page, model::Rectangle{}, "r", 10.0 * i, 0, 10, 10);
    return doc;
}

bool joined_session(engine::Session& s) {
    HostSession host = start_hosting(start_document(), 9, "t");
    auto hello = check_protocol_version(host, make_hello("t", "f", "g", "#000"), false);
    if (!hello || hello->messages.empty()) return false;
    // The guest state comes out of the host's own answer rather than being filled in by hand, so
    // it starts as a state that a join can really produce.
    auto state = from_welcome(hello->messages.front().message);
    if (!state) return false;
    s.tabs.push_back(engine::new_tab_from_document(model::new_document("x")));
    engine::DocumentTab& tab = s.tabs.back();
    tab.document = engine::make_snapshot(state->local.doc);
    tab.page = tab.document->pages.front();
    engine::LiveEntry e;
    e.owner_tab = tab.id;
    e.shared_tab = tab.id;
    e.state = engine::LiveConnection::live;
    // The tab and last_synced start from the same snapshot, so the session begins with no local
    // edit outstanding.
    e.last_synced = tab.document;
    e.guest = engine::GuestConnection{.collab = std::move(*state)};
    s.live.entries[kEntry] = std::move(e);
    s.live.link = std::make_shared<engine::FakeLiveLink>();
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WireReader r(std::string_view(reinterpret_cast<const char*>(data), size));
    engine::Session s;
    FUZZ_CHECK(joined_session(s), "a guest joins");
    for (int steps = 0; steps < 24 && !r.at_end(); ++steps) {
        auto head = r.byte();
        if (!head) break;
        engine::LiveEntry& e = s.live.entries.at(kEntry);
        GuestChangeState& g = e.guest->collab;
        switch (*head % 5) {
            case 0:
            case 1: {  // a batch, by the other guest or as the answer to one of ours
                auto skip = r.byte();
                auto batch_id = r.varint();
                // A field that can't be read ends the whole run, not just the step, because the
                // reader no longer stands at a known place.
                if (!skip || !batch_id) return 0;
                auto ops = read_batch(r);
                if (!ops) return 0;
                const std::uint32_t author = *head % 5 == 0 ? g.client_id + 1 : g.client_id;
                // With last_seq at 4 the batch is numbered 5, the next in order, or 6, which
                // leaves a gap. Two batches queued before an apply can both be numbered 5, since
                // queueing doesn't move last_seq.
                e.guest->received.push_back(server::Changes{
                    Accepted{g.last_seq + 1 + (*skip % 2), author, *batch_id, std::move(*ops)}});
                break;
            }
            case 2: {
                auto batch_id = r.varint();
                auto reason = r.text();
                if (!batch_id || !reason) return 0;
                auto fixes = read_batch(r);
                if (!fixes) return 0;
                // The batch id is taken from the input, so a reject may name a batch this guest
                // never sent.
                e.guest->received.push_back(server::Reject{*batch_id, std::move(*reason), std::move(*fixes)});
                break;
            }
            case 3: {  // a local edit of one layer
                auto which = r.byte();
                auto x = r.varint();
                if (!which || !x) return 0;
                engine::DocumentTab& tab = s.tabs[0];
                model::Document& doc = engine::document_make_mut(tab.document);
                auto page = model::node_by_id(doc, tab.page);
                // Applied batches may have emptied or removed the page. The test also keeps the
                // modulo below from dividing by zero.
                if (!page || page->children.empty()) break;
                const model::NodeId id = page->children[*which % page->children.size()];
                if (model::Node* n = model::node_mut(doc, id))
                    n->transform.e = static_cast<double>(*x % 1000);
                engine::live_state_for_tab(s, tab.id, "Edit");
                break;
            }
            default: {
                // State and document are both taken before the apply, which can change either.
                const bool failed_before = e.state == engine::LiveConnection::failed;
                const engine::Snapshot before = s.tabs[0].document;
                engine::apply_remote_batches(s, kEntry);
                const engine::LiveEntry& after = s.live.entries.at(kEntry);
                // An entry that had failed earlier must pass the same check as one that fails now:
                // the tab untouched and a reason still set.
                if (failed_before || after.state == engine::LiveConnection::failed) {
                    FUZZ_CHECK(s.tabs[0].document == before, "a failure leaves the tab alone");
                    FUZZ_CHECK(after.reason.starts_with("The live session got out of step (") ||
                                   after.reason.starts_with("Couldn't sync an edit: "),
                               "a failure says why");
                } else {
                    FUZZ_CHECK(after.guest->received.empty(), "the queue is taken whole");
                    FUZZ_CHECK(after.last_synced == s.tabs[0].document, "the tab holds what the session has");
                }
                break;
            }
        }
    }
    return 0;
}
