/*
 * Checks guides at three levels: the helpers for the cursor and the drag state, what
 * collect_guides and paint_guides produce, and whole gestures fed to guides_input one frame at a
 * time. The drag, the preview and the painted chips are kept in the widget memory between calls,
 * so a gesture has to use the same memory from press to release. Gesture tests read the outcome
 * back from the guides of the active tab's page or of a frame. The shared fixture makes page units
 * and screen points coincide, so coordinates can be compared directly unless a test changes the
 * zoom.
 */
#include "ui/canvas/guides.h"

#include <gtest/gtest.h>

#include "engine/dispatcher.h"

namespace brendosta::ui {
namespace {

ScreenSegment at_angle(double degrees) {
    const double r = degrees * 3.14159265358979323846 / 180;
    return {{0, 0}, {static_cast<float>(100 * std::cos(r)), static_cast<float>(100 * std::sin(r))}};
}

// The cursor shows the direction across the line, the way the guide is dragged.
TEST(Guides, CursorByTheLinesAngle) {
    struct Case {
        double angle;
        GuideCursor want;
    };
    // A line has no start or end here, so -10 and 170 degrees, or 0 and 180, give the same cursor.
    // The 45 degree line falls to the right, so the drag across it runs from north-east to
    // south-west.
    const Case cases[] = {
        {0, GuideCursor::resize_vertical},   {170, GuideCursor::resize_vertical},
        {-10, GuideCursor::resize_vertical}, {90, GuideCursor::resize_horizontal},
        {45, GuideCursor::resize_nesw},      {135, GuideCursor::resize_nwse},
        {180, GuideCursor::resize_vertical}, {-90, GuideCursor::resize_horizontal},
    };
    for (const Case& c : cases)
        EXPECT_EQ(guide_drag_cursor(at_angle(c.angle)), c.want) << c.angle;
}

TEST(Guides, ReleasingAnywhereEndsTheDrag) {
    ui_support::WidgetMemory memory;
    GuideDrag drag;
    drag.owner = 5;
    guide_drag_set(memory, drag);
    GuidePreview preview;
    preview.vertical = true;
    preview.position = 40;
    guide_preview_set(memory, preview);
    // The flag tells whether the button is still down: while it is, both the drag and the preview
    // survive, and once it is up both are cleared, with no pointer position needed.
    end_guide_drag_on_release(memory, true);
    EXPECT_TRUE(guide_drag_get(memory));
    EXPECT_TRUE(guide_preview_get(memory));
    end_guide_drag_on_release(memory, false);
    EXPECT_FALSE(guide_drag_get(memory));
    EXPECT_FALSE(guide_preview_get(memory));
}

// A session with one new document. A 1000 by 600 view centred on (500, 300) at zoom 1 puts page
// (0, 0) at the canvas's top-left, and the rulers are on because guides are neither painted nor
// draggable without them.
struct GuideDoc {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    GuideDoc() {
        EXPECT_TRUE(engine::execute_command(app.session, "file.new", json::Json::object()));
        engine::ViewState& v = app.session.tabs[app.session.active].view;
        v.center_x = 500;
        v.center_y = 300;
        v.zoom = 1;
        v.width = 1000;
        v.height = 600;
        v.rulers = true;
    }
    // Runs a command on the session. A failure is recorded with the command's id and error text
    // but does not stop the test; the caller then gets a default JSON value instead of a result.
    json::Json run(std::string_view id, json::Json params) {
        auto r = engine::execute_command(app.session, id, std::move(params));
        EXPECT_TRUE(r) << id << ": " << (r ? "" : r.error().text());
        return r ? *r : json::Json();
    }
};

TEST(Guides, PageGuidesFirstThenFrameGuidesInPageSpace) {
    GuideDoc d;
    const AppState empty = app_state_new(engine::Session{}, PlatformServices{});
    // A session without tabs gives an empty list.
    EXPECT_TRUE(collect_guides(empty).empty());
    d.run("guide.add", json::Json{{"vertical", true}, {"offset", 120}});
    const json::Json frame = d.run(
        "node.create", json::Json{{"type", "frame"}, {"x", 100}, {"y", 50}, {"width", 200}, {"height", 80}});
    const model::NodeId id = frame["id"].get<model::NodeId>();
    d.run("guide.add", json::Json{{"vertical", false}, {"offset", 10}, {"frame", id}});
    const std::vector<GuideRef> guides = collect_guides(d.app);
    ASSERT_EQ(guides.size(), 2u);
    EXPECT_EQ(guides[0].kind, GuideRef::Kind::page);
    EXPECT_TRUE(guides[0].vertical);
    EXPECT_EQ(guides[0].position, 120);
    EXPECT_EQ(guides[1].kind, GuideRef::Kind::frame);
    EXPECT_EQ(guides[1].owner, id);
    ASSERT_TRUE(guides[1].line);
    // The frame starts at (100, 50), so its guide at offset 10 lies at page y 60 and runs over the
    // frame's width only, from x 100 to 300.
    EXPECT_DOUBLE_EQ(guides[1].line->first.x, 100);
    EXPECT_DOUBLE_EQ(guides[1].line->first.y, 60);
    EXPECT_DOUBLE_EQ(guides[1].line->second.x, 300);
}

TEST(Guides, TheSelectedGuideIsPaintedEmphasised) {
    GuideDoc d;
    d.run("guide.add", json::Json{{"vertical", true}, {"offset", 120}});
    d.run("guide.add", json::Json{{"vertical", false}, {"offset", 40}});
    d.run("guide.select", json::Json{{"index", 1}});
    ui_support::WidgetMemory memory;
    GuidePreview preview;
    preview.vertical = true;
    preview.position = 300;
    preview.owner = d.app.session.tabs[d.app.session.active].page;
    preview.offset = 300;
    guide_preview_set(memory, preview);
    ui_support::RecordingPainter painter;
    const ScreenRect canvas{0, 0, 1000, 600};
    paint_guides(painter, d.app, memory, canvas, std::nullopt);
    const auto lines = painter.of_kind(ui_support::PaintShape::Kind::line);
    // The two guides come in their listed order and the preview last; the checks below index the
    // lines that way.
    ASSERT_EQ(lines.size(), 3u);
    for (const auto* l : lines)
        EXPECT_EQ(l->colour, (ui_support::Colour{0xF2, 0x48, 0x22, 255}));
    EXPECT_EQ(lines[0]->width, 1);
    EXPECT_EQ(lines[1]->width, 2);                // selected
    EXPECT_EQ(lines[2]->width, 1);                // the preview
    EXPECT_FLOAT_EQ(lines[0]->points[0].x, 120);  // page x 120 with the view's left edge at 0
    EXPECT_FLOAT_EQ(lines[1]->points[0].y, 40);
    // Chips for the selected guide and the preview, 4 past their first points kept inside the rulers;
    // the plain guide has none.
    std::vector<std::pair<float, float>> chips;
    for (const auto* r : painter.of_kind(ui_support::PaintShape::Kind::fill_rect))
        if (r->colour == (ui_support::Colour{0xF2, 0x48, 0x22, 255}))
            chips.emplace_back(r->rect.x0, r->rect.y0);
    // The rulers are 20 deep. The selected guide's line starts at (0, 40), moved in to (20, 40),
    // which puts its chip at (24, 44). The preview's starts at (300, 0), moved to (300, 20), which
    // gives (304, 24).
    EXPECT_EQ(chips, (std::vector<std::pair<float, float>>{{24, 44}, {304, 24}}));
    // The guide under the pointer gets one too.
    painter.clear();
    paint_guides(painter, d.app, memory, canvas, std::size_t{0});
    // Chips of the hovered guide, the selected guide and the preview; no other filled rectangle is
    // painted.
    EXPECT_EQ(painter.of_kind(ui_support::PaintShape::Kind::fill_rect).size(), 3u);
    // Hidden together with the rulers.
    d.app.session.tabs[d.app.session.active].view.rulers = false;
    // The painter accumulates shapes, so without this the earlier passes would still be counted.
    painter.clear();
    paint_guides(painter, d.app, memory, canvas, std::nullopt);
    EXPECT_TRUE(painter.shapes().empty());
}

// One frame of the guide stage at a screen point.
struct GuideFrames {
    GuideDoc d;
    ui_support::WidgetMemory memory;
    const ScreenRect canvas{0, 0, 1000, 600};
    // Snapping to pixels is off so that dropped offsets keep their fractions, as the check for
    // 33.33 needs.
    GuideFrames() { d.app.session.tabs[d.app.session.active].view.snap_pixel = false; }
    // The last two parameters come in the opposite order from GuidePointer's fields, which take
    // secondary before alt.
    GuideInput step(float x, float y, bool press, bool down, bool alt = false, bool secondary = false) {
        return guides_input(d.app, memory, canvas,
                            GuidePointer{ScreenPoint{x, y}, press, down, secondary, alt});
    }
    // Press, move, release.
    void drag(ScreenPoint from, ScreenPoint to, bool alt = false) {
        // The press needs a frame of its own, since it decides what the following frames drag.
        step(from.x, from.y, true, true, alt);
        step(to.x, to.y, false, true, alt);
        // The button goes up in a separate frame at the same point, which is the frame that drops
        // the guide.
        step(to.x, to.y, false, false, alt);
    }
    // Looked up through the tab on each call, so a test sees the document as it is after the
    // latest gesture.
    const model::Document& doc() { return *d.app.session.tabs[d.app.session.active].document; }
    // Requires the tab's page to exist in the document. The reference is best fetched again after
    // each gesture, as a drop can change the list.
    const std::vector<model::Guide>& page_guides() {
        const auto& tab = d.app.session.tabs[d.app.session.active];
        return std::get<model::Page>(doc().nodes.find(tab.page)->kind).guides;
    }
};

TEST(GuidesInput, HiddenRulersAndTheCornerTakeNothingAndAddNothing) {
    GuideFrames g;
    g.d.app.session.tabs[g.d.app.session.active].view.rulers = false;
    EXPECT_FALSE(g.step(100, 10, true, true).taken);
    EXPECT_FALSE(guide_drag_get(g.memory));
    g.d.app.session.tabs[g.d.app.session.active].view.rulers = true;
    const GuideInput corner = g.step(10, 10, true, true);
    // The corner where the rulers meet swallows the press but starts no drag and sets no cursor.
    EXPECT_TRUE(corner.taken);
    EXPECT_FALSE(corner.cursor);
    EXPECT_FALSE(guide_drag_get(g.memory));
}

TEST(GuidesInput, NewGuideFromTheTopRulerRoundedToHundredths) {
    GuideFrames g;
    // At zoom 3 the view is 1000 / 3 by 200 page units, so this zoom and the centre below keep
    // page (0, 0) at the top-left, and a page coordinate is the screen one divided by 3.
    g.d.app.session.tabs[g.d.app.session.active].view.zoom = 3;
    g.d.app.session.tabs[g.d.app.session.active].view.center_x = 1000.0 / 6;
    g.d.app.session.tabs[g.d.app.session.active].view.center_y = 100;
    // Released over its own ruler: nothing.
    g.drag({300, 10}, {300, 15});
    EXPECT_TRUE(g.page_guides().empty());
    // Over the canvas: a horizontal page guide at page y 100 / 3 rounded to 0.01.
    g.drag({300, 10}, {300, 100});
    ASSERT_EQ(g.page_guides().size(), 1u);
    EXPECT_FALSE(g.page_guides()[0].vertical);
    EXPECT_DOUBLE_EQ(g.page_guides()[0].offset, 33.33);
    EXPECT_FALSE(guide_drag_get(g.memory));
    EXPECT_FALSE(guide_preview_get(g.memory));
}

TEST(GuidesInput, OverATopLevelFrameTheGuideIsTheFrames) {
    GuideFrames g;
    const json::Json frame =
        g.d.run("node.create",
                json::Json{{"type", "frame"}, {"x", 100}, {"y", 100}, {"width", 200}, {"height", 200}});
    const model::NodeId id = frame["id"].get<model::NodeId>();
    // The drop at x 150 is inside the frame that starts at x 100, so the guide goes to the frame
    // with the offset 50 relative to it.
    g.drag({10, 300}, {150, 150});  // out of the left ruler
    EXPECT_TRUE(g.page_guides().empty());
    const model::Node* f = g.doc().nodes.find(id);
    ASSERT_EQ(f->guides().size(), 1u);
    EXPECT_TRUE(f->guides()[0].vertical);
    EXPECT_DOUBLE_EQ(f->guides()[0].offset, 50);
}

TEST(GuidesInput, ReleasedInPlaceSendsNothingOntoItsRulerRemoves) {
    GuideFrames g;
    g.d.run("guide.add", json::Json{{"vertical", true}, {"offset", 120}});
    // The address is kept to show that a drag which leaves the offset alone leaves the same
    // document object in the tab.
    const model::Document* before = &g.doc();
    g.drag({120, 300}, {120, 400});  // along the guide: same offset
    EXPECT_EQ(&g.doc(), before);
    g.drag({120, 300}, {200, 300});
    ASSERT_EQ(g.page_guides().size(), 1u);
    EXPECT_DOUBLE_EQ(g.page_guides()[0].offset, 200);
    // With Alt a copy is dropped and the guide stays.
    g.drag({200, 300}, {250, 300}, true);
    ASSERT_EQ(g.page_guides().size(), 2u);
    EXPECT_DOUBLE_EQ(g.page_guides()[0].offset, 200);
    // The copy comes after the guide it was made from, which keeps its index.
    EXPECT_DOUBLE_EQ(g.page_guides()[1].offset, 250);
    // Onto the left ruler: removed.
    g.drag({250, 300}, {10, 300});
    // Only the dragged guide at 250 is gone.
    ASSERT_EQ(g.page_guides().size(), 1u);
    EXPECT_DOUBLE_EQ(g.page_guides()[0].offset, 200);
}

// The chip painted for a guide is part of it for the pointer: a drag that starts on the selected guide's
// chip, away from its line, moves the guide; before any chip was painted the same press finds nothing.
TEST(GuidesInput, AGuidesChipTakesThePointerAsItsLineDoes) {
    GuideFrames g;
    g.d.run("guide.add", json::Json{{"vertical", true}, {"offset", 120}});
    g.d.run("guide.select", json::Json{{"index", 0}});
    const std::vector<GuideRef> guides = collect_guides(g.d.app);
    const ScreenPoint on_chip{132, 28};  // the chip starts at (124, 24), 4 past the line's top in the rulers
    // The point is 12 points from the line at x 120, beyond the line's reach of 3, so only a chip
    // can make it hit.
    EXPECT_FALSE(guide_under_pointer(g.d.app, g.memory, guides, g.canvas, on_chip));
    ui_support::RecordingPainter painter;
    const std::vector<GuideChip> chips = paint_guides(painter, g.d.app, g.memory, g.canvas, std::nullopt);
    ASSERT_EQ(chips.size(), 1u);
    EXPECT_FLOAT_EQ(chips[0].rect.left, 124);
    EXPECT_FLOAT_EQ(chips[0].rect.top, 24);
    // Painting only returns the chips; they have to be stored in the memory before the pointer can
    // find them.
    guide_chips_set(g.memory, chips);
    EXPECT_EQ(guide_under_pointer(g.d.app, g.memory, guides, g.canvas, on_chip), 0u);
    EXPECT_TRUE(g.step(on_chip.x, on_chip.y, false, false).taken);
    g.drag(on_chip, {on_chip.x + 80, 300});
    ASSERT_EQ(g.page_guides().size(), 1u);
    // The guide goes to the pointer's own x, 132 + 80 = 212. Moving it by the distance dragged
    // would have given 200.
    EXPECT_DOUBLE_EQ(g.page_guides()[0].offset, 212);  // dropped where the pointer let go
}

TEST(GuidesInput, TheLastListedGuideWithinThreePointsWins) {
    GuideFrames g;
    g.d.run("guide.add", json::Json{{"vertical", true}, {"offset", 100}});
    g.d.run("guide.add", json::Json{{"vertical", true}, {"offset", 104}});
    const std::vector<GuideRef> guides = collect_guides(g.d.app);
    // x 102 is 2 points from both guides, and the later one wins. The reach includes 3 itself: 97
    // still finds the guide at 100, while 96.9 is 3.1 away and finds none.
    EXPECT_EQ(guide_at_point(g.d.app, guides, g.canvas, {102, 300}), 1u);
    EXPECT_EQ(guide_at_point(g.d.app, guides, g.canvas, {97, 300}), 0u);
    EXPECT_EQ(guide_at_point(g.d.app, guides, g.canvas, {96.9f, 300}), std::nullopt);
    // A right click selects and opens the context menu with no layers.
    EXPECT_TRUE(g.step(102, 300, false, false, false, true).taken);
    ASSERT_TRUE(g.d.app.context_menu);
    EXPECT_TRUE(g.d.app.context_menu->ids.empty());
    const auto& tab = g.d.app.session.tabs[g.d.app.session.active];
    ASSERT_TRUE(tab.guide);
    // The right click selects the same guide that the hit test chose.
    EXPECT_EQ(tab.guide->second, 1u);
}

// A finger held still on a guide is its secondary click: the guide is selected and the menu opens at the
// finger, and the guide does not move with the finger after it; moved first, the finger drags the guide.
TEST(GuidesInput, AFingerHeldOnAGuideOpensTheMenuAndAMovedOneDrags) {
    struct Case {
        std::string_view what;
        int still_frames;  // 60 a second, before the finger moves 80 points right
        bool menu;
        double offset;  // the guide's after the lift
    };
    // With 3 still frames the finger moves off at 4 / 60 s, about 0.07 s after the press, and
    // drags. With 36 it has rested for 0.6 s, so the menu opens and the later movement is ignored.
    for (const Case& c :
         {Case{"moved at once", 3, false, 200}, Case{"held 0.6 s, then moved", 36, true, 120}}) {
        GuideFrames g;
        g.d.run("guide.add", json::Json{{"vertical", true}, {"offset", 120}});
        // The time is derived from the frame number, so the hold does not depend on how fast the
        // test runs.
        const auto finger = [&](float x, bool press, bool down, int frame) {
            GuidePointer in{ScreenPoint{x, 300}, press, down, false, false};
            in.touch = true;
            in.now = frame / 60.0;
            return guides_input(g.d.app, g.memory, g.canvas, in);
        };
        // One counter runs through the whole gesture, so time moves on by a sixtieth of a second
        // with each frame. The still frames sit at 121, one point off the press, and still count
        // as holding.
        int frame = 0;
        EXPECT_TRUE(finger(120, true, true, frame++).taken) << c.what;
        for (int i = 0; i < c.still_frames; ++i)
            finger(121, false, true, frame++);
        for (int i = 0; i < 4; ++i)
            finger(200, false, true, frame++);
        finger(200, false, false, frame++);
        EXPECT_EQ(static_cast<bool>(g.d.app.context_menu), c.menu) << c.what;
        if (g.d.app.context_menu) {
            // The menu opens where the finger went down, not at 121 where it rested.
            EXPECT_EQ(g.d.app.context_menu->x, 120) << c.what << ": at the finger";
            EXPECT_TRUE(g.d.app.context_menu->ids.empty()) << c.what;
        }
        EXPECT_TRUE(g.d.app.session.tabs[g.d.app.session.active].guide) << c.what << ": selected";
        ASSERT_EQ(g.page_guides().size(), 1u) << c.what;
        EXPECT_DOUBLE_EQ(g.page_guides()[0].offset, c.offset) << c.what;
    }
}

}  // namespace
}  // namespace brendosta::ui
