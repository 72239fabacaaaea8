/*
 * Checks menu rows, shortcut labels, icon strokes and the Done button by drawing them headlessly
 * and reading back what was recorded. Row bounds, roles and the focus mark come from the
 * accessibility frame under the row's id; colours, texts and shapes come from the recording
 * painter. Pointer and focus tests share one headless UI across frames: they change its input or
 * memory, then draw again to see the effect.
 */
#include "ui/widgets/menu_row.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "ui/icons/icons.h"
#include "ui/testing/headless_ui.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/shortcut_label.h"
#include "ui/widgets/toolbar_pieces.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::key_id;
using ui_support::PaintShape;
using ui_support::Rect;

// The rectangle the row took, inside an area `avail` wide.
Rect row_rect(std::string_view label, float avail) {
    // A new UI for each call, so no width or state carries over from an earlier row. The bounds
    // are those of the node that the row records under its id while it is drawn.
    testing::HeadlessUi h(avail, 200);
    h.frame([&](ui_support::Ui& ui) { menu_item(ui, key_id("r"), label); });
    return accessibility_frame(h.memory).nodes.at(key_id("r")).bounds;
}

TEST(MenuItem, FillsTheListAndGrowsItForALongLabel) {
    for (std::string_view label : {"", "Regular", "Extra Condensed Semibold Italic Display"}) {
        testing::HeadlessUi probe;
        float text = 0;
        // Measured in a separate UI at 11.5, the size the expected width is built on. With 16
        // points added, a text 50.2 wide needs ceil(66.2) = 67 and widens the 60-point list, while
        // one 40 wide needs 56 and is stretched to 60.
        probe.frame([&](ui_support::Ui& ui) { text = ui.text_width(label, 11.5f); });
        const Rect narrow = row_rect(label, 60);
        EXPECT_EQ(narrow.height(), 26) << label;
        EXPECT_EQ(narrow.width(), std::max(60.0f, std::ceil(text + 16))) << label;
    }
    const Rect wide = row_rect("Regular", 300);
    EXPECT_EQ(wide.width(), 300);
}

TEST(MenuItem, LitInTheAccentWhileHoveredAndClickable) {
    testing::HeadlessUi h;
    int clicks = 0;
    // Adds the returned bool, so a click reported on more than one frame would push the count past
    // 1.
    auto draw = [&](ui_support::Ui& ui) { clicks += menu_item(ui, key_id("r"), ""); };
    h.frame(draw);
    EXPECT_TRUE(h.painter.of_kind(PaintShape::Kind::fill_rect).empty());
    h.move(10, 10);
    h.frame(draw);
    const auto fills = h.painter.of_kind(PaintShape::Kind::fill_rect);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0]->colour, ui_support::light_tokens()[31]);
    EXPECT_EQ(fills[0]->radius, 5);
    h.click(10, 10);
    // Runs past the click: the count of 1 below shows both that it arrived and that the following
    // frames did not repeat it.
    for (int i = 0; i < 3; ++i)
        h.frame(draw);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(accessibility_frame(h.memory).nodes.at(key_id("r")).role, AccessRole::menu_item);
}

TEST(DotMenuRow, ReservesTheHintColumnAndPaintsTheDot) {
    // With a marker the row is 24 + 14 + 40 + 8 = 86 wide. Without one the left part shrinks from
    // 24 to 8 as well, giving 8 + 40 + 8 = 56.
    EXPECT_EQ(menu_marker_row_width(40, 14), std::ceil(24 + 14 + 40 + 8));
    EXPECT_EQ(menu_marker_row_width(40, 0), std::ceil(8 + 40 + 8));
    // The area is narrower than the row needs, so the bounds show the row's own width and not that
    // of the list.
    testing::HeadlessUi h(40, 200);
    h.move(1, 1);
    float label_w = 0;
    h.frame([&](ui_support::Ui& ui) {
        // Measures the whole label, check mark included, since the row's width counts it all.
        label_w = ui.text_width("\u2713 Note", 11.5f);
        dot_menu_row(ui, key_id("d"), "\u2713 Note", "", 14, {255, 0, 0, 255});
    });
    const Rect r = accessibility_frame(h.memory).nodes.at(key_id("d")).bounds;
    EXPECT_EQ(r.width(), std::ceil(24 + 14 + label_w + 8));
    const auto dots = h.painter.of_kind(PaintShape::Kind::circle);
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_EQ(dots[0]->colour, (ui_support::Colour{255, 0, 0, 255}));
    // Hovered: the label colour for the hint too.
    testing::HeadlessUi k;
    auto hinted = [&](ui_support::Ui& ui) { dot_menu_row(ui, key_id("d"), "Note", "Ctrl+K", 14, {}); };
    k.frame(hinted);  // the window exists from the first frame on, so the pointer can be over it
    k.move(5, 5);
    k.frame(hinted);
    const auto texts = k.painter.of_kind(PaintShape::Kind::galley);
    // Exactly two texts, the label and then the hint, which is why index 1 is the hint below.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[1]->text, "Ctrl+K");
    EXPECT_EQ(texts[1]->colour, ui_support::light_tokens()[30]);
}

// Menu rows light the row the keyboard is on themselves, so the focus ring leaves them out.
TEST(MenuRowFocus, TheFocusedRowMarksItsFocusSelfDrawn) {
    const auto plain = [](ui_support::Ui& ui, ui_support::WidgetId id) { menu_item(ui, id, "Copy"); };
    const auto dot = [](ui_support::Ui& ui, ui_support::WidgetId id) {
        dot_menu_row(ui, id, "Note", "", 14, {255, 0, 0, 255});
    };
    const auto person = [](ui_support::Ui& ui, ui_support::WidgetId id) {
        avatar_menu_row(ui, id, "Ana Ruiz", "", "Ana Ruiz", {255, 205, 41, 255});
    };
    // The three lambdas have different types, and a braced list needs a single one, hence the
    // std::function around each.
    for (const auto& row : {std::function<void(ui_support::Ui&, ui_support::WidgetId)>(plain),
                            std::function<void(ui_support::Ui&, ui_support::WidgetId)>(dot),
                            std::function<void(ui_support::Ui&, ui_support::WidgetId)>(person)}) {
        testing::HeadlessUi h;
        const auto draw = [&](ui_support::Ui& ui) {
            // Two rows, so that the mark has to name the focused one and not merely say that some
            // row has the focus.
            row(ui, key_id("first"));
            row(ui, key_id("second"));
        };
        h.frame(draw);
        EXPECT_FALSE(accessibility_frame(h.memory).self_drawn_focus_id);
        // Focus is written straight into the UI memory, without a key press, and before the frame,
        // because the rows look at it while they are drawn.
        h.memory.set(key_id("brendosta_focus"), key_id("second"));
        h.frame(draw);
        EXPECT_EQ(accessibility_frame(h.memory).self_drawn_focus_id, key_id("second"));
        // Emptied with the frame: a row no longer drawn keeps no mark.
        start_accessibility_frame(h.memory);
        EXPECT_FALSE(accessibility_frame(h.memory).self_drawn_focus_id);
    }
}

TEST(LabelWithShortcut, InternedOnceAndTheLabelAloneWithoutAShortcut) {
    const std::string_view first = label_with_shortcut("Move", std::string_view("V"));
    EXPECT_EQ(first, "Move  V");
    // A different string object with the same text gives the same pointer, so the joined text is
    // found by its content, not by the address of the argument. The result also outlives this
    // temporary.
    const std::string_view again = label_with_shortcut(std::string("Move"), std::string_view("V"));
    EXPECT_EQ(again.data(), first.data());
    EXPECT_EQ(label_with_shortcut("Group", std::string_view("Ctrl+G")), "Group  Ctrl+G");
    EXPECT_EQ(label_with_shortcut("Group", std::string_view("Ctrl+Shift+G")), "Group  Ctrl+Shift+G");
    const std::string label = "Frame";
    // The view points into the caller's own string, so a label passed without a shortcut must live
    // as long as the result is used.
    const std::string_view bare = label_with_shortcut(label, std::nullopt);
    EXPECT_EQ(bare.data(), label.data());  // not copied, not kept
}

TEST(IconPrimitives, ArcSegmentsFromSweepAndRadius) {
    constexpr float kPi = 3.14159265f;
    struct Case {
        float sweep, radius;
        int segments;
    };
    // The counts run from 6 for a tiny sweep to 48 for a full turn at radius 100. The direction of
    // the sweep makes no difference, and a NaN sweep gets 6 instead of reaching an undefined
    // conversion to int.
    const Case cases[] = {{0.01f, 1, 6},      {kPi, 2, 10}, {-kPi, 2, 10},
                          {2 * kPi, 100, 48}, {1, 4, 6},    {std::numeric_limits<float>::quiet_NaN(), 3, 6}};
    for (const Case& c : cases)
        EXPECT_EQ(arc_segment_count(c.sweep, c.radius), c.segments) << c.sweep << " " << c.radius;
    ui_support::RecordingPainter painter;
    IconPainter p{&painter, {10, 10}, 1, {0, 0, 0, 255}, 1, 1};
    paint_arc(p, {8, 8}, 2, 0, kPi);
    const auto lines = painter.of_kind(PaintShape::Kind::polyline);
    ASSERT_EQ(lines.size(), 1u);
    // A half turn at radius 2 has 10 segments, as in the table above, and an open line of 10
    // segments has 11 points.
    EXPECT_EQ(lines[0]->points.size(), 11u);
    // The arc starts at angle 0, to the right of its centre: origin 10 plus centre 8 plus radius 2
    // gives 20.
    EXPECT_FLOAT_EQ(lines[0]->points[0].x, 10 + 10);
    paint_dot(p, {4, 4}, 1.5f);
    const auto dots = painter.of_kind(PaintShape::Kind::circle);
    ASSERT_EQ(dots.size(), 1u);
    EXPECT_EQ(dots[0]->width, 0);
}

TEST(IconPrimitives, DashedSquareEndsOnThePixelGrid) {
    ui_support::RecordingPainter painter(1.5f);
    // 16-unit icon at 1.5 pixels per point, origin off the grid.
    IconPainter p{&painter, {3.3f, 7.1f}, 1, {0, 0, 0, 255}, 1.1f, 1 / 1.5f};
    paint_dashed_square(p);
    const auto lines = painter.of_kind(PaintShape::Kind::line);
    // Asserted before the loop, which would pass without checking anything if no line had been
    // painted.
    ASSERT_EQ(lines.size(), 12u);
    for (const PaintShape* l : lines)
        for (const ui_support::Point& pt : l->points)
            for (const float v : {pt.x, pt.y}) {
                // Points times 1.5 gives pixels, and each coordinate must lie within a thousandth
                // of a whole one.
                const float px = v * 1.5f;
                EXPECT_NEAR(px, std::round(px), 1e-3) << v;
            }
    // A one-pixel stroke lies on a pixel's centre, so the dashes stay sharp; their ends stay on the grid.
    ui_support::RecordingPainter thin(1.5f);
    // Same off-grid origin as above; the third value alone is reduced, from 1 to 1/1.5.
    IconPainter q{&thin, {3.3f, 7.1f}, 1 / 1.5f, {0, 0, 0, 255}, 1.1f, 1 / 1.5f};
    paint_dashed_square(q);
    const auto top = thin.of_kind(PaintShape::Kind::line).front();
    // The first line painted is a dash of the top edge. Its y runs across the stroke, so it sits
    // at half a pixel, while its x runs along the stroke and stays on a whole one.
    EXPECT_NEAR(top->points[0].y * 1.5f - std::floor(top->points[0].y * 1.5f), 0.5f, 1e-3);
    EXPECT_NEAR(top->points[0].x * 1.5f, std::round(top->points[0].x * 1.5f), 1e-3);
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

TEST(AvatarMenuRow, KeepsRoomForTheAvatarAndPaintsTheInitials) {
    testing::HeadlessUi h(40, 200);
    float label_w = 0;
    h.frame([&](ui_support::Ui& ui) {
        label_w = ui.text_width("Ana Ruiz (you)", 11.5f);
        avatar_menu_row(ui, ui_support::key_id("a"), "Ana Ruiz (you)", "", "Ana Ruiz", {255, 205, 41, 255});
    });
    const ui_support::Rect r = accessibility_frame(h.memory).nodes.at(ui_support::key_id("a")).bounds;
    // The avatar takes 22 where the dot row has 14 for its marker; the 24 before it and the 8
    // after the label are the same.
    EXPECT_EQ(r.width(), std::ceil(24 + 22 + label_w + 8));
    const auto circles = h.painter.of_kind(ui_support::PaintShape::Kind::circle);
    ASSERT_EQ(circles.size(), 1u);
    EXPECT_EQ(circles[0]->radius, 8);
    // The colour is checked only inside the match, so this flag makes the test fail when no
    // initials are painted at all.
    bool initials = false;
    for (const auto* g : h.painter.of_kind(ui_support::PaintShape::Kind::galley))
        if (g->text == "AR") {
            initials = true;
            EXPECT_EQ(g->colour, (ui_support::Colour{0x1E, 0x1E, 0x1E, 255}));  // on yellow
        }
    EXPECT_TRUE(initials);
    // The text colour depends on the avatar's fill: dark on the yellow above, white on this deep
    // green.
    EXPECT_EQ(avatar_text_colour({0, 135, 95, 255}), (ui_support::Colour{255, 255, 255, 255}));
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

TEST(ToolDoneButton, ASeparatorThenTheButtonTwelveToTheRight) {
    testing::HeadlessUi h;
    int clicks = 0;
    auto draw = [&](ui_support::Ui& ui) { clicks += tool_done_button(ui, 100, 50); };
    h.frame(draw);
    const auto lines = h.painter.of_kind(ui_support::PaintShape::Kind::line);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0]->points[1].y - lines[0]->points[0].y, 28);
    const auto fills = h.painter.of_kind(ui_support::PaintShape::Kind::fill_rect);
    ASSERT_EQ(fills.size(), 1u);
    // The separator stands at x = 100 and the button starts 12 further on, 56 wide. Its height of
    // 28, the same as the separator's, is centred on y = 50: 36 to 64.
    EXPECT_EQ(fills[0]->rect, (ui_support::Rect{112, 36, 168, 64}));
    EXPECT_EQ(fills[0]->radius, 6);
    EXPECT_EQ(h.painter.of_kind(ui_support::PaintShape::Kind::galley)[0]->text, "Done");
    // The middle of the button: (112 + 168) / 2 = 140.
    h.click(140, 50);
    for (int i = 0; i < 3; ++i)
        h.frame(draw);
    EXPECT_EQ(clicks, 1);
}

}  // namespace
}  // namespace brendosta::ui
