/*
 * Checks the arithmetic behind a prototype player: page settings, resizing, scrolling, momentum,
 * transitions, timers, render scale and the tweening of layers between two frames. Each test that
 * needs layers builds a small document in memory through Fixture, changes nodes in place and
 * compares the result with numbers worked out by hand. The Smart Animate tests join two Fixtures
 * in TwoFrames, make a plan from the outgoing and the incoming frame, then ask that plan for the
 * document at a time t. Two helpers split that path: tweened_pairs looks only at the plan, while
 * in_between makes a plan, uses it for one t and returns the finished document. The last test
 * takes in_between as its reference for a plan that is reused.
 */
#include "ui/panels/prototype/mechanics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>

#include "model/tree.h"
#include "ui/player/player_lookups.h"

namespace brendosta::ui {
namespace {

using model::NodeId;

// The order of the members matters: page and frame are initialised from doc, and C++ initialises
// members in the order they are declared. Many expected numbers below rest on the frame being 375
// by 800 at the origin, so a change of that size changes them too.
struct Fixture {
    model::Document doc = model::new_document("D");
    NodeId page = model::add_page(doc, "Page 1");
    NodeId frame = *model::add_new_node(doc, page, model::Frame{}, "F", 0, 0, 375, 800);

    // The result of add_new_node is dereferenced without a check, so parent has to be a node of
    // this document that accepts children. x and y are relative to the parent, and later children
    // come after earlier ones, which the pairing tests rely on.
    NodeId add(NodeId parent, const char* name, double x, double y, double w, double h) {
        return *model::add_new_node(doc, parent, model::Rectangle{}, name, x, y, w, h);
    }
    // Neither accessor checks for a missing node, so the id has to be in doc. Tests that use an
    // unknown id pass it straight to the function under test instead.
    model::Node& at(NodeId id) { return *model::node_mut(doc, id); }
    const model::Node& get(NodeId id) const { return *doc.nodes.find(id); }
};

TEST(PlayerMechanics, SettingsComeFromTheLayersPage) {
    Fixture f;
    // The node is put straight into the node table, without add_new_node, so no parent lists it.
    // Taking the id from next_id++ keeps it apart from the ids already handed out.
    model::Node loose = model::new_node(f.doc.next_id++, model::Rectangle{}, "loose", 1, 1);
    // The id is copied out first because the next statement moves from the node.
    const NodeId loose_id = loose.id;
    f.doc.nodes.insert_or_assign(loose_id, std::make_shared<model::Node>(std::move(loose)));
    EXPECT_EQ(page_settings_of(f.doc, loose_id), nullptr);  // on no page
    EXPECT_EQ(page_settings_of(f.doc, 999), nullptr);

    const NodeId child = f.add(f.frame, "R", 0, 0, 10, 10);
    model::PrototypeSettings s;
    s.device = "Custom size";
    s.custom_size = {390, 844};
    s.responsive = true;
    // The settings are stored on the page, while the lookup below starts from a rectangle inside a
    // frame on it. Finding them therefore takes a climb of two levels, not just a look at the
    // direct parent.
    std::get<model::Page>(f.at(f.page).kind).prototype = s;
    const model::PrototypeSettings* got = page_settings_of(f.doc, child);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->device, "Custom size");
    EXPECT_EQ(got->custom_size.x, 390);
    EXPECT_TRUE(got->responsive);
}

TEST(PlayerMechanics, ResizingMovesChildrenByTheirConstraints) {
    Fixture f;
    const NodeId right = f.add(f.frame, "right", 300, 10, 50, 20);
    const NodeId centre = f.add(f.frame, "centre", 100, 10, 50, 20);
    const NodeId stretch = f.add(f.frame, "stretch", 10, 10, 355, 20);
    const NodeId bottom = f.add(f.frame, "bottom", 10, 700, 50, 20);
    f.at(right).constraints.horizontal = model::HConstraint::right;
    f.at(centre).constraints.horizontal = model::HConstraint::center;
    f.at(stretch).constraints.horizontal = model::HConstraint::leftRight;
    f.at(bottom).constraints.vertical = model::VConstraint::bottom;
    // The frame grows by 39 across and 96 down. A right-pinned layer takes the whole growth, 300 +
    // 39 = 339, a centred one half of it, 100 + 19.5 = 119.5, and a bottom-pinned one goes to 700
    // + 96 = 796. The leftRight layer keeps both its place and its width, since the children are
    // moved and not stretched.
    resize_frame_to_viewport(f.doc, f.frame, 414, 896);
    EXPECT_EQ(f.get(right).transform.e, 339);
    EXPECT_EQ(f.get(centre).transform.e, 119.5);
    EXPECT_EQ(f.get(stretch).transform.e, 10);
    EXPECT_EQ(f.get(stretch).width, 355);
    EXPECT_EQ(f.get(bottom).transform.f, 796);
    EXPECT_EQ(f.get(f.frame).width, 414);
    EXPECT_EQ(f.get(f.frame).height, 896);

    // The copy is taken after the valid resize, so the comparison covers just the two calls that
    // must do nothing: a width that is not a number, even with a usable height, and an id that is
    // not in the document.
    const model::Document before = f.doc;
    resize_frame_to_viewport(f.doc, f.frame, NAN, 500);  // not finite: nothing
    resize_frame_to_viewport(f.doc, 999, 10, 10);
    EXPECT_TRUE(model::same_saved_content(f.doc, before));
}

TEST(PlayerMechanics, ScrollRangeCountsVisibleScrollingChildrenAndPadding) {
    Fixture f;
    f.at(f.frame).overflow = model::Overflow::vertical;
    model::AutoLayout layout;
    // As the results below show, the second entry is added on the right and the third at the
    // bottom.
    layout.padding = {0, 16, 24, 0};
    f.at(f.frame).layout = layout;
    f.add(f.frame, "body", 0, 1000, 500, 1000);  // ends at 2000, wider than the frame
    const NodeId hidden = f.add(f.frame, "hidden", 0, 5000, 10, 10);
    f.at(hidden).visible = false;
    const NodeId fixed = f.add(f.frame, "fixed", 0, 4000, 10, 10);
    f.at(fixed).scroll_position = model::ScrollPosition::fixed;
    // Down: 2000 + 24 of padding - 800 = 1224. Across, the content is too wide as well, but
    // vertical overflow keeps that axis at 0. Had the hidden or the fixed layer counted, the range
    // would run past 4000.
    EXPECT_EQ(scroll_range(f.doc, f.frame), (geom::Vec2{0, 1224}));
    // A viewport size given by the caller replaces the frame's own: 2024 - 1000 = 1024.
    EXPECT_EQ(scroll_range(f.doc, f.frame, geom::Vec2{375, 1000}), (geom::Vec2{0, 1024}));
    f.at(f.frame).overflow = model::Overflow::both;
    // With both axes open, the width counts too: 500 + 16 - 375 = 141.
    EXPECT_EQ(scroll_range(f.doc, f.frame), (geom::Vec2{141, 1224}));
    f.at(f.frame).overflow = model::Overflow::none;
    EXPECT_EQ(scroll_range(f.doc, f.frame), (geom::Vec2{0, 0}));
    EXPECT_EQ(scroll_range(f.doc, 999), (geom::Vec2{0, 0}));

    // The arguments are x, y, then the largest x and the largest y. Here -5 rises to 0 and 50
    // drops to 20.
    EXPECT_EQ(clamp_scroll_offset(-5, 50, 100, 20), (geom::Vec2{0, 20}));
    // A broken number affects its own axis only: x becomes 0 while y keeps its 5.
    EXPECT_EQ(clamp_scroll_offset(NAN, 5, INFINITY, 20), (geom::Vec2{0, 5}));
}

TEST(PlayerMechanics, ScrollOffsetsMoveChildrenStickyOnesStopAtTheEdge) {
    Fixture f;
    const NodeId header = f.add(f.frame, "header", 0, 0, 375, 50);
    const NodeId bar = f.add(f.frame, "bar", 0, 300, 375, 40);
    const NodeId body = f.add(f.frame, "body", 0, 60, 375, 1000);
    const NodeId fixed = f.add(f.frame, "fixed", 0, 700, 375, 100);
    f.at(header).scroll_position = model::ScrollPosition::sticky;
    f.at(bar).scroll_position = model::ScrollPosition::sticky;
    f.at(fixed).scroll_position = model::ScrollPosition::fixed;
    // A plain child moves by the whole offset: body goes from 60 to 60 - 100 = -40. A sticky one
    // does the same until it would pass the top edge, and then stays at 0: bar starts at 300, so
    // it is at 1 for an offset of 299 and at 0 from 300 on. The header starts at the edge and so
    // never leaves it.
    const struct {
        double offset, header_y, bar_y, body_y;
    } cases[] = {{100, 0, 200, -40}, {299, 0, 1, -239}, {300, 0, 0, -240}, {500, 0, 0, -440}};
    for (const auto& c : cases) {
        const model::Document out = apply_scroll_offsets(f.doc, {{f.frame, {0, c.offset}}});
        EXPECT_EQ(out.nodes.find(header)->transform.f, c.header_y) << c.offset;
        EXPECT_EQ(out.nodes.find(bar)->transform.f, c.bar_y) << c.offset;
        EXPECT_EQ(out.nodes.find(body)->transform.f, c.body_y) << c.offset;
        EXPECT_EQ(out.nodes.find(fixed)->transform.f, 700) << c.offset;
    }
    // A zero or broken offset leaves the document's records shared.
    for (geom::Vec2 offset : {geom::Vec2{0, 0}, geom::Vec2{NAN, 10}}) {
        // In the second case y is a usable 10, yet the broken x discards the whole offset.
        // Comparing what get returns, rather than the values in it, tells a shared record from an
        // equal copy.
        const model::Document out = apply_scroll_offsets(f.doc, {{f.frame, offset}});
        EXPECT_EQ(out.nodes.get(body), f.doc.nodes.get(body));
    }
}

TEST(PlayerMechanics, MomentumSubStepsAndSettling) {
    // The count is 240 for each second of elapsed time, held between 1 and 64: 0.1 s gives 24, and
    // 0.5 s would give 120. The lower bound matters because the elapsed time is divided by this
    // count, as in the sum below.
    EXPECT_EQ(scroll_substeps(0.5), 64);  // 120 capped
    EXPECT_EQ(scroll_substeps(0.1), 24);
    EXPECT_EQ(scroll_substeps(0), 1);
    EXPECT_EQ(scroll_substeps(5), 64);

    // Friction inside the range: the closed form of each sub-step, summed.
    {
        const double dt = 0.1, friction = 4;
        const int n = scroll_substeps(dt);
        double p = 100, v = 500;
        // A is the share of the speed left after one sub-step, here exp(-4 * 0.1 / 24). The
        // distance covered is the integral of the decaying speed, (1 - A) * v / friction, so p has
        // to be updated before v. After 24 sub-steps v is about 335.2 and p about 141.2.
        const double A = std::exp(-friction * dt / n);
        for (int i = 0; i < n; ++i) {
            p += (1 - A) * v / friction;
            v *= A;
        }
        // The arguments are position, velocity, scroll range, elapsed time, friction and whether
        // overscroll is allowed. The range of 10000 is far away, so neither the edges nor the
        // spring take part in the result.
        const ScrollStep s = scroll_momentum_step(100, 500, 10000, dt, friction, true);
        EXPECT_DOUBLE_EQ(s.position, p);
        EXPECT_DOUBLE_EQ(s.velocity, v);
        EXPECT_FALSE(s.settled);
    }

    // Pulled 10 beyond the top, at rest: springs back and snaps to 0 once near and slow.
    for (bool overscroll : {true, false}) {
        ScrollStep s{-10, 0, false};
        int frames = 0;
        double last_distance = 10;
        // The bound of 600 frames, ten seconds at 60 per second, ends the loop even if the spring
        // never settles; the check of settled after it then fails.
        while (!s.settled && frames < 600) {
            const ScrollStep next =
                scroll_momentum_step(s.position, s.velocity, 1000, 1.0 / 60, 5, overscroll);
            if (!next.settled) {
                // The distance has to shrink on every frame, so a spring that swings past the edge
                // and further out on the other side fails here.
                EXPECT_LT(std::abs(next.position), last_distance) << overscroll;
                last_distance = std::abs(next.position);
                // This is the other half of the snapping rule: a step that is both closer than 0.5
                // and slower than 24 has to report itself as settled, so an unsettled one must
                // miss at least one of the two limits.
                EXPECT_TRUE(std::abs(next.position) >= 0.5 || std::abs(next.velocity) >= 24) << overscroll;
            }
            s = next;
            ++frames;
        }
        // The return has to take several frames. Jumping straight to 0 would pass the checks after
        // this one.
        EXPECT_GT(frames, 3) << overscroll;
        EXPECT_TRUE(s.settled);
        EXPECT_EQ(s.position, 0);
        EXPECT_EQ(s.velocity, 0);
    }

    // Without overscroll a fling towards the top stops there.
    const ScrollStep stop = scroll_momentum_step(20, -5000, 1000, 0.25, 2, false);
    EXPECT_EQ(stop, (ScrollStep{0, 0, true}));
    // With it, the fling goes beyond.
    EXPECT_LT(scroll_momentum_step(20, -5000, 1000, 0.25, 2, true).position, 0);

    // Nothing to scroll, or numbers that are not: clamped and settled.
    EXPECT_EQ(scroll_momentum_step(50, 10, 0, 0.1, 4, true), (ScrollStep{0, 0, true}));
    // The range is a usable 30, but a friction of 0 cannot be divided by, so no motion is worked
    // out: the position 50 is clamped to 30 and the speed is dropped.
    EXPECT_EQ(scroll_momentum_step(50, 10, 30, 0.1, 0, true), (ScrollStep{30, 0, true}));
    // A position that is not a number has nothing to be clamped from and becomes 0, the start of
    // the range.
    EXPECT_EQ(scroll_momentum_step(NAN, 10, 30, 0.1, 4, true), (ScrollStep{0, 0, true}));
    EXPECT_EQ(scroll_momentum_step(10, 3, 30, 0.01, 4, true).settled, true);  // slow inside: settled
}

TEST(PlayerMechanics, TransitionPlacements) {
    using model::Direction;
    // Offsets count a full travel as 1. A frame moving in starts one travel away and has 1 - t
    // left: MoveIn to the right at 0.25 gives -0.75. Push keeps the two frames exactly one apart,
    // -0.25 and 0.75. In the slides the other frame covers only 0.3 of a travel: 0.3 * 0.5 = 0.15.
    // Instant ignores t, and a t of 1.5 counts as 1. The outgoing frame is on top only when it is
    // the one that leaves over the other.
    const struct {
        model::Transition transition;
        float t;
        TransitionPlacement want;
    } cases[] = {
        {model::Instant{}, 0.3f, {0, 0, 0, 0, 0, 1, false}},
        {model::Dissolve{}, 0.25f, {0, 0, 1, 0, 0, 0.25f, false}},
        {model::SmartAnimate{}, 1.5f, {0, 0, 1, 0, 0, 1, false}},
        {model::MoveIn{Direction::right}, 0.25f, {0, 0, 1, -0.75f, 0, 1, false}},
        {model::MoveOut{Direction::bottom}, 0.5f, {0, 0.5f, 1, 0, 0, 1, true}},
        {model::Push{Direction::top}, 0.25f, {0, -0.25f, 1, 0, 0.75f, 1, false}},
        {model::SlideIn{Direction::left}, 0.5f, {-0.15f, 0, 1, 0.5f, 0, 1, false}},
        {model::SlideOut{Direction::left}, 0.5f, {-0.5f, 0, 1, 0.15f, 0, 1, true}},
    };
    for (const auto& c : cases) {
        const TransitionPlacement got = transition_placement(c.transition, c.t);
        // The index of the variant is printed on failure to tell which transition of the table
        // went wrong.
        EXPECT_FLOAT_EQ(got.out_x, c.want.out_x) << c.transition.index();
        EXPECT_FLOAT_EQ(got.out_y, c.want.out_y) << c.transition.index();
        EXPECT_FLOAT_EQ(got.out_opacity, c.want.out_opacity) << c.transition.index();
        EXPECT_FLOAT_EQ(got.in_x, c.want.in_x) << c.transition.index();
        EXPECT_FLOAT_EQ(got.in_y, c.want.in_y) << c.transition.index();
        EXPECT_FLOAT_EQ(got.in_opacity, c.want.in_opacity) << c.transition.index();
        EXPECT_EQ(got.out_on_top, c.want.out_on_top) << c.transition.index();
    }
}

TEST(PlayerMechanics, NextTimerSkipsFiredAndTakesTheEarliest) {
    Fixture f;
    const NodeId a = f.add(f.frame, "A", 0, 0, 1, 1);
    const NodeId b = f.add(f.frame, "B", 0, 0, 1, 1);
    const NodeId outside = f.add(f.page, "outside", 0, 0, 1, 1);
    const auto after = [](std::uint32_t ms) { return model::Interaction{model::AfterDelay{ms}, {}}; };
    // The first interaction of A has no delay trigger, yet it takes up index 0, so A's timer is
    // reported as index 1: the index is the place in the whole list, not among the timers.
    f.at(a).interactions = model::InteractionList({model::Interaction{}, after(800)});
    f.at(b).interactions = model::InteractionList({after(500), after(500)});
    // This is the shortest delay in the document, but the layer lies on the page beside the frame,
    // so it must never be chosen.
    f.at(outside).interactions = model::InteractionList({after(10)});
    // The arguments are the timers already fired, the time the frame was entered, the document,
    // the frame and the present time. Delays are in milliseconds and the wait in seconds: 0.5 + 10
    // - 10.2 is about 0.3 s. Of B's two equal timers the one with the lower index comes first.
    EXPECT_EQ(next_timer_due({}, 10, f.doc, f.frame, 10.2), (TimerDue{b, 0, 0.5 + 10 - 10.2}));
    EXPECT_EQ(next_timer_due({{b, 0}}, 10, f.doc, f.frame, 10.2), (TimerDue{b, 1, 0.5 + 10 - 10.2}));
    // An overdue timer is still returned, with a negative wait: 0.8 + 10 - 11 is about -0.2.
    EXPECT_EQ(next_timer_due({{b, 0}, {b, 1}}, 10, f.doc, f.frame, 11), (TimerDue{a, 1, 0.8 + 10 - 11}));
    EXPECT_EQ(next_timer_due({{b, 0}, {b, 1}, {a, 1}}, 10, f.doc, f.frame, 11), std::nullopt);
}

TEST(PlayerMechanics, RenderScaleKeepsTheImageWithinLimits) {
    EXPECT_DOUBLE_EQ(preview_render_scale(8192, {0, 0, 400, 300}, 2), 2);
    // The longest side is kept to the limit less 2: (1026 - 2) / 2048 = 0.5, below the scale of 2
    // asked for.
    EXPECT_DOUBLE_EQ(preview_render_scale(1026, {0, 0, 2048, 100}, 2), 0.5);
    // The side limit is out of reach here, so the pixel count decides: 8192 * 0.5 = 4096 a side,
    // and 4096 * 4096 = 16,777,216 pixels.
    EXPECT_DOUBLE_EQ(preview_render_scale(1 << 20, {0, 0, 8192, 8192}, 4), 0.5);  // 16.7 million pixels
    EXPECT_DOUBLE_EQ(preview_render_scale(8192, {0, 0, 0, 0}, 3), 3);             // sides count as 1
    // A scale that is not a number or is negative ends at the floor of 0.001, so the result stays
    // above zero.
    EXPECT_DOUBLE_EQ(preview_render_scale(8192, {0, 0, 10, 10}, NAN), 0.001);
    EXPECT_DOUBLE_EQ(preview_render_scale(8192, {0, 0, 10, 10}, -1), 0.001);
}

// ---- Smart Animate

struct TwoFrames {
    // Each document counts its own ids, so one number can name unrelated layers in the two. That
    // is why a pair below always gives the outgoing id first, and why ids must be looked up in the
    // document they came from.
    Fixture out, in;
    model::Document& a() { return out.doc; }
    model::Document& b() { return in.doc; }
};

double angle_of(const geom::Affine& m) {
    // The angle is that of the transformed x axis, from -180 to 180 degrees. A half turn can come
    // out with either sign.
    return std::atan2(m.b, m.a) * 180 / std::numbers::pi;
}

// The layers a transition tweens, (outgoing, incoming), in the incoming frame's order.
std::vector<std::pair<NodeId, NodeId>> tweened_pairs(TwoFrames& s) {
    const SmartAnimatePlan plan = plan_smart_animate(s.a(), s.out.frame, s.b(), s.in.frame);
    std::vector<std::pair<NodeId, NodeId>> pairs;
    // Steps of other kinds, such as layers that only fade, are left out. A tween step carries its
    // outgoing layer in from, and its own id is that of the incoming layer.
    for (const SmartAnimatePlan::Step& step : plan.steps)
        if (step.kind == SmartAnimatePlan::StepKind::tween) pairs.emplace_back(step.from->id, step.id);
    return pairs;
}

// One in-between frame from a plan of its own.
model::Document in_between(const model::Document& out_doc, NodeId out_frame, const model::Document& in_doc,
                           NodeId in_frame, double t) {
    SmartAnimatePlan plan = plan_smart_animate(out_doc, out_frame, in_doc, in_frame);
    return smart_animate_at(plan, t);
}

TEST(SmartAnimate, PairsEqualNamePathsInOrder) {
    TwoFrames s;
    const NodeId o1 = s.out.add(s.out.frame, "Dot", 0, 0, 1, 1);
    const NodeId o2 = s.out.add(s.out.frame, "Dot", 5, 0, 1, 1);
    const NodeId og = *model::add_new_node(s.out.doc, s.out.frame, model::Group{}, "G", 0, 0, 1, 1);
    const NodeId ogd = s.out.add(og, "Dot", 0, 0, 1, 1);
    s.out.add(s.out.frame, "Old", 0, 0, 1, 1);
    const NodeId ig = *model::add_new_node(s.in.doc, s.in.frame, model::Group{}, "G", 0, 0, 1, 1);
    const NodeId igd = s.in.add(ig, "Dot", 0, 0, 1, 1);
    const NodeId i1 = s.in.add(s.in.frame, "Dot", 0, 0, 1, 1);
    const NodeId i2 = s.in.add(s.in.frame, "Dot", 0, 0, 1, 1);
    s.in.add(s.in.frame, "Dot", 0, 0, 1, 1);  // a third: unpaired
    s.in.add(s.in.frame, "New", 0, 0, 1, 1);
    using P = std::pair<NodeId, NodeId>;
    // Equal paths pair first with first and second with second, so the third incoming Dot has no
    // partner. The Dot inside G has a path of its own and uses up none of the outer ones. The
    // order differs from the outgoing frame, where G comes last.
    EXPECT_EQ(tweened_pairs(s), (std::vector<P>{{og, ig}, {ogd, igd}, {o1, i1}, {o2, i2}}));
}

// A path is the names layer by layer: the same name under another group, or one name holding what joins
// two names, is another path.
TEST(SmartAnimate, PathsCompareNameByName) {
    TwoFrames s;
    const NodeId oa = *model::add_new_node(s.out.doc, s.out.frame, model::Group{}, "A", 0, 0, 1, 1);
    const NodeId oab = s.out.add(oa, "B", 0, 0, 1, 1);
    const NodeId oc = *model::add_new_node(s.out.doc, s.out.frame, model::Group{}, "C", 0, 0, 1, 1);
    s.out.add(oc, "D", 0, 0, 1, 1);
    // The literal is split in two because a hex escape takes in every hex digit that follows, and
    // B is one: written together it would be read as a single, different character.
    s.in.add(s.in.frame,
             "A\x1f"
             "B",
             0, 0, 1, 1);
    const NodeId ic = *model::add_new_node(s.in.doc, s.in.frame, model::Group{}, "C", 0, 0, 1, 1);
    s.in.add(ic, "B", 0, 0, 1, 1);
    const NodeId ia = *model::add_new_node(s.in.doc, s.in.frame, model::Group{}, "A", 0, 0, 1, 1);
    const NodeId iab = s.in.add(ia, "B", 0, 0, 1, 1);
    using P = std::pair<NodeId, NodeId>;
    // The B under C stays unpaired although the outgoing frame has a B, because that one lies
    // under A.
    EXPECT_EQ(tweened_pairs(s), (std::vector<P>{{oc, ic}, {oa, ia}, {oab, iab}}));
}

// A path is walked 1,024 steps below the frame: a layer deeper than that pairs with nothing.
TEST(SmartAnimate, LayersPairOnlyWithinTheWalkLimit) {
    TwoFrames s;
    std::vector<std::pair<NodeId, NodeId>> chain;
    NodeId o = s.out.frame, i = s.in.frame;
    // Every layer has the same name, so depth alone tells the paths apart. The layer at depth d is
    // stored at chain[d - 1], which makes chain[1023] the last one within the limit; the layer at
    // 1025 is there to be left out.
    for (int depth = 1; depth <= 1025; ++depth) {
        o = *model::add_new_node(s.out.doc, o, model::Group{}, "g", 0, 0, 10, 10);
        i = *model::add_new_node(s.in.doc, i, model::Group{}, "g", 0, 0, 10, 10);
        chain.emplace_back(o, i);
    }
    const std::vector<std::pair<NodeId, NodeId>> pairs = tweened_pairs(s);
    ASSERT_EQ(pairs.size(), 1024u);
    EXPECT_EQ(pairs.back(), chain[1023]);
}

// The incoming layer "Box" at t, a rectangle of the incoming size moving from the outgoing one's place.
model::Node tweened_box(const geom::Affine& out, double out_w, double out_h, const geom::Affine& in,
                        double in_w, double in_h, double t) {
    TwoFrames s;
    const NodeId o = s.out.add(s.out.frame, "Box", 0, 0, out_w, out_h);
    const NodeId i = s.in.add(s.in.frame, "Box", 0, 0, in_w, in_h);
    s.out.at(o).transform = out;
    s.in.at(i).transform = in;
    // The node is returned by value because the in-between document is a temporary that ends with
    // this statement.
    return *in_between(s.a(), s.out.frame, s.b(), s.in.frame, t).nodes.find(i);
}

TEST(SmartAnimate, BoxTransformTurnsTheShortWayAndJumpsWhenMirrored) {
    const auto rotated = [](double degrees) {
        return geom::Affine::rotate(degrees * std::numbers::pi / 180);
    };
    // From 170 to -170 the short way is 20 degrees across the half turn: 180 at the middle and 175
    // at a quarter. Blending the plain numbers would give 0 and 85. The middle is compared by
    // absolute value, since 180 and -180 are the same turn.
    const model::Node half = tweened_box(rotated(170), 10, 10, rotated(-170), 10, 10, 0.5);
    EXPECT_NEAR(std::abs(angle_of(half.transform)), 180, 1e-9);
    const model::Node quarter = tweened_box(rotated(170), 10, 10, rotated(-170), 10, 10, 0.25);
    EXPECT_NEAR(angle_of(quarter.transform), 175, 1e-9);

    // The centre moves straight and the box grows about it.
    const model::Node grow =
        tweened_box(geom::Affine::translate(0, 0), 10, 10, geom::Affine::translate(100, 0), 30, 10, 0.5);
    // The centres are at 5 and 115, so the middle one is at 60. Less half of the new width of 20,
    // the left edge is at 50.
    EXPECT_EQ(grow.width, 20);
    EXPECT_EQ(grow.transform, (geom::Affine{1, 0, 0, 1, 50, 0}));

    // The negative first entry flips the box, and no turn leads from the unflipped to the flipped
    // one. The outgoing transform is therefore held below 0.5 and the incoming one from 0.5 on.
    const geom::Affine mirrored{-1, 0, 0, 1, 10, 0};
    const geom::Affine plain = geom::Affine::translate(40, 0);
    EXPECT_EQ(tweened_box(plain, 10, 10, mirrored, 10, 10, 0.49).transform, plain);
    EXPECT_EQ(tweened_box(plain, 10, 10, mirrored, 10, 10, 0.5).transform, mirrored);
    // The x axis has no length here, so it has no angle to turn from. The box is treated like a
    // mirrored one and keeps the outgoing transform at 0.2.
    const geom::Affine flat{0, 0, 0, 1, 0, 0};
    EXPECT_EQ(tweened_box(flat, 10, 10, plain, 10, 10, 0.2).transform, flat);
}

TEST(SmartAnimate, SolidPaintsBlendOthersStay) {
    const model::Paint red = model::paint_solid({1, 0, 0, 1});
    model::Paint faint_blue = model::paint_solid({0, 0, 1, 1});
    faint_blue.opacity = 0.5f;
    model::Paint gradient;
    gradient.kind = model::Gradient{};
    // The fills are returned by value, as the deduced return type is not a reference, so they
    // outlive the temporary document they are read from.
    const auto tweened_fills = [](std::vector<model::Paint> out, std::vector<model::Paint> in, double t) {
        TwoFrames s;
        const NodeId o = s.out.add(s.out.frame, "Box", 0, 0, 10, 10);
        const NodeId i = s.in.add(s.in.frame, "Box", 0, 0, 10, 10);
        s.out.at(o).fills = std::move(out);
        s.in.at(i).fills = std::move(in);
        return in_between(s.a(), s.out.frame, s.b(), s.in.frame, t).nodes.find(i)->fills;
    };
    // The lists are matched by index and the incoming one sets the length. The first pair blends
    // both colour and paint opacity, (1 + 0.5) / 2 = 0.75; the second has a solid against a
    // gradient, so the incoming paint is taken as it is.
    const std::vector<model::Paint> in = tweened_fills({red, red}, {faint_blue, gradient, red}, 0.5);
    ASSERT_EQ(in.size(), 3u);
    EXPECT_EQ(model::paint_get<model::SolidPaint>(in[0].kind).color, (model::Color{0.5f, 0, 0.5f, 1}));
    EXPECT_FLOAT_EQ(in[0].opacity, 0.75f);
    EXPECT_EQ(in[1], gradient);
    EXPECT_EQ(in[2], red);  // past the shorter list

    const std::vector<model::Paint> wild = tweened_fills({model::paint_solid({NAN, 3, -2, 1})},
                                                         {model::paint_solid({0.5f, 0.5f, 0.5f, 1})}, 0.25);
    // The limits apply to the blended colour, not to the inputs: 3 * 0.75 + 0.5 * 0.25 = 2.375
    // becomes 1, whereas limiting 3 to 1 first would give 0.875. A channel that is not a number
    // ends at 0.
    EXPECT_EQ(model::paint_get<model::SolidPaint>(wild[0].kind).color, (model::Color{0, 1, 0, 1}));
}

TEST(SmartAnimate, InBetweenFrameMovesFadesAndEndsAtTheIncomingDocument) {
    TwoFrames s;
    const NodeId o_box = s.out.add(s.out.frame, "Box", 0, 0, 100, 50);
    s.out.at(o_box).fills = {model::paint_solid({1, 0, 0, 1})};
    s.out.at(o_box).opacity = 0.2f;
    s.out.at(o_box).corners.radii = {0, 0, 0, 0};
    const NodeId o_old = s.out.add(s.out.frame, "Old name", 30, 40, 10, 10);
    const NodeId o_group = *model::add_new_node(s.out.doc, s.out.frame, model::Group{}, "G", 200, 0, 10, 10);
    s.out.add(o_group, "Kept", 0, 0, 10, 10);
    const NodeId o_gone = s.out.add(o_group, "Gone", 5, 6, 4, 4);
    s.out.at(o_gone).opacity = 0.8f;

    const NodeId i_box = s.in.add(s.in.frame, "Box", 100, 200, 200, 50);
    s.in.at(i_box).fills = {model::paint_solid({0, 0, 1, 1})};
    s.in.at(i_box).corners.radii = {8, 8, 8, 8};
    const NodeId i_new =
        *model::add_new_node(s.in.doc, s.in.frame, model::Group{}, "New name", 30, 40, 10, 10);
    const NodeId i_new_child = s.in.add(i_new, "Child", 0, 0, 5, 5);
    const NodeId i_group = *model::add_new_node(s.in.doc, s.in.frame, model::Group{}, "G", 250, 0, 10, 10);
    const NodeId i_kept = s.in.add(i_group, "Kept", 0, 0, 10, 10);

    // Building the layers may have left ids in this set. Emptying it makes the checks below show
    // only what the in-between frame wrote.
    s.b().touched.clear();
    const model::Document mid = in_between(s.a(), s.out.frame, s.b(), s.in.frame, 0.5);
    // Every layer written is recorded as changed, so that caches of the document see the in-between.
    for (NodeId id : {i_box, i_new, i_group, i_kept})
        EXPECT_TRUE(mid.touched.contains(id)) << id;
    // The writes go to the returned document, and the incoming one passed in stays unmarked.
    EXPECT_FALSE(s.b().touched.contains(i_box));
    const model::Node& box = *mid.nodes.find(i_box);
    EXPECT_EQ(box.width, 150);
    EXPECT_EQ(box.height, 50);
    // Centre from (50, 25) to (200, 225): (125, 125), less half the in-between size.
    EXPECT_EQ(box.transform, (geom::Affine{1, 0, 0, 1, 50, 100}));
    // Halfway between 0.2 and the incoming layer's full opacity: (0.2 + 1) / 2 = 0.6.
    EXPECT_FLOAT_EQ(box.opacity, 0.6f);
    EXPECT_EQ(box.corners.radii, (std::array<double, 4>{4, 4, 4, 4}));
    EXPECT_EQ(model::paint_solid_color(box.fills[0]), (model::Color{0.5f, 0, 0.5f, 1}));

    // A renamed layer fades in (its child does not fade again) while the old one fades out.
    EXPECT_FLOAT_EQ(mid.nodes.find(i_new)->opacity, 0.5f);
    // The opacity of a group already applies to what is inside it, so fading the child too would
    // show it at 0.25 instead of 0.5.
    EXPECT_FLOAT_EQ(mid.nodes.find(i_new_child)->opacity, 1);
    const model::Node& frame = *mid.nodes.find(s.in.frame);
    const model::Node& group = *mid.nodes.find(i_group);
    // Three incoming layers and the fading copy of the old one.
    ASSERT_EQ(frame.children.size(), 4u);
    const model::Node& old = *mid.nodes.find(frame.children[1]);  // its index in the outgoing frame
    EXPECT_EQ(old.name, "Old name");
    EXPECT_FLOAT_EQ(old.opacity, 0.5f);
    EXPECT_EQ(old.transform, (geom::Affine{1, 0, 0, 1, 30, 40}));
    // A layer gone from a paired group stays in the group's partner with its own place.
    ASSERT_EQ(group.children.size(), 2u);
    EXPECT_EQ(group.children[0], i_kept);
    const model::Node& gone = *mid.nodes.find(group.children[1]);
    EXPECT_EQ(gone.name, "Gone");
    // The fade multiplies the layer's own opacity: 0.8 * (1 - 0.5) = 0.4.
    EXPECT_FLOAT_EQ(gone.opacity, 0.4f);
    EXPECT_EQ(gone.transform, (geom::Affine{1, 0, 0, 1, 5, 6}));
    EXPECT_EQ(group.transform, (geom::Affine{1, 0, 0, 1, 225, 0}));
    // The kept layer, relative to its moving parent, stays put.
    EXPECT_EQ(mid.nodes.find(i_kept)->transform, (geom::Affine{1, 0, 0, 1, 0, 0}));
    (void)o_old;

    const model::Document start = in_between(s.a(), s.out.frame, s.b(), s.in.frame, 0);
    EXPECT_EQ(start.nodes.find(i_box)->transform, (geom::Affine{1, 0, 0, 1, 0, 0}));
    EXPECT_FLOAT_EQ(start.nodes.find(i_new)->opacity, 0);

    // A time that is not a number counts as the end, so a broken clock shows the finished frame.
    for (double t : {1.0, double(NAN)}) {
        const model::Document end = in_between(s.a(), s.out.frame, s.b(), s.in.frame, t);
        EXPECT_TRUE(model::same_saved_content(end, s.b()));
        // At the end nothing is blended: the very record of the incoming document is shared, not
        // rewritten with equal values.
        EXPECT_EQ(end.nodes.get(i_box), s.b().nodes.get(i_box));
    }
}

TEST(SmartAnimate, ALayerOutsideAPairedContainerFadesOutUnderTheFrame) {
    TwoFrames s;
    // The outgoing parent pairs with a rectangle-kind layer that cannot hold children: the fading copy
    // goes under the incoming frame, placed as it was relative to the outgoing frame.
    const NodeId o_parent = *model::add_new_node(s.out.doc, s.out.frame, model::Group{}, "P", 50, 60, 10, 10);
    s.out.add(o_parent, "Only here", 5, 5, 2, 2);
    // Pairing goes by name and not by kind, so this rectangle is the partner of the group P.
    s.in.add(s.in.frame, "P", 0, 0, 10, 10);
    const model::Document mid = in_between(s.a(), s.out.frame, s.b(), s.in.frame, 0.25);
    const model::Node& frame = *mid.nodes.find(s.in.frame);
    ASSERT_EQ(frame.children.size(), 2u);
    const model::Node& copy = *mid.nodes.find(frame.children[0]);
    EXPECT_EQ(copy.name, "Only here");
    // The parent's place is added because the copy no longer sits inside it: 50 + 5 = 55 and 60 +
    // 5 = 65.
    EXPECT_EQ(copy.transform, (geom::Affine{1, 0, 0, 1, 55, 65}));
    EXPECT_FLOAT_EQ(copy.opacity, 0.75f);
}

// Random layers for two frames: a few names, so that layers pair, repeat and go unpaired; containers
// nested, turned, mirrored, flattened and scaled boxes; solid and gradient paints.
void add_random_layers(std::mt19937& rng, model::Document& d, NodeId parent, int depth) {
    std::uniform_real_distribution<double> unit(0, 1);
    const auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
    static const char* const kNames[] = {"A", "B", "C", "D", "E"};
    const int count = 1 + pick(depth == 0 ? 6 : 3);
    for (int k = 0; k < count; ++k) {
        // From depth 2 on only rectangles are made, which is what ends the recursion.
        const int kind = depth < 2 ? pick(3) : 0;
        // About one box in six has no width, which gives the tween a size it cannot scale from.
        const double w = pick(6) == 0 ? 0 : 1 + unit(rng) * 200, h = 1 + unit(rng) * 100;
        const char* name = kNames[pick(5)];
        const NodeId id = kind == 0   ? *model::add_new_node(d, parent, model::Rectangle{}, name, 0, 0, w, h)
                          : kind == 1 ? *model::add_new_node(d, parent, model::Group{}, name, 0, 0, w, h)
                                      : *model::add_new_node(d, parent, model::Frame{}, name, 0, 0, w, h);
        model::Node& n = *model::node_mut(d, id);
        const double angle = (unit(rng) * 2 - 1) * std::numbers::pi;
        const double sx = 0.5 + unit(rng) * 1.5, sy = (pick(4) == 0 ? -1 : 1) * (0.5 + unit(rng));
        // The columns are the turned x and y axes, scaled by sx and sy. About one sy in four is
        // negative, which mirrors the box.
        n.transform = geom::Affine{sx * std::cos(angle), sx * std::sin(angle), -sy * std::sin(angle),
                                   sy * std::cos(angle), unit(rng) * 300,      unit(rng) * 600};
        n.opacity = static_cast<float>(unit(rng));
        for (double& r : n.corners.radii)
            r = unit(rng) * 20;
        const auto colour = [&] {
            return model::Color{static_cast<float>(unit(rng)), static_cast<float>(unit(rng)),
                                static_cast<float>(unit(rng)), static_cast<float>(unit(rng))};
        };
        model::Paint gradient;
        gradient.kind = model::Gradient{};
        n.fills = {pick(3) == 0 ? gradient : model::paint_solid(colour()), model::paint_solid(colour())};
        n.fills[0].opacity = static_cast<float>(unit(rng));
        if (pick(2) == 0) n.strokes = {model::paint_solid(colour())};
        if (kind != 0) add_random_layers(rng, d, id, depth + 1);
    }
}

// The plan made once gives, for every t, the very document a plan made for that frame alone gives: same
// layers, same fading copies under the same ids, same changed ids; and frames still held are not written
// by the frames after them.
TEST(SmartAnimate, APlanKeptAcrossFramesEqualsAFreshPlanForEach) {
    // The seed settles every random choice of a round, so a failing round can be repeated from the
    // number in the trace.
    for (unsigned seed = 0; seed < 60; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        TwoFrames s;
        // A prototype's frames mostly share one document: every third case animates within one.
        const bool one_document = seed % 3 == 0;
        // This has to be a reference: when both frames share one document, the layers added to the
        // incoming frame must land in the same document that the plan reads as outgoing.
        model::Document& in_doc = one_document ? s.a() : s.b();
        const NodeId in_frame =
            one_document ? *model::add_new_node(s.a(), s.out.page, model::Frame{}, "F2", 500, 0, 375, 800)
                         : s.in.frame;
        model::node_mut(s.a(), s.out.frame)->fills = {model::paint_solid({1, 1, 1, 1})};
        add_random_layers(rng, s.a(), s.out.frame, 0);
        add_random_layers(rng, in_doc, in_frame, 0);
        if (seed % 5 == 0) model::node_mut(in_doc, in_frame)->fills = {model::paint_solid({0, 0, 0, 1})};
        // Cleared after the last layer is built and before the plan is made, so that the changed
        // ids compared below come from the animation alone.
        in_doc.touched.clear();
        SmartAnimatePlan plan = plan_smart_animate(s.a(), s.out.frame, in_doc, in_frame);
        std::uniform_real_distribution<double> unit(0, 1);
        std::vector<std::pair<model::Document, model::Document>> held;  // every other frame
        int k = 0;
        // The times run backwards, go beyond both ends and return to the middle after the end was
        // reached, so anything the plan keeps from one call to the next would show as a
        // difference.
        for (double t : {0.0, 0.5, 0.4999, 1.0, -0.25, 1.5, double(NAN), unit(rng), unit(rng), unit(rng)}) {
            SCOPED_TRACE(t);
            model::Document direct = in_between(s.a(), s.out.frame, in_doc, in_frame, t);
            model::Document planned = smart_animate_at(plan, t);
            EXPECT_TRUE(model::same_saved_content(planned, direct));
            EXPECT_EQ(planned.touched.to_vector(), direct.touched.to_vector());
            // Fading copies take new ids, so an equal counter shows that the reused plan did not
            // go on numbering from its earlier frames.
            EXPECT_EQ(planned.next_id, direct.next_id);
            // Moving comes after the comparisons, since it empties both documents. The frames not
            // held end here, so the plan meets both kinds: results still in use and results
            // already gone.
            if (++k % 2 == 0) held.emplace_back(std::move(planned), std::move(direct));
        }
        for (const auto& [planned, direct] : held)
            EXPECT_TRUE(model::same_saved_content(planned, direct));
    }
    // Frames that are not there give the incoming document.
    TwoFrames s;
    // The id 999 is not in the outgoing document. With no frame to start from, even the middle of
    // the animation is simply the incoming document.
    SmartAnimatePlan plan = plan_smart_animate(s.a(), 999, s.b(), s.in.frame);
    EXPECT_TRUE(model::same_saved_content(smart_animate_at(plan, 0.5), s.b()));
}

}  // namespace
}  // namespace brendosta::ui
