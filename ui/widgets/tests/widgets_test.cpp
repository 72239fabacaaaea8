/*
 * Exercises buttons, the text editor, popups, icons, cursors, swatches, reordering, focus,
 * tooltips and touch without a real window. Interactive cases draw a frame, queue input on the
 * headless UI, draw further frames and then compare counters or recorded shapes. Geometry cases
 * call the layout functions directly, or paint into a recording painter that is cleared between
 * drawings, and check exact numbers. Since widgets take input while they are drawn, the number and
 * order of frames between two inputs is part of what a test says.
 */
#include "ui/widgets/widgets.h"

#include <gtest/gtest.h>

#include "ui-support/drawn_cursors.h"
#include "ui/icons/icons.h"
#include "ui/testing/headless_ui.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/reorder_list.h"
#include "ui/widgets/swatches.h"
#include "ui/widgets/text_editor.h"

namespace brendosta::ui {
namespace {

using ui_support::key_id;
using ui_support::PaintShape;
using ui_support::Rect;

// The counters live outside the draw function, so a click reported in more than one of the three
// following frames would show as a count above 1.
TEST(Widgets, ADisabledButtonNeverClicksAndAnEnabledOneDoes) {
    testing::HeadlessUi h;
    int enabled_clicks = 0, disabled_clicks = 0;
    auto draw = [&](ui_support::Ui& ui) {
        if (text_button(ui, key_id("ok"), "OK", true, true).clicked) ++enabled_clicks;
        if (text_button(ui, key_id("no"), "Cancel", true, false).clicked) ++disabled_clicks;
    };
    h.frame(draw);
    // The buttons are stacked: OK at the top, Cancel 24 points below.
    for (float y : {12.0f, 36.0f}) {
        h.click(10, y);
        for (int i = 0; i < 3; ++i)
            h.frame(draw);
    }
    EXPECT_EQ(enabled_clicks, 1);
    EXPECT_EQ(disabled_clicks, 0);
    // Disabled primary: field fill and disabled text, no accent.
    const auto fills = h.painter.of_kind(PaintShape::Kind::fill_rect);
    // One fill per button in drawing order: the first belongs to the enabled button, the second to
    // the disabled one.
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0]->colour, ui_support::light_tokens()[14]);
    EXPECT_EQ(fills[1]->colour, ui_support::light_tokens()[12]);
}

TEST(TextEditor, LinesPastTheBoxScrollInsideItAndKeepTheWheelFromTheWindow) {
    testing::HeadlessUi h(300, 400);
    std::string text = "one\ntwo\nthree\nfour\nfive\nsix\nseven\neight";
    // This text fits its 40-point box, so its editor has nothing to scroll and leaves the wheel
    // alone.
    std::string short_text = "short";
    float page_top = 0;
    const auto frames = [&](int n) {
        for (int i = 0; i < n; ++i)
            h.frame([&](ui_support::Ui& ui) {
                page_top = ui.layout_cursor().y;  // moves up when the window scrolls
                text_editor(ui, key_id("long"), text, ui.allocate(200, 40), 12, true);
                text_editor(ui, key_id("short"), short_text, ui.allocate(200, 40), 12, true);
                ui.allocate(200, 2000);  // a window taller than the screen scrolls
            });
    };
    const auto top_of = [&](std::string_view t) {
        for (const PaintShape* s : h.painter.of_kind(PaintShape::Kind::galley))
            if (s->text == t) return s->rect.y0;
        // An impossible position stands for "not drawn", so that a missing text fails the equality
        // checks instead of passing as 0.
        return -1e9f;
    };
    const auto wheel = [&](float y) {
        ui_support::InputEvent e;
        e.kind = ui_support::InputEvent::Kind::wheel;
        e.y = y;
        h.queue.push(e);
    };
    frames(1);
    EXPECT_EQ(top_of(text), 0);
    // Over the editor whose lines run past it, the wheel scrolls its lines, not the window.
    h.move(100, 20);
    // Two frames pass before the wheel turns, because the editor claims the wheel while drawn
    // under the pointer and the claim counts from the next frame on.
    frames(2);
    // One step down scrolls the lines by 12 * 1.25 * 3 = 45 points, or less if the end of the text
    // comes first.
    wheel(-1);
    frames(2);
    EXPECT_EQ(page_top, 0);
    EXPECT_LT(top_of(text), 0);
    // Back up to its first line, and no further.
    wheel(10);
    frames(2);
    EXPECT_EQ(top_of(text), 0);
    // Over an editor whose text fits, and below both, the wheel is the window's.
    h.move(100, 60);
    frames(2);
    wheel(-1);
    frames(2);
    EXPECT_LT(page_top, 0);
    // The text stays 40 points below the top of the page, the height of the first editor: the page
    // moved and the editor's own lines did not.
    EXPECT_EQ(top_of(short_text) - page_top, 40);
}

TEST(Widgets, DropdownsMenusAndBlendModes) {
    // A popup is at least 48 points wide, even for an anchor of 30, and otherwise as wide as its
    // anchor.
    EXPECT_EQ(dropdown_popup_width(30), 48);
    EXPECT_EQ(dropdown_popup_width(120), 120);
    const auto entries = blend_mode_entries(false);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0].label, "Normal");
    EXPECT_EQ(entries[0].mode, 1);
    EXPECT_TRUE(entries[0].separator_after);
    EXPECT_EQ(entries.size(), 18u);
    // With true, "Pass through" comes ahead of "Normal" as the first entry.
    EXPECT_EQ(blend_mode_entries(true)[0].label, "Pass through");
    testing::HeadlessUi h;
    h.frame([&](ui_support::Ui& ui) { blend_mode_menu(ui, key_id("blend"), false); });
    const auto lines = h.painter.of_kind(PaintShape::Kind::line);
    // Each line is a separator, so this count fails if `separator_after` is set on one entry too
    // many or too few.
    EXPECT_EQ(lines.size(), 5u);  // after Normal, Color burn, Color dodge, Hard light, Exclusion
    const auto texts = h.painter.of_kind(PaintShape::Kind::galley);
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts[0]->text, "Normal");
}

TEST(Widgets, PopoversOpenInsideTheWindowAndFlipAboveTheirAnchor) {
    const ui_support::Rect window{0, 0, 800, 600};
    struct Case {
        const char* what;
        ui_support::Rect anchor;
        float x, height;
        std::optional<bool> keep;
        PopoverPlace want;
    };
    // The popover is 260 wide and keeps 4 points from its anchor and from the window's edges.
    // Below an anchor ending at 124 it starts at 128 and may be 596 - 128 = 468 high. Above an
    // anchor starting at 500 it may be 492 high, and at a height of 300 it starts at 496 - 300 =
    // 196. Between the two sides of the third case, 318 below beats 242 above. At the right edge,
    // x is pulled back to 796 - 260 = 536.
    const Case cases[] = {
        {"room below", {100, 100, 200, 124}, 100, 200, {}, {100, 128, 468, false}},
        {"no room below: above", {100, 500, 200, 524}, 100, 300, {}, {100, 196, 492, true}},
        {"room on neither side: the larger, cut to it",
         {100, 250, 200, 274},
         100,
         400,
         {},
         {100, 278, 318, false}},
        {"past the right edge", {700, 100, 790, 124}, 700, 200, {}, {536, 128, 468, false}},
        {"a kept side stays", {100, 500, 200, 524}, 100, 40, true, {100, 456, 492, true}},
    };
    for (const Case& c : cases) {
        // `keep` holds the side chosen earlier: in the last case 40 points would fit in the 68
        // below, yet the popover stays above, at 496 - 40 = 456. Without it, a popover whose
        // content shrinks would jump to the other side.
        const PopoverPlace p = place_popover(c.anchor, c.x, 260, c.height, window, 4, c.keep);
        EXPECT_EQ(p.above, c.want.above) << c.what;
        EXPECT_FLOAT_EQ(p.x, c.want.x) << c.what;
        EXPECT_FLOAT_EQ(p.y, c.want.y) << c.what;
        EXPECT_FLOAT_EQ(p.max_height, c.want.max_height) << c.what;
        // Whatever it shows lies inside the window.
        EXPECT_GE(p.y, window.y0) << c.what;
        // The content may be taller than the room, so the height actually shown is the smaller of
        // the two.
        EXPECT_LE(p.y + std::min(c.height, p.max_height), window.y1) << c.what;
        EXPECT_LE(p.x + 260, window.x1) << c.what;
    }
}

TEST(Widgets, AStringChoiceGivesTheTextClicked) {
    testing::HeadlessUi h;
    const std::vector<std::string> choices = {"0.5x", "2x", "512w"};
    // A list rather than a single value, so a choice reported twice would be caught.
    std::vector<std::string> chosen;
    auto draw = [&](ui_support::Ui& ui) {
        if (auto c = string_choice_popup(ui, key_id("sizes"), choices)) chosen.push_back(*c);
    };
    h.frame(draw);
    const auto texts = h.painter.of_kind(PaintShape::Kind::galley);
    ASSERT_EQ(texts.size(), 3u);
    // The entries are stacked in their order: a click on the middle one's text chooses it.
    const Rect middle = texts[1]->rect;
    h.click((middle.x0 + middle.x1) / 2, (middle.y0 + middle.y1) / 2);
    for (int i = 0; i < 3; ++i)
        h.frame(draw);
    EXPECT_EQ(chosen, std::vector<std::string>{"2x"});
}

TEST(Widgets, FrontElisionAndLabelFits) {
    testing::HeadlessUi h;
    h.frame([&](ui_support::Ui& ui) {
        EXPECT_EQ(elide_text_front(ui, "Layers", 11, 500), "Layers");
        // When not even one letter fits, the ellipsis alone is left, although it may be wider than
        // the room.
        EXPECT_EQ(elide_text_front(ui, "Layers", 11, 1), "\u2026");
        const std::string back = elide_text_to_width(ui, "A very long layer name indeed", 11, 60);
        EXPECT_TRUE(back.ends_with("\u2026"));
        // The ellipsis counts towards the width, so the cut text with it still fits in 60.
        EXPECT_LE(ui.text_width(back, 11), 60);
    });
}

TEST(Icons, GridUnitAndStrokeFollowThePixelScale) {
    ui_support::RecordingPainter p;
    struct Case {
        float side, ppp, unit_px, stroke_px;
    };
    // The unit is a sixteenth of the side, in pixels here: 12 / 16 * 1.25 = 0.9375. The stroke is
    // a whole number of pixels, so 1.5 becomes 1 and 2 stays 2, and it is never thinner than one,
    // so 0.9375 becomes 1.
    for (const Case c :
         {Case{16, 1, 1, 1}, Case{16, 1.5f, 1.5f, 1}, Case{16, 2, 2, 2}, Case{12, 1.25f, 0.9375f, 1}}) {
        const IconPainter ip = icon_layout(p, {0, 0, c.side, c.side}, {}, c.ppp);
        EXPECT_FLOAT_EQ(ip.unit * c.ppp, c.unit_px) << c.side << "@" << c.ppp;
        EXPECT_FLOAT_EQ(ip.stroke_width * c.ppp, c.stroke_px) << c.side << "@" << c.ppp;
    }
    const IconPainter wide = icon_layout(p, {0, 0, 24, 16}, {}, 1);
    // In a box that is not square the icon takes the shorter side and is centred along the longer:
    // (24 - 16) / 2 = 4.
    EXPECT_FLOAT_EQ(wide.origin.x, 4);
    EXPECT_EQ(icon_name(Icon::LivePrivate), "LivePrivate");
    // Pins the enum's numbering: an icon inserted or removed before this one shifts the value and
    // fails here.
    EXPECT_EQ(static_cast<int>(Icon::DragHandle), 138);
}

TEST(Icons, GivenGeometriesAndPixelSnapping) {
    ui_support::RecordingPainter p;
    IconPainter ip = icon_layout(p, {0, 0, 16, 16}, {30, 30, 30, 255}, 1);
    icon_painter(ip, Icon::Minus);
    // At one pixel per unit the stroke is centred on 7.5 and covers exactly the pixel row from 7
    // to 8.
    ASSERT_EQ(p.shapes().size(), 1u);
    // A 1-pixel horizontal line lands on a pixel centre.
    EXPECT_EQ(p.shapes()[0].points, (std::vector<ui_support::Point>{{2, 7.5f}, {13, 7.5f}}));
    p.clear();
    ip = icon_layout(p, {0, 0, 32, 32}, {}, 1);  // a 2-pixel stroke lands on a pixel edge
    icon_painter(ip, Icon::Minus);
    // At two pixels per unit 7.5 becomes 15, and the stroke covers the rows from 14 to 16. Centred
    // on 15.5 it would blur over three.
    EXPECT_EQ(p.shapes()[0].points[0].y, 15);
    p.clear();
    icon_painter(icon_layout(p, {0, 0, 16, 16}, {}, 1), Icon::Move);
    ASSERT_EQ(p.shapes().size(), 5u);  // concave, seven corners: split into five triangles
    p.clear();
    icon_painter(icon_layout(p, {0, 0, 16, 16}, {}, 1), Icon::Ellipse);
    EXPECT_EQ(p.shapes()[0].kind, PaintShape::Kind::circle);
    EXPECT_EQ(p.shapes()[0].radius, 5.5f);
    // Every icon draws something.
    for (std::size_t k = 0; k < kIconCount; ++k) {
        p.clear();
        icon_painter(icon_layout(p, {0, 0, 16, 16}, {}, 1), static_cast<Icon>(k));
        EXPECT_FALSE(p.shapes().empty()) << icon_name(static_cast<Icon>(k));
    }
}

TEST(Cursors, DrawnAtThePixelCentreWithAPenDotForOneFrame) {
    // In pixels 10.2 is 15.3; the centre of that pixel is 15.5, and 15.5 / 1.5 gives 10.3333 back
    // in points.
    const ui_support::Point at = ui_support::cursor_snap({10.2f, 4}, 1.5f);
    EXPECT_NEAR(at.x, 10.3333333, 1e-5);
    ui_support::WidgetMemory memory;
    ui_support::RecordingPainter p;
    // False means that no cursor was drawn. It is the answer before the state is set up, without a
    // pointer position, and for the pointing hand, and the recorder stays empty through all three.
    EXPECT_FALSE(
        ui_support::cursor_state_frame(memory, ui_support::CursorKind::text, ui_support::Point{1, 1}, 1, p));
    ui_support::cursor_state_init(memory);
    EXPECT_FALSE(ui_support::cursor_state_frame(memory, ui_support::CursorKind::text, std::nullopt, 1, p));
    EXPECT_FALSE(ui_support::cursor_state_frame(memory, ui_support::CursorKind::pointing_hand,
                                                ui_support::Point{1, 1}, 1, p));
    EXPECT_TRUE(p.shapes().empty());
    // The alpha given is 0, yet the dot is expected at 255: the pen's colour is shown opaque.
    ui_support::cursor_set_pen(memory, {200, 10, 10, 0});
    EXPECT_TRUE(ui_support::cursor_state_frame(memory, ui_support::CursorKind::crosshair,
                                               ui_support::Point{5, 5}, 1, p));
    ASSERT_EQ(p.shapes().size(), 7u);
    EXPECT_EQ(p.shapes().back().colour, (ui_support::Colour{200, 10, 10, 255}));
    p.clear();
    // The pen is not set again, so the crosshair is back to its own 4 shapes; the dot had added 3.
    ui_support::cursor_state_frame(memory, ui_support::CursorKind::crosshair, ui_support::Point{5, 5}, 1, p);
    EXPECT_EQ(p.shapes().size(), 4u);
}

TEST(Swatches, CellsAndSplits) {
    ui_support::RecordingPainter p;
    checkerboard(p, {0, 0, 24, 24}, 6);
    EXPECT_EQ(p.shapes().size(), 1u + 8u);  // white, then the 8 dark cells of 4 × 4
    EXPECT_EQ(p.shapes()[1].rect.width(), 6);
    p.clear();
    // A rectangle without width still gets its white base but no cells.
    checkerboard(p, {0, 0, 0, 24}, 6);
    EXPECT_EQ(p.shapes().size(), 1u);
    p.clear();
    model::Paint half;
    half.kind = model::SolidPaint{model::Color{1, 0, 0, 1}};
    half.opacity = 0.5f;
    paint_swatch(p, {0, 0, 24, 24}, half, {230, 230, 230, 255}, 1);
    const auto fills = p.of_kind(PaintShape::Kind::fill_rect);
    ASSERT_GE(fills.size(), 2u);
    // The swatch is split down the middle: the left half shows the colour at full strength, and
    // the right half, from x = 12, shows it with the paint's opacity, 0.5 * 255 rounded to 128.
    EXPECT_EQ(fills[fills.size() - 2]->colour, (ui_support::Colour{255, 0, 0, 255}));
    EXPECT_EQ(fills.back()->colour, (ui_support::Colour{255, 0, 0, 128}));
    EXPECT_EQ(fills.back()->rect.x0, 12);
}

// The board shows only through what lets it: an opaque colour or an image covers it and draws none.
TEST(Swatches, TheBoardOnlyUnderWhatShowsItThrough) {
    // The colour's alpha and the paint's opacity are set apart, because either one below 1 has to
    // bring the board out.
    const auto solid = [](float alpha, float opacity) {
        model::Paint p;
        p.kind = model::SolidPaint{model::Color{0, 0.5f, 1, alpha}};
        p.opacity = opacity;
        return p;
    };
    model::Paint gradient;
    // One stop is fully transparent, so the board has to show through part of this gradient.
    gradient.kind =
        model::Gradient{.kind = model::GradientKind::linear, .stops = {{0, {0, 0, 0, 1}}, {1, {1, 1, 1, 0}}}};
    model::Paint image;
    image.kind = model::ImagePaint{.image = "abc"};
    const struct {
        const char* name;
        model::Paint paint;
        bool board;
    } cases[] = {
        {"opaque", solid(1, 1), false},
        {"translucent colour", solid(0.5f, 1), true},
        {"faded layer", solid(1, 0.5f), true},
        {"gradient", gradient, true},
        {"image", image, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ui_support::RecordingPainter p;
        paint_swatch(p, {0, 0, 24, 24}, c.paint, {230, 230, 230, 255}, 1);
        std::size_t cells = 0;
        for (const auto* f : p.of_kind(PaintShape::Kind::fill_rect))
            if (f->colour == ui_support::Colour{0xE6, 0xE6, 0xE6, 255}) ++cells;
        EXPECT_EQ(cells, c.board ? 8u : 0u);
    }
}

TEST(ReorderList, TargetsFromTheRowCentres) {
    ReorderList list;
    // The drag is set up by hand: rows 24 high have their centres at 12, 36, 60 and 84, and key 11
    // is the second row, centred on 36.
    list.dragging = true;
    list.dragged_key = 11;
    for (std::uint64_t k = 0; k < 4; ++k)
        list.rows.push_back(
            {10 + k, Rect{0, 24.0f * static_cast<float>(k), 200, 24.0f * static_cast<float>(k + 1)}});
    auto target = [&](float y) { return reorder_target(list, {100, y}); };
    ASSERT_TRUE(target(61));  // just below the third row's centre
    EXPECT_EQ(target(61)->target, 2u);
    EXPECT_FALSE(target(59));  // just above it: stays
    ASSERT_TRUE(target(-5));   // above the first row by less than half a row
    EXPECT_EQ(target(-5)->target, 0u);
    // 13 points above the first row is more than half a row of 24, so there is no target any more.
    EXPECT_FALSE(target(-13));
    list.reversed = true;
    // A reversed list counts from the bottom: with four rows, position 2 on screen is index 3 - 2
    // = 1.
    EXPECT_EQ(target(61)->target, 1u);
}

TEST(ReorderList, EscapeCancelsTheDrag) {
    testing::HeadlessUi h;
    std::optional<ReorderMove> move;
    // The list is rebuilt in each frame: begin, one grip per row, then finish, which reports a
    // move once the drag has ended. What lasts from frame to frame is found again through the id.
    auto draw = [&](ui_support::Ui& ui) {
        ReorderList list = begin_reorder_list(ui, key_id("fills"), false);
        for (std::uint64_t k = 0; k < 4; ++k) {
            const Rect row{0, 24.0f * static_cast<float>(k), 200, 24.0f * static_cast<float>(k + 1)};
            reorder_grip(ui, list, k, row, "Fill");
        }
        if (auto m = finish_reorder_list(ui, list)) move = m;
    };
    // The press lands on the second row, centred on 36, and 61 is just past the third row's centre
    // at 60, hence the move from 1 to 2.
    h.move(8, 36);
    h.frame(draw);
    h.button(true);
    h.frame(draw);
    h.move(8, 61);
    h.frame(draw);
    h.frame(draw);
    h.button(false);
    h.frame(draw);
    ASSERT_TRUE(move);
    EXPECT_EQ(*move, (ReorderMove{1, 2}));
    // `draw` writes `move` only when a drag ends in one, so the first result has to be cleared or
    // it would pass for the second.
    move.reset();
    h.move(8, 36);
    h.frame(draw);
    h.button(true);
    h.frame(draw);
    h.move(8, 61);
    h.frame(draw);
    // The same drag as before, with Escape ahead of the release: the later release must not bring
    // the move back.
    h.key("Escape");
    h.frame(draw);
    h.button(false);
    h.frame(draw);
    h.frame(draw);
    EXPECT_FALSE(move);
}

TEST(Focus, ArrowsCycleThroughARegion) {
    const std::vector<FocusItem> tools = {{1, {0, 0, 24, 24}}, {2, {24, 0, 48, 24}}, {3, {48, 0, 72, 24}}};
    // Focus wraps around: backwards from the first item it reaches the last. With nothing focused,
    // backwards starts at the last item and forwards at the first.
    EXPECT_EQ(move_focus_in_region(tools, 1, -1), 3u);
    EXPECT_EQ(move_focus_in_region(tools, 1, +1), 2u);
    EXPECT_EQ(move_focus_in_region(tools, std::nullopt, -1), 3u);
    EXPECT_EQ(move_focus_in_region(tools, std::nullopt, +1), 1u);
    const std::vector<FocusItem> overlapping = {
        {1, {0, 0, 24, 24}}, {2, {0, 0, 30, 30}}, {3, {40, 0, 64, 24}}};
    // Item 2 overlaps the item that has the focus and is passed over, so the step goes to 3.
    EXPECT_EQ(move_focus_in_region(overlapping, 1, +1), 3u);
    EXPECT_FALSE(move_focus_in_region({}, 1, 1));
}

}  // namespace
}  // namespace brendosta::ui

namespace brendosta::ui {
namespace {

TEST(Icons, GalleryCellsAndANarrowScreen) {
    for (const float width : {100.0f, 1200.0f}) {
        testing::HeadlessUi h(width, 12000);
        h.frame([&](ui_support::Ui& ui) { paint_icon_gallery(ui, width, 12000); });
        std::vector<const PaintShape*> names = h.painter.of_kind(PaintShape::Kind::galley);
        ASSERT_EQ(names.size(), kIconCount);
        EXPECT_EQ(names[0]->text, "Move");
        EXPECT_EQ(names[0]->rect.x0, 10);
        EXPECT_EQ(names[0]->rect.y0, 50);
        // Cells are 118 wide with a margin of 10 on both sides, so less than 138 leaves one column
        // and 1200 gives 1180 / 118 = 10. A second column starts at 10 + 118 = 128.
        const int columns = width < 138 ? 1 : static_cast<int>((width - 20) / 118);
        EXPECT_EQ(names[1]->rect.x0, columns == 1 ? 10 : 128);
        // The item whose index equals the column count is the first of the second row, 70 points
        // below the first: 50 + 70 = 120.
        EXPECT_EQ(names[static_cast<std::size_t>(columns)]->rect.y0, 120);
    }
}

// A press puts its widget's tooltip away until the pointer leaves the widget: what the press opened (an
// editor under a row, a menu) is not covered by it. Another widget's tooltip is not held back.
TEST(Tooltips, APressPutsTheTooltipAwayUntilThePointerLeaves) {
    testing::HeadlessUi h;
    std::optional<std::string> tip;
    auto draw = [&](ui_support::Ui& ui) {
        selectable_icon_button(ui, key_id("settings"), Icon::Grid, 24, false, "Settings");
        selectable_icon_button(ui, key_id("other"), Icon::Grid, 24, false, "Other");
        // Copied in each frame, empty included, so that a tooltip from an earlier frame does not
        // linger in `tip`.
        tip = ui.tooltip() ? std::optional(ui.tooltip()->second) : std::nullopt;
    };
    const auto after = [&](auto&& input) {
        input();
        for (int i = 0; i < 3; ++i)
            h.frame(draw);
        return tip;
    };
    h.frame(draw);
    // The buttons are stacked: "settings" at the top, "other" 24 points below.
    EXPECT_EQ(after([&] { h.move(12, 12); }), "Settings");
    EXPECT_EQ(after([&] { h.click(12, 12); }), std::nullopt);
    EXPECT_EQ(after([&] { h.move(14, 14); }), std::nullopt) << "still over the pressed button";
    EXPECT_EQ(after([&] { h.move(12, 36); }), "Other");
    EXPECT_EQ(after([&] { h.move(12, 12); }), "Settings") << "back after the pointer left";
    EXPECT_EQ(after([&] { h.move(12, 300); }), std::nullopt);
    // This time the click comes with no hover before it, and the tooltip still stays away until
    // the pointer has left and returned.
    EXPECT_EQ(after([&] { h.click(12, 12); }), std::nullopt);
    EXPECT_EQ(after([&] { h.move(12, 300); }), std::nullopt);
    EXPECT_EQ(after([&] { h.move(12, 12); }), "Settings");
}

// A finger held still on a widget for half a second is its long touch: reported once, it ends the press,
// so neither a click nor a second drag stop follows when the finger lifts. Frames run at 60 a second.
TEST(Touch, AFingerHeldStillIsALongTouchInsteadOfAClick) {
    struct Case {
        std::string_view what;
        bool finger;
        int held_frames;
        float wander;  // moved this far right two frames in, and back two frames later
        int long_touches, clicks;
    };
    // At 60 frames a second half a second is 30 frames, so 24 stay a tap and 36 make a long touch.
    // Straying 2 points still counts as held still, while straying 10 rules the long touch out for
    // the rest of the press, even after the finger is back. The mouse gets none, however long it
    // is held.
    for (const Case& c :
         {Case{"a tap", true, 6, 0, 0, 1}, Case{"held 0.4 s", true, 24, 0, 0, 1},
          Case{"held 0.6 s", true, 36, 0, 1, 0}, Case{"held 0.6 s, 2 points off", true, 36, 2, 1, 0},
          Case{"held 0.6 s after leaving its place", true, 36, 10, 0, 1},
          Case{"the mouse held 0.6 s", false, 36, 0, 0, 1}}) {
        testing::HeadlessUi h;
        int long_touches = 0, clicks = 0, drag_stops = 0;
        auto draw = [&](ui_support::Ui& ui) {
            const auto r = ui.interact(key_id("w"), Rect{0, 0, 100, 40}, ui_support::Sense::click_and_drag);
            long_touches += r.long_touched;
            clicks += r.clicked;
            drag_stops += r.drag_stopped;
        };
        h.move(50, 20);
        h.frame(draw);
        if (c.finger)
            h.touch(true);
        else
            h.button(true);
        h.frame(draw);
        for (int i = 0; i < c.held_frames; ++i) {
            // The finger is back in place two frames later, so the release is over the widget in
            // every case.
            if (i == 2) h.move(50 + c.wander, 20);
            if (i == 4) h.move(50, 20);
            h.frame(draw);
        }
        if (c.finger)
            h.touch(false);
        else
            h.button(false);
        for (int i = 0; i < 3; ++i)
            h.frame(draw);
        EXPECT_EQ(long_touches, c.long_touches) << c.what;
        EXPECT_EQ(clicks, c.clicks) << c.what;
        // One stop in each case: a long touch brings it when it ends the press, otherwise the
        // release does.
        EXPECT_EQ(drag_stops, 1) << c.what;
    }
}

}  // namespace
}  // namespace brendosta::ui
