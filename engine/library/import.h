#pragma once
// Linked copies of a team library's content in a file: components on the hidden page "Library
// components", styles, collections and variables under ids of their own, each recorded with the library
// version it was copied from so that a newer version can replace it in place later.

#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/errors.h"
#include "engine/library/publish.h"
#include "model/document.h"

namespace brendosta::engine {

// How many copies an import made or brought up to date, per kind.
struct LibraryImportCounts {
    std::size_t components = 0;
    std::size_t styles = 0;
    std::size_t collections = 0;
    std::size_t variables = 0;
};

// The outermost component or component set of the layer and its ancestors, searched from the page down.
std::optional<model::NodeId> outermost_component_of(const model::Document& doc, model::NodeId id);
// The library a layer on the hidden page was copied from.
std::optional<std::string> library_of_imported_layer(const model::Document& doc, model::NodeId id);

struct PublishableAssets {
    std::vector<model::NodeId> components;
    std::vector<std::string> styles;
    std::vector<std::string> collections;
};
// What the file offers when it publishes: outermost components and sets off the hidden page and outside
// instances; styles and collections that are its own.
PublishableAssets publishable_assets(const model::Document& doc);

// Replaces the record with the same library and key in place, or appends it.
void upsert_library_record(std::vector<model::ImportedRecord>& list, model::ImportedRecord record);
void upsert_library_record(std::vector<model::ImportedComponent>& list, model::ImportedComponent record);
// Shares the source's images under the keys the document lacks.
void copy_missing_images(model::Document& doc, const model::Document& source,
                         const std::set<std::string>& keys);

// Brings the source's library links and the records of its linked copies that arrived in the document
// (component copies through `ids`, the source's node ids to the document's).
void merge_library_links(model::Document& doc, const model::Document& source, const model::IdMap& ids);

// Library node id -> local node id for every node of the copies the import needed.
EngineResult<model::IdMap> import_library_components(model::Document& doc,
                                                     const model::PublishedLibrary& library,
                                                     const std::vector<model::NodeId>& ids, bool refresh,
                                                     LibraryImportCounts* counts = nullptr);
// Library style id -> local style id.
EngineResult<TextMap> import_library_styles(model::Document& doc, const model::PublishedLibrary& library,
                                            const TextSet& ids, bool refresh,
                                            LibraryImportCounts* counts = nullptr);
// (library variable id -> local id, library collection id -> local id); references are ids or names.
EngineResult<std::pair<TextMap, TextMap>> import_library_variables(model::Document& doc,
                                                                   const model::PublishedLibrary& library,
                                                                   const TextSet& references,
                                                                   const TextSet& collections, bool refresh,
                                                                   LibraryImportCounts* counts = nullptr);

// The version the library publishes an item at: its entry's, or the manifest's own without one.
std::uint64_t published_component_version(const model::LibraryManifest& m, model::NodeId key);

}  // namespace brendosta::engine
