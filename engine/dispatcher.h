#pragma once
// The single entry every front end runs commands through: look-up, the before-state, the handler under
// the guard, the checks and the rollback, synchronisation, one undo step, repeat memory and the journal.

#include <string_view>

#include "engine/errors.h"
#include "engine/session.h"
#include "json/value.h"

namespace brendosta::engine {

inline constexpr std::size_t kJournalLimit = 5000;
inline constexpr std::size_t kJournalTrim = 1000;

struct BeforeState {
    Snapshot document;
    std::vector<NodeId> selection;
    NodeId page = 0;
    std::uint64_t tab = 0;
};

CommandResult execute_command(Session& s, std::string_view id, const json::Json& params);

// The rules of library items and instances over the change; success when nothing changed.
EngineResult<void> validate_component_edits(const Session& s, std::string_view id, const BeforeState* before);

// Whether saving leaves a version preview first: the file written is not a .fig file.
bool save_leaves_preview(const Session& s, std::string_view id, const json::Json& params);

json::Json ok_result();

}  // namespace brendosta::engine
