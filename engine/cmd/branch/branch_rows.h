/*
 * Holds one text per branch command, written in a shared notation: a question mark after a name
 * means it may be left out, and where there is an arrow, the result follows it. The pieces of a
 * text are adjacent literals that join with nothing between them, so a piece that breaks between
 * words has to end in its own space. The constants are inline views of literals, so several
 * sources can include them.
 */
#pragma once
// The parameter texts of the branch commands, as the catalogue lists them.

#include <string_view>

namespace brendosta::engine {

inline constexpr std::string_view kBranchCreateParams =
    "{name?}  a copy of the file to work on separately, opened in a new tab; it remembers the file as it is "
    "now (its base) → {id, name, index (its tab)}";
inline constexpr std::string_view kBranchListParams =
    "{}  the branches of the file shown (or of the file a branch tab belongs to), oldest first → [{id, name, "
    "time (Unix seconds), state: active|merged|archived, index? (its open tab)}]";
inline constexpr std::string_view kBranchOpenParams =
    "{id}  open the branch in a tab (or switch to its tab) → {index}";
// The key of a conflict listed here is what the resolutions of update and merge are keyed by, for
// example a layer's id followed by /name.
inline constexpr std::string_view kBranchReviewParams =
    "{id? (default: the branch tab shown)}  what changed on the branch and on the main file since the branch "
    "was made or last updated from main, and where they conflict (the same property changed on both sides, "
    "or a layer deleted on one side and edited on the other) → {id, name, state, branch: {layers, document, "
    "truncated}, main: {…}, conflicts: [{key, id?, name, property, branch, main, deletedBy?}]}";
inline constexpr std::string_view kBranchUpdateFromMainParams =
    "{id?, resolutions? ({<conflict key>: \"branch\" | \"main\"})}  bring the main file's changes since the "
    "branch was made into the branch; refused while a conflict has no resolution. Not undoable (the branch "
    "tab's undo history starts over) → {updated, changes, conflicts}";
inline constexpr std::string_view kBranchMergeParams =
    "{id?, resolutions? ({<conflict key>: \"branch\" | \"main\"})}  merge the branch into the main file as "
    "one undo step, then archive it and show the main file; refused while a conflict has no resolution → "
    "{merged, changes, conflicts, index}";
inline constexpr std::string_view kBranchArchiveParams =
    "{id?}  set the branch aside without merging (it stays in the file and can still be opened) and close "
    "its tab";

}  // namespace brendosta::engine
