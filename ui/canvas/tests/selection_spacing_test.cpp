/*
 * Drives the spacing bars and grips of a selection from layout through drawing and pointer input
 * to the document and the undo history. Row sets up three selected squares through engine
 * commands; the tests then feed it single pointer frames and read the squares back from the
 * document. Widget memory carries an open drag between frames, so a press, its moves and its
 * release have to reach the same Row in that order. At zoom 1 screen and page coordinates
 * coincide, so pointer positions can be read as page positions.
 */
#include "ui/canvas/selection_spacing.h"

#include <gtest/gtest.h>

#include "engine/dispatcher.h"
#include "model/node_geometry.h"

namespace brendosta::ui {
namespace {

using ui_support::PaintShape;

struct Row {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    ui_support::WidgetMemory memory;
    const ScreenRect canvas{0, 0, 1000, 600};
    std::vector<model::NodeId> ids;

    // Three 50 × 50 squares at y 100 with the given gaps, selected.
    explicit Row(double gap1, double gap2, double zoom = 1) {
        EXPECT_TRUE(engine::execute_command(app.session, "file.new", json::Json::object()));
        engine::ViewState& v = tab().view;
        v.zoom = zoom;
        v.width = 1000;
        v.height = 600;
        // Dividing by the zoom puts page (0, 0) at the canvas corner, so a screen position is the
        // page position times the zoom: at zoom 0.3, page x 125 lands on 37.5.
        v.center_x = 500 / zoom;
        v.center_y = 300 / zoom;
        double x = 100;
        for (double gap : {0.0, gap1, gap2}) {
            // After the first round x holds the right edge of the previous square: gaps of 10 and
            // 20 start the squares at 100, 160 and 230.
            x += gap;
            auto made = engine::execute_command(
                app.session, "node.create",
                json::Json{{"type", "rectangle"}, {"x", x}, {"y", 100}, {"width", 50}, {"height", 50}});
            EXPECT_TRUE(made);
            ids.push_back((*made)["id"].get<model::NodeId>());
            x += 50;
        }
        tab().selection = ids;
    }
    engine::DocumentTab& tab() { return app.session.tabs[app.session.active]; }
    // Reads the current document on each call, so a check sees what the last step sent. The id
    // must name a node that has bounds.
    double left(std::size_t i) { return model::node_page_bounds(*tab().document, ids[i])->x0; }
    // Takes the fixed width 50 off the distance between left edges: 160 - 100 - 50 = 10. This
    // measures gaps only while the squares stand in creation order, so the reorder tests compare
    // left() instead.
    std::pair<double, double> gaps() { return {left(1) - left(0) - 50, left(2) - left(1) - 50}; }
    // One frame of pointer input: a press has both flags true, a move only down, a release
    // neither.
    SpacingInput step(float x, float y, bool press, bool down) {
        SpacingPointer p;
        p.at = ScreenPoint{x, y};
        p.hovered = true;
        p.primary_pressed = press;
        p.primary_down = down;
        return spacing_handles_input(app, memory, canvas, p);
    }
};

TEST(SpacingHandles, EvenGapsTwoBarsAndTheHoveredOneLabelled) {
    Row r(10, 10);
    const SharedSpacing s = spacing_layout(r.app, r.memory, r.ids);
    ASSERT_TRUE(s->x);
    EXPECT_TRUE(s->x->regular);
    EXPECT_FALSE(s->y);
    // The same analysis comes back while nothing changed.
    EXPECT_EQ(spacing_layout(r.app, r.memory, r.ids), s);
    const auto handles = spacing_handles(r.app, r.canvas, *s->x, engine::SpacingAxis::x);
    ASSERT_EQ(handles.size(), 2u);
    // The first gap runs from 150 to 160 and the squares from y 100 to 150, which centres its bar
    // at (155, 125).
    EXPECT_EQ(handles[0].centre, (ScreenPoint{155, 125}));
    EXPECT_EQ(handles[0].gap, 10);

    ui_support::GlyphHooks hooks;
    ui_support::GlyphAtlas atlas(hooks);
    ui_support::GalleyCache galleys(atlas, 64, hooks);
    ui_support::RecordingPainter painter;
    OverlayContext ctx{painter,
                       &galleys,
                       1,
                       ui_support::light_tokens(),
                       ui_support::kFocusGreen,
                       r.canvas,
                       0,
                       ScreenPoint{155, 125}};
    draw_spacing_handles(ctx, r.app, r.memory);
    const auto lines = painter.of_kind(PaintShape::Kind::line);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0]->colour, kSpacingPink);
    // The context's pointer lies on the first bar, which makes it 3 wide against 2 and the only
    // one labelled.
    EXPECT_EQ(lines[0]->width, 3);
    EXPECT_EQ(lines[1]->width, 2);
    EXPECT_EQ(lines[0]->points, (std::vector<ui_support::Point>{{155, 115}, {155, 135}}));
    const auto texts = painter.of_kind(PaintShape::Kind::galley);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0]->text, "10");
    // Far from the selection nothing shows.
    painter.clear();
    ctx.pointer = ScreenPoint{600, 500};
    draw_spacing_handles(ctx, r.app, r.memory);
    EXPECT_TRUE(painter.shapes().empty());
}

TEST(SpacingHandles, MixedGapsSendFromThreePointsAsOneUndoStep) {
    Row r(10, 20);
    const SharedSpacing s = spacing_layout(r.app, r.memory, r.ids);
    ASSERT_TRUE(s->x);
    EXPECT_FALSE(s->x->regular);
    const std::size_t steps = r.tab().history.undo.size();
    // The 20 gap's bar sits at x 220.
    EXPECT_TRUE(r.step(220, 125, true, true).taken);
    EXPECT_TRUE(spacing_drag_get(r.memory));
    // Two points from the press is under the three that start the drag, so the mixed gaps stay.
    r.step(222, 125, false, true);
    EXPECT_EQ(r.gaps(), (std::pair{10.0, 20.0}));
    // The travel counts from the press and adds to the grabbed gap, and both gaps take the result:
    // 20 + 3 = 23.
    r.step(223, 125, false, true);
    EXPECT_EQ(r.gaps(), (std::pair{23.0, 23.0}));
    // Once the drag has started the threshold no longer applies: back at the press point the value
    // is 20 + 0, sent to both gaps, so the first does not return to 10.
    r.step(220, 125, false, true);
    EXPECT_EQ(r.gaps(), (std::pair{20.0, 20.0}));
    r.step(220, 125, false, false);
    EXPECT_FALSE(spacing_drag_get(r.memory));
    ASSERT_EQ(r.tab().history.undo.size(), steps + 1);
    EXPECT_EQ(r.tab().history.undo.back().label, "Spacing");
}

TEST(SpacingHandles, SnappedValuesThatDoNotChangeSendNothing) {
    // At zoom 10 a screen point is a tenth of a page unit, so a move can pass the three-point
    // threshold and still round to the same gap.
    Row r(10, 10, 10);
    const engine::Snapshot before = r.tab().document;
    const std::size_t steps = r.tab().history.undo.size();
    // The first bar (page 155, 125) in the middle of the canvas.
    r.tab().view.center_x = 155;
    r.tab().view.center_y = 125;
    const auto handles =
        spacing_handles(r.app, r.canvas, *spacing_layout(r.app, r.memory, r.ids)->x, engine::SpacingAxis::x);
    ASSERT_FALSE(handles.empty());
    const ScreenPoint c = handles[0].centre;
    r.step(c.x, c.y, true, true);
    r.step(c.x + 4, c.y, false, true);  // 10.4 rounds to 10, already the gap
    EXPECT_EQ(r.tab().document, before);
    r.step(c.x + 4, c.y, false, false);
    EXPECT_EQ(r.tab().history.undo.size(), steps);

    // 2.9 points never sends; the release leaves no step.
    Row q(10, 20);
    const engine::Snapshot q_before = q.tab().document;
    const std::size_t q_steps = q.tab().history.undo.size();
    q.step(220, 125, true, true);
    q.step(222.9f, 125, false, true);
    q.step(222.9f, 125, false, false);
    EXPECT_EQ(q.tab().document, q_before);
    EXPECT_EQ(q.tab().history.undo.size(), q_steps);
}

TEST(SpacingHandles, CancelRestoresThePressLayoutWithoutAStep) {
    Row r(10, 20);
    const std::size_t steps = r.tab().history.undo.size();
    r.step(220, 125, true, true);
    // Both gaps become 20 + 20 = 40 in the live document, which gives the cancel something to
    // restore.
    r.step(240, 125, false, true);
    EXPECT_EQ(r.gaps(), (std::pair{40.0, 40.0}));
    EXPECT_TRUE(cancel_spacing_drag(r.app, r.memory));
    // The first cancel closed the drag, so the second finds none and returns false.
    EXPECT_FALSE(cancel_spacing_drag(r.app, r.memory));
    EXPECT_EQ(r.gaps(), (std::pair{10.0, 20.0}));
    EXPECT_EQ(r.tab().history.undo.size(), steps);
    EXPECT_FALSE(r.tab().gesture);
    // A changed selection cancels a drag at the next frame.
    r.step(220, 125, true, true);
    r.step(240, 125, false, true);
    // gaps() goes by ids and not by the selection, so it still measures all three squares.
    r.tab().selection = {r.ids[0], r.ids[1]};
    check_spacing_drag(r.app, r.memory);
    EXPECT_FALSE(spacing_drag_get(r.memory));
    EXPECT_EQ(r.gaps(), (std::pair{10.0, 20.0}));
}

TEST(SpacingGrips, AGripDraggedOntoAnotherLayerReordersLiveAsOneStep) {
    Row r(10, 10);
    const std::size_t steps = r.tab().history.undo.size();
    ui_support::RecordingPainter painter;
    // Paints one frame for a pointer position, dropping the shapes of the frame before. It passes
    // no galley cache, as these checks read no text.
    auto draw = [&](ScreenPoint pointer) {
        painter.clear();
        OverlayContext ctx{painter,  nullptr, 1,      ui_support::light_tokens(), ui_support::kFocusGreen,
                           r.canvas, 0,       pointer};
        draw_spacing_handles(ctx, r.app, r.memory);
    };
    auto grips = [&] {
        std::vector<std::pair<float, float>> out;  // centre x, width (0: filled)
        // Matching both colour and radius keeps other circles out. The results stay in drawing
        // order, which the expectations take as left to right.
        for (const PaintShape* s : painter.of_kind(PaintShape::Kind::circle))
            if (s->colour == kSpacingPink && s->radius == kGripRadius)
                out.push_back({s->points[0].x, s->width});
        return out;
    };
    // One grip per square at its centre; the one under the pointer thicker.
    draw({125, 125});
    EXPECT_EQ(grips(), (std::vector<std::pair<float, float>>{{125, 2.5f}, {185, 1.5f}, {245, 1.5f}}));
    // A press on the first grip opens the drag; within 3 points nothing is sent and the gaps show.
    const SpacingInput pressed = r.step(127, 125, true, true);
    EXPECT_TRUE(pressed.taken);
    ASSERT_TRUE(pressed.cursor);
    EXPECT_EQ(pressed.cursor->kind, engine::CursorKind::Grab);
    const auto d = spacing_drag_get(r.memory);
    ASSERT_TRUE(d && d->reorder);
    EXPECT_EQ(d->reorder->source, r.ids[0]);
    // The move is 2 right and 1 down, about 2.2 points, so the cursor changes while the square
    // stays at 100.
    EXPECT_EQ(r.step(129, 126, false, true).cursor->kind, engine::CursorKind::Grabbing);
    EXPECT_EQ(r.left(0), 100);
    draw({129, 126});
    EXPECT_EQ(grips()[0], (std::pair{125.0f, 0.0f}));  // the dragged layer's grip filled
    EXPECT_EQ(painter.of_kind(PaintShape::Kind::line).size(), 2u);
    for (const PaintShape* s : painter.of_kind(PaintShape::Kind::line))
        EXPECT_EQ(s->width, 3);
    // Over the third square: the first moves to its place, the others close up.
    r.step(250, 125, false, true);
    EXPECT_EQ(r.left(0), 220);
    EXPECT_EQ(r.left(1), 100);
    EXPECT_EQ(r.left(2), 160);
    draw({250, 125});
    EXPECT_TRUE(painter.of_kind(PaintShape::Kind::line).empty());
    // The outline stands 3 points outside the dragged square at its new place: 220 to 270 becomes
    // 217 to 273, and 100 to 150 becomes 97 to 153.
    const auto outlines = painter.of_kind(PaintShape::Kind::stroke_rect);
    ASSERT_EQ(outlines.size(), 1u);
    EXPECT_EQ(outlines[0]->rect, (ui_support::Rect{217, 97, 273, 153}));
    EXPECT_EQ(outlines[0]->width, 2);
    EXPECT_EQ(outlines[0]->colour, (ui_support::Colour{0x00, 0x87, 0x5F, 255}));
    // Ctrl at the same place: the two swap instead, the middle one stays.
    SpacingPointer p;
    p.at = ScreenPoint{251, 125};
    p.hovered = p.primary_down = p.ctrl = true;
    // The expected 220, 160, 100 is a swap within the layout at the press. In the live order
    // before this frame the first square itself lies under x 251.
    spacing_handles_input(r.app, r.memory, r.canvas, p);
    EXPECT_EQ(r.left(0), 220);
    EXPECT_EQ(r.left(1), 160);
    EXPECT_EQ(r.left(2), 100);
    r.step(251, 125, false, false);
    EXPECT_FALSE(spacing_drag_get(r.memory));
    ASSERT_EQ(r.tab().history.undo.size(), steps + 1);
    EXPECT_EQ(r.tab().history.undo.back().label, "Reorder selection");
}

TEST(SpacingGrips, SmallCellsHaveNoGripAndACancelledReorderLeavesNoStep) {
    Row small(10, 10, 0.3);  // 15 points on screen: under the 16 a grip needs
    ui_support::RecordingPainter painter;
    // The pointer is at the first square's centre, 125 × 0.3 = 37.5, so only the size rule can
    // keep the grip away.
    OverlayContext ctx{painter,
                       nullptr,
                       1,
                       ui_support::light_tokens(),
                       ui_support::kFocusGreen,
                       small.canvas,
                       0,
                       ScreenPoint{37.5f, 37.5f}};
    draw_spacing_handles(ctx, small.app, small.memory);
    EXPECT_TRUE(painter.of_kind(PaintShape::Kind::circle).empty());
    EXPECT_FALSE(small.step(37.5f, 37.5f, true, true).taken);

    Row r(10, 10);
    const std::size_t steps = r.tab().history.undo.size();
    r.step(125, 125, true, true);
    r.step(250, 125, false, true);
    EXPECT_EQ(r.left(0), 220);
    EXPECT_TRUE(cancel_spacing_drag(r.app, r.memory));
    EXPECT_FALSE(spacing_drag_get(r.memory));
    EXPECT_EQ(r.left(0), 100);
    // The reorder had moved the third square to 160, so its return shows that the cancel restores
    // the other layers too.
    EXPECT_EQ(r.left(2), 220);
    EXPECT_EQ(r.tab().history.undo.size(), steps);
    EXPECT_FALSE(r.tab().gesture);
}

TEST(SpacingFields, MixedEntriesAndTheLimits) {
    Row r(10, 20);
    const SharedSpacing s = spacing_layout(r.app, r.memory, r.ids);
    apply_spacing_field(r.app, r.ids, engine::SpacingAxis::x, *s->x, FieldSet{15, false, false});
    EXPECT_EQ(r.gaps(), (std::pair{15.0, 15.0}));
    Row m(10, 20);
    const SharedSpacing ms = spacing_layout(m.app, m.memory, m.ids);
    // Multiplying leaves mixed gaps as they are, so ms still describes the row for the next entry.
    apply_spacing_field(m.app, m.ids, engine::SpacingAxis::x, *ms->x,
                        FieldRelative{EntryOperation::multiply, 2});
    EXPECT_EQ(m.gaps(), (std::pair{10.0, 20.0}));
    // Adding to mixed gaps counts from 0: both become 0 + 7 = 7, not 17 and 27.
    apply_spacing_field(m.app, m.ids, engine::SpacingAxis::x, *ms->x, FieldRelative{EntryOperation::add, 7});
    EXPECT_EQ(m.gaps(), (std::pair{7.0, 7.0}));

    const std::vector<model::NodeId> ids{4, 9};
    // A gap of 2,000,000 is cut to 1,000,000, a negative one passes through, and a value that is
    // not a number becomes null.
    EXPECT_EQ(spacing_args(ids, "horizontal", 2'000'000)["horizontal"].get<double>(), 1'000'000);
    EXPECT_EQ(spacing_args(ids, "vertical", -5)["vertical"].get<double>(), -5);
    EXPECT_TRUE(spacing_args(ids, "vertical", NAN)["vertical"].is_null());
    EXPECT_EQ(spacing_args(ids, "vertical", 1)["fromGesture"], json::Json(true));
    EXPECT_EQ(spacing_args(ids, "vertical", 1)["ids"],
              json::Json::array({json::json_uint(4), json::json_uint(9)}));
}

}  // namespace
}  // namespace brendosta::ui
