/*
 * Draws the rail of tabs and the left panel beside it, handling input and painting in one pass per
 * frame. left_panel chooses the content by mode; in layers mode it stacks the file header, the
 * pages and the layer tree, and the pages section cuts its height off the rectangle the tree then
 * gets. Choices that last are kept in app.left_panel, while scroll offsets and gestures in
 * progress sit in ui.memory() under ids that the sections share. The two row loops note what the
 * user did, and the commands for it run once the rows are drawn. Pages must be drawn before
 * layers, because a layer dropped on a page is read there before the tree clears the drag.
 */
#include "ui/panels/layers/left_panel_draw.h"

#include <algorithm>
#include <cmath>

#include "base/gcc_warnings.h"
#include "engine/cmd/text/text_edit_session.h"
#include "model/tree.h"
#include "ui/a11y/access_tree.h"
#include "ui/i18n/lookup.h"
#include "ui/icons/icons.h"
#include "ui/panels/export/panel_fragments.h"
#include "ui/panels/layers/left_panel.h"
#include "ui/panels/layers/pages_list.h"
#include "ui/state/keyboard_regions.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/panel_controls.h"
#include "ui/widgets/text_fields.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::Colour;
using ui_support::FontFamily;
using ui_support::key_id;
using ui_support::keyed_number;
using ui_support::Point;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Sense;
using ui_support::Ui;
using ui_support::WidgetId;

constexpr Colour kComponentColour{151, 71, 255, 255};
constexpr Colour kAccent{0, 135, 95, 255};
// One height for page rows and layer rows. layers_panel finds the rows in view by dividing the
// offset by it, so a row of another height would break scrolling, hit areas and drops.
constexpr float kRowHeight = 32;
constexpr float kWheelStep = 40;

// Halves the alpha along with the three colours, and rounds halves up: {151, 71, 255, 255} gives
// {76, 36, 128, 128}.
Colour half(Colour c) {
    const auto h = [](std::uint8_t v) { return static_cast<std::uint8_t>(std::lround(v * 0.5)); };
    return {h(c.r), h(c.g), h(c.b), h(c.a)};
}

Icon icon_no(int n) {
    return static_cast<Icon>(n);
}

// `side` is the full length, so a centre at 100 with side 24 spans 88 to 112.
Rect centred_square(Point c, float side) {
    return {c.x - side / 2, c.y - side / 2, c.x + side / 2, c.y + side / 2};
}
// Takes `d` off each edge, so both dimensions shrink by twice that: a 24 point button inset by 5
// leaves 14 for its icon.
Rect inset(Rect r, float d) {
    return {r.x0 + d, r.y0 + d, r.x1 - d, r.y1 - d};
}

// `cy` is the vertical middle of the text. The text is laid out first because its height decides
// where the top goes, so a name wrapped over two lines is still centred as a block.
void paint_text(Ui& ui, std::string_view text, float size, FontFamily family, float x, float cy, Colour c,
                float wrap = 0) {
    if (text.empty()) return;
    const auto g = ui.text(text, size, family, wrap);
    ui.painter().galley(g, {x, cy - g->height / 2}, c);
}

// A square button with an icon: filled while hovered or `on`.
Response square_button(Ui& ui, WidgetId id, Point centre, Icon icon, std::string_view tooltip, bool on,
                       Colour icon_colour, float side = 24, float radius = 5) {
    const Rect r = centred_square(centre, side);
    // The interaction comes before the painting, so the fill follows this frame's hover.
    const Response resp = ui.interact(id, r, Sense::click);
    if (resp.hovered || on) ui.painter().fill_rect(r, ui.tokens()[10], radius);
    paint_icon(ui.painter(), inset(r, 5), icon, icon_colour, ui.ppp());
    // `tooltip` arrives as the untranslated key and is translated here; a caller that passed
    // translated text would have it looked up a second time.
    if (!tooltip.empty()) name_by_tooltip(ui, id, resp, tr(tooltip));
    return resp;
}

// False while either coordinate is missing, so a true result also means that pointer() has a
// value.
bool pointer_in(const Ui& ui, Rect r) {
    const auto& in = ui.input();
    return in.pointer_x && in.pointer_y && r.contains({*in.pointer_x, *in.pointer_y});
}
std::optional<Point> pointer(const Ui& ui) {
    const auto& in = ui.input();
    if (in.pointer_x && in.pointer_y) return Point{*in.pointer_x, *in.pointer_y};
    return std::nullopt;
}
bool any_button_down(const Ui& ui) {
    const auto& b = ui.input().buttons;
    return std::any_of(b.begin(), b.end(), [](bool x) { return x; });
}
// In the frame of a release no button need be down any more, so code that must still act on the
// release asks this as well as any_button_down.
bool any_released(const Ui& ui) {
    const auto& b = ui.input().released;
    return std::any_of(b.begin(), b.end(), [](bool x) { return x; });
}

// Scrolls by the wheel while the pointer is over `view`; the offset stays within the content.
float scroll_offset(Ui& ui, WidgetId id, Rect view, float content) {
    float off = ui.memory().get<float>(id).value_or(0);
    // A positive wheel value moves towards the top, 40 points for one unit.
    if (pointer_in(ui, view)) off -= ui.input().wheel_y * kWheelStep;
    // The limit is worked out afresh from the present content, so a list that got shorter pulls
    // the offset back: 320 of content in a view of 200 allows 0 to 120. The inner max keeps the
    // upper bound from falling below zero when the content fits.
    off = std::clamp(off, 0.0f, std::max(0.0f, content - view.height()));
    ui.memory().set(id, off);
    return off;
}

// The search row shared by the pages list and the layer tree.
void panel_search_field(Ui& ui, Rect row, WidgetId id, std::string_view hint, std::string& text, bool& open,
                        bool focus_now) {
    const auto& t = ui.tokens();
    const Rect field{row.x0 + 12, row.y0 + 2, row.x1 - 12, row.y1 - 6};
    ui.painter().fill_rect(field, t[12], 5);
    const float cy = (field.y0 + field.y1) / 2;
    paint_icon(ui.painter(), centred_square({field.x0 + 12, cy}, 12), icon_no(44), t[9], ui.ppp());
    // Callers set `focus_now` just in the frame whose click opened the search; asking for the
    // focus in later frames would take it back from whatever the user moved on to.
    if (focus_now) ui.request_focus(id);
    const Rect edit{field.x0 + 24 - 8, cy - 7 - 4, field.x1 - 6 + 8, cy + 7 + 4};
    const Response r = boxed_text_edit(ui, edit, id, text, tr(hint));
    if (r.has_focus) ui.painter().stroke_rect(field, kAccent, 5, 1);
    // Losing the focus counts too, so Escape still closes the search if the field gives up the
    // focus in that same frame.
    if ((r.has_focus || r.lost_focus) && ui.any_key_pressed("Escape")) {
        // Both are the caller's own state. The callers read the query after this call, so the
        // filter is gone in the same frame, though the row keeps its 32 points until the next one.
        open = false;
        text.clear();
    }
}

// ---- Pages section

struct PageListDrag {
    // Index into the whole list from page_rows. It is kept across frames, so it has to be checked
    // against the current list before use.
    std::size_t from = 0;
};

// The page menu open on a row: which page, and where it opened.
struct PageMenu {
    NodeId id = 0;
    // Held by value, because the menu stays open over many frames while the page rows are built
    // anew in each.
    std::string name;
    Point at;
};
// One key for the whole panel: asking for the menu on another row replaces the one that was open.
const WidgetId kPageMenuKey = key_id("page_menu");

// The page menu inside the panel, painted above what the panel drew but taking the pointer before the
// rows under it; a press elsewhere or Escape closes it.
struct PageMenuFrame {
    PageMenu menu;
    Rect frame;
    // Found in the input step and used in the paint step; empty when the pointer is on no entry.
    std::optional<std::size_t> hovered;
};

// Handles the menu's input and gives back what page_menu_paint needs. The result is empty when no
// menu is open or an entry was chosen; after Escape or a press outside, the key is gone but the
// frame is still returned, so the menu is painted one last time.
std::optional<PageMenuFrame> page_menu_input(AppState& app, Ui& ui, Rect area) {
    const std::optional<PageMenu> menu = ui.memory().get<PageMenu>(kPageMenuKey);
    if (!menu) return std::nullopt;
    // Three entries of 26 and a margin of 4 above and below make a height of 86.
    const float w = std::min(180.0f, area.width() - 8), h = 26.0f * kPageMenuEntries.size() + 8;
    // Pushes the menu back inside the panel: in an area from 0 to 240 it is 180 wide, so one asked
    // for at 200 opens at 56. The inner max matters in a narrow panel, because std::clamp needs
    // its lower bound not to exceed the upper.
    const float x = std::clamp(menu->at.x, area.x0 + 4, std::max(area.x0 + 4, area.x1 - 4 - w));
    const float y = std::clamp(menu->at.y, area.y0, std::max(area.y0, area.y1 - h));
    PageMenuFrame out{*menu, {x, y, x + w, y + h}, std::nullopt};
    std::optional<std::size_t> chosen;
    for (std::size_t i = 0; i < kPageMenuEntries.size(); ++i) {
        const Rect row{x + 4, y + 4 + 26.0f * i, x + w - 4, y + 4 + 26.0f * (i + 1)};
        const Response r = ui.interact(keyed_number("page_menu_entry", i), row, Sense::click, false);
        if (r.hovered) out.hovered = i;
        if (r.clicked) chosen = i;
    }
    // Claimed after the entries, so they get their clicks first and the frame takes those that
    // land on the margins, which would otherwise reach the page rows beneath.
    ui.interact(key_id("page_menu_frame"), out.frame, Sense::click, false);
    // The first id has to be built as pages_section builds it for the row the menu came from.
    record_popup(ui.memory(), keyed_number("page_row", menu->id), key_id("page_menu_frame"));
    // Tests the press and not the click, so the menu closes as soon as the button goes down
    // elsewhere.
    const bool pressed_outside =
        (ui.input().pressed[0] || ui.input().pressed[1]) && !pointer_in(ui, out.frame);
    if (chosen || pressed_outside || ui.any_key_pressed("Escape")) ui.memory().remove<PageMenu>(kPageMenuKey);
    if (chosen) {
        // Entry 0 is "Rename page". pages_section takes this flag when it draws the row being
        // renamed, and starts the field with it. The indices follow the order of kPageMenuEntries.
        if (*chosen == 0) ui.memory().set(key_id("page_rename_start"), true);
        page_menu_choice(app, menu->id, menu->name, *chosen);
        return std::nullopt;
    }
    return out;
}

// Repeats the row arithmetic of page_menu_input, 26 high and 4 in from the frame. Change both
// together, or the highlight and the clickable area drift apart.
void page_menu_paint(Ui& ui, const PageMenuFrame& m) {
    const auto& t = ui.tokens();
    ui.painter().fill_rect(m.frame, t[29], 6);
    for (std::size_t i = 0; i < kPageMenuEntries.size(); ++i) {
        const Rect row{m.frame.x0 + 4, m.frame.y0 + 4 + 26.0f * i, m.frame.x1 - 4,
                       m.frame.y0 + 4 + 26.0f * (i + 1)};
        // An empty `hovered` compares unequal to every index, so no entry is highlighted then.
        if (m.hovered == i) ui.painter().fill_rect(row, t[31], 5);
        paint_text(ui, tr(kPageMenuEntries[i]), 11.5f, FontFamily::proportional, row.x0 + 8,
                   (row.y0 + row.y1) / 2, t[30]);
    }
}

// Lowers the top of `area` past what it used, and the caller hands the rest to layers_panel.
// Clicks, renames and drops are gathered in the row loop and carried out after it, so no command
// runs while the rows are being walked.
void pages_section(AppState& app, Ui& ui, Rect& area, bool main_window) {
    LeftPanelState& s = app.left_panel;
    const auto& t = ui.tokens();
    const float L = area.x0, R = area.x1, W = area.width();
    const Rect head{L, area.y0, R, area.y0 + 40};
    const float C = (head.y0 + head.y1) / 2;
    // Moved at once, so a collapsed section takes exactly the 40 points of its header.
    area.y0 = head.y1;
    const WidgetId head_id = key_id("pages_header");
    const Response hr = ui.interact(head_id, {L, head.y0, L + W - 40, head.y1}, Sense::click);
    record_node(
        ui.memory(), head_id,
        AccessNode{
            AccessRole::toggle_button, std::string(tr("Pages")), {}, {}, {}, hr.rect, s.pages_expanded});
    paint_text(ui, tr("Pages"), 11, FontFamily::semibold, L + 16, C, t[5]);
    if (hr.clicked) s.pages_expanded = !s.pages_expanded;
    bool search_clicked = false;
    if (square_button(ui, key_id("pages_search_button"), {R - 50, C}, icon_no(44),
                      i18n::tr_key("Search pages"), s.page_search_open, t[8])
            .clicked) {
        // Opening and closing both clear the query, so a closed search leaves no filter behind.
        // Opening also expands the section, since the field is drawn only in an expanded one.
        s.page_search_open = !s.page_search_open;
        s.page_search.clear();
        if (s.page_search_open) s.pages_expanded = true;
        search_clicked = s.page_search_open;
    }
    const TreeView v = tree_view(app);
    std::vector<UiStep> steps;
    if (square_button(ui, key_id("pages_add_button"), {R - 22, C}, icon_no(22), i18n::tr_key("Add new page"),
                      false, t[8])
            .clicked) {
        s.pages_focus_tab = v.tab;
        // Queued and not run here: the list below still shows the pages from `v`, and the new page
        // appears with the next frame.
        steps.push_back(Command{"page.add", json::Json::object(), CommandMode::ui});
    }
    // The steps must run on this way out too, or a page added while the section is collapsed would
    // be lost.
    if (!s.pages_expanded) {
        run_ui_steps(app, steps);
        return;
    }
    if (s.page_search_open) {
        panel_search_field(ui, {L, area.y0, R, area.y0 + 32}, key_id("page_search_field"),
                           i18n::tr_key("Search pages"), s.page_search, s.page_search_open, search_clicked);
        area.y0 += 32;
    }
    const std::vector<PageRow> rows = page_rows(v.doc.get());
    const std::string query = normalise_page_query(s.page_search);
    const bool filtering = !query.empty();
    const WidgetId drag_key = ui_support::keyed_pair("list_drag", "pages");
    // Ends a drag on Escape, or when no button is down and none was released in this frame. The
    // frame of the release itself is let through, because the drop is worked out below from this
    // entry.
    if (ui.any_key_pressed("Escape") || (!any_button_down(ui) && !any_released(ui)))
        ui.memory().remove<PageListDrag>(drag_key);
    // Written by layers_panel, which draws later, so this is the drag as the last frame left it.
    // layers_panel removes it on the release, after this section has had the chance to take the
    // drop.
    const std::optional<NodeId> layer_drag = ui.memory().get<NodeId>(key_id("layer_drag"));
    // The height left for the pages and the layers together, from which pages_list_height takes
    // the list's share.
    const float A = area.height();
    std::size_t shown = 0;
    // Counted ahead of the drawing, because the list's height and scroll range depend on it.
    for (const PageRow& r : rows)
        shown += page_row_shown(r, query) ? 1 : 0;
    const float content = shown * kRowHeight;
    // Capped by the content: with two pages the list is 64 high even if a greater height was
    // chosen, and the layers get the difference.
    const float H = std::min(pages_list_height(A, s.window_pages_height), content);
    const Rect view{L, area.y0, R, area.y0 + H};
    area.y0 = view.y1;
    const float off = scroll_offset(ui, key_id("pages_list"), view, content);
    ui.painter().push_clip(view);
    // `commit` is a finished page rename; `drop` is the page, with its name, on which a dragged
    // layer was let go.
    std::optional<std::pair<NodeId, std::string>> commit, drop;
    std::optional<NodeId> clicked;
    // The index and rectangle of the rows drawn, filled only without a filter. While it is empty
    // the reorder step below does nothing.
    std::vector<std::pair<std::size_t, Rect>> recorded;
    std::optional<PageListDrag> drag = ui.memory().get<PageListDrag>(drag_key);
    std::string drag_label;
    float y = view.y0 - off;
    // Rows scrolled out of the list are laid out as well, since the reorder step compares the
    // pointer with the centres of the whole list.
    for (std::size_t j = 0; j < rows.size(); ++j) {
        const PageRow& row = rows[j];
        if (!page_row_shown(row, query)) continue;
        const Rect rr{L, y, R, y + kRowHeight};
        y += kRowHeight;
        const Rect O{rr.x0 + 8, rr.y0, rr.x1 - 8, rr.y1};
        const float c = (rr.y0 + rr.y1) / 2;
        const WidgetId rid = keyed_number("page_row", row.id);
        // A filtered list can't be dragged: its positions skip the hidden pages and would not tell
        // where a page should go.
        const Response resp = ui.interact(rid, rr, filtering ? Sense::click : Sense::click_and_drag);
        const bool current = row.id == v.page;
        if (!filtering) {
            if (resp.drag_started) {
                // Stored for the coming frames and also copied into `drag`, so the label and the
                // drop line work from this frame on.
                ui.memory().set(drag_key, PageListDrag{j});
                drag = PageListDrag{j};
            }
            recorded.push_back({j, rr});
            if (drag && drag->from == j) drag_label = row.divider ? std::string(tr("Divider")) : row.name;
        }
        record_node(ui.memory(), rid,
                    AccessNode{AccessRole::radio,
                               row.divider ? std::string(tr("Divider")) : row.name,
                               {},
                               {},
                               {},
                               rr,
                               current});
        const bool renaming = s.page_rename && s.page_rename->id == row.id;
        // A divider is drawn as a line with no hover or current fill, except while it is being
        // renamed, when the field takes its place.
        if (row.divider && !renaming)
            ui.painter().line({O.x0 + 10, c}, {O.x1 - 10, c}, t[3], 1);
        else if (resp.hovered || current)
            ui.painter().fill_rect(O, t[10], 5);
        // A dragged layer can go to another page, but not to the current one or to a divider. The
        // 3 points of slack make neighbours overlap: with rows at 100 to 132 and 132 to 164, a
        // pointer at 130 matches both, and the later one wins because it overwrites `drop`.
        if (layer_drag && !current && !row.divider) {
            if (const auto p = pointer(ui);
                p && p->x >= rr.x0 && p->x <= rr.x1 && p->y >= rr.y0 - 3 && p->y <= rr.y1 + 3) {
                ui.painter().stroke_rect(O, kAccent, 5, 2);
                if (any_released(ui)) drop = std::pair{row.id, row.name};
            }
        }
        const FontFamily fam = current ? FontFamily::semibold : FontFamily::proportional;
        if (renaming) {
            // take removes the flag as it reads it, so the field is started in one frame and not
            // again in those that follow.
            const bool start = ui.memory().take<bool>(key_id("page_rename_start")).value_or(false);
            auto [text, editing] =
                rename_label(ui, ui_support::keyed_pair("pagename", std::to_string(row.id)), row.name,
                             {O.x0 + 8, rr.y0 + 4, O.x1 - 4, rr.y1 - 4}, 11, start);
            (void)editing;
            if (text) commit = std::pair{row.id, *text};
        } else if (!row.divider) {
            paint_text(ui, row.name, 11, fam, O.x0 + 10, c, t[5], O.width() - 14);
        }
        // Dividers can be renamed, dragged and given a menu, but a click doesn't select them.
        if (resp.clicked && !row.divider) {
            clicked = row.id;
            s.pages_focus_tab = v.tab;
            s.layer_tree_focused = false;
        }
        // Set after the row was drawn, so the field takes the place of the name from the next
        // frame.
        if (resp.double_clicked) {
            s.page_rename = PageRename{row.id, row.name};
            ui.memory().set(key_id("page_rename_start"), true);
        }
        // page_menu_input has already run in this frame, so the menu shows in the next. Without a
        // pointer it opens at the row's lower left.
        if (resp.wants_menu())
            ui.memory().set(kPageMenuKey,
                            PageMenu{row.id, row.name, pointer(ui).value_or(Point{O.x0, rr.y1})});
    }
    ui.painter().pop_clip();
    // The reorder drop.
    std::optional<std::pair<std::size_t, std::size_t>> reorder;
    if (drag && !recorded.empty()) {
        if (const auto p = pointer(ui)) {
            const Rect first = recorded.front().second, last = recorded.back().second;
            // Half a row of slack, 16 points, above the first row and below the last, so the two
            // end positions are easy to hit.
            const float pad = std::min(first.height(), last.height()) / 2;
            if (p->x >= first.x0 && p->x <= first.x1 && p->y >= first.y0 - pad && p->y <= last.y1 + pad) {
                std::vector<float> centres;
                // Where the dragged page stands among the recorded rows; page_move_index needs it
                // together with the slot.
                std::size_t own = 0;
                for (std::size_t k = 0; k < recorded.size(); ++k) {
                    centres.push_back((recorded[k].second.y0 + recorded[k].second.y1) / 2);
                    if (recorded[k].first == drag->from) own = k;
                }
                // A slot is a gap between rows: 0 lies above the first, the number of rows lies
                // below the last, and any other value k lies between rows k - 1 and k. The line is
                // drawn at that gap.
                const std::size_t slot = page_drop_slot(centres, p->y);
                const float ly = slot == 0 ? first.y0
                                 : slot >= recorded.size()
                                     ? last.y1
                                     : (recorded[slot - 1].second.y1 + recorded[slot].second.y0) / 2;
                if (any_button_down(ui)) {
                    ui.painter().line({first.x0 + 16, ly}, {first.x1 - 16, ly}, kAccent, 2);
                    paint_text(ui, drag_label, 11, FontFamily::proportional, p->x + 14, p->y + 10, t[5]);
                }
                if (ui.input().released[0]) {
                    ui.memory().remove<PageListDrag>(drag_key);
                    // No index means there is nothing to move, and then no step is queued.
                    if (auto to = page_move_index(own, slot)) reorder = std::pair{drag->from, *to};
                }
            }
        }
        // A release outside the rows ends the drag too, without a reorder.
        if (ui.input().released[0]) ui.memory().remove<PageListDrag>(drag_key);
    }
    {
        // The rectangles tested above include rows that the clip hides. In a list showing 100 to
        // 200, the fifth row lies at 228 to 260, over the layer tree; without this check a release
        // there would count as a drop on that page.
        const auto p = pointer(ui);
        const bool inside =
            p && p->x >= view.x0 && p->x <= view.x1 && p->y >= view.y0 - 3 && p->y <= view.y1 + 3;
        if (!inside) {
            reorder.reset();
            drop.reset();
        }
    }
    // The index was stored when the drag began, and the document may have lost pages since.
    if (reorder && reorder->first < rows.size())
        steps.push_back(page_move(rows[reorder->first].id, reorder->second));
    if (commit) {
        s.page_rename.reset();
        steps.push_back(page_rename(commit->first, commit->second));
    }
    run_ui_steps(app, steps);
    // Runs after the queued steps, but with the selection from `v`, as it was when this section
    // began.
    if (drop && layer_drag) {
        const Command move = move_to_page(*layer_drag, v.selection, drop->first);
        // "Moved to …" only when the move succeeded.
        if (run_ui_command(app, move.id, move.params))
            set_status_owned(app, format_placeholders(tr("Moved to {name}"), {{"name", drop->second}}));
    }
    // A click on the current page runs nothing. By now a rename committed in the same frame has
    // been carried out, so it comes before the change of page.
    if (clicked && *clicked != v.page) {
        const Command select = page_command("page.select", *clicked);
        run_ui_command(app, select.id, select.params);
    }
    // The splitter.
    const Rect line_row{L, area.y0, R, area.y0 + 1};
    // The line takes 1 point of the layout, while its grab area reaches 4 further on both sides
    // and so is 9 high.
    area.y0 = line_row.y1;
    const float grab = 4;
    const WidgetId edge_id = key_id("pages_edge");
    const Response er =
        ui.interact(edge_id, {L, line_row.y0 - grab, R, line_row.y1 + grab}, Sense::click_and_drag, false);
    const float cy = line_row.y0 + 0.5f;
    if (er.hovered || er.dragged) {
        ui.set_cursor(ui_support::CursorKind::resize_vertical);
        ui.painter().line({L, cy}, {R, cy}, kAccent, 2);
    } else {
        ui.painter().line({L, cy}, {R, cy}, t[3], 1);
    }
    // Tested ahead of the drag, so a double click resets the height even if the same response also
    // reports a drag.
    if (er.double_clicked) {
        pages_splitter_reset(s, main_window);
    } else if (er.dragged) {
        // Keeps the height at the start of the drag. The travel is measured from the press, so it
        // has to be added to this height and not to the current one: from 96, a pointer 40 lower
        // gives 136 in every frame instead of growing by 40 each time.
        if (er.drag_started) ui.memory().set(edge_id, std::min(view.height(), content));
        const float start = ui.memory().get<float>(edge_id).value_or(std::min(view.height(), content));
        const float travel = er.pointer ? er.pointer->y - er.press_origin.y : 0;
        pages_splitter_drag(s, start + travel, main_window);
    }
}

// ---- Layer tree

struct DragHold {
    // Serves two waits under one id: a press held on a row before there is a drag, and a collapsed
    // row hovered during one. The first needs `drag` empty and the second needs it set, so one
    // entry is enough.
    NodeId id = 0;
    double since = 0;
};
// A press held on a row this long becomes its drag; a collapsed row hovered this long in a drag opens.
constexpr double kHoldSeconds = 0.6;

// g++ 12: members of an engaged optional taken for unset where it is inlined.
PELTO_GCC12_QUIET_UNSET
void layers_panel(AppState& app, Ui& ui, Rect area) {
    // The row loop leaves the document alone and puts what happened into `rep`; the steps are
    // built from that at the end. `rows`, `doc` and `v` therefore stay in agreement for the whole
    // pass.
    LeftPanelState& s = app.left_panel;
    const auto& t = ui.tokens();
    const float L = area.x0, R = area.x1;
    const Rect head{L, area.y0, R, area.y0 + 40};
    const float C = (head.y0 + head.y1) / 2;
    area.y0 = head.y1;
    paint_text(ui, tr("Layers"), 11, FontFamily::semibold, L + 16, C, t[5]);
    bool search_clicked = false;
    if (square_button(ui, key_id("layers_search_button"), {R - 22, C}, icon_no(44),
                      i18n::tr_key("Search layers"), s.layer_search_open, t[8])
            .clicked) {
        s.layer_search_open = !s.layer_search_open;
        s.layer_search_text.clear();
        search_clicked = s.layer_search_open;
    }
    if (s.layer_search_open) {
        panel_search_field(ui, {L, area.y0, R, area.y0 + 32}, key_id("layer_search_field"),
                           i18n::tr_key("Find layers"), s.layer_search_text, s.layer_search_open,
                           search_clicked);
        area.y0 += 32;
    }
    const TreeView v = tree_view(app);
    // Without a document the header and the search are still drawn, and nothing else.
    if (!v.doc) return;
    // Noted before anything below can end the rename, so the last lines can tell that it ended in
    // this frame.
    const std::optional<NodeId> renaming_at_start =
        s.layer_rename ? std::optional<NodeId>(s.layer_rename->id) : std::nullopt;
    const bool selection_changed = follow_selection(s, v);
    const std::string query = normalise_layer_query(s.layer_search_text);
    // Read in place, not copied: a page of a million layers has as many rows, and a drag draws a frame for
    // each move. `cache` keeps them alive while the panel is drawn.
    auto cache = ui.memory().shared<LayerRowsCache>(key_id("layer_rows"));
    const std::vector<LayerRow>& rows = cache->get(v.doc, v.page, query, s.expanded_layers);
    const model::Document& doc = *v.doc;

    std::optional<std::size_t> scroll_to;
    // A selected layer that is not among the rows, for instance because the search hides it, gives
    // no index and so no scrolling.
    if (selection_changed && !v.selection.empty()) scroll_to = row_index(rows, v.selection.front());
    std::optional<NodeId> rename_next;
    std::optional<std::size_t> rename_row;
    // A rename whose row has left the list is dropped. A starting one scrolls to its row; after
    // that, the two Tab presses choose the row below or above, and at either end the key is still
    // consumed but leads nowhere. Consuming it here, before the field is drawn, keeps the field
    // from acting on it.
    if (s.layer_rename) {
        rename_row = row_index(rows, s.layer_rename->id);
        if (!rename_row) {
            s.layer_rename.reset();
        } else if (s.layer_rename->phase == RenamePhase::starting) {
            scroll_to = rename_row;
        } else {
            if (ui.key_pressed("Tab", false)) {
                ui.consume_key("Tab");
                if (*rename_row + 1 < rows.size()) rename_next = rows[*rename_row + 1].id;
            } else if (ui.key_pressed("Tab", true)) {
                ui.consume_key("Tab");
                if (*rename_row > 0) rename_next = rows[*rename_row - 1].id;
            }
        }
    }
    const WidgetId drag_id = key_id("layer_drag"), sweep_id = key_id("layer_toggle_sweep"),
                   hold_id = key_id("layer_drag_hold"), rename_press_id = key_id("layer_rename_press");
    // Removed before it is read, so the drag has no effect on the tree from this frame on.
    if (ui.any_key_pressed("Escape")) ui.memory().remove<NodeId>(drag_id);
    const std::optional<NodeId> drag = ui.memory().get<NodeId>(drag_id);
    const std::vector<NodeId> dragged = drag ? dragged_layers(*drag, v.selection) : std::vector<NodeId>{};
    std::optional<ToggleSweep> sweep = ui.memory().get<ToggleSweep>(sweep_id);

    // Body: rows in view only.
    const Rect view = area;
    // At least as high as the view, so a short list has a scroll range of zero.
    const float content = std::max(rows.size() * kRowHeight, view.height());
    const WidgetId scroll_id = key_id("layer_rows_scroll");
    // Scrolls just far enough to show the row. In a view of 320 at offset 0, row 12 spans 384 to
    // 416, so the offset becomes 96; a row already in full view changes nothing.
    if (scroll_to) {
        float off = ui.memory().get<float>(scroll_id).value_or(0);
        const float top = *scroll_to * kRowHeight;
        if (top < off) off = top;
        if (top + kRowHeight > off + view.height()) off = top + kRowHeight - view.height();
        ui.memory().set(scroll_id, off);
    }
    float off = scroll_offset(ui, scroll_id, view, content);
    // Scrolls while a drag is within 28 points of the top or bottom edge, faster nearer to it: 10
    // points inside gives 9 a frame, and at the edge or past it the speed stays at 14.
    if (drag) {
        if (const auto p = pointer(ui); p && p->x >= view.x0 && p->x <= view.x1) {
            float step = 0;
            if (p->y < view.y0 + 28) step = -std::min(28.0f, view.y0 + 28 - p->y) / 2;
            if (p->y > view.y1 - 28) step = std::min(28.0f, p->y - (view.y1 - 28)) / 2;
            if (step != 0) {
                off = std::clamp(off + step, 0.0f, std::max(0.0f, content - view.height()));
                ui.memory().set(scroll_id, off);
                // A pointer held still sends no input, so without this request the scrolling would
                // stop after one frame.
                if (app.toolkit) app.toolkit->request_repaint(app.current_window);
            }
        }
    }
    TreeReports rep;
    ui.painter().push_clip(view);
    if (rows.empty()) {
        paint_text(ui, layers_empty_text(query), 11, FontFamily::proportional, view.x0 + 16, view.y0 + 16 + 8,
                   t[6], view.width() - 32);
    }
    // At offset 100 in a view of 320 this is 3, and `last` is 15, which is exclusive: rows 3 to 14
    // are drawn, one more than the view can show.
    const std::size_t first =
        std::min<std::size_t>(rows.size(), static_cast<std::size_t>(std::floor(off / kRowHeight)));
    const std::size_t last = std::min<std::size_t>(
        rows.size(), static_cast<std::size_t>(std::ceil((off + view.height()) / kRowHeight)) + 1);
    // Draws the name field of a row and keeps its outcome. The rename ends when the field is no
    // longer being edited, except in its starting frame, when it may not have the focus yet. Since
    // this can clear s.layer_rename, code after a call has to test it again.
    const auto draw_rename = [&](const model::Node& n, float content_x, Rect rr) {
        const bool start = s.layer_rename->phase == RenamePhase::starting;
        auto [text, editing] =
            rename_label(ui, ui_support::keyed_pair("rename", std::to_string(n.id)), n.name,
                         {content_x + 32, rr.y0 + 4, rr.x1 - 8 - 4, rr.y1 - 4}, 11, start);
        if (text) rep.rename_result = std::pair{n.id, *text};
        if (editing)
            s.layer_rename->phase = RenamePhase::editing;
        else if (!start)
            s.layer_rename.reset();
    };
    const auto selected = [&](NodeId id) {
        return std::find(v.selection.begin(), v.selection.end(), id) != v.selection.end();
    };
    bool focused_row_drawn = false;
    for (std::size_t i = first; i < last; ++i) {
        const LayerRow& row = rows[i];
        const model::Node* n = doc.nodes.find(row.id);
        if (!n) continue;
        const Rect rr{view.x0, view.y0 + i * kRowHeight - off, view.x1, view.y0 + (i + 1) * kRowHeight - off};
        const Rect in{rr.x0 + 8, rr.y0, rr.x1 - 8, rr.y1};
        const float cy = (rr.y0 + rr.y1) / 2;
        // Each level indents by 16, so a layer at depth 2 starts 36 points into the row.
        const float cx = in.x0 + 4 + 16 * static_cast<float>(row.depth);
        const WidgetId rid = keyed_number("layer_row", row.id);
        const bool sel = selected(row.id);
        const bool family = is_component_family(*n);
        // Looked up just for rows that aren't selected, because a selected row's own fill wins.
        bool ancestor_selected = false;
        if (!sel)
            for (NodeId a : model::ancestor_ids(doc, row.id))
                if (selected(a)) ancestor_selected = true;
        const bool over = pointer_in(ui, rr);
        // A sweep collects rows by height alone, so the pointer may stray sideways from the icons.
        // The search keeps a row from being added twice when the pointer comes back over it.
        if (sweep && std::find(sweep->ids.begin(), sweep->ids.end(), row.id) == sweep->ids.end()) {
            if (const auto p = pointer(ui); p && p->y >= rr.y0 && p->y < rr.y1) sweep->ids.push_back(row.id);
        }
        const bool swept =
            sweep && std::find(sweep->ids.begin(), sweep->ids.end(), row.id) != sweep->ids.end();
        // Swept rows already show the state they are about to get, though the document changes
        // only when the button is released.
        const bool hidden = swept && sweep->column == SweepColumn::visibility ? sweep->value : !n->visible;
        const bool locked = swept && sweep->column == SweepColumn::lock ? sweep->value : n->locked;
        // The row's small controls claim the pointer before the row does.
        const bool open = s.expanded_layers.count(row.id) > 0;
        const Rect tri = centred_square({cx + 6, cy}, 14);
        std::optional<Response> tri_resp, eye_resp, lock_resp;
        const Rect eye = centred_square({in.x1 - 14, cy}, 20);
        const Rect lock = centred_square({in.x1 - 36, cy}, 20);
        if (row.has_children) tri_resp = ui.interact(keyed_number("tri", row.id), tri, Sense::click, false);
        // The eye appears on the row under the pointer and on hidden layers; elsewhere it takes no
        // clicks, and the space belongs to the row. The lock below works alike, and also shows
        // when an ancestor is locked.
        if (over || hidden)
            eye_resp = ui.interact(keyed_number("eye", row.id), eye, Sense::click_and_drag, false);
        if (over || locked || row.ancestor_locked)
            lock_resp = ui.interact(keyed_number("lock", row.id), lock, Sense::click_and_drag, false);
        // The release of the double click's second press comes frames after the rename field took the
        // focus: it must not give the focus back to the row, which would end the rename at once.
        const bool rename_press = ui.memory().get<NodeId>(rename_press_id) == row.id;
        const Response resp = ui.interact(rid, rr, Sense::click_and_drag, !rename_press);
        {
            const std::string_view kind = tr(layer_kind_label(*n));
            const std::string label = n->name.empty() ? std::string(kind) : n->name;
            const std::optional<bool> expansion = row.has_children ? std::optional<bool>(open) : std::nullopt;
            a11y_layer_row(ui, resp, label,
                           LayerRowInfo{std::string(kind), static_cast<std::uint32_t>(row.depth), expansion,
                                        sel, !n->visible, n->locked});
            record_node(ui.memory(), rid,
                        AccessNode{AccessRole::tree_item, label, {}, {}, {}, rr, sel, expansion});
            // The focused row wins over the last selected one as the list's focus target.
            RegionFrame& regions = keyboard_nav(ui.memory()).regions_now;
            // Works in either order: a focused row drawn later overwrites the selected one, and
            // one drawn earlier keeps it out through focused_row_drawn.
            if (resp.has_focus) {
                regions.layers_focus_id = rid;
                focused_row_drawn = true;
            } else if (!focused_row_drawn && !v.selection.empty() && v.selection.back() == row.id) {
                regions.layers_focus_id = rid;
            }
            // Set while the last selected row is being drawn, so a selection scrolled out of view
            // doesn't set it in this frame.
            if (!v.selection.empty() && v.selection.back() == row.id) regions.layers_selected_id = rid;
            regions.layer_rows_shown = true;
        }
        if (sel)
            ui.painter().fill_rect(in, family ? t[21] : t[18], 5);
        else if (ancestor_selected)
            ui.painter().fill_rect(in, t[19], 0);
        else if (over || s.hovered_layer == row.id)
            ui.painter().stroke_rect(in, family ? kComponentColour : kAccent, 5, 1);
        if (over) rep.hovered = row.id;
        // A layer inside a hidden one is dimmed even though its own flag says visible.
        const bool bright = n->visible && !row.ancestor_hidden;
        const bool slot_frame = layer_icon(&doc, row.id) == icon_no(133);
        // The theme's component colour: the dark theme's is lighter, so a name reads on its selection.
        const Colour component = t[20];
        const Colour name_colour = family ? (bright ? component : half(component)) : (bright ? t[5] : t[7]);
        const Colour icon_colour =
            family || slot_frame ? (bright ? component : half(component)) : (bright ? t[8] : t[7]);
        if (tri_resp) {
            a11y_button(ui, *tri_resp, tr(open ? "Collapse" : "Expand"));
            paint_icon(ui.painter(), inset(tri, 1), icon_no(open ? 18 : 19), t[9], ui.ppp());
            if (tri_resp->clicked) {
                // With Alt the report carries the state wanted, the opposite of `open`, for the
                // row's whole subtree; a plain click just names the row to toggle.
                if (ui.input().alt)
                    rep.deep_expand = std::pair{row.id, !open};
                else
                    rep.expand_toggle = row.id;
            }
        }
        paint_icon(ui.painter(), centred_square({cx + 22, cy}, 14), layer_icon(&doc, row.id), icon_colour,
                   ui.ppp());
        if (s.layer_rename && s.layer_rename->id == row.id) {
            draw_rename(*n, cx, rr);
        } else {
            const float start = cx + 36;
            // 56 points on the right are kept for the lock and the eye, whose outer edge is 46 in,
            // whether or not they show, so a name doesn't change length on hover. Deeply nested
            // rows still get 20.
            const float wrap = std::max(in.x1 - 56 - start, 20.0f);
            const FontFamily fam =
                layer_name_semibold(doc, *n) ? FontFamily::semibold : FontFamily::proportional;
            const std::string shown = elide_text_to_width(
                ui, n->name.empty() ? tr(layer_kind_label(*n)) : std::string_view(n->name), 11, wrap, fam);
            paint_text(ui, shown, 11, fam, start, cy, name_colour);
            // A cut name shows whole on hover.
            if (resp.hovered && shown != n->name && !n->name.empty()) ui.set_tooltip(rid, n->name);
        }
        // Tells a drag from an unsteady click: 2 across and 2 down is about 2.8 and still a click,
        // while 3 and 4 make 5 and count as moved.
        const auto moved = [](const Response& r) {
            return r.pointer &&
                   std::hypot(r.pointer->x - r.press_origin.x, r.pointer->y - r.press_origin.y) > 3;
        };
        if (eye_resp) {
            a11y_toggle_button(ui, *eye_resp, tr("Hidden"), hidden);
            paint_icon(ui.painter(), inset(eye, 3), icon_no(hidden ? 25 : 24), t[9], ui.ppp());
            if (eye_resp->clicked) rep.eye_click = row.id;
            // The value to spread is the opposite of this layer's state: starting on a visible one
            // gives true, which means hidden. While a sweep is running no other can start.
            if (eye_resp->dragged && eye_resp->held && !sweep && moved(*eye_resp))
                sweep = ToggleSweep{{row.id}, SweepColumn::visibility, n->visible};
        }
        if (lock_resp) {
            const bool closed = locked || row.ancestor_locked;
            a11y_toggle_button(ui, *lock_resp, tr("Locked"), closed);
            // A lock that comes only from an ancestor is drawn closed too, but in another colour
            // than the layer's own.
            paint_icon(ui.painter(), inset(lock, 3), icon_no(closed ? 26 : 27),
                       !locked && row.ancestor_locked ? t[7] : t[9], ui.ppp());
            if (lock_resp->clicked) rep.lock_click = row.id;
            if (lock_resp->dragged && lock_resp->held && !sweep && moved(*lock_resp))
                sweep = ToggleSweep{{row.id}, SweepColumn::lock, !n->locked};
        }
        if (resp.clicked) {
            const auto& fi = ui.input();
            rep.row_click = std::pair{row.id, ClickModifiers{fi.alt, fi.ctrl, fi.shift, fi.super}};
        }
        // Begins in the starting phase, so the next frame scrolls to the row and starts its field.
        if (resp.double_clicked) {
            s.layer_rename = LayerRename{row.id, RenamePhase::starting};
            ui.memory().set(rename_press_id, row.id);
        }
        if (resp.wants_menu()) {
            // A menu on an unselected row also reports a plain click on it. `v` still holds the
            // old selection, so the menu is given this row alone; on a selected row it gets the
            // whole selection.
            if (!sel) rep.row_click = std::pair{row.id, ClickModifiers{}};
            const Point at = pointer(ui).value_or(Point{(rr.x0 + rr.x1) / 2, rr.y1});
            app.context_menu =
                AppState::ContextMenu{at.x, at.y, sel ? v.selection : std::vector<NodeId>{row.id}};
        }
        // `drag` was read at the top, so the drag shows from the next frame.
        if (resp.dragged && resp.held && !drag && !sweep && moved(resp)) ui.memory().set(drag_id, row.id);
        // A press held in place picks the layer up as a drag would (a finger's hold is its long touch).
        if (!ui.input().touch) {
            const auto hold = ui.memory().get<DragHold>(hold_id);
            // An entry for the same row is left as it is, because writing it again would restart
            // the wait.
            if (resp.drag_started && (!hold || hold->id != row.id))
                ui.memory().set(hold_id, DragHold{row.id, ui.now()});
            if (resp.held && !drag && !sweep && hold && hold->id == row.id) {
                const double left = kHoldSeconds - (ui.now() - hold->since);
                if (left < 0) {
                    ui.memory().set(drag_id, row.id);
                    ui.memory().remove<DragHold>(hold_id);
                } else if (app.toolkit) {
                    // Nothing else would wake the panel while the press is still. With 0.2 seconds
                    // gone it asks for a frame in 0.41; the extra hundredth puts that frame past
                    // the limit.
                    app.toolkit->request_repaint_after(app.current_window, left + 0.01);
                }
            }
        }
        if (drag && pointer_in(ui, rr)) {
            if (drop_refused(doc, row.id, dragged)) rep.drop_refused = true;
            // A row that belongs to what is being dragged is no target, so it gets neither a mark
            // nor a drop.
            if (!drop_on_dragged(doc, row.id, dragged)) {
                // How far down the row the pointer is, from 0 at the top to 1 at the bottom: 24
                // points down gives 0.75. pointer_in was true, so there is a pointer to read.
                const double r = (pointer(ui)->y - rr.y0) / kRowHeight;
                const DropZone zone = drop_zone(*n, r);
                if (zone == DropZone::inside) {
                    ui.painter().stroke_rect(in, kAccent, 5, 2);
                    if (row.has_children && !s.expanded_layers.count(row.id)) {
                        const auto hold = ui.memory().get<DragHold>(hold_id);
                        if (hold && hold->id == row.id) {
                            if (ui.now() - hold->since > kHoldSeconds) {
                                rep.expand_toggle = row.id;
                                ui.memory().remove<DragHold>(hold_id);
                            }
                        } else {
                            // Reaching another collapsed row starts the wait anew, so a drag that
                            // passes quickly over several opens none of them.
                            ui.memory().set(hold_id, DragHold{row.id, ui.now()});
                        }
                        if (app.toolkit) app.toolkit->request_repaint_after(app.current_window, 0.1);
                    }
                } else {
                    const float ly = zone == DropZone::above ? rr.y0 : rr.y1;
                    ui.painter().line({cx, ly}, {in.x1, ly}, kAccent, 2);
                }
                // Outside the frame of the release there is no target; until then the outline or
                // the line is just a preview.
                if (ui.input().released[0]) rep.drop_target = std::pair{row.id, zone};
            }
        }
    }
    // The row being renamed has been scrolled out of view, so the loop skipped it. Its field is
    // still run here, under the clip that hides it, so that it goes on taking text and can report
    // its end.
    if (rename_row && s.layer_rename && (*rename_row < first || *rename_row >= last)) {
        if (const model::Node* n = doc.nodes.find(s.layer_rename->id)) {
            const std::size_t i = *rename_row;
            const Rect rr{view.x0, view.y0 + i * kRowHeight - off, view.x1,
                          view.y0 + (i + 1) * kRowHeight - off};
            draw_rename(*n, rr.x0 + 8 + 4 + 16 * static_cast<float>(rows[i].depth), rr);
        }
    }
    // Applies when the rows don't fill the view; the space below them then takes clicks of its
    // own.
    if (rows.size() * kRowHeight < view.height()) {
        const Rect empty{view.x0, view.y0 + rows.size() * kRowHeight - off, view.x1, view.y1};
        if (ui.interact(key_id("layers_empty_space"), empty, Sense::click, false).clicked)
            rep.empty_space_click = true;
    }
    ui.painter().pop_clip();

    std::vector<UiStep> steps;
    // Drag badge.
    if (drag) {
        if (const auto p = pointer(ui)) {
            std::string label;
            if (dragged.size() == 1) {
                if (const model::Node* n = doc.nodes.find(dragged[0])) label = n->name;
            } else {
                label = tr_plural("{n} layer", "{n} layers", dragged.size());
            }
            paint_drag_ghost(ui, *p, ui.text(label, 11, FontFamily::proportional, 240));
            if (rep.drop_refused) ui.set_cursor(ui_support::CursorKind::not_allowed);
        }
    }
    // Sweep end.
    if (sweep) {
        // One command covers the rows gathered, sent on the release. While a button is down the
        // sweep is stored for the next frame; with neither, it is dropped without changing
        // anything.
        if (ui.input().released[0]) {
            steps.push_back(sweep_command(*sweep));
            ui.memory().remove<ToggleSweep>(sweep_id);
        } else if (any_button_down(ui)) {
            ui.memory().set(sweep_id, *sweep);
        } else {
            ui.memory().remove<ToggleSweep>(sweep_id);
        }
    }
    // Comes after the code above has used the release, since the drop and the badge need the drag
    // for this one last frame. A release of whichever button ends these gestures.
    if (any_released(ui)) {
        ui.memory().remove<NodeId>(drag_id);
        ui.memory().remove<DragHold>(hold_id);
        ui.memory().remove<NodeId>(rename_press_id);
    }
    // No command comes back for a drop that can't be made. One that can is queued ahead of the
    // steps from layer_tree_after_body.
    if (drag && rep.drop_target)
        if (auto c = drop_command(doc, dragged, rep.drop_target->first, rep.drop_target->second))
            steps.push_back(std::move(*c));
    TreeAfterBody after = layer_tree_after_body(s, v, rows, rep, rename_next);
    steps.insert(steps.end(), after.steps.begin(), after.steps.end());
    // The open text edit is finished before the steps run, so they don't meet one still in
    // progress.
    if (after.end_text_edit) {
        if (auto tab = engine::current_tab(app.session); tab && (*tab)->text_edit)
            (void)engine::finish_text_edit(app.session);
    }
    run_ui_steps(app, steps);
    // Read from the session and not from `v`, because the steps just run may have changed the
    // selection.
    if (after.reread_selection) s.layers_seen_selection = engine::selected_ids(app.session);
    // A rename that ended (not one that moved on to the next row) gives the keyboard back to its row.
    if (renaming_at_start && !s.layer_rename)
        keyboard_nav(ui.memory()).layer_focus_back = keyed_number("layer_row", *renaming_at_start);
}
PELTO_GCC12_END

}  // namespace

// ---- Rail and panel

void left_rail_contents(AppState& app, Ui& ui, Rect area, const PanelHooks& hooks) {
    const auto& t = ui.tokens();
    const float x0 = area.x0, y0 = area.y0, x1 = area.x1, cx = (x0 + x1) / 2;
    const Rect menu{cx - 18, y0 + 8, cx + 18, y0 + 40};
    const WidgetId menu_id = key_id("rail_main_menu");
    const Response mr = ui.interact(menu_id, menu, Sense::click);
    if (mr.hovered || app.menus.main_menu_open) ui.painter().fill_rect(menu, t[10], 6);
    paint_icon(ui.painter(), centred_square({cx, (menu.y0 + menu.y1) / 2}, 18), icon_no(131), t[8], ui.ppp());
    {
        // No tooltip over the open menu; the name stays.
        ui_support::Response named = mr;
        // Changed on a copy, so `mr` keeps the real hover for the press test below.
        named.hovered = mr.hovered && !app.menus.main_menu_open;
        name_by_tooltip(ui, menu_id, named, tr("Main menu"));
    }
    // The menu opens on the press, as menus do; a press while it is open closes it (the menu's own input
    // sees that press first), and a click from the keyboard opens it too.
    const bool pressed = mr.hovered && ui.input().pressed[0];
    // A mouse click arrives with its release, after its press was already handled, so a click
    // counts here only when no release came with it, as from the keyboard. Without the
    // closed_by_press test, the press that closed the menu would open it again.
    if ((pressed || (mr.clicked && !ui.input().released[0])) && !app.menus.main_menu_closed_by_press &&
        !app.menus.main_menu_open)
        app.menus.main_menu_request = std::string();  // the menus open it at its top next frame
    ui.painter().line({x0 + 18, y0 + 52}, {x1 - 18, y0 + 52}, t[3], 1);
    for (std::size_t k = 0; k < kRailTabs.size(); ++k) {
        // Tabs begin 60 apart, at 64, 124 and 184 from the top, with a hit area 48 high that
        // leaves 12 between them.
        const float y = y0 + 64 + 60 * static_cast<float>(k);
        const std::string_view label = tr(kRailTabs[k].label);
        // Built from the translated label, so the three labels must differ from each other in
        // every language.
        const WidgetId id = ui_support::keyed_pair("rail", label);
        const Response r = ui.interact(id, {x0, y, x1, y + 48}, Sense::click);
        const bool active = rail_tab_active(app, k);
        // Layers and Assets switch the panel; Variables opens its window, so it is a button.
        if (k < 2)
            record_node(ui.memory(), id,
                        AccessNode{AccessRole::radio, std::string(label), {}, {}, {}, r.rect, active});
        else
            record_node(ui.memory(), id,
                        AccessNode{AccessRole::button, std::string(label), {}, {}, {}, r.rect});
        const Rect pill{cx - 18, y, cx + 18, y + 28};
        if (active)
            ui.painter().fill_rect(pill, t[18], 6);
        else if (r.hovered)
            ui.painter().fill_rect(pill, t[10], 6);
        paint_icon(ui.painter(), centred_square({cx, y + 14}, 16), kRailTabs[k].icon, active ? t[17] : t[8],
                   ui.ppp());
        // A longer word ("Переменные", "Değişkenler") is set smaller until it reads whole; only past
        // 7.5 points is it cut.
        const float room = std::max(area.width() - 6, 0.0f);
        // At most ten steps of a quarter point lead from 10 to 7.5. What is still too wide at the
        // last size is cut by elide_text_to_width.
        float size = 10;
        while (size > 7.5f && ui.text(label, size)->width > room)
            size -= 0.25f;
        const std::string shown = elide_text_to_width(ui, label, size, room);
        const auto g = ui.text(shown, size);
        ui.painter().galley(g, {cx - g->width / 2, y + 38 - g->height / 2}, t[5]);
        name_by_tooltip(ui, id, r, label);
        if (r.clicked) {
            // Goes by position in kRailTabs, as the roles above do, so reordering the tabs means
            // changing these numbers as well.
            if (k == 2) {
                if (hooks.open_variables) hooks.open_variables(app);
            } else {
                rail_tab_click(app, k);
            }
        }
    }
}

// Version history gets the whole area, header included; assets get what is left under the 64 point
// header. `main_window` goes to the pages splitter, which keeps a chosen height for the
// preferences there. A hook that isn't set leaves its area empty.
void left_panel(AppState& app, Ui& ui, Rect area, const PanelHooks& hooks, bool main_window) {
    if (left_panel_mode(app) == LeftPanelMode::version_history) {
        if (hooks.version_history) hooks.version_history(app, ui, area);
        return;
    }
    const auto& t = ui.tokens();
    LeftPanelState& s = app.left_panel;
    const Rect head{area.x0, area.y0, area.x1, area.y0 + 64};
    const float L = head.x0, T = head.y0, R = head.x1;
    const bool assets = left_panel_mode(app) == LeftPanelMode::assets;
    if (assets) {
        paint_text(ui, tr("Assets"), 13, FontFamily::semibold, L + 16, T + 24, t[5]);
    } else {
        const auto tab = engine::current_tab(app.session);
        // A copy, and empty when there is no current tab.
        const std::string name = tab ? (*tab)->document->name : std::string();
        // Read and cleared in one go, so a request starts the field once. This branch isn't
        // reached while the assets show, so a request made then waits until the layers are back.
        const bool begin = std::exchange(s.file_rename_requested, false);
        auto [text, editing] =
            rename_label(ui, key_id("filename"), name, {L + 14, T + 14, R - 48, T + 34}, 13, begin);
        (void)editing;
        if (text) {
            json::Json p = json::Json::object();
            p["name"] = *text;
            run_ui_command(app, "file.rename", p);
        }
        paint_text(ui, tr("Drafts"), 11, FontFamily::proportional, L + 16, T + 46, t[6]);
    }
    const WidgetId collapse_id = ui_support::child_id(key_id("left_panel"), "collapse");
    // Sets a flag and nothing more; the rest of the panel is still drawn in this frame.
    if (square_button(ui, collapse_id, {R - 24, T + 24}, icon_no(75), i18n::tr_key("Collapse panel"), false,
                      t[8])
            .clicked)
        app.left_collapsed = true;
    ui.painter().line({L, head.y1}, {R, head.y1}, t[3], 1);
    Rect rest{area.x0, head.y1, area.x1, area.y1};
    if (assets) {
        if (hooks.assets) hooks.assets(app, ui, rest);
        return;
    }
    // This order has to stay. The menu claims the pointer before the rows do, pages_section
    // shortens `rest` before the tree uses it, and the menu is painted last so that it lies on
    // top. It gets `area` and not `rest`, so it may also cover the header.
    const std::optional<PageMenuFrame> menu = page_menu_input(app, ui, area);
    pages_section(app, ui, rest, main_window);
    layers_panel(app, ui, rest);
    if (menu) page_menu_paint(ui, *menu);
}

}  // namespace brendosta::ui
