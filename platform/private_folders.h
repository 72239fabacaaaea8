#pragma once
// Folders of this process's own inside a shared folder such as the one for temporary files: made only
// if no entry of the name exists (so nobody else's folder or link is ever used) and readable by the user
// alone.

#include <string>

#include <sys/types.h>

#include "platform/files.h"

namespace brendosta::platform {

// The folder for temporary files: $TMPDIR when it is an absolute path, else "/tmp".
std::string temporary_folder();

// One mkdir of `path` with `mode`; an existing entry of that name (a link included) fails with EEXIST.
OsResult<void> make_folder_exclusive(const std::string& path, mode_t mode);

// The folder and everything in it; links inside are removed, never followed.
OsResult<void> remove_tree(const std::string& path);

}  // namespace brendosta::platform
