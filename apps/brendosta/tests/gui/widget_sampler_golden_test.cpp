// The panels' shared small widgets drawn through the window's own path against goldens, in the light and
// the dark palette, and right-to-left labels cut to narrowing widths. A run with PELTO_UPDATE_GOLDENS=1
// writes the goldens instead.

#include <gtest/gtest.h>

#include <string>

#include "apps/brendosta/tests/gui/golden_files.h"
#include "apps/brendosta/window_icon.h"
#include "ui-support/glyph_hooks.h"
#include "ui/i18n/bidi.h"
#include "ui/icons/app_icon.h"
#include "ui/testing/gl_frame.h"
#include "ui/widgets/number_field.h"
#include "ui/widgets/panel_controls.h"

namespace brendosta::app {
namespace {

using ui_support::key_id;
using ui_support::Rect;

// Draws one fixed sheet of widgets and compares it with a stored picture for each palette. The
// sampler places everything at set coordinates inside this frame size, and the test passes it to a
// GL window as the frame callback. Text hooks and the app icon are installed before the first
// frame, as the sheet uses both.
constexpr int kWidth = 520, kHeight = 260;

void sampler(ui_support::Ui& ui) {
    const ui_support::ThemeTokens& t = ui.tokens();
    ui.painter().fill_rect({0, 0, kWidth, kHeight}, t[1], 0);
    ui.move_to({16, 16});
    ui::disclosure_toggle(ui, key_id("closed"), "Advanced", false);
    ui.move_to({16, 44});
    ui::disclosure_toggle(ui, key_id("open"), "Advanced", true);
    // Fresh strings on each call, so the warm-up frame and the compared frame start from the same
    // texts.
    std::string empty, query = "Button";
    ui.move_to({16, 80});
    ui::search_box(ui, key_id("hint"), empty, 200, "Search");
    ui.move_to({16, 112});
    ui::search_box(ui, key_id("query"), query, 200, "Search");
    ui.move_to({16, 144});
    ui::presets_text_field(ui, key_id("size"), "2x", ui.allocate(52, 24), [](ui_support::Ui&) {});
    // Rectangles are left, top, right, bottom: this one is 200 wide and 24 high.
    ui::variable_chip_field(ui, key_id("chip"), ui::LabelText{"W"}, {16, 180, 216, 204}, "Brand/Primary/500");
    ui::variable_chip_field(ui, key_id("gap"), ui::LabelNone{}, {16, 212, 216, 236}, "Spacing/Gap");
    ui::paint_drag_ghost(ui, {80, 130}, ui.text("Frame 1", 11));
    ui::paint_app_icon(ui, {456, 16, 504, 64});
    // Right-to-left labels cut to width, each right-aligned at x = 500.
    const char* rtl[] = {"\u05e9\u05dc\u05d5\u05dd \u05e2\u05d5\u05dc\u05dd \u05d2\u05d3\u05d5\u05dc",
                         "\u0645\u0631\u062d\u0628\u0627 \u0628\u0627\u0644\u0639\u0627\u0644\u0645 "
                         "\u0627\u0644\u0643\u0628\u064a\u0631"};
    // Two texts at four widths make eight rows 22 apart. The last starts at 80 + 7 * 22 = 234 and
    // ends at 252, inside the height of 260; another row would not fit.
    float y = 80;
    for (const char* text : rtl)
        for (const float width : {200.0f, 80.0f, 40.0f, 8.0f}) {
            const auto g = ui::layout_ui_text_bidi(ui, text, {11}, t[5], width);
            // The outline marks the width allowed, so a label that runs past its cut shows in the
            // picture.
            ui.painter().stroke_rect({500 - width, y, 500, y + 18}, t[3], 0, 1);
            // Placed by the laid-out width, not the allowed one: a label 60 wide starts at x = 440
            // and ends at 500. Half the box height, 9, centres it vertically.
            ui.painter().galley(g, {500 - g->width, y + 9 - g->height / 2}, t[5]);
            y += 22;
        }
}

TEST(WidgetSamplerGolden, LightAndDark) {
    // The pattern names this suite, so the two have to be renamed together.
    if (!under_display("WidgetSamplerGolden.*", "1200x800x24")) return;
    ui_support::install_text_hooks();
    ui::install_app_icon(load_window_icon());
    for (const bool dark : {false, true}) {
        auto window = ui::testing::GlFrame::open(kWidth, kHeight);
        ASSERT_TRUE(window) << "no GL 3.3 context";
        // Set before the first frame, so both frames of the dark window use the dark tokens.
        if (dark) window->tokens = ui_support::dark_tokens();
        window->frame(1, sampler, false);  // the galleys and the icon's texture settle
        expect_golden(dark ? "widget_sampler_dark" : "widget_sampler_light", window->frame(1, sampler));
    }
    // The icon is installed outside the windows, so it is cleared once both palettes are done.
    ui::install_app_icon(std::nullopt);
}

}  // namespace
}  // namespace brendosta::app
