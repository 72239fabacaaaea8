/*
 * Checks that a file is replaced through a staging file beside it, so that the target holds either
 * the old bytes or all of the new ones. Three ways in are covered: a single call that writes and
 * renames, a staged file that waits for its commit, and a writer that takes the bytes in pieces.
 * Most tests count the folder's entries afterwards, since a staging file left behind shows up as
 * one too many. The last ones kill real processes to get leftovers and check which of them the
 * next write clears away.
 */
#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "base/tests/file_size_limit.h"
#include "format/staging_write.h"

namespace brendosta::format {
namespace {

namespace fs = std::filesystem;

// Makes a folder for one test and removes it with all its content at the end. The process number
// and the object's address are both in the name, so tests that run at the same time don't share a
// folder.
struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() / ("pelto-staging-" + std::to_string(::getpid()) + "-" +
                                            std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};

// Gives an empty string for a file that can't be opened, so an empty result alone doesn't prove
// that the file is there.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Counts the direct entries only; a folder counts as one, whatever is in it.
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
    // Tells an empty file from a missing one, which slurp reads alike.
    EXPECT_TRUE(fs::exists(target));
    EXPECT_EQ(count_entries(t.path), 1u);
}

TEST(StagingWrite, KeepsTheModeOfTheReplacedFile) {
    TempDir t;
    const std::string target = (t.path / "script.sh").string();
    ASSERT_TRUE(staging_path_next_to(target, "old"));
    // The staging file is a new file with a mode of its own, so the old mode has to be carried
    // over before the rename or a script would lose its execute bits.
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
    // The names follow from a counter, so looking at its next value tells which three names the
    // coming write will try. All three are taken beforehand.
    const std::uint64_t next = peek_staging_counter();
    for (std::uint64_t i = 0; i < 3; ++i)
        std::ofstream(staging_name(target, next + i)) << "left over";
    auto r = staging_path_next_to(target, "new");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().code, EEXIST);
    EXPECT_EQ(r.error().message, "no free staging name next to the file");
    EXPECT_EQ(slurp(target), "old");
    // The target and the three files that were in the way: a write that gives up doesn't remove
    // files it didn't make.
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
    // The folder that was in the way is the one entry left.
    EXPECT_EQ(count_entries(t.path), 1u);
}

TEST(StagingWrite, AStagedFileReplacesTheTargetOnlyWhenCommitted) {
    TempDir dir;
    std::ofstream(dir.path / "plan.pelto") << "old";
    {
        auto folder = platform::open_folder(dir.path.string());
        ASSERT_TRUE(folder);
        // The open folder is moved into the staged file, which is why the second half of the test
        // has to open it again.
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

// Many small pieces and a few larger than the writer gathers at once make one file, which replaces the
// target only at commit; dropped before it, the old file stays and no staging file is left.
TEST(StagingWrite, AWriterReplacesTheTargetWithItsPiecesOnlyWhenCommitted) {
    TempDir dir;
    std::ofstream(dir.path / "image.png") << "old";
    std::string whole;
    // Pieces of uneven content, so that a lost, doubled or swapped part changes the result: every
    // seventh number is followed by 0, 700 or 1400 letters, the others by a comma. For example 7
    // gets 700 and 14 gets 1400.
    for (int i = 0; i < 5000; ++i)
        whole += std::to_string(i) + (i % 7 == 0 ? std::string(700 * (i % 3), 'x') : ",");
    whole += std::string(std::size_t{600} << 10, 'y');  // one piece past the gathered size
    {
        auto folder = platform::open_folder(dir.path.string());
        ASSERT_TRUE(folder);
        auto writer = open_staging_writer_at(std::move(*folder), "image.png");
        ASSERT_TRUE(writer);
        // Half of the bytes in a single call, enough to be on disk already when the writer is
        // dropped.
        ASSERT_TRUE(writer->write(std::string_view(whole).substr(0, whole.size() / 2)));
        EXPECT_EQ(count_entries(dir.path), 2u);
        EXPECT_EQ(slurp(dir.path / "image.png"), "old");
    }
    EXPECT_EQ(count_entries(dir.path), 1u);
    EXPECT_EQ(slurp(dir.path / "image.png"), "old");

    // The mode is set between the two writers to check that this path keeps it too.
    ASSERT_EQ(::chmod((dir.path / "image.png").c_str(), 0640), 0);
    auto folder = platform::open_folder(dir.path.string());
    ASSERT_TRUE(folder);
    auto writer = open_staging_writer_at(std::move(*folder), "image.png");
    ASSERT_TRUE(writer);
    for (std::size_t at = 0; at < whole.size();) {
        // The offset runs 0, 5, 4098, 4103, so pieces of 5 and 4093 bytes take turns and their
        // edges fall at odd places. The last one is cut to what is left.
        const std::size_t n = std::min<std::size_t>(whole.size() - at, at % 3 == 0 ? 5 : 4093);
        ASSERT_TRUE(writer->write(std::string_view(whole).substr(at, n)));
        at += n;
    }
    EXPECT_EQ(slurp(dir.path / "image.png"), "old");
    ASSERT_TRUE(writer->commit());
    EXPECT_FALSE(writer->commit());  // once
    EXPECT_FALSE(writer->write("more"));
    // Compared inside EXPECT_TRUE so that a failure doesn't print the whole content twice.
    EXPECT_TRUE(slurp(dir.path / "image.png") == whole);
    EXPECT_EQ(count_entries(dir.path), 1u);
    struct stat st {};
    ASSERT_EQ(::stat((dir.path / "image.png").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// A write the system refuses part way (here the file size limit) removes the staging file at once;
// every later call answers the same error, and the old file stays whole.
TEST(StagingWrite, AWriterWhoseWriteFailsLeavesTheOldFileAndNoStagingFile) {
    TempDir dir;
    std::ofstream(dir.path / "image.png") << "old";
    // The body reports through its return value: 0 when all went well, 11 to 16 for the step that
    // didn't, so the status names the place.
    const int status = brendosta::testing::status_with_file_size_limit(1 << 20, [&] {
        auto folder = platform::open_folder(dir.path.string());
        if (!folder) return 11;
        auto writer = open_staging_writer_at(std::move(*folder), "image.png");
        if (!writer) return 12;
        // Up to 64 pieces of 64 KiB make 4 MiB against a limit of 1 MiB, so the failure has to
        // come within the loop even if the writer holds some bytes back.
        const std::string piece(64 << 10, 'z');
        std::optional<platform::OsError> failed;
        for (int i = 0; i < 64 && !failed; ++i)
            if (auto w = writer->write(piece); !w) failed = w.error();
        if (!failed || failed->code != EFBIG) return 13;
        if (count_entries(dir.path) != 1) return 14;  // gone before the writer is
        // This byte would be small enough to be gathered without a system call, so the error has
        // to be one that the writer remembers.
        auto again = writer->write("x");
        if (again || again.error().code != EFBIG) return 15;
        auto committed = writer->commit();
        if (committed || committed.error().code != EFBIG) return 16;
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(slurp(dir.path / "image.png"), "old");
    EXPECT_EQ(count_entries(dir.path), 1u);
}

TEST(StagingWrite, TheOwnerOfAStagingNameIsReadFromItsNumbers) {
    struct Case {
        std::string_view name;
        std::optional<int> pid;
    };
    // A name counts when a process number above zero and a counter, both plain digits, follow the
    // mark. Anything else has no owner, and a sweep must not take it for a leftover.
    const Case cases[] = {
        {"a.pelto.tmp-brendosta-41-0", 41},
        {"a.pelto.tmp-brendosta-41-17", 41},
        {"a.pelto.tmp-brendosta-41-", std::nullopt},
        {"a.pelto.tmp-brendosta--3", std::nullopt},
        {"a.pelto.tmp-brendosta-4x-3", std::nullopt},
        {"a.pelto.tmp-brendosta-0-3", std::nullopt},
        {"a.pelto.tmp-brendosta-1234567890-3", std::nullopt},  // more digits than a process number has
        {"a.pelto", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(staging_owner(c.name), c.pid) << c.name;
}

// A process whose staging file outlives it: it stops inside the write, and is killed.
pid_t killed_writer(const std::string& folder, const std::string& name) {
    const pid_t child = ::fork();
    // The child leaves by _exit on every path, so it doesn't run the test program's exit handlers
    // or the remaining tests a second time.
    if (child == 0) {
        auto fd = platform::open_folder(folder);
        if (!fd) ::_exit(2);
        // The result stays in scope while the child is stopped, so its destructor hasn't removed
        // the staging file when the kill comes.
        auto staged = stage_write_at(std::move(*fd), name, std::string(1 << 20, 'x'));
        ::raise(SIGSTOP);
        ::_exit(staged ? 0 : 3);
    }
    int status = 0;
    // WUNTRACED lets the wait return when the child stops, not just when it ends. By then the
    // staging file is written, so the kill can't come too early.
    EXPECT_EQ(::waitpid(child, &status, WUNTRACED), child);
    EXPECT_TRUE(WIFSTOPPED(status));
    ::kill(child, SIGKILL);
    // The second wait collects the dead child. Until then its number would still belong to a
    // process, and the sweep could take the owner for alive.
    EXPECT_EQ(::waitpid(child, &status, 0), child);
    return child;
}

bool left_by(const fs::path& folder, pid_t pid) {
    for (const auto& e : fs::directory_iterator(folder))
        if (staging_owner(e.path().filename().string()) == pid) return true;
    return false;
}

TEST(StagingWrite, LeftoversOfKilledWritersGoAtTheNextWriteIntoTheFolder) {
    TempDir t;
    const std::string target = (t.path / "plan.pelto").string();
    forget_staging_sweeps();  // an earlier test's folder may have had this one's inode
    const pid_t dead = killed_writer(t.path.string(), "other.pelto");
    ASSERT_EQ(count_entries(t.path), 1u);  // what SIGKILL left
    // A number taken by another program since, and one of a live writer of ours (this process).
    const pid_t sleeper = ::fork();
    if (sleeper == 0) {
        ::execlp("sleep", "sleep", "30", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    // Waits up to a second, 200 times 5 ms, until the child has become sleep. Before that it still
    // bears the name of this test program and would pass for a live writer.
    for (int i = 0; i < 200 &&
                    [&] {
                        std::ifstream comm("/proc/" + std::to_string(sleeper) + "/comm");
                        std::string name;
                        std::getline(comm, name);
                        return name != "sleep";
                    }();
         ++i)
        ::usleep(5000);
    const std::string reused = target + ".tmp-brendosta-" + std::to_string(sleeper) + "-0";
    // The high counter value keeps this name away from the ones that the writes below will use.
    const std::string live = staging_name(target, 999999);
    std::ofstream(reused) << "left";
    std::ofstream(live) << "being written";

    ASSERT_TRUE(staging_path_next_to(target, "new"));
    ::kill(sleeper, SIGKILL);
    ::waitpid(sleeper, nullptr, 0);
    EXPECT_EQ(slurp(target), "new");
    EXPECT_FALSE(left_by(t.path, dead));  // another target's, in the same folder
    // Its process number is in use, but by a program that isn't ours, so the file goes; a check
    // for a living process alone would keep it.
    EXPECT_FALSE(fs::exists(reused));
    EXPECT_TRUE(fs::exists(live));
    // The folder was swept just now: a leftover made since waits for a later sweep.
    const pid_t dead_later = killed_writer(t.path.string(), "plan.pelto");
    ASSERT_TRUE(staging_path_next_to(target, "newer"));
    EXPECT_TRUE(left_by(t.path, dead_later));
    // Called directly, the sweep runs without waiting, and removes one file: the live one is still
    // in the folder and is passed over. The opened folder is a temporary that lasts to the end of
    // the statement, so its descriptor is valid during the call.
    EXPECT_EQ(remove_staging_leftovers_at(platform::open_folder(t.path.string())->get()), 1u);
    EXPECT_FALSE(left_by(t.path, dead_later));
}

}  // namespace
}  // namespace brendosta::format
