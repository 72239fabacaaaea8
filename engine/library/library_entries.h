#pragma once
// The style, collection and variable entries of a published library's manifest, each with the version
// it keeps or takes, and the entries of the library commands' answers (modes, updates, usage).

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/values/previous_publication.h"
#include "json/value.h"
#include "model/document.h"

namespace brendosta::engine {

using IdSet = std::set<std::string, std::less<>>;

// An asset unchanged since the previous publication keeps the version it was listed with; a changed or
// new one takes `version`. Published when chosen.
model::LibraryStyle library_style_entry(const model::Style& style,
                                        const std::optional<PreviousPublication>& previous,
                                        std::uint64_t version, const IdSet& chosen);
model::LibraryCollection library_collection_entry(const model::Collection& collection,
                                                  const std::optional<PreviousPublication>& previous,
                                                  std::uint64_t version, const IdSet& chosen);
model::LibraryVariable library_variable_entry(const model::Variable& variable,
                                              const std::optional<PreviousPublication>& previous,
                                              std::uint64_t version, const IdSet& chosen);

// [{"id", "name"}] in mode order.
json::Json library_mode_entries(const model::Collection& collection);

struct AssetUpdate {
    std::string local;  // the local copy's id; empty when there is none yet
    std::string key;    // the asset's id in the library
};
// [{"id": local or null, "key", "name": the manifest's name or null}].
json::Json library_update_entries(std::span<const AssetUpdate> updates,
                                  const std::function<std::optional<std::string>(std::string_view)>& name_of);
// The name lookups over one kind of the manifest's entries.
std::optional<std::string> manifest_style_name(const model::LibraryManifest& manifest, std::string_view id);
std::optional<std::string> manifest_collection_name(const model::LibraryManifest& manifest,
                                                    std::string_view id);
std::optional<std::string> manifest_variable_name(const model::LibraryManifest& manifest,
                                                  std::string_view id);

struct ComponentUpdate {
    model::NodeId local = 0;
    std::uint64_t key = 0;
};
// [{"id", "key", "name": "" when the library lists no such component}].
json::Json library_component_update_entries(std::span<const ComponentUpdate> updates,
                                            std::span<const model::LibraryAsset> published);

struct ComponentUsage {
    std::uint64_t component = 0;
    std::uint64_t instances = 0;
    std::uint64_t files = 0;
};
// [{"files", "id", "instances", "name": null when the library lists no such component}].
json::Json library_usage_component_entries(std::span<const ComponentUsage> usage,
                                           std::span<const model::LibraryAsset> published);

// ---- The assets of a library as `library.add` and `library.list` describe them

// {"id", "name", "set", "version"}.
json::Json library_component_row(const model::LibraryAsset& asset);
// {"id", "name", "type", "version"}.
json::Json library_style_row(const model::LibraryStyle& style);
// {"collection", "id", "name", "type", "version"}.
json::Json library_variable_row(const model::LibraryVariable& variable);
// {"id", "modes", "name", "version"}: the modes of the library document's collection whose id or name is
// the entry's id, or null when there is none.
json::Json library_collection_row(const model::LibraryCollection& collection, const model::Document* library);
// {"collections", "components", "styles", "variables"}: the published entries in manifest order.
json::Json library_asset_lists(const model::LibraryManifest& manifest, const model::Document* library);

// "paint", "text", "effect", "grid"; "color", "number", "string", "boolean".
std::string_view library_style_type(const model::Style& style);
std::string_view library_variable_type(model::VariableType type);

}  // namespace brendosta::engine
