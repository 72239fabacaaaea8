#pragma once
// The front door of the `.fig` import: the container decoded, the message mapped onto the REST form,
// and the shared import core building the document. Notes: the map's first, then the core's as they
// read for a `.fig` source.

#include <optional>
#include <string_view>

#include "format/archive_entries.h"
#include "format/rest/import_core.h"

namespace brendosta::format::fig {

LoadResult<rest::ImportResult> read_fig_file(std::string_view data, std::string_view name);
// None when the data does not look like a `.fig` file.
std::optional<LoadResult<rest::ImportResult>> try_read_fig_file(std::string_view data, std::string_view name);

}  // namespace brendosta::format::fig
