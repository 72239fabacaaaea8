#pragma once
// Removing and listing by path, for folders the program keeps for itself (recovery copies): a file, an
// empty folder, the names in a folder; and the bounded listing a file chooser shows.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"

namespace brendosta::platform {

// unlink: a link is removed, never followed.
OsResult<void> remove_file(const std::string& path);
// rmdir: fails unless the folder is empty.
OsResult<void> remove_empty_folder(const std::string& path);
// Entry names, "." and ".." left out, in the order the system gives them.
OsResult<std::vector<std::string>> list_folder_path(const std::string& path);
// Calls `each(name, type, folder_fd)` for the entries of an open folder ("." and ".." left out, `type` a
// dirent DT_ value, `folder_fd` the descriptor of the folder being read) until it answers false.
OsResult<void> read_folder(int dir, const std::function<bool(std::string_view, unsigned char, int)>& each);

struct FolderEntry {
    std::string name;
    bool is_folder = false;  // links followed: a link to a folder is a folder
    bool operator==(const FolderEntry&) const = default;
};
struct FolderListing {
    std::vector<FolderEntry> entries;  // in the order the system gives them
    bool more = false;                 // the folder holds entries past `limit`
};
// At most `limit` entries of the folder, "." and ".." left out; a huge folder costs no more than that.
OsResult<FolderListing> list_folder_entries(const std::string& path, std::size_t limit);
// The calling process may create entries in the folder.
bool folder_writable(const std::string& path);

}  // namespace brendosta::platform
