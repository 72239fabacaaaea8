/*
 * Checks how paths are judged against separate read and write roots, and that the file operations
 * resting on that judgement keep to it. Some tests hand a guard straight to check_automation_path;
 * others put one in the current-guard slot, which the reading, writing and listing calls use
 * without taking a guard argument. Roots builds the folders on disk and empties the slot when it
 * goes, so one test's guard does not reach the next. Later tests go below the path check, to the
 * root-relative write and the component walk.
 */
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "engine/file_access.h"

namespace brendosta::engine {
namespace {

namespace fs = std::filesystem;

// A scratch folder with a read root R, a write root W and an outside folder O, all canonical.
struct Roots {
    fs::path top;
    std::string r, w, o;
    SharedAccessGuard guard;

    // Results are compared as exact strings, so the temp folder is made canonical first: a link in
    // its path would make resolved paths differ from r, w and o. The process id and the object's
    // address keep the trees of parallel runs apart.
    Roots() {
        top = fs::canonical(fs::temp_directory_path()) /
              ("pelto-access-" + std::to_string(::getpid()) + "-" +
               std::to_string(reinterpret_cast<std::uintptr_t>(this)));
        fs::create_directories(top / "R" / "sub");
        fs::create_directories(top / "W");
        fs::create_directories(top / "R2");
        fs::create_directories(top / "O");
        r = (top / "R").string();
        w = (top / "W").string();
        o = (top / "O").string();
        std::ofstream(top / "R" / "a.txt") << "read me";
        std::ofstream(top / "W" / "b.txt") << "write me";
        std::ofstream(top / "O" / "secret.txt") << "secret";
        // The first list holds the read roots, the second the write roots; O and R2 are in
        // neither.
        guard = std::make_shared<const AccessGuard>(AccessGuard{{r}, {w}});
    }
    // The slot is emptied before the tree is deleted, so no guard stays installed for folders that
    // are gone.
    ~Roots() {
        install_access_guard(nullptr);
        fs::remove_all(top);
    }
};

// Returns the refusal text for exact comparison. A path that passes records a non-fatal failure
// showing what it resolved to and yields an empty string, so the caller's comparison fails as
// well.
std::string refusal(const AccessGuard& g, const std::string& path, AccessMode mode) {
    auto c = check_automation_path(g, path, mode);
    EXPECT_FALSE(c) << path << " passed as " << (c ? *c : "");
    return c ? std::string() : c.error();
}

TEST(FileAccess, ModesAndRoots) {
    Roots t;
    const std::string in_w = t.w + "/b.txt", in_r = t.r + "/a.txt";
    // A write root also grants reading, so b.txt passes in both modes, while a.txt under the read
    // root may only be read.
    EXPECT_EQ(*check_automation_path(*t.guard, in_w, AccessMode::read), in_w);
    EXPECT_EQ(*check_automation_path(*t.guard, in_w, AccessMode::write), in_w);
    EXPECT_EQ(*check_automation_path(*t.guard, in_r, AccessMode::read), in_r);
    EXPECT_EQ(refusal(*t.guard, in_r, AccessMode::write),
              "automation path rejected: " + in_r + " is outside the folders that may be written: " + t.w);
    EXPECT_EQ(refusal(*t.guard, t.o + "/secret.txt", AccessMode::read),
              "automation path rejected: " + t.o +
                  "/secret.txt is outside the folders that may be read: " + t.r + ", " + t.w);

    // With no write root at all there are no folders to list, so the message has its own wording
    // and ends with the path.
    const AccessGuard read_only{{t.r}, {}};
    EXPECT_EQ(refusal(read_only, in_r, AccessMode::write),
              "automation path rejected: no folder may be written (no root for it was given): " + in_r);
    // An empty path is refused as outside the roots; the two spaces in the text are where the path
    // would stand.
    EXPECT_EQ(refusal(*t.guard, "", AccessMode::write),
              "automation path rejected:  is outside the folders that may be written: " + t.w);
}

TEST(FileAccess, RootsAreComparedByComponents) {
    Roots t;
    EXPECT_EQ(*check_automation_path(*t.guard, t.r, AccessMode::read), t.r);
    // R2 starts with the same characters as R, so a plain string prefix test would let it in.
    EXPECT_FALSE(check_automation_path(*t.guard, (t.top / "R2").string(), AccessMode::read));
    // "..", "." and links are resolved before the test.
    EXPECT_EQ(*check_automation_path(*t.guard, t.r + "/sub/../a.txt", AccessMode::read), t.r + "/a.txt");
    EXPECT_FALSE(check_automation_path(*t.guard, t.r + "/../O/secret.txt", AccessMode::read));
    // The link lies inside R but leads to O, so the path is judged by where it ends, not by how it
    // is spelled.
    fs::create_symlink(t.o, t.top / "R" / "out");
    EXPECT_FALSE(check_automation_path(*t.guard, t.r + "/out/secret.txt", AccessMode::read));
}

TEST(FileAccess, MissingLevelsAreAppendedToTheCanonicalFolder) {
    Roots t;
    fs::create_symlink(t.w, t.top / "R" / "to-w");
    // The link resolves to W before the missing name is appended, so a path spelled under the read
    // root may still be written.
    EXPECT_EQ(*check_automation_path(*t.guard, t.r + "/to-w/new.txt", AccessMode::write), t.w + "/new.txt");
    // Neither x nor y exists: the canonical part stops at W and the three remaining names are
    // added to it.
    EXPECT_EQ(*check_automation_path(*t.guard, t.w + "/x/y/z.txt", AccessMode::write), t.w + "/x/y/z.txt");
}

TEST(FileAccess, DeviceAndStreamNames) {
    Roots t;
    // Case and extension do not matter. The bytes c2 b2 are a superscript two in UTF-8, which
    // counts as a port digit, and the space before the dot does not hide the name. In a:b the
    // colon alone is enough.
    for (std::string name : {"nul", "con.txt", "Com1.log", "lpt\xc2\xb2 .txt", "conout$", "a:b"}) {
        EXPECT_EQ(refusal(*t.guard, t.w + "/" + name, AccessMode::write),
                  "automation path rejected: " + t.w + "/" + name + ": `" + name +
                      "` is a device or stream name, not a file")
            << name;
    }
    // Near misses: COM10 has two digits, console runs on after con, lpt has no digit, and com0x
    // has a letter after its digit.
    for (std::string name : {"COM10", "console", "lpt.txt", "com0x"})
        EXPECT_TRUE(check_automation_path(*t.guard, t.w + "/" + name, AccessMode::write)) << name;
    // An entry that exists is never judged by these rules.
    std::ofstream(t.w + "/aux") << "";
    EXPECT_TRUE(check_automation_path(*t.guard, t.w + "/aux", AccessMode::write));
}

// A link that leads nowhere stands for the file it names (a write creates it): allowed where that file
// lies inside the roots, refused like any path outside where it does not.
TEST(FileAccess, DanglingLinkStandsForTheFileItNames) {
    Roots t;
    // The target would be created beside W, not in it, so the write is refused although the link
    // itself lies in W. The message names the link as it was given, not its target.
    fs::create_symlink(t.top / "nowhere", t.top / "W" / "dangling");
    fs::create_symlink(t.top / "nowhere", t.top / "O" / "dangling");
    // A relative target is taken from the link's own folder, so this one stands for W/new.pelto.
    fs::create_symlink("new.pelto", t.top / "W" / "inside");
    EXPECT_EQ(
        refusal(*t.guard, t.w + "/dangling", AccessMode::write),
        "automation path rejected: " + t.w + "/dangling is outside the folders that may be written: " + t.w);
    EXPECT_EQ(
        refusal(*t.guard, t.o + "/dangling", AccessMode::write),
        "automation path rejected: " + t.o + "/dangling is outside the folders that may be written: " + t.w);
    EXPECT_EQ(check_automation_path(*t.guard, t.w + "/inside", AccessMode::write), t.w + "/new.pelto");
}

TEST(FileAccess, WithoutAGuardPathsPassUnchanged) {
    install_access_guard(nullptr);
    // The relative path is not even made absolute when no guard is in the slot.
    EXPECT_EQ(*check_path_access("relative/x.txt", AccessMode::write), "relative/x.txt");
}

TEST(FileAccess, SlotNestsAndSurvivesFailures) {
    Roots t;
    auto inner = std::make_shared<const AccessGuard>(AccessGuard{{t.o}, {}});
    with_access_guard(t.guard, [&] {
        EXPECT_EQ(current_access_guard(), t.guard);
        // The inner guard replaces the outer one while its callback runs, and the exception must
        // both reach the caller and put the outer guard back.
        EXPECT_THROW(with_access_guard(inner,
                                       [&]() -> int {
                                           EXPECT_EQ(current_access_guard(), inner);
                                           throw std::runtime_error("aborted");
                                       }),
                     std::runtime_error);
        EXPECT_EQ(current_access_guard(), t.guard);
        // A null guard means no change for the nested call; it does not lift the outer guard.
        with_access_guard(nullptr, [&] { EXPECT_EQ(current_access_guard(), t.guard); });
        auto refused = check_path_access(t.o + "/secret.txt", AccessMode::read);
        // ASSERT_FALSE returns from the lambda only, so the slot checks after it still run.
        ASSERT_FALSE(refused);
        EXPECT_TRUE(refused.error().is<Message>());
    });
    EXPECT_EQ(current_access_guard(), nullptr);
    // Each swap hands back the guard that was in the slot before, which lets a caller restore it
    // later.
    EXPECT_EQ(swap_access_guard(t.guard), nullptr);
    EXPECT_EQ(swap_access_guard(nullptr), t.guard);
}

TEST(FileAccess, LimitedReads) {
    Roots t;
    install_access_guard(t.guard);
    const std::string file = t.r + "/a.txt";  // 7 bytes
    // The limit is inclusive: 7 bytes pass at 7 and fail at 6.
    EXPECT_EQ(*read_file_limited(file, 7), "read me");
    auto over = read_file_limited(file, 6);
    ASSERT_FALSE(over);
    EXPECT_EQ(over.error().text(), file + ": not a file of at most 6 bytes");
    auto folder = read_file_limited(t.r + "/sub", 1000);
    ASSERT_FALSE(folder);
    EXPECT_EQ(folder.error().text(), t.r + "/sub is a folder");
    auto missing = read_file_checked(t.r + "/none.txt");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().text(), t.r + "/none.txt: No such file or directory");
}

TEST(FileAccess, GuardedWritesFoldersAndListings) {
    Roots t;
    install_access_guard(t.guard);
    // Both missing levels, deep and er, are made in one call.
    ASSERT_TRUE(create_folder_checked(t.w + "/deep/er"));
    ASSERT_TRUE(write_file_checked(t.w + "/deep/er/out.txt", "bytes"));
    EXPECT_EQ(*read_file_checked(t.w + "/deep/er/out.txt"), "bytes");
    EXPECT_TRUE(path_exists_checked(t.w + "/deep/er/out.txt"));
    // The file does exist; a path the guard refuses is reported as absent.
    EXPECT_FALSE(path_exists_checked(t.o + "/secret.txt"));
    auto listed = read_dir_checked(t.w + "/deep/er");
    ASSERT_TRUE(listed);
    EXPECT_EQ(*listed, (std::vector<std::string>{t.w + "/deep/er/out.txt"}));
    auto refused = write_file_checked(t.r + "/a.txt", "no");
    ASSERT_FALSE(refused);
    // Searching backwards from position 0 can only match at the start, so this tests the prefix.
    EXPECT_EQ(refused.error().text().rfind("automation path rejected: ", 0), 0u);
}

// A file made while it is written: the maker's bytes replace the file once it is done; a maker that fails
// part way, or a path the guard refuses, leaves the old file and no staging file, with the maker's error
// or the refusal.
TEST(FileAccess, StreamedWritesReplaceTheFileOnlyWhenTheMakerSucceeds) {
    Roots t;
    install_access_guard(t.guard);
    const std::string target = t.w + "/b.txt";
    // Counts the entries in W. Only b.txt belongs there, so a staging file left behind would make
    // it 2.
    auto count = [&] { return std::distance(fs::directory_iterator(t.w), fs::directory_iterator()); };
    // Builds a maker that sends 300 chunks of 1000 bytes and only then reports the error, if one
    // is given. The failing case therefore ends with bytes already handed over, not before the
    // first write.
    const auto make_then = [](std::optional<std::string> error) {
        return [error](const FileSink& sink) -> tl::expected<void, std::string> {
            for (int i = 0; i < 300; ++i)
                if (!sink(std::string(1000, char('a' + i % 26))))
                    return tl::unexpected(std::string("stopped"));
            if (error) return tl::unexpected(*error);
            return {};
        };
    };
    auto failed = write_file_streamed_checked(target, make_then("PNG encoding failed: no"));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().text(), "PNG encoding failed: no");
    EXPECT_EQ(*read_file_checked(target), "write me");
    EXPECT_EQ(count(), 1);

    auto refused = write_file_streamed_checked(t.r + "/a.txt", make_then(std::nullopt));
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().text().rfind("automation path rejected: ", 0), 0u);
    EXPECT_EQ(*read_file_checked(t.r + "/a.txt"), "read me");

    ASSERT_TRUE(write_file_streamed_checked(target, make_then(std::nullopt)));
    const std::string got = *read_file_checked(target);
    ASSERT_EQ(got.size(), 300000u);
    EXPECT_EQ(got.substr(0, 2), "aa");
    // The last chunk has i = 299, and 299 % 26 is 13, which gives the letter n.
    EXPECT_EQ(got.substr(299999), "n");
    EXPECT_EQ(count(), 1);
}

TEST(FileAccess, ALinkSwappedInAfterTheCheckCannotEscape) {
    Roots t;
    fs::create_directories(t.top / "W" / "sub");
    install_access_guard(t.guard);
    // The check yields the root along with the resolved path, so the write can be made relative to
    // that root instead of trusting the whole path again.
    auto checked = check_path_with_root(t.w + "/sub/secret.txt", AccessMode::write);
    ASSERT_TRUE(checked);
    // Between the check and the write, the folder becomes a link to the outside.
    fs::remove(t.top / "W" / "sub");
    fs::create_symlink(t.o, t.top / "W" / "sub");
    // The resolved text still reads as a path below W. Only resolving it afresh beneath the root
    // while opening can notice that sub now leads to O.
    auto written = write_below_root(checked->root, checked->resolved, "overwritten");
    ASSERT_FALSE(written);
    // Read with a plain stream, since the guard would refuse a path in O.
    std::ifstream in(t.top / "O" / "secret.txt");
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "secret");
}

TEST(FileAccess, RootArguments) {
    Roots t;
    // The roots are stored in canonical form, so W/../W comes back as W.
    auto ok = parse_automation_roots_args({t.r}, {t.w + "/../W"});
    ASSERT_TRUE(ok);
    EXPECT_EQ(ok->write_roots, (std::vector<std::string>{t.w}));
    auto missing = parse_automation_roots_args({t.r + "/none"}, {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), "--automation-read-root " + t.r + "/none: No such file or directory");
    auto file = parse_automation_roots_args({}, {t.r + "/a.txt"});
    ASSERT_FALSE(file);
    EXPECT_EQ(file.error(), "--automation-write-root " + t.r + "/a.txt: not a folder");
}

// A NUL cuts a path where the system reads it: "..\0x" was checked as a name and opened as "..".
TEST(FileAccess, PathsHoldingANulAreRefused) {
    Roots t;
    // The explicit length of 12 keeps the bytes after the NUL; without it the string would end at
    // the two dots.
    const std::string escaping = t.w + std::string("/..\0x/O/made", 12);
    // The message shows the path only up to the NUL, hence the bare /.. at its end.
    for (AccessMode mode : {AccessMode::read, AccessMode::write})
        EXPECT_EQ(refusal(*t.guard, escaping, mode),
                  "automation path rejected: " + t.w + "/..: a path can't hold a NUL byte");
    install_access_guard(t.guard);
    EXPECT_FALSE(create_folder_checked(escaping));
    EXPECT_FALSE(fs::exists(t.top / "O" / "made"));
    EXPECT_FALSE(write_file_checked(t.w + std::string("/a\0b", 4), "bytes"));
    // A path cut at the NUL would have created a file called a.
    EXPECT_FALSE(fs::exists(t.top / "W" / "a"));
}

// Calls the walk directly, so it is tested even where the kernel offers openat2. A NUL gives
// EINVAL, even as the last byte, while a plain .. gives EXDEV, the code openat2 uses for leaving
// the folder.
TEST(FileAccess, TheWalkWithoutOpenat2RefusesANulAndDotDot) {
    Roots t;
    auto w = platform::open_folder(t.w);
    ASSERT_TRUE(w);
    for (std::string_view rel : {std::string_view("..\0x", 4), std::string_view("..\0", 3)}) {
        auto opened = platform::open_beneath_by_walk(w->get(), rel, O_RDONLY | O_DIRECTORY);
        ASSERT_FALSE(opened) << "the walk opened " << rel.size() << " bytes";
        EXPECT_EQ(opened.error().code, EINVAL);
    }
    auto up = platform::open_beneath_by_walk(w->get(), "..", O_RDONLY | O_DIRECTORY);
    ASSERT_FALSE(up);
    EXPECT_EQ(up.error().code, EXDEV);
    EXPECT_TRUE(platform::open_beneath_by_walk(w->get(), ".", O_RDONLY | O_DIRECTORY));
}

TEST(DisplayPath, VerbatimPrefixesAndBadBytes) {
    // The verbatim prefix is dropped only when complete, and only an upper-case UNC turns into a
    // leading double backslash; lower-case unc is kept as an ordinary name. An invalid UTF-8 byte
    // becomes U+FFFD. The literals are split before b because a hex escape would otherwise take it
    // as another digit.
    const std::pair<std::string, std::string> cases[] = {
        {"", ""},
        {"\\\\?", "\\\\?"},
        {"\\\\?\\UNC\\srv\\share", "\\\\srv\\share"},
        {"\\\\?\\C:\\x", "C:\\x"},
        {"\\\\?\\unc\\srv", "unc\\srv"},
        {"C:\\x", "C:\\x"},
        {"\\\\srv\\share", "\\\\srv\\share"},
        {"/tmp/a\xff"
         "b",
         "/tmp/a\uFFFD"
         "b"},
    };
    for (const auto& [path, shown] : cases)
        EXPECT_EQ(display_path(path), shown) << path;
}

}  // namespace
}  // namespace brendosta::engine
