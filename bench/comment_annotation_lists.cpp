// The comment and annotation listings on large documents, each beside the plain work it should stay
// close to: comment.list with a search and the date sort against a stable sort of the threads by time,
// and annotation.list of a page against a walk over every layer of that page.

#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/dispatcher.h"
#include "engine/session.h"
#include "model/comments.h"
#include "model/document.h"
#include "model/tree.h"

namespace {

using namespace brendosta;
using namespace brendosta::engine;

// Sets two engine commands against hand-written loops over the same data. comment_session feeds
// comment.list and the stable sort, and annotated_session feeds annotation.list and the layer
// walk, so both sides of a pair see an identical document. The sessions are built before timing
// starts, and the loops then go through execute_command or read the first tab's document directly.
// Both fixtures set that tab's page to the one they filled, which is also where the layer walk
// starts.
Session comment_session(std::size_t threads) {
    model::Document doc = model::new_document("Bench");
    const NodeId page = model::add_page(doc, "Page 1");
    for (std::size_t i = 0; i < 20; ++i)
        (void)model::add_new_node(doc, page, model::Frame{}, "Frame", static_cast<double>(i) * 500, 0, 400,
                                  400);
    for (std::size_t i = 0; i < threads; ++i) {
        model::Comment c;
        c.id = i + 1;
        c.page = page;
        // Lays the threads out in rows of 200: thread 205 is in column 5 of row 1, at x = 250 and
        // y = 10.
        c.x = static_cast<double>(i % 200) * 50;
        c.y = static_cast<double>(i / 200) * 10;
        // Every 13th text contains "spacing", the word the query looks for, which makes 770 of
        // 10,000 threads. The times go 0, 7919, 15838 and wrap at 100,000, so thread 13 gets 2947.
        // They are all different at this size but not in order, which gives the date sort real
        // work.
        c.message = {i % 7 == 0 ? "Reviewer" : "Author",
                     i % 13 == 0 ? "Check the spacing here" : "Looks good",
                     (i * 7919) % 100000,
                     0,
                     {}};
        c.read_by = std::vector<std::string>{"Author"};
        doc.comments.push_back(std::move(c));
    }
    Session s = session_with_document(std::move(doc));
    s.tabs[0].page = page;
    return s;
}

void BM_CommentListWithQuery(benchmark::State& state) {
    Session s = comment_session(static_cast<std::size_t>(state.range(0)));
    const json::Json params{{"page", "all"}, {"query", "spacing"}, {"sort", "date"}};
    for (auto _ : state) {
        auto r = execute_command(s, "comment.list", params);
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_CommentListWithQuery)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_StableSortThreadsByTime(benchmark::State& state) {
    Session s = comment_session(static_cast<std::size_t>(state.range(0)));
    const model::Document& doc = *s.tabs[0].document;
    for (auto _ : state) {
        // Pointers are sorted rather than comments, so no thread is copied; they stay valid
        // because the session is not changed in the loop.
        std::vector<const model::Comment*> threads;
        threads.reserve(doc.comments.size());
        for (const model::Comment& c : doc.comments)
            threads.push_back(&c);
        std::stable_sort(threads.begin(), threads.end(),
                         [](const model::Comment* a, const model::Comment* b) {
                             // Greater-than puts the newest thread first. Threads with equal times
                             // compare as neither before the other, and the stable sort leaves
                             // them in document order.
                             return model::thread_latest_time(*a) > model::thread_latest_time(*b);
                         });
        benchmark::DoNotOptimize(threads);
    }
}
BENCHMARK(BM_StableSortThreadsByTime)->Arg(10000)->Unit(benchmark::kMicrosecond);

// Frames of 100 layers each; one layer in a hundred carries an annotation.
Session annotated_session(std::size_t layers) {
    model::Document doc = model::new_document("Bench");
    const NodeId page = model::add_page(doc, "Page 1");
    NodeId frame = 0;
    for (std::size_t i = 0; i < layers; ++i) {
        // Holds for i = 0 as well, so `frame` names a real frame before the first rectangle is
        // added to it.
        if (i % 100 == 0)
            frame =
                *model::add_new_node(doc, page, model::Frame{}, "Frame", static_cast<double>(i), 0, 100, 100);
        const NodeId id = *model::add_new_node(doc, frame, model::Rectangle{}, "r", 0, 0, 10, 10);
        // Picks the eighth rectangle of each frame. With 200,000 layers that gives 2,000 annotated
        // rectangles in 2,000 frames.
        if (i % 100 == 7)
            model::node_mut(doc, id)->extras->annotations.push_back({"note", {"width", "fill"}, "content"});
    }
    // Clears what building the document left here, so the session starts with an empty `touched`.
    doc.touched.clear();
    Session s = session_with_document(std::move(doc));
    s.tabs[0].page = page;
    return s;
}

void BM_AnnotationListOfAPage(benchmark::State& state) {
    Session s = annotated_session(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto r = execute_command(s, "annotation.list", json::Json::object());
        benchmark::DoNotOptimize(r);
    }
}
BENCHMARK(BM_AnnotationListOfAPage)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_WalkEveryLayerOfAPage(benchmark::State& state) {
    Session s = annotated_session(static_cast<std::size_t>(state.range(0)));
    const model::Document& doc = *s.tabs[0].document;
    for (auto _ : state) {
        std::size_t annotated = 0;
        // An explicit stack replaces recursion. It starts with the page, so the page itself is
        // visited too.
        std::vector<NodeId> stack{s.tabs[0].page};
        while (!stack.empty()) {
            const model::Node* n = doc.nodes.find(stack.back());
            stack.pop_back();
            // An id with no node in the map is skipped, and the walk goes on with the rest of the
            // stack.
            if (n == nullptr) continue;
            annotated += n->annotations().empty() ? 0 : 1;
            // Children are pushed last to first so that the first child is popped next, which
            // visits the layers depth first in child order.
            stack.insert(stack.end(), n->children.rbegin(), n->children.rend());
        }
        benchmark::DoNotOptimize(annotated);
    }
}
BENCHMARK(BM_WalkEveryLayerOfAPage)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
