/*
 * Builds, steers and draws the main menu anew each frame from the menu model and the state kept in
 * `MainMenuHost`. `main_menu_view` turns the keys in `host.open` into a chain of popups, each
 * placed beside the row of its parent that opened it. `main_menu_input` takes such a chain as a
 * snapshot, updates the host from pointer, wheel and keys, and runs the chosen row.
 * `main_menu_drawing` builds the chain again, so calling it after the input step shows that step's
 * changes in the same frame. The rows, commands, keys and recent entries of a popup are parallel
 * lists, and an index found in one is used in the others.
 */
#include "ui/menus/main_menu.h"

#include "ui/files/recent_files.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "ui/i18n/interface_language.h"
#include "ui/menus/interface_dispatch.h"
#include "ui/menus/model_menu.h"
#include "ui/menus/plugins_menu.h"
#include "ui/widgets/translate.h"

namespace brendosta::ui {

namespace {

// Marks a submenu key that lists recent files instead of a path of the menu model: "File/Open
// recent" becomes "recent:File/Open recent". `submenu_popup` picks its branch by this prefix.
constexpr std::string_view kRecentPrefix = "recent:";
// Used both for the needed width in `main_body` and for the label's place in the drawing, so the
// two must stay equal. It clears the icon, which ends 23 from the row's left edge.
constexpr float kActionsLabelLeft = 32;

// Empty text, a missing measurer, and a NaN, infinite or negative width all count as 0, so one bad
// measurement cannot spread through the sums and maxima of the layout.
float text_width(const MeasureText& measure, std::string_view text, float size = kMenuFontSize) {
    if (text.empty() || !measure) return 0;
    const float w = measure(text, size).first;
    return std::isfinite(w) && w > 0 ? w : 0;
}

// The language is part of the key because remembered widths only grow: without it, a popup once
// shown with long translated labels would stay that wide in every other language.
std::string width_key(std::string_view popup) {
    return std::string(popup) + "|" + std::string(current_language_code());
}

// Looks up without inserting, since the host is const here. An unknown popup gives 0, which loses
// to the minimum and needed widths in `main_body`.
float remembered(const MainMenuHost& host, std::string_view popup) {
    auto it = host.widths.find(width_key(popup));
    return it == host.widths.end() ? 0 : it->second;
}

// Lays itself out instead of calling `layout_menu`, because its first row has its own height, a
// gap below it and room for an icon.
MenuPopupView main_body(const MainMenuHost& host, const MenuInput& in, const MeasureText& measure) {
    MenuPopupView v;
    v.id = "main_menu";
    v.main_body = true;
    v.rows.push_back(MenuRow{MenuRow::Kind::item, std::string(tr("Actions…")),
                             menu_shortcut_text("app.actions"), true, false, 0});
    // "Actions…" has neither command nor key. `main_menu_input` recognises it as row 0 of the main
    // body and must do so before it looks at either list.
    v.commands.emplace_back();
    v.keys.emplace_back();
    v.recent.emplace_back();
    for (std::string_view name : main_menu_names()) {
        v.rows.push_back(MenuRow{MenuRow::Kind::submenu, std::string(tr(name)), {}, true, false, 0});
        v.commands.emplace_back();
        v.keys.emplace_back(name);
        v.recent.emplace_back();
    }
    // All rows count as shown, so `scrolls` is false for the main body and it has no scroll
    // position.
    v.end_shown = v.rows.size();
    MenuLayout& l = v.layout;
    const MenuRow& actions = v.rows.front();
    // Left inset, label, a gap of 16, shortcut, and a right inset of 10. A label 60 wide with a
    // shortcut 40 wide needs 32 + 60 + 16 + 40 + 10 = 158.
    l.needed = kActionsLabelLeft + text_width(measure, actions.label) + 16 +
               text_width(measure, actions.shortcut) + 10;
    for (std::size_t i = 1; i < v.rows.size(); ++i)
        l.needed = std::max(l.needed, menu_row_width(v.rows[i], measure));
    const float width = std::max({remembered(host, v.id), kMenuMinWidth, l.needed});
    const float height =
        kActionsRowHeight + kActionsGap + kMenuRowHeight * static_cast<float>(v.rows.size() - 1);
    const float outer_w = width + 2 * kMenuMargin, outer_h = height + 2 * kMenuMargin;
    // The inner minimum pulls the popup back from the right edge and the outer maximum keeps its
    // left side visible. With a popup 200 wide in a window 150 wide, min(8, -50) is -50 and x
    // becomes 0, so the excess runs off the right.
    const float x = std::max(0.0f, std::min(kMainMenuX, in.window_width - outer_w));
    const float y = std::max(0.0f, std::min(kMainMenuY, in.window_height - outer_h));
    l.area = {x, y, x + outer_w, y + outer_h};
    const float left = x + kMenuMargin, right = left + width;
    float top = y + kMenuMargin;
    l.rows.push_back({left, top, right, top + kActionsRowHeight});
    // The gap belongs to no row's rectangle; it only separates "Actions…" from the menus.
    top += kActionsRowHeight + kActionsGap;
    for (std::size_t i = 1; i < v.rows.size(); ++i, top += kMenuRowHeight)
        l.rows.push_back({left, top, right, top + kMenuRowHeight});
    return v;
}

// A submenu that would run past the window's bottom moves up as far as it must, never above the window's
// top (a taller one then scrolls); sideways it stays beside its row.
void keep_above_window_bottom(MenuLayout& l, float window_height) {
    if (!(window_height > 0)) return;
    // The shift is the overflow at the bottom, but at most the distance to the top. In a window
    // 600 high, a popup from 300 to 700 moves up 100; one from 50 to 700 moves up only 50 and ends
    // at 650. A popup that fits gives zero or less and stays.
    const float dy = std::min(l.area.y1 - window_height, l.area.y0);
    if (!(dy > 0)) return;
    l.area.y0 -= dy;
    l.area.y1 -= dy;
    for (MenuRect& r : l.rows) {
        r.y0 -= dy;
        r.y1 -= dy;
    }
}

// The row a scrolling popup shows first when the rows up to `row` are to end at the bottom of its band.
std::size_t first_to_show(const MenuLayout& l, std::size_t row, float band) {
    float used = 0;
    // Starts just past `row` and walks back while whole rows still fit. With rows 24 high, a band
    // of 100 and row 9, four rows take 96 and the result is 6, so rows 6 to 9 show.
    std::size_t first = std::min(row + 1, l.rows.size());
    while (first > 0) {
        const float h = l.rows[first - 1].height();
        if (used + h > band) break;
        used += h;
        --first;
    }
    // If `row` alone is higher than the band, the loop stops at once with `first` one past it; the
    // minimum brings it back to `row` itself.
    return std::min(first, row);
}

float scroll_band(float window_height) {
    return window_height - 2 * kMenuScrollBand;
}

// A popup taller than the window fills the window's height and shows the rows from `first` on that fit
// between its scroll arrows, the last ones at the bottom once it is scrolled to its end; a lower one
// shows all its rows.
void scroll_in_window(MenuPopupView& v, float window_height, std::size_t first) {
    MenuLayout& l = v.layout;
    v.first_shown = 0;
    v.end_shown = l.rows.size();
    // Scrolling needs room for both arrow bands and one row, and a popup higher than the window.
    // Otherwise the full range set above stands. The negated comparisons also return on a NaN
    // height.
    if (!(window_height > 2 * kMenuScrollBand + kMenuRowHeight) || !(l.area.height() > window_height) ||
        l.rows.empty())
        return;
    const float band = scroll_band(window_height);
    // The remembered position may be past the end, for example after the list became shorter. It
    // is held to the position at which the last row ends at the bottom of the band.
    first = std::min(first, first_to_show(l, l.rows.size() - 1, band));
    l.area.y0 = 0;
    l.area.y1 = window_height;
    // Moves every row so that `first` starts right under the upper arrow: if its top is at 124,
    // all rows shift by -104 and it lands at 20. Rows before it keep rectangles above the band, so
    // users of the layout must respect the shown range.
    const float dy = kMenuScrollBand - l.rows[first].y0;
    for (MenuRect& r : l.rows) {
        r.y0 += dy;
        r.y1 += dy;
    }
    std::size_t end = first;
    // The 0.01 absorbs rounding from repeated float additions; without it a last row that ends
    // exactly at the band's edge could be left out.
    while (end < l.rows.size() && l.rows[end].y1 <= window_height - kMenuScrollBand + 0.01f)
        ++end;
    v.first_shown = first;
    // At least one row is always shown, even one higher than the band, so the range is never
    // empty.
    v.end_shown = std::max(end, first + 1);
}

bool scrolls(const MenuPopupView& v) {
    return v.first_shown > 0 || v.end_shown < v.rows.size();
}

std::size_t remembered_first(const MainMenuHost& host, const std::string& id) {
    auto it = host.first_row.find(id);
    return it == host.first_row.end() ? 0 : it->second;
}

// `key` is a model path, a plug-in key or a recent-files key, and `x`, `y` is the wanted corner
// before the popup is fitted to the window. Width and scroll position are remembered under the id
// built here, so a change to the id also loses them.
MenuPopupView submenu_popup(const AppState& app, const MainMenuHost& host, std::string_view key, float x,
                            float y, float window_height, bool top_level, const MeasureText& measure) {
    MenuPopupView v;
    v.id = std::string(top_level ? "menu/" : "submenu/") + std::string(key);
    if (key.starts_with(kRecentPrefix)) {
        // Paths the file-access roots refuse are not shown at all.
        const std::vector<std::string> readable = readable_recent_files(app.session.recent_files);
        for (OpenRecentRow& r : open_recent_rows(readable, file_exists_now)) {
            const MenuRow::Kind kind =
                r.kind == OpenRecentRow::Kind::separator ? MenuRow::Kind::separator : MenuRow::Kind::item;
            v.rows.push_back(MenuRow{kind, r.label, {}, r.enabled, false, 0});
            v.commands.emplace_back();
            v.keys.emplace_back();
            // Only items carry parameters. Separators add an empty entry, which keeps this list in
            // step with the rows.
            v.recent.emplace_back(kind == MenuRow::Kind::item ? std::optional<json::Json>(std::move(r.params))
                                                              : std::nullopt);
        }
    } else {
        const MenuContext context{&app.session, app.menus.native_windows};
        // The installed plug-ins come first in the Plugins menu and fill their own submenus.
        std::vector<ModelMenuRow> rows = plugins_menu_entries(app.session.plugins, key);
        // These keys belong to the plug-ins alone, so the model is not asked for them. For other
        // keys the model's rows follow whatever the plug-ins supplied.
        if (!key.starts_with("Plugins/plugin:") && key != "Plugins/widgets")
            for (ModelMenuRow& r : model_menu_rows(context, key))
                rows.push_back(std::move(r));
        for (ModelMenuRow& r : rows) {
            using K = ModelMenuRow::Kind;
            MenuRow row{MenuRow::Kind::item, r.label, r.shortcut, r.enabled, r.checked, 0};
            std::string sub;
            if (r.kind == K::separator) row.kind = MenuRow::Kind::separator;
            if (r.kind == K::submenu) {
                row.kind = MenuRow::Kind::submenu;
                sub = r.path;
            }
            // The single model row for recent files turns into a submenu row. Its prefixed key
            // leads the next call into the recent-files branch above.
            if (r.kind == K::recent_files) {
                row.kind = MenuRow::Kind::submenu;
                sub = std::string(kRecentPrefix) + r.path;
            }
            v.rows.push_back(std::move(row));
            // Only items keep a command; an empty one makes `main_menu_input` leave the row
            // without running anything.
            v.commands.push_back(r.kind == K::item ? r.command : std::string());
            v.keys.push_back(std::move(sub));
            v.recent.emplace_back();
        }
    }
    v.layout = layout_menu(v.rows, x, y, remembered(host, v.id), measure, std::nullopt);
    keep_above_window_bottom(v.layout, window_height);
    scroll_in_window(v, window_height, remembered_first(host, v.id));
    return v;
}

// Scrolled-out rows still have rectangles, which can lie under the arrow bands, so a hit outside
// the shown range is dropped.
std::optional<std::size_t> row_at(const MenuPopupView& v, float x, float y) {
    if (!v.layout.area.contains(x, y)) return std::nullopt;
    const std::optional<std::size_t> row = menu_row_at(v.rows, v.layout, x, y);
    if (row && (*row < v.first_shown || *row >= v.end_shown)) return std::nullopt;
    return row;
}

// The popup with its shown rows only, and the arrows of the rows scrolled out above and below.
void draw_popup(std::vector<MenuDrawStep>& out, const MenuPopupView& p, std::optional<std::size_t> lit,
                const MenuColors& colors, const MeasureText& measure) {
    if (!scrolls(p)) {
        draw_menu(out, p.rows, p.layout, lit, colors, measure);
        return;
    }
    MenuLayout shown;
    shown.area = p.layout.area;
    shown.needed = p.layout.needed;
    shown.rows.assign(p.layout.rows.begin() + static_cast<std::ptrdiff_t>(p.first_shown),
                      p.layout.rows.begin() + static_cast<std::ptrdiff_t>(p.end_shown));
    const std::span<const MenuRow> rows(p.rows.data() + p.first_shown, p.end_shown - p.first_shown);
    // The index is counted from the first shown row, because `draw_menu` gets only the visible
    // slice: with `first_shown` 5, lit row 7 becomes 2. A lit row outside the slice lights
    // nothing.
    const std::optional<std::size_t> lit_shown = lit && *lit >= p.first_shown && *lit < p.end_shown
                                                     ? std::optional(*lit - p.first_shown)
                                                     : std::nullopt;
    draw_menu(out, rows, shown, lit_shown, colors, measure);
    const float cx = (p.layout.area.x0 + p.layout.area.x1) / 2;
    const auto arrow = [&](MenuDrawStep::Kind kind, float cy) {
        MenuDrawStep a;
        a.kind = kind;
        a.rect = {cx - 6, cy - 6, cx + 6, cy + 6};
        a.colour = colors.text;
        out.push_back(a);
    };
    if (p.first_shown > 0) arrow(MenuDrawStep::Kind::up_arrow, p.layout.area.y0 + kMenuScrollBand / 2);
    if (p.end_shown < p.rows.size())
        arrow(MenuDrawStep::Kind::down_arrow, p.layout.area.y1 - kMenuScrollBand / 2);
}

}  // namespace

// Stops at the first key that its parent popup does not offer, such as one whose menu entry has
// gone, and ignores the deeper ones. The result always holds the main body and at most one popup
// per key in `host.open`.
std::vector<MenuPopupView> main_menu_view(const AppState& app, const MainMenuHost& host, const MenuInput& in,
                                          const MeasureText& measure) {
    std::vector<MenuPopupView> out;
    out.push_back(main_body(host, in, measure));
    for (std::size_t level = 0; level < host.open.size(); ++level) {
        const MenuPopupView& parent = out.back();
        const auto at = std::find(parent.keys.begin(), parent.keys.end(), host.open[level]);
        // An empty key must end the chain here, because plain rows also have empty keys and the
        // search would match the first of them.
        if (host.open[level].empty() || at == parent.keys.end()) break;
        const MenuRect& row = parent.layout.rows[static_cast<std::size_t>(at - parent.keys.begin())];
        const float offset = parent.main_body ? kMainSubmenuOffset : kNestedSubmenuOffset;
        // The submenu is complete before it is added: `parent` and `row` refer into `out`, and
        // adding to it may move its elements.
        MenuPopupView sub = submenu_popup(app, host, host.open[level], row.x1 + offset, row.y0 - kMenuMargin,
                                          in.window_height, parent.main_body, measure);
        out.push_back(std::move(sub));
    }
    return out;
}

void open_palette(AppState& app) {
    PaletteState& p = app.menus.palette;
    p.query.clear();
    p.tab = 0;
    p.highlight = 0;
    p.just_opened = true;
    p.was_open = true;
    app.palette_open = true;
}

// Leaves `host.widths` alone, so popups reopen at the width they had reached. `opened_by_press`
// also survives, and `open_main_menu_at` relies on this function not clearing it for the caller.
void close_main_menu(AppState& app, MainMenuHost& host) {
    app.menus.main_menu_open = false;
    host.open.clear();
    host.hover.reset();
    host.zones.clear();
    host.heading = false;
    host.pressed.reset();
    host.focus.reset();
    host.last_pointer.reset();
    host.first_row.clear();
}

void open_main_menu_at(AppState& app, MainMenuHost& host, std::string_view path) {
    close_main_menu(app, host);
    app.menus.main_menu_open = true;
    std::string key;
    while (!path.empty()) {
        const std::size_t slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        key = key.empty() ? std::string(part) : key + "/" + std::string(part);
        // Each level stores the whole path so far: "File/Export" opens "File" and then
        // "File/Export". Nothing is checked here; `main_menu_view` ends at a part that does not
        // exist and the next input step trims the rest.
        host.open.push_back(part == "Open recent" ? std::string(kRecentPrefix) + key : key);
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
}

MainMenuOutcome main_menu_input(AppState& app, MainMenuHost& host, const MenuInput& in,
                                const MeasureText& measure) {
    MainMenuOutcome out;
    app.menus.main_menu_closed_by_press = false;
    // Read and cleared before the early return, so it excuses the press of one frame only.
    const bool fresh = std::exchange(host.opened_by_press, false);
    if (!app.menus.main_menu_open) {
        // Other code can close the menu by its flag alone; the host's leftovers are cleared here
        // so that they do not show up at the next opening.
        if (!host.open.empty() || host.hover) close_main_menu(app, host);
        return out;
    }
    const std::vector<MenuPopupView> popups = main_menu_view(app, host, in, measure);
    // From here on `host.open` has one entry fewer than there are popups. The size never grows
    // here, so no empty keys are added.
    host.open.resize(popups.size() - 1);  // a submenu that no longer shows is closed
    for (const MenuPopupView& p : popups) {
        // Keeps the largest width seen, which the next layout reads, so a popup does not become
        // narrower when its rows change.
        float& w = host.widths[width_key(p.id)];
        w = std::max(w, p.layout.needed);
    }
    const bool pointer = in.x && in.y;
    std::optional<std::size_t> over;  // the deepest popup under the pointer
    // Runs from the deepest popup back, so where popups overlap the deeper one gets the pointer.
    for (std::size_t i = popups.size(); pointer && i-- > 0;)
        if (popups[i].layout.area.contains(*in.x, *in.y)) {
            over = i;
            break;
        }
    out.pointer_taken = over.has_value();
    // Where each scrolling popup stands now; a popup that closed starts at its top when it opens again.
    // The row whose submenu is open (one asked for by its path) comes into view.
    const float band = scroll_band(in.window_height);
    std::map<std::string, std::size_t> firsts;
    for (std::size_t level = 0; level < popups.size(); ++level) {
        const MenuPopupView& p = popups[level];
        if (!scrolls(p)) continue;
        std::size_t first = p.first_shown;
        if (level < host.open.size())
            if (auto at = std::find(p.keys.begin(), p.keys.end(), host.open[level]); at != p.keys.end()) {
                const auto row = static_cast<std::size_t>(at - p.keys.begin());
                if (row < p.first_shown)
                    first = row;
                else if (row >= p.end_shown)
                    first = first_to_show(p.layout, row, band);
            }
        firsts[p.id] = first;
    }
    host.first_row = std::move(firsts);
    // The wheel over a popup taller than the window scrolls its rows; what opened from them closes.
    if (over && in.wheel_y != 0 && std::isfinite(in.wheel_y) && scrolls(popups[*over])) {
        const MenuPopupView& p = popups[*over];
        // At least one row and at most 1000: a move of 2.6 row heights scrolls 3 rows and one of
        // 0.1 still scrolls 1. The cap keeps the conversion to an integer in range.
        const double rows = std::round(std::abs(in.wheel_y) / kMenuRowHeight);
        const std::size_t step = rows >= 1 ? static_cast<std::size_t>(std::min(rows, 1000.0)) : 1;
        std::size_t first = p.first_shown;
        if (in.wheel_y > 0)
            first = first > step ? first - step : 0;
        else if (p.end_shown < p.rows.size())
            first = std::min(first + step, first_to_show(p.layout, p.rows.size() - 1, band));
        // At either end nothing moves, and the open submenus stay open.
        if (first != p.first_shown) {
            host.first_row[p.id] = first;
            // If the submenu stayed open, the step above would pull its row back into view in the
            // next frame and undo the scrolling.
            host.open.resize(std::min(host.open.size(), *over));
            host.hover.reset();
            if (host.focus && host.focus->first > *over) host.focus.reset();
        }
    }
    if (in.escape) {
        out.escape_taken = true;
        close_main_menu(app, host);
        return out;
    }
    // A press on the button that opened the menu lies outside every popup, and without `fresh` it
    // would close the menu in the frame it opened.
    if (in.pressed_any && !over && !fresh) {
        close_main_menu(app, host);
        app.menus.main_menu_closed_by_press = true;
        return out;
    }
    // Keeps the shortest delay asked for, as both the heading grace and the hover wait may ask in
    // one frame.
    auto want_repaint = [&](double s) {
        out.repaint_after = out.repaint_after ? std::min(*out.repaint_after, s) : s;
    };

    // Heading from a row of level k for the submenu that level has open.
    host.zones.resize(popups.size());
    host.heading = false;
    // Only a popup with a deeper one open can have a pointer heading for a submenu. The repaint
    // lets the hover go on when the grace ends even if the pointer no longer moves.
    if (pointer && over && *over + 1 < popups.size()) {
        if (auto grace =
                heading_for_submenu(host.zones[*over], *in.x, *in.y, popups[*over + 1].layout.area, in.now)) {
            host.heading = true;
            want_repaint(*grace);
        }
    }
    // Levels without the pointer start afresh, so an old heading does not count when the pointer
    // comes back.
    for (std::size_t i = 0; i < host.zones.size(); ++i)
        if (!over || i != *over) host.zones[i] = {};

    std::optional<std::pair<std::size_t, std::size_t>> under;
    if (over)
        if (auto r = row_at(popups[*over], *in.x, *in.y)) under = std::pair{*over, *r};
    if (under && !host.heading && !host.focus) {
        // The time is taken only when the row changes. A row entered at 10.00 s therefore opens
        // its submenu at 10.15 s, however often the frame is drawn meanwhile.
        if (!host.hover || host.hover->first != *under) host.hover = std::pair{*under, in.now};
        const auto [level, row] = *under;
        const MenuPopupView& p = popups[level];
        const std::string& key = p.keys[row];
        const bool already = level < host.open.size() && host.open[level] == key;
        // A plain row wants whatever is open beside it closed; a submenu row wants its own submenu
        // unless that is open already.
        const bool wants_change = key.empty() ? level < host.open.size() : !already;
        if (wants_change) {
            if (const auto wait = submenu_hover_wait(host.hover->second, in.now)) {
                want_repaint(*wait);
            } else {
                // Cutting to `level` closes the submenu at this level and all deeper ones before
                // the new one takes the place.
                host.open.resize(level);
                if (!key.empty()) host.open.push_back(key);
            }
        }
    } else if (!host.heading && !host.focus) {
        host.hover.reset();
    }

    if (in.primary_pressed) host.pressed = under;
    std::optional<std::pair<std::size_t, std::size_t>> chosen;
    if (in.primary_released) {
        // A row is chosen only if press and release fall on the same row of the same popup;
        // sliding off before the release cancels.
        if (host.pressed && host.pressed == under) chosen = under;
        host.pressed.reset();
    }
    if (pointer) {
        const std::pair<float, float> at{*in.x, *in.y};
        // Only a real move gives control back to the pointer; a mouse at rest leaves the keyboard
        // focus alone. Hovering was handled above, so it resumes in the next frame.
        if (host.last_pointer && *host.last_pointer != at) host.focus.reset();
        host.last_pointer = at;
    }
    // The keyboard: the arrows move through the rows of the deepest popup the focus is in, a row with a
    // submenu opens it while it has the focus, Right enters it, Left goes back, Enter and Space choose.
    for (const std::string& key : in.keys) {
        if (!is_menu_key(key)) continue;
        out.keys_taken = true;
        if (key == "Down" || key == "Up") {
            // Right may already have moved the focus into a submenu that `popups` does not hold
            // yet, so the level is limited to the deepest popup known.
            const std::size_t level = std::min(host.focus ? host.focus->first : 0, popups.size() - 1);
            const MenuPopupView& p = popups[level];
            const std::size_t count = p.rows.size();
            const bool down = key == "Down";
            // Without a focus the start is one step before the wanted row: Down steps from the
            // last row round to the first, Up from the first round to the last.
            std::size_t i = host.focus ? host.focus->second : (down ? count - 1 : 0);
            for (std::size_t tries = 0; tries < count; ++tries) {
                i = down ? (i + 1) % count : (i + count - 1) % count;
                if (p.rows[i].kind != MenuRow::Kind::separator) break;
            }
            host.focus = std::pair{level, i};
            host.open.resize(std::min(level, host.open.size()));
            if (!p.keys[i].empty()) host.open.push_back(p.keys[i]);
            // A row scrolled out of a popup taller than the window comes into view.
            if (scrolls(p)) {
                if (i < p.first_shown)
                    host.first_row[p.id] = i;
                else if (i >= p.end_shown)
                    host.first_row[p.id] = first_to_show(p.layout, i, band);
            }
        } else if (key == "Right") {
            if (host.focus && host.focus->first < popups.size() &&
                host.focus->second < popups[host.focus->first].keys.size() &&
                !popups[host.focus->first].keys[host.focus->second].empty()) {
                const std::size_t level = host.focus->first;
                host.open.resize(level);
                host.open.push_back(popups[level].keys[host.focus->second]);
                // The first row of the submenu, known from next frame's popups: row 0 is never a separator.
                host.focus = std::pair{level + 1, std::size_t{0}};
            }
        } else if (key == "Left") {
            // A level equal to the number of popups is accepted, since Right in the same frame can
            // set it; the parent one level up is still in the snapshot.
            if (host.focus && host.focus->first > 0 && host.focus->first <= popups.size()) {
                const std::size_t level = host.focus->first - 1;
                const MenuPopupView& parent = popups[level];
                const auto at = level < host.open.size()
                                    ? std::find(parent.keys.begin(), parent.keys.end(), host.open[level])
                                    : parent.keys.end();
                // The focus returns to the row that opened the submenu, found by its key, or to
                // row 0 if no such row is found. The submenu itself stays open.
                host.focus = std::pair{level, at == parent.keys.end()
                                                  ? std::size_t{0}
                                                  : static_cast<std::size_t>(at - parent.keys.begin())};
            }
        } else if (host.focus && host.focus->first < popups.size() &&
                   host.focus->second < popups[host.focus->first].rows.size()) {  // Enter or Space
            chosen = host.focus;
        }
    }
    if (!chosen) return out;
    const auto [level, row] = *chosen;
    const MenuPopupView& p = popups[level];
    if (p.main_body && row == 0) {
        close_main_menu(app, host);
        open_palette(app);
        return out;
    }
    // Choosing a submenu row opens it without the hover wait and leaves the menu open. This comes
    // before the check for enabled rows, so it holds for a disabled one too.
    if (!p.keys[row].empty()) {
        host.open.resize(level);
        host.open.push_back(p.keys[row]);
        host.hover = std::pair{*chosen, in.now};
        return out;
    }
    if (!p.rows[row].enabled) return out;
    if (p.recent[row]) {
        const json::Json params = *p.recent[row];
        // The menu closes before the command runs; closing afterwards would wipe any menu state
        // the command itself sets.
        close_main_menu(app, host);
        std::optional<json::Json> result = run_command_with_report(app, "file.openRecent", params);
        // The home view goes away only when the result names an index; with any other outcome it
        // stays as it was.
        if (result && result->is_object() && result->contains("index")) app.home_shown = false;
        return out;
    }
    const std::string command = p.commands[row];
    if (command.empty()) return out;
    close_main_menu(app, host);
    dispatch_ui_command(app, command);
    return out;
}

std::vector<MenuDrawStep> main_menu_drawing(const AppState& app, const MainMenuHost& host,
                                            const MenuInput& in, const MeasureText& measure,
                                            const MenuColors& colors) {
    std::vector<MenuDrawStep> out;
    if (!app.menus.main_menu_open) return out;
    const std::vector<MenuPopupView> popups = main_menu_view(app, host, in, measure);
    const bool pointer = in.x && in.y;
    for (std::size_t level = 0; level < popups.size(); ++level) {
        const MenuPopupView& p = popups[level];
        std::optional<std::size_t> lit;
        // The keyboard focus wins over the pointer. While the pointer heads for a submenu, rows it
        // merely crosses in a popup with a deeper one open do not light up.
        if (host.focus && host.focus->first == level)
            lit = host.focus->second;
        else if (pointer && !host.focus && !(host.heading && level + 1 < popups.size()))
            lit = row_at(p, *in.x, *in.y);
        // The row whose submenu is open stays lit while the pointer is elsewhere.
        if (level < host.open.size() && (!lit || (p.keys[*lit].empty() && !(p.main_body && *lit == 0)))) {
            const auto at = std::find(p.keys.begin(), p.keys.end(), host.open[level]);
            // A plain row under the pointer keeps its light, so the open submenu's row is lit only
            // where nothing else is.
            if (at != p.keys.end() && (!lit || host.heading))
                lit = static_cast<std::size_t>(at - p.keys.begin());
        }
        if (!p.main_body) {
            draw_popup(out, p, lit, colors, measure);
            continue;
        }
        // The main body: the frame and its submenu rows as every menu, "Actions…" drawn on its own.
        std::vector<MenuRow> rows = p.rows;
        // As a separator the row keeps its index and rectangle, so the other rows stay aligned
        // with the layout, while its label is left to the code below.
        rows.front().kind = MenuRow::Kind::separator;  // drawn below
        // The search for the separator's line starts here, past the steps of earlier popups. It
        // takes the first line above row 1, so the main body needs at least one menu besides
        // "Actions…".
        const std::size_t before = out.size();
        draw_menu(out, rows, p.layout, lit && *lit != 0 ? lit : std::nullopt, colors, measure);
        // draw_menu drew a separator line for the first row; take it out.
        for (std::size_t i = before; i < out.size(); ++i)
            if (out[i].kind == MenuDrawStep::Kind::line && out[i].rect.y0 < p.layout.rows[1].y0) {
                out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
                break;
            }
        const MenuRect& r = p.layout.rows.front();
        const float cy = (r.y0 + r.y1) / 2;
        MenuDrawStep fill;
        fill.kind = MenuDrawStep::Kind::fill;
        fill.rect = {r.x0 + 2, r.y0 + 2, r.x1 - 2, r.y1 - 2};
        fill.colour = {255, 255, 255, 18};
        fill.radius = 5;
        out.push_back(fill);
        MenuDrawStep icon;
        icon.kind = MenuDrawStep::Kind::icon;
        // A square of 14 centred 16 from the row's left edge, so it covers 9 to 23.
        icon.rect = {r.x0 + 16 - 7, cy - 7, r.x0 + 16 + 7, cy + 7};
        icon.colour = colors.dimmed;
        icon.text = "Search";
        out.push_back(icon);
        auto text = [&](const std::string& s, float x) {
            if (s.empty()) return;
            const auto [w, h] = measure ? measure(s, kMenuFontSize) : std::pair{0.0f, 0.0f};
            MenuDrawStep t;
            t.kind = MenuDrawStep::Kind::text;
            t.rect = {x, cy - h / 2, x + w, cy + h / 2};
            t.colour = colors.dimmed;
            t.size = kMenuFontSize;
            t.text = s;
            out.push_back(std::move(t));
        };
        text(p.rows.front().label, r.x0 + kActionsLabelLeft);
        const std::string& shortcut = p.rows.front().shortcut;
        // Ends 10 before the right edge, the same inset that `main_body` counts in the needed
        // width.
        text(shortcut, r.x1 - 10 - text_width(measure, shortcut));
    }
    return out;
}

}  // namespace brendosta::ui
