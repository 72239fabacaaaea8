#pragma once
// A file's linked copies against the library's current publication: what is newer, taking it, dropping
// copies nothing uses any more, and moving over to another library.

#include <string>
#include <string_view>
#include <vector>

#include "engine/errors.h"
#include "engine/library/import.h"
#include "model/document.h"

namespace brendosta::engine {

struct LibraryUpdates {
    std::vector<model::ImportedComponent> components;
    std::vector<model::ImportedRecord> styles;
    std::vector<model::ImportedRecord> collections;
    // Also the variables new to a library collection the file extends: no local copy, version 0.
    std::vector<model::ImportedRecord> variables;
    std::size_t count() const {
        return components.size() + styles.size() + collections.size() + variables.size();
    }
};

// The library document's variables the manifest publishes.
TextSet published_variable_ids(const model::PublishedLibrary& library);

LibraryUpdates library_updates(const model::Document& doc, const model::PublishedLibrary& library);
// Brings this library's copies up to date; the updates that were pending.
EngineResult<LibraryUpdates> accept_library_updates(model::Document& doc,
                                                    const model::PublishedLibrary& library);
// Removes the library's copies that nothing in the file uses (the link stays).
EngineResult<void> drop_unused_library_copies(model::Document& doc, std::string_view library);

struct SwapReport {
    std::size_t components = 0;
    std::size_t styles = 0;
    std::size_t variables = 0;
    std::vector<std::string> unmatched;  // "component Button", "style Brand", "variable Colors/blue", …
    bool removed = false;
    std::vector<model::NodeId> instances;  // the instances now showing another main
};
// Re-points what the file uses from library `from` to the same-named published items of `to`;
// instances keep their overrides.
EngineResult<SwapReport> swap_library(model::Document& doc, std::string_view from,
                                      const model::PublishedLibrary& to);

}  // namespace brendosta::engine
