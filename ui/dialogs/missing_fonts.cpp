/*
 * Keeps one optional window state in AppState in step with the tabs and the font index, and draws
 * it. A request or a queued tab leads to a report on that tab's document, whose families become
 * the rows; the body reads those rows and reports the click on "Close" to its caller. The
 * per-frame advance has to run before the body, since it is what fills a pending window and drops
 * one whose tab is gone.
 */
#include "ui/dialogs/missing_fonts.h"

#include <algorithm>

#include "engine/cmd/text/font_commands.h"
#include "ui/i18n/lookup.h"
#include "ui/widgets/dialog_rows.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

namespace {

// The pointer leads into the session's tab vector, so use it at once and store the id instead; the
// window state does the same and looks its tab up again.
const engine::DocumentTab* tab_by_id(const AppState& app, std::uint64_t id) {
    for (const engine::DocumentTab& t : app.session.tabs)
        if (t.id == id) return &t;
    return nullptr;
}

}  // namespace

// Replaces the whole window, so no row or pending mark of the old one carries over. A tab without
// a document also leaves the state as it was.
void refresh_missing_fonts(AppState& app, std::uint64_t tab) {
    const engine::DocumentTab* t = tab_by_id(app, tab);
    if (!t || !t->document) return;
    MissingFontsWindow w;
    w.tab = tab;
    for (const engine::MissingFamily& m : engine::missing_fonts_report(*t->document))
        w.rows.push_back({m.family, m.layers});
    app.missing_fonts_window = std::move(w);
}

void open_missing_fonts_window(AppState& app, bool fonts_indexed) {
    const engine::DocumentTab* t = active_tab(app);
    if (!t) return;
    // A requested window stays open even with no rows, and the body then says that nothing is
    // missing.
    if (fonts_indexed) {
        refresh_missing_fonts(app, t->id);
        return;
    }
    // The tab's id is stored now, so the later fill reports on this tab even if another one is
    // active by then.
    app.missing_fonts_window = MissingFontsWindow{t->id, {}, true};
}

void advance_missing_fonts(AppState& app, bool fonts_indexed) {
    if (app.missing_fonts_window) {
        if (app.missing_fonts_window->pending && fonts_indexed)
            refresh_missing_fonts(app, app.missing_fonts_window->tab);
        // Runs after the refresh, which does nothing for a closed tab: a pending window whose tab
        // is gone would otherwise wait forever.
        if (!tab_by_id(app, app.missing_fonts_window->tab)) app.missing_fonts_window.reset();
        // An open window holds back the queue, so queued tabs are shown one after another.
        return;
    }
    if (app.import_report || app.missing_fonts.empty() || !fonts_indexed) return;
    const std::uint64_t tab = app.missing_fonts.front();
    // Taken off the queue before the check, so a tab closed in the meantime is dropped rather than
    // tried again every frame.
    app.missing_fonts.erase(app.missing_fonts.begin());
    refresh_missing_fonts(app, tab);
    if (app.missing_fonts_window && app.missing_fonts_window->rows.empty()) app.missing_fonts_window.reset();
}

std::string missing_font_usage(const MissingFontRow& row) {
    if (row.layers > 0) return tr_plural("{n} text layer", "{n} text layers", row.layers);
    return std::string(i18n::tr_or_key("only in a text style or variable"));
}

bool missing_fonts_body(ui_support::Ui& ui, const MissingFontsWindow& w, float width) {
    const auto& t = ui.tokens();
    if (w.pending) {
        dialog_text(ui, i18n::tr_or_key("Checking the fonts installed on this computer\u2026"), width, t[5]);
    } else if (!w.rows.empty()) {
        dialog_text(ui,
                    i18n::tr_or_key(
                        "This file uses fonts that aren't installed on this computer. Their text is drawn "
                        "in a fallback font until you install them."),
                    width, t[5]);
        dialog_space(ui, width, 6);
        const ui_support::WidgetId id = ui_support::key_id("missing_fonts");
        // Eleven rows take 242 points and fit; twelve take 264, so the area stays at 260 and
        // scrolls by 4.
        constexpr float kRow = 22, kMax = 260;
        const float total = kRow * static_cast<float>(w.rows.size());
        const float height = std::min(total, kMax);
        const ui_support::Rect area = ui.allocate(width, height);
        float scroll = ui.memory().get<float>(ui_support::child_id(id, "scroll")).value_or(0);
        if (ui.interact(id, area, ui_support::Sense::hover, false).hovered) scroll -= ui.input().wheel_y * 40;
        // Clamped on every frame, not just on a wheel turn, because the kept offset may come from
        // a longer list.
        scroll = std::clamp(scroll, 0.0f, std::max(0.0f, total - height));
        ui.memory().set(ui_support::child_id(id, "scroll"), scroll);
        ui.painter().push_clip(area);
        float y = area.y0 - scroll;
        for (const MissingFontRow& row : w.rows) {
            // Rows wholly outside the area skip their text layout, while y still advances for
            // them; the clip trims those partly inside.
            if (y + kRow >= area.y0 && y <= area.y1) {
                const std::string usage = missing_font_usage(row);
                const auto u = ui.text(usage, kUiFontSize);
                // The usage is measured first because the family gets what it leaves, less a
                // 16-point gap: at width 380, a usage of 80 leaves 284.
                const auto f = ui.text(
                    elide_text_to_width(ui, row.family, kUiFontSize, width - u->width - 16), kUiFontSize);
                ui.painter().galley(f, {area.x0, y + (kRow - f->height) / 2}, t[5]);
                ui.painter().galley(u, {area.x1 - u->width, y + (kRow - u->height) / 2}, t[6]);
            }
            y += kRow;
        }
        ui.painter().pop_clip();
    } else {
        dialog_text(ui, i18n::tr_or_key("All the fonts this file uses are installed"), width, t[5]);
    }
    dialog_space(ui, width, 12);
    const ui_support::Rect row = ui.allocate(width, kControlHeight);
    const std::string_view close = i18n::tr_or_key("Close");
    const float bw = text_button_width(ui, close);
    return text_button_at(ui, ui_support::key_id("missing_fonts_close"),
                          {row.x1 - bw, row.y0, row.x1, row.y1}, close, true, true)
        .clicked;
}

json::Json missing_fonts_state_json(const AppState& app) {
    json::Json families = json::Json::array();
    // With no window the array stays empty and "indexing" is false.
    if (app.missing_fonts_window)
        for (const MissingFontRow& r : app.missing_fonts_window->rows)
            families.push_back(r.family);
    return json::Json{{"families", std::move(families)},
                      {"indexing", app.missing_fonts_window && app.missing_fonts_window->pending}};
}

}  // namespace brendosta::ui
