/*
 * Finds the enabled library that a request names. Ids are tried over the whole list before names
 * and paths, so an id match late in the list beats an earlier link with that name.
 */
#include "engine/library/update_targets.h"

#include <fmt/format.h>

#include "model/tree.h"

namespace brendosta::engine {

EngineResult<model::LibraryLink> library_update_target(const model::Document* doc,
                                                       std::string_view requested) {
    if (doc == nullptr) return fail(NoOpenDocument{});
    const auto& enabled = doc->libraries->enabled;
    for (const auto& lib : enabled) {
        if (lib.id == requested) return lib;
    }
    for (const auto& lib : enabled) {
        if (lib.name == requested || lib.path == requested) return lib;
    }
    return fail(Message{fmt::format("no enabled library `{}`", requested)});
}

}  // namespace brendosta::engine
