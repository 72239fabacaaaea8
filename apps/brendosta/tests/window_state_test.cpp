/*
 * Checks that the window's maximised state survives in window.json and that the file is written no
 * more often than needed. Tests work in a temporary folder of their own and use the real loader.
 * The write function is passed in through WindowStateRecord, which lets them count writes or make
 * them fail.
 */
#include "apps/brendosta/window_state.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

namespace brendosta::app {
namespace {

namespace fs = std::filesystem;

class WindowStateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name keep tests that run at the same time out of each other's
        // folder. The folder is removed but not made, as the first-run checks need it missing.
        dir_ = fs::temp_directory_path() / ("pelto-window-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    void put(const std::string& text) {
        fs::create_directories(dir_);
        std::ofstream(dir_ / "window.json") << text;
    }
    std::string read() {
        std::ifstream in(dir_ / "window.json");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    fs::path dir_;
};

TEST_F(WindowStateTest, LoadAnswersMaximisedUnlessFalse) {
    EXPECT_TRUE(load_window_maximized(std::nullopt));
    EXPECT_TRUE(load_window_maximized(dir_.string()));  // missing
    // The answer is false just for a complete object holding the boolean false; a string, an
    // array, a missing key or cut-off JSON reads as maximised.
    const std::pair<const char*, bool> cases[] = {
        {"{\"maximized\":false}\n", false},
        {"{\"maximized\":true}", true},
        {"{\"maximized\":\"no\"}", true},
        {"[false]", true},
        {"{}", true},
        {"{\"maximized\":false", true},
    };
    for (const auto& [text, want] : cases) {
        put(text);
        EXPECT_EQ(load_window_maximized(dir_.string()), want) << text;
    }
}

TEST_F(WindowStateTest, FirstRunThenUnmaximiseWritesOnce) {
    int writes = 0;
    // Starts as unknown, as on a first run, and passes the bytes on to the real writer while
    // counting.
    WindowStateRecord record{dir_.string(), LastWindowState::unknown,
                             [&](const std::string& folder, std::string_view bytes) {
                                 ++writes;
                                 return write_window_file(folder, bytes);
                             }};
    save_window_maximized(record, std::nullopt);
    save_window_maximized(record, true);  // what the missing file already means
    EXPECT_EQ(writes, 0);
    EXPECT_FALSE(fs::exists(dir_ / "window.json"));
    // The first false differs from the default and is written; the repeat and the unknown state
    // add nothing, so the count stays at 1.
    save_window_maximized(record, false);
    save_window_maximized(record, false);
    save_window_maximized(record, std::nullopt);
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(read(), "{\"maximized\":false}\n");
    EXPECT_FALSE(load_window_maximized(dir_.string()));
}

TEST_F(WindowStateTest, FailedWriteIsRetriedAtTheNextChange) {
    int writes = 0;
    WindowStateRecord record{dir_.string(), LastWindowState::maximized,
                             [&](const std::string&, std::string_view) {
                                 ++writes;
                                 return false;
                             }};
    // The failed write leaves last at maximized, so the second false still counts as a change and
    // tries again. The final true equals last and writes nothing: 2 attempts.
    save_window_maximized(record, false);
    save_window_maximized(record, false);
    save_window_maximized(record, true);
    EXPECT_EQ(writes, 2);
    EXPECT_EQ(record.last, LastWindowState::maximized);
}

}  // namespace
}  // namespace brendosta::app
