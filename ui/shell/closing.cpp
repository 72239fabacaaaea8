/*
 * Asks about unsaved files, one at a time, before a tab, a window or the whole app closes. Each
 * entry point fills a queue of document ids and an end action; advance_close_flow takes ids off
 * until one still needs a question, then returns and waits. The answer comes in through
 * apply_unsaved_choice, and after a save check_close_after_save decides whether to go on. An empty
 * queue runs the end action, while a cancel or a failed save drops the whole flow. All of this
 * state lives in app.close_flow, so nothing blocks between the steps.
 */
#include "ui/shell/closing.h"

#include <algorithm>

#include "engine/session.h"
#include "ui/i18n/lookup.h"
#include "ui/icons/icons.h"
#include "ui/shell/tab_bar.h"
#include "ui/shell/tabs.h"
#include "ui/state/app_state.h"
#include "ui/widgets/focus_nodes.h"
#include "ui/widgets/widgets.h"

namespace brendosta::ui {
namespace {

using ui_support::Rect;

// The flow stores document ids because indexes shift when tabs close; the index is looked up again
// right before each use.
std::optional<std::size_t> tab_index_of(const AppState& app, std::uint64_t document) {
    const auto& tabs = app.session.tabs;
    for (std::size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i].id == document) return i;
    return std::nullopt;
}

// Branch tabs and tabs in a live session are not asked about, even with unsaved changes. The index
// has to be in range.
bool asks_about(const AppState& app, std::size_t index) {
    const engine::DocumentTab& tab = app.session.tabs[index];
    return !tab.branch_of && engine::has_unsaved_changes(tab) &&
           tab_live_state(app.session, index) == TabLiveState::none;
}

// Leaves end_action as it is: advance_close_flow drops the flow first and reads the end action
// afterwards.
void drop_flow(CloseFlow& flow) {
    flow.queue.clear();
    flow.awaited_save.reset();
    flow.state = CloseState::idle;
}

void start(AppState& app, std::deque<std::uint64_t> queue, CloseEndAction end) {
    CloseFlow& flow = app.close_flow;
    flow.state = CloseState::checking;
    flow.awaited_save.reset();
    flow.end_action = end;
    flow.queue = std::move(queue);
    flow.answer = apply_unsaved_choice;
    advance_close_flow(app);
}

// `file.save` in the foreground: a success counts at once, a failure is on the status line already.
void save_in_foreground(AppState& app) {
    const engine::Session& s = app.session;
    if (s.active >= s.tabs.size()) return;
    const std::uint64_t document = s.tabs[s.active].id;
    if (run_ui_command(app, "file.save", json::Json::object()))
        app.close_flow.saved_documents.push_back(document);
}

}  // namespace

std::vector<std::uint64_t> unsaved_document_ids(const AppState& app) {
    std::vector<std::uint64_t> out;
    for (std::size_t i = 0; i < app.session.tabs.size(); ++i)
        if (asks_about(app, i)) out.push_back(app.session.tabs[i].id);
    return out;
}

// Returns false only for an index out of range. While another close is under way it returns true
// without queueing this tab.
bool start_tab_close(AppState& app, std::size_t index) {
    if (index >= app.session.tabs.size()) {
        set_status(app, i18n::tr_or_key("This file has unsaved changes"));
        return false;
    }
    if (app.close_flow.state != CloseState::idle) return true;
    start(app, {app.session.tabs[index].id}, CloseTabsOnly{});
    return true;
}

void request_close_window(AppState& app) {
    if (app.close_flow.state != CloseState::idle) return;
    std::deque<std::uint64_t> queue;
    for (std::uint64_t id : unsaved_document_ids(app))
        if (window_showing(app, id) == app.current_window) queue.push_back(id);
    start(app, std::move(queue), CloseWindowWhenDone{app.current_window});
}

void request_quit(AppState& app) {
    const CloseFlow& flow = app.close_flow;
    // A quit replaces a tab or window close that is still asking, but a second quit doesn't
    // restart the first.
    if (flow.state != CloseState::idle && std::holds_alternative<QuitWhenDone>(flow.end_action)) return;
    const std::vector<std::uint64_t> ids = unsaved_document_ids(app);
    std::deque<std::uint64_t> queue(ids.begin(), ids.end());
    const engine::Session& s = app.session;
    if (s.active < s.tabs.size()) {
        const auto it = std::find(queue.begin(), queue.end(), s.tabs[s.active].id);
        if (it != queue.end()) {
            // The file in view is asked about first: with ids 4, 7, 9 and 7 active, the order
            // becomes 7, 4, 9.
            const std::uint64_t active = *it;
            queue.erase(it);
            queue.push_front(active);
        }
    }
    start(app, std::move(queue), QuitWhenDone{});
}

void advance_close_flow(AppState& app) {
    CloseFlow& flow = app.close_flow;
    if (flow.state == CloseState::idle) return;
    flow.awaited_save.reset();
    while (!flow.queue.empty()) {
        const std::uint64_t id = flow.queue.front();
        flow.queue.pop_front();
        const auto index = tab_index_of(app, id);
        // Saved, closed or joined to a live session meanwhile: nothing to ask.
        if (!index || !asks_about(app, *index)) continue;
        flow.state = CloseState::asking;
        flow.asked = id;
        const std::uint64_t window = window_showing(app, id);
        // Only the current window is switched to the asked tab; another window is just brought to
        // the front and repainted.
        if (window == app.current_window) {
            app.session.active = *index;
            app.home_shown = false;
        }
        if (app.toolkit) {
            app.toolkit->focus_window(window);
            app.toolkit->request_repaint(window);
        }
        return;
    }
    drop_flow(flow);
    // CloseTabsOnly has no branch here, because its tabs are closed as their questions are
    // answered.
    std::visit(
        [&](const auto& end) {
            using T = std::decay_t<decltype(end)>;
            if constexpr (std::is_same_v<T, CloseWindowWhenDone>) {
                app.windows_to_close.push_back(end.window);
                if (app.toolkit) app.toolkit->request_repaint(0);
            } else if constexpr (std::is_same_v<T, QuitWhenDone>) {
                app.quit_confirmed = true;
                app.quitting = true;
                if (app.toolkit) app.toolkit->close_main_window();
            }
        },
        flow.end_action);
}

void close_tab_of_window(AppState& app, std::uint64_t document) {
    const auto index = tab_index_of(app, document);
    if (!index) return;
    // The question has been answered by now, so force closes the tab even if it still has unsaved
    // changes.
    run_ui_command(app, "file.close", json::Json{{"index", json::json_uint(*index)}, {"force", true}});
    drop_presentation_without_file(app);
}

void apply_unsaved_choice(AppState& app, UnsavedChoice choice) {
    CloseFlow& flow = app.close_flow;
    if (flow.state != CloseState::asking) return;
    const std::uint64_t d = flow.asked;
    switch (choice) {
        case UnsavedChoice::save: {
            flow.state = CloseState::checking;
            // Set before the save begins, because a save that finishes at once is settled by the
            // check_close_after_save call below.
            flow.awaited_save = d;
            std::erase(flow.saved_documents, d);  // an old success must not count
            if (const auto index = tab_index_of(app, d)) app.session.active = *index;
            if (flow.saves.save_current_file)
                flow.saves.save_current_file(app);
            else
                save_in_foreground(app);
            check_close_after_save(app);
            return;
        }
        case UnsavedChoice::dont_save:
            // For a window close or a quit the tab stays open until the end action, so cancelling
            // at a later question still leaves this file and its changes in place.
            if (std::holds_alternative<CloseTabsOnly>(flow.end_action)) close_tab_of_window(app, d);
            advance_close_flow(app);
            return;
        case UnsavedChoice::cancel:
            drop_flow(flow);
            return;
    }
}

void check_close_after_save(AppState& app) {
    CloseFlow& flow = app.close_flow;
    if (flow.state == CloseState::idle) flow.saved_documents.clear();  // no close waits for them
    if (flow.state == CloseState::idle || !flow.awaited_save) return;
    const std::uint64_t d = *flow.awaited_save;
    // A save still running leaves the flow waiting; a later call has to settle it. Once nothing is
    // pending, the id being in saved_documents is the only sign of success.
    if (flow.saves.save_pending && flow.saves.save_pending(app, d)) return;
    const auto saved = std::find(flow.saved_documents.begin(), flow.saved_documents.end(), d);
    if (saved == flow.saved_documents.end()) {
        // Failed, or its Save as was cancelled: the whole close is abandoned; the save said why.
        drop_flow(flow);
        return;
    }
    // Used up here, so this success can't answer for a later save of the same document.
    flow.saved_documents.erase(saved);
    if (std::holds_alternative<CloseTabsOnly>(flow.end_action)) close_tab_of_window(app, d);
    advance_close_flow(app);
}

}  // namespace brendosta::ui
