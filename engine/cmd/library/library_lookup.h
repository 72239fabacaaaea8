#pragma once
// How library commands name an enabled library, and how a library is read from its reference: a file
// path or a server link (answered from the session's cache, fetched in the background).

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "engine/library/library_cache.h"
#include "engine/session.h"
#include "json/value.h"
#include "model/document.h"

namespace brendosta::engine {

// Server links are asked for a newer version at most this often by the commands that refresh.
inline constexpr std::uint64_t kLibraryRefreshTicks = 50000000;  // 5 seconds of file time

// The first link whose id is the text; only then the first whose name or path is.
std::optional<model::LibraryLink> find_enabled_library(const model::Document& doc, std::string_view text);

// The reference as it may be shown or logged: the value of every `token` and `key` parameter of a
// server link (names compared ignoring ASCII case) shown as "…".
std::string redact_server_token(std::string_view text);
// The stored form of a local file reference: absolute and with "." and ".." resolved.
std::string absolute_path_text(std::string_view text);

// The library a reference names. A server link is answered from the cache; with `refresh` (at most
// once in a few seconds) or nothing cached its server is asked, which in a replayed command answers
// "waiting for the server" until the download is in.
EngineResult<SharedLibrary> load_library_ref(Session& s, std::string_view path, bool refresh);

// Asks the live link to download, in the background, every server library the active document enabled,
// each with the version cached and how the document uses it. Nothing without a tab or a link.
void refresh_team_libraries(Session& s);

struct ResolvedLibrary {
    model::LibraryLink link;
    SharedLibrary library;
};
// The `library` parameter: an enabled library and its published content.
EngineResult<ResolvedLibrary> resolve_library_param(Session& s, std::string_view command,
                                                    const json::Json& params);
// The enabled link, checked to still hold the same library.
EngineResult<ResolvedLibrary> resolve_library_link(Session& s, const model::LibraryLink& link, bool refresh);

// The base object with each listed key the params hold (not null) copied in.
json::Json carry_params(const json::Json& params, std::initializer_list<std::string_view> keys,
                        json::Json base);
// Runs another command's handler on the same session.
CommandResult run_handler(Session& s, std::string_view id, const json::Json& params);

}  // namespace brendosta::engine
