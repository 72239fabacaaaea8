#pragma once
// What one save needs, taken from a tab on the session's thread and written on any thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "format/branches.h"
#include "format/version_history.h"
#include "model/document.h"
#include "platform/file_identity.h"

namespace brendosta::engine {

// The file as a tab last read or wrote it: taken from the descriptor it was read through, so that it
// names the bytes the tab holds.
using DiskState = platform::FileIdentity;

struct SaveJob {
    std::vector<format::VersionEntry> versions;
    std::vector<format::BranchEntry> branches;
    std::optional<std::string> old_path;
    std::shared_ptr<const model::Document> document;
    std::shared_ptr<const model::Document> saved;
    std::uint64_t tab_id = 0;
    std::uint64_t revision = 0;
    std::uint64_t versions_revision = 0;  // the tab's version list as written
    model::NodeId page = 0;
    std::string path;    // as the caller gave it
    std::string target;  // as the access check resolved it
    std::shared_ptr<const model::Document> prepared_document;
    // The write root the target was checked against (empty without a guard): the save thread opens
    // the target's folder below it without following links.
    std::string target_root;
    // The file as the tab read or wrote it, when the job writes back over it: the write is refused when the
    // target is no longer that file just before the rename.
    std::optional<DiskState> unchanged_since;
    // The file the job wrote, as the tab's next save will compare it.
    std::optional<DiskState> written;
};

}  // namespace brendosta::engine
