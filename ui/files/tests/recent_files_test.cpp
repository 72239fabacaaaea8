/*
 * Tests the age wording, the reading of file times and the background reader of recent files. The
 * age cases pass in their own clock value, so they don't depend on the day they run. The reader
 * cases share a fixture that lays out one plain file and three paths that must give no times. The
 * reader is started first, then sent paths, then polled until the answers have arrived, once with
 * a real thread and once with a start that throws.
 */
#include "ui/files/recent_files.h"

#include <filesystem>
#include <fstream>
#include <system_error>
#include <thread>

#include <gtest/gtest.h>

namespace brendosta::ui {
namespace {

namespace fs = std::filesystem;

TEST(RecentAgeText, StepsAndCalendarDates) {
    const std::int64_t now = 1'700'000'000;  // 2023-11-14 22:13:20 UTC
    // The pairs sit on both sides of a step: 3599 s is still 59 minutes and 3600 s is 1 hour. From
    // 604800 s, seven full days, a date replaces the age. A time ahead of the clock reads "just
    // now".
    const std::pair<std::int64_t, const char*> cases[] = {
        {now + 500, "just now"},        {now - 59, "just now"},        {now - 60, "1 minute ago"},
        {now - 3599, "59 minutes ago"}, {now - 3600, "1 hour ago"},    {now - 86399, "23 hours ago"},
        {now - 86400, "yesterday"},     {now - 172799, "yesterday"},   {now - 172800, "2 days ago"},
        {now - 604799, "6 days ago"},   {now - 604800, "Nov 7, 2023"}, {0, "Jan 1, 1970"},
        {951782400, "Feb 29, 2000"},
    };
    for (const auto& [time, want] : cases)
        EXPECT_EQ(recent_age_text(now, time), want) << time;
    EXPECT_EQ(recent_edited_text(now, now - 7200), "Edited 2 hours ago");
    // The distance between these two times doesn't fit in 64 signed bits, and the expected date
    // stops at the first day of year 1.
    EXPECT_EQ(recent_age_text(INT64_MAX, -INT64_MAX), "Jan 1, 1");
}

class RecentsReaderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // Process id and test name keep test processes that run side by side out of each other's
        // folder.
        dir_ = fs::temp_directory_path() / ("pelto-recents-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "folder");
        std::ofstream(dir_ / "a.pelto") << "x";
        // The link's target is a readable file, so a refusal can only come from the path being a
        // link.
        fs::create_symlink(dir_ / "a.pelto", dir_ / "link.pelto");
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::vector<std::string> paths() const {
        return {(dir_ / "a.pelto").string(), (dir_ / "gone.pelto").string(), (dir_ / "folder").string(),
                (dir_ / "link.pelto").string()};
    }
    fs::path dir_;
};

TEST_F(RecentsReaderTest, OnlyReadableFilesHaveTimes) {
    const auto p = paths();
    EXPECT_TRUE(recents_read_times(p[0]).exists);
    EXPECT_TRUE(recents_read_times(p[0]).modified.has_value());
    // Index 0 is the plain file; 1 to 3 are the missing path, the folder and the link.
    for (std::size_t i = 1; i < p.size(); ++i) {
        const RecentTimes t = recents_read_times(p[i]);
        EXPECT_FALSE(t.exists) << p[i];
        EXPECT_FALSE(t.modified.has_value());
        EXPECT_FALSE(t.created.has_value());
    }
}

TEST_F(RecentsReaderTest, AnswersInOrderOnItsThreadOrInPlace) {
    const auto p = paths();
    for (bool thread_fails : {false, true}) {
        // Held by pointer so that the reader can be destroyed before the repaints are counted.
        auto owned = std::make_unique<RecentsReader>();
        RecentsReader& reader = *owned;
        // Atomic because the callback runs on the reader's thread while the test reads the count.
        std::atomic<int> repaints{0};
        RecentsReader::Starter starter;
        if (thread_fails)
            starter = [](std::function<void()>) -> std::thread {
                throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
            };
        reader.start([&] { ++repaints; }, starter);
        EXPECT_EQ(reader.state(), thread_fails ? RecentsReaderState::failed : RecentsReaderState::running);
        for (const auto& path : p)
            reader.send(path);
        std::vector<RecentTimes> got;
        // take() may return only some of the answers, so they are gathered over up to 500 rounds
        // of 5 ms, about 2.5 s, before the size check fails.
        for (int i = 0; i < 500 && got.size() < p.size(); ++i) {
            auto more = reader.take();
            got.insert(got.end(), more.begin(), more.end());
            if (got.size() < p.size()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        ASSERT_EQ(got.size(), p.size());
        for (std::size_t i = 0; i < p.size(); ++i)
            EXPECT_EQ(got[i], recents_read_times(p[i]));
        owned.reset();  // the thread has ended: every repaint it asked for is counted
        // In place answers come in the same frame and ask for no repaint.
        EXPECT_EQ(repaints.load(), thread_fails ? 0 : static_cast<int>(p.size()));
    }
}

}  // namespace
}  // namespace brendosta::ui
