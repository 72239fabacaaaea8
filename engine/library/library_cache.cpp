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
    if (cache.entries.size() >= kMaxCachedLibraries && !cache.entries.contains(k)) {
        auto oldest =
            std::min_element(cache.entries.begin(), cache.entries.end(),
                             [](const auto& a, const auto& b) { return a.second.used < b.second.used; });
        cache.asked.erase(oldest->first);
        cache.entries.erase(oldest);
    }
    // The times of asking only hold asks back: forgetting them costs one early ask each.
    if (cache.asked.size() > kMaxCachedLibraries) cache.asked.clear();
    entry.used = ++cache.clock;
    cache.entries.insert_or_assign(std::move(k), std::move(entry));
}

EngineResult<SharedLibrary> answer(LibraryCache& cache, LibraryCacheEntry& entry) {
    entry.used = ++cache.clock;
    if (const auto* lib = std::get_if<SharedLibrary>(&entry.result)) return *lib;
    return fail(Message{std::get<std::string>(entry.result)});
}

EngineResult<SharedLibrary> answer(const LibraryCacheEntry& entry) {
    if (const auto* lib = std::get_if<SharedLibrary>(&entry.result)) return *lib;
    return fail(Message{std::get<std::string>(entry.result)});
}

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
    auto failed = [&](std::string message) -> EngineResult<SharedLibrary> {
        store(cache, path, LibraryCacheEntry{message, 0, 0, false, platform::file_time_now()});
        return fail(Message{std::move(message)});
    };
    auto resolved = resolve_access_path(path, AccessMode::read);
    if (!resolved) return failed(fmt::format("{}: {}", path, resolved.error().text()));
    auto stamp = platform::file_stamp(*resolved);
    if (!stamp) return failed(fmt::format("{}: {}", path, stamp.error().message));
    const platform::EntryInfo* info = &stamp->entry;
    if (!info->is_file) return failed(fmt::format("{} is not a file", path));
    if (info->size > limit)
        return fail(Message{
            fmt::format("{} is too large to use as a library (the limit is {} MB)", path, limit / 1048576)});

    if (auto it = cache.entries.find(std::string(path)); it != cache.entries.end()) {
        LibraryCacheEntry& e = it->second;
        bool trusted = e.made > e.modified && e.made - e.modified > kLibraryTrustTicks;
        if (e.validated && e.size == info->size && e.modified == stamp->modified && trusted)
            return answer(cache, e);
    }
    LibraryCacheEntry entry{read_library(path, limit), info->size, stamp->modified, true,
                            platform::file_time_now()};
    EngineResult<SharedLibrary> out = answer(entry);
    store(cache, path, std::move(entry));
    return out;
}

void cache_fetched_library(LibraryCache& cache, std::string_view link,
                           std::variant<SharedLibrary, std::string> result) {
    store(cache, link, LibraryCacheEntry{std::move(result), 0, 0, false, platform::file_time_now()});
}

}  // namespace brendosta::engine
