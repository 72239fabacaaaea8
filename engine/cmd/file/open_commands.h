#pragma once
// Opening files as new tabs, the recent files, reading a file again and recovery copies.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/document_open.h"
#include "engine/registry.h"
#include "engine/session.h"

namespace brendosta::engine {

// {name, pages, layers, images} of a document read from a file.
json::Json document_summary(const model::Document& doc);

// A tab of the document read, with the path it keeps and the versions and branches of its archive.
EngineResult<DocumentTab> tab_from_open_result(OpenResult result, std::optional<std::string> path);

// A recovery copy as a tab with no path and unsaved changes; its images may lie in a folder of their own.
// `origin`: the file the copy was made of, which the tab keeps as its path (none: an unsaved document).
EngineResult<DocumentTab> open_recovery_copy(std::string_view path, std::optional<std::string_view> images,
                                             std::optional<std::string> origin = std::nullopt);

std::vector<CommandRecord> open_commands();

}  // namespace brendosta::engine
