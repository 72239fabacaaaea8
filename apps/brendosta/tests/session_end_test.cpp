#include "apps/brendosta/session_end.h"

#include <csignal>
#include <filesystem>
#include <thread>

#include <gtest/gtest.h>

#include "model/document.h"
#include "platform/session_end.h"

namespace brendosta::app {
namespace {

namespace fs = std::filesystem;

TEST(SessionEnd, WritesOnlyWhenTheStateIsFreeAndPresent) {
    const fs::path root = fs::temp_directory_path() / ("pelto-session-end-" + std::to_string(::getpid()));
    fs::remove_all(root);
    engine::Session s;
    engine::DocumentTab tab = engine::new_tab_from_document(model::new_document("Doc"));
    tab.extra_dirty = true;
    s.tabs.push_back(std::move(tab));
    RecoveryCell cell;
    int joins = 0;
    auto join = [&] { ++joins; };

    EXPECT_FALSE(on_session_end(SessionEnd::ending, cell, &s, join));  // no state this run
    open_recovery((root / "Recovery").string(), s, cell, 4242);
    ASSERT_TRUE(cell.state.has_value());
    EXPECT_FALSE(on_session_end(SessionEnd::ending, cell, nullptr, join));  // the state is in use
    {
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
    std::atomic<int> notified{0};
    platform::SessionEndWatcher watcher([&] { ++notified; });
    EXPECT_FALSE(watcher.take());
    ::kill(::getpid(), SIGTERM);
    for (int i = 0; i < 300 && notified.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(notified.load(), 1);
    EXPECT_TRUE(watcher.take());
    EXPECT_FALSE(watcher.take());
    // Ctrl-C in the terminal ends the session the same way.
    ::kill(::getpid(), SIGINT);
    for (int i = 0; i < 300 && notified.load() == 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(notified.load(), 2);
    EXPECT_TRUE(watcher.take());
}

}  // namespace
}  // namespace brendosta::app
