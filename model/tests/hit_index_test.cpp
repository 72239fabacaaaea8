// The hit index only narrows what the exact tests look at: on random documents every answer must be
// the one the walk over every child gives, before and after edits that derive a new index.
#include "model/hit_index.h"

#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "model/hit_test.h"
#include "model/node_geometry.h"
#include "model/tests/tree_fixture.h"
#include "model/tree.h"
#include "model/vector_network.h"

namespace brendosta::model {
namespace {

// Turns the index off for a scope. The destructor switches it on without looking at what was set
// before, so two of these must not overlap: the inner one's end would bring the index back for the
// rest of the outer scope.
struct IndexOff {
    IndexOff() { set_hit_index_enabled(false); }
    ~IndexOff() { set_hit_index_enabled(true); }
};

// A page of random layers drawn from one seeded generator. The tests keep drawing from rng to
// choose their edits, so an added draw shifts all that follow. layers records ids as they are
// added and is not pruned, so after a deletion an id in it may no longer exist and has to be
// looked up before use.
struct RandomPage {
    PageFixture f;
    std::mt19937 rng;
    std::vector<NodeId> layers;

    explicit RandomPage(unsigned seed) : rng(seed) {
        for (int i = 0; i < 40; ++i)
            add_subtree(f.page, 0);
    }

    double uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
    bool chance(double p) { return uniform(0, 1) < p; }

    NodeKind random_kind(bool container) {
        if (container) {
            switch (rng() % 5) {
                case 0:
                    return Frame{};
                case 1:
                    return Group{};
                case 2:
                    return BooleanOp{};
                case 3:
                    return Section{chance(0.3)};
                default:
                    return Component{};
            }
        }
        switch (rng() % 7) {
            case 0:
                return Rectangle{};
            case 1:
                return Ellipse{0, 6.283185307179586, 0};
            case 2:
                return Star{5, 0.4};
            case 3:
                return Text{};
            case 4:
                return Line{};
            case 5: {
                const geom::Point pts[] = {{uniform(-20, 20), uniform(-20, 20)},
                                           {uniform(0, 60), uniform(-5, 5)},
                                           {uniform(0, 40), uniform(20, 70)}};
                return Vector{vector_network_from_points(pts, chance(0.5))};
            }
            default:
                return Polygon{};
        }
    }

    geom::Affine random_transform() {
        geom::Affine m = geom::Affine::translate(uniform(-50, 350), uniform(-50, 350));
        if (chance(0.3)) m = m * geom::Affine::rotate(uniform(-3.2, 3.2));
        if (chance(0.2)) m = m * geom::Affine::scale(chance(0.5) ? -1.5 : 0.5, uniform(0.3, 2));
        return m;
    }

    // Sets the properties that can change which layer is hit, at rates that leave most layers
    // visible and unlocked. It does not look at the kind, so leaves too can get clip or a layout.
    void style(NodeId id) {
        Node& n = f.at(id);
        n.transform = random_transform();
        n.visible = !chance(0.1);
        n.locked = chance(0.08);
        n.is_mask = chance(0.1);
        n.clip = chance(0.5);
        if (chance(0.2)) {
            n.strokes = {solid()};
            (*n.stroke).weight = uniform(0, 12);
            if (chance(0.5)) n.fills.clear();
        }
        if (chance(0.1)) {
            AutoLayout layout;
            layout.reverse_z = true;
            n.layout = layout;
        }
    }

    // Containers occur at depths 0 to 2, so a leaf is at most three levels below a page child and
    // the recursion ends. A parent's id is recorded before those of its children.
    void add_subtree(NodeId parent, int depth) {
        const bool container = depth < 3 && chance(0.3);
        const NodeId id = f.add(parent, random_kind(container), 0, 0, uniform(1, 120), uniform(1, 120));
        style(id);
        layers.push_back(id);
        if (container) {
            // Half of the containers get 12 to 19 children and the rest 0 to 3, so long, short and
            // empty child lists can all turn up.
            const int kids = chance(0.5) ? 12 + static_cast<int>(rng() % 8) : static_cast<int>(rng() % 4);
            for (int i = 0; i < kids; ++i)
                add_subtree(id, depth + 1);
        }
    }
};

// Outlines of boolean operations: their box, so that the provider's answers depend on the layer.
std::optional<geom::Path> box_outline(const Node& n) {
    // Widths start between 1 and 120, so about a quarter of the layers get no outline and the
    // provider's empty answer is tested too.
    if (n.width < 30) return std::nullopt;
    geom::Path p;
    p.move_to({0, 0});
    p.line_to({n.width, 0});
    p.line_to({n.width, n.height});
    p.line_to({0, n.height});
    p.close();
    return p;
}

struct Answers {
    std::vector<std::optional<NodeId>> hits;
    std::vector<std::vector<LayerHit>> stacks;
    std::vector<std::vector<NodeId>> marquees;
    bool operator==(const Answers&) const = default;
};

// Puts one fixed series of questions to the page. It has its own generator, seeded anew, so two
// calls with one seed on the same document ask the same things, and r.rng stays untouched, so
// asking does not alter the edits a test draws later.
Answers ask(RandomPage& r, unsigned seed) {
    std::mt19937 rng(seed);
    auto u = [&](double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); };
    const Document& doc = r.f.doc;
    const BooleanOutlineProvider provider = box_outline;
    Answers a;
    for (int i = 0; i < 60; ++i) {
        geom::Point p{u(-60, 420), u(-60, 420)};
        // Many points right at a layer's corner, where the boxes are tightest.
        if (i % 3 == 0 && !r.layers.empty()) {
            const NodeId id = r.layers[rng() % r.layers.size()];
            const Node* n = doc.nodes.find(id);
            // The id may belong to a deleted layer; the point then stays near where it was drawn.
            // Otherwise it becomes the layer's corner at (width, height), carried to page
            // coordinates. Either way it is then nudged by up to 1.5 on each axis.
            if (n != nullptr) p = node_transform_to_page(doc, id).apply(geom::Point{n->width, n->height});
            p.x += u(-1.5, 1.5);
            p.y += u(-1.5, 1.5);
        }
        const double t = i % 4 == 0 ? 0.0 : u(0, 4);
        a.hits.push_back(hit_test_page(doc, r.f.page, p, t));
        a.hits.push_back(hit_test_page(doc, r.f.page, p, t, provider));
        // The flag is set for even i and the provider for multiples of 5, so 0 has both, 2 the
        // flag alone, 5 the provider alone and 1 neither.
        for (HitMode mode : {HitMode::Outlines, HitMode::OutlinesAndHidden, HitMode::Fills}) {
            a.hits.push_back(
                hit_test_any(doc, r.f.page, p, t, mode, i % 2 == 0, i % 5 == 0 ? provider : nullptr));
        }
        if (!r.layers.empty()) {
            const NodeId id = r.layers[rng() % r.layers.size()];
            a.hits.push_back(hit_test_any(doc, id, p, t, HitMode::Fills, false));
        }
        a.stacks.push_back(layers_at_point(doc, r.f.page, p, t, i % 2 == 0 ? provider : nullptr));
        if (i % 5 == 0) {
            const geom::Rect rect = geom::Rect::from_points(p, {p.x + u(-80, 80), p.y + u(-80, 80)});
            a.marquees.push_back(layers_in_rect(doc, r.f.page, std::nullopt, rect));
            a.marquees.push_back(layers_in_rect_deep(doc, r.f.page, rect));
        }
    }
    return a;
}

// Asks the same questions with the index and without it. The ASSERT macros return from this helper
// alone, so a caller goes on to its next step after a mismatch.
void expect_same_as_walk(RandomPage& r, unsigned seed) {
    const Answers indexed = ask(r, seed);
    Answers walked;
    {
        IndexOff off;
        walked = ask(r, seed);
    }
    ASSERT_EQ(indexed.hits, walked.hits) << "seed " << seed;
    ASSERT_EQ(indexed.stacks, walked.stacks) << "seed " << seed;
    ASSERT_EQ(indexed.marquees, walked.marquees) << "seed " << seed;
}

TEST(HitIndex, AnswersAsTheWalkOnRandomDocuments) {
    for (unsigned seed = 1; seed <= 8; ++seed) {
        RandomPage r(seed);
        expect_same_as_walk(r, seed * 7919);
    }
}

TEST(HitIndex, DerivedIndexesAnswerAsTheWalkAfterEdits) {
    for (unsigned seed = 1; seed <= 4; ++seed) {
        RandomPage r(seed);
        ASSERT_NE(hit_index(r.f.doc), nullptr);  // an index to derive from
        for (int step = 0; step < 8; ++step) {
            Document& doc = r.f.doc;
            const NodeId id = r.layers[r.rng() % r.layers.size()];
            if (!doc.nodes.contains(id)) continue;
            switch (step % 4) {
                case 0:
                    node_mut(doc, id)->transform = r.random_transform();
                    break;
                case 1:
                    node_mut(doc, id)->width *= 3;
                    break;
                case 2:
                    ASSERT_TRUE(move_node(doc, id, r.f.page));
                    break;
                default: {
                    // A second random layer decides whether the deletion happens: it has to exist
                    // and must not be id itself or related to it as is_same_or_ancestor tests, so
                    // some of these steps leave the document as it was.
                    const NodeId other = r.layers[r.rng() % r.layers.size()];
                    if (doc.nodes.contains(other) && !is_same_or_ancestor(doc, id, other)) {
                        (void)delete_node(doc, id);
                    }
                }
            }
            expect_same_as_walk(r, seed * 31 + static_cast<unsigned>(step));
        }
    }
}

TEST(HitIndex, ManyChildrenAreNarrowedToTheOnesUnderThePoint) {
    PageFixture f;
    // A grid of 40 columns and 25 rows, 20 apart, with squares of 16, so gaps of 4 lie between
    // them.
    for (int i = 0; i < 1000; ++i)
        f.add(f.page, Rectangle{}, (i % 40) * 20.0, (i / 40) * 20.0, 16, 16);
    std::vector<std::uint32_t> out;
    ASSERT_TRUE(hit_index(f.doc)->point_candidates(f.page, {45, 25}, 1, false, out));
    // Candidates are positions in the page's child list, not ids. (45, 25) is in column 45 / 20 =
    // 2 of row 25 / 20 = 1, so position 1 * 40 + 2 = 42.
    EXPECT_EQ(out, (std::vector<std::uint32_t>{42}));
    EXPECT_EQ(hit_test_page(f.doc, f.page, {45, 25}, 1), std::optional<NodeId>(44));
    // Between the squares nothing is a candidate; a NaN point asks for the walk.
    ASSERT_TRUE(hit_index(f.doc)->point_candidates(f.page, {18.5, 18.5}, 0.2, false, out));
    // 18.5 is 2.5 past one square and 1.5 short of the next, more than the tolerance of 0.2. A
    // true result with an empty list means nothing can be hit, whereas false means the index gives
    // no answer. The 42 from before is gone, so the call replaces the contents of out.
    EXPECT_TRUE(out.empty());
    EXPECT_FALSE(hit_index(f.doc)->point_candidates(f.page, {NAN, 1}, 1, false, out));
}

TEST(HitIndex, UnboundedLayersAreAlwaysCandidates) {
    PageFixture f;
    for (int i = 0; i < 10; ++i)
        f.add(f.page, Rectangle{}, i * 20.0, 0, 16, 16);
    // This layer has no finite right edge and the next one's matrix has no inverse, so neither can
    // be ruled out by a box.
    const NodeId wide = f.add(f.page, Rectangle{}, 0, 0, INFINITY, 16);
    const NodeId flat = f.add(f.page, Rectangle{}, 0, 0, 16, 16);
    f.at(flat).transform = {1, 0, 0, 0, 0, 0};  // singular
    std::vector<std::uint32_t> out;
    ASSERT_TRUE(hit_index(f.doc)->point_candidates(f.page, {5000, 5000}, 1, false, out));
    EXPECT_EQ(out.size(), 2u);
    EXPECT_EQ(f.doc.nodes.find(f.doc.nodes.find(f.page)->children[out[0]])->id, wide);
}

TEST(HitIndex, DamagedTreesFallBackToTheWalk) {
    PageFixture f;
    std::vector<NodeId> kids;
    for (int i = 0; i < 10; ++i)
        kids.push_back(f.add(f.page, Rectangle{}, i * 20.0, 0, 16, 16));
    f.at(f.page).children.push_back(kids[0]);  // listed twice
    std::vector<std::uint32_t> out;
    // One layer in two places makes the index refuse the container by returning false. The hit
    // test below still finds the first square, since it then walks the children.
    EXPECT_FALSE(hit_index(f.doc)->point_candidates(f.page, {5, 5}, 1, false, out));
    EXPECT_EQ(hit_test_page(f.doc, f.page, {5, 5}, 1), std::optional<NodeId>(kids[0]));
}

TEST(HitIndex, CopiesShareTheIndexAndEditsDeriveAFreshOne) {
    PageFixture f;
    for (int i = 0; i < 100; ++i)
        f.add(f.page, Rectangle{}, i * 20.0, 0, 16, 16);
    const auto first = hit_index(f.doc);
    Document copy = f.doc;
    EXPECT_EQ(hit_index(copy), first);
    const NodeId moved = f.doc.nodes.find(f.page)->children[50];
    // Child 50 was at x 1000; in the copy it now covers (0, 500) to (16, 516), which holds the
    // probe point (5, 505). The original must not see that.
    node_mut(copy, moved)->transform = geom::Affine::translate(0, 500);
    EXPECT_EQ(hit_test_page(copy, f.page, {5, 505}, 0), std::optional<NodeId>(moved));
    EXPECT_EQ(hit_test_page(f.doc, f.page, {5, 505}, 0), std::nullopt);
    EXPECT_NE(hit_index(copy), first);
    EXPECT_EQ(hit_index(f.doc), first);
}

// An index handed to another thread to build: until it is done hit tests walk the children (they do not
// wait for it, nor build it themselves), and answer as they do with the index after.
TEST(HitIndex, AnIndexBuiltAsideIsNotWaitedForAndAnswersTheSame) {
    for (unsigned seed = 1; seed <= 3; ++seed) {
        RandomPage r(seed);
        const Document& doc = r.f.doc;
        // The first claim succeeds because nothing has built this page's index yet; a second finds
        // it taken. No other thread is started: the test stays in the claimed state until it
        // builds the index itself, so the outcome does not depend on timing.
        ASSERT_TRUE(claim_hit_index_build(doc));
        EXPECT_FALSE(claim_hit_index_build(doc));
        EXPECT_EQ(hit_index_unless_building(doc), nullptr);
        const Answers meanwhile = ask(r, seed);
        EXPECT_FALSE(doc.lazy.computed<kHitIndex>()) << "a hit test built the claimed index itself";
        build_claimed_hit_index(doc);
        ASSERT_TRUE(doc.lazy.computed<kHitIndex>());
        EXPECT_EQ(hit_index_unless_building(doc), hit_index(doc));
        EXPECT_FALSE(claim_hit_index_build(doc));
        const Answers after = ask(r, seed);
        EXPECT_EQ(meanwhile.hits, after.hits) << "seed " << seed;
        EXPECT_EQ(meanwhile.stacks, after.stacks) << "seed " << seed;
        EXPECT_EQ(meanwhile.marquees, after.marquees) << "seed " << seed;
        expect_same_as_walk(r, seed);
    }
}

// What the walk over the page meets under a layer, counted layer by layer: the reference for the index.
SubtreeCount walk_count(const Document& doc, NodeId id) {
    // The layer counts as one even if it is hidden or not found. Below a hidden layer nothing is
    // counted, nor is a hidden vector counted as a vector: a visible frame holding a vector and a
    // rectangle gives {3, 1}, and {1, 0} once hidden.
    SubtreeCount c{1, 0};
    const Node* n = doc.nodes.find(id);
    if (n == nullptr || !n->visible) return c;
    if (is_kind<Vector>(n->kind)) c.vectors = 1;
    for (NodeId k : n->children) {
        const SubtreeCount s = walk_count(doc, k);
        c.layers += s.layers;
        c.vectors += s.vectors;
    }
    return c;
}

::testing::AssertionResult counts_of_the_walk(const Document& doc, const HitIndex& index, NodeId container) {
    const Node* n = doc.nodes.find(container);
    if (n == nullptr || n->children.empty()) return ::testing::AssertionSuccess();
    const HitIndex::ChildCounts counts = index.child_counts(container);
    if (!counts.covers() || counts.size() != n->children.size())
        return ::testing::AssertionFailure() << "container " << container << " is not covered";
    constexpr std::size_t kRun = HitIndex::ChildCounts::kRun;
    SubtreeCount run;
    for (std::size_t i = 0; i < n->children.size(); ++i) {
        const SubtreeCount want = walk_count(doc, n->children[i]);
        if (counts.child(i) != want)
            return ::testing::AssertionFailure()
                   << "child " << i << " of " << container << ": " << counts.child(i).layers << "/"
                   << counts.child(i).vectors << " against " << want.layers << "/" << want.vectors;
        run.layers += want.layers;
        run.vectors += want.vectors;
        // A run closes after kRun children or at the last child, so the last one may be shorter.
        // Run i / kRun is then compared with the sum gathered since the previous close.
        if ((i + 1) % kRun == 0 || i + 1 == n->children.size()) {
            if (counts.run(i / kRun) != run)
                return ::testing::AssertionFailure() << "run " << i / kRun << " of " << container;
            run = {};
        }
        // Goes down into hidden children as well, although walk_count stops at them: the index
        // must hold right counts there too, ready for when the layer is shown.
        if (auto r = counts_of_the_walk(doc, index, n->children[i]); !r) return r;
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult counts_of_the_walk(const Document& doc, NodeId page) {
    return counts_of_the_walk(doc, *hit_index(doc), page);
}

Vector small_vector() {
    const geom::Point pts[] = {{0, 0}, {10, 0}, {0, 10}};
    return Vector{vector_network_from_points(pts, true)};
}

// Each page child of the fixture and what the walk meets under it, then after one-layer edits that
// derive the index.
TEST(HitIndex, ChildCountsAreWhatTheWalkMeets) {
    PageFixture f;
    const NodeId lone = f.add(f.page, small_vector(), 0, 0, 10, 10);
    f.add(f.page, Rectangle{}, 0, 0, 10, 10);
    const NodeId hidden = f.add(f.page, small_vector(), 0, 0, 10, 10);
    f.at(hidden).visible = false;
    const NodeId frame = f.add(f.page, Frame{}, 0, 0, 100, 100);
    const NodeId inner = f.add(frame, small_vector(), 0, 0, 10, 10);
    f.add(frame, Rectangle{}, 0, 0, 10, 10);
    const NodeId closed = f.add(f.page, Group{}, 0, 0, 100, 100);
    f.add(closed, small_vector(), 0, 0, 10, 10);
    f.add(closed, small_vector(), 0, 0, 10, 10);
    f.at(closed).visible = false;
    const NodeId group = f.add(f.page, Group{}, 0, 0, 100, 100);
    const NodeId shut = f.add(group, Frame{}, 0, 0, 10, 10);
    f.add(shut, small_vector(), 0, 0, 10, 10);
    f.at(shut).visible = false;
    f.add(group, small_vector(), 0, 0, 10, 10);
    const NodeId wide = f.add(f.page, Frame{}, 0, 0, 100, 100);
    std::vector<NodeId> row;
    for (int i = 0; i < 150; ++i)
        row.push_back(
            f.add(wide, i == 3 || i == 140 ? NodeKind(small_vector()) : NodeKind(Rectangle{}), 0, 0, 5, 5));

    const auto page_counts = [&] {
        std::vector<SubtreeCount> out;
        const auto counts = hit_index(f.doc)->child_counts(f.page);
        for (std::size_t i = 0; i < counts.size(); ++i)
            out.push_back(counts.child(i));
        return out;
    };
    using C = SubtreeCount;
    // The frame is itself plus two children, one of them a vector: {3, 1}. The second group
    // reaches 3 too, as its hidden frame counts as one layer but the vector inside it does not.
    // The wide frame is 1 + 150 layers.
    EXPECT_EQ(page_counts(), (std::vector<C>{{1, 1}, {1, 0}, {1, 0}, {3, 1}, {1, 0}, {3, 1}, {151, 2}}));
    const auto runs = hit_index(f.doc)->child_counts(wide);
    // With runs of 64, the vectors at 3 and 140 fall into the first and third run; the third holds
    // the 150 - 128 = 22 children left over.
    EXPECT_EQ(runs.run(0), (C{64, 1}));
    EXPECT_EQ(runs.run(1), (C{64, 0}));
    EXPECT_EQ(runs.run(2), (C{22, 1}));

    struct Edit {
        const char* what;
        std::function<void()> apply;
        // The expected counts after this edit and all those before it in the table, so entries
        // cannot be reordered or removed alone.
        std::vector<C> page;
    };
    // Moving the lone vector drops the first entry and takes the wide frame from {151, 2} to {152,
    // 3}; deleting one of its vectors brings it back to {151, 2}.
    const Edit edits[] = {
        {"hide the frame's vector",
         [&] { node_mut(f.doc, inner)->visible = false; },
         {{1, 1}, {1, 0}, {1, 0}, {3, 0}, {1, 0}, {3, 1}, {151, 2}}},
        {"show the hidden group",
         [&] { node_mut(f.doc, closed)->visible = true; },
         {{1, 1}, {1, 0}, {1, 0}, {3, 0}, {3, 2}, {3, 1}, {151, 2}}},
        {"show the frame inside the group",
         [&] { node_mut(f.doc, shut)->visible = true; },
         {{1, 1}, {1, 0}, {1, 0}, {3, 0}, {3, 2}, {4, 2}, {151, 2}}},
        {"move the lone vector into the wide frame",
         [&] { ASSERT_TRUE(move_node(f.doc, lone, wide)); },
         {{1, 0}, {1, 0}, {3, 0}, {3, 2}, {4, 2}, {152, 3}}},
        {"delete a vector of the wide frame",
         [&] { ASSERT_TRUE(delete_node(f.doc, row[140])); },
         {{1, 0}, {1, 0}, {3, 0}, {3, 2}, {4, 2}, {151, 2}}},
    };
    for (const Edit& e : edits) {
        e.apply();
        EXPECT_EQ(page_counts(), e.page) << e.what;
        EXPECT_TRUE(counts_of_the_walk(f.doc, f.page)) << e.what;
    }
}

// Random pages, and containers past one run of children, before and after edits.
TEST(HitIndex, ChildCountsFollowEditsOnRandomDocuments) {
    for (unsigned seed = 1; seed <= 6; ++seed) {
        RandomPage r(seed);
        // The page has 41 children with this frame and random containers start with at most 19, so
        // the 200 here are what makes more than one run: three of 64 and one of 8. The frame is
        // not put in r.layers, so no step moves, hides or deletes it.
        const NodeId wide = r.f.add(r.f.page, Frame{}, 0, 0, 100, 100);
        for (int i = 0; i < 200; ++i)
            r.layers.push_back(r.f.add(wide, r.random_kind(false), 0, 0, 5, 5));
        ASSERT_TRUE(counts_of_the_walk(r.f.doc, r.f.page)) << "seed " << seed;
        for (int step = 0; step < 16; ++step) {
            Document& doc = r.f.doc;
            const NodeId id = r.layers[r.rng() % r.layers.size()];
            if (!doc.nodes.contains(id)) continue;
            switch (step % 4) {
                case 0:
                    node_mut(doc, id)->visible = !doc.nodes.find(id)->visible;
                    break;
                case 1:
                    (void)move_node(doc, id,
                                    r.chance(0.5) ? wide : r.f.page);  // a section stays out of frames
                    break;
                case 2:
                    ASSERT_TRUE(delete_node(doc, id));
                    break;
                default:
                    r.layers.push_back(r.f.add(wide, small_vector(), 0, 0, 5, 5));
            }
            ASSERT_TRUE(counts_of_the_walk(doc, r.f.page)) << "seed " << seed << " step " << step;
        }
    }
}

// Cards of a few leaves (the bulk of a large page) keep no record of their own in the index, and still
// answer as the walk once a leaf of one becomes a container and again once it is a leaf again.
TEST(HitIndex, ContainersOfAFewLeavesKeepNothingAndFollowEdits) {
    PageFixture cards, plain;
    std::vector<NodeId> inner;
    for (int i = 0; i < 40; ++i) {
        const NodeId card = cards.add(cards.page, Group{}, 0, 0, 100, 100);
        cards.add(card, Rectangle{}, i * 120.0, 0, 100, 60);
        inner.push_back(cards.add(card, Group{}, 0, 0, 10, 10));  // no children: a leaf
        cards.add(card, Ellipse{0, 6.283185307179586, 0}, i * 120.0 + 80, 70, 20, 20);
        plain.add(plain.page, Rectangle{}, i * 120.0, 0, 100, 100);
    }
    // The cards page has 160 layers against 40, so 256 bytes to spare leave about two for each of
    // the 120 extra layers, too little for a record of each.
    EXPECT_LE(hit_index(cards.doc)->bytes(), hit_index(plain.doc)->bytes() + 256);

    auto answers = [&](const Document& doc) {
        std::vector<std::optional<NodeId>> out;
        // The first point lies in the first card's rectangle, the second where the square far is
        // added below, the third under card 3's rectangle and left of its ellipse.
        for (const geom::Point p : {geom::Point{50, 30}, geom::Point{3000, 3000}, geom::Point{370, 80}})
            out.push_back(hit_test_page(doc, cards.page, p, 1));
        return out;
    };
    auto walked = [&](const Document& doc) {
        // The guard ends with this call, so answers() and walked() can stand in one comparison in
        // whichever order they are evaluated.
        IndexOff off;
        return answers(doc);
    };
    const NodeId far = cards.add(cards.page, Rectangle{}, 2990, 2990, 20, 20);
    ASSERT_EQ(answers(cards.doc), walked(cards.doc));
    ASSERT_TRUE(move_node(cards.doc, far, inner[3]));  // the card's leaf becomes a container
    EXPECT_EQ(answers(cards.doc)[1], std::optional<NodeId>(far));
    EXPECT_EQ(answers(cards.doc), walked(cards.doc));
    EXPECT_TRUE(counts_of_the_walk(cards.doc, cards.page));
    ASSERT_TRUE(move_node(cards.doc, far, cards.page));  // and a leaf again
    // Takes far away from (3000, 3000); a hit there afterwards would come from an entry left
    // behind under the card.
    node_mut(cards.doc, far)->transform = {1, 0, 0, 1, 5000, 5000};
    EXPECT_EQ(answers(cards.doc)[1], std::nullopt);
    EXPECT_EQ(answers(cards.doc), walked(cards.doc));
    EXPECT_TRUE(counts_of_the_walk(cards.doc, cards.page));
}

}  // namespace
}  // namespace brendosta::model
