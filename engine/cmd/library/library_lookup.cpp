/*
 * Leads from the text a caller gives to the content of a library: the text selects an enabled
 * link, the link's path is loaded, and the manifest id is checked against the link. Local paths go
 * to the file loader, while server links pass through the session's library cache, which also
 * records when each address was last asked. The background refresh writes the same times, so it
 * and the commands share one limit. A few helpers for commands that build on other commands stand
 * at the end.
 */
#include "engine/cmd/library/library_lookup.h"

#include <filesystem>

#include <fmt/format.h>

#include "base/ascii.h"
#include "base/log.h"
#include "base/unicode.h"
#include "engine/library/server.h"
#include "engine/live/live_events.h"
#include "engine/live/live_link.h"
#include "engine/live/server_replay.h"
#include "engine/params/params.h"
#include "engine/registry.h"
#include "platform/file_times.h"

namespace brendosta::engine {

// Two passes let an id win over a name anywhere in the list: if the first link is named "x" and
// the second has the id "x", the text "x" gives the second.
std::optional<model::LibraryLink> find_enabled_library(const model::Document& doc, std::string_view text) {
    const auto& enabled = doc.libraries->enabled;
    for (const model::LibraryLink& l : enabled)
        if (l.id == text) return l;
    for (const model::LibraryLink& l : enabled)
        if (l.name == text || l.path == text) return l;
    return std::nullopt;
}

// Walks the query part by part and copies everything but the hidden values, so "?a=1&Token=xy&key"
// becomes "?a=1&Token=…&key". A part without "=" has no value to hide.
std::string redact_server_token(std::string_view text) {
    if (!is_server_link(text)) return std::string(text);
    const std::size_t query = text.find('?');
    if (query == std::string_view::npos) return std::string(text);
    std::string out(text.substr(0, query + 1));
    std::string_view rest = text.substr(query + 1);
    bool first = true;
    while (true) {
        const std::size_t amp = rest.find('&');
        std::string_view part = rest.substr(0, amp);
        // The separator goes before every part but the first, which keeps empty parts, as in
        // "a&&b", in place.
        if (!first) out += '&';
        first = false;
        const std::size_t eq = part.find('=');
        const std::string name = base::ascii_lowered(part.substr(0, eq));
        if (eq != std::string_view::npos && (name == "token" || name == "key")) {
            out += part.substr(0, eq + 1);
            out += "\u2026";
        } else {
            out += part;
        }
        if (amp == std::string_view::npos) break;
        rest = rest.substr(amp + 1);
    }
    return out;
}

// Relative text is resolved against the working directory, and the result is normalised as text
// only: "/a/./b/../c.pelto" becomes "/a/c.pelto" without looking at symbolic links. If the path
// cannot be made absolute, the text comes back unchanged.
std::string absolute_path_text(std::string_view text) {
    if (text.empty()) return {};
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(std::filesystem::path(std::string(text)), ec);
    if (ec) return std::string(text);
    return p.lexically_normal().string();
}

namespace {

// How the active document uses the library its first enabled link with this path names.
LibraryUsage usage_of_link(const Session& s, std::string_view path) {
    auto tab = current_tab(s);
    if (!tab) return {};
    const model::Document& doc = *(*tab)->document;
    // There may be no match: library.add loads a reference before its link is stored.
    for (const model::LibraryLink& l : doc.libraries->enabled)
        if (l.path == path) return library_usage(doc, l.id);
    return library_usage(doc, "");
}

}  // namespace

void refresh_team_libraries(Session& s) {
    auto tab = current_tab(s);
    if (!tab || !s.live.link) return;
    std::vector<LibraryFetchItem> items;
    for (ServerLibraryCheck& check : server_library_checks(*(*tab)->document, s.libraries))
        items.push_back({std::move(check.location), check.version, std::move(check.usage)});
    if (items.empty()) return;
    // The times are noted before `items` is moved away, so a refreshing command that follows
    // within the limit uses its cached copy instead of asking again.
    const std::uint64_t now = platform::file_time_now();
    for (const LibraryFetchItem& item : items)
        s.libraries.asked[item.address] = now;
    if (auto started = s.live.link->fetch_team_libraries(std::move(items)); !started)
        base::log(kLibraryServerLogTarget, base::LogLevel::Warn, started.error());
}

EngineResult<SharedLibrary> load_library_ref(Session& s, std::string_view path, bool refresh) {
    // Local files go straight to the loader, and `refresh` has no effect on them.
    if (!is_server_link(path)) return load_library(s.libraries, path, kLibraryFileLimit);
    const std::string key(path);
    // Filled only from an entry that holds a library; a stored failure leaves it empty, so the
    // server is asked again.
    SharedLibrary cached;
    if (auto it = s.libraries.entries.find(key); it != s.libraries.entries.end())
        if (const auto* lib = std::get_if<SharedLibrary>(&it->second.result)) cached = *lib;
    if (cached && !refresh) return cached;
    // Commands that refresh ask a server at most once in a few seconds.
    const std::uint64_t now = platform::file_time_now();
    std::uint64_t& last = s.libraries.asked[key];
    // With 30000000 ticks (3 seconds) since the last request the cached copy is returned, with
    // 60000000 the server is asked. The check `now >= last` keeps the unsigned subtraction from
    // wrapping when the clock has gone back.
    if (cached && last != 0 && now >= last && now - last < kLibraryRefreshTicks) return cached;
    last = now;
    LibraryFetchItem item{key, std::nullopt, usage_of_link(s, key)};
    if (cached) item.version = cached->manifest.version;
    auto answer = request_from_server(s, std::move(item));
    // Waiting is not an outcome, so it is returned before anything is stored as this link's
    // result.
    if (!answer && answer.error().is<WaitingForServer>()) return fail(answer.error());
    LibraryFetchResult result;
    // Any other failure becomes the text of a result and goes through store_library_result like a
    // real answer.
    if (!answer) {
        result.text = answer.error().text();
    } else if (auto* fetched = std::get_if<LibraryFetchAnswer>(&*answer)) {
        result = std::move(fetched->result);
    } else {
        result.text = "the server answered something else";
    }
    return store_library_result(s, key, result);
}

// A path can come to hold another library, so the manifest id must match the link before its
// content is used under that link's name.
EngineResult<ResolvedLibrary> resolve_library_link(Session& s, const model::LibraryLink& link, bool refresh) {
    auto lib = load_library_ref(s, link.path, refresh);
    if (!lib) return fail(lib.error());
    if ((*lib)->manifest.id != link.id)
        return fail(
            Message{fmt::format("{} now holds another library (\"{}\"): remove \"{}\" and add the file again",
                                redact_server_token(link.path), (*lib)->manifest.name, link.name)});
    return ResolvedLibrary{link, *lib};
}

EngineResult<ResolvedLibrary> resolve_library_param(Session& s, std::string_view command,
                                                    const json::Json& params) {
    auto text = required_text_param(command, params, "library");
    if (!text) return fail(text.error());
    auto tab = current_tab(s);
    if (!tab) return fail(tab.error());
    auto link = find_enabled_library(*(*tab)->document, *text);
    if (!link)
        return invalid_params(
            command,
            fmt::format("no enabled library `{}` (library.list shows them; library.add enables one)", *text));
    return resolve_library_link(s, *link, false);
}

// Params win over the base: with base {"a":1}, params {"a":2,"b":null} and keys a and b, the
// result is {"a":2}. Params that are not an object leave the base as it is.
json::Json carry_params(const json::Json& params, std::initializer_list<std::string_view> keys,
                        json::Json base) {
    if (!params.is_object()) return base;
    for (std::string_view key : keys) {
        auto it = params.find(key);
        if (it != params.end() && !it->is_null()) base[std::string(key)] = *it;
    }
    return base;
}

// Calls the handler directly and returns its result as it is. An id without a record, or a record
// without a handler, gives UnknownCommand.
CommandResult run_handler(Session& s, std::string_view id, const json::Json& params) {
    const CommandRecord* record = find_command(s, id);
    if (!record || !record->handler) return fail(UnknownCommand{std::string(id)});
    return record->handler(s, params);
}

}  // namespace brendosta::engine
