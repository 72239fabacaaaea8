/*
 * Checks what happens to unsaved work when the desktop session ends. open_recovery first fills the
 * cell's state; on_session_end then takes the cell, the session and a callback that joins running
 * saves, and writes copies as Recovery/<number>/<tab id>.pelto. One test walks through the
 * refusals, one sends real signals to the watcher, and one holds a background save open across the
 * end. The cell's state is reset before its folder is removed.
 */
#include "apps/brendosta/session_end.h"

#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "engine/dispatcher.h"
#include "model/document.h"
#include "platform/session_end.h"
#include "ui/files/background_saves.h"

namespace brendosta::app {
namespace {

namespace fs = std::filesystem;

TEST(SessionEnd, WritesOnlyWhenTheStateIsFreeAndPresent) {
    const fs::path root = fs::temp_directory_path() / ("pelto-session-end-" + std::to_string(::getpid()));
    fs::remove_all(root);
    engine::Session s;
    engine::DocumentTab tab = engine::new_tab_from_document(model::new_document("Doc"));
    // Marks the tab as changed, so that there is a copy to write.
    tab.extra_dirty = true;
    s.tabs.push_back(std::move(tab));
    RecoveryCell cell;
    // Counts how often saves are joined. A refused call must not join, so the count is still 0
    // after three refusals and 1 after the write that goes through.
    int joins = 0;
    auto join = [&] { ++joins; };

    EXPECT_FALSE(on_session_end(SessionEnd::ending, cell, &s, join));  // no state this run
    // The last argument names the run's folder, here Recovery/4242, where the copy is looked for
    // below.
    open_recovery((root / "Recovery").string(), s, cell, 4242);
    ASSERT_TRUE(cell.state.has_value());
    EXPECT_FALSE(on_session_end(SessionEnd::ending, cell, nullptr, join));  // the state is in use
    {
        // The holder is the calling thread itself, so waiting for the lock could not end. The
        // write has to give up and return false.
        std::lock_guard held(cell.mutex);  // a frame's recovery step is running
        EXPECT_FALSE(session_end_write(cell, &s, join));
    }
    EXPECT_EQ(joins, 0);
    EXPECT_TRUE(on_session_end(SessionEnd::query, cell, &s, join));
    EXPECT_EQ(joins, 1);
    EXPECT_TRUE(fs::exists(root / "Recovery" / "4242" / (std::to_string(s.tabs[0].id) + ".pelto")));
    EXPECT_EQ(session_end_name(SessionEnd::query), "Query");
    EXPECT_EQ(session_end_name(SessionEnd::ending), "Ending");
    cell.state.reset();
    fs::remove_all(root);
}

TEST(SessionEnd, WatcherTakesTheSignalInsteadOfTheProcessEnding) {
    // Atomic because the callback may run on another thread than the one polling below.
    std::atomic<int> notified{0};
    // The watcher must exist before the signals are sent; by default SIGTERM and SIGINT end the
    // process, and the test run with it.
    platform::SessionEndWatcher watcher([&] { ++notified; });
    EXPECT_FALSE(watcher.take());
    ::kill(::getpid(), SIGTERM);
    // Polls for at most 300 times 10 ms, about three seconds, and leaves as soon as the callback
    // has run.
    for (int i = 0; i < 300 && notified.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(notified.load(), 1);
    // take hands a signal over once: the second call finds nothing until another one arrives.
    EXPECT_TRUE(watcher.take());
    EXPECT_FALSE(watcher.take());
    // Ctrl-C in the terminal ends the session the same way.
    ::kill(::getpid(), SIGINT);
    // The counter isn't reset, so this waits for it to leave 1.
    for (int i = 0; i < 300 && notified.load() == 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(notified.load(), 2);
    EXPECT_TRUE(watcher.take());
}

// A save running when the session ends is awaited: one that lands leaves its document no copy; one whose
// job throws leaves the document unsaved, so its copy is written and nothing is lost.
TEST(SessionEnd, ASaveRunningAtTheEndIsAwaitedAndOnlyAStoppedOnesDocumentGetsACopy) {
    for (const bool throws : {false, true}) {
        SCOPED_TRACE(throws ? "the save throws" : "the save lands");
        const fs::path root =
            fs::temp_directory_path() / ("pelto-session-save-" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        ui::AppState app = ui::app_state_new(engine::Session{}, ui::PlatformServices{});
        ASSERT_TRUE(engine::execute_command(app.session, "file.new", json::Json::object()));
        ASSERT_TRUE(engine::execute_command(app.session, "file.save",
                                            json::Json{{"path", (root / "Plan.pelto").string()}}));
        // After the first save the document has a path, and the rename makes it differ from the
        // file. The background save thus has both a target and something to write.
        ASSERT_TRUE(engine::execute_command(app.session, "file.rename", json::Json{{"name", "Changed"}}));
        if (throws)
            app.run_save = [](engine::SaveJob) -> engine::SaveOutcome {
                throw std::runtime_error("encoder gave up");
            };
        // The save thread waits until the session end has begun.
        std::mutex mutex;
        std::condition_variable cv;
        bool go = false;
        // Puts a gate in front of the save. The closure owns body but refers to the mutex, the
        // condition variable and go on this stack frame, so the thread must be joined before the
        // loop turn ends; on_session_end does that through the join callback.
        app.start_thread = [&](std::function<void()> body) {
            return ui::start_save_thread([&, body = std::move(body)] {
                std::unique_lock lock(mutex);
                // The predicate covers a notify that comes before the wait: go is already true
                // then, and the thread doesn't block.
                cv.wait(lock, [&] { return go; });
                lock.unlock();
                body();
            });
        };
        ASSERT_TRUE(ui::run_ui_command(app, "file.save", json::Json{{"background", true}}));
        ASSERT_EQ(app.running_saves.size(), 1u);
        RecoveryCell cell;
        open_recovery((root / "Recovery").string(), app.session, cell, 4343);
        ASSERT_TRUE(cell.state.has_value());
        // The gate needs its own thread, because on_session_end blocks in the join and this one
        // couldn't open it. The 100 ms give the session end time to begin first.
        std::thread release([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            std::lock_guard lock(mutex);
            go = true;
            cv.notify_all();
        });
        EXPECT_TRUE(
            on_session_end(SessionEnd::ending, cell, &app.session, [&] { ui::join_save_threads(app); }));
        release.join();
        EXPECT_TRUE(app.running_saves.empty());
        // The outcome follows throws: a save that lands leaves no unsaved changes, no error and no
        // copy, and a stopped one leaves all three. The user sees a fixed message, not the
        // exception's text. on_session_end returns true either way.
        EXPECT_EQ(engine::has_unsaved_changes(app.session.tabs[0]), throws);
        EXPECT_EQ(app.last_error,
                  throws ? std::optional<std::string>("Couldn't save: the save stopped") : std::nullopt);
        EXPECT_EQ(
            fs::exists(root / "Recovery" / "4343" / (std::to_string(app.session.tabs[0].id) + ".pelto")),
            throws);
        cell.state.reset();
        fs::remove_all(root);
    }
}

}  // namespace
}  // namespace brendosta::app
