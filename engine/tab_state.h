#pragma once
// Small operations on one tab: its saved state (a matter of snapshot identity, not of content: see
// has_unsaved_changes), showing an earlier version, its branch list, the restore point and whether the
// focus layer lies on the current page.

#include <cstdint>
#include <optional>
#include <span>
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

void remember_restore_point(DocumentTab& tab);

// Whether the focus layer lies on the tab's current page (a walk of at most 10000 parents), and the layer.
std::pair<bool, std::optional<NodeId>> focus_on_current_page(const DocumentTab& tab);

// A tab's state kept before an operation that runs several commands (a batch, a plug-in run).
struct SavedTabState {
    std::vector<NodeId> selection;
    Snapshot document;
    std::uint64_t tab = 0;
    NodeId page = 0;
};
// The saved state again when its tab still exists, holds another snapshot than the saved one (by
// identity) and has no gesture open: the caller records one undo step for the tab from it.
std::optional<SavedTabState> changed_tab_state(const SavedTabState& saved, std::span<const DocumentTab> tabs);

// The plug-in host's selection query: the active tab's selected ids as a compact JSON array, "[]" when no
// document is open.
std::string selection_json_for_plugin(const Session& s);

}  // namespace brendosta::engine
