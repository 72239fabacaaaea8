// Editing one entry of the document's large sets (variables, styles, comments, images): time and bytes
// newly allocated per edit, which must stay flat as the sets grow; and what 1000 snapshots of one-variable
// edits hold beyond the first.
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/heap_counter.h"
#include "model/document.h"

namespace {

using namespace brendosta;
using namespace brendosta::model;

// Measures what copying a document and then editing one entry of a large list costs in time and
// heap bytes. make_sets fills four lists with n entries each, and run_edits times a copy plus one
// edit, reading the shared bench_heap::allocated counter on both sides of the edit. The
// single-edit benchmarks only supply the edit, as a callable that takes a document and a
// zero-based index. The snapshot benchmark does its own counting, because it keeps a chain of
// edited copies alive instead of dropping each one.
Document make_sets(std::int64_t n) {
    Document doc = new_document("bench");
    std::vector<Variable> vars;
    std::vector<Style> styles;
    std::vector<Comment> comments;
    std::vector<StoredImage> images;
    for (std::int64_t i = 0; i < n; ++i) {
        Variable v;
        // Ids count from 1 while names and image hashes count from 0, so the edits below add 1 to
        // their index to find an entry.
        v.id = "VariableID:" + std::to_string(i + 1);
        v.name = "color/" + std::to_string(i);
        v.collection = "VariableCollectionId:1";
        v.values["m1"] = ColorValue{Color{0.1, 0.2, 0.3, 1}};
        v.values["m2"] = ColorValue{Color{0.3, 0.2, 0.1, 1}};
        vars.push_back(std::move(v));
        Style s;
        s.id = "S:" + std::to_string(i + 1);
        s.name = "style " + std::to_string(i);
        s.kind = StylePaint{{paint_solid(Color{0, 0, 0, 1})}};
        styles.push_back(std::move(s));
        Comment c;
        c.id = static_cast<std::uint64_t>(i + 1);
        c.message.text = "looks good";
        comments.push_back(std::move(c));
        images.push_back({"hash" + std::to_string(i), std::make_shared<ImageBytes>(64, 7)});
    }
    doc.variables.variables = std::move(vars);
    doc.styles = std::move(styles);
    doc.comments = std::move(comments);
    doc.images = std::move(images);
    return doc;
}

// Calls `edit` once per iteration on a fresh copy of the same base and reports the average bytes
// allocated by the edit. The size argument must be above zero, as it is also the divisor that
// wraps the index.
template <class Edit>
void run_edits(benchmark::State& state, Edit&& edit) {
    const Document base = make_sets(state.range(0));
    std::size_t i = 0;
    std::size_t bytes = 0;
    for (auto _ : state) {
        Document doc = base;  // the undo step's snapshot keeps `base`
        // Read after the copy, so the bytes of copying the document stay out of the count even
        // though its time is included.
        const std::size_t before =
            static_cast<std::size_t>(bench_heap::allocated.load(std::memory_order_relaxed));
        // Walks through the entries and wraps round: with 50 entries, the pass where i is 50 edits
        // index 0 again. The index therefore always names an existing entry.
        edit(doc, i++ % static_cast<std::size_t>(state.range(0)));
        bytes += static_cast<std::size_t>(bench_heap::allocated.load(std::memory_order_relaxed)) - before;
        benchmark::DoNotOptimize(doc);
    }
    state.counters["bytes_per_edit"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}

void BM_EditOneVariable(benchmark::State& state) {
    run_edits(state, [](Document& doc, std::size_t i) {
        // The result is dereferenced without a test, which relies on run_edits passing an index
        // below n: indexes 0 to n - 1 become ids 1 to n. Building the id string counts as part of
        // the edit.
        doc.variables.variables.mutate("VariableID:" + std::to_string(i + 1))->name = "renamed";
    });
}
BENCHMARK(BM_EditOneVariable)->Arg(50)->Arg(5000)->Arg(50000);

void BM_EditOneStyle(benchmark::State& state) {
    run_edits(state, [](Document& doc, std::size_t i) {
        doc.styles.mutate("S:" + std::to_string(i + 1))->description = "primary";
    });
}
BENCHMARK(BM_EditOneStyle)->Arg(50)->Arg(5000)->Arg(50000);

void BM_EditOneComment(benchmark::State& state) {
    run_edits(state, [](Document& doc, std::size_t i) { doc.comments.mutate(i + 1)->resolved = true; });
}
BENCHMARK(BM_EditOneComment)->Arg(50)->Arg(5000)->Arg(50000);

void BM_AddOneImage(benchmark::State& state) {
    // Made once, outside the measured edit, so the count covers adding the entry and not the
    // image's contents.
    const auto bytes = std::make_shared<ImageBytes>(64, 9);
    run_edits(state, [&](Document& doc, std::size_t i) {
        // The "new" prefix matches none of the "hash" names in the base, and each pass starts from
        // that base, so this takes the append path.
        doc.images.replace_or_append({"new" + std::to_string(i), bytes});
    });
}
BENCHMARK(BM_AddOneImage)->Arg(50)->Arg(5000)->Arg(50000);

// 1000 undo-style snapshots, each one variable edit after the one before, in a 5,000-variable document.
void BM_SnapshotsOfVariableEdits(benchmark::State& state) {
    const Document first = make_sets(5000);
    for (auto _ : state) {
        std::vector<Document> history;
        // Room for the first document and 1,000 edits. Reserving before the counter is read keeps
        // the vector's own buffer out of the difference, and no later push_back reallocates.
        history.reserve(1001);
        history.push_back(first);
        const std::size_t before =
            static_cast<std::size_t>(bench_heap::allocated.load(std::memory_order_relaxed));
        for (std::size_t i = 0; i < 1000; ++i) {
            Document next = history.back();
            // As i stays below 1,000, the edits go to variables 1 to 1000, a different one in each
            // snapshot.
            next.variables.variables.mutate("VariableID:" + std::to_string(i % 5000 + 1))->name = "edit";
            history.push_back(std::move(next));
        }
        // The snapshot objects themselves sit in the reserved vector: count them too.
        state.counters["bytes_beyond_first"] = static_cast<double>(
            static_cast<std::size_t>(bench_heap::allocated.load(std::memory_order_relaxed)) - before +
            1000 * sizeof(Document));
        // Taking 1,000 times this from bytes_beyond_first leaves the heap bytes alone. Both
        // counters are overwritten on each iteration, so the last one's values are reported.
        state.counters["document_object_bytes"] = static_cast<double>(sizeof(Document));
        benchmark::DoNotOptimize(history);
    }
}
BENCHMARK(BM_SnapshotsOfVariableEdits)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
