/*
 * Lays out a long page of notices as a column of wrapped texts, each taking its full height but
 * painted only where it meets the visible range. The same page routine serves the bare page, which
 * uses the screen as that range, and the window body, which gets the range from its scroll area.
 */
#include "ui/dialogs/notices.h"

#include <algorithm>

#include "ui/i18n/lookup.h"
#include "ui/widgets/dialog_rows.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {

namespace {

using ui_support::Rect;

// Wrapped text that paints only where it shows: the licence texts are long, and most of the page is
// scrolled out of view.
void page_text(ui_support::Ui& ui, std::string_view text, float width, Rect shown, float size,
               ui_support::FontFamily family, ui_support::Colour colour) {
    // The space is allocated whether or not the text is painted, as the page's height and the
    // place of everything below depend on it. The 4 extra points are split into 2 above and 2
    // below.
    const auto g = ui.text(text, size, family, width);
    const Rect r = ui.allocate(width, g->height + 4);
    // With 100 to 400 shown, a text from 380 to 900 is painted whole and one from 410 to 500 is
    // skipped.
    if (r.y1 >= shown.y0 && r.y0 <= shown.y1) ui.painter().galley(g, {r.x0, r.y0 + 2}, colour);
}

void heading(ui_support::Ui& ui, std::string_view text, float width, Rect shown) {
    page_text(ui, text, width, shown, 13, ui_support::FontFamily::semibold, ui.tokens()[5]);
}

void rule(ui_support::Ui& ui, float width) {
    const Rect r = ui.allocate(width, 9);
    ui.painter().fill_rect({r.x0, r.y0 + 4, r.x1, r.y0 + 5}, ui.tokens()[3], 0);
}

void page(ui_support::Ui& ui, const AppInfo& info, float width, Rect shown) {
    const auto& t = ui.tokens();
    heading(ui, kNoticesPart1, width, shown);
    dialog_space(ui, width, 4);
    page_text(ui, expand_app_placeholders(notices_part1_template(), info), width, shown, kUiFontSize,
              ui_support::FontFamily::proportional, t[5]);
    dialog_space(ui, width, 8);
    rule(ui, width);
    heading(ui, kNoticesPart2, width, shown);
    dialog_space(ui, width, 4);
    for (const NoticeDocument& d : notices_list()) {
        page_text(ui, d.title, width, shown, 12, ui_support::FontFamily::semibold, t[5]);
        // Passed on without placeholder expansion, unlike the first and last part, so braces in a
        // licence text stay as written.
        page_text(ui, d.text, width, shown, 11, ui_support::FontFamily::proportional, t[5]);
        dialog_space(ui, width, 6);
    }
    rule(ui, width);
    heading(ui, kNoticesPart3, width, shown);
    dialog_space(ui, width, 4);
    page_text(ui, expand_app_placeholders(notices_part3_template(), info), width, shown, kUiFontSize,
              ui_support::FontFamily::proportional, t[5]);
}

}  // namespace

void notices_page(ui_support::Ui& ui, const AppInfo& info, float width) {
    page(ui, info, width, ui.screen());
}

bool notices_window_body(ui_support::Ui& ui, const AppInfo& info, float width, float available_height,
                         const std::function<void(ui_support::Ui&, float width)>& after) {
    dialog_space(ui, width, 6);
    // An available height of 620 gives the page at most 530; below 90 the limit is 0, not a
    // negative height.
    dialog_scroll_area(ui, ui_support::key_id("notices_page"), width,
                       std::max(0.0f, available_height - kNoticesReserved),
                       [&](ui_support::Ui& u, float w, Rect shown) {
                           page(u, info, w, shown);
                           // The default is an empty function, and calling one throws, hence the
                           // test. It gets the scroll area's inner width, as the page does.
                           if (after) after(u, w);
                       });
    dialog_space(ui, width, 6);
    // Allocated after the scroll area and outside its callback, so the row does not move with the
    // page.
    const Rect row = ui.allocate(width, kControlHeight);
    const std::string_view close = i18n::tr_or_key("Close");
    const float w = text_button_width(ui, close);
    return text_button_at(ui, ui_support::key_id("notices_close"), {row.x1 - w, row.y0, row.x1, row.y1},
                          close, true, true)
        .clicked;
}

}  // namespace brendosta::ui
