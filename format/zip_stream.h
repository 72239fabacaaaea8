#pragma once
// An archive entry read in pieces, for a reader that takes its text as it comes out rather than whole.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include <tl/expected.hpp>

#include "format/zip.h"

namespace brendosta::format {

// As ZipReader::read, handing the bytes to `sink` in pieces as they come out instead of keeping them;
// a sink that answers false stops the read, which then fails. The count that came out.
tl::expected<std::uint64_t, std::string> stream_zip_entry(const ZipReader& zip, const ZipEntryInfo& entry,
                                                          std::uint64_t max_bytes,
                                                          const std::function<bool(std::string_view)>& sink);

}  // namespace brendosta::format
