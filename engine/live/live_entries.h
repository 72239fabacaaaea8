#pragma once
// Adding a live-session entry to the session's table in place of the entries it supersedes, or of every
// entry of the same tab.

#include <cstdint>

#include "engine/session.h"

namespace brendosta::engine {

// Every entry owned by the same tab as the new one (both by none counts as the same) is removed when it
// is off or failed, or when the new entry shows a tab and the old one shows none; each removal is told to
// the host hook's `ended`, in table order. Then the new entry goes in under `id`, replacing any there.
void insert_live_session(LiveTable& table, std::uint64_t id, LiveEntry entry);

// Ends (through the link) and removes every session started from the same tab, then adds this one.
void add_live_session(Session& s, std::uint64_t id, LiveEntry entry);

}  // namespace brendosta::engine
