/*
 * Tests background and automatic saving through the application state, with real files and real
 * threads. Each test gets its own folder and a gate that holds save threads until the test
 * releases them, so a save can be observed while it is still running. Finished work is collected
 * only when the test polls, steps or joins, which is why the settle helpers follow a release.
 * Automatic saving takes its time as an argument, so its deadlines are checked without waiting for
 * them.
 */
#include "ui/files/background_saves.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <thread>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/dispatcher.h"
#include "platform/files.h"
#include "ui/files/autosave.h"
#include "ui/files/file_actions.h"

namespace brendosta::ui {
namespace {

namespace fs = std::filesystem;

// Save threads that wait until the test lets them run, recording their names and start order.
struct GatedThreads {
    // Guards `released` and `names`. `started` is changed only in the starter, on the thread that
    // asks for a save.
    std::mutex mutex;
    std::condition_variable cv;
    int released = 0;
    int started = 0;
    std::vector<std::string> names;

    ThreadStarter starter() {
        return [this](std::function<void()> body) {
            // Numbered when requested, not when the thread first runs, so the order is the order
            // of the requests whatever the scheduler does.
            const int index = started++;
            return start_save_thread([this, index, body = std::move(body)] {
                // Sixteen bytes is the system's limit for a thread name, the ending zero included.
                char name[16] = {};
                pthread_getname_np(pthread_self(), name, sizeof name);
                {
                    std::unique_lock lock(mutex);
                    names.emplace_back(name);
                    // Thread 0 passes once `released` is 1, thread 1 once it is 2.
                    cv.wait(lock, [&] { return released > index; });
                }
                // Outside the lock, so that released saves can run side by side.
                body();
            });
        };
    }
    // Sets a total, not an increment: release(2) after release(1) lets one more thread through. A
    // huge count opens the gate for later threads too.
    void release(int count) {
        std::lock_guard lock(mutex);
        released = count;
        cv.notify_all();
    }
};

struct Saving : ::testing::Test {
    // Declared before `app`, so it is destroyed after it; the starter stored in `app` points here.
    GatedThreads gate;
    fs::path dir;
    AppState app = app_state_new(engine::Session{}, PlatformServices{});

    Saving() {
        // Process id and test name keep parallel runs out of each other's folders.
        dir = fs::temp_directory_path() /
              fs::path("pelto-saves-" + std::to_string(::getpid()) + "-" +
                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        app.start_thread = gate.starter();
    }
    ~Saving() override {
        // Threads still held must be let go first, or the join below would never return. The
        // folder is removed last, after the saves that write into it.
        gate.release(1 << 20);
        join_save_threads(app);
        app.autosave_threads.clear();
        fs::remove_all(dir);
    }
    std::string path(std::string_view name) const { return (dir / name).string(); }
    // A new document saved once (synchronously) at `name`.
    std::uint64_t document_at(std::string_view name) {
        EXPECT_TRUE(engine::execute_command(app.session, "file.new", json::Json::object()));
        EXPECT_TRUE(engine::execute_command(app.session, "file.save", json::Json{{"path", path(name)}}));
        return tab().id;
    }
    engine::DocumentTab& tab() { return app.session.tabs[app.session.active]; }
    // Adds one node each time, so the document becomes unsaved and versions can be told apart by
    // their node count.
    void edit() {
        EXPECT_TRUE(engine::execute_command(
            app.session, "node.create",
            json::Json{{"type", "rectangle"}, {"x", 0}, {"y", 0}, {"width", 10}, {"height", 10}}));
    }
    // Polls until nothing runs (the threads were released).
    void settle() {
        // Bounded, so a save that never ends shows up as failed expectations instead of an endless
        // loop here.
        for (int i = 0; i < 5000 && (!app.running_saves.empty() || !app.deferred_saves.empty()); ++i) {
            save_poll(app);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The clock stands still at `now` while the thread works, which makes a retry deadline
    // computed on failure exact.
    void settle_autosaves(double now) {
        for (int i = 0; i < 5000 && !app.autosave_threads.empty(); ++i) {
            autosave_step(app, now);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    std::vector<std::string> staging_files() const {
        std::vector<std::string> out;
        // Looks only at the test's folder itself, not at subfolders.
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().filename().string().find(".tmp-brendosta-") != std::string::npos)
                out.push_back(e.path().filename().string());
        return out;
    }
};

// A dot counts only with a name before it and text after it, and only in the last path component.
// Letter case is kept, so callers have to compare without it.
TEST(FileExtension, FollowsTheFileNamesLastDot) {
    const std::vector<std::pair<std::string, std::optional<std::string>>> cases = {
        {"/d/Plan.pelto", "pelto"},  {"Plan.FIG", "FIG"},      {"a..", std::nullopt},
        {"a", std::nullopt},         {".pelto", std::nullopt}, {"..", std::nullopt},
        {"/x.y/plan", std::nullopt}, {"x.", std::nullopt},     {"a.b.svg", "svg"},
    };
    for (const auto& [path, ext] : cases)
        EXPECT_EQ(file_extension(path), ext) << path;
}

TEST_F(Saving, TwoSavesOfOneDocumentRunOneAfterTheOtherAndReportInOrder) {
    const std::uint64_t id = document_at("Plan.pelto");
    edit();
    ASSERT_TRUE(run_ui_command(app, "file.save", json::Json{{"background", true}}));
    edit();
    ASSERT_TRUE(run_ui_command(app, "file.save", json::Json{{"background", true}}));
    ASSERT_EQ(app.running_saves.size(), 1u);
    ASSERT_EQ(app.deferred_saves.size(), 1u);
    // The second save is queued without a thread of its own: two writers of one file could finish
    // in the wrong order.
    EXPECT_EQ(gate.started, 1);
    // The first finishes; the second starts only in the poll that collects it.
    gate.release(1);
    // Stops at the first reported save. Calling settle here would wait for the second one, which
    // the gate still holds.
    for (int i = 0; i < 5000 && app.close_flow.saved_documents.empty(); ++i) {
        save_poll(app);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(app.close_flow.saved_documents, std::vector<std::uint64_t>{id});
    // The poll that collected the first save has already started the second.
    EXPECT_EQ(gate.started, 2);
    EXPECT_TRUE(app.deferred_saves.empty());
    // A plain save reports no file name; Save as does.
    EXPECT_EQ(app.status.text, "Saved");
    EXPECT_TRUE(engine::has_unsaved_changes(tab()));  // the second edit is not written yet
    gate.release(2);
    settle();
    EXPECT_EQ(app.close_flow.saved_documents, (std::vector<std::uint64_t>{id, id}));
    EXPECT_FALSE(engine::has_unsaved_changes(tab()));
    EXPECT_EQ(gate.names, (std::vector<std::string>{"brendosta-save", "brendosta-save"}));
}

TEST_F(Saving, SavesOfTwoDocumentsRunAtOnce) {
    document_at("One.pelto");
    edit();
    ASSERT_TRUE(run_ui_command(app, "file.save", json::Json{{"background", true}}));
    // This first save goes straight to the engine and starts no thread, so it doesn't count in
    // `gate.started`.
    document_at("Two.pelto");
    edit();
    ASSERT_TRUE(run_ui_command(app, "file.save", json::Json{{"background", true}}));
    // Both threads exist while neither has finished.
    EXPECT_EQ(gate.started, 2);
    EXPECT_EQ(app.running_saves.size(), 2u);
    gate.release(2);
    settle();
    EXPECT_EQ(app.close_flow.saved_documents.size(), 2u);
    for (const engine::DocumentTab& t : app.session.tabs)
        EXPECT_FALSE(engine::has_unsaved_changes(t));
}

TEST_F(Saving, SaveAsNamesTheFileAndAFigPathIsAnExport) {
    document_at("First.pelto");
    // Nothing here depends on a save being held, so the gate is opened in advance.
    gate.release(1 << 20);
    on_save_as_path(app, path("Plan.pelto"));
    settle();
    EXPECT_EQ(app.status.text, "Saved Plan.pelto");
    on_save_as_path(app, path("Plan.fig"));
    // Checked without settling: the export is complete when the call returns.
    EXPECT_EQ(app.status.text, "Exported Plan.fig");
    EXPECT_TRUE(fs::exists(path("Plan.fig")));
}

TEST_F(Saving, SaveAsRefusesOtherExtensionsAndABareNameThatExists) {
    document_at("Plan.pelto");
    on_save_as_path(app, path("Plan.txt"));
    EXPECT_EQ(app.status.text, kUseNativeExtension);
    // The bare name would become "Plan.pelto", which the first save created, so it is refused
    // rather than written over.
    on_save_as_path(app, path("Plan"));
    EXPECT_EQ(app.status.text, kNativeNameTaken);
    // A refusal happens before any save begins.
    EXPECT_TRUE(app.running_saves.empty());
    EXPECT_FALSE(fs::exists(path("Plan.txt")));
    // A bare name that is free gets the native extension.
    gate.release(1 << 20);
    on_save_as_path(app, path("Other"));
    settle();
    EXPECT_EQ(app.status.text, "Saved Other.pelto");
    EXPECT_TRUE(fs::exists(path("Other.pelto")));
}

TEST_F(Saving, AFailedWriteReportsItsErrorAndLeavesTheDocumentUnsaved) {
    fs::create_directories(dir / "sub");
    document_at("sub/Plan.pelto");
    edit();
    ASSERT_TRUE(run_ui_command(app, "file.save", json::Json{{"background", true}}));
    // Done while the save thread waits at the gate, so the job was accepted normally and fails
    // only when it writes.
    fs::remove_all(dir / "sub");
    gate.release(1);
    settle();
    EXPECT_TRUE(app.status.text.starts_with("Couldn't save: ")) << app.status.text;
    // A failed save the user asked for is also kept as the last error; a failed automatic save is
    // not.
    EXPECT_EQ(app.last_error, app.status.text);
    EXPECT_TRUE(app.close_flow.saved_documents.empty());
    EXPECT_TRUE(engine::has_unsaved_changes(tab()));
}

TEST_F(Saving, WithoutThreadsTheSaveRunsInTheSameFrame) {
    // Stands for a system that can't give another thread.
    app.start_thread = [](std::function<void()>) -> tl::expected<std::thread, std::string> {
        return tl::unexpected(std::string("Resource temporarily unavailable"));
    };
    document_at("Plan.pelto");
    edit();
    ASSERT_TRUE(run_ui_command(app, "file.save", json::Json{{"background", true}}));
    // No poll has run yet: the save was carried out and collected inside the command.
    EXPECT_TRUE(app.running_saves.empty());
    EXPECT_EQ(app.status.text, "Saved");
    EXPECT_FALSE(engine::has_unsaved_changes(tab()));
}

TEST_F(Saving, JoinWaitsForDeferredSavesToo) {
    const std::uint64_t id = document_at("Plan.pelto");
    ASSERT_TRUE(run_ui_command(app, "file.save", json::Json{{"background", true}}));
    ASSERT_TRUE(run_ui_command(app, "file.save", json::Json{{"background", true}}));
    // The second thread starts only during the join, so the gate must already be open for both, or
    // the join would wait forever.
    gate.release(1 << 20);
    join_save_threads(app);
    // Nothing was edited between the two requests, yet both are carried out and reported.
    EXPECT_EQ(app.close_flow.saved_documents, (std::vector<std::uint64_t>{id, id}));
    EXPECT_TRUE(app.running_saves.empty() && app.deferred_saves.empty());
}

std::string file_bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A save job that throws: however its end is collected, the user is told the save stopped, the
// document stays unsaved and its file keeps what it held; the other document's save still lands.
TEST_F(Saving, ASaveThatThrowsIsReportedStoppedAndLeavesTheDocumentUnsaved) {
    // The three places where a save's end can be noticed: a frame's poll, the join at exit, and
    // the command itself when no thread starts.
    enum class Collect { poll, join, without_threads };
    for (const Collect how : {Collect::poll, Collect::join, Collect::without_threads}) {
        SCOPED_TRACE(static_cast<int>(how));
        // Each pass gets a new application state, but the gate keeps its numbering and, after the
        // first pass, stays open.
        app = app_state_new(engine::Session{}, PlatformServices{});
        app.start_thread = gate.starter();
        if (how == Collect::without_threads)
            app.start_thread = [](std::function<void()>) -> tl::expected<std::thread, std::string> {
                return tl::unexpected(std::string("Resource temporarily unavailable"));
            };
        const std::string failing = path("One.pelto");
        app.run_save = [failing](engine::SaveJob job) -> engine::SaveOutcome {
            // Thrown before the real job is called, so nothing of this document reaches the disk.
            if (job.path == failing) throw std::runtime_error("encoder gave up");
            return engine::run_save_job(std::move(job));
        };
        // The engine's direct save doesn't go through `run_save`, so it succeeds and gives the
        // file contents to compare with later.
        const std::uint64_t one = document_at("One.pelto");
        const std::string before = file_bytes(failing);
        ASSERT_FALSE(before.empty());
        edit();
        ASSERT_TRUE(run_ui_command(app, "file.save", json::Json{{"background", true}}));
        edit();
        ASSERT_TRUE(run_ui_command(app, "file.save", json::Json{{"background", true}}));  // waits
        const std::uint64_t two = document_at("Two.pelto");
        edit();
        ASSERT_TRUE(run_ui_command(app, "file.save", json::Json{{"background", true}}));
        gate.release(1 << 20);
        if (how == Collect::join)
            join_save_threads(app);
        else
            settle();
        EXPECT_TRUE(app.running_saves.empty() && app.deferred_saves.empty());
        // The user sees a fixed text, not the exception's own message.
        EXPECT_EQ(app.last_error, "Couldn't save: the save stopped");
        // Neither of the first document's two saves may be listed, while the second document's
        // save is unaffected by them.
        EXPECT_EQ(app.close_flow.saved_documents, std::vector<std::uint64_t>{two});
        for (const engine::DocumentTab& t : app.session.tabs)
            EXPECT_EQ(engine::has_unsaved_changes(t), t.id == one) << t.id;
        EXPECT_EQ(file_bytes(failing), before);
        gate.release(1 << 20);
    }
}

// A fake dialog host: answers what the test sets.
struct FakeDialog : PendingPaths {
    // No value means the dialog is still open, an empty list that it was cancelled, and otherwise
    // it holds the chosen paths.
    std::optional<std::vector<std::string>> answer;
    std::optional<std::vector<std::string>> poll() override { return answer; }
};

TEST_F(Saving, SavingAFigOrAnUntitledDocumentAsksSaveAs) {
    std::vector<std::string> asked;
    auto dialog = std::make_shared<FakeDialog>();
    app.platform.save_file_dialog = [&](std::string_view title, std::string_view name,
                                        const std::vector<std::string>& ext) -> DialogHandle {
        // Title, suggested name and extensions in one string, so a single comparison checks all
        // three.
        asked.push_back(fmt::format("{}|{}|{}", title, name, fmt::join(ext, ",")));
        return dialog;
    };
    save_current_file(app);  // no tab: nothing
    EXPECT_TRUE(asked.empty());
    ASSERT_TRUE(engine::execute_command(app.session, "file.new", json::Json::object()));
    save_current_file(app);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0], "Save as|Untitled.pelto|pelto,fig");
    EXPECT_TRUE(app.pending_dialog && app.pending_dialog->bound);
    save_current_file(app);  // one dialog at a time
    EXPECT_EQ(asked.size(), 1u);
    // Cancelled: nothing runs.
    dialog->answer = std::vector<std::string>{};
    poll_pending_dialog(app);
    EXPECT_FALSE(app.pending_dialog);
    // A document read from a .FIG file saves through Save as.
    tab().path = path("plan.FIG");
    // The upper-case extension must be recognised too.
    save_current_file(app);
    EXPECT_EQ(asked.size(), 2u);
    // The answer runs the Save as continuation.
    gate.release(1 << 20);
    dialog->answer = std::vector<std::string>{path("Chosen.pelto")};
    poll_pending_dialog(app);
    settle();
    EXPECT_EQ(app.status.text, "Saved Chosen.pelto");
    // The document takes over the chosen path, so later saves go there.
    EXPECT_EQ(tab().path, path("Chosen.pelto"));
}

// ---- Automatic saving, on a clock the test moves

TEST_F(Saving, AutosaveWritesOnceThreeSecondsAfterTheLastChange) {
    gate.release(1 << 20);
    app.session.prefs.auto_save = true;
    document_at("Plan.pelto");
    autosave_step(app, 0);  // nothing changed
    EXPECT_FALSE(app.autosave_timer.armed);
    for (double t = 0; t < 10; t += 1) {  // editing every second never saves
        edit();
        autosave_step(app, t);
        // A step that finds no new edit must keep the deadline, not restart it.
        autosave_step(app, t + 0.9);
        EXPECT_TRUE(app.autosave_threads.empty()) << t;
    }
    // The last edit was seen at 9, and 9 + 3 = 12. Had the step at 9.9 restarted the wait, this
    // would be 12.9.
    EXPECT_DOUBLE_EQ(app.autosave_timer.deadline, 12);
    autosave_step(app, 11.9);
    EXPECT_TRUE(app.autosave_threads.empty());
    autosave_step(app, 12);
    ASSERT_EQ(app.autosave_threads.size(), 1u);
    settle_autosaves(12.1);
    EXPECT_FALSE(engine::has_unsaved_changes(tab()));
    // The temporary file was renamed over the document, so none is left behind.
    EXPECT_TRUE(staging_files().empty());
    autosave_step(app, 30);
    EXPECT_TRUE(app.autosave_threads.empty());  // written once
}

TEST_F(Saving, AutosaveFailureRetriesAfterAMinute) {
    gate.release(1 << 20);
    app.session.prefs.auto_save = true;
    fs::create_directories(dir / "sub");
    document_at("sub/Plan.pelto");
    edit();
    fs::remove_all(dir / "sub");
    // Arms the timer for 3; the next step reaches that deadline and starts the thread.
    autosave_step(app, 0);
    autosave_step(app, 3);
    ASSERT_EQ(app.autosave_threads.size(), 1u);
    settle_autosaves(3.5);
    EXPECT_TRUE(app.status.text.starts_with("Couldn't save automatically: ")) << app.status.text;
    EXPECT_FALSE(app.last_error);
    // Counted from the step that noticed the failure, 3.5 + 60, not from the start of the attempt
    // at 3.
    EXPECT_DOUBLE_EQ(app.autosave_timer.deadline, 63.5);
    edit();  // still one minute, not three seconds, after the failure
    autosave_step(app, 10);
    // The step at 10 sees the new edit and sets the deadline to 10 + 3.
    EXPECT_DOUBLE_EQ(app.autosave_timer.deadline, 13);
}

// A file another program replaced is not written over by an automatic save: the status says so, and the
// tab saves by itself no more until the user saves it (here over the other file, as asked).
TEST_F(Saving, AutosaveStopsForAFileChangedOnDisk) {
    gate.release(1 << 20);
    app.session.prefs.auto_save = true;
    document_at("Plan.pelto");
    const std::string theirs = "written by another program";
    { std::ofstream(path("Plan.pelto"), std::ios::binary) << theirs; }
    edit();
    autosave_step(app, 0);
    // The difference is noticed before anything is written, so the other program's bytes survive.
    autosave_step(app, 3);
    settle_autosaves(3);
    EXPECT_TRUE(app.autosave_threads.empty());
    EXPECT_EQ(app.status.text,
              "Couldn't save automatically: " + path("Plan.pelto") + " changed on disk since it was opened");
    std::ifstream in(path("Plan.pelto"), std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), theirs);
    edit();
    // Another edit alone doesn't bring automatic saving back.
    EXPECT_FALSE(needs_autosave(app, tab()));
    // The user's explicit overwrite makes the file the document's own again. The edit after it is
    // needed because a document just saved has nothing to write.
    EXPECT_TRUE(engine::execute_command(app.session, "file.save", json::Json{{"overwrite", true}}));
    edit();
    EXPECT_TRUE(needs_autosave(app, tab()));
}

// The recovery copies are brought up to date before an automatic save begins, and before a save.
TEST_F(Saving, RecoveryCopiesAreWrittenBeforeASaveBegins) {
    gate.release(1 << 20);
    int flushes = 0;
    // A value no real count here reaches, so the zero expected later proves that the callback
    // stored it.
    std::size_t threads_at_flush = 99;
    app.platform.flush_recovery = [&](engine::Session&) {
        ++flushes;
        threads_at_flush = app.autosave_threads.size();
    };
    app.session.prefs.auto_save = true;
    document_at("Plan.pelto");
    edit();
    autosave_step(app, 0);
    // Arming the timer is not a save, so no copy is written yet.
    EXPECT_EQ(flushes, 0);
    autosave_step(app, 3);
    EXPECT_EQ(flushes, 1);
    EXPECT_EQ(threads_at_flush, 0u);  // before the thread that writes started
    settle_autosaves(3);
    edit();
    save_current_file(app);
    save_poll(app);
    EXPECT_EQ(flushes, 2);
    settle();
}

TEST_F(Saving, AutosaveSkipsTabsWithoutFileOrShowingAVersionAndWaitsForTextEditing) {
    gate.release(1 << 20);
    app.session.prefs.auto_save = true;
    ASSERT_TRUE(engine::execute_command(app.session, "file.new", json::Json::object()));
    edit();
    EXPECT_FALSE(needs_autosave(app, tab()));  // no file
    document_at("Plan.pelto");
    edit();
    EXPECT_TRUE(needs_autosave(app, tab()));
    tab().preview = engine::VersionPreview{};
    EXPECT_FALSE(needs_autosave(app, tab()));
    tab().preview.reset();
    // Starts the wait afresh: the next step at 0 sets the deadline to 3.
    app.autosave_timer = {};
    autosave_step(app, 0);
    tab().text_preview = tab().document;
    autosave_step(app, 3);
    EXPECT_TRUE(app.autosave_threads.empty());  // waits while a text preview shows
    // The save is postponed, not cancelled. The timer stays due, so the step at 4 saves at once
    // without another three seconds.
    EXPECT_TRUE(app.autosave_timer.armed);
    tab().text_preview = nullptr;
    autosave_step(app, 4);
    // Two tabs have changes, but only the one with a file gets a thread.
    EXPECT_EQ(app.autosave_threads.size(), 1u);
    settle_autosaves(4.1);
}

TEST_F(Saving, AManualSaveDuringAnAutosaveWins) {
    app.session.prefs.auto_save = true;
    document_at("Plan.pelto");
    edit();
    autosave_step(app, 0);
    autosave_step(app, 3);
    ASSERT_EQ(app.autosave_threads.size(), 1u);  // held by the gate
    edit();
    // Holds both rectangles; the automatic save in progress took its snapshot when there was only
    // one.
    const engine::Snapshot newest = tab().document;
    ASSERT_TRUE(run_ui_command(app, "file.save", json::Json{{"background", true}}));
    EXPECT_TRUE(app.autosave_threads.empty());  // detached
    // Lets both writers go at once, so they really compete for the file.
    gate.release(1 << 20);
    settle();
    EXPECT_EQ(tab().saved, newest);
    // The detached automatic save ends without touching the file or the tab.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // Waits up to two more seconds for the detached thread to remove its temporary file; it is no
    // longer tracked, so it can't be joined.
    for (int i = 0; i < 100 && !staging_files().empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(staging_files().empty());
    EXPECT_EQ(tab().saved, newest);
    auto read = engine::execute_command(app.session, "file.open", json::Json{{"path", path("Plan.pelto")}});
    ASSERT_TRUE(read);
    // Reads back what is on disk. Had the automatic save landed last, the file would hold one node
    // fewer.
    EXPECT_EQ(app.session.tabs.back().document->nodes.size(), newest->nodes.size());
}

TEST_F(Saving, TheUiThreadOnlyRenamesAnAutosave) {
    gate.release(1 << 20);
    app.session.prefs.auto_save = true;
    document_at("Plan.pelto");
    for (int i = 0; i < 50; ++i)
        edit();
    autosave_step(app, 0);
    // The counter belongs to the calling thread, so writes made by the save thread don't show in
    // it. Taken after the edits, it covers just the start of the automatic save and its
    // collection.
    const std::uint64_t before = platform::write_calls_on_this_thread();
    autosave_step(app, 3);
    settle_autosaves(3.1);
    EXPECT_FALSE(engine::has_unsaved_changes(tab()));
    EXPECT_EQ(platform::write_calls_on_this_thread(), before);
}

}  // namespace
}  // namespace brendosta::ui
