#pragma once
// File times: 100-nanosecond ticks since 1601-01-01 UTC, the unit caches compare modification times in.

#include <cstdint>
#include <string>

#include "platform/files.h"

namespace brendosta::platform {

// Times before 1601 count 0.
std::uint64_t file_time_from_unix(std::int64_t seconds, std::int64_t nanoseconds);
// The system's precise current time.
std::uint64_t file_time_now();

struct FileStamp {
    EntryInfo entry;
    std::uint64_t modified = 0;  // last change of the content, as a file time
};
// Links not followed.
OsResult<FileStamp> file_stamp(const std::string& path);

}  // namespace brendosta::platform
