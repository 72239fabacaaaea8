#pragma once
// File times: 100-nanosecond ticks since 1601-01-01 UTC, the unit caches compare modification times in.

#include <cstdint>
#include <optional>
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

// Whole seconds since 1970 (rounded down); creation is none where the file system keeps no birth time.
struct EntryTimes {
    EntryInfo entry;
    std::int64_t modified = 0;
    std::optional<std::int64_t> created;
};
// Links not followed.
OsResult<EntryTimes> entry_times(const std::string& path);

}  // namespace brendosta::platform
