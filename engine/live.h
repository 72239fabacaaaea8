#pragma once
// What the session keeps for tabs shared in live sessions: which entry belongs to a tab, whether the tab
// may be edited, and installing a document that came from the session. The network side fills the
// entries; this side only reads them.

#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/session.h"

namespace brendosta::engine {

// Among the entries owned by the tab (or by no tab), one with a shared tab first, then the larger id.
std::optional<std::uint64_t> live_session_for_tab(const LiveTable& table, std::optional<std::uint64_t> tab);
// The current tab's entry, else the session-wide local state.
const LiveEntry& collab_state(const Session& s);
const LiveEntry& collab_state_for_tab(const Session& s, std::uint64_t tab);
// The tab's session was joined from here (a guest connection).
bool tab_is_joined(const Session& s);
std::optional<std::size_t> entry_tab_index(const Session& s, const LiveEntry& entry);
// Installs a snapshot from the live session; never an undo step.
void replace_tab_document(Session& s, std::uint64_t tab, Snapshot snapshot);

}  // namespace brendosta::engine
