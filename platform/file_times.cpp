/*
 * Converts clock and file times to 1601-based ticks or whole Unix seconds and pairs file times
 * with type, size and mode. Both sources of ticks, the clock and the file, go through the same
 * conversion, so their results compare directly. Creation time comes from statx, as plain stat
 * does not carry it.
 */
#include "platform/file_times.h"

#include <algorithm>
#include <ctime>

#include <fcntl.h>
#include <sys/stat.h>

namespace brendosta::platform {

std::uint64_t file_time_from_unix(std::int64_t seconds, std::int64_t nanoseconds) {
    constexpr std::int64_t kEpochShift = 11644473600;  // seconds from 1601-01-01 to 1970-01-01
    constexpr std::uint64_t kTicksPerSecond = 10000000;
    if (seconds < -kEpochShift) return 0;
    const auto shifted = static_cast<std::uint64_t>(seconds + kEpochShift);
    // Divides the limit instead of multiplying the time, so the test can't overflow; the spare
    // second leaves room for the ticks added below.
    if (shifted > (UINT64_MAX - kTicksPerSecond) / kTicksPerSecond) return UINT64_MAX;
    const std::uint64_t ticks = shifted * kTicksPerSecond;
    // 0 s and 1500 ns give 116444736000000000 + 15.
    const std::int64_t sub = std::clamp<std::int64_t>(nanoseconds / 100, 0, kTicksPerSecond - 1);
    return ticks + static_cast<std::uint64_t>(sub);
}

std::uint64_t file_time_now() {
    struct timespec ts {};
    ::clock_gettime(CLOCK_REALTIME, &ts);
    return file_time_from_unix(ts.tv_sec, ts.tv_nsec);
}

OsResult<FileStamp> file_stamp(const std::string& path) {
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0) return tl::unexpected(last_os_error());
    FileStamp out;
    out.entry.is_file = S_ISREG(st.st_mode);
    out.entry.is_folder = S_ISDIR(st.st_mode);
    out.entry.is_link = S_ISLNK(st.st_mode);
    out.entry.size = static_cast<std::uint64_t>(st.st_size);
    out.entry.mode = st.st_mode & 07777;
    out.modified = file_time_from_unix(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    return out;
}

OsResult<EntryTimes> entry_times(const std::string& path) {
    struct statx sx {};
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW,
                STATX_TYPE | STATX_MODE | STATX_SIZE | STATX_MTIME | STATX_BTIME, &sx) != 0)
        return tl::unexpected(last_os_error());
    EntryTimes out;
    out.entry.is_file = S_ISREG(sx.stx_mode);
    out.entry.is_folder = S_ISDIR(sx.stx_mode);
    out.entry.is_link = S_ISLNK(sx.stx_mode);
    out.entry.size = sx.stx_size;
    out.entry.mode = sx.stx_mode & 07777;
    out.modified = sx.stx_mtime.tv_sec;
    // The mask tells which fields were filled in; without this test a missing birth time would
    // read as 1970.
    if (sx.stx_mask & STATX_BTIME) out.created = sx.stx_btime.tv_sec;
    return out;
}

}  // namespace brendosta::platform
