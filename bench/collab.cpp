// Position keys for long sibling lists, the wire form of change batches, diffing documents into
// operations and applying batches.
#include <benchmark/benchmark.h>

#include <map>

#include "collab/apply_ops.h"
#include "collab/change_ops.h"
#include "collab/diff_ops.h"
#include "collab/guest_state.h"
#include "collab/host_checks.h"
#include "collab/host_session.h"
#include "collab/position_keys.h"
#include "json/value.h"
#include "model/json/node_kind_codec.h"
#include "model/tree.h"

namespace {

using namespace brendosta;
using namespace brendosta::collab;

// Times the steps a change batch goes through: making position keys, encoding and decoding,
// diffing two documents, applying operations, and the host and guest handling of batches. Inputs
// are built before each timing loop by set_batch, tree_of and one_parent, so the loops measure
// mainly the call under test. Loops that change a document or session start every pass from a copy
// of a base. The apply benchmarks make that copy inside the timed part, while the host and guest
// ones pause the timer for it. The diff, apply, host and guest loops report an unexpected result
// through SkipWithError.
void BM_KeysBetweenOpen(benchmark::State& state) {
    for (auto _ : state) {
        auto keys = keys_between(std::nullopt, std::nullopt, static_cast<std::size_t>(state.range(0)));
        benchmark::DoNotOptimize(keys);
    }
    // Counts keys, not calls: 10 iterations at Arg(1000) report 10,000 items, so the rates of the
    // two sizes can be compared directly.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_KeysBetweenOpen)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_KeysBetweenBounds(benchmark::State& state) {
    for (auto _ : state) {
        // With both ends fixed, all the keys asked for have to fit in this one gap, unlike the
        // open-ended case above.
        auto keys = keys_between("a0", "a1", static_cast<std::size_t>(state.range(0)));
        benchmark::DoNotOptimize(keys);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_KeysBetweenBounds)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Sets the width of nodes 1 to n, each to its own value: n = 3 gives 0.5, 1.5 and 2.5 on ids 1, 2
// and 3. BM_HostAdmitBatch relies on these ids existing in tree_of(100'000), whose ids run from 1
// to 100'000, so n must not exceed the size of the document there.
ChangeBatch set_batch(std::size_t n) {
    ChangeBatch batch;
    for (std::size_t i = 0; i < n; ++i)
        batch.push_back(SetOp{i + 1, NodeProp::width, json::json_f64(static_cast<double>(i) + 0.5)});
    return batch;
}

void BM_BatchWireRoundTrip(benchmark::State& state) {
    const ChangeBatch batch = set_batch(static_cast<std::size_t>(state.range(0)));
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::string wire = encode_batch(batch);
        // Summed over all iterations because SetBytesProcessed takes the total. Only the encoded
        // size is counted, though each pass times the encoding and the decoding together.
        bytes += wire.size();
        benchmark::DoNotOptimize(decode_batch(wire));
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(BM_BatchWireRoundTrip)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond);

// A page of frames with 100 rectangles each, `n` nodes in all, keyed.
const KeyedDocument& tree_of(std::size_t n) {
    // Each size is built once and then shared by the diff, host and guest benchmarks. References
    // handed out stay valid as other sizes are added, since a std::map does not move its elements
    // on insertion.
    static std::map<std::size_t, KeyedDocument> cache;
    auto it = cache.find(n);
    if (it != cache.end()) return it->second;
    model::Document doc = model::new_document("bench");
    const NodeId page = 1;
    std::vector<std::pair<std::uint64_t, std::shared_ptr<const model::Node>>> nodes;
    model::Node p = model::new_node(page, model::Page{}, "Page", 0, 0);
    NodeId next = 2;
    std::vector<model::Node> all;
    // Each pass uses up to 101 ids, one for the frame and 100 for its rectangles, and both loops
    // stop at n. For n = 10'000 the 9,999 ids after the page make exactly 99 full frames; for n =
    // 100'000 there are 990 full frames and a last one with 8 rectangles.
    while (next <= n) {
        model::Node frame = model::new_node(next++, model::Frame{}, "", 100, 100);
        frame.parent = page;
        p.children.push_back(frame.id);
        for (int i = 0; i < 100 && next <= n; ++i) {
            model::Node r = model::new_node(next++, model::Rectangle{}, "", 10, 10);
            r.parent = frame.id;
            frame.children.push_back(r.id);
            all.push_back(std::move(r));
        }
        // The frame goes in after its rectangles because its child list is complete only now, and
        // moving it earlier would lose the later children.
        all.push_back(std::move(frame));
    }
    all.push_back(std::move(p));
    // Frames were added after their children and the page last, so the ids are out of order here;
    // from_sorted needs them ascending.
    std::sort(all.begin(), all.end(), [](const model::Node& a, const model::Node& b) { return a.id < b.id; });
    for (auto& node : all)
        nodes.emplace_back(node.id, std::make_shared<model::Node>(std::move(node)));
    doc.nodes = model::NodeMap::from_sorted(std::move(nodes));
    doc.pages.push_back(page);
    return cache.emplace(n, assign_position_keys(std::move(doc))).first->second;
}

// k renames spread over the document: the diff should cost the same at any size.
void BM_DiffToOps(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const auto k = static_cast<std::size_t>(state.range(1));
    const KeyedDocument& base = tree_of(n);
    model::Document target = base.doc;
    // Spreads the renames evenly from id 2 on, so the page is left alone. For n = 10'000 and k =
    // 10 the ids are 2, 1001, 2001 and so on up to 9000. The ids are distinct as long as k is at
    // most n - 2, which the check for exactly k operations below depends on.
    for (std::size_t i = 0; i < k; ++i)
        model::node_mut(target, 2 + i * (n - 2) / k)->name = "renamed";
    for (auto _ : state) {
        auto d = diff_to_ops(base, target);
        if (!d || d->ops.size() != k) state.SkipWithError("unexpected diff");
        benchmark::DoNotOptimize(d);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(k));
}
BENCHMARK(BM_DiffToOps)
    ->ArgsProduct({{10'000, 100'000, 1'000'000}, {1, 10, 1000}})
    ->Unit(benchmark::kMicrosecond);

// One frame holding `n` rectangles (or none), keyed.
KeyedDocument one_parent(std::size_t n) {
    model::Document doc = model::new_document("bench");
    model::Node page = model::new_node(1, model::Page{}, "Page", 0, 0);
    model::Node frame = model::new_node(2, model::Frame{}, "", 100, 100);
    frame.parent = 1;
    page.children.push_back(2);
    std::vector<std::pair<std::uint64_t, std::shared_ptr<const model::Node>>> nodes;
    // The rectangles will get ids 3 to n + 2. The list is filled before they exist because the
    // frame is moved into `nodes` ahead of them, which keeps that vector in ascending id order
    // without a sort.
    for (std::size_t i = 0; i < n; ++i)
        frame.children.push_back(3 + i);
    nodes.emplace_back(1, std::make_shared<model::Node>(std::move(page)));
    nodes.emplace_back(2, std::make_shared<model::Node>(std::move(frame)));
    for (std::size_t i = 0; i < n; ++i) {
        model::Node r = model::new_node(3 + i, model::Rectangle{}, "", 10, 10);
        r.parent = 2;
        nodes.emplace_back(3 + i, std::make_shared<model::Node>(std::move(r)));
    }
    doc.nodes = model::NodeMap::from_sorted(std::move(nodes));
    doc.pages.push_back(1);
    return assign_position_keys(std::move(doc));
}

void BM_ApplySetsOneParent(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    const KeyedDocument base = one_parent(n);
    ChangeBatch batch;
    // Ids from 3 on are the rectangles one_parent makes. They start 10 wide, so setting 20 is a
    // real change for each of them.
    for (std::size_t i = 0; i < n; ++i)
        batch.push_back(SetOp{3 + i, NodeProp::width, json::json_f64(20)});
    for (auto _ : state) {
        // Starting from `base` again keeps every pass equal: reusing the document would set widths
        // that are already 20. The copy is part of the measured time.
        KeyedDocument keyed = base;
        auto r = apply_ops(keyed, batch, false);
        if (!r) state.SkipWithError("apply failed");
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ApplySetsOneParent)->Arg(1000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

void BM_ApplyCreatesOneParent(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    // Holds just the page and an empty frame, ids 1 and 2, so the ids from 100 on that the batch
    // creates are free. Each pass needs this empty state again, or the ids would already be taken.
    const KeyedDocument base = one_parent(0);
    const Json rect = model::json::node_kind_to_value(model::Rectangle{});
    auto keys = keys_between(std::nullopt, std::nullopt, n);
    ChangeBatch batch;
    // All rectangles go under frame 2 and share one kind value, but each takes its own key from
    // the run generated above.
    for (std::size_t i = 0; i < n; ++i)
        batch.push_back(CreateOp{100 + i, rect, NodeId{2}, (*keys)[i], {}});
    for (auto _ : state) {
        KeyedDocument keyed = base;
        auto r = apply_ops(keyed, batch, false);
        if (!r) state.SkipWithError("apply failed");
        benchmark::DoNotOptimize(r);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ApplyCreatesOneParent)->Arg(1000)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The host admits one guest batch of n Sets over a 1e5-layer document: a copy, a strict application,
// the entry checks and the commit.
void BM_HostAdmitBatch(benchmark::State& state) {
    const auto n = static_cast<std::size_t>(state.range(0));
    HostSession base = start_hosting(tree_of(100'000).doc, 1, "t");
    const ChangeBatch batch = set_batch(n);
    for (auto _ : state) {
        // Copying the session is kept out of the measured time, but it must happen on every pass:
        // a session that had already committed this batch would not be in the state the call
        // expects. The copy is destroyed at the end of the pass with the timer running again.
        state.PauseTiming();
        HostSession s = base;
        state.ResumeTiming();
        auto r = check_op_limits(s, 1, 0, batch);
        if (!r) state.SkipWithError("refused");
        benchmark::DoNotOptimize(s.seq);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_HostAdmitBatch)->Arg(1000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// A guest with k own batches pending takes m batches of others: each one replays the pending batches
// on the new confirmed document.
void BM_GuestRebase(benchmark::State& state) {
    const auto k = static_cast<std::size_t>(state.range(0));
    const auto m = static_cast<std::size_t>(state.range(1));
    const KeyedDocument& doc = tree_of(10'000);
    server::Welcome w;
    w.client_id = 2;
    w.catch_up = SnapshotCatchUp{*document_as_ops(doc)};
    GuestChangeState base = *from_welcome(w);
    // Each rename starts from the local document as the previous record_local_change left it, so
    // the batches build on each other. They touch ids 2 to k + 1, one node each.
    for (std::size_t i = 0; i < k; ++i) {
        model::Document next = base.local.doc;
        model::node_mut(next, 2 + i)->name = "mine";
        (void)record_local_change(base, next, "Rename");
    }
    std::vector<ServerMessage> remote;
    // The numbers count up from 1 in the order the loop below delivers them. The Sets hit nodes
    // 5000 to 4999 + m, clear of the pending renames, which reach id 101 at most.
    for (std::size_t i = 0; i < m; ++i)
        remote.push_back(server::Changes{
            Accepted{i + 1,
                     3,
                     i + 1,
                     {SetOp{5000 + i, NodeProp::width, json::json_f64(static_cast<double>(i + 1))}}}});
    for (auto _ : state) {
        state.PauseTiming();
        // Every pass begins with k batches pending and none of the remote ones received; a state
        // that had taken them would be out of step with message 1.
        GuestChangeState g = base;
        state.ResumeTiming();
        for (const ServerMessage& msg : remote)
            if (!handle_server_message(g, msg)) state.SkipWithError("out of step");
        benchmark::DoNotOptimize(g.last_seq);
    }
    // An item is one remote batch. At {100, 1000} a pass takes 1,000 of them with 100 pending each
    // time, which is 100,000 replays.
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(m));
}
BENCHMARK(BM_GuestRebase)
    ->Args({1, 100})
    ->Args({10, 100})
    ->Args({100, 100})
    ->Args({100, 1000})
    ->Unit(benchmark::kMillisecond);

}  // namespace
