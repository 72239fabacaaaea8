/*
 * Exercises the sharing of geometry work between draws: boolean results kept per operand prefix,
 * stroke outlines shared between threads, and node lookups remembered per document. The boolean
 * tests pass a counting engine to combine_boolean_operands_with, so the growth of the count shows
 * which prefixes came from the cache and which were computed. Members ending in _locked are called
 * with the cache's mutex held. The remaining tests check one rendered subtraction and the shapes
 * for which inset_outline gives no result.
 */
#include <gtest/gtest.h>
#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "geom/path_ops.h"
#include "render/boolean_cache.h"
#include "render/draw.h"
#include "render/outlines.h"
#include "render/render.h"
#include "render/tests/fixtures.h"

namespace brendosta::render {
namespace {

geom::Path square(double x, double y, double s) {
    geom::Path p;
    p.move_to({x, y});
    p.line_to({x + s, y});
    p.line_to({x + s, y + s});
    p.line_to({x, y + s});
    p.close();
    return p;
}

// The count lives in the struct, so it adds up over several fn() calls. The returned function
// captures this, so the struct must outlive it.
struct CountingEngine {
    int calls = 0;
    bool fail_next = false;
    BooleanEngine fn() {
        return [this](const geom::Path& a, const geom::Path& b, std::uint8_t) -> std::optional<geom::Path> {
            // Counted before the failure check, so failed runs count too. fail_next is not cleared
            // here: once set, every later call fails as well.
            ++calls;
            if (fail_next) return std::nullopt;
            // The operation argument is ignored, so a changed operation shows in the call count
            // and not in the path.
            geom::Path out = a;  // a stand-in result that depends on both inputs
            out.els.insert(out.els.end(), b.els.begin(), b.els.end());
            return out;
        };
    }
};

TEST(BooleanCache, EveryPrefixIsReused) {
    BooleanCache cache;
    CountingEngine engine;
    const BooleanOperands abc = {{square(0, 0, 4), 0}, {square(2, 2, 4), 1}, {square(1, 1, 1), 2}};
    const geom::Path first = combine_boolean_operands_with(abc, cache, engine.fn());
    // Three operands need two runs: a with b, then that result with c. Both results are stored,
    // under the prefixes ab and abc.
    EXPECT_EQ(engine.calls, 2);
    EXPECT_EQ(combine_boolean_operands_with(abc, cache, engine.fn()), first);
    EXPECT_EQ(engine.calls, 2);
    BooleanOperands abd = abc;
    abd[2].path = square(3, 3, 1);
    combine_boolean_operands_with(abd, cache, engine.fn());
    // Only the last operand changed, so ab is found and one more run adds d: 2 + 1 = 3.
    EXPECT_EQ(engine.calls, 3);
    // A different operation of the second operand shares only the first operand.
    BooleanOperands other_op = abc;
    other_op[1].op = 0;
    combine_boolean_operands_with(other_op, cache, engine.fn());
    // The change sits in the second operand, so neither ab nor abc matches and both steps run
    // again: 3 + 2 = 5.
    EXPECT_EQ(engine.calls, 5);
}

TEST(BooleanCache, FailureCachesNothing) {
    BooleanCache cache;
    CountingEngine engine;
    const BooleanOperands ops = {{square(0, 0, 4), 0}, {square(2, 2, 4), 3}, {square(1, 1, 1), 1}};
    engine.fail_next = true;
    // An engine failure comes out as an empty path, not as an error. Storing it would make a
    // passing failure permanent for these operands.
    EXPECT_TRUE(combine_boolean_operands_with(ops, cache, engine.fn()).empty());
    std::lock_guard lock(cache.mutex());
    EXPECT_EQ(cache.size_locked(), 0u);
}

TEST(BooleanCache, ADigestCollisionDoesNotHandOutOtherGeometry) {
    BooleanCache cache;
    CountingEngine engine;
    const BooleanOperands mine = {{square(0, 0, 4), 0}, {square(2, 2, 4), 1}};
    const BooleanOperands theirs = {{square(50, 50, 9), 0}, {square(60, 60, 9), 1}};
    const auto digests = boolean_prefix_digests(mine);
    {
        // Plant another document's result under this call's digest, as a crafted collision would.
        std::lock_guard lock(cache.mutex());
        // digests[1] belongs to the prefix of two operands. The entry carries the operands it was
        // made from, which is what lets a lookup tell a true match from an equal digest.
        cache.insert_locked(digests[1], std::make_shared<const geom::Path>(square(99, 99, 1)),
                            std::make_shared<const BooleanOperands>(theirs), 2, 0);
    }
    const geom::Path got = combine_boolean_operands_with(mine, cache, engine.fn());
    // One run proves that the planted entry was refused and the result computed afresh.
    EXPECT_EQ(engine.calls, 1);
    EXPECT_NE(got, square(99, 99, 1));
}

TEST(BooleanCache, FullCacheDropsTheOlderHalf) {
    BooleanCache cache;
    std::lock_guard lock(cache.mutex());
    cache.set_capacity_locked(8);
    auto src = std::make_shared<const BooleanOperands>();
    for (std::uint64_t d = 0; d < 8; ++d)
        cache.insert_locked(d, std::make_shared<const geom::Path>(), src, 0, 0);
    // Touch the oldest entry so it survives.
    EXPECT_TRUE(cache.probe_locked(0));
    // After the probe the order from oldest is 1 to 7, then 0. The ninth insert drops the older
    // four, 1 to 4, which leaves 5, 6, 7, 0 and the new 100: five entries.
    cache.insert_locked(100, std::make_shared<const geom::Path>(), src, 0, 0);
    EXPECT_EQ(cache.size_locked(), 5u);
    EXPECT_TRUE(cache.contains_locked(0));
    EXPECT_FALSE(cache.contains_locked(1));
    EXPECT_TRUE(cache.contains_locked(7));
    EXPECT_TRUE(cache.contains_locked(100));
}

TEST(BooleanCache, SingleAndNoOperands) {
    BooleanCache cache;
    CountingEngine engine;
    EXPECT_TRUE(combine_boolean_operands_with({}, cache, engine.fn()).empty());
    combine_boolean_operands_with({{square(0, 0, 1), 0}}, cache, engine.fn());
    // One run for both calls together, and nothing stored: entries begin at two operands.
    EXPECT_EQ(engine.calls, 1);
    std::lock_guard lock(cache.mutex());
    EXPECT_EQ(cache.size_locked(), 0u);
}

TEST(BooleanLayer, DrawsTheCombinedOutline) {
    testing::Doc d;
    const model::NodeId b =
        d.add(d.page, model::BooleanOp{model::BoolOp::subtract}, 0, 0, 10, 10, {testing::solid(0, 0, 0)});
    d.rect(b, 0, 0, 10, 10);
    d.rect(b, 5, 0, 5, 10);
    // The second rectangle cuts away x from 5 to 10, so the pixel at x = 2 keeps the black fill
    // and the one at x = 7 is fully transparent.
    const Pixmap p = render_page(d.doc, d.page, {0, 0, 1, 10, 10}, {});
    EXPECT_EQ(testing::px(p, 2, 5), (testing::Px{0, 0, 0, 255}));
    EXPECT_EQ(testing::px(p, 7, 5), (testing::Px{0, 0, 0, 0}));
}

TEST(Outlines, InsetOfSimpleShapes) {
    model::Node r = model::new_node(1, model::Rectangle{}, "r", 10, 10);
    r.corners.radii = {4, 4, 4, 4};
    auto in = inset_outline(r, 3);
    ASSERT_TRUE(in);
    const auto box = geom::bounding_box(*in);
    EXPECT_NEAR(box->x0, 3, 1e-9);
    EXPECT_NEAR(box->x1, 7, 1e-9);
    // An inset of 5 from both sides of a 10 wide shape leaves no width, so there is no outline. A
    // negative inset grows the shape instead.
    EXPECT_FALSE(inset_outline(r, 5));
    auto out = inset_outline(r, -2);
    ASSERT_TRUE(out);
    EXPECT_NEAR(geom::bounding_box(*out)->x0, -2, 1e-9);
    r.corners.smoothing = 0.6;
    // Smoothed corners, an ellipse short of a full turn and one with a third value of 0.5 give no
    // result even for an inset that would fit.
    EXPECT_FALSE(inset_outline(r, 1));
    model::Node e = model::new_node(2, model::Ellipse{0, 3.14159, 0}, "e", 10, 10);
    EXPECT_FALSE(inset_outline(e, 1));
    e.kind = model::Ellipse{0, 2 * 3.14159265358979, 0.5};
    EXPECT_FALSE(inset_outline(e, 1));
}

// Threads asking at once for a stroke outline nobody has yet (the bands of one render) share one
// computation of it.
TEST(Outlines, ConcurrentAsksForOneStrokeShareItsOutline) {
    model::Node n = model::new_node(7, model::Vector{}, "v", 400, 400);
    n.stroke->weight = 3;
    n.stroke->align = model::StrokeAlign::center;
    n.strokes = {testing::solid(0, 0, 0)};
    geom::Path wave;
    wave.move_to({0, 0});
    for (int i = 1; i < 20000; ++i)
        wave.line_to({i * 0.02, 200 + 150 * std::sin(i * 0.013) + (i % 3)});
    // Each thread writes only its own slot, and the slots are read after the joins, so the vector
    // needs no lock.
    std::vector<SharedPath> got(8);
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&, i] {
            // A start gate: no thread asks before all eight are running, so the requests overlap
            // while the long wave is being stroked.
            ++ready;
            while (ready.load() < int(got.size()))
                std::this_thread::yield();
            got[i] = node_stroke_outline(n, wave, false);
        });
    for (auto& t : threads)
        t.join();
    // Checked first because eight null pointers would also compare equal below.
    ASSERT_TRUE(got[0] && !got[0]->els.empty());
    for (const SharedPath& p : got)
        EXPECT_EQ(p.get(), got[0].get());
}

TEST(Outlines, NodeLookupsAskTheDocumentOnce) {
    testing::Doc d;
    const model::NodeId r = d.rect(d.page, 0, 0, 1, 1);
    DrawCaches caches;
    EXPECT_TRUE(cached_node_lookup(caches, d.doc, r));
    EXPECT_TRUE(cached_node_lookup(caches, d.doc, r));
    EXPECT_FALSE(cached_node_lookup(caches, d.doc, 5555));
    EXPECT_FALSE(cached_node_lookup(caches, d.doc, 5555));
    // Four lookups, two trips to the document: the absent id 5555 is remembered as absent, just
    // like a found node.
    EXPECT_EQ(caches.document_lookups, 2u);
}

}  // namespace
}  // namespace brendosta::render
