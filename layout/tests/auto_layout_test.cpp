/*
 * Checks auto layout on small documents whose results can be worked out by hand. The tests build
 * frames and children through Doc, adjust records with at, run run_auto_layout and read positions
 * and sizes back. Children often start at a size or place that the layout must not leave them
 * with, so an untouched child fails. Texts are sized by FixedMeasure; NoTextMeasure serves the
 * tests without texts. Two tests compare record pointers with a copy of the document to see which
 * layers were written, and the last checks only the order in which frames are to be laid out.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "layout/auto_layout.h"
#include "layout/primitives.h"
#include "layout/tests/fixture.h"

namespace brendosta::layout {
namespace {

using model::LayoutMode;
using model::MainAlign;
using model::Sizing;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

TEST(StackLayout, MainAlignments) {
    struct Case {
        MainAlign align;
        std::vector<double> xs;
    };
    // Inside the padding 240 are free for items of 120 and two gaps of 10, which leaves 100:
    // center shifts by 50 to 60, max by 100 to 110. The space modes share out 120, the gap being
    // no part of it: spaceBetween puts 60 between items, spaceAround 40 with 20 at the ends, and
    // spaceEvenly 30 everywhere, so its first item stands at 10 + 30 = 40.
    for (const Case& c :
         {Case{MainAlign::min, {10, 60, 110}}, Case{MainAlign::center, {60, 110, 160}},
          Case{MainAlign::max, {110, 160, 210}}, Case{MainAlign::spaceBetween, {10, 110, 210}},
          Case{MainAlign::spaceAround, {30, 110, 190}}, Case{MainAlign::spaceEvenly, {40, 110, 180}}}) {
        Doc d;
        model::AutoLayout al = stack(LayoutMode::horizontal, 10, 10);
        al.main_align = c.align;
        const auto f = d.frame(d.page, 260, 60, al);
        std::vector<model::NodeId> kids;
        for (int i = 0; i < 3; ++i)
            kids.push_back(d.rect(f, 500, 500, 40, 40));
        run_auto_layout(d.doc, f, NoTextMeasure{});
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_DOUBLE_EQ(d.x(kids[i]), c.xs[i]) << int(c.align) << " child " << i;
            EXPECT_EQ(d.y(kids[i]), 10);
        }
        EXPECT_EQ(d.get(f).width, 260);
    }
}

TEST(StackLayout, FillSharesRespectLimits) {
    struct Case {
        std::optional<double> min0, max0, max1;
        double w0, w1;
    };
    // Of the 320, the padding leaves 300, or 150 each. A limit that binds one child changes what
    // the other gets: a minimum of 200 leaves 100, a maximum of 100 leaves 200. With both held at
    // 50, the remaining 200 stay empty.
    for (const Case& c : {Case{200, {}, {}, 200, 100}, Case{{}, 50, 50, 50, 50}, Case{{}, {}, {}, 150, 150},
                          Case{{}, 100, {}, 100, 200}}) {
        Doc d;
        const auto f = d.frame(d.page, 320, 50, stack(LayoutMode::horizontal, 10, 0));
        const auto a = d.rect(f, 0, 0, 10, 10);
        const auto b = d.rect(f, 0, 0, 10, 10);
        d.at(a).child_layout->sizing_h = Sizing::fill;
        d.at(b).child_layout->sizing_h = Sizing::fill;
        d.at(a).child_layout->min_w = c.min0;
        d.at(a).child_layout->max_w = c.max0;
        d.at(b).child_layout->max_w = c.max1;
        run_auto_layout(d.doc, f, NoTextMeasure{});
        EXPECT_DOUBLE_EQ(d.get(a).width, c.w0);
        EXPECT_DOUBLE_EQ(d.get(b).width, c.w1);
        EXPECT_EQ(d.x(a), 10);  // min alignment: from the start even with room left
        EXPECT_DOUBLE_EQ(d.x(b), 10 + c.w0);
    }
}

// Bad limits of every kind: the distribution ends and every size is a number.
TEST(StackLayout, FillEndsOnBadLimits) {
    const std::vector<std::optional<double>> values = {std::nullopt, kNaN, kInf, -kInf, -5, 0,
                                                       1e-10,        80,   1e300};
    // Each value serves as minimum and as maximum, 81 pairs in all, and lo is the second child's
    // maximum too, so two children can be bound at once while the third stays free.
    for (auto lo : values) {
        for (auto hi : values) {
            Doc d;
            const auto f = d.frame(d.page, 200, 50, stack(LayoutMode::horizontal, 0, 0));
            std::vector<model::NodeId> kids;
            for (int i = 0; i < 3; ++i) {
                kids.push_back(d.rect(f, 0, 0, 10, 10));
                d.at(kids.back()).child_layout->sizing_h = Sizing::fill;
            }
            d.at(kids[0]).child_layout->min_w = lo;
            d.at(kids[0]).child_layout->max_w = hi;
            d.at(kids[1]).child_layout->max_w = lo;
            run_auto_layout(d.doc, f, NoTextMeasure{});
            for (auto k : kids) {
                EXPECT_TRUE(std::isfinite(d.get(k).width));
                EXPECT_GE(d.get(k).width, 0);
            }
            // A finite minimum above the maximum wins.
            if (lo && hi && std::isfinite(*lo) && std::isfinite(*hi) && *lo > *hi && *lo >= 0) {
                // With lo 80 and hi 0 the width must be 80. Negative minimums are left out, since
                // a width is expected to stay at 0 or more.
                EXPECT_EQ(d.get(kids[0]).width, *lo);
            }
        }
    }
}

TEST(StackLayout, WrapBreaksLines) {
    Doc d;
    model::AutoLayout al = stack(LayoutMode::horizontal, 0, 10);
    al.wrap = true;
    const auto f = d.frame(d.page, 100, 200, al);
    std::vector<model::NodeId> kids;
    for (int i = 0; i < 3; ++i)
        kids.push_back(d.rect(f, 0, 0, 40, 30));
    // Two items take 40 + 10 + 40 = 90 of the 100; a third would need 140, so it begins the second
    // line.
    run_auto_layout(d.doc, f, NoTextMeasure{});
    EXPECT_EQ(d.x(kids[0]), 0);
    EXPECT_EQ(d.x(kids[1]), 50);
    EXPECT_EQ(d.y(kids[1]), 0);
    EXPECT_EQ(d.x(kids[2]), 0);
    EXPECT_EQ(d.y(kids[2]), 40);  // line height 30 + cross gap 10

    // An item of exactly the remaining length fits; one longer than the line still gets a line.
    Doc e;
    const auto g = e.frame(e.page, 100, 200, al);
    const auto p = e.rect(g, 0, 0, 45, 10);
    const auto q = e.rect(g, 0, 0, 45, 10);
    const auto big = e.rect(g, 0, 0, 150, 10);
    // 45 + 10 + 45 is exactly 100. The 150 wide item then stands alone, at line height 10 plus
    // cross gap 10.
    run_auto_layout(e.doc, g, NoTextMeasure{});
    EXPECT_EQ(e.y(p), e.y(q));
    EXPECT_EQ(e.x(q), 55);
    EXPECT_EQ(e.y(big), 20);
    EXPECT_EQ(e.x(big), 0);
}

TEST(StackLayout, NegativeGapOverlapsButDoesNotWrap) {
    Doc d;
    model::AutoLayout al = stack(LayoutMode::horizontal, 0, -10);
    al.wrap = true;
    const auto f = d.frame(d.page, 80, 100, al);
    const auto a = d.rect(f, 0, 0, 40, 10);
    const auto b = d.rect(f, 0, 0, 40, 10);
    run_auto_layout(d.doc, f, NoTextMeasure{});
    // Placing does use the negative gap: 40 - 10 = 30.
    EXPECT_EQ(d.x(b), 30);
    EXPECT_EQ(d.y(a), d.y(b));  // breaking counts the gap as 0: 80 fits in 80
}

TEST(StackLayout, HugFrameTreatsFillAsFixedAndShrinksWhenEmpty) {
    Doc d;
    const auto f = d.frame(d.page, 500, 500, stack(LayoutMode::horizontal, 10, 5));
    d.at(f).child_layout->sizing_h = Sizing::hug;
    d.at(f).child_layout->sizing_v = Sizing::hug;
    const auto a = d.rect(f, 0, 0, 30, 20);
    const auto b = d.rect(f, 0, 0, 40, 50);
    d.at(a).child_layout->sizing_h = Sizing::fill;
    // The frame's width comes from its children, so the fill child keeps its 30 instead of sharing
    // the 500.
    run_auto_layout(d.doc, f, NoTextMeasure{});
    EXPECT_EQ(d.get(a).width, 30);
    EXPECT_EQ(d.get(b).width, 40);
    EXPECT_EQ(d.get(f).width, 10 + 30 + 5 + 40 + 10);
    EXPECT_EQ(d.get(f).height, 70);

    Doc e;
    const auto empty = e.frame(e.page, 500, 500, stack(LayoutMode::vertical, 7, 5));
    e.at(empty).child_layout->sizing_h = Sizing::hug;
    e.at(empty).child_layout->sizing_v = Sizing::hug;
    run_auto_layout(e.doc, empty, NoTextMeasure{});
    // Padding alone, 7 + 7; a gap needs two children to stand between.
    EXPECT_EQ(e.get(empty).width, 14);
    EXPECT_EQ(e.get(empty).height, 14);
}

TEST(StackLayout, CrossFillAndCrossAlign) {
    Doc d;
    model::AutoLayout al = stack(LayoutMode::vertical, 10, 0);
    al.cross_align = model::CrossAlign::center;
    const auto f = d.frame(d.page, 100, 300, al);
    const auto a = d.rect(f, 0, 0, 20, 20);
    const auto b = d.rect(f, 0, 0, 20, 20);
    d.at(b).child_layout->sizing_h = Sizing::fill;
    d.at(b).child_layout->max_w = 50;
    run_auto_layout(d.doc, f, NoTextMeasure{});
    // Across, the padding leaves 80: the fixed child sits at 10 + (80 - 20) / 2 = 40. The fill
    // child would take 80, is held at 50 and centred at that width, 10 + (80 - 50) / 2 = 25.
    EXPECT_EQ(d.x(a), 40);
    EXPECT_EQ(d.get(b).width, 50);
    EXPECT_EQ(d.x(b), 25);
    EXPECT_EQ(d.y(b), 30);
}

TEST(StackLayout, HiddenAndAbsoluteChildren) {
    Doc d;
    const auto f = d.frame(d.page, 100, 100, stack(LayoutMode::horizontal, 10, 10));
    const auto hidden = d.rect(f, 77, 66, 5, 5);
    const auto abs = d.rect(f, 60, 60, 10, 10);
    const auto a = d.rect(f, 0, 0, 10, 10);
    d.at(hidden).visible = false;
    d.at(abs).child_layout->absolute = true;
    d.at(abs).constraints.horizontal = model::HConstraint::right;
    d.at(f).child_layout->sizing_h = Sizing::hug;
    // Only the third child takes part in the flow, so the frame hugs to 10 + 10 + 10 = 30 with no
    // gap counted, and that child starts at 10 although two stand before it in the list.
    run_auto_layout(d.doc, f, NoTextMeasure{});
    EXPECT_EQ(d.x(hidden), 77);
    EXPECT_EQ(d.x(a), 10);
    EXPECT_EQ(d.get(f).width, 30);
    EXPECT_EQ(d.x(abs), -10);  // followed its right constraint as the frame shrank by 70
}

TEST(StackLayout, RotatedChildTakesItsRotatedRoom) {
    Doc d;
    const auto f = d.frame(d.page, 200, 100, stack(LayoutMode::horizontal, 0, 0));
    const auto r = d.rect(f, 0, 0, 40, 10);
    const auto next = d.rect(f, 0, 0, 10, 10);
    // The matrix maps (x, y) to (-y, x), so the box spans -10 to 0 across, and its left edge
    // reaches 0 only with the origin at 10.
    d.at(r).transform = {0, 1, -1, 0, 0, 0};  // a quarter turn: 10 wide, 40 high
    run_auto_layout(d.doc, f, NoTextMeasure{});
    EXPECT_EQ(d.x(r), 10);  // the origin sits at the right edge of the turned box
    EXPECT_EQ(d.x(next), 10);
}

TEST(StackLayout, TextChildrenSizedByMeasure) {
    Doc d;
    FixedMeasure m;
    const auto f = d.frame(d.page, 300, 300, stack(LayoutMode::vertical, 0, 0));
    const auto t = d.text(f, "abcdefghij", model::TextAutoResize::widthAndHeight);
    const auto cut = d.text(f, "abcdefghij", model::TextAutoResize::widthAndHeight);
    d.at(cut).child_layout->max_w = 45;
    run_auto_layout(d.doc, f, m);
    EXPECT_EQ(d.get(t).width, 100);
    EXPECT_EQ(d.get(t).height, 20);
    EXPECT_EQ(std::get<model::Text>(d.get(t).kind)->auto_resize, model::TextAutoResize::widthAndHeight);
    EXPECT_EQ(d.get(cut).width, 45);
    EXPECT_EQ(d.get(cut).height, 60);  // 4 characters a line: 3 lines
    // Held at 45, the text no longer has its natural width, so its mode becomes height: the width
    // is given and the height follows the lines.
    EXPECT_EQ(std::get<model::Text>(d.get(cut).kind)->auto_resize, model::TextAutoResize::height);
    EXPECT_EQ(d.y(cut), 20);
}

// Laying out again a frame whose children are in place writes nothing: every record stays shared with
// the copy made before, texts and their bodies too, and no layer is taken as changed. A child out of
// place is written alone.
TEST(StackLayout, LayoutOfSettledChildrenWritesNothing) {
    Doc d;
    FixedMeasure m;
    const auto f = d.frame(d.page, 300, 300, stack(LayoutMode::vertical, 8, 2));
    d.at(f).child_layout->sizing_v = Sizing::hug;
    std::vector<model::NodeId> rows;
    for (int i = 0; i < 4; ++i) {
        rows.push_back(d.rect(f, 0, 0, 100, 16));
        rows.push_back(d.text(f, "row", model::TextAutoResize::widthAndHeight));
    }
    const auto cut = d.text(f, "abcdefghij", model::TextAutoResize::widthAndHeight);
    d.at(cut).child_layout->max_w = 45;
    rows.push_back(cut);
    run_auto_layout(d.doc, f, m);
    // Shows that the first pass did lay the rows out; without it, a second pass that writes
    // nothing would prove little.
    ASSERT_EQ(d.y(rows[1]), 8 + 16 + 2);
    ASSERT_EQ(d.get(rows[1]).width, 30);

    // Cleared before the copy, so touched holds only marks of the second pass. The copy shares its
    // records, which makes an equal pointer mean that the layer was not written.
    d.doc.touched.clear();
    const model::Document settled = d.doc;
    run_auto_layout(d.doc, f, m);
    for (const model::NodeId id : rows) {
        EXPECT_EQ(d.doc.nodes.find(id), settled.nodes.find(id)) << id;
        EXPECT_FALSE(d.doc.touched.contains(id)) << id;
    }

    d.at(rows[2]).transform.e = 50;  // the third row pushed aside
    d.doc.touched.clear();
    const model::Document pushed = d.doc;
    run_auto_layout(d.doc, f, m);
    EXPECT_EQ(d.x(rows[2]), 8);
    EXPECT_TRUE(d.doc.touched.contains(rows[2]));
    for (const model::NodeId id : rows)
        if (id != rows[2]) EXPECT_EQ(d.doc.nodes.find(id), pushed.nodes.find(id)) << id;
}

// The pass keeps the children's records from when it listed them while it writes nothing. A child
// written before it is placed (a text sized by the measure, a child held in its limits) is read again,
// and so is a child listed twice once the first listing is placed. The records are shared with a copy,
// so every write makes a new one.
TEST(StackLayout, ChildrenWrittenDuringThePassAreReadAgain) {
    enum class Case { measured_text, held_in_limits, listed_twice };
    for (const Case c : {Case::measured_text, Case::held_in_limits, Case::listed_twice}) {
        Doc d;
        FixedMeasure m;
        const auto f = d.frame(d.page, 300, 300, stack(LayoutMode::horizontal, 0, 0));
        d.at(f).child_layout->sizing_h = Sizing::hug;
        model::NodeId first = 0;
        if (c == Case::measured_text) {
            first = d.text(f, "abcde", model::TextAutoResize::widthAndHeight, 10, 20);  // measured 50 wide
        } else {
            first = d.rect(f, 0, 0, 10, 10);
            if (c == Case::held_in_limits) d.at(first).child_layout->min_w = 40;
        }
        const auto next = d.rect(f, 0, 0, 10, 10);
        if (c == Case::listed_twice) {
            // Damaged data: the first child listed again after `next`, already where that third place is.
            d.at(f).children.push_back(first);
            // Starting at 20 matters: the first listing moves the child to 0, and a record kept
            // from before that would say it already stands at 20, so the second place would be
            // skipped and the child left at 0.
            d.at(first).transform.e = 20;
        }
        const model::Document before = d.doc;
        run_auto_layout(d.doc, f, m);
        // Had the old records been used, next would stand at 10 in the first two cases, after the
        // stored width of 10; the measured text is 5 * 10 = 50 wide and the held child 40.
        switch (c) {
            case Case::measured_text:
                EXPECT_EQ(d.x(next), 50);
                EXPECT_EQ(d.get(f).width, 60);
                break;
            case Case::held_in_limits:
                EXPECT_EQ(d.x(next), 40);
                EXPECT_EQ(d.get(f).width, 50);
                break;
            case Case::listed_twice:
                EXPECT_EQ(d.x(next), 10);
                EXPECT_EQ(d.x(first), 20);  // placed first at 0, then at its second place
                EXPECT_EQ(d.get(f).width, 30);
                break;
        }
        // In the listed_twice case the final place equals the starting one, so only the pointer
        // shows that the child was written.
        EXPECT_NE(d.doc.nodes.find(first), before.nodes.find(first)) << static_cast<int>(c);
    }
}

TEST(StackLayout, BaselineAlignment) {
    Doc d;
    FixedMeasure m;
    model::AutoLayout al = stack(LayoutMode::horizontal, 0, 0);
    al.cross_align = model::CrossAlign::baseline;
    const auto f = d.frame(d.page, 300, 100, al);
    const auto inner = d.frame(f, 50, 50, stack(LayoutMode::vertical, 8, 0));
    d.text(inner, "ab", model::TextAutoResize::none, 20, 20);
    const auto t = d.text(f, "x", model::TextAutoResize::none, 10, 20);
    const auto r = d.rect(f, 0, 0, 10, 10);
    // The inner frame goes first: its text must stand at 8, below the padding, before the outer
    // pass reads a baseline from it.
    run_auto_layout(d.doc, inner, m);
    run_auto_layout(d.doc, f, m);
    // The inner frame's baseline is 8 + 12; the text moves down to meet it, the rectangle stays on top.
    EXPECT_EQ(d.y(inner), 0);
    EXPECT_EQ(d.y(t), 8);
    EXPECT_EQ(d.y(r), 0);
    // In a vertical frame baseline alignment is min.
    Doc e;
    model::AutoLayout v = stack(LayoutMode::vertical, 0, 0);
    v.cross_align = model::CrossAlign::baseline;
    const auto g = e.frame(e.page, 100, 100, v);
    const auto x = e.text(g, "x", model::TextAutoResize::none, 10, 20);
    run_auto_layout(e.doc, g, m);
    EXPECT_EQ(e.x(x), 0);
}

TEST(StackLayout, StrokeInsetsAndBadNumbers) {
    Doc d;
    model::AutoLayout al = stack(LayoutMode::horizontal, 0, kNaN);
    al.padding = {kNaN, -5, kInf, 3};
    const auto f = d.frame(d.page, 100, 100, al);
    d.at(f).strokes.push_back(model::paint_solid(model::Color{0, 0, 0, 1}));
    d.at(f).stroke->weight = 2;
    const auto a = d.rect(f, 0, 0, 10, 10);
    const auto b = d.rect(f, 0, 0, 10, 10);
    run_auto_layout(d.doc, f, NoTextMeasure{});
    // Padding runs top, right, bottom, left, as the expected insets show. NaN, negative and
    // infinite entries count as 0, so only the left 3 remains; the stroke of 2 is added on each
    // side, which puts the first child at 5 across and 2 down. The NaN gap counts as 0 too, hence
    // 15.
    EXPECT_EQ(d.x(a), 5);
    EXPECT_EQ(d.x(b), 15);
    EXPECT_EQ(d.y(a), 2);
    const Insets in = layout_insets(d.get(f));
    EXPECT_EQ(in, (Insets{2, 2, 2, 5}));
    d.at(f).stroke->sides = std::array<double, 4>{1, kNaN, 4, -1};
    // Widths per side replace the weight, and bad ones count as 0, so the left is 3 + 0. A centred
    // stroke takes no room, which leaves the padding alone.
    EXPECT_EQ(layout_insets(d.get(f)), (Insets{1, 0, 4, 3}));
    d.at(f).stroke->align = model::StrokeAlign::center;
    EXPECT_EQ(layout_insets(d.get(f)), (Insets{0, 0, 0, 3}));
}

TEST(StackLayout, NestedFillFrameIsLaidOutAgain) {
    Doc d;
    const auto outer = d.frame(d.page, 300, 100, stack(LayoutMode::horizontal, 0, 0));
    const auto inner = d.frame(outer, 10, 10, stack(LayoutMode::horizontal, 0, 0));
    d.at(inner).child_layout->sizing_h = Sizing::fill;
    model::AutoLayout centred = stack(LayoutMode::horizontal, 0, 0);
    centred.main_align = MainAlign::center;
    d.at(inner).layout = centred;
    const auto leaf = d.rect(inner, 0, 0, 20, 20);
    run_auto_layout(d.doc, outer, NoTextMeasure{});
    EXPECT_EQ(d.get(inner).width, 300);
    // (300 - 20) / 2 = 140: the leaf is centred in the width the inner frame got in this run, so
    // the inner frame was laid out after the outer one resized it.
    EXPECT_EQ(d.x(leaf), 140);
}

TEST(Relayout, FramesDeepestFirst) {
    Doc d;
    const auto a = d.frame(d.page, 10, 10, stack(LayoutMode::horizontal, 0, 0));
    const auto plain = d.frame(a, 10, 10);
    const auto b = d.frame(plain, 10, 10, stack(LayoutMode::horizontal, 0, 0));
    const auto leaf = d.rect(b, 0, 0, 1, 1);
    const auto c = d.frame(a, 10, 10, stack(LayoutMode::horizontal, 0, 0));
    const std::vector<model::NodeId> changed = {c, leaf};
    // leaf leads up to b, then through plain, which has no auto layout and is left out, to a. The
    // changed c is listed itself, and a comes once though both paths reach it. The last place lets
    // a work from the final sizes of the frames inside it.
    EXPECT_EQ(frames_to_relayout(d.doc, changed), (std::vector<model::NodeId>{b, c, a}));
}

}  // namespace
}  // namespace brendosta::layout
