/*
 * Turns the session's tabs into one window's title strip, and clicks and drags on that strip into
 * changes of the application state. Drawing picks the tabs the current window shows, has them laid
 * out by layout_tab_bar, and fills a TabBarRequests with session indices; run_tab_bar_requests
 * then carries these out, largely as named UI commands. The indices are taken while drawing, so
 * the requests must run before anything else adds, removes or reorders tabs. A presentation sits
 * in app.presenter while on show and in app.stashed_presenter while put aside, and the helpers at
 * the top move it between the two.
 */
#include "ui/shell/tab_bar.h"

#include <algorithm>
#include <cmath>

#include <imgui.h>
#include <imgui_internal.h>

#include "ui/dialogs/tool_windows.h"
#include "ui/i18n/lookup.h"
#include "ui/icons/icons.h"
#include "ui/player/player_state.h"
#include "ui/shell/closing.h"
#include "ui/shell/window_frame.h"
#include "ui/shell/windows.h"
#include "ui/state/app_state.h"
#include "ui/widgets/control_rows.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::Colour;
using ui_support::Point;
using ui_support::Rect;
using ui_support::WidgetId;

constexpr Colour kAccent{0x00, 0x87, 0x5F, 255};
constexpr Colour kCloseRed{0xE8, 0x11, 0x23, 255};
constexpr Colour kWhite{255, 255, 255, 255};
constexpr float kOpenFilesWidth = 260;
constexpr float kOpenFilesMaxHeight = 16 * 26;  // longer lists scroll

// Scales the alpha the colour already has instead of replacing it, so a translucent colour stays
// in proportion. With alpha 255 and q 0.5 the product 127.5 rounds to 128. The clamp keeps the
// result within the eight bits it is cast to.
Colour faded(Colour c, float q) {
    c.a = static_cast<std::uint8_t>(std::lround(c.a * std::clamp(q, 0.0f, 1.0f)));
    return c;
}

Rect centred(Point c, float w, float h) {
    return {c.x - w / 2, c.y - h / 2, c.x + w / 2, c.y + h / 2};
}

Point centre(Rect r) {
    return {(r.x0 + r.x1) / 2, (r.y0 + r.y1) / 2};
}

// The view points into the tab's document, so it must not outlive that document. A tab without a
// document gives an empty name instead of a null dereference.
std::string_view document_name(const engine::DocumentTab& tab) {
    return tab.document ? std::string_view(tab.document->name) : std::string_view();
}

// Presentations remember a tab by id because indices shift when tabs close or move. This finds the
// index the id has now, and gives nullopt once the tab is gone.
std::optional<std::size_t> tab_of_document(const AppState& app, std::uint64_t id) {
    for (std::size_t i = 0; i < app.session.tabs.size(); ++i)
        if (app.session.tabs[i].id == id) return i;
    return std::nullopt;
}

}  // namespace

bool presentation_exists(const AppState& app) {
    return app.presenter || app.stashed_presenter;
}

// The presentation on show is asked first, so when both are held it is its file that is reported,
// not that of the one put aside.
std::optional<std::uint64_t> presentation_document(const AppState& app) {
    if (app.presenter) return app.presenter->tab_id;
    if (app.stashed_presenter) return app.stashed_presenter->tab_id;
    return std::nullopt;
}

void put_presentation_aside(AppState& app) {
    // In a window of its own it plays on beside whatever the editor shows.
    if (tools_in_own_windows(app)) return;
    // The test keeps a stashed presentation alive when nothing is on show: moving an empty
    // presenter over it would destroy it.
    if (app.presenter) app.stashed_presenter = std::move(app.presenter);
}

void resume_presentation(AppState& app) {
    // There are three ways through. A presentation in its own window only gets that window
    // focused; one already on show in the editor needs nothing; only one put aside goes through
    // the steps below.
    if (app.presenter && tools_in_own_windows(app)) {
        for (const ToolWindowRecord& t : app.tool_windows)
            if (t.kind == ToolWindowKind::presentation && app.toolkit) app.toolkit->focus_window(t.id);
        return;
    }
    if (app.presenter || !app.stashed_presenter) return;
    // The file may have been closed or moved since the presentation was put aside, so its index is
    // looked up afresh. Without a tab there is nothing to return to, and the stashed presentation
    // is dropped.
    const std::optional<std::size_t> index = tab_of_document(app, app.stashed_presenter->tab_id);
    if (!index) {
        app.stashed_presenter.reset();
        return;
    }
    // The file is made current before the presentation goes back on show, and Home is turned off
    // so that the document is the page underneath. The presentation stays in the stash until the
    // command has returned.
    run_ui_command(app, "doc.switch", json::Json{{"index", json::json_uint(*index)}});
    app.home_shown = false;
    app.presenter = std::move(app.stashed_presenter);
}

void drop_presentation_without_file(AppState& app) {
    const std::optional<std::uint64_t> document = presentation_document(app);
    // Returns early both when there is no presentation and when its file still has a tab, which
    // makes the call cheap enough to repeat without a condition.
    if (!document || tab_of_document(app, *document)) return;
    app.presenter.reset();
    app.stashed_presenter.reset();
}

// Ids are compared with the mark, so only tabs numbered above it count as new. With mark 7 and
// tabs 5, 8 and 9, tab 5 is skipped; if the window already lists 8, only 9 can be returned, and
// then only when no other window holds it or its first holder has viewport 0.
std::vector<std::uint64_t> new_tabs_for_window(std::span<const engine::DocumentTab> tabs, std::uint64_t mark,
                                               const WindowRecord& window,
                                               std::span<const WindowRecord> windows) {
    const auto lists = [](const WindowRecord& w, std::uint64_t id) {
        return std::find(w.documents.begin(), w.documents.end(), id) != w.documents.end();
    };
    std::vector<std::uint64_t> out;
    for (const engine::DocumentTab& tab : tabs) {
        if (tab.id <= mark || lists(window, tab.id)) continue;
        // The first other window listing the tab decides: one not on screen yet gives it up.
        const auto holder = std::find_if(windows.begin(), windows.end(), [&](const WindowRecord& w) {
            return w.id != window.id && lists(w, tab.id);
        });
        if (holder == windows.end() || holder->viewport == 0) out.push_back(tab.id);
    }
    return out;
}

// Both conditions are needed: the recovered flag stays set after a save until
// forget_saved_recoveries next runs, and unsaved changes alone may be ordinary edits.
bool holds_recovered_changes(const engine::DocumentTab& tab) {
    return tab.recovered && engine::has_unsaved_changes(tab);
}

// Clearing the flag, and not just hiding the mark, matters for later: if it stayed set after a
// save, the next ordinary edit would make the tab dirty again and bring the recovery mark back.
void forget_saved_recoveries(AppState& app) {
    for (engine::DocumentTab& tab : app.session.tabs)
        if (tab.recovered && !engine::has_unsaved_changes(tab)) tab.recovered = false;
}

// Gives 0 when no tab is open, and as a mark that lets every tab with an id above 0 count as new.
std::uint64_t newest_tab_id(const AppState& app) {
    std::uint64_t newest = 0;
    for (const engine::DocumentTab& tab : app.session.tabs)
        newest = std::max(newest, tab.id);
    return newest;
}

// A window with a record shows the tabs its record lists. Window 0, or a window whose record can't
// be found, shows the tabs for which window_showing answers 0. The order is the session's in both
// cases, not that of the record's list.
std::vector<std::size_t> window_tab_indices(const AppState& app) {
    const WindowRecord* record = nullptr;
    for (const WindowRecord& w : app.windows)
        if (w.id == app.current_window && app.current_window != 0) record = &w;
    std::vector<std::size_t> out;
    for (std::size_t i = 0; i < app.session.tabs.size(); ++i) {
        const std::uint64_t id = app.session.tabs[i].id;
        if (record
                ? std::find(record->documents.begin(), record->documents.end(), id) != record->documents.end()
                : window_showing(app, id) == 0)
            out.push_back(i);
    }
    return out;
}

TabBarRequests draw_title_and_tab_bar(AppState& app, ui_support::Ui& ui, Rect bar, const TabBarContext& ctx) {
    // This comes first so that a tab saved since the last frame loses its recovery flag before
    // anything below reads it.
    forget_saved_recoveries(app);
    TabBarRequests req;
    const ui_support::ThemeTokens& t = ui.tokens();
    ui_support::Painter& painter = ui.painter();
    const WidgetId base = ui_support::key_id("title_bar");
    const float cy = (bar.y0 + bar.y1) / 2;
    const engine::Session& s = app.session;

    const std::vector<std::size_t> tabs = window_tab_indices(app);
    // The layout counts positions within this window's tabs, while s.active is a session index.
    // With tabs {0, 2, 5} and s.active 5 the active position is 2. It stays empty when the active
    // tab belongs to another window.
    std::optional<std::size_t> active_pos;
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i] == s.active) active_pos = i;
    TabBarInput in;
    in.bar = bar;
    in.chrome = ctx.chrome;
    in.widths = tab_widths(s, tabs);
    in.active = active_pos;
    in.presentation = presentation_exists(app);
    const TabBarLayout layout = layout_tab_bar(in);

    // Window buttons.
    for (std::size_t i = 0; i < layout.window_buttons.size(); ++i) {
        const Rect r = layout.window_buttons[i];
        const WidgetId id =
            ui_support::child_id(ui_support::child_id(base, "window_button"), std::to_string(i));
        const ui_support::Response b = ui.interact(id, r, ui_support::Sense::click);
        const std::string_view tip =
            i == 0   ? i18n::tr_or_key("Minimize")
            : i == 1 ? (ctx.maximized ? i18n::tr_or_key("Restore") : i18n::tr_or_key("Maximize"))
                     : i18n::tr_or_key("Close");
        name_by_tooltip(ui, id, b, tip);
        if (b.hovered) {
            painter.fill_rect(r, i == 2 ? kCloseRed : t[10], 0);
        }
        const Icon icon = i == 0   ? Icon::WinMinimize
                          : i == 1 ? (ctx.maximized ? Icon::WinRestore : Icon::WinMaximize)
                                   : Icon::Close;
        paint_icon(painter, centred(centre(r), 14, 14), icon, i == 2 && b.hovered ? kWhite : t[8], ui.ppp());
        // The loop position becomes the enum value directly, so the order of the rectangles from
        // layout_tab_bar, the icons above and the WindowButton values must stay the same:
        // minimise, maximise, close.
        if (b.clicked) req.window_button = static_cast<WindowButton>(i);
    }

    // Home.
    // The presentation is this window's page only while it plays inside it.
    const bool presenting = app.presenter != nullptr && !tools_in_own_windows(app);
    // Home also counts as selected when this window has no tabs, even if home_shown is false,
    // because there is no document page to show. A presentation playing inside the window takes
    // precedence over both.
    const bool home_selected = (app.home_shown || tabs.empty()) && !presenting;
    {
        const WidgetId id = ui_support::child_id(base, "home");
        const ui_support::Response h = ui.interact(id, layout.home, ui_support::Sense::click);
        record_node(ui.memory(), id,
                    AccessNode{AccessRole::tab,
                               std::string(i18n::tr_or_key("Home")),
                               {},
                               {},
                               {},
                               layout.home,
                               home_selected});
        name_by_tooltip(ui, id, h, i18n::tr_or_key("Home"));
        if (home_selected)
            painter.fill_rect(layout.home, t[27], 0);
        else if (h.hovered)
            painter.fill_rect(layout.home, t[10], 0);
        paint_icon(painter, centred(centre(layout.home), 16, 16), Icon::Home, t[8], ui.ppp());
        painter.line({layout.home.x1, bar.y0}, {layout.home.x1, bar.y1}, t[3], 1);
        if (h.clicked) req.home = true;
    }

    // Appear motion, kept per window.
    const WidgetId motion_id =
        app.current_window == 0
            ? ui_support::child_id(base, "tab_motion")
            : ui_support::keyed_number("tab_motion", window_viewport_id(app.current_window));
    // The stored motion is copied out, updated here, read by the loop below and written back after
    // it. A window drawn for the first time starts from an empty state, so its tabs don't slide in
    // all at once.
    TabMotion motion = ui.memory().get<TabMotion>(motion_id).value_or(TabMotion{});
    std::vector<std::uint64_t> ids;
    for (std::size_t i : tabs)
        ids.push_back(s.tabs[i].id);
    tab_motion_update(motion, ids, ui.now(), motion_reduced(app));
    // Tells run_tab_bar_requests to ask for another frame; without it a slide would stop as soon
    // as no input arrives.
    req.animating = !motion.appearing.empty();

    // The shown tabs.
    std::optional<std::size_t> released_from;
    Point released_at;
    // The layout holds only the tabs that fit, starting at layout.first. Position k in it
    // therefore maps to tabs[first + k], and that value is the session index used in every
    // request. With first 2 and k 1, the tab is the fourth of this window.
    for (std::size_t k = 0; k < layout.tabs.size(); ++k) {
        const std::size_t index = tabs[layout.first + k];
        const engine::DocumentTab& tab = s.tabs[index];
        const Rect r = layout.tabs[k];
        const bool active = index == s.active && !app.home_shown && !presenting;
        const TabLiveState live = tab_live_state(s, index);
        const bool dirty = engine::has_unsaved_changes(tab);
        // Changes brought back after a crash and not saved yet carry a mark of their own.
        const bool recovered = dirty && tab.recovered;
        const float q = tab_appear_progress(motion, tab.id, ui.now());
        // Only the icon, the name and the marks behind it are placed from this moving edge. The
        // fill, the close button and the areas that take clicks keep the final rectangle, so a tab
        // can be hit correctly while it slides in.
        const float a = r.x0 + tab_slide(q);
        const WidgetId tab_id = ui_support::keyed_number("tab", tab.id);
        const WidgetId close_id = ui_support::keyed_number("tabclose", tab.id);
        // The tab is split into two areas that don't overlap, so a press on the close part neither
        // switches to the tab nor starts dragging it.
        const Rect body{r.x0, r.y0, r.x1 - kTabCloseWidth, r.y1};
        const Rect close_area{r.x1 - kTabCloseWidth, r.y0, r.x1, r.y1};
        const ui_support::Response b = ui.interact(tab_id, body, ui_support::Sense::click_and_drag);
        const ui_support::Response c = ui.interact(close_id, close_area, ui_support::Sense::click);
        name_by_tooltip(ui, close_id, c, i18n::tr_or_key("Close tab"));
        // The tooltip for a cut name, set further down, repeats this text, so the notice isn't
        // lost when both apply.
        if (b.hovered && recovered)
            ui.set_tooltip(tab_id, i18n::tr_or_key("Recovered changes, not saved yet"));
        if (b.dragged && b.pointer) req.dragging = std::pair{index, *b.pointer};
        // A release far from the bar becomes a tear-off at once. One on the bar is only remembered
        // here, and its target is worked out after the loop; any other release does nothing.
        if (b.drag_stopped && b.pointer) {
            const auto release = tab_release(bar, *b.pointer);
            if (std::holds_alternative<TabTearOff>(release))
                req.tear_off = std::pair{index, std::optional<Point>(*b.pointer)};
            else if (std::holds_alternative<TabDropHere>(release)) {
                released_from = index;
                released_at = *b.pointer;
            }
        }
        // The clock icon has no text, so the recovered state is spelled out in the accessible name
        // as well.
        record_node(
            ui.memory(), tab_id,
            AccessNode{AccessRole::tab,
                       recovered ? tab_accessible_name(document_name(tab), live) + ", " +
                                       std::string(i18n::tr_or_key("Recovered changes, not saved yet"))
                                 : tab_accessible_name(document_name(tab), live),
                       {},
                       {},
                       {},
                       r,
                       active});
        if (active)
            painter.fill_rect(r, faded(t[27], q), 0);
        else if (b.hovered || c.hovered)
            painter.fill_rect(r, faded(t[10], q), 0);
        paint_icon(painter, centred({a + 18, cy}, 14, 14), Icon::Page, faded(kAccent, q), ui.ppp());
        // The width passed in is that of the final rectangle after shrinking, and the room for the
        // badge and the marks is taken off it, so the name is cut before it reaches them.
        const std::string name = elide_text_to_width(
            ui, document_name(tab), 12, tab_name_width(r.x1 - r.x0, live != TabLiveState::none, dirty));
        const auto g = ui.text(name, 12);
        painter.galley(g, {a + 32, cy - g->height / 2}, faded(t[5], q));
        // A cut name shows whole while the pointer rests on its tab.
        if (b.hovered && name != document_name(tab))
            ui.set_tooltip(tab_id, recovered
                                       ? std::string(document_name(tab)) + "\n" +
                                             std::string(i18n::tr_or_key("Recovered changes, not saved yet"))
                                       : document_name(tab));
        if (live != TabLiveState::none)
            paint_icon(painter, centred({r.x1 - 38, cy}, 14, 14),
                       live == TabLiveState::shared ? Icon::LiveShared : Icon::LivePrivate,
                       faded(live == TabLiveState::shared ? t[23] : t[9], q), ui.ppp());
        // Recovered implies dirty, so the clock takes the place of the dot and the two never
        // appear together. Both are placed from the measured width of the cut name.
        if (recovered) {
            paint_icon(painter, centred({a + 32 + g->width + 10, cy}, 12, 12), Icon::Clock, faded(kAccent, q),
                       ui.ppp());
        } else if (dirty) {
            const auto dot = ui.text("\u2022", 12);
            painter.galley(dot, {a + 32 + g->width + 4, cy - dot->height / 2}, faded(t[5], q));
        }
        // The cross is painted only for the active or hovered tab, yet its area takes clicks on
        // every shown tab, since the interaction was registered above without this condition.
        if (c.hovered || b.hovered || active) {
            const Rect square = centred(centre(close_area), 18, 18);
            if (c.hovered) painter.fill_rect(square, t[11], 4);
            paint_icon(painter, {square.x0 + 4, square.y0 + 4, square.x1 - 4, square.y1 - 4}, Icon::Close,
                       t[9], ui.ppp());
        }
        if (c.clicked) req.close = index;
        // A close requested earlier in this frame suppresses the switch, so that a tab isn't made
        // current while a close is pending.
        if (b.clicked && !req.close) req.switch_to = index;
        // The tab's menu: its choice moves the tab into a window of its own, placed by the window system.
        const ImGuiID menu_iid = ui_support::imgui_id(ui_support::keyed_number("tab_menu", tab.id));
        // The position is set only in the frame that opens the menu. It starts at the pointer, or
        // at the tab's left edge when there is none, and is held 4 units inside the right edge of
        // the display; the outer maximum keeps it from going negative on a narrow one.
        if (b.wants_menu()) {
            const float x = b.pointer ? b.pointer->x : r.x0;
            ImGui::SetNextWindowPos(ImVec2(
                std::max(0.0f, std::min(x, ImGui::GetIO().DisplaySize.x - kTabMenuWidth - 4)), r.y1 + 2));
            ImGui::OpenPopupEx(menu_iid, ImGuiPopupFlags_None);
        }
        if (ImGui::IsPopupOpen(menu_iid, ImGuiPopupFlags_None)) {
            // Equal minimum and maximum widths fix the menu's width, while its height is free to
            // follow the contents.
            ImGui::SetNextWindowSizeConstraints(ImVec2(kTabMenuWidth, 0), ImVec2(kTabMenuWidth, 100000.0f));
            painted_popup(ui, menu_iid, [&](ui_support::Ui& menu) {
                if (auto chosen = tab_context_menu(menu, index)) {
                    // The empty point tells the request runner that no pointer position was
                    // chosen, unlike a drag, which passes the place of release.
                    req.tear_off = std::pair{*chosen, std::optional<Point>()};
                    ImGui::CloseCurrentPopup();
                }
            });
        }
        const ui_support::FrameInput& fin = ui.input();
        // Reads button 2 from the frame's raw input, because the response above is only asked for
        // clicks and drags. Both coordinates are checked first, as the pointer may be absent. Only
        // the body counts, not the close area.
        if (fin.released[2] && fin.pointer_x && fin.pointer_y &&
            body.contains({*fin.pointer_x, *fin.pointer_y}))
            req.close = index;
        painter.line({r.x1, bar.y0 + 10}, {r.x1, bar.y1 - 10}, t[3], 1);
    }
    // Saved after the loop because the loop still reads the motion and this call moves it away.
    ui.memory().set(motion_id, std::move(motion));

    // Where a dragged tab would land: the shown rectangles paired with their tabs.
    const auto drag_slots = [&] {
        std::vector<TabSlot> slots;
        // The pairs come back keyed by tab id, while a drop needs session indices. The vectors ids
        // and tabs run in parallel, so the position found in one is valid in the other: with ids
        // {11, 14, 20} and tabs {0, 2, 5}, id 14 is at position 1 and gives session index 2.
        for (const auto& [id, rect] : pair_tab_rects(ids, layout.first, layout.tabs))
            slots.push_back(
                {tabs[static_cast<std::size_t>(std::find(ids.begin(), ids.end(), id) - ids.begin())], rect});
        return slots;
    };
    // The line is drawn only in the band in which tab_release would accept a drop, so it never
    // promises a landing that a release there wouldn't give. It comes after the tabs so that their
    // fills don't cover it.
    if (req.dragging && req.dragging->second.y >= bar.y0 - kTabDropBand &&
        req.dragging->second.y <= bar.y1 + kTabDropBand)
        if (auto drop = tab_drop_position(drag_slots(), req.dragging->first, req.dragging->second.x))
            painter.line({drop->line_x, bar.y0 + 5}, {drop->line_x, bar.y1 - 5}, kAccent, 3);
    // A tab dropped on its own place makes no request, which saves a move command that would
    // change nothing.
    if (released_from)
        if (auto drop = tab_drop_position(drag_slots(), *released_from, released_at.x))
            if (drop->index != *released_from) req.drop = std::pair{*released_from, drop->index};

    // Open files: every tab of the window, in a pop-up of its own (the bar's window is only its height).
    if (layout.overflow_button) {
        const Rect r = *layout.overflow_button;
        const WidgetId id = ui_support::child_id(base, "tab_overflow");
        const WidgetId list_id = ui_support::child_id(id, "list");
        const ui_support::Response o = ui.interact(id, r, ui_support::Sense::click);
        AccessNode node{AccessRole::button, std::string(i18n::tr_or_key("Open files")), {}, {}, {}, r};
        // The state is read from the same popup id that dropdown_popup uses below. The two must
        // match, or assistive tools would hear a wrong expanded state.
        node.expanded = ImGui::IsPopupOpen(ui_support::imgui_id(list_id), ImGuiPopupFlags_None);
        node.has_popup = true;
        record_node(ui.memory(), id, node);
        if (o.hovered) {
            ui.set_tooltip(id, i18n::tr_or_key("Open files"));
            painter.fill_rect(r, t[10], 0);
        }
        paint_icon(painter, centred(centre(r), 14, 14), Icon::Chevron, t[8], ui.ppp());
        dropdown_popup(
            ui, list_id, o, kOpenFilesWidth,
            [&](ui_support::Ui& list) {
                // Lists all of the window's tabs, including those visible in the bar, and hands
                // back the session index just as a click on a tab does.
                for (std::size_t i : tabs) {
                    const engine::DocumentTab& tab = s.tabs[i];
                    std::string label(document_name(tab));
                    if (engine::has_unsaved_changes(tab)) label += " \u2022";
                    const bool current = i == s.active && !app.home_shown && !presenting;
                    if (menu_check_item(list, ui_support::keyed_number("open_file", tab.id), current,
                                        elide_text_to_width(list, label, 11.5f, kOpenFilesWidth - 40))) {
                        req.switch_to = i;
                        ImGui::CloseCurrentPopup();
                    }
                }
            },
            kOpenFilesMaxHeight);
    }

    // Present: back to the presentation put aside, or its end.
    if (layout.presentation_tab) {
        const Rect r = *layout.presentation_tab;
        const WidgetId id = ui_support::child_id(base, "presentation_tab");
        const WidgetId close_id = ui_support::child_id(base, "presentation_close");
        const Rect body{r.x0, r.y0, r.x1 - kTabCloseWidth, r.y1};
        const Rect close_area{r.x1 - kTabCloseWidth, r.y0, r.x1, r.y1};
        const ui_support::Response p = ui.interact(id, body, ui_support::Sense::click);
        const ui_support::Response c = ui.interact(close_id, close_area, ui_support::Sense::click);
        record_node(
            ui.memory(), id,
            AccessNode{AccessRole::tab, std::string(i18n::tr_or_key("Present")), {}, {}, {}, r, presenting});
        name_by_tooltip(ui, id, p, i18n::tr_or_key("Present"));
        name_by_tooltip(ui, close_id, c, i18n::tr_or_key("Close preview"));
        if (presenting)
            painter.fill_rect(r, t[27], 0);
        else if (p.hovered || c.hovered)
            painter.fill_rect(r, t[10], 0);
        paint_icon(painter, centred({r.x0 + 19, cy}, 14, 14), Icon::Play, t[8], ui.ppp());
        const auto g = ui.text(i18n::tr_or_key("Present"), 12);
        painter.galley(g, {r.x0 + 34, cy - g->height / 2}, t[5]);
        if (presenting || p.hovered || c.hovered) {
            const Rect square = centred(centre(close_area), 18, 18);
            if (c.hovered) painter.fill_rect(square, t[11], 4);
            paint_icon(painter, {square.x0 + 4, square.y0 + 4, square.x1 - 4, square.y1 - 4}, Icon::Close,
                       t[9], ui.ppp());
        }
        // Closing wins over resuming, matching the order in which run_tab_bar_requests tests the
        // two flags.
        if (c.clicked)
            req.close_presentation = true;
        else if (p.clicked)
            req.present = true;
        painter.line({r.x1, bar.y0 + 10}, {r.x1, bar.y1 - 10}, t[3], 1);
    }

    // New file and theme.
    {
        const WidgetId id = ui_support::child_id(base, "newtab");
        const ui_support::Response n = ui.interact(id, layout.new_file, ui_support::Sense::click);
        name_by_tooltip(ui, id, n, i18n::tr_or_key("New design file"));
        if (n.hovered) {
            painter.fill_rect(layout.new_file, t[10], 5);
        }
        paint_icon(painter, centred(centre(layout.new_file), 14, 14), Icon::Plus, t[8], ui.ppp());
        if (n.clicked) req.new_file = true;
    }
    {
        const WidgetId id = ui_support::child_id(base, "theme");
        const ui_support::Response th = ui.interact(id, layout.theme, ui_support::Sense::click);
        name_by_tooltip(ui, id, th, i18n::tr_or_key("Toggle light/dark theme"));
        if (th.hovered) {
            painter.fill_rect(layout.theme, t[10], 5);
        }
        // The icon shows the theme a click leads to, not the current one: a sun while dark, a moon
        // while light.
        paint_icon(painter, centred(centre(layout.theme), 14, 14), t.dark ? Icon::Sun : Icon::Moon, t[8],
                   ui.ppp());
        if (th.clicked) req.toggle_theme = true;
    }
    if (layout.drag_area) {
        const ui_support::Response d =
            ui.interact(ui_support::child_id(base, "titlebar_drag"), *layout.drag_area,
                        ui_support::Sense::click_and_drag, false);
        // Only while nothing lies over it: a press there no longer reaches the interface.
        if (d.hovered) req.drag_area = layout.drag_area;
        if (d.drag_started) req.begin_window_drag = true;
        if (d.double_clicked) req.toggle_maximised = true;
    }
    return req;
}

// The order matters where requests meet in one frame. The presentation is settled first, then the
// tab requests run on the indices taken while drawing, and Home and new file come last so that
// they decide which page is shown. A presentation inside the editor is put aside before each
// change of page, since it would otherwise remain the window's page.
void run_tab_bar_requests(AppState& app, const TabBarRequests& r, const TabBarContext& ctx) {
    if (r.close_presentation) {
        app.presenter.reset();
        app.stashed_presenter.reset();
    } else if (r.present) {
        resume_presentation(app);
    }
    if (r.switch_to) {
        put_presentation_aside(app);
        run_ui_command(app, "doc.switch", json::Json{{"index", json::json_uint(*r.switch_to)}});
        app.home_shown = false;
    }
    // A tab released past the bar opens in a window of its own where the pointer let go.
    if (r.tear_off) {
        // Once a screen reader has been seen the flag stays set, even if a later context reports
        // none.
        app.screen_reader_running = app.screen_reader_running || ctx.screen_reader;
        std::optional<std::pair<int, int>> at;
        // The position stays empty for a tab moved through its menu, and also when the window's
        // own place on the screen is unknown. The new window is then opened without a requested
        // position.
        if (r.tear_off->second)
            if (const std::optional<Point> p = tear_off_position(*r.tear_off->second, ctx.outer_position))
                at = std::pair{static_cast<int>(p->x), static_cast<int>(p->y)};
        NewWindowSource source;
        source.kind = NewWindowSource::Kind::move_tab;
        source.index = r.tear_off->first;
        // A refusal to open the window ends up as text in the status line, so the user learns why
        // nothing happened.
        if (auto opened = open_in_new_window(app, source, at); !opened) set_status_owned(app, opened.error());
    }
    if (r.drop && r.drop->first != r.drop->second)
        run_ui_command(
            app, "file.moveTab",
            json::Json{{"from", json::json_uint(r.drop->first)}, {"to", json::json_uint(r.drop->second)}});
    if (r.close) {
        // Closing an unsaved tab asks about its changes: a half-named saved version must not stay
        // open over the question.
        if (*r.close < app.session.tabs.size() && engine::has_unsaved_changes(app.session.tabs[*r.close]) &&
            tab_live_state(app.session, *r.close) == TabLiveState::none)
            app.version_form = VersionForm{};
        run_ui_command(app, "file.close", json::Json{{"index", json::json_uint(*r.close)}});
    }
    // However its file was closed (here, a shortcut, the menu), the Present tab goes with it.
    drop_presentation_without_file(app);
    if (r.home) {
        put_presentation_aside(app);
        app.home_shown = true;
    }
    if (r.new_file) {
        put_presentation_aside(app);
        run_ui_command(app, "file.new", json::Json::object());
        app.home_shown = false;
    }
    if (r.toggle_theme) {
        // Any stored value other than "dark" counts as light, so the toggle then goes to the dark
        // theme.
        const bool dark = app.session.prefs.theme == "dark";
        run_ui_command(app, dark ? "view.themeLight" : "view.themeDark", json::Json::object());
    }
    if (r.animating && app.toolkit) app.toolkit->request_repaint(app.current_window);
}

}  // namespace brendosta::ui
