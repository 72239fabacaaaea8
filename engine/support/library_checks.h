#pragma once
// What the background library checks send for the current document: one request per library link that
// names a server, with the version fetched for it last and what the document uses of it.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/support/library_cache.h"
#include "engine/support/library_reply.h"
#include "model/document.h"

namespace brendosta::engine {

// The document's instances of the library's components, by the component's id in the library, in
// ascending order; instances on the page of imported components (inside other imported components) do
// not count. `file` is left to the caller, which knows the file's id on the server.
LibraryUsage library_usage_summary(const model::Document& doc, std::string_view library);

struct LibraryCheckRequest {
    std::string location;                  // the link's path, as written
    std::optional<std::uint64_t> version;  // of the library fetched for it, when the cache has one
    LibraryUsage usage;
    bool operator==(const LibraryCheckRequest&) const = default;
};
// In link order; links to files are skipped.
std::vector<LibraryCheckRequest> server_library_checks(const model::Document& doc, const LibraryCache& cache);

}  // namespace brendosta::engine
