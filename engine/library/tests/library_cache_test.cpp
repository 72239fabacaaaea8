/*
 * Checks when the library cache reuses a read, when it goes back to the file, and what it answers
 * on failure. The files are real ones in a folder per test, with modification times set by hand
 * because a file's time and age decide whether a read can be reused. Two ways in are covered:
 * `load_library`, which answers at once, and the timed pass, which lists files, reads them and
 * then stores the results. Server links never touch the disk and answer from what was stored for
 * them.
 */
#include "engine/library/library_cache.h"

#include <filesystem>
#include <fstream>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "engine/new_file.h"
#include "format/archive_entries.h"
#include "format/native_archive.h"
#include "format/staging_write.h"
#include "platform/file_times.h"

namespace brendosta::engine {
namespace {

namespace fs = std::filesystem;

// Named after the process and the running test, so test processes running side by side don't share
// a folder. It must be created inside a running test, as there is no current test info outside
// one. Leftovers under the same name are cleared first.
struct TempFolder {
    fs::path path;
    TempFolder() {
        path = fs::temp_directory_path() / ("pelto-libcache-" + std::to_string(::getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempFolder() { fs::remove_all(path); }
};

void write_bytes(const fs::path& p, const std::string& bytes) {
    // The stream is a temporary, so the file is flushed and closed before the function returns and
    // a time set afterwards isn't overwritten by a late write.
    std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
}

// Sets the file's modification time, keeping its size.
void set_mtime(const fs::path& p, std::int64_t seconds) {
    // The first entry is the access time and the second the modification time; both are given
    // whole seconds.
    struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
}

// Packs a document that carries a published library. The version is the one thing callers vary,
// which lets a test tell from the cache which file was read.
std::string library_file_bytes(std::uint64_t version = 0) {
    model::Document doc = new_file_document(std::string("Main"));
    model::PublishedLibrary pub;
    pub.manifest.id = "lib-1";
    pub.manifest.name = "Kit";
    pub.manifest.version = version;
    pub.document = std::make_shared<const model::Document>(new_file_document(std::string("Kit")));
    doc.published_library = std::make_shared<const model::PublishedLibrary>(pub);
    auto bytes = format::write_native_document(doc, std::nullopt);
    // A fatal assertion can't be used in a function that returns a value, so a failed write is
    // recorded here and yields an empty string.
    EXPECT_TRUE(bytes);
    return bytes ? *bytes : std::string();
}

TEST(LibraryCache, FileTimes) {
    // The results count steps of 100 ns from a zero point 11644473600 seconds before the Unix
    // epoch, which makes the epoch itself 11644473600 × 10,000,000.
    EXPECT_EQ(platform::file_time_from_unix(0, 0), 116444736000000000ull);
    // One second adds 10,000,000 steps and 250 ns add 2; the remaining 50 ns are dropped, not
    // rounded.
    EXPECT_EQ(platform::file_time_from_unix(1, 250), 116444736010000002ull);
    EXPECT_EQ(platform::file_time_from_unix(0, 999999999), 116444736009999999ull);
    EXPECT_EQ(platform::file_time_from_unix(-11644473600, 0), 0u);
    // A time before the zero point is held at 0 instead of wrapping round to a huge unsigned
    // number.
    EXPECT_EQ(platform::file_time_from_unix(-11644473601, 0), 0u);
    EXPECT_GT(platform::file_time_now(), platform::file_time_from_unix(1700000000, 0));
}

TEST(LibraryCache, ReusesOnlyFilesUnchangedSinceWellBeforeTheRead) {
    TempFolder dir;
    const fs::path file = dir.path / "kit.pelto";
    const std::string lib = library_file_bytes();
    // As long as the real library, so the size can't give the swap away.
    const std::string garbage(lib.size(), 'x');
    const std::string path = file.string();
    LibraryCache cache;

    // Changed a minute ago: the first read is kept and trusted.
    write_bytes(file, lib);
    const std::int64_t old = ::time(nullptr) - 60;
    set_mtime(file, old);
    auto first = load_library(cache, path, kLibraryFileLimit);
    ASSERT_TRUE(first) << first.error().text();
    EXPECT_EQ((*first)->manifest.name, "Kit");
    write_bytes(file, garbage);  // same size, same time: not looked at
    set_mtime(file, old);
    auto again = load_library(cache, path, kLibraryFileLimit);
    ASSERT_TRUE(again);
    // Compares shared pointers: the very same library object comes back, not an equal one read
    // anew.
    EXPECT_EQ(*again, *first);
    // One second earlier, not later: a file put back from an older copy must be noticed too, so a
    // test for "newer" wouldn't do.
    set_mtime(file, old - 1);  // another time stamp: read again
    auto changed = load_library(cache, path, kLibraryFileLimit);
    // A direct load reports the broken file instead of falling back on the library it read before.
    // The timed pass behaves differently and keeps the earlier one.
    ASSERT_FALSE(changed);
    EXPECT_TRUE(changed.error().text().starts_with(path + ": ")) << changed.error().text();

    // Saved just now: every load reads the file, even with size and time unchanged.
    write_bytes(file, lib);
    auto fresh = load_library(cache, path, kLibraryFileLimit);
    ASSERT_TRUE(fresh);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    write_bytes(file, garbage);
    // Puts back the exact time, nanoseconds included. Size and time then both match the first
    // read, so only the file's recent change can make the cache read it again.
    struct timespec keep[2] = {st.st_mtim, st.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, file.c_str(), keep, 0), 0);
    EXPECT_FALSE(load_library(cache, path, kLibraryFileLimit));
}

TEST(LibraryCache, FileErrors) {
    TempFolder dir;
    LibraryCache cache;
    const std::string missing = (dir.path / "none.pelto").string();
    auto gone = load_library(cache, missing, kLibraryFileLimit);
    ASSERT_FALSE(gone);
    EXPECT_TRUE(gone.error().text().starts_with(missing + ": "));
    // A folder exists but can't be read as a library, and gets its own message rather than the one
    // for a missing path.
    EXPECT_EQ(load_library(cache, dir.path.string(), kLibraryFileLimit).error().text(),
              dir.path.string() + " is not a file");

    const fs::path plain = dir.path / "plain.pelto";
    // A sound document, but without a published library, so the failure comes from its content and
    // not from reading it.
    auto bytes = format::write_native_document(new_file_document(std::string("P")), std::nullopt);
    ASSERT_TRUE(bytes);
    write_bytes(plain, *bytes);
    EXPECT_EQ(load_library(cache, plain.string(), kLibraryFileLimit).error().text(),
              plain.string() +
                  " has no published library: open it and publish it first (Libraries ▸ Publish library…)");

    // 2 GiB (sparse): refused by its size without being read, and not cached.
    const fs::path huge = dir.path / "huge.pelto";
    write_bytes(huge, "");
    // Growing the file by resizing writes no data, so the test needn't fill 2 GiB to pass the 1024
    // MB limit.
    fs::resize_file(huge, 2ull << 30);
    const std::size_t before = cache.entries.size();
    EXPECT_EQ(load_library(cache, huge.string(), kLibraryFileLimit).error().text(),
              huge.string() + " is too large to use as a library (the limit is 1024 MB)");
    EXPECT_EQ(cache.entries.size(), before);
}

TEST(LibraryCache, ServerLinks) {
    LibraryCache cache;
    EXPECT_TRUE(is_server_link("  WSS://host/lib"));
    EXPECT_TRUE(is_server_link("pelto://join?host=a"));
    EXPECT_FALSE(is_server_link("/home/u/ws://x"));
    // A load never fetches by itself; until an answer is stored for the link it can only say so.
    EXPECT_EQ(load_library(cache, "wss://srv/lib", kLibraryFileLimit).error().text(),
              "the library hasn't been fetched from its server yet");
    auto lib = std::make_shared<const model::PublishedLibrary>();
    cache_fetched_library(cache, "wss://srv/lib", lib);
    EXPECT_EQ(*load_library(cache, "wss://srv/lib", kLibraryFileLimit), lib);
    EXPECT_FALSE(load_library(cache, "wss://SRV/lib", kLibraryFileLimit));  // byte for byte
    // A failed fetch is stored as well, and later loads return its text as their error.
    cache_fetched_library(cache, "wss://srv/broken", std::string("server: no such library"));
    EXPECT_EQ(load_library(cache, "wss://srv/broken", kLibraryFileLimit).error().text(),
              "server: no such library");

    // 256 entries: refreshing one keeps them all; a new text drops the one read or stored longest ago.
    for (int i = 2; i < 256; ++i)
        cache_fetched_library(cache, "wss://srv/" + std::to_string(i), lib);
    // The two links above and the numbers 2 to 255 make 2 + 254 = 256. The failed load of the
    // "SRV" spelling therefore left no entry behind.
    ASSERT_EQ(cache.entries.size(), 256u);
    cache_fetched_library(cache, "wss://srv/2", lib);
    EXPECT_EQ(cache.entries.size(), 256u);
    // Reading counts as use. This moves "lib" ahead of "broken", which was last read before the
    // loop and is now the oldest, so the next new link drops "broken".
    ASSERT_TRUE(load_library(cache, "wss://srv/lib", kLibraryFileLimit));
    cache_fetched_library(cache, "wss://srv/new", lib);
    EXPECT_EQ(cache.entries.size(), 256u);
    EXPECT_FALSE(cache.entries.contains("wss://srv/broken"));
    EXPECT_TRUE(load_library(cache, "wss://srv/lib", kLibraryFileLimit));
    cache_fetched_library(cache, "wss://srv/newer", lib);
    // "2" was stored again above, which leaves "3" as the oldest entry.
    EXPECT_FALSE(cache.entries.contains("wss://srv/3"));
    EXPECT_TRUE(cache.entries.contains("wss://srv/2"));
}

// One pass of the timed re-reading: look, read what changed, keep it.
void reread(LibraryCache& cache, const std::string& path) {
    // The reading step isn't handed the cache; results enter it only through the store step.
    for (LibraryFileRead& read : library_files_to_read(cache, {path}, kLibraryFileLimit)) {
        read_library_file(read, kLibraryFileLimit);
        store_library_read(cache, std::move(read));
    }
}

// Gives nothing in three cases: no entry, an entry holding an error text, and an entry with a null
// library.
std::optional<std::uint64_t> cached_version(const LibraryCache& cache, const std::string& path) {
    auto it = cache.entries.find(path);
    if (it == cache.entries.end()) return std::nullopt;
    const auto* lib = std::get_if<SharedLibrary>(&it->second.result);
    return lib && *lib ? std::optional((*lib)->manifest.version) : std::nullopt;
}

TEST(LibraryFileReads, AChangedFileIsAnUpdateOnlyOnceItReadsWhole) {
    enum class Content { version2, half, gone };
    struct Case {
        const char* name;
        bool before;  // version 1 was read before the change
        Content content;
        bool fresh;  // changed just now rather than a minute ago
        std::optional<std::uint64_t> version;
        bool error;  // the entry holds an error text
        bool read_again;
    };
    // With version 1 cached, a broken or missing file leaves it in place. With nothing cached, a
    // settled failure is stored as an error, but half a file changed just now stores neither, as
    // its writer may not be done. Files changed just now are listed again on the next pass,
    // whether they read whole or not.
    const Case cases[] = {
        {"a new version", true, Content::version2, false, 2, false, false},
        {"a new version saved just now", true, Content::version2, true, 2, false, true},
        {"half a file", true, Content::half, false, 1, false, false},
        {"half a file being written", true, Content::half, true, 1, false, true},
        {"the file gone", true, Content::gone, false, 1, false, false},
        {"half a file, nothing before", false, Content::half, false, std::nullopt, true, false},
        {"half a file being written, nothing before", false, Content::half, true, std::nullopt, false, true},
        {"the file gone, nothing before", false, Content::gone, false, std::nullopt, true, false},
    };
    const std::string v1 = library_file_bytes(1), v2 = library_file_bytes(2);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder dir;
        const std::string path = (dir.path / "kit.pelto").string();
        LibraryCache cache;
        const std::int64_t minute_ago = ::time(nullptr) - 60;
        if (c.before) {
            ASSERT_TRUE(format::staging_path_next_to(path, v1));
            // Ten seconds older than the time given to the changed file below. With equal times, a
            // second version of the same size would pass for the first.
            set_mtime(path, minute_ago - 10);
            reread(cache, path);
            ASSERT_EQ(cached_version(cache, path), 1u);
            EXPECT_TRUE(library_files_to_read(cache, {path}, kLibraryFileLimit).empty());
        }
        switch (c.content) {
            case Content::version2:
                ASSERT_TRUE(format::staging_path_next_to(path, v2));
                break;
            case Content::half:
                // An archive cut in the middle, as a reader might find it while another program is
                // still writing.
                ASSERT_TRUE(format::staging_path_next_to(path, v2.substr(0, v2.size() / 2)));
                break;
            case Content::gone:
                fs::remove(path);
                break;
        }
        // A removed file has no time to set, and a fresh one keeps the time of its writing.
        if (c.content != Content::gone && !c.fresh) set_mtime(path, minute_ago);
        reread(cache, path);
        EXPECT_EQ(cached_version(cache, path), c.version);
        auto it = cache.entries.find(path);
        // The entry may be absent, so the iterator is checked before it is followed.
        EXPECT_EQ(it != cache.entries.end() && std::holds_alternative<std::string>(it->second.result),
                  c.error);
        // Settled files aren't listed again even after a failed read; they wait for another
        // change.
        EXPECT_EQ(library_files_to_read(cache, {path}, kLibraryFileLimit).size(), c.read_again ? 1u : 0u);
    }
}

TEST(LibraryFileReads, AFileThatChangesWhileReadIsReadAgain) {
    TempFolder dir;
    const std::string path = (dir.path / "kit.pelto").string();
    ASSERT_TRUE(format::staging_path_next_to(path, library_file_bytes(1)));
    set_mtime(path, ::time(nullptr) - 60);
    LibraryCache cache;
    auto reads = library_files_to_read(cache, {path, path}, kLibraryFileLimit);
    ASSERT_EQ(reads.size(), 1u);            // once each
    // The file's content is whole, but its time no longer matches the one noted when it was
    // listed. That alone makes the read unsettled.
    set_mtime(path, ::time(nullptr) - 30);  // a writer came between the look and the read
    read_library_file(reads[0], kLibraryFileLimit);
    EXPECT_FALSE(reads[0].settled);
    // The store step refuses an unsettled read and leaves the cache as it was; the next pass, with
    // no writer in between, keeps it.
    EXPECT_FALSE(store_library_read(cache, std::move(reads[0])));
    EXPECT_TRUE(cache.entries.empty());
    reread(cache, path);
    EXPECT_EQ(cached_version(cache, path), 1u);
}

TEST(LibraryFileReads, ServerLinksOtherHostsAndLargeFilesAreLeftToTheCommands) {
    TempFolder dir;
    const std::string path = (dir.path / "kit.pelto").string();
    ASSERT_TRUE(format::staging_path_next_to(path, library_file_bytes(1)));
    LibraryCache cache;
    EXPECT_TRUE(library_files_to_read(
                    cache, {"wss://srv/lib", "https://example.com/kit.pelto", "file://elsewhere/kit.pelto"},
                    kLibraryFileLimit)
                    .empty());
    // The file is larger than this limit of 16 bytes, so it is left out of the list without an
    // error being stored.
    EXPECT_TRUE(library_files_to_read(cache, {path}, 16).empty());
    // A "file:" address is read under its path.
    auto reads = library_files_to_read(cache, {"file://" + path}, kLibraryFileLimit);
    ASSERT_EQ(reads.size(), 1u);
    EXPECT_EQ(reads[0].path, path);
}

}  // namespace
}  // namespace brendosta::engine
