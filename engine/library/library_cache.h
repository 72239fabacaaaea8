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

// What a fetch from a server or a publish to one produced, under the link.
void cache_fetched_library(LibraryCache& cache, std::string_view link,
                           std::variant<SharedLibrary, std::string> result);

}  // namespace brendosta::engine
