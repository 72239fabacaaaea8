/*
 * Checks that reusing earlier results within a layout pass changes the cost but not the outcome.
 * Random trees are laid out twice from equal copies, with reuse off and on, and the two documents
 * must match node by node, including their sets of touched ids. A second test nests filling frames
 * ever deeper and uses the layout counters to show that the work grows by a bounded amount per
 * level. The last one feeds in a cyclic tree and bounds the work with reuse both off and on.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "layout/auto_layout.h"
#include "layout/tests/fixture.h"

namespace brendosta::layout {
namespace {

using model::LayoutMode;
using model::Sizing;

// Random trees of frames (stack and grid, wrapping, hugging, filling, with limits and odd numbers),
// rectangles, texts, rotated, hidden and absolute layers.
class RandomTree {
  public:
    // The seed fixes the whole tree, so a failing seed can be replayed. The standard fixes the
    // engine's sequence but not how the distributions use it, so another standard library may
    // build other trees.
    explicit RandomTree(unsigned seed) : rng_(seed) {}

    // Returns the document and hands back the id of the top frame through root, which is where the
    // passes start.
    Doc build(model::NodeId& root) {
        Doc d;
        root = frame(d, d.page, 0);
        return d;
    }

  private:
    // The list must not be empty: size() - 1 would wrap around and the draw would read past the
    // end.
    double pick(std::initializer_list<double> v) {
        return *(v.begin() + std::uniform_int_distribution<std::size_t>(0, v.size() - 1)(rng_));
    }
    bool chance(double p) { return std::bernoulli_distribution(p)(rng_); }
    // The bounds 0 to 2 follow the number of enumerators. A value added to the enum is not drawn
    // until the bound is raised; the same goes for the other casts in this class.
    Sizing sizing() { return static_cast<Sizing>(std::uniform_int_distribution<int>(0, 2)(rng_)); }
    // Three quarters of the limits stay unset. Minimum and maximum are drawn independently, so a
    // minimum above its maximum occurs too, beside the negative and NaN values.
    std::optional<double> limit() {
        if (!chance(0.25)) return std::nullopt;
        return pick({0, 15, 40, 80, 200, -3, std::nan("")});
    }

    // Applies to frames, texts and rectangles alike, whether or not the parent uses the settings:
    // a grid cell may be set on a child of a stack. Adding or reordering draws here changes the
    // tree behind each seed.
    void child_settings(Doc& d, model::NodeId id) {
        model::ChildLayout& cl = *d.at(id).child_layout;
        cl.sizing_h = sizing();
        cl.sizing_v = sizing();
        cl.min_w = limit();
        cl.max_w = limit();
        cl.min_h = limit();
        cl.max_h = limit();
        cl.absolute = chance(0.08);
        if (chance(0.2)) cl.grid_column = std::uniform_int_distribution<std::uint32_t>(0, 3)(rng_);
        if (chance(0.2)) cl.grid_row = std::uniform_int_distribution<std::uint32_t>(0, 3)(rng_);
        // A span of 0 is included on purpose of coverage, since stored data can hold it as well as
        // 1 and 2.
        cl.grid_column_span = std::uniform_int_distribution<std::uint32_t>(0, 2)(rng_);
        d.at(id).visible = !chance(0.05);
        d.at(id).constraints.horizontal =
            static_cast<model::HConstraint>(std::uniform_int_distribution<int>(0, 4)(rng_));
        d.at(id).constraints.vertical =
            static_cast<model::VConstraint>(std::uniform_int_distribution<int>(0, 4)(rng_));
        // A quarter turn. It replaces the whole transform, so the position drawn for the layer is
        // lost as well.
        if (chance(0.1)) d.at(id).transform = {0, 1, -1, 0, 0, 0};
    }

    // Adds a frame with random layout settings, then its children, calling itself for nested
    // frames. The frame must exist before its children because they are added under its id.
    model::NodeId frame(Doc& d, model::NodeId parent, int depth) {
        model::AutoLayout al;
        al.mode = static_cast<LayoutMode>(std::uniform_int_distribution<int>(0, 2)(rng_));
        al.wrap = chance(0.4);
        al.gap = pick({0, 5, 10, -4});
        al.cross_gap = pick({0, 6, 10});
        al.padding = {pick({0, 4}), pick({0, 8}), pick({0, 4}), pick({0, 2})};
        al.main_align = static_cast<model::MainAlign>(std::uniform_int_distribution<int>(0, 5)(rng_));
        al.cross_align = static_cast<model::CrossAlign>(std::uniform_int_distribution<int>(0, 3)(rng_));
        al.content_align = chance(0.5) ? model::ContentAlign::auto_ : model::ContentAlign::spaceBetween;
        al.grid_columns = std::uniform_int_distribution<std::uint32_t>(0, 3)(rng_);
        al.grid_rows = std::uniform_int_distribution<std::uint32_t>(0, 2)(rng_);
        // The three tracks cover each kind of sizing. The column count is drawn separately, so the
        // list is often longer than the grid.
        if (chance(0.5)) al.column_tracks = {{Sizing::fixed, 30}, {Sizing::hug, 0}, {Sizing::fill, 2}};
        const model::NodeId id = d.frame(parent, pick({50, 120, 300}), pick({40, 100, 250}), al);
        // The top frame keeps its default child settings, as it is the start of the pass and no
        // child of a laid-out frame.
        if (depth > 0) child_settings(d, id);
        const int kids = std::uniform_int_distribution<int>(0, depth < 4 ? 4 : 2)(rng_);
        for (int i = 0; i < kids; ++i) {
            const int kind = std::uniform_int_distribution<int>(0, 9)(rng_);
            model::NodeId c = 0;
            // At depth 4 this branch is closed, which ends the recursion. Kinds 0 to 3 then fall
            // through to the text branch, so the deepest frames hold mostly texts.
            if (kind < 4 && depth < 4) {
                c = frame(d, id, depth + 1);
                // The nested call has already drawn the frame's child settings. Going on to the
                // call below would draw them a second time and overwrite them.
                continue;
            } else if (kind < 6) {
                c = d.text(id, std::string(std::uniform_int_distribution<int>(0, 12)(rng_), 'x'),
                           static_cast<model::TextAutoResize>(std::uniform_int_distribution<int>(0, 3)(rng_)),
                           pick({10, 40}), 20);
            } else {
                c = d.rect(id, pick({0, 7}), pick({0, 3}), pick({10, 25, 60}), pick({10, 35}));
            }
            child_settings(d, c);
        }
        return id;
    }

    std::mt19937 rng_;
};

// Field-wise equality, with the NaN limits the trees carry counted equal to themselves.
model::Node without_nan_limits(model::Node n) {
    for (std::optional<double>* l :
         {&n.child_layout->min_w, &n.child_layout->max_w, &n.child_layout->min_h, &n.child_layout->max_h})
        if (*l && std::isnan(**l)) *l = -12345.0;
    return n;
}

void expect_same_documents(const model::Document& a, const model::Document& b, unsigned seed) {
    // Equal counts, together with finding each id of a in b, prove that both hold the same ids. A
    // failed ASSERT leaves only this helper, so the caller has to look at HasFailure itself.
    ASSERT_EQ(a.nodes.size(), b.nodes.size());
    for (auto it = a.nodes.begin(); it != a.nodes.end(); ++it) {
        const model::Node* other = b.nodes.find(it.key());
        ASSERT_NE(other, nullptr);
        EXPECT_TRUE(without_nan_limits(it.value()) == without_nan_limits(*other))
            << "seed " << seed << " node " << it.key() << " width " << it.value().width << " vs "
            << other->width << " x " << it.value().transform.e << " vs " << other->transform.e;
    }
    // The touched ids must agree too: a reused result has to mark the same nodes as a computed
    // one.
    EXPECT_EQ(a.touched.to_vector(), b.touched.to_vector()) << "seed " << seed;
}

TEST(LayoutReuse, SameResultsAsThePlainRecursionOnRandomTrees) {
    FixedMeasure measure;
    std::size_t reused = 0;
    for (unsigned seed = 1; seed <= 300; ++seed) {
        model::NodeId root = 0;
        Doc d = RandomTree(seed).build(root);
        // Forgets the marks made while building, so that the comparison covers those of the layout
        // pass alone.
        d.doc.touched.clear();
        model::Document plain = d.doc;
        model::Document shared = d.doc;
        LayoutCounters counted;
        run_auto_layout(plain, root, measure, LayoutOptions{.reuse_layouts = false});
        run_auto_layout(shared, root, measure, LayoutOptions{.reuse_layouts = true, .counters = &counted});
        expect_same_documents(plain, shared, seed);
        reused += counted.reused;
        // Stops at the first bad seed, before hundreds of others bury its messages.
        if (HasFailure()) return;
    }
    EXPECT_GT(reused, 0u);  // the trees do exercise reuse
}

// Frames nested `depth` deep, each level a filling frame that wraps (or a grid), which lays its filling
// child out twice, beside a hugging frame; the innermost holds a rectangle.
model::NodeId nested(Doc& d, int depth) {
    model::AutoLayout wrap = stack(LayoutMode::horizontal, 2, 2);
    wrap.wrap = true;
    model::AutoLayout grid = stack(LayoutMode::grid, 2, 2);
    grid.grid_columns = 2;
    const model::NodeId root = d.frame(d.page, 2000, 2000, wrap);
    model::NodeId at = root;
    // Each round adds two frames, the hugging one and the filling one, so the tree has 2 * depth -
    // 1 frames with the root.
    for (int level = 1; level < depth; ++level) {
        const model::NodeId hug = d.frame(at, 10, 10, stack(LayoutMode::vertical, 1, 1));
        d.at(hug).child_layout->sizing_h = Sizing::hug;
        d.at(hug).child_layout->sizing_v = Sizing::hug;
        d.rect(hug, 0, 0, 5, 5 + level);
        // Odd levels are grids and even levels wrap, so both layouts that repeat their filling
        // child alternate down the chain.
        const model::NodeId fill = d.frame(at, 10, 10, level % 2 ? grid : wrap);
        d.at(fill).child_layout->sizing_h = Sizing::fill;
        d.at(fill).child_layout->sizing_v = Sizing::fill;
        at = fill;
    }
    d.rect(at, 0, 0, 7, 7);
    return root;
}

TEST(LayoutReuse, NestedFillingFramesAreLaidOutLinearlyOften) {
    FixedMeasure measure;
    std::vector<std::size_t> with_reuse;
    for (int depth = 2; depth <= 12; ++depth) {
        Doc d;
        const model::NodeId root = nested(d, depth);
        // Taken before the first run, which changes d.doc in place; both runs must start from the
        // same state.
        model::Document plain = d.doc;
        LayoutCounters reuse;
        LayoutCounters literal;
        run_auto_layout(d.doc, root, measure, LayoutOptions{.reuse_layouts = true, .counters = &reuse});
        // Deeper trees run with reuse only, because the plain run would soon take too long.
        if (depth <= 10) {
            run_auto_layout(plain, root, measure,
                            LayoutOptions{.reuse_layouts = false, .counters = &literal});
            // The depth goes in as the seed and appears under that name in failure messages.
            expect_same_documents(plain, d.doc, depth);
            if (depth == 10) {
                EXPECT_GT(literal.layouts, 1000u);  // the plain recursion grows exponentially
            }
        }
        const std::size_t frames = 2 * depth - 1;
        // At depth 10 there are 19 frames, so at most 114 layouts are allowed where the plain
        // recursion needs more than 1000.
        EXPECT_LE(reuse.layouts, 6 * frames) << "depth " << depth;
        with_reuse.push_back(reuse.layouts);
    }
    // Each level adds a bounded number of layouts.
    for (std::size_t i = 1; i < with_reuse.size(); ++i)
        EXPECT_LE(with_reuse[i] - with_reuse[i - 1], 12u) << with_reuse[i];
}

// A damaged tree in which a filling frame lists its own parent as a child: the pass ends after laying
// each frame out a bounded number of times instead of recursing to the depth limit.
TEST(LayoutReuse, CyclesEndQuickly) {
    // The bound must hold without reuse as well, so ending a cycle cannot depend on stored
    // results.
    for (bool reuse : {false, true}) {
        Doc d;
        model::AutoLayout wrap = stack(LayoutMode::horizontal, 0, 0);
        wrap.wrap = true;
        const model::NodeId a = d.frame(d.page, 100, 100, wrap);
        const model::NodeId b = d.frame(a, 10, 10, wrap);
        d.at(a).child_layout->sizing_h = Sizing::fill;
        d.at(a).child_layout->sizing_v = Sizing::fill;
        d.at(b).child_layout->sizing_h = Sizing::fill;
        d.at(b).child_layout->sizing_v = Sizing::fill;
        // Now a lists b and b lists a, so following the children never reaches a leaf.
        d.at(b).children.push_back(a);
        LayoutCounters counted;
        run_auto_layout(d.doc, a, NoTextMeasure{},
                        LayoutOptions{.reuse_layouts = reuse, .counters = &counted});
        // Two frames, each laid out at most twice on average.
        EXPECT_LE(counted.layouts, 4u);
        // The legitimate part of the tree still gets its layout: b fills the 100 of a.
        EXPECT_EQ(d.get(b).width, 100);
    }
}

}  // namespace
}  // namespace brendosta::layout
