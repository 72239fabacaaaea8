#pragma once
// The session's cache of team libraries, keyed by the text that names them (a file path or a server
// link, byte for byte): the assets panel asks for the same libraries every frame. Failures are kept too,
// so a broken file is not read again until it changes. When full, the entry used least recently goes.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/errors.h"
#include "model/document.h"

namespace brendosta::engine {

using SharedLibrary = std::shared_ptr<const model::PublishedLibrary>;

inline constexpr std::size_t kMaxCachedLibraries = 256;
inline constexpr std::uint64_t kLibraryFileLimit = 1ull << 30;
// A file changed within this many file-time ticks (2 seconds) before it was read may have changed again
// under the same time stamp.
inline constexpr std::uint64_t kLibraryTrustTicks = 20000000;

struct LibraryCacheEntry {
    std::variant<SharedLibrary, std::string> result;  // the library or an error text
    std::uint64_t size = 0;
    std::uint64_t modified = 0;  // file time
    bool validated = false;      // size and time were read
    std::uint64_t made = 0;      // file time
    std::uint64_t used = 0;      // the cache's clock when last stored or read
    // A later state of the file that could not be read, while the entry keeps the library read before:
    // its size, time, when it was tried and why it failed. Commands read the file themselves.
    struct Refused {
        std::uint64_t size = 0, modified = 0, made = 0;
        std::string message;
    };
    std::optional<Refused> refused{};
};

struct LibraryCache {
    std::unordered_map<std::string, LibraryCacheEntry> entries;
    // When each server link was last asked for a newer version (file time).
    std::unordered_map<std::string, std::uint64_t> asked;
    std::uint64_t clock = 0;
};

// Pelto invite links and ws:// or wss:// addresses, once trimmed and lower-cased.
bool is_server_link(std::string_view text);

// The path of a library address that names a file on this computer, with a leading "file:" (any letter
// case) taken off; none for an empty address, one holding a control character or a slash look-alike,
// a web address or a file address of another host.
std::optional<std::string> local_library_path(std::string_view text);
// "{address}: a library is opened only from this computer".
std::string not_local_library_text(std::string_view text);

// A server link answers from the cache only ("the library hasn't been fetched from its server yet");
// a path is read through the automation guard unless an entry made more than 2 seconds after the
// file's time stamp matches its size and time.
EngineResult<SharedLibrary> load_library(LibraryCache& cache, std::string_view text, std::uint64_t limit);

// ---- Reading library files away from the session

// One library file to read again: its path (the cache's key), its size and time when it was looked at,
// and after the read what it held and whether it held still meanwhile.
struct LibraryFileRead {
    std::string path;
    std::uint64_t size = 0, modified = 0;
    bool looked_at = false;  // size and time were read; else `result` holds why not
    std::variant<SharedLibrary, std::string> result;
    bool settled = false;  // the same size and time after the read as before
    std::uint64_t made = 0;
};

// The library files among `addresses` (once each) whose entries no longer answer for them: a changed
// size or time, an entry made too soon after the file's last change, no entry. Server links, addresses
// not on this computer and files over the limit are left out (the commands report those); a file that
// cannot be looked at comes with its error, needing no read. A state of the file that was refused once
// is not read again until it changes.
std::vector<LibraryFileRead> library_files_to_read(const LibraryCache& cache,
                                                   const std::vector<std::string>& addresses,
                                                   std::uint64_t limit);
// Reads and decodes the file (any thread; with the calling thread's access guard).
void read_library_file(LibraryFileRead& read, std::uint64_t limit);
// Keeps what a read found: a library read while the file held still replaces the entry. A file that
// cannot be read is not an update: a library read before stays, the state refused; the error is kept
// only for a file without one. A read of a file still changing (moved meanwhile, or refused within 2
// seconds of its last change) keeps nothing, so the next check reads it again. Whether the entry changed.
bool store_library_read(LibraryCache& cache, LibraryFileRead read);

// What a fetch from a server or a publish to one produced, under the link.
void cache_fetched_library(LibraryCache& cache, std::string_view link,
                           std::variant<SharedLibrary, std::string> result);

}  // namespace brendosta::engine
