#pragma once
// The single entry every front end runs commands through: look-up, the before-state, the handler under
// the guard, the checks and the rollback, synchronisation, one undo step, repeat memory and the journal.

#include <string_view>

#include "engine/errors.h"
#include "engine/registry.h"
#include "engine/session.h"
#include "json/value.h"

namespace brendosta::engine {

inline constexpr std::size_t kJournalLimit = 5000;
inline constexpr std::size_t kJournalTrim = 1000;
// The journal keeps at most this many bytes of parameters, so a long run of large edits holds little of
// them; an entry's parameters above the entry limit are journalled as null.
inline constexpr std::size_t kJournalByteLimit = 16u << 20;
inline constexpr std::size_t kJournalEntryByteLimit = 1u << 20;

// Roughly the bytes a JSON value holds, counted up to `cap` and then no further.
std::size_t json_size_estimate(const json::Json& v, std::size_t cap);
// Appends to the session's journal within its count and byte limits.
void journal_command(Session& s, std::string_view id, const json::Json& params);
void journal_command(Session& s, std::string_view id, SharedParams params);

struct BeforeState {
    Snapshot document;
    std::vector<NodeId> selection;
    NodeId page = 0;
    std::uint64_t tab = 0;
};

CommandResult execute_command(Session& s, std::string_view id, const json::Json& params);
// The same, keeping `params` for the repeat memory and the journal without copying them.
CommandResult execute_command(Session& s, std::string_view id, json::Json&& params);
// The same with a file given beside the parameters, to a command that takes it (`takes_given_file`);
// the repeat memory keeps it with the parameters. Any other command runs without it.
CommandResult execute_command(Session& s, std::string_view id, const json::Json& params, FileBytes file);
CommandResult execute_command(Session& s, std::string_view id, json::Json&& params, FileBytes file);
// The handler under the guard with `file` given to it alone (a repeat runs the remembered file again).
CommandResult call_handler_with_file(const CommandRecord& record, Session& s, const json::Json& params,
                                     FileBytes file);

// The rules of library items and instances over the change; success when nothing changed.
EngineResult<void> validate_component_edits(const Session& s, std::string_view id, const BeforeState* before);

// Whether saving leaves a version preview first: the file written is not a .fig file.
bool save_leaves_preview(const Session& s, std::string_view id, const json::Json& params);

json::Json ok_result();

}  // namespace brendosta::engine
