/*
 * Exercises what replacing a file on disk relies on: telling whether a file has changed since it
 * was read, finding the file behind symbolic links, and keeping two writers apart. The tests work
 * on real files in a temporary folder, and the lock test forks a second process to have a true
 * rival. The helpers throw on failure, which ends the test that called them, so their results can
 * be used without a check.
 */
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "base/testing/temp_folder.h"
#include "platform/file_identity.h"
#include "platform/file_lock.h"

namespace brendosta::platform {
namespace {

namespace fs = std::filesystem;

void write_text(const fs::path& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

// Moves the descriptor out of the result, so the caller owns it. The lock calls below name their
// files relative to this folder.
Fd open_folder_or_die(const fs::path& path) {
    auto fd = open_folder(path.string());
    if (!fd) throw std::runtime_error(fd.error().message);
    return std::move(*fd);
}

FileIdentity identity_of(const fs::path& path) {
    auto facts = file_facts_of(path.string());
    if (!facts) throw std::runtime_error(facts.error().message);
    return facts->identity;
}

// Rewrites that a size and a modification time miss: the same bytes count put back in place with the
// old time restored (as `cp -p` and `rsync -t` do), and another file renamed over the name.
TEST(FileIdentity, TellsRewritesThatKeepSizeAndTimeApart) {
    base::testing::TempFolder dir;
    const fs::path f = dir / "plan.pelto";
    write_text(f, "first");
    const FileIdentity read = identity_of(f);
    // Two readings of an untouched file have to agree, or the differences checked below would
    // prove nothing.
    EXPECT_EQ(read, identity_of(f));

    struct stat before {};
    ASSERT_EQ(::stat(f.c_str(), &before), 0);
    // Five bytes like "first", and truncating in place keeps the inode, so neither size nor inode
    // gives this rewrite away.
    write_text(f, "other");
    // utimensat takes the access time first and the modification time second.
    const struct timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, f.c_str(), times, 0), 0);
    const FileIdentity rewritten = identity_of(f);
    EXPECT_EQ(rewritten.size, read.size);
    EXPECT_EQ(rewritten.modified_ns, read.modified_ns);
    // Size, modification time and inode are all as before, so the difference must come from
    // something else that the identity records.
    EXPECT_NE(rewritten, read);

    // Created while the old file still exists, so it can't be given that file's inode number; the
    // rename then brings its own inode to the name.
    write_text(dir / "new", "third");
    fs::rename(dir / "new", f);
    EXPECT_NE(identity_of(f).inode, read.inode);
}

TEST(FileIdentity, FinalLinkTargetFollowsLinksToTheFileAWriteMustReplace) {
    base::testing::TempFolder dir;
    fs::create_directory(dir / "sub");
    write_text(dir / "sub" / "real.pelto", "x");
    // A relative target counts from the folder that holds the link, not from the working
    // directory: this one leads to sub/real.pelto, and "dangling" below to sub/gone.pelto.
    fs::create_symlink("sub/real.pelto", dir / "rel");
    fs::create_symlink(dir / "rel", dir / "chain");
    fs::create_symlink("gone.pelto", dir / "sub" / "dangling");
    fs::create_symlink("loop-b", dir / "loop-a");
    fs::create_symlink("loop-a", dir / "loop-b");
    struct Case {
        const char* name;
        std::string want;  // empty: ELOOP
    };
    // A missing end is no error, since a write may create it: "sub/dangling" gives the absent
    // gone.pelto beside the link and "missing.pelto" gives its own path. A loop has no end to
    // give.
    const Case cases[] = {
        {"sub/real.pelto", (dir / "sub/real.pelto").string()},
        {"rel", (dir / "sub/real.pelto").string()},
        {"chain", (dir / "sub/real.pelto").string()},
        {"sub/dangling", (dir / "sub/gone.pelto").string()},
        {"missing.pelto", (dir / "missing.pelto").string()},
        {"loop-a", ""},
    };
    for (const Case& c : cases) {
        auto got = final_link_target((dir / c.name).string());
        if (c.want.empty()) {
            ASSERT_FALSE(got) << c.name;
            EXPECT_EQ(got.error().code, ELOOP) << c.name;
        } else {
            // The streamed message is evaluated only when the assertion fails, so error() isn't
            // touched on a good result.
            ASSERT_TRUE(got) << c.name << ": " << got.error().message;
            // Compares after folding "." and ".." in the text alone, so the spelling of the joined
            // path doesn't matter.
            EXPECT_EQ(fs::path(*got).lexically_normal().string(), c.want) << c.name;
        }
    }
}

// One writer at a time, across processes: a second one is refused while the lock is held (here without
// waiting), the lock file goes with its release, and one a killed holder left is taken over.
TEST(WriteLock, OneWriterAtATimeAndAKilledHolderReleasesIt) {
    base::testing::TempFolder dir;
    const Fd folder = open_folder_or_die(dir.path());
    const fs::path lock_file = dir / write_lock_name("plan.pelto");

    // The child reports through this pipe whether it got the lock.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child never leaves this block, so it can't run on into the rest of the tests. It sleeps
    // until SIGKILL, which runs no destructors: the lock is dropped by the kernel and not by
    // release().
    if (child == 0) {
        auto held = lock_for_writing_at(folder.get(), "plan.pelto", std::chrono::milliseconds(0));
        const char c = held ? 'y' : 'n';
        (void)::write(ready[1], &c, 1);
        for (;;)
            ::pause();
    }
    char c = 0;
    // Blocks until the child has tried. Without this the parent could reach the lock first and the
    // refusal below would not be tested.
    ASSERT_EQ(::read(ready[0], &c, 1), 1);
    ::close(ready[0]);
    ::close(ready[1]);
    ASSERT_EQ(c, 'y');

    auto second = lock_for_writing_at(folder.get(), "plan.pelto", std::chrono::milliseconds(0));
    ASSERT_FALSE(second);
    EXPECT_EQ(second.error().refusal, LockRefusal::held);
    // A refusal with a waiting time may come only after that time has passed, here 50 ms.
    const auto started = std::chrono::steady_clock::now();
    auto waited = lock_for_writing_at(folder.get(), "plan.pelto", std::chrono::milliseconds(50));
    EXPECT_FALSE(waited);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(50));
    // Another file of the folder has a lock of its own.
    EXPECT_TRUE(lock_for_writing_at(folder.get(), "other.pelto", std::chrono::milliseconds(0)));

    ::kill(child, SIGKILL);
    // Waiting for the child makes sure it is gone, and its descriptors with it, before the lock is
    // tried again with no waiting time.
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(fs::exists(lock_file)) << "a killed holder cannot remove its lock file";

    // The file left behind doesn't count as a lock: what matters is whether someone holds it.
    auto taken = lock_for_writing_at(folder.get(), "plan.pelto", std::chrono::milliseconds(0));
    ASSERT_TRUE(taken);
    EXPECT_TRUE(taken->held());
    // The holder's own process is refused too, so the lock also keeps two writers of one program
    // apart.
    EXPECT_FALSE(lock_for_writing_at(folder.get(), "plan.pelto", std::chrono::milliseconds(0)));
    taken->release();
    EXPECT_FALSE(fs::exists(lock_file));
    EXPECT_TRUE(lock_for_writing_at(folder.get(), "plan.pelto", std::chrono::milliseconds(0)));
}

}  // namespace
}  // namespace brendosta::platform
