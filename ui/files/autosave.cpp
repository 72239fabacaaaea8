/*
 * Saves changed documents by themselves once no edit has come for a while. Each autosave_step
 * first commits what finished threads have staged, then gathers the tabs that need saving and,
 * when the deadline has passed, starts one thread for each. The threads only stage their own
 * snapshot; the session is read and changed by the calling thread. A tab whose file changed on
 * disk is entered in autosave_stopped, which needs_autosave consults.
 */
#include "ui/files/autosave.h"

#include <algorithm>

#include "engine/live/live.h"
#include "engine/save_jobs.h"
#include "ui/files/background_saves.h"
#include "ui/i18n/lookup.h"

namespace brendosta::ui {
namespace {

// Compared with the end of error texts, so it must match the engine's wording; otherwise the tab
// wouldn't be stopped and would be tried again.
constexpr std::string_view kChangedOnDisk = "changed on disk since it was opened";

void repaint_after(AppState& app, double seconds) {
    if (app.toolkit) app.toolkit->request_repaint_after(app.current_window, seconds);
}

// Collects the finished threads in start order; the first error text of the frame, if any.
std::optional<std::string> collect_autosaves(AppState& app) {
    std::optional<std::string> error;
    std::vector<AutosaveThread> finished;
    std::vector<AutosaveThread> still;
    for (AutosaveThread& t : app.autosave_threads) {
        // The acquire pairs with the worker's release store, so a slot seen as done has its result
        // complete.
        if (t.slot->done.load(std::memory_order_acquire))
            finished.push_back(std::move(t));
        else
            still.push_back(std::move(t));
    }
    app.autosave_threads = std::move(still);
    for (AutosaveThread& t : finished) {
        t.thread.join();
        std::optional<std::string> text;
        // No result means the worker met an exception.
        if (!t.slot->result) {
            text = "the file couldn't be encoded";
        } else if (!t.slot->result->staged) {
            text = t.slot->result->staged.error().text();
        } else {
            // Committed here and not in the worker, since it works on the session.
            auto done = engine::commit_autosave(t.slot->result->job, app.session, *t.slot->result->staged);
            if (!done) text = done.error().text();
        }
        // The file changed on disk meanwhile: nothing was written, and the tab saves no more by itself.
        if (text && text->ends_with(kChangedOnDisk))
            if (const engine::DocumentTab* tab = engine::tab_by_id(app.session, t.document))
                app.autosave_stopped[t.document] = tab->on_disk;
        if (text && !error) error = std::move(text);
    }
    return error;
}

// An open text edit or preview in one tab holds back the saves of all tabs.
bool editing_text(const AppState& app) {
    return std::any_of(app.session.tabs.begin(), app.session.tabs.end(), [](const engine::DocumentTab& t) {
        return t.text_edit.has_value() || t.text_preview != nullptr;
    });
}

}  // namespace

bool needs_autosave(const AppState& app, const engine::DocumentTab& tab) {
    if (!tab.path || tab.preview) return false;
    // The stop holds only while on_disk is the value noted then; once that changes, the tab may be
    // saved again.
    if (auto stopped = app.autosave_stopped.find(tab.id);
        stopped != app.autosave_stopped.end() && stopped->second == tab.on_disk)
        return false;
    if (engine::live_entry_for_tab(app.session, tab.id)) return false;
    if (!engine::has_unsaved_changes(tab)) return false;
    // A tab with a running thread isn't due, so two automatic saves of one document never overlap.
    if (std::any_of(app.autosave_threads.begin(), app.autosave_threads.end(),
                    [&](const AutosaveThread& t) { return t.document == tab.id; }))
        return false;
    return !save_in_flight(app, tab.id);
}

void autosave_step(AppState& app, double now) {
    std::optional<std::string> error;
    if (!app.autosave_threads.empty()) error = collect_autosaves(app);

    AutosaveTimer& timer = app.autosave_timer;
    // Called on every way out: it asks for another frame in 0.1 seconds while threads run, so that
    // their results get collected, and shows the error.
    auto finish = [&] {
        if (!app.autosave_threads.empty()) repaint_after(app, 0.1);
        if (error)
            set_status_owned(app,
                             i18n::tr_format("Couldn't save automatically: {error}", {{"error", *error}}));
    };
    // Comes after collecting, so saves begun before the setting was turned off are still
    // committed.
    if (!app.session.prefs.auto_save) {
        timer.armed = false;
        return finish();
    }
    std::vector<std::size_t> due;
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < app.session.tabs.size(); ++i) {
        if (!needs_autosave(app, app.session.tabs[i])) continue;
        due.push_back(i);
        sum += app.session.tabs[i].revision;
    }
    if (due.empty()) {
        timer.armed = false;
        return finish();
    }
    // An edit changes the sum and starts the wait anew: revisions 4 and 7 give 11, and one more
    // edit gives 12. An error also restarts it, with the retry time.
    if (!(sum == timer.change_sum && timer.armed && !error))
        timer.deadline = now + (error ? kAutosaveRetry : kAutosaveDelay);
    timer.armed = true;
    timer.change_sum = sum;
    if (now < timer.deadline) {
        repaint_after(app, timer.deadline - now);
        return finish();
    }
    // The timer stays armed with its deadline passed, so the save starts at the first step after
    // editing ends, if nothing else changed.
    if (editing_text(app)) {
        repaint_after(app, 1);
        return finish();
    }
    timer.armed = false;
    // What a crash during the write would lose is in the recovery copies first.
    if (app.platform.flush_recovery) app.platform.flush_recovery(app.session);
    for (std::size_t i : due) {
        const engine::DocumentTab& tab = app.session.tabs[i];
        std::optional<engine::SaveJob> job = engine::build_save_snapshot(tab);
        if (!job) continue;
        // Tested before a thread is spent on it; a changed file stops this tab while the others go
        // on.
        if (auto same = engine::check_unchanged_on_disk(tab, job->path, job->target); !same) {
            app.autosave_stopped[tab.id] = tab.on_disk;
            if (!error) error = same.error().text();
            continue;
        }
        // Read before the job is moved away below.
        const std::uint64_t document = job->tab_id;
        auto slot = std::make_shared<WorkerSlot<AutosaveResult>>();
        // Held through a shared pointer, so copying the closure doesn't copy the job.
        auto box = std::make_shared<std::optional<engine::SaveJob>>(std::move(*job));
        auto started = app.start_thread([slot, box] {
            try {
                if (box->has_value()) {
                    engine::SaveJob job = std::move(**box);
                    box->reset();
                    auto staged = engine::stage_autosave(job);
                    slot->result.emplace(AutosaveResult{std::move(job), std::move(staged)});
                }
            } catch (...) {
                slot->result.reset();
            }
            // Must be the last write: once it is seen, the result may be read.
            slot->done.store(true, std::memory_order_release);
        });
        if (started) {
            app.autosave_threads.push_back(
                AutosaveThread{document, std::move(slot), JoinedThread(std::move(*started))});
            continue;
        }
        // The thread didn't start. The sum is kept so that the next step leaves this deadline
        // alone while the same revisions are due.
        if (!error) error = started.error();
        timer.armed = true;
        timer.deadline = now + kAutosaveRetry;
        timer.change_sum = sum;
    }
    finish();
}

}  // namespace brendosta::ui
