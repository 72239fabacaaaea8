#pragma once
// What sits between the library commands and a library server: how a file uses a library, and a
// published library packed for upload or read back from what a server sent.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <tl/expected.hpp>

#include "engine/errors.h"
#include "engine/library/library_cache.h"
#include "engine/live/library_reply.h"
#include "model/document.h"

namespace brendosta::engine {

inline constexpr std::size_t kMaxUsageComponents = 10000;

// The instances of the library's components placed in the document (not those inside other linked
// copies), per library component, in ascending id order.
LibraryUsage library_usage(const model::Document& doc, std::string_view library);

// One server library the background checks ask about: its link, the version last fetched for it, and
// how the current document uses it.
struct ServerLibraryCheck {
    std::string location;
    std::optional<std::uint64_t> version;
    LibraryUsage usage;
    bool operator==(const ServerLibraryCheck&) const = default;
};
// One check per enabled library of the document whose location is a server link.
std::vector<ServerLibraryCheck> server_library_checks(const model::Document& doc, const LibraryCache& cache);

// An otherwise empty file named like the library that carries it.
EngineResult<std::string> pack_library_for_upload(const model::PublishedLibrary& library);

}  // namespace brendosta::engine
