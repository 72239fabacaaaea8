/*
 * Draws the comments panel and its filter menu each frame from a model built out of the document
 * snapshot and the settings. The header, search field and notice write straight to the settings;
 * as the model is built before them, their changes reach the list on the next frame. Below them
 * every thread takes its height in the layout, but only rows on screen get their texts made and
 * drawn, with wrapped line counts remembered between frames to keep that cheap. A row click is
 * collected during the loop and run as a command after it.
 */
#include "ui/panels/comments/comments_panel_draw.h"

#include <algorithm>
#include <unordered_map>

#include <imgui.h>

#include "base/unix_time.h"
#include "ui/a11y/access_tree.h"
#include "ui/icons/icons.h"
#include "ui/panels/comments/comment_state.h"
#include "ui/panels/comments/comments_panel.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/menu_row.h"
#include "ui/widgets/text_fields.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::Colour;
using ui_support::FontFamily;
using ui_support::key_id;
using ui_support::keyed_number;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Sense;
using ui_support::Ui;
using ui_support::WidgetId;

struct PanelColours {
    Colour primary, secondary, tertiary, divider, hover, selection, link;
};

// Filled by position, so the token order here must match the field order of PanelColours.
PanelColours panel_colours(const ui_support::ThemeTokens& t) {
    return {t[5], t[6], t[7], t[3], t[2], t[19], t[17]};
}

// A galley drawn with its left edge at x, vertically centred on cy.
void text_at(Ui& ui, const ui_support::SharedGalley& g, float x, float cy, Colour c) {
    if (g) ui.painter().galley(g, {x, cy - g->height / 2}, c);
}

// The selected fill wins over the hover fill, so a button that shows an active filter does not
// change its background under the pointer.
Response filter_button(Ui& ui, Rect r, bool selected) {
    const auto& t = ui.tokens();
    const WidgetId id = key_id("comment_filter_button");
    Response resp = ui.interact(id, r, Sense::click);
    std::optional<Colour> fill;
    if (selected)
        fill = t[18];
    else if (resp.hovered)
        fill = t[10];
    if (fill) ui.painter().fill_rect(r, *fill, 5);
    const float cx = (r.x0 + r.x1) / 2, cy = (r.y0 + r.y1) / 2;
    paint_icon(ui.painter(), {cx - 8, cy - 8, cx + 8, cy + 8}, Icon::Adjust, selected ? t[17] : t[8],
               ui.ppp());
    const std::string_view label = tr("Filter and sort");
    name_by_tooltip(ui, id, resp, label);
    a11y_toggle_button(ui, resp, label, selected);
    // Shown selected away from the resting filter, and told so.
    if (TreeNode* n = frame_node(ui.memory(), id)) n->selected = selected;
    return resp;
}

// The button is a 24 by 24 square set 8 in from the right edge. Its response is what the popup
// opens from, so the button has to be handled first.
void header_row(AppState& app, Ui& ui, const CommentsPanelModel& m, const PanelColours& c) {
    add_space(ui, 8);
    const Rect row = ui.allocate(ui.available_width(), 24);
    const float cy = (row.y0 + row.y1) / 2;
    text_at(ui, ui.text(tr("Comments"), 12, FontFamily::semibold), row.x0 + 16, cy, c.primary);
    const Rect button{row.x1 - 8 - 24, row.y0, row.x1 - 8, row.y1};
    const Response opener = filter_button(ui, button, m.filter_highlighted);
    dropdown_popup(ui, key_id("comment_filter_menu"), opener, 200,
                   [&](Ui& menu) { comments_filter_menu(app, menu); });
}

void search_row(AppState& app, Ui& ui) {
    add_space(ui, 8);
    const Rect row = ui.allocate(ui.available_width(), 24);
    const Rect field{row.x0 + 16, row.y0, row.x1 - 16, row.y1};
    const std::string_view hint = tr("Search comments");
    // A value comes back only when there is text to store; otherwise the setting is left as it is.
    if (std::optional<std::string> typed =
            inline_text_field(ui, key_id("comment_search"), app.settings.comment_search, field, hint, hint))
        app.settings.comment_search = std::move(*typed);
}

void notice_row(AppState& app, Ui& ui, std::string_view label, const PanelColours& c) {
    add_space(ui, 6);
    const Rect row = ui.allocate(ui.available_width(), 16);
    const float cy = (row.y0 + row.y1) / 2;
    const auto name = ui.text(tr(label), 11);
    text_at(ui, name, row.x0 + 16, cy, c.secondary);
    const auto link = ui.text(tr("Show open"), 11);
    // The link follows the label at its measured width plus a gap of 4, so it moves with the
    // translation. A label without a galley counts as zero wide.
    const float lx = row.x0 + 16 + (name ? name->width : 0) + 4;
    const Rect link_rect{lx, row.y0, lx + (link ? link->width : 0), row.y1};
    const Response r = ui.interact(key_id("comment_show_open"), link_rect, Sense::click);
    text_at(ui, link, lx, cy, c.link);
    if (r.hovered) ui.set_cursor(ui_support::CursorKind::pointing_hand);
    a11y_link(ui, r, tr("Show open"));
    if (r.clicked) set_comment_filter(app.settings, engine::CommentFilter::open);
}

// Title and hint are centred separately. The fallback heights of 16 and 14 keep the layout in
// place when a text has no galley.
void empty_state(Ui& ui, std::string_view title, std::string_view hint, const PanelColours& c) {
    add_space(ui, 24);
    const float width = ui.available_width();
    const auto t = ui.text(tr(title), 12, FontFamily::semibold);
    const Rect r1 = ui.allocate(width, t ? t->height : 16);
    if (t) ui.painter().galley(t, {(r1.x0 + r1.x1 - t->width) / 2, r1.y0}, c.secondary);
    add_space(ui, 4);
    // Wrapping at 32 less than the width leaves at least 16 free on both sides of the centred
    // hint.
    const auto h = ui.text(tr(hint), 11, FontFamily::proportional, width - 32);
    const Rect r2 = ui.allocate(width, h ? h->height : 14);
    if (h) ui.painter().galley(h, {(r2.x0 + r2.x1 - h->width) / 2, r2.y0}, c.tertiary);
}

// The wrapped line counts of the rows' bodies, kept between frames by thread: a row's height needs its
// body laid out, and laying out every body of a long list each frame (more than the galley cache holds)
// would be most of the panel's cost.
struct BodyLines {
    // The text the count was made for; comparing it with the thread's current text is how an
    // edited comment is noticed.
    std::string body;
    std::size_t lines = 0;
    std::uint64_t seen = 0;  // the frame that last asked
};
// One set of counts holds for a single wrap width, scale and font set, as each of them can move
// the line breaks; body_line_memo empties the map when one changes. Rows are keyed by thread id,
// so sorting or filtering keeps them.
struct BodyLineMemo {
    float wrap = 0, ppp = 0;
    const void* fonts = nullptr;
    std::uint64_t frame = 0;
    std::unordered_map<std::uint64_t, BodyLines> rows;
};

// An empty body counts as no lines whatever its galley says, which makes thread_row skip the body
// while comment_row_height still leaves room for one line.
std::size_t body_lines(const ui_support::SharedGalley& g, std::string_view body) {
    return body.empty() || !g ? 0 : g->rows;
}

// The line count of a thread's body at `wrap`: remembered, or laid out (and remembered) when the text,
// the width, the scale or the fonts changed.
std::size_t remembered_lines(Ui& ui, BodyLineMemo& memo, const model::Comment& c, float wrap) {
    BodyLines& e = memo.rows[c.id];
    // Stamped on every request, also when the count is reused, since body_line_memo drops entries
    // by this number.
    e.seen = memo.frame;
    if (e.body != c.message.text) {  // a new entry holds the empty text, of no lines
        e.body = c.message.text;
        e.lines = body_lines(ui.text(e.body, 12, FontFamily::proportional, wrap), e.body);
    }
    return e.lines;
}

BodyLineMemo& body_line_memo(Ui& ui, float wrap, std::size_t listed) {
    // Lives in the interface's memory under this key, so the counts outlast the frame.
    BodyLineMemo& memo = *ui.memory().shared<BodyLineMemo>(key_id("comment_row_lines"));
    const void* fonts = ui.galleys().fonts().get();
    // A changed width, scale or font set makes every stored count doubtful, so all go at once and
    // are measured again as rows ask for them.
    if (memo.wrap != wrap || memo.ppp != ui.ppp() || memo.fonts != fonts) {
        memo.rows.clear();
        memo.wrap = wrap;
        memo.ppp = ui.ppp();
        memo.fonts = fonts;
    }
    // Threads no longer listed are forgotten once they outnumber the listed ones.
    if (memo.rows.size() > 2 * listed + 64)
        std::erase_if(memo.rows, [&](const auto& kv) { return kv.second.seen != memo.frame; });
    // Must come after the clean-up above: until then memo.frame is still the number the previous
    // pass stamped, so the rows it asked for survive. Counting up first would make every entry
    // look stale. With 10 threads listed the clean-up starts beyond 84 entries.
    ++memo.frame;
    return memo;
}

// Tests against the clip area of the current ImGui window, so it is only meaningful while the
// panel's own window is being drawn.
bool on_screen(Rect r) {
    return ImGui::IsRectVisible(ImVec2(r.x0, r.y0), ImVec2(r.x1, r.y1));
}

// Shared by drawn and clipped rows, so a thread keeps the same spoken name as it scrolls in and
// out of view.
std::string row_label(std::string_view author, std::string_view body) {
    std::string out(author);
    out += ": ";
    out += body;
    return out;
}

// One row at `r`, its body laid out at `wrap` in `lines` lines; answers whether it was clicked.
bool thread_row(Ui& ui, const CommentRow& row, Rect r, float wrap, std::size_t lines, bool scroll_here,
                const PanelColours& c) {
    // The id comes from the thread and not from its position, and clipped_row uses the same one,
    // so a row stays the same widget when the list is reordered or scrolled.
    const Response resp = ui.interact(keyed_number("comment_row", row.id), r, Sense::click);
    if (row.open) {
        ui.painter().fill_rect(r, c.selection, 0);
        // ImGui scrolls to the place laid out last, so this has to run before anything else is
        // allocated; 0.5 puts the row in the middle of the view.
        if (scroll_here) ImGui::SetScrollHereY(0.5f);  // the row just laid out
    } else if (resp.hovered) {
        ui.painter().fill_rect(r, c.hover, 0);
    }
    if (row.unread) ui.painter().circle({r.x0 + 8, r.y0 + 22}, 3.5f, kCommentAccent, 0);
    paint_avatar(ui, {r.x0 + 28, r.y0 + 22}, 12, row.author, author_color(row.author));
    // Only the exact stored author "You" is translated, and only for display; the avatar and the
    // accessible label keep the stored name.
    text_at(ui,
            ui.text(row.author == "You" ? tr("You") : std::string_view(row.author), 12,
                    row.unread ? FontFamily::semibold : FontFamily::proportional),
            r.x0 + 48, r.y0 + 22, c.primary);
    if (const auto time = ui.text(row.time, 11))
        text_at(ui, time, r.x1 - 16 - time->width, r.y0 + 22, c.tertiary);
    if (lines > 0) {
        if (const auto body = ui.text(row.body, 12, FontFamily::proportional, wrap)) {
            // The galley holds the whole body, so the clip is what hides the rest: a body of five
            // lines shows 3 * 16 = 48 units of it.
            const float shown = kCommentRowTextLine * static_cast<float>(std::min<std::size_t>(lines, 3));
            ui.painter().push_clip({r.x0 + 48, r.y0 + 38, r.x0 + 48 + wrap, r.y0 + 38 + shown});
            ui.painter().galley(body, {r.x0 + 48, r.y0 + 38}, c.primary);
            ui.painter().pop_clip();
        }
    }
    if (!row.meta.empty()) {
        // The meta line is not wrapped, so a long frame or page name is cut at the right margin
        // instead of running out of the row.
        ui.painter().push_clip({r.x0 + 48, r.y0, r.x1 - 16, r.y1});
        text_at(ui, ui.text(row.meta, 11), r.x0 + 48, r.y1 - 12, c.secondary);
        ui.painter().pop_clip();
    }
    ui.painter().line({r.x0 + 16, r.y1}, {r.x1, r.y1}, c.divider, 1);
    if (resp.hovered) ui.set_cursor(ui_support::CursorKind::pointing_hand);
    a11y_button(ui, resp, row_label(row.author, row.body));
    return resp.clicked;
}

// A row scrolled out of view draws nothing, but a screen reader still lists it and can act on it;
// answers whether it was activated.
bool clipped_row(Ui& ui, const model::Comment& thread, Rect r) {
    // Registers the row without painting, so that an activation through the access tree arrives as
    // a click.
    const Response resp = ui.interact(keyed_number("comment_row", thread.id), r, Sense::click);
    a11y_button(ui, resp, row_label(thread.message.author, thread.message.text));
    // Marks the node as out of view; the lookup can find none, for which nothing is marked.
    if (TreeNode* n = frame_node(ui.memory(), resp.id)) n->clipped = true;
    return resp.clicked;
}

}  // namespace

// A chosen row does not end the loop: the rows after it are still drawn in this frame, while the
// popup is told to close. The row list is made once at the start, which is why its own `checked`
// values are not used here.
void comments_filter_menu(AppState& app, Ui& ui) {
    std::size_t i = 0;
    for (const FilterMenuRow& row : comments_filter_menu_rows(comment_filter_setting(app.settings),
                                                              comment_sort_by_page(app.settings))) {
        if (row.separator_before) menu_separator(ui);
        // Ids go by position, which is stable because comments_filter_menu_rows gives the same
        // rows in the same order for any settings.
        const WidgetId id = keyed_number("comment_filter_row", i++);
        // Checks come from the settings as they are now, so a choice above shows at once.
        bool checked = false;
        switch (row.choice) {
            case FilterMenuChoice::filter:
                checked = comment_filter_setting(app.settings) == row.filter;
                break;
            case FilterMenuChoice::sort_by_date:
                checked = !comment_sort_by_page(app.settings);
                break;
            case FilterMenuChoice::sort_by_page:
                checked = comment_sort_by_page(app.settings);
                break;
            case FilterMenuChoice::mark_all_read:
                break;
        }
        const std::string_view label = row.label_key != row.label ? tr(row.label_key) : tr(row.label);
        // A label equal to its key means no translation was found. The plain English label is
        // shown then, so the user does not see "Open|comments".
        const std::string_view shown = label == row.label_key ? row.label : label;
        const bool chosen =
            row.checkable ? menu_check_item(ui, id, checked, shown) : menu_item(ui, id, shown);
        if (!chosen) continue;
        // Filter and sort choices have already changed the settings when this answers, and leave
        // no steps to run.
        run_ui_steps(app, act_comments_filter_menu(app.settings, row));
        ImGui::CloseCurrentPopup();
    }
}

void comments_panel(AppState& app, Ui& ui) {
    const engine::DocumentTab* tab = active_tab(app);
    // Without an active tab or its document there is nothing to list, and the panel stays blank.
    if (!tab || !tab->document) return;
    // The rows point into this snapshot, which a command from the header's menu may replace.
    const engine::Snapshot snapshot = tab->document;
    const PanelColours c = panel_colours(ui.tokens());
    const std::string user = comment_user_name(app.session);
    const CommentsPanelModel m =
        build_comments_panel(*snapshot, tab->page, comment_list_settings(app.settings), user,
                             app.comments.open_thread, base::unix_seconds());
    header_row(app, ui, m, c);
    search_row(app, ui);
    if (m.notice) notice_row(app, ui, *m.notice, c);
    add_space(ui, 8);
    const bool scroll = app.comments.scroll_to_open;
    // The request is used up here, before the early return for an empty list, so it cannot fire
    // later when the user has scrolled elsewhere. The end of this function may set it again for
    // the next frame.
    app.comments.scroll_to_open = false;
    if (m.empty) {
        empty_state(ui, m.empty->first, m.empty->second, c);
        return;
    }
    // Every row takes its height, but only the rows on screen make their texts and draw.
    const float width = ui.available_width();
    // The 64 are the 48 left of the text, for dot and avatar, and the 16 to its right. The floor
    // of 20 keeps the wrap width positive in a very narrow panel: a width of 300 wraps at 236, a
    // width of 70 at 20.
    const float wrap = std::max(width - 64, 20.0f);
    BodyLineMemo& memo = body_line_memo(ui, wrap, m.size());
    // Held until the loop is over, so that opening a thread does not change the app's state while
    // rows are still being laid out.
    std::optional<std::uint64_t> clicked;
    bool clicked_out_of_view = false;
    // Rows out of view are registered only while something reads the access tree; otherwise they
    // cost no more than their height.
    const bool listed_to_clients = access_tree_active(ui.memory());
    for (std::size_t i = 0; i < m.size(); ++i) {
        const model::Comment& thread = *m.threads[i];
        if (m.has_page_header(i)) {
            add_space(ui, 4);
            // The header's room is taken even when it is out of view, as skipping it would shift
            // the rows below and change the scroll length; only its text is left out.
            const Rect h = ui.allocate(ui.available_width(), 16);
            if (on_screen(h))
                text_at(ui, ui.text(*m.row(i).page_header, 11, FontFamily::semibold), h.x0 + 16,
                        (h.y0 + h.y1) / 2, c.secondary);
            add_space(ui, 2);
        }
        // Needed for rows out of view as well, because their height decides where all later rows
        // go.
        const std::size_t lines = remembered_lines(ui, memo, thread, wrap);
        const Rect r = ui.allocate(width, comment_row_height(lines));
        // Lets the open thread past the on-screen test below: only thread_row asks ImGui to
        // scroll, so a row treated as clipped would not be brought into view.
        const bool scroll_here = scroll && m.open == thread.id;
        if (!on_screen(r) && !scroll_here) {
            if (listed_to_clients && clipped_row(ui, thread, r)) {
                clicked = thread.id;
                clicked_out_of_view = true;
            }
            continue;
        }
        // Passing `scroll` alone is enough, as thread_row acts on it only for the open row.
        if (thread_row(ui, m.row(i), r, wrap, lines, scroll, c)) {
            clicked = thread.id;
            clicked_out_of_view = false;
        }
    }
    if (clicked) {
        // Runs before the scroll flag is set, so the flag stands for the next frame, when the
        // newly opened row is the one to scroll to. A row clicked in view sets no flag and the
        // list stays where it is.
        run_ui_steps(app, act_open_comment(*clicked));
        // Opened from out of view (by a screen reader): the row comes into view with its thread.
        if (clicked_out_of_view) app.comments.scroll_to_open = true;
    }
}

}  // namespace brendosta::ui
