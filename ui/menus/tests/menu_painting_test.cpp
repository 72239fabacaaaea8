// The menus through the toolkit's painter in a headless context: what the recording painter keeps.
#include <gtest/gtest.h>

#include "ui/menus/main_menu.h"
#include "ui/menus/menu_paint.h"
#include "ui/menus/palette.h"
#include "ui/menus/tests/menus_fixture.h"
#include "ui/testing/headless_ui.h"

namespace brendosta::ui {
namespace {

using ui_support::PaintShape;

TEST(MenuPainting, TheMainMenuPaintsItsFrameRowsAndSearchIcon) {
    testing::Editor e;
    e.app.menus.main_menu_open = true;
    MainMenuHost host;
    host.open = {"File"};
    ui::testing::HeadlessUi headless(1200, 800);
    headless.frame([&](ui_support::Ui& ui) {
        const MeasureText measure = galley_measure(ui.galleys(), ui.ppp());
        MenuInput in = e.at(0, 0);
        in.x.reset();
        in.y.reset();
        const std::vector<MenuDrawStep> steps = main_menu_drawing(e.app, host, in, measure);
        paint_menu_steps(ui.painter(), steps, ui.galleys(), ui.ppp());
    });
    const ui_support::RecordingPainter& p = headless.painter;
    // Two popup frames in the menu fill, each with a corner of 13.
    std::size_t frames = 0;
    for (const PaintShape* s : p.of_kind(PaintShape::Kind::fill_rect))
        if (s->radius == kMenuCorner && s->colour == ui_support::Colour{30, 30, 30, 255}) ++frames;
    EXPECT_EQ(frames, 2u);
    // The File row is lit while its submenu is open.
    bool lit = false;
    for (const PaintShape* s : p.of_kind(PaintShape::Kind::fill_rect))
        lit = lit || (s->colour == ui_support::Colour{0, 135, 95, 255} && s->rect.y0 > kMainMenuY + 30);
    EXPECT_TRUE(lit);
    // Galleys for the eleven menu names, the Actions row, and the File menu's rows.
    EXPECT_GT(p.of_kind(PaintShape::Kind::galley).size(), 12u + 20u);
    // The search icon is painted with strokes of its own.
    EXPECT_FALSE(p.of_kind(PaintShape::Kind::circle).empty() &&
                 p.of_kind(PaintShape::Kind::polyline).empty());
}

TEST(MenuPainting, ThePaletteLightsOnlyTheHighlightedRow) {
    testing::Editor e;
    open_palette(e.app);
    e.app.menus.palette.query = "zoom";
    e.app.menus.palette.highlight = 1;
    PaletteHost host;
    ui::testing::HeadlessUi headless(1200, 800);
    headless.frame([&](ui_support::Ui& ui) {
        const MeasureText measure = galley_measure(ui.galleys(), ui.ppp());
        MenuInput in = e.at(0, 0);
        const std::vector<MenuDrawStep> steps = palette_drawing(e.app, host, in, measure);
        paint_menu_steps(ui.painter(), steps, ui.galleys(), ui.ppp());
    });
    std::size_t lit_rows = 0;
    for (const PaintShape* s : headless.painter.of_kind(PaintShape::Kind::fill_rect))
        if (s->colour == ui_support::Colour{245, 245, 245, 255} && s->radius == 6 &&
            s->rect.y1 - s->rect.y0 == kPaletteRowHeight - 2)
            ++lit_rows;
    EXPECT_EQ(lit_rows, 1u);
}

}  // namespace
}  // namespace brendosta::ui
