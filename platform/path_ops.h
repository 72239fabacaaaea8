#pragma once
// Removing and listing by path, for folders the program keeps for itself (recovery copies): a file, an
// empty folder, the names in a folder.

#include <string>
#include <vector>

#include "platform/files.h"

namespace brendosta::platform {

// unlink: a link is removed, never followed.
OsResult<void> remove_file(const std::string& path);
// rmdir: fails unless the folder is empty.
OsResult<void> remove_empty_folder(const std::string& path);
// Entry names, "." and ".." left out, in the order the system gives them.
OsResult<std::vector<std::string>> list_folder_path(const std::string& path);

}  // namespace brendosta::platform
