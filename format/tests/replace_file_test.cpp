#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "format/staging_write.h"
#include "platform/step_hook.h"

namespace brendosta::format {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

std::vector<std::string> entries(const fs::path& dir) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir))
        out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

platform::FileIdentity identity_of(const fs::path& p) {
    return platform::file_facts_of(p.string())->identity;
}

platform::Fd folder_of(const fs::path& dir) {
    return std::move(*platform::open_folder(dir.string()));
}

// Another program's rewrites at the one moment between the staging file's write and the rename.
void cp_same_size_keeping_time(const fs::path& f, const std::string& bytes) {
    struct stat st {};
    ASSERT_EQ(::stat(f.c_str(), &st), 0);
    write_text(f, bytes);
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
}

struct HookGuard {
    explicit HookGuard(platform::StepHook hook) { platform::set_step_hook(std::move(hook)); }
    ~HookGuard() { platform::set_step_hook(nullptr); }
};

// A file replaced while the new one is staged is never written over, however it was replaced; a file
// removed meanwhile is written. Either way no staging or lock file is left.
TEST(ReplaceFile, ATargetReplacedWhileStagedIsRefusedJustBeforeTheRename) {
    struct Case {
        const char* name;
        std::function<void(const fs::path& dir, const fs::path& f)> act;
        bool written;
        std::string left;  // what the target holds after
    };
    const std::vector<Case> cases{
        {"mv over it",
         [](const fs::path& dir, const fs::path& f) {
             write_text(dir / "theirs", "THEIRS");
             fs::rename(dir / "theirs", f);
         },
         false, "THEIRS"},
        {"cp -p of the same size",
         [](const fs::path&, const fs::path& f) { cp_same_size_keeping_time(f, "OLD!"); }, false, "OLD!"},
        {"removed", [](const fs::path&, const fs::path& f) { fs::remove(f); }, true, "new document"},
        {"untouched", [](const fs::path&, const fs::path&) {}, true, "new document"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        base::testing::TempFolder dir;
        const fs::path f = dir / "plan.pelto";
        write_text(f, "old!");
        const platform::FileIdentity read = identity_of(f);
        HookGuard hook([&](std::string_view step) {
            if (step == "staged") c.act(dir.path(), f);
        });
        const platform::Fd folder = folder_of(dir.path());
        auto r = replace_file_at(folder.get(), "plan.pelto", "new document",
                                 ReplaceChecks{.unchanged_since = read});
        EXPECT_EQ(r.has_value(), c.written);
        if (!r) {
            EXPECT_EQ(write_failure_text("plan.pelto", r.error()),
                      "plan.pelto changed on disk since it was opened");
        }
        EXPECT_EQ(slurp(f), c.left);
        EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"plan.pelto"});
        if (r) {
            EXPECT_EQ(*r, identity_of(f)) << "the stamp of the written file, as the next save compares it";
        }
    }
}

// The lock is held across the whole write: another writer that comes while the staging file waits for
// its rename is refused; after it, the file is free again.
TEST(ReplaceFile, HoldsTheLockFromBeforeTheStagingFileUntilAfterTheRename) {
    base::testing::TempFolder dir;
    const fs::path f = dir / "plan.pelto";
    write_text(f, "old");
    const platform::Fd folder = folder_of(dir.path());
    std::optional<std::string> other;
    HookGuard hook([&](std::string_view step) {
        if (step != "staged" || other) return;
        ReplaceChecks quick;
        quick.lock_wait = std::chrono::milliseconds(0);
        auto second = replace_file_at(folder.get(), "plan.pelto", "second", quick);
        other = second ? std::string("wrote") : write_failure_text(f.string(), second.error());
    });
    ASSERT_TRUE(replace_file_at(folder.get(), "plan.pelto", "first", ReplaceChecks{}));
    EXPECT_EQ(other, f.string() + " is being written by another Pelto process");
    EXPECT_EQ(slurp(f), "first");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"plan.pelto"});
}

// A rename would leave the other names with the old document: such a file is refused, as a file is
// that got a second name while it was staged.
TEST(ReplaceFile, AFileWithOtherHardLinksIsRefusedAndKeptWhole) {
    for (const bool during : {false, true}) {
        SCOPED_TRACE(during ? "linked while staged" : "linked before");
        base::testing::TempFolder dir;
        const fs::path f = dir / "plan.pelto";
        write_text(f, "old");
        if (!during) fs::create_hard_link(f, dir / "other-name.pelto");
        HookGuard hook([&](std::string_view step) {
            if (during && step == "staged") fs::create_hard_link(f, dir / "other-name.pelto");
        });
        const platform::Fd folder = folder_of(dir.path());
        auto r = replace_file_at(folder.get(), "plan.pelto", "new", ReplaceChecks{});
        ASSERT_FALSE(r);
        EXPECT_EQ(
            write_failure_text(f.string(), r.error()),
            f.string() + " has other hard links: a save would part it from them, so nothing was written");
        EXPECT_EQ(slurp(f), "old");
        EXPECT_EQ(slurp(dir / "other-name.pelto"), "old");
        EXPECT_EQ(entries(dir.path()), (std::vector<std::string>{"other-name.pelto", "plan.pelto"}));
    }
}

// Staged on one thread and committed on another (an autosave): the lock goes with the staged file and
// the check is made at the commit.
TEST(ReplaceFile, AGuardedStagedFileChecksAtCommitAndReleasesTheLockWhenDropped) {
    base::testing::TempFolder dir;
    const fs::path f = dir / "plan.pelto";
    write_text(f, "old");
    const platform::FileIdentity read = identity_of(f);
    {
        auto staged = stage_write_at(folder_of(dir.path()), "plan.pelto", "new",
                                     ReplaceChecks{.unchanged_since = read});
        ASSERT_TRUE(staged);
        EXPECT_TRUE(fs::exists(dir / platform::write_lock_name("plan.pelto")));
        cp_same_size_keeping_time(f, "OLD");
        auto done = staged->commit();
        ASSERT_FALSE(done);
        EXPECT_EQ(done.error().message, kChangedOnDisk);
    }
    EXPECT_EQ(slurp(f), "OLD");
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"plan.pelto"});
    auto staged = stage_write_at(folder_of(dir.path()), "plan.pelto", "new",
                                 ReplaceChecks{.unchanged_since = identity_of(f)});
    ASSERT_TRUE(staged);
    ASSERT_TRUE(staged->commit());
    EXPECT_EQ(slurp(f), "new");
    EXPECT_EQ(staged->written(), identity_of(f));
    EXPECT_EQ(entries(dir.path()), std::vector<std::string>{"plan.pelto"});
}

}  // namespace
}  // namespace brendosta::format
