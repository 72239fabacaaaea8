/*
 * Tests how the grid or list choice is stored and parsed, and how the reader and the path check
 * treat files on disk. The disk tests share a fixture with an "inside" and an "outside" folder, so
 * that one can be an allowed root and the other not. The access guard outlives the call that
 * installs it, which is why the fixture takes it down after a test.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/file_access.h"
#include "ui/files/recent_files.h"

namespace brendosta::ui {
namespace {

namespace fs = std::filesystem;

TEST(RecentsView, StoredNamesAndParsing) {
    HomeViews views;
    EXPECT_FALSE(recents_view_is_list(views));
    // Only the exact text "list" selects the list. Other stored values, even "List" with a
    // capital, fall back to the grid.
    for (std::string_view stored : {"List", "tiles", "grid", ""}) {
        views["recents"] = std::string(stored);
        EXPECT_FALSE(recents_view_is_list(views)) << stored;
    }
    views["recents"] = "list";
    EXPECT_TRUE(recents_view_is_list(views));
    set_recents_view(views, false);
    EXPECT_EQ(views["recents"], "grid");
    EXPECT_EQ(parse_recents_view("list"), true);
    EXPECT_EQ(parse_recents_view("grid"), false);
    // Parsing is stricter than reading the stored choice: an unknown word gives no value here
    // instead of counting as the grid.
    for (std::string_view other : {"LIST", "lists", "Grid", ""})
        EXPECT_EQ(parse_recents_view(other), std::nullopt);
}

class RecentsOnDisk : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("pelto-recents-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "inside");
        fs::create_directories(dir_ / "outside");
    }
    void TearDown() override {
        // Without this a guard installed by one test would still confine the reads of the next one
        // in the same process.
        engine::install_access_guard(nullptr);
        fs::remove_all(dir_);
    }
    fs::path dir_;
};

TEST_F(RecentsOnDisk, MissingFileGivesNoTimesAndAPreviewError) {
    const std::string missing = (dir_ / "gone.pelto").string();
    RecentsReader reader;
    // The start throws, so the reader answers in place. That is why a single take() below is
    // enough, with no waiting loop.
    reader.start({}, [](std::function<void()>) -> std::thread {
        throw std::system_error(EAGAIN, std::generic_category());
    });
    reader.send(missing);
    // The 42 is not a time read from disk, since the file is missing. It must come back unchanged
    // with the answer, as checked below.
    reader.send_preview({missing, 42});
    const auto times = reader.take();
    ASSERT_EQ(times.size(), 1u);
    EXPECT_FALSE(times[0].modified);
    EXPECT_FALSE(times[0].created);
    const auto previews = reader.take_previews();
    ASSERT_EQ(previews.size(), 1u);
    EXPECT_EQ(previews[0].modified, 42);
    ASSERT_FALSE(previews[0].preview);
    // The error begins with the path, then a colon and a space; the reason after it is left open
    // because its wording may differ between systems.
    EXPECT_TRUE(previews[0].preview.error().starts_with(missing + ": ")) << previews[0].preview.error();
}

TEST_F(RecentsOnDisk, ThreadAnswersPreviewsInOrder) {
    const std::string a = (dir_ / "inside" / "a.txt").string();
    std::ofstream(a) << "x";
    RecentsReader reader;
    reader.start({});
    reader.send_preview({a, std::nullopt});
    // The second path doesn't exist, so a success followed by a failure also shows that the
    // answers keep the order of the requests.
    reader.send_preview({a + ".no", 7});
    std::vector<RecentPreview> got;
    // Waits for the thread for up to 2000 rounds of 1 ms, then lets the size check fail instead of
    // hanging.
    for (int i = 0; i < 2000 && got.size() < 2; ++i) {
        for (auto& p : reader.take_previews())
            got.push_back(std::move(p));
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(got.size(), 2u);
    EXPECT_TRUE(got[0].preview);
    EXPECT_FALSE(got[0].preview->image);  // not a picture: nothing to show, no error
    EXPECT_FALSE(got[1].preview);
}

TEST_F(RecentsOnDisk, AutomationRootsConfineReads) {
    const std::string in = (dir_ / "inside" / "a.pelto").string();
    const std::string out = (dir_ / "outside" / "b.pelto").string();
    std::ofstream(in) << "bytes";
    std::ofstream(out) << "bytes";
    // Without a guard everything passes, unchanged.
    EXPECT_EQ(automation_path_check("/no/such/file", engine::AccessMode::read), "/no/such/file");
    // Only "inside" is given as a root. Both files exist and are readable, so the guard alone
    // decides which one is dropped from the list.
    auto guard = engine::parse_automation_roots_args({(dir_ / "inside").string()}, {});
    ASSERT_TRUE(guard);
    engine::install_access_guard(std::make_shared<const engine::AccessGuard>(*guard));
    const std::vector<std::string> recents = {out, in};
    EXPECT_EQ(readable_recent_files(recents), (std::vector<std::string>{in}));
    EXPECT_TRUE(automation_path_check(in, engine::AccessMode::read));
    EXPECT_FALSE(automation_path_check(out, engine::AccessMode::read));
}

}  // namespace
}  // namespace brendosta::ui
