#pragma once
// The full list of commands the system knows, in registration order, with titles and whether each exists
// to change the document. The registry is built from the module tables; this list is what those tables
// must agree with (ids, titles, flags and order) and what listings use for commands whose module is not
// part of this build.

#include <cstdint>
#include <span>
#include <string_view>

namespace brendosta::engine {

struct CatalogueEntry {
    std::string_view id;
    std::string_view title;
    std::string_view params;  // only for rows the registry writes itself
    bool mutates = false;
    std::uint8_t block = 0;  // 1-based block of the listing
};

std::span<const CatalogueEntry> command_catalogue();
// The catalogue entry of the id, or nullptr.
const CatalogueEntry* catalogue_entry(std::string_view id);

}  // namespace brendosta::engine
