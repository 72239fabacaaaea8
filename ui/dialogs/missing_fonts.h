#pragma once
// The Missing fonts window: the font families the open file uses that this computer lacks. It opens by
// itself after an open or import when something is missing (once the import report is closed), and on
// request; while the installed fonts are still being indexed it says so and waits.

#include <cstdint>
#include <functional>

#include "json/value.h"
#include "ui-support/ui.h"
#include "ui/state/app_state.h"

namespace brendosta::ui {

inline constexpr float kMissingFontsWidth = 380;

// Recomputes the rows for the tab and opens the window on them; an unknown tab changes nothing.
void refresh_missing_fonts(AppState& app, std::uint64_t tab);
// The `dialog.missingFonts` request: the active tab's fonts, or a pending window while indexing.
void open_missing_fonts_window(AppState& app, bool fonts_indexed);
// Once a frame before the window draws: a pending window is filled once fonts are indexed; a queued
// tab is checked while no import report shows, and its window stays only when fonts are missing.
void advance_missing_fonts(AppState& app, bool fonts_indexed);
// "{n} text layers", or "only in a text style or variable".
std::string missing_font_usage(const MissingFontRow& row);
// The body; true when "Close" was clicked.
bool missing_fonts_body(ui_support::Ui& ui, const MissingFontsWindow& window, float width);
// {"families": [...], "indexing": bool} for the UI state report.
json::Json missing_fonts_state_json(const AppState& app);

}  // namespace brendosta::ui
