#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "format/staging_write.h"

namespace brendosta::format {
namespace {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("pelto-staging-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::size_t count_entries(const fs::path& dir) {
    std::size_t n = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(dir))
        ++n;
    return n;
}

TEST(StagingWrite, CreatesAndReplacesLeavingNoStagingFile) {
    TempDir t;
    const std::string target = (t.path / "plan.pelto").string();
    ASSERT_TRUE(staging_path_next_to(target, "first"));
    EXPECT_EQ(slurp(target), "first");
    ASSERT_TRUE(staging_path_next_to(target, "second, longer"));
    EXPECT_EQ(slurp(target), "second, longer");
    ASSERT_TRUE(staging_path_next_to(target, ""));
    EXPECT_EQ(slurp(target), "");
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(count_entries(t.path), 1u);
}

TEST(StagingWrite, KeepsTheModeOfTheReplacedFile) {
    TempDir t;
    const std::string target = (t.path / "script.sh").string();
    ASSERT_TRUE(staging_path_next_to(target, "old"));
    ASSERT_EQ(::chmod(target.c_str(), 0750), 0);
    ASSERT_TRUE(staging_path_next_to(target, "new"));
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0750u);
}

TEST(StagingWrite, ThreeTakenNamesFailWithTheTargetUnchanged) {
    TempDir t;
    const std::string target = (t.path / "plan.pelto").string();
    ASSERT_TRUE(staging_path_next_to(target, "old"));
    const std::uint64_t next = peek_staging_counter();
    for (std::uint64_t i = 0; i < 3; ++i)
        std::ofstream(staging_name(target, next + i)) << "left over";
    auto r = staging_path_next_to(target, "new");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, EEXIST);
    EXPECT_EQ(r.error().message, "no free staging name next to the file");
    EXPECT_EQ(slurp(target), "old");
    EXPECT_EQ(count_entries(t.path), 4u);
    // The counter moved on: the next write finds a free name.
    EXPECT_TRUE(staging_path_next_to(target, "new"));
    EXPECT_EQ(slurp(target), "new");
}

TEST(StagingWrite, MissingFolderFailsWithoutLeavingAnything) {
    TempDir t;
    auto r = staging_path_next_to((t.path / "missing" / "plan.pelto").string(), "x");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, ENOENT);
    EXPECT_EQ(count_entries(t.path), 0u);
}

TEST(StagingWrite, FailedRenameRemovesTheStagingFile) {
    TempDir t;
    // A non-empty folder where the file should go: the rename fails, the folder stays.
    const fs::path target = t.path / "taken";
    fs::create_directories(target / "inside");
    auto r = staging_path_next_to(target.string(), "bytes");
    ASSERT_FALSE(r);
    EXPECT_TRUE(fs::is_directory(target / "inside"));
    EXPECT_EQ(count_entries(t.path), 1u);
}

TEST(StagingWrite, AStagedFileReplacesTheTargetOnlyWhenCommitted) {
    TempDir dir;
    std::ofstream(dir.path / "plan.pelto") << "old";
    {
        auto folder = platform::open_folder(dir.path.string());
        ASSERT_TRUE(folder);
        auto staged = stage_write_at(std::move(*folder), "plan.pelto", "dropped");
        ASSERT_TRUE(staged);
        EXPECT_EQ(count_entries(dir.path), 2u);  // the target and its staging file
        EXPECT_EQ(slurp(dir.path / "plan.pelto"), "old");
    }  // dropped uncommitted
    EXPECT_EQ(count_entries(dir.path), 1u);
    EXPECT_EQ(slurp(dir.path / "plan.pelto"), "old");

    auto folder = platform::open_folder(dir.path.string());
    ASSERT_TRUE(folder);
    auto staged = stage_write_at(std::move(*folder), "plan.pelto", "new");
    ASSERT_TRUE(staged);
    ASSERT_TRUE(staged->commit());
    EXPECT_FALSE(staged->commit());  // once
    EXPECT_EQ(slurp(dir.path / "plan.pelto"), "new");
    EXPECT_EQ(count_entries(dir.path), 1u);
}

}  // namespace
}  // namespace brendosta::format
