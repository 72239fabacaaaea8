#pragma once
// Keeping a file's branch records in step with the tabs open on its branches.

#include "engine/session.h"

namespace brendosta::engine {

// Every open branch tab puts its current document (and, when it has changes beside the document, its
// versions) into the branch record of its main file's tab, which then counts as changed. A branch
// tab whose main file is not open, or whose record is gone, is passed over. Run before every command.
void sync_open_branches(Session& s);

}  // namespace brendosta::engine
