#pragma once
// Small operations on one tab: its saved state (a matter of snapshot identity, not of content: see
// has_unsaved_changes), showing an earlier version and its branch list.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/session.h"

namespace brendosta::engine {

// The current document becomes the saved one.
void mark_tab_saved(DocumentTab& tab);
// The saved document becomes a new empty one with the current name, so the tab is unsaved until saved.
DocumentTab& mark_tab_unsaved(DocumentTab& tab);

// Shows the version in the tab, keeping the tab's own document, selection and page aside (a version
// already shown is put away first). The page stays when the version has it, else the version's own
// current page, else its first. Text editing, vector editing and an open gesture end unrecorded.
void preview_version(DocumentTab& tab, std::string version, std::string name, Snapshot document);

DocumentTab tab_with_branches(DocumentTab tab, std::vector<BranchRecord> branches);

}  // namespace brendosta::engine
