/*
 * Turns a library's address into its published library through a bounded cache that holds failures
 * as well. load_library does everything in one call, while library_files_to_read,
 * read_library_file and store_library_read split the work so that the slow middle step runs
 * without the cache. Server links aren't read here: cache_fetched_library puts in their results
 * and load_library only looks them up. The result of reading a file is reused while the file's
 * size and modification time stay the same, provided the read came long enough after that
 * modification.
 */
#include "engine/library/library_cache.h"

#include <algorithm>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/unicode.h"
#include "engine/file_access.h"
#include "format/native_archive.h"
#include "platform/file_times.h"

namespace brendosta::engine {

namespace {

void store(LibraryCache& cache, std::string_view key, LibraryCacheEntry entry) {
    std::string k(key);
    // Replacing an entry under a key already held evicts nothing, as the count doesn't grow.
    if (cache.entries.size() >= kMaxCachedLibraries && !cache.entries.contains(k)) {
        // Errors go first, the least recently used of them; a library read only when no error is left.
        auto oldest =
            std::min_element(cache.entries.begin(), cache.entries.end(), [](const auto& a, const auto& b) {
                const bool a_library = std::holds_alternative<SharedLibrary>(a.second.result);
                const bool b_library = std::holds_alternative<SharedLibrary>(b.second.result);
                // When the kinds differ, the result is true only if `a` is the error, so errors
                // sort before libraries; within a kind the smaller `used` is the older.
                if (a_library != b_library) return b_library;
                return a.second.used < b.second.used;
            });
        // `asked` comes first because its key is read from the entry that the next line destroys.
        cache.asked.erase(oldest->first);
        cache.entries.erase(oldest);
    }
    // The times of asking only hold asks back: forgetting them costs one early ask each.
    if (cache.asked.size() > kMaxCachedLibraries) cache.asked.clear();
    // The clock rises with each store and each answer from the cache, so a larger `used` means
    // used more recently.
    entry.used = ++cache.clock;
    cache.entries.insert_or_assign(std::move(k), std::move(entry));
}

EngineResult<SharedLibrary> answer(LibraryCache& cache, LibraryCacheEntry& entry) {
    entry.used = ++cache.clock;
    if (const auto* lib = std::get_if<SharedLibrary>(&entry.result)) return *lib;
    return fail(Message{std::get<std::string>(entry.result)});
}

// For an entry that isn't in the cache yet: it leaves the clock alone, and store stamps the entry
// afterwards.
EngineResult<SharedLibrary> answer(const LibraryCacheEntry& entry) {
    if (const auto* lib = std::get_if<SharedLibrary>(&entry.result)) return *lib;
    return fail(Message{std::get<std::string>(entry.result)});
}

// The string is a message for the user, saying whether reading, parsing or the lack of a published
// library was the trouble.
std::variant<SharedLibrary, std::string> read_library(std::string_view path, std::uint64_t limit) {
    auto bytes = read_file_limited(path, limit);
    if (!bytes) return bytes.error().text();
    auto loaded = format::read_native_document(*bytes);
    if (!loaded) return fmt::format("{}: {}", path, format::load_error_text(loaded.error()));
    if (!loaded->document.published_library)
        return fmt::format(
            "{} has no published library: open it and publish it first (Libraries ▸ Publish library…)", path);
    return loaded->document.published_library;
}

// A file changed again right after a read can show the same time stamp, so a read soon after the
// last change proves little. The first test keeps the unsigned subtraction from wrapping: made 100
// and modified 105 would give a huge difference.
bool trusted(std::uint64_t made, std::uint64_t modified) {
    return made > modified && made - modified > kLibraryTrustTicks;
}

}  // namespace

std::optional<std::string> local_library_path(std::string_view text) {
    std::string_view t = text;
    if (base::ascii_lowered(t.substr(0, 5)) == "file:") {
        t.remove_prefix(5);
        // "file://host/path": only this computer's own host names a local file.
        if (t.starts_with("//")) {
            const std::size_t end = t.find('/', 2);
            const std::string host =
                base::ascii_lowered(t.substr(2, end == std::string_view::npos ? t.npos : end - 2));
            if (!host.empty() && host != "localhost") return std::nullopt;
            t = end == std::string_view::npos ? std::string_view() : t.substr(end);
        }
    }
    if (t.empty()) return std::nullopt;
    // Control characters and look-alikes of the slash and backslash, such as the fullwidth ones,
    // rule the text out as a path.
    for (char32_t c : base::decode_utf8(t)) {
        const bool control = c <= 0x1F || (c >= 0x7F && c <= 0x9F);
        const bool slash_like = c == 0x2215 || c == 0x29F5 || c == 0xFF0F || c == 0xFF3C;
        if (control || slash_like) return std::nullopt;
    }
    // A web address and any other "scheme://" address; a one-letter scheme is a drive letter.
    const std::size_t colon = t.find("://");
    if (colon != std::string_view::npos && colon >= 2) {
        const std::string_view scheme = t.substr(0, colon);
        const auto scheme_char = [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '+' ||
                   c == '-' || c == '.';
        };
        const bool letter = (scheme[0] >= 'a' && scheme[0] <= 'z') || (scheme[0] >= 'A' && scheme[0] <= 'Z');
        if (letter && std::all_of(scheme.begin(), scheme.end(), scheme_char)) return std::nullopt;
    }
    return std::string(t);
}

std::string not_local_library_text(std::string_view text) {
    return fmt::format("{}: a library is opened only from this computer", text);
}

bool is_server_link(std::string_view text) {
    // White space and case are ignored only for this test; load_library looks the link up exactly
    // as it was given.
    std::string t = base::ascii_lowered(base::trim_white_space(text));
    return t.starts_with("pelto://") || t.starts_with("ws://") || t.starts_with("wss://");
}

EngineResult<SharedLibrary> load_library(LibraryCache& cache, std::string_view text, std::uint64_t limit) {
    if (is_server_link(text)) {
        auto it = cache.entries.find(std::string(text));
        if (it == cache.entries.end())
            return fail(Message{"the library hasn't been fetched from its server yet"});
        return answer(cache, it->second);
    }
    const std::optional<std::string> local = local_library_path(text);
    if (!local) return fail(Message{not_local_library_text(text)});
    // A "file:" address is read, and cached, under its path.
    const std::string_view path = *local;
    // The failure is stored as not validated, so load_library doesn't answer from it but looks at
    // the file again next time. library_files_to_read compares its message to see whether anything
    // has changed.
    auto failed = [&](std::string message) -> EngineResult<SharedLibrary> {
        store(cache, path, LibraryCacheEntry{message, 0, 0, false, platform::file_time_now()});
        return fail(Message{std::move(message)});
    };
    auto resolved = resolve_access_path(path, AccessMode::read);
    if (!resolved) return failed(fmt::format("{}: {}", path, resolved.error().text()));
    auto stamp = platform::file_stamp(*resolved);
    if (!stamp) return failed(fmt::format("{}: {}", path, stamp.error().message));
    const platform::EntryInfo* info = &stamp->entry;
    if (!info->is_file)
        return failed(fmt::format("{} is not a {}file", path, info->is_folder ? "" : "regular "));
    // Returned but not stored: the limit belongs to this call, and an entry already held for the
    // path stays.
    if (info->size > limit)
        return fail(Message{
            fmt::format("{} is too large to use as a library (the limit is {} MB)", path, limit / 1048576)});

    if (auto it = cache.entries.find(std::string(path)); it != cache.entries.end()) {
        LibraryCacheEntry& e = it->second;
        // This holds for errors too: a file that couldn't be parsed is answered from the cache
        // until its size or time changes.
        if (e.validated && e.size == info->size && e.modified == stamp->modified &&
            trusted(e.made, e.modified))
            return answer(cache, e);
    }
    // The stamp was taken before the read, so a file that changes meanwhile shows a different size
    // or time on the next call and is read again.
    LibraryCacheEntry entry{read_library(path, limit), info->size, stamp->modified, true,
                            platform::file_time_now()};
    EngineResult<SharedLibrary> out = answer(entry);
    store(cache, path, std::move(entry));
    return out;
}

std::vector<LibraryFileRead> library_files_to_read(const LibraryCache& cache,
                                                   const std::vector<std::string>& addresses,
                                                   std::uint64_t limit) {
    std::vector<LibraryFileRead> out;
    std::vector<std::string> seen;
    for (const std::string& address : addresses) {
        if (is_server_link(address)) continue;
        std::optional<std::string> path = local_library_path(address);
        if (!path || std::find(seen.begin(), seen.end(), *path) != seen.end()) continue;
        seen.push_back(*path);
        LibraryFileRead read;
        read.path = *path;
        read.made = platform::file_time_now();
        auto resolved = resolve_access_path(*path, AccessMode::read);
        auto stamp = resolved ? platform::file_stamp(*resolved) : platform::OsResult<platform::FileStamp>();
        if (!resolved) {
            read.result = fmt::format("{}: {}", *path, resolved.error().text());
        } else if (!stamp) {
            read.result = fmt::format("{}: {}", *path, stamp.error().message);
        } else if (!stamp->entry.is_file) {
            read.result = fmt::format("{} is not a {}file", *path, stamp->entry.is_folder ? "" : "regular ");
        } else if (stamp->entry.size > limit) {
            // Passed over without a message; load_library reports the limit when the library is
            // asked for.
            continue;
        } else {
            read.looked_at = true;
            read.size = stamp->entry.size;
            read.modified = stamp->modified;
        }
        if (auto it = cache.entries.find(*path); it != cache.entries.end()) {
            const LibraryCacheEntry& e = it->second;
            // Without a look, one of the branches above has put a message in read.result, which
            // the std::get calls here depend on.
            if (!read.looked_at) {
                // The same failure again changes nothing.
                const auto* message = std::get_if<std::string>(&e.result);
                if ((message && *message == std::get<std::string>(read.result)) ||
                    (e.refused && e.refused->message == std::get<std::string>(read.result)))
                    continue;
            } else {
                if (e.validated && e.size == read.size && e.modified == read.modified &&
                    trusted(e.made, e.modified))
                    continue;
                // A file version that was refused while an older library stays in use isn't read
                // again until its size or time changes.
                if (e.refused && e.refused->size == read.size && e.refused->modified == read.modified &&
                    trusted(e.refused->made, e.refused->modified))
                    continue;
            }
        }
        read.settled = !read.looked_at;
        out.push_back(std::move(read));
    }
    return out;
}

void read_library_file(LibraryFileRead& read, std::uint64_t limit) {
    if (!read.looked_at) return;
    // Taken before the read, so that a change made during it can't appear older than the read.
    read.made = platform::file_time_now();
    read.result = read_library(read.path, limit);
    auto resolved = resolve_access_path(read.path, AccessMode::read);
    auto after = resolved ? platform::file_stamp(*resolved) : platform::OsResult<platform::FileStamp>();
    // The file must look as it did before the read; otherwise the bytes may come from two states
    // of it, and store_library_read discards the result.
    read.settled = resolved && after && after->entry.is_file && after->entry.size == read.size &&
                   after->modified == read.modified;
}

// Last step. Returns true when the entry for the path was replaced, and false for a read that was
// discarded or a refusal noted beside a library still in use.
bool store_library_read(LibraryCache& cache, LibraryFileRead read) {
    if (!read.settled) return false;
    const auto* lib = std::get_if<SharedLibrary>(&read.result);
    if (lib && *lib) {
        store(cache, read.path,
              LibraryCacheEntry{std::move(read.result), read.size, read.modified, true, read.made});
        return true;
    }
    // Refused within 2 seconds of its last change: perhaps still being written.
    if (read.looked_at && !trusted(read.made, read.modified)) return false;
    std::string message = std::get<std::string>(std::move(read.result));
    if (auto it = cache.entries.find(read.path); it != cache.entries.end()) {
        LibraryCacheEntry& e = it->second;
        if (const auto* held = std::get_if<SharedLibrary>(&e.result); held && *held) {
            // The library already held stays in use. The refusal keeps its own size and times, by
            // which library_files_to_read recognises the same file.
            e.refused = LibraryCacheEntry::Refused{read.size, read.modified, read.made, std::move(message)};
            return false;
        }
    }
    // looked_at becomes `validated`: a message from reading the file is tied to its size and time,
    // one from failing to reach it is not.
    store(cache, read.path,
          LibraryCacheEntry{std::move(message), read.size, read.modified, read.looked_at, read.made});
    return true;
}

void cache_fetched_library(LibraryCache& cache, std::string_view link,
                           std::variant<SharedLibrary, std::string> result) {
    // The zeros and false don't matter for a server link, which load_library answers without
    // comparing size or time.
    store(cache, link, LibraryCacheEntry{std::move(result), 0, 0, false, platform::file_time_now()});
}

}  // namespace brendosta::engine
