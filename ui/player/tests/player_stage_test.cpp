/*
 * Drives the stage functions with explicit times, so every progress value can be worked out by
 * hand. A shared fixture holds two frames of screen size and a small menu, and stand-alone integer
 * pointers act as textures that are compared by identity. Tests that edit the document must sync
 * it into the player again, because the player works on a copy.
 */
#include "ui/player/stage.h"

#include <gtest/gtest.h>

#include "model/tree.h"
#include "ui/player/player_actions.h"

namespace brendosta::ui {
namespace {

using model::NodeId;

// Members are initialised in the order declared, and each node needs the document and page before
// it, so the order must be kept.
struct StageDoc {
    model::Document doc = model::new_document("D");
    NodeId page = model::add_page(doc, "Page 1");
    NodeId a = *model::add_new_node(doc, page, model::Frame{}, "A", 0, 0, 400, 800);
    NodeId b = *model::add_new_node(doc, page, model::Frame{}, "B", 500, 0, 400, 800);
    NodeId menu = *model::add_new_node(doc, page, model::Frame{}, "Menu", 1000, 0, 200, 200);
    PlayerState p = new_player_state(a);
    std::shared_ptr<const int> out_texture = std::make_shared<const int>(1);
    std::shared_ptr<const int> in_texture = std::make_shared<const int>(2);

    StageDoc() { sync_player_document(p, std::make_shared<const model::Document>(doc), 0); }
    // Built afresh on each call, because navigation, overlays and edits change what the layout has
    // to contain. The area equals the frame size, so one point is one pixel.
    PresentLayout layout() {
        ScreenBox area{0, 0, 400, 800};
        return *present_layout(p, area, 0, false);
    }
    // Goes from A to B with the transition, A's picture cached.
    void go(model::Transition t, double duration, double now) {
        // Stored under the current revision before navigating, so the transition can take this
        // picture as its outgoing one.
        p.frame_images[a] = FrameImageCacheEntry{out_texture, p.revision, 1, 0, {0, 0, 400, 800}};
        player_navigate(p, b, t, duration, model::Linear{}, now, true, false);
    }
    // The area is in page coordinates: B starts at x = 500, which the layout maps to 0 on screen.
    FrameImage incoming() const { return FrameImage{in_texture, {500, 0, 900, 800}}; }
};

TEST(PlayerStage, TransitionProgress) {
    PlayerTransition t;
    t.started_at = 2;
    t.duration = 0.3;
    EXPECT_NEAR(transition_progress(t, 2.15), 0.5, 1e-12);
    // A time before the start is held at 0 rather than going negative.
    EXPECT_EQ(transition_progress(t, 1), 0);
    t.duration = 0;
    EXPECT_EQ(transition_progress(t, 2.01), 1) << "a zero duration ends at once";
}

TEST(PlayerStage, ADissolveFadesTheIncomingFrameOverTheOutgoing) {
    StageDoc d;
    d.go(model::Dissolve{}, 0.4, 1);
    ASSERT_TRUE(d.p.transition);
    bool repaint = false;
    const auto quads = stage_frame(d.p, d.layout(), d.incoming(), 1.1, repaint);
    EXPECT_TRUE(repaint);
    ASSERT_EQ(quads.size(), 2u);
    EXPECT_EQ(quads[0].texture, d.out_texture);
    EXPECT_EQ(quads[0].alpha, 255);
    EXPECT_EQ(quads[1].texture, d.in_texture);
    // A quarter of the way, 0.1 of 0.4 s, gives 255 * 0.25 = 63.75, rounded to 64.
    EXPECT_EQ(quads[1].alpha, 64);
    EXPECT_EQ(quads[1].rect, (ScreenBox{0, 0, 400, 800}));

    // stage_frame only ever sets the flag to true, so it has to be cleared to see that the
    // finished transition leaves it alone.
    repaint = false;
    const auto done = stage_frame(d.p, d.layout(), d.incoming(), 1.5, repaint);
    EXPECT_FALSE(d.p.transition) << "over once its time is up";
    EXPECT_FALSE(repaint);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].texture, d.in_texture);
}

TEST(PlayerStage, AMoveOutPaintsTheOutgoingFrameOnTop) {
    StageDoc d;
    d.go(model::MoveOut{model::Direction::left}, 0.4, 1);
    bool repaint = false;
    const auto quads = stage_frame(d.p, d.layout(), d.incoming(), 1.2, repaint);
    ASSERT_EQ(quads.size(), 2u);
    // The last quad is painted on top, so the leaving frame must come second.
    EXPECT_EQ(quads[1].texture, d.out_texture);
    EXPECT_LT(quads[1].rect.x0, 0) << "moving out to the left";
}

TEST(PlayerStage, SmartAnimateRendersTheInBetweenIntoOneTexture) {
    StageDoc d;
    int uploads = 0, replaces = 0;
    FrameImageServices s;
    s.upload = [&](const std::string& name, const render::Pixmap&, const model::Document&) {
        ++uploads;
        EXPECT_EQ(name, "present-anim");
        return std::shared_ptr<const void>(std::make_shared<const int>(3));
    };
    s.replace = [&](const std::shared_ptr<const void>&, const render::Pixmap&, const model::Document&) {
        ++replaces;
        return true;
    };
    EXPECT_FALSE(stage_smart_animate(d.p, d.layout(), 1, 1, s)) << "nothing runs";
    d.go(model::SmartAnimate{}, 0.4, 1);
    // The low raster scale keeps the render small; it affects the pixels, not the rectangle, which
    // still covers the whole screen.
    const auto first = stage_smart_animate(d.p, d.layout(), 0.25, 1.1, s);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->rect, (ScreenBox{0, 0, 400, 800}));
    // The second step goes through replace, so the upload count stays at one.
    ASSERT_TRUE(stage_smart_animate(d.p, d.layout(), 0.25, 1.2, s));
    EXPECT_EQ(uploads, 1);
    EXPECT_EQ(replaces, 1);
    // A transition is running here, but of another kind, so no in-between picture is made.
    d.go(model::Dissolve{}, 0.4, 2);
    EXPECT_FALSE(stage_smart_animate(d.p, d.layout(), 0.25, 2.1, s));
}

TEST(PlayerStage, OverlaysOpenAndClose) {
    StageDoc d;
    RunParams r;
    r.source = d.a;
    r.now = 1;
    r.transition = model::Dissolve{};
    r.duration = 0;
    model::OpenOverlay open{d.menu};
    open.background = model::Color{0, 0, 0, 0.5f};
    ASSERT_TRUE(perform_proto_action(d.p, model::Action{open}, r));
    const auto picture = [&](NodeId) {
        return std::optional<FrameImage>(FrameImage{d.in_texture, {1000, 0, 1200, 200}});
    };
    bool repaint = false;
    auto items = stage_overlays(d.p, d.layout(), 1, picture, repaint);
    EXPECT_FALSE(repaint) << "a 0 ms overlay is fully open at once";
    // The background fill comes first so that the menu's picture lies over it.
    ASSERT_EQ(items.size(), 2u);
    ASSERT_TRUE(items[0].fill);
    EXPECT_FLOAT_EQ(items[0].fill->colour.a, 0.5f);
    ASSERT_TRUE(items[1].quad);
    EXPECT_EQ(items[1].quad->alpha, 255);
    // The 200 by 200 menu is centred in 400 by 800: (400 - 200) / 2 = 100 and (800 - 200) / 2 =
    // 300.
    EXPECT_EQ(items[1].quad->rect, (ScreenBox{100, 300, 300, 500}));

    close_top_overlay(d.p, 2);
    EXPECT_TRUE(d.p.closing_overlays.empty()) << "nothing to animate";
    // A zero-duration overlay never enters the closing list by itself, so one is added by hand to
    // reach the clean-up in stage_overlays.
    d.p.closing_overlays.push_back({2, d.p.overlays.empty() ? PlayerOverlay{} : d.p.overlays.back()});
    d.p.closing_overlays.back().overlay.frame = d.menu;
    d.p.closing_overlays.back().overlay.duration = 0;
    stage_overlays(d.p, d.layout(), 2, picture, repaint);
    EXPECT_TRUE(d.p.closing_overlays.empty()) << "a closing overlay of duration 0 is dropped at once";
}

TEST(PlayerStage, HintsFadeOverTheirLastHalfSecond) {
    StageDoc d;
    const NodeId button = *model::add_new_node(d.doc, d.a, model::Rectangle{}, "Button", 10, 10, 100, 40);
    model::Interaction click;
    click.actions = {model::Action{model::Back{}}};
    model::node_mut(d.doc, button)->interactions.push_back(click);
    sync_player_document(d.p, std::make_shared<const model::Document>(d.doc), 0);
    d.p.hotspot_flash_until = 10;
    // Exactly half a second is left, so 2 * 0.5 = 1 is the last moment of full strength; at 9.75
    // it is 2 * 0.25 = 0.5, and at 10 the hints are gone.
    const auto full = stage_hotspot_hints(d.p, d.layout(), 9.5);
    ASSERT_EQ(full.size(), 1u);
    EXPECT_FLOAT_EQ(full[0].stroke_alpha, 1);
    EXPECT_FLOAT_EQ(full[0].fill_alpha, 0.25f);
    EXPECT_EQ(full[0].rect, (ScreenBox{10, 10, 110, 50}));
    EXPECT_FLOAT_EQ(stage_hotspot_hints(d.p, d.layout(), 9.75)[0].stroke_alpha, 0.5f);
    EXPECT_TRUE(stage_hotspot_hints(d.p, d.layout(), 10).empty());
}

TEST(PlayerStage, TimersAskForRepaints) {
    StageDoc d;
    EXPECT_FALSE(stage_repaint_after(d.p, d.layout(), 1));
    model::Interaction later;
    // The delay is in milliseconds, so this is 300 s, well above the 60 s limit on the wait.
    later.trigger = model::AfterDelay{300000};
    later.actions = {model::Action{model::Navigate{d.b}}};
    model::node_mut(d.doc, d.a)->interactions.push_back(later);
    sync_player_document(d.p, std::make_shared<const model::Document>(d.doc), 0);
    EXPECT_EQ(stage_repaint_after(d.p, d.layout(), 1), 60.0) << "five minutes away: look again in a minute";
    d.p.waiting.push_back({d.a, 0, d.a, 3.5, std::nullopt});
    // The waiting trigger is due in 3.5 - 1 = 2.5 s, which is sooner than the capped 60, and the
    // shorter wait wins.
    EXPECT_EQ(stage_repaint_after(d.p, d.layout(), 1), 2.5);
}

TEST(PlayerStage, ScrollAnimationAndFlingsMoveOffsets) {
    StageDoc d;
    model::node_mut(d.doc, d.b)->overflow = model::Overflow::vertical;
    model::add_new_node(d.doc, d.b, model::Rectangle{}, "Tall", 0, 0, 400, 2000);
    sync_player_document(d.p, std::make_shared<const model::Document>(d.doc), 0);
    // Runs from 1 to 2 s, so 1.5 is halfway to 100. At 2.5 progress is held at 1, which lands
    // exactly on the target and ends the animation.
    d.p.scroll_animation = ScrollAnimation{model::Linear{}, {{d.b, {0, 0}, {0, 100}}}, 1, 1};
    EXPECT_TRUE(advance_scroll_animation(d.p, 1.5));
    EXPECT_EQ(d.p.scroll[d.b], (geom::Vec2{0, 50}));
    EXPECT_TRUE(advance_scroll_animation(d.p, 2.5));
    EXPECT_EQ(d.p.scroll[d.b], (geom::Vec2{0, 100}));
    EXPECT_FALSE(d.p.scroll_animation);

    // B is not the current frame: its fling still scrolls it, within its own height.
    d.p.fling = Fling{ScrollTarget{d.b}, {0, 500}, 2.5, 3, true};
    EXPECT_TRUE(advance_fling(d.p, 3.1));
    EXPECT_GT(d.p.scroll[d.b].y, 100);
    ASSERT_TRUE(d.p.fling);
    EXPECT_EQ(d.p.fling->last_time, 3.1);
    // Plays frames of 16 ms; the count limit stops the loop if the fling should never settle.
    for (int i = 0; i < 2000 && d.p.fling; ++i)
        advance_fling(d.p, 3.1 + 0.016 * (i + 1));
    EXPECT_FALSE(d.p.fling) << "it settles";
    // The content is 2000 high in a frame of 800, so the offset may reach 2000 - 800 = 1200.
    EXPECT_LE(d.p.scroll[d.b].y, 1200);
}

}  // namespace
}  // namespace brendosta::ui
