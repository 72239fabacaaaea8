/*
 * Plays pointer, wheel and key input through player_frame_update one frame at a time and checks
 * what the player does with it. The harness owns the document, the player state and the clock; a
 * test edits the document first, since start() hands the player a copy. Each step computes the
 * layout from the current state, runs one update and then moves the clock on by 1/60 s. A gesture
 * is therefore a series of steps, and the time the last update saw is now - 1/60. The final test
 * calls the hit-testing functions directly on the document.
 */
#include "ui/player/player_step.h"

#include <gtest/gtest.h>

#include <cmath>

#include "model/tree.h"
#include "ui/player/player_actions.h"

namespace brendosta::ui {
namespace {

using model::NodeId;

model::Action act(model::ActionKind kind) {
    return model::Action{std::move(kind)};
}

// Builds an interaction with a single action; the delay and whatever else is not set here keep
// their defaults, and tests change them afterwards.
model::Interaction on(model::Trigger trigger, model::ActionKind action,
                      model::Transition t = model::Instant{}) {
    model::Interaction i;
    i.trigger = std::move(trigger);
    i.actions = {act(std::move(action))};
    i.transition = t;
    return i;
}

// Three screens side by side on a page without a device, and an overlay frame. The harness shows the
// current screen at scale 1 with its top-left at the screen's (0, 0).
struct Harness {
    model::Document doc = model::new_document("D");
    NodeId page = model::add_page(doc, "Page 1");
    NodeId a = *model::add_new_node(doc, page, model::Frame{}, "A", 0, 0, 400, 800);
    NodeId b = *model::add_new_node(doc, page, model::Frame{}, "B", 500, 0, 400, 800);
    NodeId c = *model::add_new_node(doc, page, model::Frame{}, "C", 1000, 0, 400, 800);
    NodeId menu = *model::add_new_node(doc, page, model::Frame{}, "Menu", 1500, 0, 200, 300);
    NodeId button = *model::add_new_node(doc, a, model::Rectangle{}, "Button", 10, 10, 100, 40);
    PlayerState p;
    ScreenBox area{0, 0, 400, 800};
    double now = 1;

    // Has to be called before start(): the player works on the snapshot taken there and does not
    // see later additions.
    void add(NodeId layer, model::Interaction i) {
        model::node_mut(doc, layer)->interactions.push_back(std::move(i));
    }
    void start(NodeId frame) {
        p = new_player_state(frame);
        sync_player_document(p, std::make_shared<const model::Document>(doc), now);
    }
    // Computed anew for every step, because the previous one may have changed the frame, the scale
    // or the pan. It takes for granted that the current frame can be laid out.
    PresentLayout layout() {
        ScreenBox given = area;
        return *present_layout(p, given, 0, false);
    }
    PlayerStepResult step(PlayerInput in, bool compact = false) {
        const PresentLayout l = layout();
        PlayerStepResult r = player_frame_update(p, in, l, true, true, compact, now);
        // The clock moves after the update, so tests comparing a time set by the last update
        // subtract 1/60 again.
        now += 1.0 / 60;
        return r;
    }
    static PlayerInput at(double x, double y) {
        PlayerInput in;
        in.pointer = geom::Vec2{x, y};
        return in;
    }
    void press(double x, double y) {
        PlayerInput in = at(x, y);
        // On the frame of the press the button counts as both pressed and held; later frames of a
        // drag set held alone.
        in.primary_pressed = in.primary_held = true;
        step(in);
    }
    void hold(double x, double y) {
        PlayerInput in = at(x, y);
        in.primary_held = true;
        step(in);
    }
    void release(double x, double y) {
        PlayerInput in = at(x, y);
        in.primary_released = true;
        step(in);
    }
    void click(double x, double y) {
        press(x, y);
        release(x, y);
    }
    // The input carries no pointer position, so for the player the pointer is outside the window
    // during a key step.
    PlayerStepResult key(std::string name, bool ctrl = false, bool shift = false, bool compact = false) {
        PlayerInput in;
        PlayerKeyEvent e;
        e.key = std::move(name);
        e.ctrl = ctrl;
        e.shift = shift;
        in.keys = {e};
        return step(in, compact);
    }
    // A negative dy scrolls towards the end: -50 raises the offset by 50.
    PlayerStepResult wheel(double x, double y, double dy) {
        PlayerInput in = at(x, y);
        in.wheel = {0, dy};
        return step(in);
    }
};

TEST(PlayerStep, MouseUpRunsBeforeClick) {
    struct Case {
        bool up_acts;
        bool moved;
        // Node ids exist only once a harness has been built, so a case names the member and the
        // test reads it from its own harness later.
        NodeId Harness::*expected;
    };
    const Case cases[] = {
        {true, false, &Harness::b},   // the mouse-up navigates: no click
        {false, false, &Harness::c},  // the mouse-up does nothing: the click runs
        {false, true, &Harness::a},   // moved more than 6 px: no click
    };
    for (const Case& c : cases) {
        Harness h;
        h.add(h.button, on(model::OnClick{}, model::Navigate{h.c}));
        // When the mouse-up is meant to do nothing it navigates to A, the frame already on show,
        // which leaves the click free to run.
        h.add(h.button, on(model::MouseUp{}, model::Navigate{c.up_acts ? h.b : h.a}));
        h.start(h.a);
        h.press(20, 20);
        // Moves 7 px, just over the limit of 6. The release is back at the starting point, so it
        // is the movement on the way that rules out the click.
        if (c.moved) h.hold(20, 27);
        h.release(20, 20);
        EXPECT_EQ(h.p.current, h.*c.expected) << c.up_acts << c.moved;
        EXPECT_FALSE(h.p.pressed);
    }
}

TEST(PlayerStep, OnlyTheInnerOfNestedHotspotsRuns) {
    Harness h;
    const NodeId card = *model::add_new_node(h.doc, h.a, model::Frame{}, "Card", 0, 100, 300, 300);
    const NodeId inner = *model::add_new_node(h.doc, card, model::Rectangle{}, "Inner", 10, 10, 50, 50);
    h.add(card, on(model::OnClick{}, model::Navigate{h.b}));
    h.add(inner, on(model::OnClick{}, model::Navigate{h.a}));  // the frame on show: does nothing
    h.start(h.a);
    // The point lies in both boxes: the card covers y 100 to 400, and the inner layer, at 10, 10
    // inside it, covers 10 to 60 by 110 to 160. The card's navigation to B must not step in when
    // the inner action has no effect.
    h.click(20, 120);
    EXPECT_EQ(h.p.current, h.a);
    EXPECT_NEAR(h.p.hotspot_flash_until, h.now - 1.0 / 60 + 0.5, 1e-9) << "a click that did nothing flashes";
    // This point is inside the card but outside the inner layer, so now the card's own click runs.
    h.click(200, 300);
    EXPECT_EQ(h.p.current, h.b);
}

TEST(PlayerStep, AClickOnNothingFlashesTheHints) {
    Harness h;
    h.start(h.a);
    h.click(300, 700);
    EXPECT_NEAR(h.p.hotspot_flash_until, h.now - 1.0 / 60 + 0.5, 1e-9);
    // Cleared so that a flash set by the second click could be told apart from the first one.
    h.p.hotspot_flash_until = 0;
    h.p.hotspot_hints = false;
    h.click(300, 700);
    EXPECT_EQ(h.p.hotspot_flash_until, 0);
}

TEST(PlayerStep, AClickOnAWidgetTargetIsQueuedForItsPlugin) {
    Harness h;
    const NodeId widget = *model::add_new_node(h.doc, h.a, model::Frame{}, "Widget", 100, 200, 120, 40);
    const NodeId ok = *model::add_new_node(h.doc, widget, model::Rectangle{}, "OK", 10, 5, 50, 20);
    auto mark = [&](NodeId id, const char* key, const char* value) {
        model::Node* n = model::node_mut(h.doc, id);
        // The map is copied, extended and put back as a whole, so entries already on the layer are
        // kept.
        std::map<std::string, std::string> data = *n->plugin_data;
        data[key] = value;
        n->plugin_data = std::move(data);
    };
    mark(widget, "brendosta.widget", "t.widget");
    mark(ok, "brendosta.widget.target", "ok");
    h.start(h.a);
    // The target covers 110 to 160 by 205 to 225 on the screen, its place in the widget added to
    // the widget's own.
    h.click(120, 210);
    ASSERT_EQ(h.p.widget_clicks.size(), 1u);
    // The queue holds the widget's frame and the target's name, not the id of the layer that was
    // hit.
    EXPECT_EQ(h.p.widget_clicks[0], (std::pair<NodeId, std::string>{widget, "ok"}));
    EXPECT_EQ(h.p.hotspot_flash_until, 0) << "a click the widget takes does not flash the hints";
    h.click(200, 230);  // inside the widget, outside its target
    EXPECT_EQ(h.p.widget_clicks.size(), 1u);

    // Without the plug-in the click fails with its reason, and the queue is emptied either way.
    const engine::Session none = engine::session_with_document(model::Document(h.doc));
    const std::optional<std::string> failed = run_widget_clicks(h.p, none);
    ASSERT_TRUE(failed);
    EXPECT_NE(failed->find("no plugin `t.widget` is installed"), std::string::npos) << *failed;
    EXPECT_TRUE(h.p.widget_clicks.empty());
}

TEST(PlayerStep, APressOutsideTheTopOverlay) {
    for (bool closes : {true, false}) {
        Harness h;
        h.add(h.button, on(model::MouseDown{}, model::Navigate{h.b}));
        h.start(h.a);
        // The 200 by 300 menu at the bottom right covers 200 to 400 by 500 to 800, well away from
        // the button pressed below.
        model::OpenOverlay open{h.menu, model::OverlayPosition::bottomRight, closes};
        RunParams r;
        r.source = h.button;
        ASSERT_TRUE(perform_proto_action(h.p, act(open), r));
        h.press(20, 20);  // on the button, outside the overlay at the bottom right
        EXPECT_EQ(h.p.overlays.empty(), closes);
        EXPECT_EQ(h.p.current, h.a) << "no mouse-down runs";
        // Checks the closing case alone: there the press is used up by closing the overlay and
        // must not begin a click or a drag.
        EXPECT_FALSE(h.p.pressed && closes);
    }
}

TEST(PlayerStep, ADiagonalDragCountsBothWaysAndTheFirstMatchWins) {
    Harness h;
    h.add(h.button, on(model::OnDrag{}, model::Navigate{h.b}, model::Push{model::Direction::right}));
    h.add(h.button, on(model::OnDrag{}, model::Navigate{h.c}, model::Push{model::Direction::left}));
    h.add(h.button, on(model::OnDrag{}, model::Navigate{h.menu}, model::Push{model::Direction::top}));
    h.start(h.a);
    h.press(50, 30);
    // Moves 7 px left and 7 px up, so both the left and the top interaction match. The left one
    // was added earlier and wins; the right one comes first in the list but does not match.
    h.hold(43, 23);
    EXPECT_EQ(h.p.current, h.c);
    ASSERT_TRUE(h.p.transition);
    EXPECT_TRUE(h.p.transition->drag_driven);
    EXPECT_EQ(h.p.transition->drag_axis[0], -1);
    EXPECT_EQ(h.p.transition->drag_axis[1], 0);
    // The press has become a drag, so letting go later cannot count as a click as well.
    EXPECT_FALSE(h.p.pressed);
    // The transition follows the pointer: half the screen's width is half way.
    h.hold(50 - 200, 30);
    // Progress is read as elapsed time over duration at the time of the last step. The pointer is
    // 200 px from the press on a 400 px wide screen, hence 0.5.
    EXPECT_NEAR((h.now - 1.0 / 60 - h.p.transition->started_at) / h.p.transition->duration, 0.5, 1e-9);
    h.release(50 - 200, 30);
    // After the release the transition may be over or run on by the clock, but it no longer
    // follows the pointer.
    EXPECT_FALSE(h.p.transition && h.p.transition->drag_driven);
}

TEST(PlayerStep, BuiltInKeys) {
    Harness h;
    h.start(h.a);
    h.key("Space", true);
    EXPECT_EQ(h.p.current, h.a) << "with Ctrl, Space does nothing";
    // Unlike Space, the arrow still works with Ctrl held.
    const PlayerStepResult r = h.key("Right", true);
    EXPECT_EQ(h.p.current, h.b);
    EXPECT_EQ(r.consumed_keys, std::vector<std::string>{"Right"});
    h.key("N");
    EXPECT_EQ(h.p.current, h.c);
    h.key("Right");
    EXPECT_EQ(h.p.current, h.menu);
    h.key("Left");
    EXPECT_EQ(h.p.current, h.c);
    // Right, N, Right and Left have added one entry each: Left moves to the previous frame as a
    // new navigation and does not take an entry off the history.
    EXPECT_EQ(h.p.history.size(), 4u);
    h.key("R");
    EXPECT_EQ(h.p.current, h.a);
    EXPECT_TRUE(h.p.history.empty());

    h.key("Z", false, false, true);
    EXPECT_EQ(h.p.scale_mode, ScaleMode::fit) << "not in the compact preview";
    // Four presses go once round the scale modes and end at fit, where they began.
    for (ScaleMode next : {ScaleMode::fitWidth, ScaleMode::fill, ScaleMode::actual, ScaleMode::fit}) {
        h.key("Z");
        EXPECT_EQ(h.p.scale_mode, next);
    }
}

TEST(PlayerStep, KeyTriggersNeedTheirExactModifiers) {
    struct Case {
        bool ctrl, shift, fires;
    };
    // The trigger asks for Shift alone: no modifier is too few, and Ctrl with Shift is too many.
    for (const Case& c : {Case{false, false, false}, Case{true, true, false}, Case{false, true, true}}) {
        Harness h;
        h.add(h.button, on(model::KeyPress{"Shift+K"}, model::Navigate{h.c}));
        h.start(h.a);
        const PlayerStepResult r = h.key("K", c.ctrl, c.shift);
        EXPECT_EQ(h.p.current, c.fires ? h.c : h.a) << c.ctrl << c.shift;
        // A key is reported as consumed only when it fired, so the caller can still use the
        // others.
        EXPECT_EQ(r.consumed_keys.size(), c.fires ? 1u : 0u);
    }
    Harness h;
    h.add(h.button, on(model::KeyPress{"Gamepad A"}, model::Navigate{h.b}));
    h.start(h.a);
    // Names put here are handled by the next step even though its input has no key events, and the
    // list is emptied by it.
    h.p.pending_keys = {"Gamepad A"};
    h.step({});
    EXPECT_EQ(h.p.current, h.b);
    EXPECT_TRUE(h.p.pending_keys.empty());
}

TEST(PlayerStep, ADelayedEnterFiresOnlyWhileItsScreenIsOnTop) {
    Harness h;
    model::Interaction enter = on(model::MouseEnter{}, model::OpenOverlay{h.menu});
    enter.delay_ms = 300;
    h.add(h.button, enter);
    h.start(h.a);
    h.step(Harness::at(20, 20));
    ASSERT_EQ(h.p.waiting.size(), 1u);
    // The button's box is stored while the action waits, so that the overlay can be given its
    // opener when it finally opens.
    EXPECT_EQ(h.p.waiting[0].rect, (ScreenBox{10, 10, 110, 50}));
    // Sets the clock to exactly the due time, which already counts as due.
    h.now = h.p.waiting[0].due;
    h.step(Harness::at(20, 20));
    ASSERT_EQ(h.p.overlays.size(), 1u);
    EXPECT_EQ(h.p.overlays[0].opener, (ScreenBox{10, 10, 110, 50}));

    // Another frame on top before it is due drops it.
    Harness g;
    g.add(g.button, enter);
    g.start(g.a);
    g.step(Harness::at(20, 20));
    RunParams r;
    r.source = g.button;
    ASSERT_TRUE(perform_proto_action(g.p, act(model::OpenOverlay{g.c}), r));
    // One second is well past the 0.3 s delay, so the entry is gone because C is on top and not
    // because it is still too early.
    g.now += 1;
    g.step(Harness::at(20, 20));
    EXPECT_TRUE(g.p.waiting.empty());
    ASSERT_EQ(g.p.overlays.size(), 1u);
    EXPECT_EQ(g.p.overlays[0].frame, g.c);
}

TEST(PlayerStep, LeavingAHoverReturnsToWhereItStarted) {
    Harness h;
    // The corner placement keeps the menu clear of the pointer at 20, 20, so the button stays
    // hovered after it opens.
    h.add(h.button, on(model::OnHover{}, model::OpenOverlay{h.menu, model::OverlayPosition::bottomRight}));
    h.start(h.a);
    h.step(Harness::at(20, 20));
    ASSERT_EQ(h.p.overlays.size(), 1u);
    ASSERT_TRUE(h.p.hover_revert);
    h.step(Harness::at(20, 20));
    EXPECT_EQ(h.p.overlays.size(), 1u) << "still hovering";
    h.step(PlayerInput{});  // the pointer left the window
    EXPECT_TRUE(h.p.overlays.empty());
    EXPECT_FALSE(h.p.hover_revert);
}

TEST(PlayerStep, AfterDelayRunsOncePerShowing) {
    Harness h;
    h.add(h.a, on(model::AfterDelay{500}, model::OpenOverlay{h.menu}));
    h.start(h.a);
    h.step({});
    EXPECT_TRUE(h.p.overlays.empty());
    // The screen was shown at 1, so the delay of 500 ms ends exactly here.
    h.now = 1.5;
    h.step({});
    EXPECT_EQ(h.p.overlays.size(), 1u);
    // Removes the overlay by hand, so a second run for the same showing would be seen at time 3.
    h.p.overlays.clear();
    h.now = 3;
    h.step({});
    EXPECT_TRUE(h.p.overlays.empty());
}

// B scrolls a list 1200 down and holds a 300-high frame near its top that scrolls 300.
struct ScrollHarness : Harness {
    NodeId inner = *model::add_new_node(doc, b, model::Frame{}, "Inner", 0, 0, 400, 300);
    ScrollHarness() {
        model::node_mut(doc, b)->overflow = model::Overflow::vertical;
        model::node_mut(doc, inner)->overflow = model::Overflow::vertical;
        model::add_new_node(doc, b, model::Rectangle{}, "Tall", 0, 0, 400, 2000);
        model::add_new_node(doc, inner, model::Rectangle{}, "Rows", 0, 0, 400, 600);
        // Comes last, because the player copies the document and would miss layers or overflow
        // settings added afterwards.
        start(b);
    }
};

TEST(PlayerScrolling, TheWheelMovesTheInnermostFrameThatCanStillMove) {
    ScrollHarness h;
    h.p.scale_mode = ScaleMode::actual;
    h.area = {0, 0, 400, 400};  // the frame overflows the view by 400
    // Puts Inner at the end of its 300 range. The pointer is over it, but the wheel has to pass on
    // to B around it.
    set_player_scroll(h.p, ScrollTarget{h.inner}, 0, 300);
    h.wheel(100, 100, -50);
    EXPECT_EQ(player_scroll_offset(h.p, ScrollTarget{h.b}), (geom::Vec2{0, 50}));
    ASSERT_TRUE(h.p.wheel_momentum);
    EXPECT_EQ(h.p.wheel_momentum->target, ScrollTarget{h.b});

    // With Inner and B both at their ends, what is left to move is the pan of the view, which has
    // 800 - 400 = 400.
    set_player_scroll(h.p, ScrollTarget{h.b}, 0, 1200);
    h.wheel(100, 100, -50);
    EXPECT_EQ(player_scroll_offset(h.p, ScrollTarget{}), (geom::Vec2{0, 50})) << "then the view pans";

    // Now the pan is at its end as well, so the wheel moves nothing and leaves no momentum behind.
    set_player_scroll(h.p, ScrollTarget{}, 0, 400);
    h.wheel(100, 100, -50);
    EXPECT_EQ(player_scroll_offset(h.p, ScrollTarget{}), (geom::Vec2{0, 400}));
    EXPECT_FALSE(h.p.wheel_momentum);
    h.step(Harness::at(100, 100));
    EXPECT_FALSE(h.p.fling) << "hitting the end starts no fling";
}

TEST(PlayerScrolling, AWheelThatStopsFastFlings) {
    ScrollHarness h;
    // The point is below Inner, which ends at 300, so B takes the wheel.
    h.wheel(100, 500, -30);
    h.wheel(100, 500, -30);
    ASSERT_TRUE(h.p.wheel_momentum);
    // A step without wheel input is what turns the momentum into a fling.
    h.step(Harness::at(100, 500));
    ASSERT_TRUE(h.p.fling);
    EXPECT_EQ(h.p.fling->decay_rate, 8.0);
    EXPECT_FALSE(h.p.fling->bounce);
    EXPECT_GT(h.p.fling->velocity.y, 40);
    h.press(100, 500);
    EXPECT_FALSE(h.p.fling) << "a press inside the range stops it";
}

TEST(PlayerScrolling, DraggingBeyondTheTopRubberBands) {
    ScrollHarness h;
    h.press(100, 500);
    // 7 px is just enough to turn the press into a drag.
    h.hold(100, 507);
    ASSERT_TRUE(h.p.drag_scroll);
    EXPECT_EQ(h.p.drag_scroll->target, ScrollTarget{h.b});
    h.hold(100, 500 + 480);
    // A pull of 480 past the top shows as only about 126, and the enormous one below still stays
    // short of 240: the overshoot grows ever more slowly towards a limit.
    EXPECT_NEAR(player_scroll_offset(h.p, ScrollTarget{h.b}).y, -125.7, 0.05);
    h.hold(100, 500 + 1e6);
    EXPECT_GT(player_scroll_offset(h.p, ScrollTarget{h.b}).y, -240);
    PlayerInput up = Harness::at(100, 500 + 1e6);
    up.primary_released = true;
    h.step(up);
    ASSERT_TRUE(h.p.fling);
    // The speed of the pull is not carried over. The fling is still needed, since the offset is
    // outside its range and has to bounce back.
    EXPECT_EQ(h.p.fling->velocity, (geom::Vec2{0, 0}));
    EXPECT_TRUE(h.p.fling->bounce);
    EXPECT_EQ(h.p.fling->decay_rate, 2.5);
}

TEST(PlayerScrolling, APhoneDoesNotPanByDragging) {
    Harness h;
    model::PrototypeSettings s;
    s.device = "iPhone 16 Pro";
    std::get<model::Page>(model::node_mut(h.doc, h.page)->kind).prototype = s;
    // Makes the frame far taller than the phone's screen, and is set before start() so that the
    // player's copy includes it.
    model::node_mut(h.doc, h.a)->height = 3000;
    h.start(h.a);
    h.p.scale_mode = ScaleMode::fill;
    h.area = {0, 0, 400, 400};
    h.press(200, 200);
    // 50 px is far more than the 6 px that begin a drag elsewhere, so the movement is not what is
    // lacking.
    h.hold(200, 150);
    EXPECT_FALSE(h.p.drag_scroll);
}

TEST(PlayerHitTests, LayersAndHotspots) {
    Harness h;
    const NodeId group = *model::add_new_node(h.doc, h.a, model::Frame{}, "Group", 0, 200, 200, 200);
    // Covers the whole group, so a hit test that did not skip invisible layers would return this
    // one instead of the group.
    const NodeId hidden = *model::add_new_node(h.doc, group, model::Rectangle{}, "Hidden", 0, 0, 200, 200);
    model::node_mut(h.doc, hidden)->visible = false;
    // At scale 2 the button covers 20 to 220 by 20 to 100, the group 0 to 400 by 400 to 800, and
    // the screen ends at 800, short of the point at 900.
    const PageToScreen map{{0, 0}, 0, 0, 2};
    EXPECT_EQ(layer_under_point(h.doc, h.a, map, 50, 50), h.button) << "edges inside, scale 2";
    EXPECT_EQ(layer_under_point(h.doc, h.a, map, 100, 500), group);
    EXPECT_EQ(layer_under_point(h.doc, h.a, map, 900, 50), std::nullopt);
    // The button becomes a hotspot here. No start() is needed, as the functions are given the
    // document itself.
    h.add(h.button, on(model::OnClick{}, model::Back{}));
    const auto spots = hotspots_in_screen(h.doc, h.a, map, ScreenBox{0, 0, 100, 1000});
    ASSERT_EQ(spots.size(), 1u);
    EXPECT_EQ(spots[0].rect, (ScreenBox{20, 20, 100, 100})) << "cut by the clip";
    // The button begins at y 20, below this clip, so nothing is left of it and the hotspot is
    // dropped, not returned as an empty box.
    EXPECT_TRUE(hotspots_in_screen(h.doc, h.a, map, ScreenBox{300, 0, 400, 10}).empty());
}

}  // namespace
}  // namespace brendosta::ui
