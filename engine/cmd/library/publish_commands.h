#pragma once
// Publishing this file's team library, and what a publication offers.

#include <optional>
#include <string_view>
#include <vector>

#include "engine/library/asset_names.h"
#include "engine/library/import.h"
#include "engine/library/publish.h"
#include "engine/registry.h"
#include "json/value.h"

namespace brendosta::engine {

// What a publication without `include` offers: the publishable assets, less hidden names and what the
// last publication left out by choice.
PublishableAssets default_publish_selection(const model::Document& doc, const model::LibraryManifest* last);

EngineResult<PublishSelection> publish_selection(std::string_view command, const model::Document& doc,
                                                 const json::Json& params,
                                                 const model::PublishedLibrary* previous);
json::Json publish_result_json(const PublishSelection& selection, const model::PublishedLibrary& library);

std::vector<CommandRecord> library_publish_commands();

}  // namespace brendosta::engine
