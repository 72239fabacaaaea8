#include "ui/files/background_saves.h"

#include <algorithm>
#include <exception>
#include <system_error>

#include "engine/document_open.h"
#include "format/staging_write.h"
#include "platform/threads.h"
#include "ui/files/save_messages.h"
#include "ui/i18n/lookup.h"

namespace brendosta::ui {

tl::expected<std::thread, std::string> start_save_thread(std::function<void()> body) {
    try {
        return std::thread([body = std::move(body)] {
            platform::set_current_thread_name(kSaveThreadName);
            body();
        });
    } catch (const std::system_error& e) {
        return tl::unexpected(std::string(e.what()));
    }
}

namespace {

void repaint_after(AppState& app, double seconds) {
    if (app.toolkit) app.toolkit->request_repaint_after(app.current_window, seconds);
}

void set_save_failed(AppState& app, std::string_view error) {
    set_error_status(app, i18n::tr_format("Couldn't save: {error}", {{"error", error}}));
}

// A save that ended without an outcome (its job threw) wrote nothing the document knows of: the
// document stays unsaved, and the user is told.
void collect_save(AppState& app, std::optional<engine::SaveOutcome> outcome, bool show_name) {
    if (outcome)
        save_result_status(app, std::move(*outcome), show_name);
    else
        set_save_failed(app, kSaveStopped);
}

}  // namespace

bool save_in_flight(const AppState& app, std::uint64_t document) {
    return std::any_of(app.running_saves.begin(), app.running_saves.end(),
                       [&](const RunningSave& r) { return r.document == document; }) ||
           std::any_of(app.deferred_saves.begin(), app.deferred_saves.end(),
                       [&](const DeferredSave& d) { return d.job.tab_id == document; });
}

void dispatch_saves(AppState& app, bool show_name) {
    for (engine::SaveJob& job : app.session.take_save_jobs())
        app.deferred_saves.push_back(DeferredSave{std::move(job), show_name});
    std::vector<DeferredSave> waiting = std::exchange(app.deferred_saves, {});
    // What a crash during the write would lose is in the recovery copies before any save begins.
    if (!waiting.empty() && app.platform.flush_recovery) app.platform.flush_recovery(app.session);
    for (DeferredSave& pending : waiting) {
        const std::uint64_t document = pending.job.tab_id;
        const bool busy = std::any_of(app.running_saves.begin(), app.running_saves.end(),
                                      [&](const RunningSave& r) { return r.document == document; });
        if (busy) {
            app.deferred_saves.push_back(std::move(pending));
            continue;
        }
        // A save that waited for an earlier one of its document writes over the file that one wrote: the
        // tab's stamp now names it (and still the old file when the earlier save was refused).
        if (pending.job.unchanged_since)
            if (const engine::DocumentTab* tab = engine::tab_by_id(app.session, document);
                tab && tab->path == pending.job.path && tab->on_disk)
                pending.job.unchanged_since = tab->on_disk;
        // An older automatic save of the document must never land after this one.
        for (auto it = app.autosave_threads.begin(); it != app.autosave_threads.end();) {
            if (it->document == document) {
                it->thread.detach();
                it = app.autosave_threads.erase(it);
            } else {
                ++it;
            }
        }
        auto slot = std::make_shared<WorkerSlot<engine::SaveOutcome>>();
        // The job waits in a box the thread empties, so that a thread that never starts gives it back.
        auto box = std::make_shared<std::optional<engine::SaveJob>>(std::move(pending.job));
        auto started = app.start_thread([slot, box, run = app.run_save] {
            try {
                if (box->has_value()) {
                    engine::SaveJob job = std::move(**box);
                    box->reset();
                    slot->result.emplace(run(std::move(job)));
                }
            } catch (...) {
                slot->result.reset();
            }
            slot->done.store(true, std::memory_order_release);
        });
        if (started) {
            app.running_saves.push_back(
                RunningSave{std::move(slot), JoinedThread(std::move(*started)), document, pending.show_name});
            continue;
        }
        // No thread: the save runs here, now.
        if (box->has_value()) {
            std::optional<engine::SaveOutcome> outcome;
            try {
                outcome.emplace(app.run_save(std::move(**box)));
            } catch (...) {
                outcome.reset();
            }
            collect_save(app, std::move(outcome), pending.show_name);
        }
    }
    if (!app.running_saves.empty()) repaint_after(app, 0.03);
}

void save_poll(AppState& app) {
    if (!app.session.save_jobs.empty()) dispatch_saves(app, false);
    if (!app.running_saves.empty()) {
        std::vector<RunningSave> finished;
        std::vector<RunningSave> still;
        for (RunningSave& r : app.running_saves) {
            if (r.slot->done.load(std::memory_order_acquire))
                finished.push_back(std::move(r));
            else
                still.push_back(std::move(r));
        }
        app.running_saves = std::move(still);
        for (RunningSave& r : finished) {
            r.thread.join();  // it has ended
            collect_save(app, std::move(r.slot->result), r.show_name);
        }
    }
    if (!app.deferred_saves.empty()) dispatch_saves(app, false);
    if (!app.running_saves.empty()) repaint_after(app, 0.03);
}

void join_save_threads(AppState& app) {
    while (!app.running_saves.empty() || !app.deferred_saves.empty() || !app.session.save_jobs.empty()) {
        dispatch_saves(app, false);
        std::vector<RunningSave> running = std::exchange(app.running_saves, {});
        for (RunningSave& r : running) {
            r.thread.join();
            collect_save(app, std::move(r.slot->result), r.show_name);
        }
    }
}

json::Json save_path_result(std::string_view path) {
    json::Json out = json::Json::object();
    out["path"] = std::string(path);
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (engine::name_extension(name) == "fig") out["format"] = "fig";
    return out;
}

void save_result_status(AppState& app, engine::SaveOutcome result, bool show_name) {
    const std::uint64_t document = result.job.tab_id;
    const std::string path = result.job.path;
    auto applied = engine::apply_save_result(app.session, std::move(result));
    if (applied) {
        app.close_flow.saved_documents.push_back(document);
        if (show_name)
            saved_status(app, save_path_result(path));
        else
            set_status(app, "Saved");
    } else if (applied.error().text() == path + " " + std::string(format::kChangedOnDisk)) {
        // Another program replaced the file while the save ran: asked as when the change was seen before.
        app.changed_on_disk = ChangedOnDiskPrompt{document, path};
    } else {
        set_save_failed(app, applied.error().text());
    }
    if (app.toolkit) app.toolkit->request_repaint(app.current_window);
}

}  // namespace brendosta::ui
