/*
 * Draws the start screen anew in each frame: a footer, a sidebar with search and sections, and a
 * scrolling main area whose page is chosen by the search text first and by the section second. The
 * sections take their room from the top down, register their items for clicks, focus and
 * accessibility, and note what was chosen. Choosing a file or template takes effect after the loop
 * that drew the items, through commands on the application state, and clears home_shown when the
 * screen is to be left. Data that must outlive a frame sits in the settings, in the HomeRecents
 * object and in widget memory.
 */
#include "ui/panels/home/home_draw.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include <imgui.h>
#include <imgui_internal.h>

#include "base/unicode.h"
#include "format/file_preview.h"
#include "ui-support/texture.h"
#include "ui/a11y/access_tree.h"
#include "ui/files/file_actions.h"
#include "ui/icons/app_icon.h"
#include "ui/icons/icons.h"
#include "ui/panels/design/top_bar_menus.h"
#include "ui/panels/home/home_model.h"
#include "ui/panels/home/recents_model.h"
#include "ui/panels/live/online_files_draw.h"
#include "ui/panels/live/share_popover_draw.h"
#include "ui/panels/live/share_rows_draw.h"
#include "ui/widgets/about_box.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/panel_controls.h"
#include "ui/widgets/translate.h"
#include "ui/widgets/widgets.h"
#include "ui/widgets/wrapped_text.h"

namespace brendosta::ui {

using ui_support::Colour;
using ui_support::key_id;
using ui_support::keyed_pair;
using ui_support::Rect;
using ui_support::Response;
using ui_support::Sense;
using ui_support::Ui;

namespace {

// In points. The picture takes the top 147 and the texts the rest. The detail line hangs from the
// bottom edge, so a change of height moves it but not the name or description.
constexpr float kTemplateCardWidth = 248, kTemplateCardHeight = 250;

std::int64_t unix_now() {
    const auto s =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
    // A clock set before 1970 gives 0 rather than a negative time.
    return std::max<std::int64_t>(0, s.count());
}

// Lets callers hand over the steps of an action without checking whether there are any.
void run(AppState& app, const std::vector<UiStep>& steps) {
    if (!steps.empty()) run_ui_steps(app, steps);
}

// The comparisons are strict, so rectangles that merely share an edge do not meet: a row ending
// exactly where the view begins is not painted.
bool intersects(const Rect& a, const Rect& b) {
    return a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1;
}

// Reads the clip of the current ImGui window, so it has to be called inside the scrolling child to
// give the part of the page that is in view.
Rect visible_area(Ui&) {
    const ImVec2 mn = ImGui::GetWindowDrawList()->GetClipRectMin(),
                 mx = ImGui::GetWindowDrawList()->GetClipRectMax();
    return {mn.x, mn.y, mx.x, mx.y};
}

// Paints the whole texture on the current window's draw list. White as the tint keeps its colours,
// and alpha alone fades it: 0.5 becomes 128.
void draw_texture(ImTextureID id, Rect r, float alpha = 1) {
    ImGui::GetWindowDrawList()->AddImage(id, ImVec2(r.x0, r.y0), ImVec2(r.x1, r.y1), ImVec2(0, 0),
                                         ImVec2(1, 1),
                                         IM_COL32(255, 255, 255, static_cast<int>(std::lround(alpha * 255))));
}

// Fitted inside `area`, centred, aspect kept.
Rect fitted(Rect area, float w, float h) {
    // The smaller ratio makes both sides fit: 400 × 100 in a 200 × 200 area gives 0.5 and a
    // picture of 200 × 50. Small pictures are enlarged by the same rule. The floor of 1 keeps an
    // empty size from dividing by zero.
    const float s =
        std::min((area.x1 - area.x0) / std::max(w, 1.0f), (area.y1 - area.y0) / std::max(h, 1.0f));
    const float cx = (area.x0 + area.x1) / 2, cy = (area.y0 + area.y1) / 2;
    return {cx - w * s / 2, cy - h * s / 2, cx + w * s / 2, cy + h * s / 2};
}

// A gap is an allocation over the full width, so it moves the layout cursor down as a row would.
void space(Ui& ui, float h) {
    ui.allocate(ui.available_width(), h);
}

// Paints without allocating, so the caller must have reserved the room. The measured height is
// halved to centre the line on cy, which lets texts of different sizes share one centre line.
void text_at(Ui& ui, std::string_view text, float size, Colour c, float x, float cy,
             ui_support::FontFamily family = ui_support::FontFamily::proportional) {
    const auto g = ui.text(text, size, family);
    ui.painter().galley(g, {x, cy - g->height / 2}, c);
}

void page_title(Ui& ui, std::string_view text) {
    const auto g = ui.text(text, 18, ui_support::FontFamily::semibold);
    const Rect r = ui.allocate(ui.available_width(), g->height);
    ui.painter().galley(g, {r.x0, r.y0}, ui.tokens()[5]);
    space(ui, 24);
}

void section_heading(Ui& ui, std::string_view text) {
    space(ui, 28);
    const auto g = ui.text(text, 12, ui_support::FontFamily::semibold);
    const Rect r = ui.allocate(ui.available_width(), g->height);
    ui.painter().galley(g, {r.x0, r.y0}, ui.tokens()[6]);
    space(ui, 12);
}

// The kind comes from the path alone, so a file whose facts are not read yet, or that is missing,
// still gets its badge. Native and fig files count as documents and share one look; a kind without
// a case of its own shows the page icon.
void badge(Ui& ui, std::string_view path, float cx, float cy) {
    const auto& t = ui.tokens();
    const format::FileKind kind = format::file_kind_from_path(path);
    const bool document = kind == format::FileKind::native || kind == format::FileKind::fig;
    const Rect b{cx - 8, cy - 8, cx + 8, cy + 8};
    ui.painter().fill_rect(b, document ? t[14] : t[12], 4);
    const Icon icon = document                           ? Icon::Logo
                      : kind == format::FileKind::svg    ? Icon::Vector
                      : kind == format::FileKind::raster ? Icon::Image
                                                         : Icon::Page;
    const float inset = document ? 3 : 2;
    paint_icon(ui.painter(), {b.x0 + inset, b.y0 + inset, b.x1 - inset, b.y1 - inset}, icon,
               document ? t[16] : t[9], ui.ppp());
}

// ---- Recent files

using TextureHolder = std::shared_ptr<ui_support::Texture>;

// Gives the recents model a way to make textures while it handles them only as shared_ptr<void>.
// grid_view casts them back to ui_support::Texture, so the type made here and the one named there
// must stay the same.
RecentsUpload texture_upload() {
    return [](const std::string&, const format::PreviewImage& image) -> std::shared_ptr<void> {
        auto texture = std::make_shared<ui_support::Texture>();
        texture->upload(image.width, image.height, image.rgba.data());
        // A failed upload gives a null pointer, so a holder that is set has a valid texture behind
        // it.
        if (!texture->valid()) return nullptr;
        return texture;
    };
}

// Handles focus, clicks, Enter and the context menu of one file for both the list and the grid. It
// returns the chosen action instead of carrying it out, because the caller is still walking the
// rows.
std::optional<RecentsAction> item_interaction(AppState& app, Ui& ui, const Response& r, RecentsState& s,
                                              const RecentFileRow& row, std::int64_t now) {
    a11y_button(ui, r, recent_item_label(row, now));
    name_by_tooltip(ui, r.id, r, row.path);
    // The selection follows the focus, so moving through the items with the keyboard marks them as
    // a click does.
    if (r.gained_focus) s.selected = row.path;
    std::optional<RecentsAction> action;
    // Opening takes a double click, or Enter on the item that has the focus. A single or secondary
    // click merely selects the item and gives it the focus.
    const bool enter = r.has_focus && ui.key_pressed("Enter");
    if (r.double_clicked || enter)
        action = RecentsOpen{row.path};
    else if (r.clicked || r.wants_menu()) {
        s.selected = row.path;
        ui.request_focus(r.id);
    }
    // The item's menu opens where the secondary click was.
    const ui_support::WidgetId menu = keyed_pair("recent_menu", row.path);
    const ui_support::WidgetId at_key = ui_support::child_id(menu, "at");
    // The place is stored at the moment the menu is asked for, since the menu stays open over
    // later frames while the pointer moves on. Without a pointer position the item's lower left
    // corner serves.
    if (r.wants_menu()) ui.memory().set(at_key, r.pointer.value_or(ui_support::Point{r.rect.x0, r.rect.y1}));
    const ui_support::Point at =
        ui.memory().get<ui_support::Point>(at_key).value_or(ui_support::Point{r.rect.x0, r.rect.y1});
    // A made-up response: an empty rectangle at the stored point, which counts as clicked only in
    // the frame that asks for the menu.
    Response opener;
    opener.rect = {at.x, at.y, at.x, at.y};
    opener.clicked = r.wants_menu();
    dropdown_popup(ui, menu, opener, 200, [&](Ui& pu) {
        for (std::string_view e : recent_item_menu(row))
            if (menu_item(pu, keyed_pair("recent_menu_item", std::string(e) + row.path), e)) {
                // Entries are compared in their translated form. Whatever is neither "Open" nor
                // "Show in folder" removes the file from the list, so another menu entry needs a
                // branch of its own before that last one.
                if (e == tr("Open"))
                    action = RecentsOpen{row.path};
                else if (e == tr("Show in folder"))
                    action = RecentsReveal{row.path};
                else
                    action = RecentsRemove{row.path};
                ImGui::CloseCurrentPopup();
            }
    });
    (void)app;
    return action;
}

// Applies the one action a frame may yield. Sorting, switching the view and removing a file go on
// to save the preferences; opening and revealing return before that.
void carry_out(AppState& app, const RecentsAction& action) {
    if (const auto* o = std::get_if<RecentsOpen>(&action)) {
        // The start screen stays up when the command does not succeed, so the user can choose
        // another file.
        if (run_command_with_report(app, "file.open", json::Json{{"path", o->path}})) app.home_shown = false;
        return;
    }
    if (const auto* s = std::get_if<RecentsSetSort>(&action)) {
        // Sort and view are kept as strings. read_recents_sort takes these two in the next frame,
        // and the view is compared with "list", so both sides must agree on the spelling.
        app.settings.home_recents_sort = std::string(recents_sort_key(s->sort.column));
        app.settings.home_recents_order = s->sort.descending ? "desc" : "asc";
    } else if (const auto* v = std::get_if<RecentsSetView>(&action)) {
        app.settings.home_recents_view = v->list ? "list" : "grid";
    } else {
        run(app, recents_action_steps(action));
        if (!std::holds_alternative<RecentsRemove>(action)) return;
    }
    if (app.platform.save_preferences) app.platform.save_preferences();
}

// Draws the heading line: the label at the left, the view toggle at the right edge and the sort
// field beside it. `created` tells whether some row has a creation time. If several controls were
// to fire in one frame, the last one would win.
std::optional<RecentsAction> title_row(Ui& ui, const RecentsSortPref& sort, bool list, bool created) {
    const auto& t = ui.tokens();
    space(ui, 28);
    const Rect r = ui.allocate(ui.available_width(), 24);
    text_at(ui, tr("Recent files"), 12, t[6], r.x0, (r.y0 + r.y1) / 2, ui_support::FontFamily::semibold);
    std::optional<RecentsAction> action;
    // View toggle: grid, list.
    const Rect toggle{r.x1 - 56, r.y0, r.x1, r.y1};
    const std::array<std::pair<Icon, std::string_view>, 2> views = {
        {{Icon::ViewGrid, tr("Show as grid")}, {Icon::ViewList, tr("Show as list")}}};
    for (std::size_t i = 0; i < 2; ++i) {
        // Two segments of 28 points fill the 56-point toggle: the grid at index 0, the list at
        // index 1.
        const Rect seg{toggle.x0 + 28 * static_cast<float>(i), toggle.y0,
                       toggle.x0 + 28 * static_cast<float>(i + 1), toggle.y1};
        const Response resp =
            ui.interact(ui_support::keyed_number("home_recents_view", i), seg, Sense::click);
        // (i == 1) is true for the list segment, so comparing it with `list` tells whether this
        // segment stands for the current view. A click on the current one yields no action.
        a11y_toggle_button(ui, resp, views[i].second, (i == 1) == list);
        if ((i == 1) == list)
            ui.painter().fill_rect(seg, t[18], 5);
        else if (resp.hovered)
            ui.painter().fill_rect(seg, t[10], 5);
        name_by_tooltip(ui, resp.id, resp, views[i].second);
        paint_icon(ui.painter(), {seg.x0 + 6, seg.y0 + 4, seg.x1 - 6, seg.y1 - 4}, views[i].first, t[8],
                   ui.ppp());
        if (resp.clicked && (i == 1) != list) action = RecentsSetView{i == 1};
    }
    // Sort control.
    const std::string_view label = recents_sort_label(sort.column);
    // The field follows the width of its label, with 110 points as the least. Its right edge stays
    // 8 points from the toggle, so a longer label makes it grow to the left.
    const float w = std::max(ui.text_width(label, 11) + 40, 110.0f);
    const Rect field{toggle.x0 - 8 - w, r.y0, toggle.x0 - 8, r.y1};
    const Response opener = dropdown_field_at(ui, key_id("home_recents_sort"), field, label);
    dropdown_popup(ui, key_id("home_recents_sort_menu"), opener, w, [&](Ui& pu) {
        const auto heading = [&](std::string_view text) {
            const Rect h = pu.allocate(pu.available_width(), 22);
            text_at(pu, text, 10.5f, pu.tokens()[6], h.x0 + 8, (h.y0 + h.y1) / 2);
        };
        heading(tr("Sort by"));
        for (RecentsSortColumn c :
             {RecentsSortColumn::name, RecentsSortColumn::created, RecentsSortColumn::modified}) {
            // Without a single known creation time there would be nothing to sort by, so the entry
            // is left out.
            if (c == RecentsSortColumn::created && !created) continue;
            if (menu_check_item(pu, keyed_pair("home_sort_column", recents_sort_key(c)), sort.column == c,
                                recents_sort_label(c))) {
                // A column picked here starts in its usual direction: names from A to Z, dates
                // with the newest first. Picking the current column again therefore also resets a
                // reversed order.
                action = RecentsSetSort{{c, c != RecentsSortColumn::name}};
                ImGui::CloseCurrentPopup();
            }
        }
        menu_separator(pu);
        heading(tr("Order"));
        // The same two directions read differently for names and for dates: ascending is "A to Z"
        // or "Oldest first".
        const bool by_name = sort.column == RecentsSortColumn::name;
        const std::string_view up = by_name ? tr("A to Z") : tr("Oldest first");
        const std::string_view down = by_name ? tr("Z to A") : tr("Newest first");
        if (menu_check_item(pu, key_id("home_sort_asc"), !sort.descending, up)) {
            action = RecentsSetSort{{sort.column, false}};
            ImGui::CloseCurrentPopup();
        }
        if (menu_check_item(pu, key_id("home_sort_desc"), sort.descending, down)) {
            action = RecentsSetSort{{sort.column, true}};
            ImGui::CloseCurrentPopup();
        }
    });
    space(ui, 16);
    return action;
}

// Reports one key a frame. Left and Right are looked at only in the grid, since a list has no
// neighbours to the side.
std::optional<ArrowKey> arrow_pressed(Ui& ui, bool grid) {
    if (grid && ui.key_pressed("Right")) return ArrowKey::right;
    if (grid && ui.key_pressed("Left")) return ArrowKey::left;
    if (ui.key_pressed("Down")) return ArrowKey::down;
    if (ui.key_pressed("Up")) return ArrowKey::up;
    return std::nullopt;
}

// Draws the sortable header and then a 44-point row for each file. Rows out of view are allocated
// and registered too, so that `items` lines up index for index with `rows`, which the arrow keys
// in recent_files_section depend on.
std::optional<RecentsAction> list_view(AppState& app, Ui& ui, RecentsState& s,
                                       const std::vector<RecentFileRow>& rows, const RecentsSortPref& sort,
                                       std::int64_t now, std::vector<Response>& items) {
    const auto& t = ui.tokens();
    const float W = ui.available_width();
    const RecentsColumns cols = recents_columns(W, any_created_time(rows));
    std::optional<RecentsAction> action;
    const Rect header = ui.allocate(W, 32);
    float x = header.x0;
    for (RecentsSortColumn c : cols.columns) {
        // The name column has a width of its own, while the date columns share one.
        const float cw = c == RecentsSortColumn::name ? cols.name_width : cols.date_width;
        const Rect cell{x, header.y0, x + cw, header.y1};
        x += cw;
        const Response resp =
            ui.interact(keyed_pair("home_recents_header", recents_sort_key(c)), cell, Sense::click);
        a11y_button(
            ui, resp,
            format_placeholders(tr("Sort by {column}"), {{"column", std::string(recents_column_title(c))}}));
        if (resp.hovered) ui.painter().fill_rect(cell, t[10], 4);
        const bool sorting = sort.column == c;
        const auto g =
            ui.text(recents_column_title(c), 11,
                    sorting ? ui_support::FontFamily::semibold : ui_support::FontFamily::proportional);
        const float cy = (cell.y0 + cell.y1) / 2;
        ui.painter().galley(g, {cell.x0 + 12, cy - g->height / 2}, sorting ? t[5] : t[6]);
        if (sorting) {
            // The arrow follows the title's measured width, and only the column that sorts has
            // one.
            const float ix = cell.x0 + 12 + g->width + 5;
            paint_icon(ui.painter(), {ix, cy - 5, ix + 10, cy + 5},
                       sort.descending ? Icon::Chevron : Icon::ChevronUp, t[9], ui.ppp());
        }
        if (resp.clicked) action = RecentsSetSort{recents_header_sort(sort, c)};
    }
    ui.painter().fill_rect({header.x0, header.y1 - 1, header.x0 + W, header.y1}, t[3], 0);
    const Rect clip = visible_area(ui);
    for (const RecentFileRow& row : rows) {
        const Rect r = ui.allocate(W, 44);
        const Response resp = ui.interact(keyed_pair("recent_item", row.path), r, Sense::click);
        items.push_back(resp);
        if (auto a = item_interaction(app, ui, resp, s, row, now)) action = a;
        // The skip must come after the item is registered and added to `items`. Skipping earlier
        // would shift the indexes and take hidden rows away from the keyboard. Only painting is
        // saved.
        if (!intersects(r, clip)) continue;
        const bool selected = s.selected && *s.selected == row.path;
        if (selected)
            ui.painter().fill_rect(r, t[18], 5);
        else if (resp.hovered)
            ui.painter().fill_rect(r, t[10], 5);
        // A selected row already stands out by its fill, so the focus ring is kept for the others.
        if (resp.has_focus && !selected) ui.painter().stroke_rect(r, t[33], 5, 2);
        const float cy = (r.y0 + r.y1) / 2;
        badge(ui, row.path, r.x0 + 20, cy);
        // The name starts 40 points in, after the badge, and the other 12 points keep it clear of
        // the next column.
        text_at(ui, elide_text_to_width(ui, row.name, 12, std::max(0.0f, cols.name_width - 52)), 12, t[5],
                r.x0 + 40, cy);
        float cx = r.x0 + cols.name_width;
        // Starts at 1 because the name was drawn above. This relies on recents_columns putting the
        // name column first.
        for (std::size_t i = 1; i < cols.columns.size(); ++i, cx += cols.date_width) {
            std::string text;
            // Until the file's facts have been read, its date cells stay blank.
            if (row.facts) {
                const RecentsSortColumn c = cols.columns[i];
                // A missing file says so in place of its modification time; the creation column
                // still shows a time if one is known.
                if (c == RecentsSortColumn::modified && !row.facts->exists)
                    text = tr("File not found");
                else if (auto time =
                             c == RecentsSortColumn::modified ? row.facts->modified : row.facts->created)
                    text = recent_age_text(now, *time);
            }
            if (!text.empty())
                text_at(ui, elide_text_to_width(ui, text, 11.5f, cols.date_width - 16), 11.5f, t[6], cx + 12,
                        cy);
        }
        // 60 % of the border colour: the painter takes straight colours, so only the alpha scales.
        Colour line = t[3];
        line.a = static_cast<std::uint8_t>(std::lround(line.a * 0.6));
        ui.painter().fill_rect({r.x0, r.y1 - 1, r.x1, r.y1}, line, 0);
    }
    return action;
}

// Draws the files as cards in strips of equal height. It hands the number of cards in a strip back
// through `columns`, since Up and Down have to jump by that many. As in the list, hidden cards
// still join `items`, and painting alone is skipped.
std::optional<RecentsAction> grid_view(AppState& app, Ui& ui, HomeRecents& home,
                                       const std::vector<RecentFileRow>& rows, std::int64_t now, bool reduced,
                                       std::vector<Response>& items, std::size_t& columns) {
    const auto& t = ui.tokens();
    RecentsState& s = home.state;
    const float W = ui.available_width();
    const RecentsGrid g = recents_grid(W);
    columns = g.columns;
    const Rect clip = visible_area(ui);
    std::optional<RecentsAction> action;
    // Set by a visible card whose preview is still fading in, so one repaint request after the
    // loop serves them all.
    bool fading = false;
    for (std::size_t first = 0; first < rows.size(); first += g.columns) {
        const Rect strip = ui.allocate(W, g.card_height);
        // The last strip may be short, so the end is held to the number of rows.
        for (std::size_t i = first; i < std::min(rows.size(), first + g.columns); ++i) {
            const RecentFileRow& row = rows[i];
            // 32 points between cards, the same as the gap below each strip.
            const float x = strip.x0 + static_cast<float>(i - first) * (g.card_width + 32);
            const Rect card{x, strip.y0, x + g.card_width, strip.y0 + g.card_height};
            const Response resp = ui.interact(keyed_pair("recent_item", row.path), card, Sense::click);
            items.push_back(resp);
            const bool visible = intersects(card, clip);
            // Asked for hidden cards as well, with their visibility passed along, so the model
            // decides what to load. If the reader does not take a request, the state is told that
            // it was dropped.
            if (auto request = recents_preview_request(s, row.path, visible))
                if (!home.reader.send_preview(std::move(*request))) recents_preview_dropped(s, row.path);
            if (auto a = item_interaction(app, ui, resp, s, row, now)) action = a;
            if (!visible) continue;
            const float h = g.preview_height;
            const Rect area{card.x0 + 1, card.y0 + 1, card.x1 - 1, card.y0 + h - 1};
            const bool selected = s.selected && *s.selected == row.path;
            // No facts yet: plain blocks hold the places of the preview, the badge and the line of
            // facts, so the card keeps its layout when the facts arrive.
            if (!row.facts) {
                ui.painter().fill_rect(card, t[1], 8);
                ui.painter().fill_rect(area, t[12], 7);
                ui.painter().fill_rect({card.x0 + 16, card.y0 + h + 20, card.x0 + 32, card.y0 + h + 36},
                                       t[12], 4);
                // The name is known from the path before the file's facts are read: it shows at once, only
                // the line of facts waits.
                text_at(ui, elide_text_to_width(ui, row.name, 12.5f, g.card_width - 56), 12.5f, t[5],
                        card.x0 + 44, card.y0 + h + 21, ui_support::FontFamily::semibold);
                ui.painter().fill_rect(
                    {card.x0 + 44, card.y0 + h + 32, card.x0 + 44 + g.card_width * 0.3f, card.y0 + h + 40},
                    t[12], 3);
                ui.painter().stroke_rect(card, t[3], 8, 1);
                continue;
            }
            ui.painter().fill_rect(card, resp.hovered ? t[10] : t[1], 8);
            ui.painter().fill_rect(area, t[2], 7);
            const auto it = s.entries.find(row.path);
            // Null when the state has no entry for the file; the tests below check for that before
            // reading from it.
            const RecentFileEntry* e = it == s.entries.end() ? nullptr : &it->second;
            // Without an entry there is nothing to fade, so the opacity is 1. The reduced motion
            // preference is passed on to the fade.
            const float f = e ? recents_fade(*e, ui.now(), reduced) : 1;
            // Something to show: an answer has come, and it brought a picture or at least a
            // background. An answer with neither counts as a file without a preview.
            const bool held = e && e->preview_stamp && (e->texture || e->background);
            if (row.facts->exists && held) {
                if (f < 1) fading = true;
                if (e->background) {
                    const auto& b = *e->background;
                    ui.painter().fill_rect(
                        area,
                        Colour{static_cast<std::uint8_t>(b[0] * f), static_cast<std::uint8_t>(b[1] * f),
                               static_cast<std::uint8_t>(b[2] * f), static_cast<std::uint8_t>(b[3] * f)},
                        7);
                }
                if (e->texture) {
                    // The texture is held without its type. It was made by texture_upload as a
                    // ui_support::Texture, which is what makes this cast valid.
                    const auto* tex = static_cast<const ui_support::Texture*>(e->texture.get());
                    // A margin of 5 % of the area's height on all four sides, so a picture does
                    // not touch the card's edge.
                    const float m = (area.y1 - area.y0) * 0.05f;
                    draw_texture(tex->id(),
                                 fitted({area.x0 + m, area.y0 + m, area.x1 - m, area.y1 - m},
                                        static_cast<float>(tex->width()), static_cast<float>(tex->height())),
                                 f);
                }
            } else if (!(row.facts->exists && !(e && e->preview_stamp))) {
                // Reached when the file is missing or its answer held nothing to show. While an
                // answer is still awaited the area stays plain, so the icon does not appear
                // briefly before a picture.
                const float cx = (area.x0 + area.x1) / 2, cy = (area.y0 + area.y1) / 2;
                paint_icon(ui.painter(), {cx - 14, cy - 14, cx + 14, cy + 14}, Icon::Page, t[9], ui.ppp());
            }
            ui.painter().fill_rect({area.x0, card.y0 + h - 1, area.x1, card.y0 + h}, t[3], 0);
            badge(ui, row.path, card.x0 + 24, card.y0 + h + 29);
            text_at(ui, elide_text_to_width(ui, row.name, 12.5f, g.card_width - 56), 12.5f, t[5],
                    card.x0 + 44, card.y0 + h + 21, ui_support::FontFamily::semibold);
            std::string sub;
            // A missing file comes first, so an old time is not shown for it. A file that exists
            // without a known time gets no second line.
            if (!row.facts->exists)
                sub = tr("File not found");
            else if (row.facts->modified)
                sub = recent_edited_text(now, *row.facts->modified);
            if (!sub.empty())
                text_at(ui, elide_text_to_width(ui, sub, 11.5f, g.card_width - 56), 11.5f, t[6], card.x0 + 44,
                        card.y0 + h + 38);
            // The selection outline takes the place of the border, and the focus ring is left to
            // cards that are not selected, so the two never overlap.
            if (selected)
                ui.painter().stroke_rect(card, Colour{0x00, 0x87, 0x5F, 255}, 8, 2);
            else
                ui.painter().stroke_rect(card, resp.hovered ? t[4] : t[3], 8, 1);
            if (resp.has_focus && !selected) ui.painter().stroke_rect(card, t[33], 8, 2);
        }
        space(ui, 32);
    }
    // The opacity depends on the time of the frame, so without further frames a fade would stand
    // still until the next input.
    if (fading && app.toolkit) app.toolkit->request_repaint(app.current_window);
    return action;
}

// Runs the recent files block for one frame: gather the inputs, update the data, schedule the next
// look, draw, move the focus, then act. The row count it returns lets the search page tell whether
// anything was found.
std::size_t recent_files_section(AppState& app, Ui& ui, std::string_view query) {
    // Made on first use and kept by the application, so facts, previews and the selection last
    // from frame to frame.
    if (!app.home_recents) app.home_recents = std::make_shared<HomeRecents>();
    HomeRecents& home = *app.home_recents;
    // Started when the section is first drawn, and not again in later frames because the state has
    // changed by then.
    if (home.reader.state() == RecentsReaderState::not_started) home.reader.start({});
    const std::int64_t now = unix_now();
    const bool reduced = app.session.prefs.reduce_motion;
    // Paths of the files open in tabs; a tab that has no path cannot match a recent file and is
    // passed over.
    std::vector<std::string> open_paths;
    for (const engine::DocumentTab& tab : app.session.tabs)
        if (tab.path) open_paths.push_back(*tab.path);
    RecentsPassInput in;
    in.recent_files = app.session.recent_files;
    in.query = query;
    // A number that grows by one each time the section is drawn, so the data pass can tell one
    // frame from the next.
    in.pass = ++home.pass;
    in.t = ui.now();
    in.focused = true;
    in.open_paths = open_paths;
    in.sort = read_recents_sort(app.settings.home_recents_sort, app.settings.home_recents_order);
    // Textures may be made inside this call, so it belongs in the drawing code, where the window's
    // graphics context is current.
    const std::vector<RecentFileRow> rows = recents_data_pass(home.state, home.reader, in, texture_upload());
    if (app.toolkit) {
        // Something is outstanding when facts are pending or when the preview last asked for is
        // not the one held. The next look then comes after 0.05 seconds, otherwise after the
        // slower regular interval.
        const bool waiting =
            std::any_of(home.state.entries.begin(), home.state.entries.end(), [](const auto& kv) {
                return kv.second.meta_pending ||
                       (kv.second.requested_stamp && kv.second.requested_stamp != kv.second.preview_stamp);
            });
        app.toolkit->request_repaint_after(app.current_window, waiting ? 0.05 : kRecentsRefreshSeconds);
    }
    // A search without a match leaves no heading behind. Without a query the title row is drawn
    // even for an empty list. The repaint was arranged before this return, so the section keeps
    // being refreshed.
    if (!query.empty() && rows.empty()) return 0;
    const bool list = app.settings.home_recents_view == "list";
    std::optional<RecentsAction> top = title_row(ui, in.sort, list, any_created_time(rows));
    std::vector<Response> items;
    // Stays 1 for the list; grid_view writes its own number here.
    std::size_t columns = 1;
    std::optional<RecentsAction> below = list ? list_view(app, ui, home.state, rows, in.sort, now, items)
                                              : grid_view(app, ui, home, rows, now, reduced, items, columns);
    // Arrow keys move the focus between the items.
    for (std::size_t i = 0; i < items.size(); ++i) {
        // The focus is on at most one item, so the search ends with the first that has it, whether
        // or not an arrow key was pressed.
        if (!items[i].has_focus) continue;
        if (auto key = arrow_pressed(ui, !list))
            if (auto to = recents_arrow_target(i, items.size(), columns, !list, *key)) {
                // The same index serves `rows` and `items`, because both views add one response
                // for each row in order. Selecting here shows the new item at once, before its
                // focus arrives.
                home.state.selected = rows[*to].path;
                ui.request_focus(items[*to].id);
            }
        break;
    }
    // One action a frame, the title row's before an item's. It waits until here because opening or
    // removing a file can change the lists the drawing above works from.
    if (top)
        carry_out(app, *top);
    else if (below)
        carry_out(app, *below);
    return rows.size();
}

// ---- Open files

std::size_t open_files_section(AppState& app, Ui& ui, std::string_view query) {
    const std::vector<OpenFileRow> rows = open_file_rows(app.session, query);
    // Nothing open, or nothing that matches, draws nothing at all, so no heading stands alone.
    if (rows.empty()) return 0;
    const auto& t = ui.tokens();
    section_heading(ui, tr("Open files"));
    std::optional<Command> clicked;
    for (const OpenFileRow& row : rows) {
        const Rect r = ui.allocate(std::min(ui.available_width(), 640.0f), 36);
        // Keyed by the tab's id and not by its position, so hover and focus stay with the same
        // file when the query changes the rows.
        const Response resp =
            ui.interact(ui_support::keyed_number("open", app.session.tabs[row.index].id), r, Sense::click);
        a11y_button(ui, resp, row.name);
        if (resp.hovered) ui.painter().fill_rect(r, t[10], 5);
        if (resp.has_focus) ui.painter().stroke_rect(r, t[33], 5, 2);
        const float cy = (r.y0 + r.y1) / 2;
        paint_icon(ui.painter(), {r.x0 + 8, cy - 8, r.x0 + 24, cy + 8}, Icon::Logo, Colour{0, 135, 95, 255},
                   ui.ppp());
        // 32 points at the left for the icon and 8 at the right are taken off; name and path share
        // what remains.
        const float room = std::max(r.x1 - r.x0 - 40, 0.0f);
        const float dw = row.path.empty() ? 0 : ui.text_width(row.path, 11);
        const float nw = ui.text_width(row.name, 12);
        // If name, path and a 16-point gap fit, the name is shown whole. Otherwise it gets what
        // the path leaves, but not less than 60 % of the room unless it is shorter: with room 400
        // and both 300 wide, max(84, 240) gives the name 240.
        const float name_room =
            room >= nw + 16 + dw ? nw : std::min(nw, std::max(room - 16 - dw, 0.6f * room));
        const std::string name = elide_text_to_width(ui, row.name, 12, name_room);
        text_at(ui, name, 12, t[5], r.x0 + 32, cy);
        // Measured from the name as shown, so room freed by shortening goes to the path.
        const float detail_room = room - ui.text_width(name, 12) - 16;
        bool cut = name != row.name;
        // Under 48 points a path would be little more than its ellipsis, so it is left out and
        // counts as cut, which leaves it to the tooltip.
        if (!row.path.empty() && detail_room >= 48) {
            // Shortened at the front, because the end of a path tells files apart best.
            const std::string detail = elide_text_front(ui, row.path, 11, detail_room);
            cut = cut || detail != row.path;
            const auto g = ui.text(detail, 11);
            ui.painter().galley(g, {r.x1 - 8 - g->width, cy - g->height / 2}, t[6]);
        } else if (!row.path.empty()) {
            cut = true;
        }
        if (cut && resp.hovered) ui.set_tooltip(resp.id, row.name + "\n" + row.path);
        if (resp.clicked) clicked = open_file_switch(row);
    }
    // Carried out after the loop, since the rows point into the session's tabs by index and a
    // command may change those tabs.
    if (clicked) {
        run(app, {*clicked});
        app.home_shown = false;
    }
    return rows.size();
}

// ---- Templates

void template_grid(AppState& app, Ui& ui, const std::vector<const engine::TemplateInfo*>& rows) {
    const auto& t = ui.tokens();
    const std::size_t columns = template_columns(ui.available_width());
    // Kept in widget memory under one key, so the recents page, the templates page and the search
    // results share the same thumbnails.
    const std::shared_ptr<TemplateThumbs> thumbs =
        ui.memory().shared<TemplateThumbs>(key_id("template_thumbs"));
    // Comes before the cards look up their entries, so a thumbnail that is ready now shows in this
    // very frame. An upload that fails gives null.
    collect_template_thumbs(*thumbs, [](const TemplateThumbnail& px) -> std::shared_ptr<void> {
        auto texture = std::make_shared<ui_support::Texture>();
        texture->upload(px.width, px.height, px.rgba.data());
        return texture->valid() ? texture : nullptr;
    });
    const bool dark = t.dark;
    bool started = false;
    const Rect clip = visible_area(ui);
    const engine::TemplateInfo* clicked = nullptr;
    for (std::size_t first = 0; first < rows.size(); first += columns) {
        // A strip takes the full width, even when the last one holds fewer cards.
        const Rect strip = ui.allocate(ui.available_width(), kTemplateCardHeight);
        for (std::size_t i = first; i < std::min(rows.size(), first + columns); ++i) {
            const engine::TemplateInfo& row = *rows[i];
            const float x = strip.x0 + static_cast<float>(i - first) * (kTemplateCardWidth + 20);
            const Rect card{x, strip.y0, x + kTemplateCardWidth, strip.y0 + kTemplateCardHeight};
            const bool visible = intersects(card, clip);
            const ThumbStep step = template_thumb_step(*thumbs, row, dark, ui.ppp(), visible, started);
            // One build starts per frame: a visible card that must wait asks for the next frame.
            if (step == ThumbStep::later && visible && app.toolkit)
                app.toolkit->request_repaint(app.current_window);
            // The theme is part of the key, so the light and the dark picture of a template are
            // held side by side.
            const auto found = thumbs->entries.find(TemplateThumbKey{std::string(row.id), dark});
            // An entry without a texture is treated like no entry, and the card then shows a plain
            // area with the frame icon.
            const TemplateThumbEntry* held =
                found != thumbs->entries.end() && found->second.texture ? &found->second : nullptr;
            const Response resp = ui.interact(keyed_pair("template_card", row.id), card, Sense::click);
            a11y_button(ui, resp, template_card_label(row));
            ui.painter().fill_rect(card, resp.hovered ? t[10] : t[1], 8);
            // One point is left free on three sides for the card's outline, which is painted last.
            const Rect area{card.x0 + 1, card.y0 + 1, card.x1 - 1, card.y0 + 147};
            if (held) {
                const auto& b = held->background;
                ui.painter().fill_rect(area, Colour{b[0], b[1], b[2], b[3]}, 7);
                const auto& tex = *std::static_pointer_cast<ui_support::Texture>(held->texture);
                const float w = static_cast<float>(tex.width()), h = static_cast<float>(tex.height());
                // The picture fits within 226 × 126 points: 1000 × 500 pixels give min(0.226,
                // 0.252) = 0.226, so it is drawn at 226 × 113.
                const float s = std::min(226 / std::max(w, 1.0f), 126 / std::max(h, 1.0f));
                const float cx = (area.x0 + area.x1) / 2, cy = (area.y0 + area.y1) / 2;
                draw_texture(tex.id(), {cx - w * s / 2, cy - h * s / 2, cx + w * s / 2, cy + h * s / 2});
            } else {
                ui.painter().fill_rect(area, t[12], 7);
                const float cx = (area.x0 + area.x1) / 2, cy = (area.y0 + area.y1) / 2;
                paint_icon(ui.painter(), {cx - 10, cy - 10, cx + 10, cy + 10}, Icon::Frame, t[9], ui.ppp());
            }
            ui.painter().fill_rect({card.x0 + 1, card.y0 + 147, card.x1 - 1, card.y0 + 148}, t[3], 0);
            // 220 is the card's width of 248 less 14 points on either side; the texts below use
            // the same limit.
            const std::string name = elide_text_to_width(ui, tr(row.name), 12, 220);
            text_at(ui, name, 12, t[5], card.x0 + 14, card.y0 + 167, ui_support::FontFamily::semibold);
            // Three lines hold the longer languages' descriptions; a longer one is cut and shown whole
            // in the card's tooltip.
            const std::string description = elide_wrapped_text(ui, tr(row.description), 11, 220, 3);
            const auto d =
                ui.galleys().get(description, 11, t[6], 220, ui.ppp(), ui_support::FontFamily::proportional);
            ui.painter().galley(d, {card.x0 + 14, card.y0 + 178}, t[6]);
            const std::string detail =
                std::string(tr(template_kind_label(row.kind))) + " · " + std::string(tr(row.size));
            const std::string shown_detail = elide_text_to_width(ui, detail, 10, 220);
            text_at(ui, shown_detail, 10, t[7], card.x0 + 14, card.y0 + kTemplateCardHeight - 15);
            // Comparing the shown texts with the full ones keeps the tooltip for cards where
            // something was shortened.
            if (resp.hovered &&
                (name != tr(row.name) || description != tr(row.description) || shown_detail != detail))
                ui.set_tooltip(resp.id, std::string(tr(row.name)) + "\n" + std::string(tr(row.description)) +
                                            "\n" + detail);
            ui.painter().stroke_rect(card, t[3], 8, 1);
            if (resp.has_focus) ui.painter().stroke_rect(card, t[33], 8, 2);
            if (resp.clicked) clicked = &row;
        }
        space(ui, 20);
    }
    // Run after the cards are drawn. The start screen is left only when the command succeeds.
    if (clicked && run_ui_command(app, "file.newFromTemplate", new_from_template(*clicked).params))
        app.home_shown = false;
}

void templates_page(AppState& app, Ui& ui) {
    const auto& t = ui.tokens();
    page_title(ui, tr("Templates"));
    // The whole control row is reserved first and the cursor is then moved back into it, to 0 for
    // the search box and to 280 for the kinds. The move to row.y1 below returns the cursor to the
    // normal flow.
    const Rect row = ui.allocate(ui.available_width(), kControlHeight);
    ui.move_to({row.x0, row.y0});
    const Response search = search_box(ui, key_id("home_template_search"), app.settings.template_search, 260,
                                       tr("Search templates"));
    a11y_text_input(ui, search, tr("Search templates"), app.settings.template_search);
    ui.move_to({row.x0 + 280, row.y0});
    // Five kinds, a number the width below repeats; adding one means changing both.
    std::array<std::string_view, 5> labels{};
    for (std::size_t i = 0; i < labels.size(); ++i)
        labels[i] = tr(kTemplateKindEntries[i]);
    // 5 × 124 wide, or wider where a language's longest kind needs it ("სოციალური და სლაიდები"), at most
    // the room: the control takes its width from the room it is given.
    float widest = 0;
    for (std::string_view label : labels)
        widest = std::max(widest, ui.text(label, kUiFontSize, ui_support::FontFamily::semibold)->width);
    // With a widest label of 120 points each part needs 136, so 680 in all; with 100 the usual 620
    // holds. A narrow page cuts either down to the room right of the search box.
    const float kinds =
        std::min(std::max(5 * 124.0f, 5 * std::ceil(widest + 16)), std::max(0.0f, row.x1 - (row.x0 + 280)));
    // The child window is what gives the control its room. Its width is at least 1, because ImGui
    // takes a size of 0 as all the space that remains.
    ImGui::BeginChild("home_template_kinds", ImVec2(std::max(kinds, 1.0f), kControlHeight), false,
                      ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoScrollbar);
    if (auto chosen = text_segmented_control(ui, key_id("home_template_kind"), labels,
                                             template_entry_for_filter(app.settings.template_kind_filter)))
        app.settings.template_kind_filter = template_filter_for_entry(*chosen);
    // ImGui needs this call whatever BeginChild returned.
    ImGui::EndChild();
    ui.move_to({row.x0, row.y1});
    space(ui, 24);
    // Read after both controls, so text typed or a kind picked in this frame already counts.
    const auto rows = matching_templates(app.settings.template_search, app.settings.template_kind_filter);
    if (!rows.empty()) {
        template_grid(app, ui, rows);
        return;
    }
    space(ui, 24);
    label_galley(ui, tr("No templates match your search"), t[5]);
    space(ui, 6);
    label_galley(ui, tr("Try another word, or look at every kind."), t[6]);
    space(ui, 14);
    // Either the text or the kind may have emptied the page, so the button resets both.
    if (text_button(ui, key_id("home_show_all_templates"), tr("Show all templates"), false, true).clicked) {
        app.settings.template_search.clear();
        app.settings.template_kind_filter = kAllTemplateKinds;
    }
}

// ---- Pages

bool action_card(Ui& ui, ui_support::WidgetId id, Icon icon, std::string_view title,
                 std::string_view subtitle) {
    // The size is fixed at 260 × 72 and the caller places the cursor, which is how recents_page
    // sets two cards side by side.
    const auto& t = ui.tokens();
    const Rect r = ui.allocate(260, 72);
    const Response resp = ui.interact(id, r, Sense::click);
    a11y_button(ui, resp, title);
    ui.painter().fill_rect(r, resp.hovered ? t[10] : t[1], 8);
    ui.painter().stroke_rect(r, t[3], 8, 1);
    if (resp.has_focus) ui.painter().stroke_rect(r, t[33], 8, 2);
    const float cy = (r.y0 + r.y1) / 2;
    ui.painter().fill_rect({r.x0 + 16, cy - 16, r.x0 + 48, cy + 16}, t[14], 6);
    paint_icon(ui.painter(), {r.x0 + 24, cy - 8, r.x0 + 40, cy + 8}, icon, t[16], ui.ppp());
    // The texts start 60 points in, after the icon, and end 12 before the right edge: 72 in all.
    // The title is measured in semibold, the face it is painted in.
    const std::string shown_title =
        elide_text_to_width(ui, title, 12, 260 - 72, ui_support::FontFamily::semibold);
    const std::string shown_sub = elide_text_to_width(ui, subtitle, 11, 260 - 72);
    text_at(ui, shown_title, 12, t[5], r.x0 + 60, cy - 8, ui_support::FontFamily::semibold);
    text_at(ui, shown_sub, 11, t[6], r.x0 + 60, cy + 9);
    // The tooltip gives both lines in full as soon as one of them was shortened.
    if (resp.hovered && (shown_title != title || shown_sub != subtitle))
        ui.set_tooltip(resp.id, std::string(title) + "\n" + std::string(subtitle));
    return resp.clicked;
}

// Works in two passes: the first wraps and measures the tips, the second paints them. The panel's
// height must be known before its background is drawn, and it depends on how the translated texts
// wrap.
void tips_panel(AppState& app, Ui& ui) {
    const auto& t = ui.tokens();
    space(ui, 28);
    const TipsLayout l = tips_layout(ui.available_width());
    // Each tip's title and text wrap inside its cell; a row of cells is as tall as its tallest.
    struct Cell {
        ui_support::SharedGalley title, body;
        std::optional<std::string> keys;
        float body_y = 24;  // below the cell's top
    };
    std::vector<Cell> cells;
    // Dividing after adding columns - 1 rounds up: five tips in two columns make (5 + 1) / 2 = 3
    // rows. Each row starts at 62 points and grows from there.
    std::vector<float> row_heights((kGettingStartedTips.size() + l.columns - 1) / l.columns, 62.0f);
    const float one_line = ui.text("Ag", 12, ui_support::FontFamily::semibold)->height;
    for (std::size_t i = 0; i < kGettingStartedTips.size(); ++i) {
        const GettingStartedTip& tip = kGettingStartedTips[i];
        Cell c;
        c.keys = tip_shortcut(tip.command);
        // The shortcut stands on the title's first line, so its width and a gap of 8 are taken
        // from the room in which the title wraps.
        const float keys_width = c.keys ? ui.text(*c.keys, 11)->width + 8 : 0.0f;
        // 46 is the 30 points in front of the text, where the number sits, and 16 behind it. The
        // floor of 1 keeps the wrap width positive in a very narrow cell.
        c.title = ui.galleys().get(tr(tip.title), 12, t[5], std::max(l.cell_width - 46 - keys_width, 1.0f),
                                   ui.ppp(), ui_support::FontFamily::semibold);
        c.body = ui.galleys().get(tr(tip.text), 11, t[6], std::max(l.cell_width - 46, 1.0f), ui.ppp(),
                                  ui_support::FontFamily::proportional);
        // A title of one line leaves the body at 24. Each further line pushes it down by the
        // height added, so the two do not overlap.
        c.body_y = 24 + std::max(c.title->height - one_line, 0.0f);
        float& row = row_heights[i / l.columns];
        row = std::max(row, c.body_y + c.body->height + 10);
        cells.push_back(std::move(c));
    }
    // 48 points above the first row for the heading, and 12 below the last.
    float height = 60;
    for (float h : row_heights)
        height += h;
    const Rect p = ui.allocate(l.width, std::max(height, l.height));
    a11y_node(ui.memory(), key_id("home_tips"), TreeRole::group, tr("Getting started"), p);
    ui.painter().fill_rect(p, t[12], 8);
    text_at(ui, tr("Getting started"), 13, t[5], p.x0 + 16, p.y0 + 24, ui_support::FontFamily::semibold);
    if (icon_button(ui, key_id("home_tips_hide"), {p.x1 - 36, p.y0 + 12, p.x1 - 12, p.y0 + 36}, Icon::Close,
                    tr("Hide these tips (Getting started in the Help menu shows them again)"))) {
        // The choice is saved at once. The rest of the panel is still painted in this frame;
        // recents_page checks the preference the next time it draws.
        run(app, {hide_tips_command()});
        if (app.platform.save_preferences) app.platform.save_preferences();
    }
    float row_y = p.y0 + 48;
    for (std::size_t i = 0; i < cells.size(); ++i) {
        const Cell& c = cells[i];
        // The first cell of a new row moves down by the height of the row just finished. The test
        // for i > 0 keeps the index of that row from going below zero.
        if (i > 0 && i % l.columns == 0) row_y += row_heights[i / l.columns - 1];
        const float cx = p.x0 + 16 + static_cast<float>(i % l.columns) * l.cell_width;
        const float cy0 = row_y;
        ui.painter().circle({cx + 10, cy0 + 12}, 10, t[1], 0);
        const auto num = ui.text(std::to_string(i + 1), 10, ui_support::FontFamily::semibold);
        ui.painter().galley(num, {cx + 10 - num->width / 2, cy0 + 12 - num->height / 2}, t[6]);
        // Half a line above the number's centre, so the title's first line is level with the
        // number however many lines follow.
        ui.painter().galley(c.title, {cx + 30, cy0 + 12 - one_line / 2}, t[5]);
        if (c.keys) text_at(ui, *c.keys, 11, t[7], cx + 30 + c.title->width + 8, cy0 + 12);
        ui.painter().galley(c.body, {cx + 30, cy0 + c.body_y}, t[6]);
    }
}

void recents_page(AppState& app, Ui& ui) {
    page_title(ui, tr("Recents"));
    // Room for both cards is reserved in one go, and the cursor then moves within it: 260 points
    // for a card and 20 between the two.
    const Rect row = ui.allocate(ui.available_width(), 72);
    ui.move_to({row.x0, row.y0});
    const bool new_file = action_card(ui, key_id("home_new_file"), Icon::Plus, tr("New design file"),
                                      tr("Start from a blank canvas"));
    ui.move_to({row.x0 + 280, row.y0});
    const bool open_file = action_card(ui, key_id("home_open_file"), Icon::Page, tr("Open file"),
                                       tr("Open .pelto, .svg or images"));
    ui.move_to({row.x0, row.y1});
    if (new_file) {
        run_ui_command(app, "file.new", json::Json::object());
        app.home_shown = false;
    } else if (open_file) {
        show_open_dialog(app);
    }
    if (!app.session.prefs.getting_started_dismissed) tips_panel(app, ui);
    // An empty query lists the open files without filtering.
    open_files_section(app, ui, "");
    // Used only to choose between the two endings of the page: the recent files, or a few
    // templates when this list is empty.
    const std::vector<std::string> usable = readable_recent_files(app.session.recent_files);
    if (!usable.empty()) {
        recent_files_section(app, ui, "");
        return;
    }
    section_heading(ui, tr("Start from a template"));
    // The first four templates in the registry's order, or fewer if it holds fewer.
    std::vector<const engine::TemplateInfo*> four;
    for (const engine::TemplateInfo& t : engine::template_registry())
        if (four.size() < 4) four.push_back(&t);
    template_grid(app, ui, four);
    space(ui, 12);
    if (text_button(ui, key_id("home_see_all_templates"), tr("See all templates"), false, true).clicked)
        app.home_section = HomeSection::templates;
}

void search_results_page(AppState& app, Ui& ui) {
    const auto& t = ui.tokens();
    page_title(ui, tr("Search results"));
    // The same function decides in home_screen whether a search is on, so the query here is not
    // empty.
    const std::string query = home_query(app.settings.home_search);
    // Each section draws itself only when it has matches, and its count goes into the total that
    // decides about the message below.
    std::size_t n = open_files_section(app, ui, query);
    n += recent_files_section(app, ui, query);
    // Searches all kinds, whatever filter the templates page has been left on.
    const auto templates = matching_templates(query, kAllTemplateKinds);
    if (!templates.empty()) {
        section_heading(ui, tr("Templates"));
        template_grid(app, ui, templates);
    }
    if (n > 0 || !templates.empty()) return;
    const auto g =
        ui.text(tr("No files or templates match your search"), 13, ui_support::FontFamily::semibold);
    const Rect r = ui.allocate(ui.available_width(), g->height);
    ui.painter().galley(g, {r.x0, r.y0}, t[5]);
    space(ui, 6);
    label_galley(ui, tr("Try another search, or browse templates."), t[6]);
    space(ui, 16);
    // The key is the same as for the button in templates_page. That causes no clash, since
    // home_screen draws just one of the two pages in a frame.
    if (text_button(ui, key_id("home_show_all_templates"), tr("Show all templates"), false, true).clicked) {
        // Clearing the search is needed as well as the section: while it holds text, home_screen
        // goes on showing results.
        app.settings.home_search.clear();
        app.home_section = HomeSection::templates;
    }
}

void sidebar(AppState& app, Ui& ui, Rect area) {
    const auto& t = ui.tokens();
    // The dividing line lies just outside the sidebar's width, which is why the main area starts
    // one point further right.
    ui.painter().fill_rect({area.x0 + kHomeSidebarWidth, area.y0, area.x0 + kHomeSidebarWidth + 1, area.y1},
                           t[3], 0);
    paint_app_icon(ui, {area.x0 + 12, area.y0 + 16, area.x0 + 44, area.y0 + 48});
    text_at(ui, "Pelto", 16, t[5], area.x0 + 52, area.y0 + 32, ui_support::FontFamily::brand);
    const Rect search{area.x0 + 8, area.y0 + 72, area.x0 + 232, area.y0 + 96};
    ui.move_to({search.x0, search.y0});
    // Labelled "Search files and templates" with its text as the value by the field itself.
    home_search_field(ui, search, app.settings.home_search);
    for (std::size_t i = 0; i < kHomeSections.size(); ++i) {
        const HomeSectionRow& row = kHomeSections[i];
        // Rows are 32 points high and 34 apart, starting below the search field.
        const float y = area.y0 + 108 + 34 * static_cast<float>(i);
        const Rect r{area.x0 + 8, y, area.x0 + 232, y + 32};
        const Response resp = ui.interact(keyed_pair("home_section", row.label), r, Sense::click);
        // Takes the search text into account too, because with a search on the page shown is not
        // that of the section.
        const bool selected = home_section_selected(row.section, app.home_section, app.settings.home_search);
        a11y_tab(ui, resp, tr(row.label), selected);
        if (selected)
            ui.painter().fill_rect(r, t[18], 5);
        else if (resp.hovered)
            ui.painter().fill_rect(r, t[10], 5);
        if (resp.has_focus) ui.painter().stroke_rect(r, t[33], 5, 2);
        const float cy = (r.y0 + r.y1) / 2;
        paint_icon(ui.painter(), {area.x0 + 18, cy - 8, area.x0 + 34, cy + 8}, row.icon, t[8], ui.ppp());
        text_at(ui, tr(row.label), 12, t[5], area.x0 + 44, cy);
        if (resp.clicked) {
            app.home_section = row.section;
            // Without this the results page would stay up and the click would seem to do nothing.
            app.settings.home_search.clear();
        }
    }
}

// The Online page: the online files, then the join column.
void online_page(AppState& app, Ui& ui) {
    const ui_support::Point at = ui.layout_cursor();
    const float width = std::min(ui.available_width(), 720.0f);
    const LiveColumn column(ui, width);
    // The height is merely a bound too large to matter: the page scrolls, so the section may grow
    // as long as it needs.
    online_files_section(app, ui, {at.x, at.y, at.x + width, at.y + 100000});
    section_heading(ui, tr("Join a live session"));
    live_text(ui, tr("Type the join code you were given, or paste an invite link."), ui.tokens()[6]);
    space(ui, 8);
    join_code_row(app, ui, 260);
}

}  // namespace

// Paints from the back to the front: the background, the footer, the sidebar, and last the child
// window with the page. The footer is taken off first, so the sidebar and the page share the
// height that remains.
void home_screen(AppState& app, Ui& ui, Rect area) {
    const auto& t = ui.tokens();
    ui.painter().fill_rect(area, t[1], 0);
    const Rect footer{area.x0, area.y1 - kHomeFooterHeight, area.x1, area.y1};
    ui.painter().fill_rect(footer, box_background(t.dark), 0);
    ui.move_to({footer.x0, footer.y0});
    about_box(ui, AppInfo{"Pelto", "vantrel-pelto", "", ""}, [](std::string_view e) { return tr_owned(e); });
    const Rect panel{area.x0, area.y0, area.x1, footer.y0};
    sidebar(app, ui, panel);
    // The main area scrolls in a child window of its own; the shapes stay inside it.
    const Rect scroll{panel.x0 + kHomeSidebarWidth + 1, panel.y0, panel.x1, panel.y1};
    ui.painter().push_clip(scroll);
    ImGui::SetCursorScreenPos(ImVec2(scroll.x0, scroll.y0));
    // Must be set before BeginChild, which reads it. A child window without a border ignores this
    // padding unless AlwaysUseWindowPadding is given as well.
    ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(40, 24));
    ImGui::BeginChild("home_main", ImVec2(scroll.x1 - scroll.x0, scroll.y1 - scroll.y0), false,
                      ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_AlwaysUseWindowPadding);
    // A search that home_query reduces to nothing does not count, and the section's page stays. A
    // real one takes precedence over the section.
    const bool searching = !home_query(app.settings.home_search).empty();
    if (searching)
        search_results_page(app, ui);
    else if (app.home_section == HomeSection::templates)
        templates_page(app, ui);
    else if (app.home_section == HomeSection::online)
        online_page(app, ui);
    else
        recents_page(app, ui);
    // Room below the last row, placed inside the child so that it scrolls along with the page.
    space(ui, 24);
    // Child window, style and clip are closed here in the reverse of the order in which they were
    // opened; each has to be matched once, whichever page was drawn.
    ImGui::EndChild();
    ImGui::PopStyleVar();
    ui.painter().pop_clip();
}

}  // namespace brendosta::ui
