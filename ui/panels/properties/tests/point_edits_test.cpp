// Vector point fields into commands, and the stroke preview glyphs as the recording painter keeps them.
#include <limits>

#include <gtest/gtest.h>

#include "engine/dispatcher.h"
#include "engine/history.h"
#include "model/node.h"
#include "ui/panels/properties/live_edit.h"
#include "ui/panels/properties/point_edits.h"
#include "ui/panels/properties/stroke_previews.h"
#include "ui/state/app_state.h"
#include "ui/testing/panel_builders.h"
#include "ui/testing/panel_expectations.h"

namespace brendosta::ui {
namespace {

using testing::JsonEq;
using ui_support::PaintShape;

// Checks the shaping that differs from field to field. A position along the stroke is a
// percentage, 50 going out as t = 0.5; a width is held at 0 or above, so -3 becomes 0; a
// coordinate may be negative, so -3 stays.
TEST(PointEdits, ParametersPerField) {
    // The index of a width point and a flag for the right side. The flag matters for side_width,
    // where false gives "left" and true gives "right".
    PointFieldArgs at2{2, false};
    const json::Json t = point_field_params(PointField::width_point_position, at2, 50);
    EXPECT_THAT(t["t"], JsonEq(json::json_f64(0.5)));
    EXPECT_THAT(t["index"], JsonEq(json::json_uint(2)));
    EXPECT_THAT(point_field_params(PointField::width_point_width, at2, -3)["width"],
                JsonEq(json::json_f64(0)));
    EXPECT_THAT(point_field_params(PointField::x, at2, -3)["x"], JsonEq(json::json_f64(-3)));
    EXPECT_EQ(point_field_params(PointField::side_width, at2, 1)["side"], "left");
    EXPECT_EQ(point_field_params(PointField::side_width, {2, true}, 1)["side"], "right");
    EXPECT_TRUE(
        point_field_params(PointField::y, at2, std::numeric_limits<double>::infinity())["y"].is_null());
    // Fields that differ on screen can share a command: the selection's height goes out as a
    // resize, while the corner radius has a command of its own.
    EXPECT_EQ(point_field_command(PointField::corner_radius), "vector.edit.cornerRadius");
    EXPECT_EQ(point_field_command(PointField::selection_height), "vector.edit.resize");
}

// A 100 by 100 rectangle with its points open for editing and all of them selected, which gives
// the point fields something to act on.
struct Editing {
    AppState app = app_state_new(engine::Session{}, PlatformServices{});
    Editing() {
        testing::PanelInputBuilder b;
        const NodeId r = b.add(model::Rectangle{}, "R", 0, 0, 100, 100);
        app = app_state_new(testing::session_for(b.select({r}).build()), PlatformServices{});
        // Editing has to begin before the points can be selected. EXPECT is used because gtest's
        // ASSERT macros return from the function and cannot be used in a constructor.
        EXPECT_TRUE(engine::execute_command(app.session, "vector.edit.begin",
                                            json::Json{{"id", json::json_uint(r)}}));
        EXPECT_TRUE(engine::execute_command(app.session, "vector.edit.selectAll", json::Json::object()));
    }
    std::vector<std::string> labels() {
        std::vector<std::string> out;
        for (const auto& e : (*engine::current_tab(app.session))->history.undo)
            out.push_back(e.label);
        return out;
    }
};

// An entry of FieldNone must leave the history as it was. The drag that follows, 5, 10, 15 and
// then 20 as its end, must add exactly one step.
TEST(PointEdits, ADragIsOneEditPointsStepAndNoneRunsNothing) {
    Editing e;
    // Counted after the set-up, so the checks hold whether or not beginning the edit and selecting
    // the points left steps of their own.
    const std::size_t before = e.labels().size();
    apply_point_edit(e.app, PointField::x, {}, FieldNone{});
    EXPECT_EQ(e.labels().size(), before);
    for (double x : {5.0, 10.0, 15.0})
        apply_point_edit(e.app, PointField::x, {}, FieldSet{x, true, false});
    // Only this frame closes the gesture. Without it the drag would still be open when the history
    // is read.
    apply_point_edit(e.app, PointField::x, {}, FieldSet{20, true, true});
    ASSERT_EQ(e.labels().size(), before + 1);
    EXPECT_EQ(e.labels().back(), "Edit points");
}

// When the gesture is refused, the frames during the drag must do nothing, and the end is tried
// once as an ordinary command. The user so gets one report for the whole drag.
TEST(LiveEdit, ARefusedGestureSkipsTheDragFramesAndAppliesTheEndOnce) {
    Editing e;
    std::size_t runs = 0;
    // A gesture that cannot open: the tab shows an earlier version.
    ASSERT_TRUE(engine::execute_command(e.app.session, "file.saveVersion", json::Json::object()));
    ASSERT_TRUE(
        engine::execute_command(e.app.session, "version.preview", json::Json{{"index", json::json_uint(0)}}));
    // Hooked up after the version commands, so the counter holds only warnings raised by the point
    // edits.
    e.app.log_warning = [&](const std::string&) { ++runs; };
    apply_point_edit(e.app, PointField::x, {}, FieldSet{5, true, false});
    apply_point_edit(e.app, PointField::x, {}, FieldSet{9, true, false});
    EXPECT_EQ(runs, 0u);  // the frames are skipped
    apply_point_edit(e.app, PointField::x, {}, FieldSet{12, true, true});
    EXPECT_EQ(runs, 1u);  // the end goes once through the runner, which reports the refusal
}

// A cap is placed from the rectangle's right edge. For a start point the arrow's tip is the
// leftmost point, at x = 42 on the centre line, and its arms end further right, at 47.5.
TEST(StrokePreviews, CapGlyphsMirrorForAStartPoint) {
    ui_support::RecordingPainter p;
    const ui_support::Rect r{0, 0, 100, 20};
    stroke_end_glyph(p, r, {255, 255, 255, 255}, model::StrokeCap::lineArrow, true);
    const auto chevron = p.of_kind(PaintShape::Kind::polyline);
    ASSERT_EQ(chevron.size(), 1u);
    EXPECT_EQ(chevron[0]->points[1], (ui_support::Point{42, 10}));  // its point at R.right - 58
    EXPECT_EQ(chevron[0]->points[0].x, 47.5f);                      // opening to the right
    // The recording painter keeps adding shapes, so without clearing, index 0 could still be a
    // shape of the glyph before.
    p.clear();
    stroke_end_glyph(p, r, {255, 255, 255, 255}, model::StrokeCap::round, false);
    ASSERT_EQ(p.of_kind(PaintShape::Kind::line).size(), 1u);
    // The line stops at 84 and a circle of radius 2 forms the round end. With a square cap the
    // line itself runs on to 88.
    EXPECT_EQ(p.of_kind(PaintShape::Kind::line)[0]->points[1].x, 84);
    EXPECT_EQ(p.of_kind(PaintShape::Kind::circle)[0]->radius, 2);
    p.clear();
    stroke_end_glyph(p, r, {255, 255, 255, 255}, model::StrokeCap::square, false);
    EXPECT_EQ(p.of_kind(PaintShape::Kind::line)[0]->points[1].x, 88);
}

// Returns a copy of one edge of the band in drawing order, 0 for the upper and 1 for the lower. A
// missing edge throws through at() instead of reading past the list.
std::vector<ui_support::Point> band_edge(const ui_support::RecordingPainter& p, std::size_t which) {
    return p.of_kind(PaintShape::Kind::polyline).at(which)->points;
}

// Only the proportions of a profile count. Widths 2 to 1 and 1 to 0.5 have the same ratio, so both
// must give identical edges.
TEST(StrokePreviews, WidthProfileBandsAreNormalisedToTheirWidestPoint) {
    ui_support::RecordingPainter p;
    const ui_support::Rect r{0, 0, 64, 10};
    width_profile_preview(p, r, std::nullopt, {255, 255, 255, 255});
    // The band is filled in 80 convex pieces along its length, while each edge is a single
    // polyline.
    EXPECT_EQ(p.of_kind(PaintShape::Kind::fill_convex).size(), 80u);
    EXPECT_EQ(band_edge(p, 0)[0].y, 2.5f);
    EXPECT_EQ(band_edge(p, 1)[0].y, 7.5f);  // 5 thick, centred
    model::WidthProfile wide{{{0, 2, 0}, {1, 1, 0}}};
    model::WidthProfile halved{{{0, 1, 0}, {1, 0.5, 0}}};
    // One painter per profile, so that indices 0 and 1 mean the upper and lower edge in both.
    ui_support::RecordingPainter a, b;
    width_profile_preview(a, r, wide, {255, 255, 255, 255});
    width_profile_preview(b, r, halved, {255, 255, 255, 255});
    EXPECT_EQ(band_edge(a, 0), band_edge(b, 0));
    EXPECT_EQ(band_edge(a, 1), band_edge(b, 1));
}

// The painter is not cleared between the calls. The first must leave it empty, so the shapes found
// at the end can only come from the known brush, which also shows that the rectangle is large
// enough to draw in.
TEST(StrokePreviews, AnUnknownBrushDrawsNothing) {
    ui_support::RecordingPainter p;
    brush_preview(p, {0, 0, 56, 10}, "sparkle", {255, 255, 255, 255});
    EXPECT_TRUE(p.shapes().empty());
    brush_preview(p, {0, 0, 56, 10}, "dots", {255, 255, 255, 255});
    EXPECT_FALSE(p.shapes().empty());
}

}  // namespace
}  // namespace brendosta::ui
