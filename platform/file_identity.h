#pragma once
// What tells one state of a file from another: the file itself (device and inode) and what any rewrite
// changes (size, modification time, and the change time, which no program can set back). A stamp taken
// from the descriptor a file was read through names the bytes read, whatever replaced the name since.

#include <cstdint>
#include <string>

#include "platform/files.h"

namespace brendosta::platform {

struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::int64_t modified_ns = 0;  // nanoseconds since 1970
    std::int64_t changed_ns = 0;
    bool operator==(const FileIdentity&) const = default;
};

struct FileFacts {
    FileIdentity identity;
    std::uint64_t links = 0;  // names the file has (hard links)
    bool is_file = false;
    bool is_link = false;
};

OsResult<FileFacts> file_facts(int fd);
// The entry `name` of the folder `dir` itself: a link is not followed.
OsResult<FileFacts> file_facts_at(int dir, const std::string& name);
// Links followed.
OsResult<FileFacts> file_facts_of(const std::string& path);

// The path a write to `path` must replace so that symbolic links stay: the file the links at `path`
// lead to, link by link (a relative one read from its link's folder), or `path` itself when it is no
// link. A link that leads nowhere leads to the file it names, which the write creates. More than 40
// links in a row: ELOOP.
OsResult<std::string> final_link_target(const std::string& path);

}  // namespace brendosta::platform
