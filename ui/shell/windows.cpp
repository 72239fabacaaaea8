/*
 * Divides one session's document tabs between the main window, serial 0, and extra windows. A
 * WindowRecord lists the ids of the tabs its window owns, and a tab that no record lists belongs
 * to the main window. AppState holds the interface state of one window at a time, so
 * draw_extra_window swaps the extra window's state in, runs its frame and swaps the main window's
 * back. Requests queue up in window_requests and windows_to_close until handle_window_requests and
 * the main window's call of windows_logic drain them.
 */
#include "ui/shell/windows.h"

#include <algorithm>
#include <cstdlib>

#include <fmt/format.h>

#include "engine/session.h"
#include "ui/i18n/lookup.h"
#include "ui/shell/closing.h"
#include "ui/shell/tab_bar.h"

namespace brendosta::ui {
namespace {

constexpr int kCascade = 32;
constexpr std::pair<int, int> kDefaultSize{1280, 800};

// The main window has no record, so serial 0 finds nothing. The pointer may dangle once
// app.windows gains or loses an entry; look it up again after anything that can do that.
WindowRecord* record_of(AppState& app, std::uint64_t serial) {
    for (WindowRecord& w : app.windows)
        if (w.id == serial) return &w;
    return nullptr;
}

// Records keep tab ids because an index shifts when a tab before it closes; this turns an id into
// the index of the moment.
std::optional<std::size_t> tab_index(const AppState& app, std::uint64_t id) {
    const auto& tabs = app.session.tabs;
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i].id == id) return i;
    return std::nullopt;
}

std::optional<std::uint64_t> active_tab_id(const AppState& app) {
    if (app.session.active >= app.session.tabs.size()) return std::nullopt;
    return app.session.tabs[app.session.active].id;
}

// An empty string means that a new window is allowed.
std::string refusal(const AppState& app) {
    if (!app.screen_reader_running) return {};
    return std::string(
        i18n::tr_or_key("With a screen reader running, files open as tabs in the main window"));
}

void repaint(AppState& app, std::uint64_t window) {
    if (app.toolkit) app.toolkit->request_repaint(window);
}

void bring_forward(AppState& app, std::uint64_t serial) {
    app.focused_window = serial;
    if (app.toolkit) {
        app.toolkit->focus_window(serial);
        app.toolkit->request_repaint(serial);
    }
}

// Closes the tabs of a window whose closing sequence ended (their changes were asked about) and drops
// its record.
void remove_closed_windows(AppState& app) {
    // The list is taken out first, so a serial queued while these tabs close waits for the next
    // call.
    for (const std::uint64_t serial : std::exchange(app.windows_to_close, {})) {
        if (serial == 0) continue;
        const auto it = std::find_if(app.windows.begin(), app.windows.end(),
                                     [&](const WindowRecord& w) { return w.id == serial; });
        if (it == app.windows.end()) continue;
        const std::vector<std::uint64_t> documents = it->documents;
        // The record goes before its tabs are closed: from then on window_of_tab answers 0 for
        // them unless another record has taken them over.
        app.windows.erase(it);
        for (const std::uint64_t id : documents) {
            // A tab moved to another window meanwhile stays open there.
            if (window_of_tab(app, id) != 0) continue;
            // Looked up for each id, since every close shifts the indexes behind it.
            if (auto index = tab_index(app, id))
                run_ui_command(app, "file.close",
                               json::Json{{"index", json::json_uint(*index)}, {"force", true}});
        }
        if (app.focused_window == serial) app.focused_window = 0;
        repaint(app, 0);
    }
    // A window whose last tab closed goes with it.
    std::erase_if(app.windows, [&](const WindowRecord& w) {
        // A record with no documents at all counts as empty too, which is how a window disappears
        // after its only tab was moved to another.
        const bool empty = std::none_of(w.documents.begin(), w.documents.end(),
                                        [&](std::uint64_t id) { return tab_index(app, id).has_value(); });
        if (empty && app.focused_window == w.id) app.focused_window = 0;
        return empty;
    });
}

}  // namespace

std::uint64_t window_of_tab(const AppState& app, std::uint64_t tab_id) {
    return window_showing(app, tab_id);
}

bool window_has_own_tab(const AppState& app) {
    // Without extra windows every tab is the main window's, so ownership need not be checked.
    if (app.windows.empty()) return !app.session.tabs.empty();
    return std::any_of(app.session.tabs.begin(), app.session.tabs.end(), [&](const engine::DocumentTab& t) {
        return window_of_tab(app, t.id) == app.current_window;
    });
}

bool home_showing(const AppState& app) {
    // A window without a file of its own shows none of the others' (their tabs are theirs).
    return app.home_shown || !window_has_own_tab(app);
}

std::optional<MainWindowPlace> take_main_window_place(AppState& app) {
    if (app.windows.empty() || app.current_window != 0) return std::nullopt;
    // Records are appended as windows open, so the front one is the oldest.
    WindowRecord oldest = std::move(app.windows.front());
    // Erasing the record is what hands its tabs to the main window. It must come before
    // select_window_tab, which accepts only tabs that the current window owns.
    app.windows.erase(app.windows.begin());
    if (oldest.state) swap_window_interface(app, *oldest.state);
    select_window_tab(app, oldest.active_document);
    app.main_active_tab = oldest.active_document;
    if (app.focused_window == oldest.id) app.focused_window = 0;
    // The main window comes forward if it or the absorbed window had the focus; another extra
    // window that has it keeps it.
    if (app.focused_window == 0) bring_forward(app, 0);
    repaint(app, 0);
    return MainWindowPlace{oldest.position, oldest.size};
}

tl::expected<std::uint64_t, std::string> open_in_new_window(AppState& app, const NewWindowSource& source,
                                                            std::optional<std::pair<int, int>> position) {
    std::uint64_t tab = 0;
    if (source.kind == NewWindowSource::Kind::move_tab) {
        if (source.index >= app.session.tabs.size())
            return tl::unexpected(fmt::format("no open file {}", source.index));
        if (std::string refused = refusal(app); !refused.empty()) return tl::unexpected(std::move(refused));
        tab = app.session.tabs[source.index].id;
    } else {
        // Cleared so that an earlier error is not returned as the reason for this failure.
        app.last_error.reset();
        const bool open = source.kind == NewWindowSource::Kind::open_file;
        const auto ran = open ? run_command_with_report(app, "file.open", json::Json{{"path", source.path}})
                              : run_ui_command(app, "file.new", json::Json::object());
        const auto active = active_tab_id(app);
        if (!ran || !active) return tl::unexpected(app.last_error.value_or(std::string("no file opened")));
        // Asked only once the file is open: with a screen reader running the file stays open as a
        // tab, and the caller still gets the message.
        if (std::string refused = refusal(app); !refused.empty()) return tl::unexpected(std::move(refused));
        tab = *active;
    }
    // A tab has one owner at most, so it leaves every other record first. The old record's
    // active_document may still name it, which is why readers of that field check window_of_tab as
    // well.
    for (WindowRecord& w : app.windows)
        std::erase(w.documents, tab);
    WindowRecord record;
    record.id = ++app.window_serial;
    record.viewport = window_viewport_id(record.id);
    record.documents = {tab};
    record.active_document = tab;
    record.state = std::make_shared<WindowInterfaceState>();
    // The panels as the window the request came from shows them.
    record.state->right_tab = app.right_tab;
    record.state->right_tab_seen = app.right_tab;
    record.state->left_tab = app.left_tab;
    record.state->left_collapsed = app.left_collapsed;
    const std::uint64_t from = app.current_window;
    const auto from_position = app.toolkit ? app.toolkit->window_position(from) : std::nullopt;
    // A given position wins; otherwise the window is offset from the one that asked, so (100, 80)
    // becomes (132, 112). If neither is known, the position stays unset.
    if (position)
        record.position = position;
    else if (from_position)
        record.position = std::pair{from_position->first + kCascade, from_position->second + kCascade};
    const auto from_size = app.toolkit ? app.toolkit->window_size(from) : std::nullopt;
    record.size = from_size ? *from_size : kDefaultSize;
    const std::uint64_t serial = record.id;
    app.windows.push_back(std::move(record));
    app.focused_window = serial;
    repaint(app, 0);
    return serial;
}

tl::expected<json::Json, std::string> focus_window(AppState& app, std::uint64_t serial) {
    // Serial 0 is accepted without a record, as the main window has none.
    if (serial != 0 && !record_of(app, serial)) return tl::unexpected(fmt::format("no window {}", serial));
    bring_forward(app, serial);
    return json::Json{{"focused", json::json_uint(serial)}};
}

void handle_window_requests(AppState& app) {
    // The queue is emptied before the loop, so requests made while these run wait for the next
    // call.
    for (engine::UiRequest& r : std::exchange(app.window_requests, {})) {
        const json::Json& p = r.params;
        std::optional<std::string> error;
        if (r.name == "window.new") {
            NewWindowSource source;
            // An index takes precedence over a path. A value of the wrong type, such as a negative
            // index, is treated as absent, and with neither the source keeps its default kind.
            if (p.is_object() && p.contains("index") && p["index"].is_number_unsigned()) {
                source.kind = NewWindowSource::Kind::move_tab;
                source.index = p["index"].get<std::size_t>();
            } else if (p.is_object() && p.contains("path") && p["path"].is_string()) {
                source.kind = NewWindowSource::Kind::open_file;
                source.path = p["path"].get<std::string>();
            }
            if (auto opened = open_in_new_window(app, source, std::nullopt); !opened) error = opened.error();
        } else if (r.name == "window.fullscreen") {
            std::optional<bool> on;
            // Without a boolean `on`, nullopt is passed and the toolkit is left to decide.
            if (p.is_object() && p.contains("on") && p["on"].is_boolean()) on = p["on"].get<bool>();
            if (app.toolkit) app.toolkit->set_full_screen(app.current_window, on);
        } else {
            // Any other name is handled as a focus request, and one without a usable id goes to
            // the main window.
            std::uint64_t id = 0;
            if (p.is_object() && p.contains("id") && p["id"].is_number_unsigned())
                id = p["id"].get<std::uint64_t>();
            if (auto focused = focus_window(app, id); !focused) error = focused.error();
        }
        if (error) set_error_status(app, std::move(*error));
    }
}

// Returns true only once quitting is confirmed. Closed windows are removed only in the main
// window's call, so an extra window that is done closing keeps its record until then.
bool windows_logic(AppState& app, bool close_asked, MainWindowUpkeep* upkeep) {
    if (app.current_window == 0) {
        remove_closed_windows(app);
        if (upkeep) {
            const bool has_tab = window_has_own_tab(app);
            // True only in the call that first sees the last tab gone: had_tab true and has_tab
            // false give true, and the next call finds had_tab false. A main window that merely
            // stays without files therefore does not absorb an extra window until it is asked to
            // close.
            const bool lost_last_tab = std::exchange(upkeep->had_tab, has_tab) && !has_tab;
            // Nothing of its own is left to lose: the main window shows the oldest extra one's files.
            if (!has_tab && (lost_last_tab || close_asked) && !app.quit_confirmed &&
                app.close_flow.state == CloseState::idle)
                if (auto place = take_main_window_place(app)) {
                    upkeep->place = place;
                    // Measured again because the absorbed window's tabs are now the main window's;
                    // the close request is used up by the takeover.
                    upkeep->had_tab = window_has_own_tab(app);
                    return false;
                }
        }
    }
    if (!close_asked || app.quit_confirmed) return app.quit_confirmed;
    if (app.current_window == 0) {
        // The program ends with its last window: the extra ones go first.
        if (!app.windows.empty()) {
            repaint(app, 0);
            return false;
        }
        request_quit(app);
        repaint(app, 0);
        // Read after request_quit, so a quit confirmed at once ends the program in this same call.
        return app.quit_confirmed;
    }
    request_close_window(app);
    repaint(app, app.current_window);
    return false;
}

// Tries the preferred tab, then the one already active, then the first the current window owns. If
// it owns none, session.active is left on another window's tab, so callers must check ownership
// before using it.
void select_window_tab(AppState& app, std::optional<std::uint64_t> preferred) {
    const std::uint64_t window = app.current_window;
    if (preferred && window_of_tab(app, *preferred) == window)
        if (auto index = tab_index(app, *preferred)) {
            app.session.active = *index;
            return;
        }
    if (auto active = active_tab_id(app); active && window_of_tab(app, *active) == window) return;
    for (std::size_t i = 0; i < app.session.tabs.size(); ++i)
        if (window_of_tab(app, app.session.tabs[i].id) == window) {
            app.session.active = i;
            return;
        }
}

void follow_active_tab(AppState& app, std::size_t tabs_before) {
    const auto active = active_tab_id(app);
    // With fewer tabs than before, the active one may have changed only because a tab closed, and
    // that must not pull another window forward.
    if (!active || app.session.tabs.size() < tabs_before) return;
    const std::uint64_t owner = window_of_tab(app, *active);
    if (owner == app.current_window) return;
    if (owner != 0) {
        // Stored in the owner's record so that its next frame selects this tab on entry.
        if (WindowRecord* w = record_of(app, owner)) w->active_document = *active;
    } else {
        app.main_active_tab = *active;
    }
    bring_forward(app, owner);
}

// The parameter hides the function of the same name here. A file "Plan" with unsaved changes gives
// "Plan", the bullet, then the program's name; a missing snapshot leaves the file name empty.
std::string tab_window_title(const AppState& app, std::optional<std::size_t> tab_index) {
    if (!tab_index || *tab_index >= app.session.tabs.size()) return "Pelto";
    const engine::DocumentTab& tab = app.session.tabs[*tab_index];
    const engine::Snapshot& doc = engine::effective_snapshot(tab);
    std::string title = doc ? doc->name : std::string();
    if (engine::has_unsaved_changes(tab)) title += " \u2022";
    return title + " \u2013 Pelto";
}

std::string window_title_of(const AppState& app, std::uint64_t serial) {
    for (const WindowRecord& w : app.windows) {
        if (w.id != serial) continue;
        std::optional<std::size_t> shown;
        // session.active belongs to whichever window is current, so the title relies on the
        // record's own tab, and on the first tab owned if that one has closed or moved away.
        if (w.active_document && window_of_tab(app, *w.active_document) == serial)
            shown = tab_index(app, *w.active_document);
        for (std::size_t i = 0; !shown && i < app.session.tabs.size(); ++i)
            if (window_of_tab(app, app.session.tabs[i].id) == serial) shown = i;
        return tab_window_title(app, shown);
    }
    return "Pelto";
}

void draw_extra_window(AppState& app, std::uint64_t serial, const ExtraWindowFrame& frame) {
    std::vector<std::uint64_t> tabs_before;
    for (const auto& t : app.session.tabs)
        tabs_before.push_back(t.id);
    WindowRecord* record = record_of(app, serial);
    // Leaves before anything is swapped, so there is nothing to restore.
    if (!record) return;
    // Enter: the window's state in place of the main window's.
    app.main_active_tab = active_tab_id(app);
    record->newest_tab_at_frame = newest_tab_id(app);
    if (!record->state) record->state = std::make_shared<WindowInterfaceState>();
    // A copy of the shared pointer: `leave` needs this state even if the frame erases the record.
    const std::shared_ptr<WindowInterfaceState> state = record->state;
    swap_window_interface(app, *state);
    // Set before select_window_tab, which compares owners with it.
    app.current_window = serial;
    select_window_tab(app, record->active_document);
    // Taken after the selection above, so entering the window does not itself count as a switch.
    const std::optional<std::uint64_t> entered_with = active_tab_id(app);
    if (frame.has_focus) app.focused_window = serial;
    // Reading the flag clears it, so one close request is acted on once.
    const bool close_asked = std::exchange(record->close_asked, false);
    const std::uint64_t mark = record->newest_tab_at_frame;
    // However the frame ends, the main window gets its state back.
    const auto leave = [&] {
        swap_window_interface(app, *state);
        app.current_window = 0;
        select_window_tab(app, app.main_active_tab);
    };
    try {
        windows_logic(app, close_asked);
        if (frame.frame) frame.frame();
    } catch (...) {
        leave();
        throw;
    }
    // The window may have opened others meanwhile: its record is looked up again.
    if ((record = record_of(app, serial))) {
        // Claims the tabs opened during this frame. With mark 7, a new tab 8 without an owner
        // joins this window, while the main window's tab 5, also owner 0, stays where it is. A tab
        // that already went to another new window has a nonzero owner and is skipped.
        for (const auto& t : app.session.tabs)
            if (t.id > mark && window_of_tab(app, t.id) == 0) record->documents.push_back(t.id);
    }
    // Only a switch made in this frame brings another window forward.
    if (active_tab_id(app) != entered_with) follow_active_tab(app, tabs_before.size());
    bool changed = tabs_before.size() != app.session.tabs.size();
    // Comparing ids in order also catches a reordering, or one tab closed and another opened,
    // where the count stays the same.
    for (std::size_t i = 0; !changed && i < tabs_before.size(); ++i)
        changed = tabs_before[i] != app.session.tabs[i].id;
    if (changed && app.toolkit) {
        app.toolkit->request_repaint(0);
        for (const WindowRecord& w : app.windows)
            if (w.id != serial) app.toolkit->request_repaint(w.id);
    }
    // Leave: the window keeps its tab, place and state; the main window's come back.
    if ((record = record_of(app, serial))) {
        // If the frame ended on another window's tab, the record keeps its earlier choice.
        if (auto active = active_tab_id(app); active && window_of_tab(app, *active) == serial)
            record->active_document = *active;
        if (frame.position) record->position = frame.position;
        if (frame.size) record->size = frame.size;
    }
    leave();
}

std::vector<std::pair<std::uint64_t, ui_support::Rect>> pair_tab_rects(
    std::span<const std::uint64_t> tab_ids, std::size_t first, std::span<const ui_support::Rect> rects) {
    std::vector<std::pair<std::uint64_t, ui_support::Rect>> out;
    out.reserve(rects.size());
    // Rectangle k belongs to tab first + k: with first 3, two rectangles pair with the ids at 3
    // and 4. A mismatch stops the program rather than reading past the ids.
    for (std::size_t k = 0; k < rects.size(); ++k) {
        // The strip lays out no more tabs than there are.
        if (first + k >= tab_ids.size()) std::abort();
        out.emplace_back(tab_ids[first + k], rects[k]);
    }
    return out;
}

void draw_tool_window(AppState& app, ui_support::Ui& ui, std::uint64_t serial, const AppInfo& info,
                      const PresentationBody& presentation) {
    const ToolWindowRecord* found = find_tool_window(app, serial);
    if (!found) return;
    // Copied now, because drawing may change the list that `found` points into.
    const std::uint64_t owner = found->owner;
    // The address serves only to compare documents before and after; it is not dereferenced.
    const auto shown_document = [&]() -> const void* {
        const engine::DocumentTab* tab = active_tab(app);
        return tab ? tab->document.get() : nullptr;
    };
    const auto frame = [&] {
        const void* before = shown_document();
        const std::size_t tabs = app.session.tabs.size();
        if (!draw_tool_window_content(app, ui, serial, info, presentation)) return;
        // Handled inside the frame, while current_window is still the owner, so a new window takes
        // its panels and place from the owner.
        handle_window_requests(app);
        const void* after = shown_document();
        // Searched again by id, since the content or the requests may have changed the list.
        for (ToolWindowRecord& t : app.tool_windows)
            if (t.id == serial) t.shown = after;
        // What changed here shows in the owner too.
        if ((after != before || tabs != app.session.tabs.size()) && app.toolkit)
            app.toolkit->request_repaint(owner);
        sync_tool_windows(app);
    };
    if (owner == 0) {
        frame();
        return;
    }
    // Borrows the owner's state and tabs through draw_extra_window. If the owner's record is gone,
    // that call returns at once and nothing is drawn.
    ExtraWindowFrame extra;
    extra.frame = frame;
    draw_extra_window(app, owner, extra);
}

}  // namespace brendosta::ui
