#pragma once
// The front door of the `.fig` import: the container decoded, the message mapped onto the REST form,
// and the shared import core building the document. Notes: the map's first, then the core's as they
// read for a `.fig` source.

#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "format/archive_entries.h"
#include "format/rest/import_core.h"

namespace brendosta::format {
class ZipReader;
}

namespace brendosta::format::fig {

struct FigFile;

// An image by its reference: the archive's entry "images/{ref}" for a reference of 1 to 128 hex digits
// (at most 256 MiB), else the message's own image table. Both must outlive the lookup.
rest::ImageSource fig_image_lookup(const ZipReader* archive,
                                   const std::map<std::string, std::span<const std::uint8_t>>& table);
// The same with the file's table, found when a reference first looks in it.
rest::ImageSource fig_image_lookup(const ZipReader* archive, const FigFile& file);

LoadResult<rest::ImportResult> read_fig_file(std::string_view data, std::string_view name);
// None when the data does not look like a `.fig` file.
std::optional<LoadResult<rest::ImportResult>> try_read_fig_file(std::string_view data, std::string_view name);

}  // namespace brendosta::format::fig
